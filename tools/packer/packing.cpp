/*
 * Implements the two packed forms. packLzo writes the tag, the unpacked size as four little-endian
 * bytes and one LZO1X-999 block, and unpackLzo checks the tag and requires that exact size back.
 * writeZip deflates each entry itself as raw deflate and encrypts it with ZipCipher when a
 * password is given. It then hands the bytes to minizip as a raw entry along with the original
 * size and CRC. The archive is built under a ".tmp" name and renamed over the target only after it
 * closes without error.
 */
#include "tools/packer/packing.h"

#include "tools/common/files.h"

#include <lzo/lzo1x.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <cstdint>
#include <system_error>

namespace tools {

namespace {

constexpr std::string_view lzoTag = "qellzo";
// Header layout: tag bytes 0 to 5, then the size in bytes 6 to 9.
constexpr std::size_t lzoHeaderSize = 10;

// Both packLzo and unpackLzo call this first, so either may be the first LZO use in a run.
void initialiseLzo() {
    if (lzo_init() != LZO_E_OK) throw ToolError("the LZO library does not initialise");
}

}  // namespace

std::string packLzo(std::string_view data) {
    initialiseLzo();
    // The size field holds only 32 bits, so a larger input could not be described.
    if (data.size() > 0xFFFFFFFFu) throw ToolError("file too large to pack");
    // Worst case of LZO1X for incompressible data: n + n / 16 + 64 + 3.
    std::string packed(lzoHeaderSize + data.size() + data.size() / 16 + 64 + 3, '\0');
    packed.replace(0, lzoTag.size(), lzoTag);
    const auto size = static_cast<std::uint32_t>(data.size());
    // Little-endian: the lowest byte goes first. A size of 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) packed[6 + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);

    // The 999 compressor needs this much scratch memory.
    std::vector<unsigned char> work(LZO1X_999_MEM_COMPRESS);
    // On input this is the space after the header. On output it is the number of bytes produced,
    // which trims the string below.
    lzo_uint packedSize = packed.size() - lzoHeaderSize;
    const int result = lzo1x_999_compress(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                          reinterpret_cast<unsigned char*>(packed.data() + lzoHeaderSize),
                                          &packedSize, work.data());
    if (result != LZO_E_OK) throw ToolError("LZO compression failed");
    packed.resize(lzoHeaderSize + packedSize);
    return packed;
}

std::string unpackLzo(std::string_view packed) {
    initialiseLzo();
    if (packed.size() < lzoHeaderSize || packed.substr(0, lzoTag.size()) != lzoTag) {
        throw ToolError("not an LZO-packed file");
    }
    // Reassembles the size in the same little-endian order packLzo wrote it.
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(static_cast<unsigned char>(packed[6 + static_cast<std::size_t>(i)])) << (8 * i);
    std::string data(size, '\0');
    lzo_uint unpackedSize = size;
    // The safe decompressor stops at the buffer size. Requiring an exact size match also rejects
    // data that unpack short.
    const int result = lzo1x_decompress_safe(
        reinterpret_cast<const unsigned char*>(packed.data() + lzoHeaderSize), packed.size() - lzoHeaderSize,
        reinterpret_cast<unsigned char*>(data.data()), &unpackedSize, nullptr);
    if (result != LZO_E_OK || unpackedSize != size) throw ToolError("LZO data do not unpack to the declared size");
    return data;
}

// The three keys start from fixed values and advance once per password byte, so equal passwords
// give equal key streams.
ZipCipher::ZipCipher(const std::string& password) : keys{0x12345678u, 0x23456789u, 0x34567890u} {
    for (char c : password) update(static_cast<unsigned char>(c));
}

// The keys are always fed the plain byte, so encrypt and decrypt advance the state identically and
// stay in step.
void ZipCipher::update(unsigned char plain) {
    const z_crc_t* table = get_crc_table();
    auto crc = [table](unsigned value, unsigned byte) {
        return static_cast<unsigned>(table[(value ^ byte) & 0xFFu]) ^ (value >> 8);
    };
    keys[0] = crc(keys[0], plain);
    keys[1] = (keys[1] + (keys[0] & 0xFFu)) * 134775813u + 1u;
    keys[2] = crc(keys[2], keys[1] >> 24);
}

// Depends only on keys[2] and changes nothing; the state moves only through update.
unsigned char ZipCipher::keyByte() const {
    const unsigned temp = (keys[2] & 0xFFFFu) | 2u;
    return static_cast<unsigned char>(((temp * (temp ^ 1u)) >> 8) & 0xFFu);
}

// XOR with the current key byte, then advance the keys with the plain byte. decrypt mirrors this
// exactly.
unsigned char ZipCipher::encrypt(unsigned char plain) {
    const unsigned char encrypted = static_cast<unsigned char>(plain ^ keyByte());
    update(plain);
    return encrypted;
}

unsigned char ZipCipher::decrypt(unsigned char encrypted) {
    const unsigned char plain = static_cast<unsigned char>(encrypted ^ keyByte());
    update(plain);
    return plain;
}

namespace {

// A negative window size makes deflate emit a raw stream with no zlib header or checksum, which is
// the form a zip entry holds.
std::string deflateRaw(const std::string& bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw ToolError("deflate does not start");
    }
    // deflateBound sizes the buffer for the whole output, so a single Z_FINISH call can complete.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // The buffer is trimmed and the stream freed before the result check, so failure also releases
    // it.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw ToolError("deflate failed");
    return out;
}

}  // namespace

