/*
 * Builds the byte fixtures of the resource tests and the per-test folder they live in. packLzo
 * writes a ten-byte header (a six-byte tag and a little-endian 32-bit declared size) and then
 * lzo1x_1 output. writeZip deflates and optionally ciphers each entry itself, then hands minizip
 * the finished bytes as raw data with a CRC and size it chooses, so both can disagree with the
 * content. zipBytes goes through a scratch file because writeZip only writes to a path.
 * ResourcesTest::SetUp saves the working directory and engine callbacks that TearDown restores,
 * and must run before write, which places files under root.
 */
#include "resource_fixtures.h"

#include <lzo/lzo1x.h>
#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/os/files.h"
#include "engine/resources/resource_files.h"
#include "tools/packer/packing.h"

namespace test {

namespace fs = std::filesystem;

std::string packLzo(const std::string& data) {
    // Declares the true length; the two-argument form lets a test declare any other size.
    return packLzo(data, static_cast<std::uint32_t>(data.size()));
}

std::string packLzo(const std::string& data, std::uint32_t declaredSize) {
    if (lzo_init() != LZO_E_OK) {
        ADD_FAILURE() << "LZO does not initialise";
        return {};
    }
    // lzo1x_1 needs a scratch buffer of LZO1X_1_MEM_COMPRESS bytes.
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    // Room for the 10-byte header plus lzo1x's worst-case growth on incompressible input, n + n/16
    // + 64 + 3; for 160 bytes that is 10 + 160 + 10 + 67 = 247.
    std::string packed(10 + data.size() + data.size() / 16 + 64 + 3, '\0');
    packed.replace(0, 6, "qellzo");
    // Little-endian: a declared size of 0x01020304 stores the bytes 04 03 02 01 at offsets 6 to 9.
    for (int i = 0; i < 4; ++i) {
        packed[6 + static_cast<std::size_t>(i)] = static_cast<char>((declaredSize >> (8 * i)) & 0xFFu);
    }
    // On entry the room after the header; on return the compressed length, which trims the string.
    lzo_uint packedSize = packed.size() - 10;
    lzo1x_1_compress(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                     reinterpret_cast<unsigned char*>(packed.data() + 10), &packedSize, work.data());
    packed.resize(10 + packedSize);
    return packed;
}

namespace {

std::string deflateRaw(const std::string& bytes) {
    z_stream stream{};
    // Negative window bits give a raw deflate stream with no zlib header or checksum, the form a
    // deflated zip entry holds.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound sizes the buffer so the single Z_FINISH call can finish the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

bool writeZip(const fs::path& path, const std::vector<ZipFixtureEntry>& entries) {
    fs::create_directories(path.parent_path());
    zipFile zip = zipOpen64(path.string().c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool written = true;
    for (const ZipFixtureEntry& entry : entries) {
        zip_fileinfo info{};
        // The CRC is over the uncompressed bytes, taken before deflating and ciphering.
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entry.bytes.data()), static_cast<uInt>(entry.bytes.size()));
        std::string data = entry.deflate ? deflateRaw(entry.bytes) : entry.bytes;
        if (!entry.password.empty()) {
            // The 12-byte header ends with the top byte of the CRC, the check of the password.
            tools::ZipCipher cipher(entry.password);
            std::string sealed;
            // The first eleven header bytes depend only on i, so the same entry always gives the
            // same bytes; the header goes through the cipher before the data, through the same
            // cipher object.
            for (int i = 0; i < 11; ++i) {
                sealed += static_cast<char>(cipher.encrypt(static_cast<unsigned char>(17 * i + 3)));
            }
            sealed += static_cast<char>(cipher.encrypt(static_cast<unsigned char>(crc >> 24)));
            for (char c : data) {
                sealed += static_cast<char>(cipher.encrypt(static_cast<unsigned char>(c)));
            }
            data = std::move(sealed);
        }
        if (entry.wrongCrc) {
            crc ^= 0x00FF00FFu;  // keeps the top byte, so the password check still passes
        }
        // Any value other than UINT64_MAX is recorded as the uncompressed size even when it is
        // false.
        const std::uint64_t size = entry.declaredSize == UINT64_MAX ? entry.bytes.size() : entry.declaredSize;
        const uLong encrypted = entry.password.empty() ? 0 : 1;
        // The 1 after the level is minizip's raw mode, so the bytes are stored as given and the
        // method only labels them; no password is passed, so minizip ciphers nothing, and
        // encrypted lands in the flag base, whose bit 0 is zip's encrypted flag.
        if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    entry.deflate ? Z_DEFLATED : 0, Z_BEST_COMPRESSION, 1, -MAX_WBITS,
                                    DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, encrypted, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK ||
            zipCloseFileInZipRaw64(zip, size, crc) != ZIP_OK) {
            // The first failing entry ends the loop; the archive is still closed below.
            written = false;
            break;
        }
    }
    // zipClose runs even after a failure so the file is closed; false if either step failed.
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

std::string zipBytes(const std::vector<ZipFixtureEntry>& entries) {
    // The process id keeps test processes running at the same time from sharing one scratch file.
    const fs::path scratch = fs::temp_directory_path() / ("quelmar_zip_" + std::to_string(getpid()) + ".zip");
    std::string bytes;
    // On failure the empty string is returned, and the scratch file is still removed.
    if (writeZip(scratch, entries)) {
        std::ifstream in(scratch, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code error;
    fs::remove(scratch, error);
    return bytes;
}

int openFileCount() {
    int count = 0;
    // Counts the entries of /proc/self/fd, which exists on Linux.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

CallCounter::CallCounter() {
    // The stateless lambda finds its counter through the user word, so the counter must stay at
    // this address while the record is used.
    record.userWord = reinterpret_cast<std::intptr_t>(this);
    record.function = [](std::intptr_t self) {
        ++reinterpret_cast<CallCounter*>(self)->calls;
        return 1;
    };
}

void ResourcesTest::SetUp() {
    previousFolder = fs::current_path();
    previousCallbacks = QEL::gEngineCallbacks;
    // Tests start with default engine callbacks; the previous ones come back in TearDown.
    QEL::gEngineCallbacks = QEL::JS_ENGINE_CALLBACKS{};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised test names contain '/', which would split the folder name into nested folders.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    root = fs::temp_directory_path() / ("quelmar_res_" + std::to_string(getpid()) + "_" + name);
    // Clears leftovers from an earlier run with the same process id and test name.
    fs::remove_all(root);
    fs::create_directories(root);
    // Resolves symbolic links in the temporary path, so root is the resolved form.
    root = fs::canonical(root);
    usePathsOf(root);
}

void ResourcesTest::TearDown() {
    QEL::gEngineCallbacks = previousCallbacks;
    // The working directory is restored first, so the process is not left inside the folder being
    // removed.
    fs::current_path(previousFolder);
    std::error_code error;
    // The error_code form keeps a failed removal from throwing out of TearDown.
    fs::remove_all(root, error);
}

void ResourcesTest::write(const std::string& relativePath, const std::string& bytes) {
    const fs::path path = resources() / relativePath;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when write
    // returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace test
