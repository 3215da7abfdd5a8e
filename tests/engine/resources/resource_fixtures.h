#pragma once
// Fixtures of the resource tests: a fresh Resources folder in a temporary directory, packed
// files made with LZO's compressor and zip archives written with the zip library (encrypted
// entries ciphered here and written raw).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "support/built_resources.h"

namespace test {

// LZO-packed file bytes: the tag, the declared size (the data's length unless given) and the data
// compressed with lzo1x_1.
std::string packLzo(const std::string& data);
std::string packLzo(const std::string& data, std::uint32_t declaredSize);

struct ZipFixtureEntry {
    ZipFixtureEntry(std::string name, std::string bytes, std::string password = "", bool deflate = true,
                    bool wrongCrc = false, std::uint64_t declaredSize = UINT64_MAX)
        : name(std::move(name)), bytes(std::move(bytes)), password(std::move(password)), deflate(deflate),
          wrongCrc(wrongCrc), declaredSize(declaredSize) {}

    std::string name;
    std::string bytes;
    std::string password;        // non-empty: the entry is encrypted with it
    bool deflate;                // false: stored
    // Lies written into the central directory: another CRC or uncompressed size.
    bool wrongCrc;
    std::uint64_t declaredSize;  // UINT64_MAX: the real size
};

// Writes the archive; false when the zip library fails.
bool writeZip(const std::filesystem::path& path, const std::vector<ZipFixtureEntry>& entries);
// The archive's bytes (written to a scratch file and read back).
std::string zipBytes(const std::vector<ZipFixtureEntry>& entries);

// The number of open file descriptors of the process.
int openFileCount();

// A callback slot that counts its calls.
struct CallCounter {
    QEL::JS_CALLBACK record;
    int calls = 0;
    CallCounter();
};

// Every test runs in its own temporary directory whose Resources folder is the engine's
// (created by the engine's path set-up, which makes it the working directory). The previous
// working directory and notify slot come back afterwards.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the Resources folder (parents created).
    void write(const std::string& relativePath, const std::string& bytes);
    std::filesystem::path resources() const { return root / "Resources"; }

    std::filesystem::path root;
    std::filesystem::path previousFolder;
    QEL::JS_ENGINE_CALLBACKS previousCallbacks;
};

}  // namespace test
