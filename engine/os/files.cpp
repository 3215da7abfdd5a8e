#include "engine/os/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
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

// Creates a new file of a name no other file has, beside the path: path + ".<unique>.tmp". It
// is made exclusively (never an existing file, never through a link), so writers of the same
// path at the same time each get their own. The descriptor, or -1 with errno set.
int createTemporary(const std::string& path, std::string& temporary) {
    // The process id and a counter of this process: a name is taken again only by a file that
    // an earlier process of the same id left behind, and then the next number is tried.
    static std::atomic<std::uint32_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(counter.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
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
    std::string temporary;
    const int descriptor = createTemporary(path, temporary);
    if (descriptor < 0) {
        const int code = errno;
        return fail("cannot create a temporary file beside " + path, code);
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

void removeStaleTemporaries(const std::string& path) {
    const fs::path file(path);
    const std::string prefix = file.filename().string() + ".";
    const std::string suffix = ".tmp";
    const std::string folder = file.parent_path().empty() ? std::string(".") : file.parent_path().string();
    for (const std::string& name : listFiles(folder)) {
        if (name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix)) {
            ::unlink((fs::path(folder) / name).c_str());
        }
    }
}

FileLock::~FileLock() { release(); }

FileLock::State FileLock::lock(const std::string& path, std::string* error) {
    release();
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        if (error != nullptr) {
            *error = failure("cannot open " + path, errno);
        }
        return State::failed;
    }
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        if (code == EINTR) {
            continue;
        }
        ::close(descriptor);
        if (code == EWOULDBLOCK) {
            return State::taken;
        }
        if (error != nullptr) {
            *error = failure("cannot lock " + path, code);
        }
        return State::failed;
    }
    descriptor_ = descriptor;
    return State::held;
}

void FileLock::release() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);  // lets go of the lock
        descriptor_ = -1;
    }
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

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    // Without it (a service, a cleared environment) the account's entry says where home is.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return std::string();
}

std::string appDataFolder() {
    std::string folder;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        folder = dataHome;
    } else {
        const std::string home = homeFolder();
        if (home.empty()) {
            return std::string();
        }
        folder = home + "/.local/share";
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    makeFolders(folder);
    return folder;
}

namespace {

// The program's file: a name with a "/" as it is, else the first executable file of that name
// in the folders of PATH. Empty when there is none.
std::string findProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    }
    const char* searchPath = std::getenv("PATH");
    std::string_view folders = searchPath != nullptr ? searchPath : "/usr/bin:/bin";
    while (true) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
        std::error_code error;
        if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate, error)) {
            return candidate;
        }
        if (colon == std::string_view::npos) {
            return std::string();
        }
        folders.remove_prefix(colon + 1);
    }
}

// Starts the program (a path, or a name looked up in PATH) with one argument, detached. Nothing
// happens when there is no such program.
void startDetached(const std::string& program, const std::string& argument) {
    const std::string file = findProgram(program);
    if (file.empty()) {
        return;
    }
    // Everything the children use is made before the fork: between fork and exec only calls
    // that are safe in a copy of a threaded process are made.
    std::string name = program;
    std::string value = argument;
    char* arguments[] = {name.data(), value.data(), nullptr};
    char** environment = environ;
    const char* target = file.c_str();
    sigset_t noSignals;
    sigemptyset(&noSignals);

    // Two forks: the middle child starts the program in a session of its own and ends at once,
    // and is waited for here. The program is then nobody's child of ours: when it ends the
    // system reaps it, and no finished process is ever left behind in this one.
    const pid_t middle = ::fork();
    if (middle < 0) {
        return;
    }
    if (middle == 0) {
        ::setsid();
        ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);
        const pid_t started = ::fork();
        if (started == 0) {
            ::execve(target, arguments, environment);
            ::_exit(127);
        }
        ::_exit(started < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void openWithDesktop(const std::string& path) {
    startDetached("xdg-open", path);
}

}  // namespace os