void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries, const std::string& password) {
    std::error_code error;
    // Failure here is ignored; zipOpen64 then reports that the file cannot be created.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    zipFile zip = zipOpen64(temporary.string().c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) throw ToolError("cannot create " + temporary.string());

    bool written = true;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2024;  // a fixed date keeps the archive the same from build to build
        info.tmz_date.tm_mday = 1;
        // The CRC covers the uncompressed bytes, which is what the headers record and what readers
        // check after unpacking.
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entry.bytes.data()),
                                static_cast<uInt>(entry.bytes.size()));
        // Deflated here and written raw; encrypted entries start with the 12-byte cipher header,
        // whose last byte is the top byte of the CRC (the check readers make on the password).
        std::string data = deflateRaw(entry.bytes);
        if (!password.empty()) {
            ZipCipher cipher(password);
            std::string sealed;
            // Ten header bytes come from the CRC and their position only, so builds repeat. Each
            // byte goes through the cipher and advances its keys.
            for (int i = 0; i < 10; ++i) {
                sealed += static_cast<char>(cipher.encrypt(static_cast<unsigned char>((crc >> (i % 4 * 8)) + 31 * i)));
            }
            // The last two header bytes carry bits 16 to 31 of the CRC; the final one is the
            // password check.
            sealed += static_cast<char>(cipher.encrypt(static_cast<unsigned char>(crc >> 16)));
            sealed += static_cast<char>(cipher.encrypt(static_cast<unsigned char>(crc >> 24)));
            // The deflated data continue the same key stream right after the 12 header bytes.
            for (char c : data) sealed += static_cast<char>(cipher.encrypt(static_cast<unsigned char>(c)));
            data = std::move(sealed);
        }
        const uLong encryptedFlag = password.empty() ? 0 : 1;
        // The 1 after the compression level asks minizip to store the given bytes as they are. The
        // encrypted flag marks the entry, and the raw close records the original size and CRC that
        // minizip did not compute.
        if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_BEST_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                    0, 0, encryptedFlag, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK ||
            zipCloseFileInZipRaw64(zip, entry.bytes.size(), crc) != ZIP_OK) {
            // Stops at the first failed entry; the archive is still closed below.
            written = false;
            break;
        }
    }
    // The archive is closed on every path. Any failure deletes the temporary file, so the target
    // is never replaced by a partial archive.
    if (zipClose(zip, nullptr) != ZIP_OK || !written) {
        std::filesystem::remove(temporary, error);
        throw ToolError("cannot write " + path.string());
    }
    // Only here is the target replaced; a rename error is reported with its message.
    std::filesystem::rename(temporary, path, error);
    if (error) throw ToolError("cannot replace " + path.string() + ": " + error.message());
}

}  // namespace tools
