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
// folder comes back with leave() or the guard's end. Every test executable depends on the content
// build, so a missing Resources folder (or a missing file in it) is a fault of the build: the test
// that asks for it fails, saying what is missing and how to build it.
//
//     ASSERT_TRUE(built_.enter("pack01"));
class BuiltResources {
public:
    static constexpr const char* kMissing = "no built Resources folder";

    BuiltResources() = default;
    BuiltResources(const BuiltResources&) = delete;
    BuiltResources& operator=(const BuiltResources&) = delete;
    ~BuiltResources() { leave(); }

    // Whether Resources/<marker> (a file or folder the test needs) exists in the build folder; when
    // it does not, the running test fails (non-fatally) with a message naming it.
    static bool has(const std::string& marker);

    // Enters the build folder when it holds Resources/<marker>; otherwise nothing changes, the
    // running test fails as with has(), and the answer is false.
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
