#pragma once
// Files and folders: the current folder, existence tests, folder creation, sorted folder
// listings, the user's application-data folder and opening a file with the desktop. Paths are
// UTF-8 with "/" separators; names are case-sensitive.

#include <string>
#include <string_view>
#include <vector>

namespace os {

// The process's current folder (absolute, no trailing "/"); empty when it cannot be read.
std::string currentFolder();
// Makes the folder the process's current folder; false when it cannot.
bool setCurrentFolder(const std::string& path);

// Whether anything (file or folder) exists at the path.
bool exists(const std::string& path);
bool isFolder(const std::string& path);

// Creates the folder and every missing parent. True when the folder exists afterwards.
bool makeFolders(const std::string& path);

// Replaces the file's contents without ever leaving a part of them: the bytes go to a new
// temporary file of a unique name beside the path (path + ".<unique>.tmp", created exclusively),
// are flushed to the disk, and that file is renamed over the path; the folder is flushed too.
// Afterwards the path holds either its old or its new contents, also when several threads or
// processes replace it at once (the last rename wins). False when any step fails; the old file
// is then untouched, the temporary file removed and `error` (when given) says what failed.
bool writeFileReplacing(const std::string& path, std::string_view bytes, std::string* error = nullptr);

// Removes the temporary files that writes of the path (writeFileReplacing) left behind when their
// process ended in the middle: the files named path + ".<anything>.tmp" beside it. Only while no
// other writer of the path may be at work (under a lock of the folder, see FileLock).
void removeStaleTemporaries(const std::string& path);

// An advisory lock on a file (flock), held until it is released or destroyed, or the process
// ends: the system lets go of it then, so a crash never leaves it held. Another process, or
// another lock object of this one, cannot take it meanwhile; nobody waits for it.
class FileLock {
public:
    enum class State {
        held,    // this object holds it now
        taken,   // someone else holds it
        failed,  // the file cannot be made or locked (a read-only folder, no such folder)
    };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Lets go of a lock held before, then takes the lock of the file (created when missing).
    // `error` (when given) says why it failed.
    State lock(const std::string& path, std::string* error = nullptr);
    void release();
    bool held() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

// Renames a file or folder, replacing a file of the new name. False when it cannot.
bool renameFile(const std::string& from, const std::string& to);

// The names (not paths) of the entries of a folder that are not folders, or of its sub-folders,
// with "." and ".." skipped. Sorted case-insensitively by upper-cased characters, so that
// "Level_2" follows "LEVEL1" and "a" and "A" stand together; names that differ only in case
// follow in byte order. Empty when the folder cannot be read.
std::vector<std::string> listFiles(const std::string& folder);
std::vector<std::string> listFolders(const std::string& folder);

// The ordering of the listings above: true when a sorts before b.
bool folderOrderLess(const std::string& a, const std::string& b);

// The user's home folder: $HOME when it is an absolute path, else the home of the process's
// account in the password database; empty when neither is known.
std::string homeFolder();

// The user's application-data folder (no trailing "/"): $XDG_DATA_HOME when it is an absolute
// path, else <home>/.local/share (homeFolder); created when missing. Empty when neither is known.
std::string appDataFolder();

// Opens the file or address with the desktop's preferred application (xdg-open, looked up in
// PATH) in a session of its own, detached: it is never waited for and, once it ends, never left
// behind as a finished child of this process. Nothing happens when xdg-open is not installed.
void openWithDesktop(const std::string& path);

}  // namespace os
