#include "engine/os/files.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace os {

namespace fs = std::filesystem;

namespace {

unsigned char upper(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

enum class EntryKind { file, folder };

std::vector<std::string> listEntries(const std::string& folder, EntryKind kind) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        return names;
    }
    for (const fs::directory_entry& entry : it) {
        std::error_code typeError;
        const bool folderEntry = entry.is_directory(typeError);
        if (folderEntry == (kind == EntryKind::folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end(), folderOrderLess);
    return names;
}

// "what: the system's reason" from errno.
std::string failure(const std::string& what, int code) {
    return what + ": " + std::system_category().message(code);
}

// Writes every byte, going on after short writes and interruptions.
bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool writeFileReplacing(const std::string& path, std::string_view bytes, std::string* error) {
    const auto fail = [&](const std::string& what, int code) {
        if (error != nullptr) {
            *error = failure(what, code);
        }
        return false;
    };
    if (path.empty()) {
        return fail("no file name", EINVAL);
    }
    const std::string temporary = path + ".tmp";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return fail("cannot create " + temporary, errno);
    }
    if (!writeAll(descriptor, bytes) || ::fsync(descriptor) != 0) {
        const int code = errno;
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return fail("cannot write " + temporary, code);
    }
    if (::close(descriptor) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail("cannot write " + temporary, code);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail("cannot replace " + path, code);
    }
    // The rename itself reaches the disk with the folder's entries.
    const fs::path parent = fs::path(path).parent_path();
    const int folder = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool renameFile(const std::string& from, const std::string& to) {
    return !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
}

std::string currentFolder() {
    std::error_code error;
    const fs::path path = fs::current_path(error);
    return error ? std::string() : path.string();
}

bool setCurrentFolder(const std::string& path) {
    std::error_code error;
    fs::current_path(path, error);
    return !error;
}

bool exists(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

bool isFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

bool makeFolders(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    fs::create_directories(path, error);
    return isFolder(path);
}

std::vector<std::string> listFiles(const std::string& folder) {
    return listEntries(folder, EntryKind::file);
}

std::vector<std::string> listFolders(const std::string& folder) {
    return listEntries(folder, EntryKind::folder);
}

bool folderOrderLess(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return upper(a[i]) < upper(b[i]);
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    return a < b;
}

std::string appDataFolder() {
    std::string folder;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        folder = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            return std::string();
        }
        folder = std::string(home) + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    makeFolders(folder);
    return folder;
}

void openWithDesktop(const std::string& path) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        return;
    }
    // A session of its own: the opened program is not tied to our terminal or process group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string program = "xdg-open";
    std::string argument = path;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // The child is not waited for; when xdg-open is missing the spawn fails and nothing happens.
    posix_spawnp(&child, program.c_str(), nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
}

}  // namespace os
