// The fuzz targets on their seed corpora, and on every prefix of each seed (cut-short files).
// With QUELMAR_FUZZ_SEEDS set to a folder, the seeds are also written there, one sub-folder per
// target, as the starting corpus of a longer fuzzing run (scripts/fuzz.sh).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "fuzz_targets.h"
#include "resource_fixtures.h"

namespace {

namespace fs = std::filesystem;

using Corpus = std::vector<std::string>;
using Target = std::function<void(const std::uint8_t*, std::size_t)>;

// 2000 letters stepping through the alphabet by 11, for example i=0 gives 'a', 1 gives 'l', 2
// gives 'w' and 3 gives 'h'; the pattern repeats every 26 letters.
std::string longText() {
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += static_cast<char>('a' + (i * 11) % 26);
    }
    return text;
}

Corpus packedSeeds() {
    // Half of a packed stream makes a file that ends inside its data.
    std::string truncated = test::packLzo(longText());
    truncated.resize(truncated.size() / 2);
    // Beside packed files, the corpus holds packings made with a second packLzo argument, short
    // inputs that are not packed, and a zip header followed by plain text.
    return {
        test::packLzo(longText()),
        test::packLzo("<xml/>"),
        truncated,
        test::packLzo(longText(), 0xFFFFFFFFu),
        test::packLzo(longText(), 1999),
        test::packLzo("x", 0x10000000u),
        "qellzo",
        "hello",
        std::string("PK\x03\x04", 4) + "plain",
    };
}

Corpus zipSeeds() {
    const std::string text = longText();
    // Dropping the last 30 bytes cuts the archive short at its end.
    std::string cut = test::zipBytes({{"a", text}});
    cut.resize(cut.size() - 30);
    // The seeds cover a plain entry, a stored one, encryption with the targets' password and with
    // a different one, a 500-character name, a cut archive and bare headers.
    return {
        test::zipBytes({{"a", text}, {"b", "stored", "", false}}),
        test::zipBytes({{"a", text, fuzz::kPassword}, {"s", "sealed", fuzz::kPassword, false}}),
        test::zipBytes({{"a", text, "WrongPassword"}}),
        test::zipBytes({{"a", "crc", "", true, true}}),
        test::zipBytes({{"a", "short", "", true, false, 5000}, {"b", "huge", "", false, false, 0xFFFFFFF0u}}),
        test::zipBytes({{std::string(500, 'n'), "long name"}}),
        cut,
        "PK",
        std::string("PK\x03\x04", 4) + "not really",
    };
}

// Besides plain XML, the seeds cover a UTF-8 byte order mark, UTF-16 text, a declared windows-1251
// encoding, an unclosed tag, a DOCTYPE entity, empty input and a packed document.
Corpus xmlSeeds() {
    return {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><root a=\"1\"><child>text</child></root>",
        "\xEF\xBB\xBF<root/>",
        std::string("\xFF\xFE<\0r\0/\0>\0", 10),
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?><r>\xC0\xC1</r>",
        "<root><open></root>",
        "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
        "",
        test::packLzo("<packed/>"),
    };
}

// With the variable unset nothing is written; otherwise seed i goes to <folder>/<target>/seed<i>,
// for example seed0 to seed8 for the nine packed seeds.
void writeSeeds(const std::string& target, const Corpus& corpus) {
    const char* folder = std::getenv("QUELMAR_FUZZ_SEEDS");
    if (folder == nullptr) {
        return;
    }
    const fs::path directory = fs::path(folder) / target;
    fs::create_directories(directory);
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        std::ofstream(directory / ("seed" + std::to_string(i)), std::ios::binary) << corpus[i];
    }
}

// Each seed runs at every length from 0 up to its full size; for example, "hello" gives six calls
// with lengths 0 to 5.
void runCorpus(const Target& target, const Corpus& corpus) {
    for (const std::string& seed : corpus) {
        for (std::size_t length = 0; length <= seed.size(); ++length) {
            target(reinterpret_cast<const std::uint8_t*>(seed.data()), length);
        }
    }
}

class FuzzSeeds : public test::ResourcesTest {};

TEST_F(FuzzSeeds, PackedFileReader) {
    const Corpus corpus = packedSeeds();
    writeSeeds("packed_file", corpus);
    runCorpus(fuzz::packedFile, corpus);
}

TEST_F(FuzzSeeds, ZipEntryReader) {
    const Corpus corpus = zipSeeds();
    for (const std::string& seed : corpus) {
        // An empty archive seed would only repeat the empty prefix that runCorpus already tries.
        EXPECT_FALSE(seed.empty());  // every archive was written
    }
    writeSeeds("zip_entry", corpus);
    runCorpus(fuzz::zipEntry, corpus);
}

TEST_F(FuzzSeeds, XmlGetter) {
    const Corpus corpus = xmlSeeds();
    writeSeeds("xml_getter", corpus);
    runCorpus(fuzz::xmlGetter, corpus);
}

}  // namespace
