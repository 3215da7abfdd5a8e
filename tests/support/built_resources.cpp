#include "built_resources.h"

#include "engine/os/files.h"
#include "engine/resources/resource_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace test {

fs::path buildFolder() {
    const char* variable = std::getenv("QUELMAR_BUILD_DIR");
    return fs::absolute(variable != nullptr ? variable : ".");
}

void usePathsOf(const fs::path& folder) {
    os::setCurrentFolder(folder.string());
    QEL::JS_ENGINE_PATHS& paths = QEL::enginePaths();  // built here on first use, which moves into Resources
    if (paths.startDirectory != folder.string() + "/") {
        os::setCurrentFolder(folder.string());
        QEL::initPaths(paths);
    } else {
        // Already the paths of this folder: Resources becomes the working directory again, as the
        // engine left it, whatever folder an earlier test moved to.
        os::setCurrentFolder(paths.resourcesFolder);
    }
}

bool BuiltResources::has(const std::string& marker) {
    const fs::path path = buildFolder() / "Resources" / marker;
    if (fs::exists(path)) {
        return true;
    }
    ADD_FAILURE() << kMissing << ": " << path.string()
                  << " does not exist. Build the content first (cmake --build <build folder> --target resources);"
                     " the test executables depend on it.";
    return false;
}

bool BuiltResources::enter(const std::string& marker) {
    if (!has(marker)) {
        return false;
    }
    leave();
    previous_ = fs::current_path();
    folder_ = fs::canonical(buildFolder());
    usePathsOf(folder_);
    return true;
}

void BuiltResources::leave() {
    if (!previous_.empty()) {
        os::setCurrentFolder(previous_.string());
        previous_.clear();
    }
}

}  // namespace test
