#pragma once
// The Resources folder the content build writes next to the tests: where the build folder is, and
// a guard that makes it the engine's working folder for a while.

#include <filesystem>
#include <string>

namespace test {

// The build folder: QUELMAR_BUILD_DIR, else the current folder (ctest starts the tests there), as an
// absolute path.
std::filesystem::path buildFolder();

// Makes the folder current and the engine's paths its own, building them again when they were
// built for another folder (the engine builds them once, from the current folder).
void usePathsOf(const std::filesystem::path& folder);

// The build folder's Resources as the engine's while the guard is entered; the previous current
// folder comes back with leave() or the guard's end.
//
//     if (!built_.enter("pack01")) GTEST_SKIP() << test::BuiltResources::kMissing;
class BuiltResources {
public:
    static constexpr const char* kMissing = "no built Resources folder";

    BuiltResources() = default;
    BuiltResources(const BuiltResources&) = delete;
    BuiltResources& operator=(const BuiltResources&) = delete;
    ~BuiltResources() { leave(); }

    // Whether Resources/<marker> (a file or folder the test needs) exists in the build folder.
    static bool has(const std::string& marker);

    // Enters the build folder when it holds Resources/<marker>; false (nothing changed) otherwise.
    bool enter(const std::string& marker);
    // Makes the folder current before enter() current again; nothing when not entered.
    void leave();

    // The build folder, canonical, once entered.
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};

}  // namespace test
