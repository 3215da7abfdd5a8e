#pragma once
// Where resources live and how their bytes are read: the engine's paths (the Resources folder is
// the working directory), folder and zip listings, zip recognition, and the reader of one
// resource from a plain file, an LZO-packed file ("qellzo" header) or a zip entry.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace QEL {

struct JS_RESOURCE;

// Load results (one byte wide).
constexpr std::uint8_t kLoadOk = 1;
constexpr std::uint8_t kLoadNotFound = 255;
constexpr std::uint8_t kLoadOpenError = 148;
constexpr std::uint8_t kLoadReadError = 147;

// fileMagic's answer for a zip archive: the bytes 'P', 'K', 3, 0 as a little-endian number.
constexpr std::int32_t kZipMagic = 215888;

// The largest resource the readers accept. Sizes come from file headers, which may lie; a
// resource above this is a read error rather than an allocation of whatever a header claims.
constexpr std::uint64_t kMaxResourceBytes = 256u * 1024u * 1024u;

// The engine's paths, all with "/" separators.
struct JS_ENGINE_PATHS {
    std::string startDirectory;    // the directory current at creation + "/"
    std::string resourcesFolder;   // the same + "/Resources/"
    std::string currentDirectory;  // the Resources folder once it is the working directory
};

// The process-wide paths record, built by initPaths on first use and kept until process exit.
JS_ENGINE_PATHS& enginePaths();
// Fills the record from the current directory: creates a missing Resources folder with its
// parents (then calls the notify slot with its user word) and makes it the working directory.
void initPaths(JS_ENGINE_PATHS& paths);

// The current directory with "\" replaced by "/" (no trailing "/").
std::string currentDirectory();
// Creates every missing folder along the path. Always true.
bool makeDirectories(const std::string& path);

// A new queue with the names of the regular files of the folder, in listing order.
std::deque<std::string> listFiles(const std::string& folder);
// Appends the names the folder holds for the pattern "*." + extension ("*" matches every name):
// mode 0 regular files only, mode 1 folders only. "." and ".." never appear; names come sorted
// the way folder listings are (os::listFiles).
void listDirectory(const std::string& folder, std::deque<std::string>& names, std::int32_t mode,
                   const std::string& extension = "*");

// kZipMagic when the file starts with "PK" and the byte 3, 0 otherwise, -1 when it cannot be
// opened. The first three bytes are read as a text line: a line feed ends the read early.
std::int32_t fileMagic(const std::string& path);
// Appends the names of the archive's entries in archive order; nothing when it cannot be read.
void listZipEntries(const std::string& archive, std::deque<std::string>& names);

// Reads the descriptor's bytes (its group path under the Resources folder is a zip archive or a
// folder) and sets its size, data and kind (raw bytes). Returns one of the load results. Folder
// reads end with an extra 0 byte that the size counts; zip entries have their exact size, with a
// 0 byte after the data that the size does not count.
std::uint8_t loadResourceBytes(JS_RESOURCE& descriptor);
// Frees the descriptor's data when they are raw bytes and sets the kind to none.
void freeRawBytes(JS_RESOURCE& descriptor);

// Raw resource bytes are allocated with new[] and freed with this.
void freeBytes(void* bytes);

// A reader of one file, plain or packed.
class JC_PACKED_FILE {
public:
    JC_PACKED_FILE() = default;
    JC_PACKED_FILE(const JC_PACKED_FILE&) = delete;
    JC_PACKED_FILE& operator=(const JC_PACKED_FILE&) = delete;
    ~JC_PACKED_FILE();

    // Opens the file for binary reading. A file that starts with the tag is packed: its unpacked
    // size follows. False when a file is open already, the file cannot be opened, or a packed
    // header is cut short (the file is closed again).
    bool open(const std::string& path);
    // Reads the whole (unpacked) content into the destination, which holds at least size() bytes.
    // False without an open file or destination, when fewer bytes could be read, or when packed
    // data do not decompress to exactly size() bytes.
    bool read(void* destination);
    void close();
    // The length of the open file on disk; 0 without one.
    std::uint64_t fileLength();

    std::uint32_t size() const { return size_; }
    bool isPacked() const { return packed_; }
    // Whether the size can be true: at most kMaxResourceBytes, and for packed data no more than
    // LZO can expand the stored bytes to.
    bool sizeIsPlausible();

private:
    std::FILE* file_ = nullptr;
    std::uint32_t size_ = 0;
    bool packed_ = false;
    bool lzoReady_ = false;
    std::vector<unsigned char> workMemory_;
};

}  // namespace QEL
