/*
 * Tests the resource file layer below the repository: reading a descriptor's raw bytes from folder
 * files (plain or with a packed header) and from zip entries with an optional password, plus zip
 * listings, file magic, directory listings and path setup. The load helper builds a standalone
 * descriptor, calls loadResourceBytes, copies the bytes out and frees them, checking that the
 * descriptor ends in kindNone after a free or a failure. Most tests are tables that pair input
 * bytes or entry settings with the expected result code and contents, and only the cases expecting
 * 1 compare contents.
 */
#include "engine/resources/resource_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "engine/os/files.h"
#include "engine/resources/repository.h"
#include "resource_fixtures.h"

namespace {

namespace fs = std::filesystem;
using QEL::JS_RESOURCE;
using test::ResourcesTest;

// Builds deterministic lowercase text whose letters do not repeat with a short period, e.g. i=0
// gives 'a', i=1 gives 'h' and i=13 gives (91+1)%26=14, 'o'.
std::string textOf(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        text += static_cast<char>('a' + (i * 7 + i / 13) % 26);
    }
    return text;
}

// Loads name from the group and frees the bytes afterwards; the bytes and size are kept.
struct Loaded {
    std::uint8_t result = 0;
    std::string bytes;           // size bytes
    std::uint32_t size = 0;
    bool zeroAfterData = false;  // zip entries: the byte after the counted size is 0
};

// The descriptor is owned here and never registered in a repository; groupPath selects the folder
// or archive, and an empty password means none.
Loaded load(const std::string& group, const std::string& name, const std::string& password = "",
            bool zipEntry = false) {
    std::unique_ptr<JS_RESOURCE> descriptor(JS_RESOURCE::create(name));
    descriptor->groupPath = group;
    descriptor->password = password;
    Loaded loaded;
    loaded.result = QEL::loadResourceBytes(*descriptor);
    if (loaded.result == QEL::kLoadOk) {
        EXPECT_EQ(descriptor->kind, JS_RESOURCE::kindRawBytes);
        // loadResourceBytes only fills data, size and kind; the flag stays false until a getter
        // turns the bytes into a document, texture or sound.
        EXPECT_FALSE(descriptor->loaded);  // the getters set it
        const auto* bytes = static_cast<const char*>(descriptor->data);
        loaded.size = descriptor->size;
        loaded.bytes.assign(bytes, descriptor->size);
        if (zipEntry) {
            // Reads one byte past the counted size, so this is done only for zip entries, whose
            // buffer the tests expect to carry an extra zero there.
            loaded.zeroAfterData = bytes[descriptor->size] == 0;
        }
        // Freeing must return the descriptor to kindNone with null data, the same state a failed
        // load leaves.
        QEL::freeRawBytes(*descriptor);
        EXPECT_EQ(descriptor->kind, JS_RESOURCE::kindNone);
        EXPECT_EQ(descriptor->data, nullptr);
    } else {
        EXPECT_EQ(descriptor->data, nullptr);
        EXPECT_EQ(descriptor->kind, JS_RESOURCE::kindNone);
    }
    return loaded;
}

// ---------------------------------------------------------------- folder files, plain and packed

struct FolderCase {
    const char* label;
    std::string bytes;
    std::uint8_t result;
    std::string content;  // expected bytes without the terminator
};

