/*
 * Round-trips the packer's two formats and checks their bytes. An LZO-packed file starts with a
 * six-byte tag and then the unpacked length in four bytes, low byte first, followed by the packed
 * data. unpackLzo restores it and throws ToolError on untagged or cut-short input. writeZip builds
 * a ZIP archive whose entries are enciphered when a password is given. readEntry reads an entry
 * independently of the packer through minizip and zlib. It returns the content, or a marker string
 * naming the stage that failed, so one EXPECT_EQ shows both success and the failure point.
 */
#include "tools/common/files.h"
#include "tools/packer/packing.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <zlib.h>

#include <filesystem>
#include <string>

namespace {

// The input is one 16-byte line repeated 500 times, 8000 bytes, so any working compressor gets
// well under the quarter, 2000 bytes, required below.
TEST(Packing, LzoPackedFilesCarryTheTagTheSizeAndOneBlock) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "<e type=\"100\"/>\n";
    const std::string packed = tools::packLzo(text);
    ASSERT_GT(packed.size(), 10u);
    EXPECT_EQ(packed.substr(0, 6), "qellzo");
    // Each byte goes through unsigned char before widening so a byte above 127 cannot sign-extend;
    // for 8000 bytes the four are 0x40, 0x1F, 0, 0.
    const auto size = static_cast<std::size_t>(static_cast<unsigned char>(packed[6])) |
                      static_cast<std::size_t>(static_cast<unsigned char>(packed[7])) << 8 |
                      static_cast<std::size_t>(static_cast<unsigned char>(packed[8])) << 16 |
                      static_cast<std::size_t>(static_cast<unsigned char>(packed[9])) << 24;
    EXPECT_EQ(size, text.size());
    EXPECT_LT(packed.size(), text.size() / 4);
    EXPECT_EQ(tools::unpackLzo(packed), text);

    EXPECT_EQ(tools::unpackLzo(tools::packLzo("")), "");
    // Input without the tag, and a packed file cut in half, must both throw rather than return
    // partial text.
    EXPECT_THROW(tools::unpackLzo("plain text"), tools::ToolError);
    std::string truncated = packed.substr(0, packed.size() / 2);
    EXPECT_THROW(tools::unpackLzo(truncated), tools::ToolError);
}

// Reads one entry the way an archive reader that knows the traditional cipher does: the raw
// entry, deciphered, its check byte compared with the CRC, then inflated.
std::string readEntry(unzFile zip, const char* name, const std::string& password) {
    // The flag 1 makes the name lookup case-sensitive.
    if (unzLocateFile(zip, name, 1) != UNZ_OK) return "<missing>";
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    int method = 0, level = 0;
    // The final 1 opens the entry raw: minizip neither inflates nor deciphers, so the bytes are
    // exactly as stored, the 12-byte cipher header first if the entry is encrypted.
    if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) return "<closed>";
    // For an encrypted entry the stored size includes the 12-byte header, so this buffer takes the
    // header and the deflate data in one read.
    std::string raw(static_cast<std::size_t>(info.compressed_size), '\0');
    const int read = unzReadCurrentFile(zip, raw.data(), static_cast<unsigned>(raw.size()));
    unzCloseCurrentFile(zip);
    if (read != static_cast<int>(raw.size())) return "<unreadable>";
    // Bit 0 of the general-purpose flag marks an encrypted entry.
    if (info.flag & 1) {
        if (password.empty()) return "<encrypted>";
        tools::ZipCipher cipher(password);
        for (char& c : raw) c = static_cast<char>(cipher.decrypt(static_cast<unsigned char>(c)));
        // With the traditional cipher the last header byte equals the CRC's top byte. A wrong
        // password usually fails here, but one time in 256 it matches by chance and fails later at
        // inflate or the CRC check.
        if (static_cast<unsigned char>(raw[11]) != (info.crc >> 24)) return "<wrong password>";
        raw.erase(0, 12);
    }
    std::string bytes(static_cast<std::size_t>(info.uncompressed_size), '\0');
    z_stream stream{};
    // Negative window bits select raw deflate with no zlib wrapper, the form ZIP entries store.
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
    stream.avail_out = static_cast<uInt>(bytes.size());
    // One Z_FINISH call works only because the output buffer already has the full uncompressed
    // size from the directory.
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    if (result != Z_STREAM_END) return "<corrupt>";
    // The CRC of the inflated bytes catches a wrong key or damage that got past the single check
    // byte.
    if (crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())) != info.crc) {
        return "<bad crc>";
    }
    return bytes;
}

TEST(Packing, ZipEntriesAreCipheredWithTheArchivePassword) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quelmar_packing_test.zip";
    std::string sound;
    // Byte i is i*7 mod 251; for example, byte 36 is 252 mod 251 = 1. This gives 3000 varied bytes
    // beside the five-byte second entry.
    for (int i = 0; i < 3000; ++i) sound += static_cast<char>(i * 7 % 251);
    tools::writeZip(path, {{"levelwin.ogg", sound}, {"hint.ogg", "short"}}, "QuillWrenByFastolm");

    const std::string bytes = tools::readFile(path);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), std::string("PK\x03", 3));  // what the repository recognises
    // Writing the same entries again must give identical bytes, so nothing in the archive may
    // differ from one run to the next.
    tools::writeZip(path, {{"levelwin.ogg", sound}, {"hint.ogg", "short"}}, "QuillWrenByFastolm");
    EXPECT_EQ(tools::readFile(path), bytes);  // the same archive from build to build

    unzFile zip = unzOpen64(path.string().c_str());
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(readEntry(zip, "levelwin.ogg", "QuillWrenByFastolm"), sound);
    EXPECT_EQ(readEntry(zip, "hint.ogg", "QuillWrenByFastolm"), "short");
    // An empty password reaching the encrypted marker shows the entry really has flag bit 0 set.
    EXPECT_EQ(readEntry(zip, "levelwin.ogg", ""), "<encrypted>");
    // This is EXPECT_NE rather than a marker, because a password one letter off can pass the check
    // byte by chance and then fail at any later stage.
    EXPECT_NE(readEntry(zip, "levelwin.ogg", "QuillWrenByFastolX"), sound);
    EXPECT_EQ(readEntry(zip, "missing.ogg", ""), "<missing>");
    unzClose(zip);

    // Without a password the entries are plain deflated data.
    tools::writeZip(path, {{"a.txt", "plain"}}, "");
    zip = unzOpen64(path.string().c_str());
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(readEntry(zip, "a.txt", ""), "plain");
    unzClose(zip);
    // An ASSERT failure above returns early and leaves the temporary archive behind.
    std::filesystem::remove(path);
}

}  // namespace
