#pragma once
// Fuzz targets of the resource readers. Each takes arbitrary bytes and must neither crash nor
// leak. They write their input under the engine's Resources folder; the seed test runs them on their seed corpora under the sanitizers, and the libFuzzer
// harnesses in tests/fuzz run them for as long as one likes (scripts/fuzz.sh).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// The bytes as a file of a folder group, read plain or unpacked.
void packedFile(const std::uint8_t* data, std::size_t size);
// The bytes as a zip group: every listed entry (and a fixed name) read with the password, then
// without.
void zipEntry(const std::uint8_t* data, std::size_t size);
// The bytes as an XML file of a folder group, through the repository's getter and collection.
void xmlGetter(const std::uint8_t* data, std::size_t size);

// The password the zip target reads with; seeds encrypt with it.
extern const char* const kPassword;

}  // namespace fuzz
