#pragma once
// The two packed forms the game's repository reads besides plain files: the LZO-packed file
// (the tag "qellzo", the unpacked size as 32-bit little-endian, then one LZO1X block) and a zip
// archive whose entries are encrypted with the archive password.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tools {

std::string packLzo(std::string_view data);

// Reverses packLzo; throws ToolError for data that is not a valid packed file.
std::string unpackLzo(std::string_view packed);

struct ZipEntry {
    std::string name;   // the entry name the repository looks resources up by (no folders)
    std::string bytes;
};

// Writes a deflated zip archive; with a non-empty password every entry is encrypted with the
// traditional zip encryption. Entries are stored in the given order with a fixed time stamp and
// a header derived from the data, so the archive is the same from build to build.
void writeZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries, const std::string& password);

// The traditional zip cipher. The archive library of the system encrypts with a broken key
// stream on 64-bit machines, so entries are encrypted here and written to the archive raw.
class ZipCipher {
public:
    explicit ZipCipher(const std::string& password);
    unsigned char encrypt(unsigned char plain);
    unsigned char decrypt(unsigned char encrypted);

private:
    void update(unsigned char plain);
    unsigned char keyByte() const;
    unsigned keys[3];
};

}  // namespace tools
