/*
 * Turns resource descriptors into raw bytes and provides the file helpers beneath the repository.
 * loadResourceBytes joins the Resources folder from enginePaths with the descriptor's group path
 * and then reads either a zip entry or a folder file. Zip entries are found by exact name and
 * checked for plausible sizes, then read plainly or deciphered with the descriptor's password.
 * Folder files go through JC_PACKED_FILE, which reads either plain bytes or an LZO-packed file
 * whose header carries the unpacked size. Each loader fills a zero-filled buffer one byte longer
 * than the data, ends it with 0 and hands it to the descriptor as raw bytes, which freeRawBytes
 * later deletes.
 */
#include "engine/resources/resource_files.h"

#include <lzo/lzo1x.h>
#include <minizip/unzip.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "engine/core/engine.h"
#include "engine/core/text.h"
#include "engine/os/files.h"
#include "engine/resources/repository.h"

namespace QEL {

namespace {

constexpr char kPackedTag[6] = {'q', 'e', 'l', 'l', 'z', 'o'};
// The header is the six tag bytes followed by a four-byte little-endian unpacked size, 6 + 4 = 10;
// read skips it before decompressing.
constexpr std::uint64_t kPackedHeaderSize = 10;
// Scratch memory for the LZO decompressor, allocated once per JC_PACKED_FILE when it first opens a
// packed file.
constexpr std::size_t kLzoWorkMemory = 64 * 1024;

// LZO1X expands one stored byte to at most about 255 bytes (a long match adds 255 to its length
// per zero byte); a small allowance covers the instruction overhead of tiny inputs.
std::uint64_t lzoExpansionBound(std::uint64_t packedBytes) {
    // Example: 100 packed bytes allow at most 100 * 256 + 1024 = 26624 unpacked bytes, and
    // sizeIsPlausible refuses a header size above that.
    return packedBytes * 256 + 1024;
}

// Whether the entry's sizes can be true: the stored bytes lie inside the archive, a stored entry
// holds its size (plus the cipher header when encrypted), and deflate expands a byte to at most
// 1032 bytes. Entries of other methods are refused when they are opened.
bool zipSizesArePlausible(const unz_file_info64& info, std::uint64_t archiveLength) {
    // Checked before any buffer is allocated, so the sizes an entry claims cannot make
    // loadZipEntry ask for more than kMaxResourceBytes + 1 bytes.
    if (info.uncompressed_size > kMaxResourceBytes || info.compressed_size > archiveLength) {
        return false;
    }
    // Bit 0 of the general-purpose flag marks an encrypted entry, whose stored data begin with a
    // 12-byte cipher header.
    const std::uint64_t header = (info.flag & 1u) != 0 ? 12 : 0;
    if (info.compression_method == 0) {
        // Example: an encrypted stored entry of 112 stored bytes must claim exactly 100 unpacked
        // bytes; testing compressed_size >= header first keeps the subtraction from wrapping.
        return info.compressed_size >= header && info.uncompressed_size == info.compressed_size - header;
    }
    if (info.compression_method == Z_DEFLATED) {
        return info.uncompressed_size <= info.compressed_size * 1032 + 1024;
    }
    return true;
}

// A zero-filled buffer of count + 1 bytes, or null when it cannot be had.
std::uint8_t* allocateBytes(std::uint64_t count) {
    // The extra byte lets loaders end the data with 0 so text can be parsed as a C string, and the
    // () zero-fills it. Callers bound count by kMaxResourceBytes before calling.
    return new (std::nothrow) std::uint8_t[static_cast<std::size_t>(count) + 1]();
}

bool lzoInitialised() {
    // lzo_init runs only on the first call (function-local static initialisation); later calls
    // return the stored result.
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// The traditional zip cipher, used to read entries encrypted with the archive password (the
// system's zip library reads only unencrypted entries).
class ZipDecipher {
public:
    // Starting from the fixed initial keys, each password byte advances the keys as if it were
    // plaintext, so the key state depends on every character.
    explicit ZipDecipher(const std::string& password) {
        for (char c : password) {
            update(static_cast<unsigned char>(c));
        }
    }
    unsigned char decrypt(unsigned char encrypted) {
        // The key byte depends only on the third key, but every deciphered byte advances all three
        // keys, so bytes must be deciphered strictly in stored order from the first header byte.
        const unsigned temp = (keys_[2] & 0xFFFFu) | 2u;
        const auto plain = static_cast<unsigned char>(encrypted ^ (((temp * (temp ^ 1u)) >> 8) & 0xFFu));
        update(plain);
        return plain;
    }

private:
    void update(unsigned char plain) {
        keys_[0] = crc(keys_[0], plain);
        keys_[1] = (keys_[1] + (keys_[0] & 0xFFu)) * 134775813u + 1u;
        keys_[2] = crc(keys_[2], static_cast<unsigned char>(keys_[1] >> 24));
    }
    static std::uint32_t crc(std::uint32_t value, unsigned char byte) {
        // zlib's CRC-32 table is fetched once; each call performs one table step of CRC-32 without
        // the final inversion.
        static const z_crc_t* table = get_crc_table();
        return static_cast<std::uint32_t>(table[(value ^ byte) & 0xFFu]) ^ (value >> 8);
    }

    std::uint32_t keys_[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// Owns an open archive; closes it on every path.
struct ZipArchive {
    // unzOpen64 yields null for a missing or unreadable archive, so callers test handle before
    // using it.
    explicit ZipArchive(const std::string& path) : handle(unzOpen64(path.c_str())) {}
    ~ZipArchive() {
        if (handle != nullptr) {
            unzClose(handle);
        }
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    unzFile handle;
};

// Matches the new[] in allocateBytes, so a buffer dropped on an error path is freed with delete[];
// release hands ownership to the descriptor.
struct BytesDeleter {
    void operator()(std::uint8_t* bytes) const { delete[] bytes; }
};
using Bytes = std::unique_ptr<std::uint8_t[], BytesDeleter>;

// The current entry's name, whole however long it is.
bool currentEntryName(unzFile zip, unz_file_info64& info, std::string& name) {
    // The first call only fills info, including the name length. The second call reads the name
    // into a buffer sized from that length, so the name is not cut short.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    std::vector<char> buffer(static_cast<std::size_t>(info.size_filename) + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, buffer.data(), static_cast<uLong>(buffer.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
        return false;
    }
    // The name is taken by its reported length rather than up to the first 0 byte.
    name.assign(buffer.data(), static_cast<std::size_t>(info.size_filename));
    return true;
}

// Reads an unencrypted current entry into the buffer (size + 1 bytes).
std::uint8_t readPlainEntry(unzFile zip, std::uint8_t* buffer, std::uint64_t size) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        return kLoadOpenError;
    }
    std::uint64_t total = 0;
    while (total < size) {
        // unzReadCurrentFile may return fewer bytes than asked, so the loop keeps reading until
        // size bytes arrive or a zero or negative return ends it.
        const int read = unzReadCurrentFile(zip, buffer + total, static_cast<unsigned>(size - total));
        if (read <= 0) {
            break;
        }
        total += static_cast<std::uint64_t>(read);
    }
    // Closing checks the CRC once everything was read.
    const int closed = unzCloseCurrentFile(zip);
    // A short read and a failed close both give kLoadReadError; only a failure to open gives
    // kLoadOpenError.
    return total == size && closed == UNZ_OK ? kLoadOk : kLoadReadError;
}

// Reads an encrypted current entry with the password: the stored bytes are read raw, deciphered
// and, when deflated, inflated. A password whose check byte does not match cannot open it.
std::uint8_t readEncryptedEntry(unzFile zip, const unz_file_info64& info, const std::string& password,
                                std::uint8_t* buffer, std::uint64_t size) {
    constexpr std::uint64_t headerSize = 12;
    // Refused before anything is read: no password, too short to hold the header, too large, or a
    // method other than stored or deflate.
    if (password.empty() || info.compressed_size < headerSize ||
        info.compressed_size > kMaxResourceBytes + headerSize ||
        (info.compression_method != 0 && info.compression_method != Z_DEFLATED)) {
        return kLoadOpenError;
    }
    int method = 0;
    int level = 0;
    // The final argument 1 opens the entry raw, so minizip returns the stored bytes (cipher header
    // plus data) without inflating them.
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) {
        return kLoadOpenError;
    }
    std::vector<unsigned char> stored(static_cast<std::size_t>(info.compressed_size));
    std::uint64_t total = 0;
    while (total < stored.size()) {
        const int read = unzReadCurrentFile(zip, stored.data() + total, static_cast<unsigned>(stored.size() - total));
        if (read <= 0) {
            break;
        }
        total += static_cast<std::uint64_t>(read);
    }
    // The close result is ignored because a raw read gives minizip no CRC to check; the CRC is
    // compared at the end on the deciphered bytes instead.
    unzCloseCurrentFile(zip);
    if (total != stored.size()) {
        return kLoadReadError;
    }

    ZipDecipher cipher(password);
    for (unsigned char& byte : stored) {
        byte = cipher.decrypt(byte);
    }
    // The last header byte repeats the top byte of the CRC, or of the time with a data descriptor.
    const unsigned char check = (info.flag & 8u) != 0 ? static_cast<unsigned char>((info.dosDate >> 8) & 0xFFu)
                                                      : static_cast<unsigned char>((info.crc >> 24) & 0xFFu);
    // A wrong password can still pass this one-byte test by chance; the CRC comparison at the end
    // then refuses the data.
    if (stored[headerSize - 1] != check) {
        return kLoadOpenError;
    }
    const unsigned char* data = stored.data() + headerSize;
    const std::uint64_t dataSize = stored.size() - headerSize;

    if (info.compression_method == 0) {
        if (dataSize != size) {
            return kLoadReadError;
        }
        std::memcpy(buffer, data, static_cast<std::size_t>(size));
    } else {
        z_stream stream{};
        // Negative window bits make zlib inflate raw deflate data, with no zlib header, which is
        // how zip entries store it.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
            return kLoadReadError;
        }
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(dataSize);
        stream.next_out = buffer;
        stream.avail_out = static_cast<uInt>(size);
        // A single call with Z_FINISH writes into exactly size bytes of output. A stream that
        // needs more room does not reach Z_STREAM_END and is refused.
        const int result = inflate(&stream, Z_FINISH);
        const std::uint64_t produced = stream.total_out;
        inflateEnd(&stream);
        if (result != Z_STREAM_END || produced != size) {
            return kLoadReadError;
        }
    }
    // Computed over the unpacked bytes for both methods, so a mismatch refuses damaged data or a
    // wrong password that passed the check byte.
    const uLong crc = crc32(0L, buffer, static_cast<uInt>(size));
    return crc == info.crc ? kLoadOk : kLoadReadError;
}

std::uint8_t loadZipEntry(const std::string& archivePath, JS_RESOURCE& descriptor) {
    // The archive is opened afresh for each load and closed by ZipArchive on every return.
    ZipArchive archive(archivePath);
    if (archive.handle == nullptr || unzGoToFirstFile(archive.handle) != UNZ_OK) {
        return kLoadNotFound;
    }
    unz_file_info64 info{};
    bool found = false;
    // Entries are scanned in archive order and compared exactly with the descriptor name; the
    // first match wins, and an entry whose info cannot be read is skipped.
    for (int status = UNZ_OK; status == UNZ_OK; status = unzGoToNextFile(archive.handle)) {
        std::string name;
        if (currentEntryName(archive.handle, info, name) && name == descriptor.name) {
            found = true;
            break;
        }
    }
    if (!found) {
        return kLoadNotFound;
    }
    std::error_code error;
    // The archive's length on disk bounds compressed_size in the plausibility test; if the length
    // cannot be read, the load fails.
    const std::uint64_t archiveLength = std::filesystem::file_size(archivePath, error);
    if (error || !zipSizesArePlausible(info, archiveLength)) {
        return kLoadReadError;
    }
    const std::uint64_t size = info.uncompressed_size;
    Bytes buffer(allocateBytes(size));
    if (buffer == nullptr) {
        return kLoadReadError;
    }
    const bool encrypted = (info.flag & 1u) != 0;
    // Bit 0 of the flag chooses the path, and the password used is the one stored in the
    // descriptor when it was registered.
    const std::uint8_t result = encrypted
                                    ? readEncryptedEntry(archive.handle, info, descriptor.password, buffer.get(), size)
                                    : readPlainEntry(archive.handle, buffer.get(), size);
    if (result != kLoadOk) {
        return result;
    }
    buffer[size] = 0;
    // Here the descriptor's size is the entry's length, not counting the terminating byte.
    descriptor.size = static_cast<std::uint32_t>(size);
    descriptor.data = buffer.release();
    descriptor.kind = JS_RESOURCE::kindRawBytes;
    return kLoadOk;
}

std::uint8_t loadFolderFile(const std::string& path, JS_RESOURCE& descriptor) {
    JC_PACKED_FILE file;
    // Fails on a missing file, or on a packed file whose size header cannot be read.
    if (!file.open(path)) {
        return kLoadOpenError;
    }
    // Refused before allocation; for a packed file, the header size must fit the expansion bound
    // of its packed length.
    if (!file.sizeIsPlausible()) {
        return kLoadReadError;
    }
    const std::uint64_t size = file.size();
    Bytes buffer(allocateBytes(size));
    if (buffer == nullptr || !file.read(buffer.get())) {
        return kLoadReadError;
    }
    buffer[size] = 0;
    file.close();
    // Here the size counts the terminating byte, so it is one more than the file's unpacked
    // length.
    descriptor.size = static_cast<std::uint32_t>(size + 1);
    descriptor.data = buffer.release();
    descriptor.kind = JS_RESOURCE::kindRawBytes;
    return kLoadOk;
}

char asciiUpper(char c) {
    // Only ASCII letters change, with no dependence on locale.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the name fits the pattern "*." + extension; "*" fits every name. Matched without
// regard to case, as folder listings are sorted.
bool matchesExtension(const std::string& name, const std::string& extension) {
    if (extension == "*") {
        return true;
    }
    // Example: extension "png" gives the suffix ".png"; "Logo.PNG" matches, while "png", being
    // shorter than the suffix, does not.
    const std::string suffix = "." + extension;
    if (name.size() < suffix.size()) {
        return false;
    }
    const std::size_t start = name.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (asciiUpper(name[start + i]) != asciiUpper(suffix[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- paths

JS_ENGINE_PATHS& enginePaths() {
    // The record is built once, on first use, through initPaths, which also moves the process's
    // current folder into Resources.
    static JS_ENGINE_PATHS* paths = [] {
        static JS_ENGINE_PATHS record;
        initPaths(record);
        return &record;
    }();
    return *paths;
}

void initPaths(JS_ENGINE_PATHS& paths) {
    // The start folder is read before the current folder is changed to Resources below.
    const std::string current = currentDirectory();
    paths.startDirectory = current + "/";
    paths.resourcesFolder = current + "/Resources/";
    replaceBackslashes(paths.startDirectory);
    replaceBackslashes(paths.resourcesFolder);
    // A missing Resources folder is created, and the notify slot is then called.
    if (!os::exists(paths.resourcesFolder)) {
        makeDirectories(paths.resourcesFolder);
        invokeCallback(gEngineCallbacks.notify);
    }
    // From here on, relative paths resolve inside the Resources folder.
    os::setCurrentFolder(paths.resourcesFolder);
    paths.currentDirectory = paths.resourcesFolder;
}

std::string currentDirectory() {
    std::string folder = os::currentFolder();
    replaceBackslashes(folder);
    return folder;
}

bool makeDirectories(const std::string& path) {
    if (os::exists(path)) {
        return true;
    }
    std::string normalised = path;
    replaceBackslashes(normalised);
    std::string prefix;
    // Each folder on the way is made in turn from the growing prefix; the result is true whether
    // or not making the folders succeeded.
    for (const std::string& piece : splitByChar(normalised, '/', false)) {
        prefix += piece;
        if (!os::exists(prefix)) {
            os::makeFolders(prefix);
        }
    }
    return true;
}

// ---------------------------------------------------------------- listings

std::deque<std::string> listFiles(const std::string& folder) {
    std::deque<std::string> names;
    listDirectory(folder, names, 0, "*");
    return names;
}

void listDirectory(const std::string& folder, std::deque<std::string>& names, std::int32_t mode,
                   const std::string& extension) {
    // Mode 1 lists folders and mode 0 lists files; any other mode adds nothing. Matching names are
    // appended after what the deque already holds.
    if (mode != 0 && mode != 1) {
        return;
    }
    const std::vector<std::string> entries = mode == 1 ? os::listFolders(folder) : os::listFiles(folder);
    for (const std::string& name : entries) {
        if (name != "." && name != ".." && matchesExtension(name, extension)) {
            names.push_back(name);
        }
    }
}

std::int32_t fileMagic(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return -1;
    }
    // Three characters read as a line: a line feed ends the read (and is kept), the rest stays 0.
    unsigned char bytes[4] = {0, 0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const int c = std::fgetc(file);
        if (c == EOF) {
            break;
        }
        bytes[i] = static_cast<unsigned char>(c);
        if (c == '\n') {
            break;
        }
    }
    std::fclose(file);
    // Byte 0 is the lowest byte and bytes[3] stays 0, so only the first three bytes decide; the
    // result is kZipMagic or 0, and -1 when the file cannot be opened.
    const std::int32_t value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (bytes[3] << 24);
    return value == kZipMagic ? kZipMagic : 0;
}

void listZipEntries(const std::string& archivePath, std::deque<std::string>& names) {
    ZipArchive archive(archivePath);
    if (archive.handle == nullptr) {
        return;
    }
    // Names are appended in archive order; a name that cannot be read ends the listing there,
    // keeping the names read before it.
    for (int status = unzGoToFirstFile(archive.handle); status == UNZ_OK; status = unzGoToNextFile(archive.handle)) {
        unz_file_info64 info{};
        std::string name;
        if (!currentEntryName(archive.handle, info, name)) {
            break;
        }
        names.push_back(name);
    }
}

// ---------------------------------------------------------------- loading

std::uint8_t loadResourceBytes(JS_RESOURCE& descriptor) {
    // For the main repository groupPath is empty, so the path is the Resources folder itself, and
    // the file is read from it by name.
    const std::string groupPath = enginePaths().resourcesFolder + descriptor.groupPath;
    if (!os::exists(groupPath)) {
        return kLoadNotFound;
    }
    // Anything that exists but is not a folder is treated as a zip archive.
    if (!os::isFolder(groupPath)) {
        return loadZipEntry(groupPath, descriptor);
    }
    return loadFolderFile(groupPath + "/" + descriptor.name, descriptor);
}

void freeRawBytes(JS_RESOURCE& descriptor) {
    // Only raw bytes are freed here; other kinds are left unchanged.
    if (descriptor.kind == JS_RESOURCE::kindRawBytes) {
        freeBytes(descriptor.data);
        descriptor.data = nullptr;
        descriptor.kind = JS_RESOURCE::kindNone;
    }
}

void freeBytes(void* bytes) {
    delete[] static_cast<std::uint8_t*>(bytes);
}

// ---------------------------------------------------------------- JC_PACKED_FILE

JC_PACKED_FILE::~JC_PACKED_FILE() {
    close();
}

bool JC_PACKED_FILE::open(const std::string& path) {
    // A second open on an already open file fails and leaves the first file open.
    if (file_ != nullptr) {
        return false;
    }
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        return false;
    }
    char tag[sizeof kPackedTag];
    // A file without the tag, or shorter than it, is rewound and read as a plain file.
    if (std::fread(tag, 1, sizeof tag, file_) == sizeof tag && std::memcmp(tag, kPackedTag, sizeof tag) == 0) {
        unsigned char size[4];
        if (std::fread(size, 1, sizeof size, file_) != sizeof size || !lzoInitialised()) {
            close();
            return false;
        }
        // The four bytes after the tag are the little-endian unpacked size.
        size_ = static_cast<std::uint32_t>(size[0]) | (static_cast<std::uint32_t>(size[1]) << 8) |
                (static_cast<std::uint32_t>(size[2]) << 16) | (static_cast<std::uint32_t>(size[3]) << 24);
        lzoReady_ = true;
        if (workMemory_.empty()) {
            workMemory_.resize(kLzoWorkMemory);
        }
        packed_ = true;
        return true;
    }
    std::rewind(file_);
    packed_ = false;
    const std::uint64_t length = fileLength();
    // A plain file longer than 32 bits is capped, so its size no longer equals its length and
    // sizeIsPlausible refuses it.
    size_ = length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(length);
    return true;
}

bool JC_PACKED_FILE::sizeIsPlausible() {
    if (file_ == nullptr) {
        return false;
    }
    const std::uint64_t length = fileLength();
    if (size_ > kMaxResourceBytes) {
        return false;
    }
    if (!packed_) {
        return length == size_;
    }
    return length >= kPackedHeaderSize && size_ <= lzoExpansionBound(length - kPackedHeaderSize);
}

bool JC_PACKED_FILE::read(void* destination) {
    if (file_ == nullptr || destination == nullptr) {
        return false;
    }
    if (!packed_) {
        return std::fread(destination, 1, size_, file_) == size_;
    }
    const std::uint64_t length = fileLength();
    // The packed part is bounded before it is allocated and read whole.
    if (length < kPackedHeaderSize || length - kPackedHeaderSize > kMaxResourceBytes ||
        std::fseek(file_, static_cast<long>(kPackedHeaderSize), SEEK_SET) != 0) {
        return false;
    }
    std::vector<unsigned char> packedData(static_cast<std::size_t>(length - kPackedHeaderSize));
    if (std::fread(packedData.data(), 1, packedData.size(), file_) != packedData.size()) {
        return false;
    }
    // The safe decompressor never writes past the size it is given.
    lzo_uint unpacked = size_;
    const int result = lzo1x_decompress_safe(packedData.data(), packedData.size(),
                                             static_cast<unsigned char*>(destination), &unpacked,
                                             workMemory_.data());
    // LZO_E_INPUT_NOT_CONSUMED means the output is complete but input bytes were left over. It is
    // accepted as long as exactly size_ bytes came out.
    return (result == LZO_E_OK || result == LZO_E_INPUT_NOT_CONSUMED) && unpacked == size_;
}

void JC_PACKED_FILE::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

std::uint64_t JC_PACKED_FILE::fileLength() {
    if (file_ == nullptr) {
        return 0;
    }
    // Restoring the position matters for plain files: read takes their bytes from where open left
    // the file, at its start.
    const long position = std::ftell(file_);
    if (std::fseek(file_, 0, SEEK_END) != 0) {
        return 0;
    }
    const long end = std::ftell(file_);
    std::fseek(file_, position, SEEK_SET);
    // A failed ftell gives 0, and sizeIsPlausible then refuses any file that claims a size above
    // zero.
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

}  // namespace QEL