TEST_F(ResourcesTest, FolderFilesPlainAndPacked) {
    const std::string big = textOf(70000);
    std::string truncated = test::packLzo(big);
    // Cutting five bytes off the end leaves the header intact but the packed data short, which the
    // table expects to fail with 147.
    truncated.resize(truncated.size() - 5);
    const FolderCase cases[] = {
        {"plain five bytes", "hello", 1, "hello"},
        {"empty file", "", 1, ""},
        {"shorter than the tag", "qell", 1, "qell"},
        {"zip bytes in a folder", std::string("PK\x03\x04rest", 8), 1, std::string("PK\x03\x04rest", 8)},
        {"packed round trip", test::packLzo(big), 1, big},
        {"packed empty", test::packLzo(""), 1, ""},
        {"tag only", "qellzo", 148, ""},
        {"tag and three size bytes", std::string("qellzo\x05\x00\x00", 9), 148, ""},
        {"declared size too small", test::packLzo(big, 69999), 147, ""},
        {"declared size too large", test::packLzo(big, 70001), 147, ""},
        {"declared size far above the data", test::packLzo("abc", 0x00FFFFFF), 147, ""},
        {"declared size wraps the terminator", test::packLzo("abc", 0xFFFFFFFFu), 147, ""},
        {"header without data", std::string("qellzo\x03\x00\x00\x00", 10), 147, ""},
        {"truncated data", truncated, 147, ""},
    };
    // Failures split by kind: a tag cut short before the size gives 148, while a declared size
    // that does not match what the data unpack to, or data that are missing or truncated, give
    // 147.
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case overwrites the same file, so a group read never sees bytes from an earlier
        // case.
        write(std::string("grp/") + "file", c.bytes);
        const Loaded loaded = load("grp", "file");
        EXPECT_EQ(loaded.result, c.result);
        if (c.result == 1) {
            // Folder reads carry a terminator that the size counts.
            EXPECT_EQ(loaded.size, c.content.size() + 1);
            EXPECT_EQ(loaded.bytes, c.content + std::string(1, '\0'));
        }
    }
}

TEST_F(ResourcesTest, MissingFilesAndGroups) {
    write("grp/present", "x");
    // An existing group with a missing file gives 148, while a missing group gives 255.
    EXPECT_EQ(load("grp", "absent").result, 148);  // the group exists, the file cannot be opened
    EXPECT_EQ(load("nowhere", "present").result, 255);
    // The main repository: the plain files of the Resources folder itself.
    write("top.txt", "top");
    // An empty group path reads from the Resources folder itself, and the terminator makes the
    // result four bytes.
    EXPECT_EQ(load("", "top.txt").bytes, std::string("top\0", 4));
}

// Covers the packed-file reader's state: reads fail before open and after close, a second open
// fails while one file is open, size() is the unpacked length (11 here) while fileLength() is the
// length on disk.
TEST(PackedFile, OpenReadAndClose) {
    const fs::path path = fs::temp_directory_path() / ("quelmar_packed_" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << test::packLzo("packed text");
    QEL::JC_PACKED_FILE file;
    EXPECT_FALSE(file.read(nullptr));
    ASSERT_TRUE(file.open(path.string()));
    EXPECT_FALSE(file.open(path.string()));  // one file at a time
    EXPECT_TRUE(file.isPacked());
    EXPECT_EQ(file.size(), 11u);
    EXPECT_EQ(file.fileLength(), fs::file_size(path));
    char text[11];
    EXPECT_FALSE(file.read(nullptr));
    ASSERT_TRUE(file.read(text));
    EXPECT_EQ(std::string(text, 11), "packed text");
    file.close();
    EXPECT_EQ(file.fileLength(), 0u);
    EXPECT_FALSE(file.read(text));
    EXPECT_FALSE(file.open((path.string() + ".missing")));
    fs::remove(path);
}

// ---------------------------------------------------------------- zip entries

struct ZipCase {
    const char* label;
    std::string name;
    std::string password;
    std::uint8_t result;
    std::string content;
};

TEST_F(ResourcesTest, ZipEntries) {
    const std::string secret = "<doc>" + textOf(3000) + "</doc>";
    const std::string longName = std::string(300, 'n') + ".xml";
    // Entry fields as used here: name, content, password, whether it is deflated, whether its CRC
    // is wrong, and a declared size that overrides the real one.
    const std::vector<test::ZipFixtureEntry> entries = {
        {"a.txt", "plain deflated", "", true},
        {"stored.bin", std::string("st\0red", 6), "", false},
        {"Secret.xml", secret, "Sesame", true},
        {"sealed.bin", "sealed and stored", "Sesame", false},
        {longName, "long", "", true},
        {"empty", "", "", true},
        {"badcrc", "crc lies", "", true, true},
        {"badcrc_sealed", "crc lies", "Sesame", true, true},
        {"longer", "shorter than declared", "", true, false, 100},
        {"huge", "huge", "", true, false, 0x7FFFFFFFu},
        {"inflated", "beyond what deflate can make", "", true, false, 10000000},
        {"sealed_longer", "sealed", "Sesame", false, false, 40},
    };
    ASSERT_TRUE(test::writeZip(resources() / "data" / "arch", entries));
    // Names match exactly, case included; a missing entry gives 255, a missing or wrong password
    // on an encrypted entry gives 148, and a CRC mismatch or a declared size that the data cannot
    // meet gives 147.
    const ZipCase cases[] = {
        {"exact name", "a.txt", "", 1, "plain deflated"},
        {"other case", "A.TXT", "", 255, ""},
        {"missing entry", "none", "", 255, ""},
        {"stored entry", "stored.bin", "", 1, std::string("st\0red", 6)},
        {"unencrypted entry with a password", "a.txt", "Sesame", 1, "plain deflated"},
        {"encrypted deflated with the password", "Secret.xml", "Sesame", 1, secret},
        {"encrypted stored with the password", "sealed.bin", "Sesame", 1, "sealed and stored"},
        {"encrypted without a password", "Secret.xml", "", 148, ""},
        {"encrypted with a wrong password", "Secret.xml", "Open", 148, ""},
        {"name longer than 260", longName, "", 1, "long"},
        {"empty entry", "empty", "", 1, ""},
        {"CRC error", "badcrc", "", 147, ""},
        {"CRC error, encrypted", "badcrc_sealed", "Sesame", 147, ""},
        {"declared size above the data", "longer", "", 147, ""},
        {"declared size past the cap", "huge", "", 147, ""},
        {"declared size beyond deflate's ratio", "inflated", "", 147, ""},
        {"encrypted, declared size above the data", "sealed_longer", "Sesame", 147, ""},
    };
    for (const ZipCase& c : cases) {
        SCOPED_TRACE(c.label);
        const Loaded loaded = load("data/arch", c.name, c.password, true);
        EXPECT_EQ(loaded.result, c.result);
        if (c.result == 1) {
            // Entries have their exact size, with a 0 after the data that the size does not count.
            EXPECT_EQ(loaded.size, c.content.size());
            EXPECT_EQ(loaded.bytes, c.content);
            EXPECT_TRUE(loaded.zeroAfterData);
        }
    }
}

// The open file count is compared before and after a hundred rounds of every failure kind, so any
// path that left the archive open would grow it.
TEST_F(ResourcesTest, ZipFailuresCloseTheArchive) {
    ASSERT_TRUE(test::writeZip(resources() / "arch", {{"a", "x"}, {"s", "y", "pw"}, {"c", "z", "", true, true}}));
    write("notzip", "not an archive at all");
    const int before = test::openFileCount();
    // The successful read and the non-zip group run in the same rounds, so they must leave the
    // count unchanged too.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(load("arch", "missing").result, 255);
        EXPECT_EQ(load("arch", "s", "wrong").result, 148);
        EXPECT_EQ(load("arch", "c").result, 147);
        EXPECT_EQ(load("arch", "a").result, 1);
        EXPECT_EQ(load("notzip", "a").result, 255);
    }
    EXPECT_EQ(test::openFileCount(), before);
}

// The listing appends to the given deque in archive order without clearing it, and a file that is
// not a zip or does not exist adds nothing.
TEST_F(ResourcesTest, ZipEntryListing) {
    const std::string longName = std::string(400, 'z');
    ASSERT_TRUE(test::writeZip(resources() / "arch", {{"b", "1"}, {longName, "2"}, {"a", "3"}}));
    // Two bytes are too short for the magic check, so this file is not taken as an archive.
    write("plain", "PK");
    std::deque<std::string> names{"kept"};
    QEL::listZipEntries((resources() / "arch").string(), names);
    EXPECT_EQ(names, (std::deque<std::string>{"kept", "b", longName, "a"}));  // archive order
    names.clear();
    QEL::listZipEntries((resources() / "plain").string(), names);
    QEL::listZipEntries((resources() / "missing").string(), names);
    EXPECT_TRUE(names.empty());
}

// ---------------------------------------------------------------- recognition and listings

TEST_F(ResourcesTest, FileMagic) {
    // Three bytes suffice for the zip magic; a line feed as the second or third byte, or another
    // fourth byte, gives 0, and a missing file gives -1.
    const struct {
        const char* label;
        std::string bytes;
        std::int32_t magic;
    } cases[] = {
        {"local header", std::string("PK\x03\x04", 4), QEL::kZipMagic},
        {"exactly three bytes", std::string("PK\x03", 3), QEL::kZipMagic},
        {"line feed second", "P\nK", 0},
        {"line feed third", "PK\n", 0},
        {"other byte", std::string("PK\x05\x06", 4), 0},
        {"short", "PK", 0},
        {"empty", "", 0},
        {"text", "<?xml", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        write("magic", c.bytes);
        EXPECT_EQ(QEL::fileMagic((resources() / "magic").string()), c.magic);
    }
    EXPECT_EQ(QEL::fileMagic((resources() / "missing").string()), -1);
}

// Files and folders are listed apart, and each listing is sorted.
TEST_F(ResourcesTest, ListingsAreSortedAndSplitByKind) {
    for (const char* name : {"pack2", "pack10", "Pack3", "pack1", "pack_x", "packa", "b.xml", "A.XML"}) {
        write(std::string("list/") + name, "x");
    }
    fs::create_directories(resources() / "list" / "folder2");
    fs::create_directories(resources() / "list" / "Folder1");

    const std::deque<std::string> files = QEL::listFiles((resources() / "list").string());
    // The expected order is that of comparing upper-cased names byte by byte: "pack10" before
    // "pack2", and "packa" before "pack_x" because 'A' sorts below '_'.
    EXPECT_EQ(files, (std::deque<std::string>{"A.XML", "b.xml", "pack1", "pack10", "pack2", "Pack3", "packa",
                                              "pack_x"}));
    std::deque<std::string> folders{"kept"};
    // Mode 1 appends folders only; mode 0 appends files whose extension matches
    // case-insensitively; mode 2 appends nothing here.
    QEL::listDirectory((resources() / "list").string(), folders, 1, "*");
    EXPECT_EQ(folders, (std::deque<std::string>{"kept", "Folder1", "folder2"}));
    std::deque<std::string> xml;
    QEL::listDirectory((resources() / "list").string(), xml, 0, "xml");
    EXPECT_EQ(xml, (std::deque<std::string>{"A.XML", "b.xml"}));
    std::deque<std::string> none;
    QEL::listDirectory((resources() / "list").string(), none, 2, "*");
    QEL::listDirectory((resources() / "missing").string(), none, 0, "*");
    EXPECT_TRUE(none.empty());
}

// ---------------------------------------------------------------- paths

TEST_F(ResourcesTest, PathsCreateTheResourcesFolderAndMakeItCurrent) {
    // The start directory is two levels below the test root so the Resources folder is created
    // fresh inside it.
    const fs::path start = root / "start" / "here";
    fs::create_directories(start);
    test::CallCounter notify;
    QEL::gEngineCallbacks.notify = &notify.record;

    test::usePathsOf(start);
    const QEL::JS_ENGINE_PATHS& paths = QEL::enginePaths();
    EXPECT_EQ(paths.startDirectory, start.string() + "/");
    EXPECT_EQ(paths.resourcesFolder, start.string() + "/Resources/");
    EXPECT_EQ(paths.currentDirectory, paths.resourcesFolder);
    EXPECT_TRUE(fs::is_directory(start / "Resources"));
    EXPECT_EQ(fs::current_path(), start / "Resources");
    EXPECT_EQ(QEL::currentDirectory(), (start / "Resources").string());
    // Creating the Resources folder sends exactly one notification.
    EXPECT_EQ(notify.calls, 1);

    // An existing folder is only made current.
    fs::current_path(start);
    // Running initPaths again with the folder present makes it current without another
    // notification.
    QEL::initPaths(QEL::enginePaths());
    EXPECT_EQ(notify.calls, 1);
    EXPECT_EQ(fs::current_path(), start / "Resources");
}

TEST_F(ResourcesTest, MakeDirectoriesCreatesEveryMissingFolder) {
    // Mixes backslash and slash separators; every missing level is created, and a second call on
    // existing folders still returns true.
    const std::string nested = (root / "one").string() + "\\two/three/";
    EXPECT_TRUE(QEL::makeDirectories(nested));
    EXPECT_TRUE(fs::is_directory(root / "one" / "two" / "three"));
    EXPECT_TRUE(QEL::makeDirectories(nested));  // already there
    // A relative path is resolved against the current directory, which the fixture has set to the
    // Resources folder.
    EXPECT_TRUE(QEL::makeDirectories("relative/made"));
    EXPECT_TRUE(fs::is_directory(resources() / "relative" / "made"));
}

}  // namespace
