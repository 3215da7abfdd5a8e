// Checks the Resources folder the build wrote: every level is its source grid (also through the
// LZO-packed files), every XML document parses, every resource name the documents give exists,
// and the sound archive opens with the archive password.

#include "support/built_resources.h"
#include "tools/common/files.h"
#include "tools/levels/level_compiler.h"
#include "tools/packer/packing.h"
#include "tools/preview/contact_sheet.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path resources() {
    return test::buildFolder() / "Resources";
}

// The bytes of a plain or LZO-packed file, as the repository reads them.
std::string load(const fs::path& path) {
    const std::string bytes = tools::readFile(path);
    // rfind with position 0 only tests for the tag as a prefix; tagged files are unpacked, all
    // others are returned as read.
    return bytes.rfind("qellzo", 0) == 0 ? tools::unpackLzo(bytes) : bytes;
}

// Gives the entry names of an archive, or an empty set when it cannot be opened, so a missing
// archive makes every name lookup fail instead of crashing.
std::set<std::string> zipEntries(const fs::path& archive) {
    std::set<std::string> names;
    unzFile zip = unzOpen64(archive.string().c_str());
    if (zip == nullptr) return names;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        // Passing one byte less than the buffer keeps a terminating zero even when a name is cut
        // at 260 characters.
        char name[261] = {};
        unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        names.insert(name);
    }
    unzClose(zip);
    return names;
}

// Each source file of each pack under the assets folder, except pack.txt, is parsed and compared
// with Resources/<pack>/<stem>.xml, the file the build wrote for it.
TEST(ShippedContent, EveryLevelIsItsSourceGrid) {
    int levels = 0;
    for (const fs::directory_entry& pack : fs::directory_iterator(fs::path(QUELMAR_ASSETS_DIR) / "levels" / "packs")) {
        for (const fs::directory_entry& source : fs::directory_iterator(pack.path())) {
            if (!source.is_regular_file() || source.path().filename() == "pack.txt") continue;
            const std::string stem = source.path().stem().string();
            const tools::LevelSource grid = tools::parseLevelSource(tools::readFile(source.path()), stem);
            const fs::path shipped = resources() / pack.path().filename() / (stem + ".xml");
            pugi::xml_document document;
            const std::string bytes = load(shipped);
            ASSERT_TRUE(document.load_buffer(bytes.data(), bytes.size())) << shipped;
            // The first child is used when it is an element; otherwise, for example after a
            // declaration, the document element is used instead.
            const pugi::xml_node root = document.first_child().type() == pugi::node_element
                                            ? document.first_child()
                                            : document.document_element();
            // The grid attribute is width, a space, then height; a 5 by 5 source must read "5 5".
            EXPECT_EQ(std::string(root.child("settings").attribute("grid").value()),
                      std::to_string(grid.grid.width) + " " + std::to_string(grid.grid.height));
            std::string cells;
            // Each e element, in document order, is one cell, with type 100 as filled, compared
            // with grid.cells in their stored order.
            for (pugi::xml_node cell : root.child("gElements").children("e")) {
                cells += cell.attribute("type").as_int() == 100 ? '#' : '.';
            }
            std::string expected;
            for (bool filled : grid.grid.cells) expected += filled ? '#' : '.';
            EXPECT_EQ(cells, expected) << shipped;
            ++levels;
        }
    }
    EXPECT_GE(levels, 63);  // five packs of twelve and a tutorial of three
    // A spot check that one known level is stored packed, so the unpacking path in load is really
    // exercised.
    EXPECT_EQ(tools::readFile(resources() / "pack02" / "01_moon.xml").substr(0, 6), "qellzo");
}

// Two levels never share a picture: a player who solved one would meet it again under another
// name.
TEST(ShippedContent, EveryLevelHasAPictureOfItsOwn) {
    // The key begins with the size so that equal cells in different shapes differ: six filled
    // cells as 2x3 and as 3x2 give "2x3:######" and "3x2:######".
    std::map<std::string, std::string> seen;  // size and cells -> the level that has them
    for (const fs::directory_entry& pack : fs::directory_iterator(fs::path(QUELMAR_ASSETS_DIR) / "levels" / "packs")) {
        for (const fs::directory_entry& source : fs::directory_iterator(pack.path())) {
            if (!source.is_regular_file() || source.path().filename() == "pack.txt") continue;
            const std::string id = pack.path().filename().string() + "/" + source.path().stem().string();
            const tools::PictureGrid grid =
                tools::parseLevelSource(tools::readFile(source.path()), source.path().stem().string()).grid;
            std::string key = std::to_string(grid.width) + "x" + std::to_string(grid.height) + ":";
            for (bool filled : grid.cells) key += filled ? '#' : '.';
            // emplace keeps the first level for a key, so a duplicate reports both its own id and
            // the earlier one.
            const auto [first, added] = seen.emplace(key, id);
            EXPECT_TRUE(added) << id << " has the same picture as " << first->second;
        }
    }
    EXPECT_GE(seen.size(), 63u);
}

// Every pack folder holds its cards and as many level files as its grid has cards; the names
// sort into playing order, and every pack and picture is named in strings.xml.
TEST(ShippedContent, PackFoldersHoldTheirCardsAndLevelsInPlayingOrder) {
    const auto strings = tools::readStringTable(resources() / "data" / "en" / "strings.xml");
    std::vector<std::string> packs;
    for (const fs::directory_entry& entry : fs::directory_iterator(resources())) {
        const std::string name = entry.path().filename().string();
        // Only folders whose names begin with pack or tutorial count; sorting makes the order the
        // same on every file system.
        if (entry.is_directory() && (name.rfind("pack", 0) == 0 || name.rfind("tutorial", 0) == 0)) {
            packs.push_back(name);
        }
    }
    std::sort(packs.begin(), packs.end());
    ASSERT_GE(packs.size(), 6u);
    int tutorials = 0;
    for (const std::string& pack : packs) {
        SCOPED_TRACE(pack);
        EXPECT_EQ(pack.find_first_of(" ."), std::string::npos);
        EXPECT_TRUE(strings.count(pack));
        pugi::xml_document pages;
        const std::string bytes = load(resources() / pack / "main" / "pages.xml");
        ASSERT_TRUE(pages.load_buffer(bytes.data(), bytes.size()));
        const auto cards = static_cast<std::size_t>(
            std::distance(pages.document_element().children().begin(), pages.document_element().children().end()));
        std::vector<std::string> levels;
        // Only regular files count as levels; the main subfolder holding pages.xml is a directory
        // and is skipped.
        for (const fs::directory_entry& entry : fs::directory_iterator(resources() / pack)) {
            if (entry.is_regular_file()) levels.push_back(entry.path().filename().string());
        }
        // Sorting by file name is taken as the playing order, so numbered names must sort as text;
        // for example, 01_ comes before 02_.
        std::sort(levels.begin(), levels.end());
        EXPECT_EQ(levels.size(), cards);
        // Sizes never shrink along the playing order.
        int lastCells = 0;
        for (const std::string& level : levels) {
            const std::string xml = load(resources() / pack / level);
            pugi::xml_document document;
            ASSERT_TRUE(document.load_buffer(xml.data(), xml.size())) << level;
            int columns = 0, rows = 0;
            // If the attribute is missing, sscanf leaves both at 0, so that level has 0 cells and
            // fails the no-shrinking check after any non-empty level.
            std::sscanf(document.document_element().child("settings").attribute("grid").value(), "%d %d", &columns,
                        &rows);
            EXPECT_GE(columns * rows, lastCells) << level;
            // The id is the pack and the file name up to its first dot, for example
            // "pack02.01_moon" for 01_moon.xml.
            const std::string id = pack + "." + level.substr(0, level.find('.'));
            const auto name = strings.find(id);
            EXPECT_TRUE(name != strings.end() && !name->second.empty()) << id << " has no name";
            lastCells = columns * rows;
        }
        // Tutorial packs must hold 3 levels and every other pack 12, and exactly one tutorial pack
        // may exist.
        if (pack.rfind("tutorial", 0) == 0) {
            ++tutorials;
            EXPECT_EQ(levels.size(), 3u);
        } else {
            EXPECT_EQ(levels.size(), 12u);
        }
    }
    EXPECT_EQ(tutorials, 1);
}

// The tutorial's steps are window files of the step type, named as the level's id and the step,
// whose note texts and awaited cells exist.
TEST(ShippedContent, TutorialStepsAreStepWindowsWithTextsAndCellsOfTheirPicture) {
    // The string table is read as raw text and searched for ">key<", so a key counts only as the
    // whole text of an element, not as part of a longer one.
    const std::string strings = tools::readFile(resources() / "data" / "en" / "strings.xml");
    int steps = 0;
    // Each folder under tutorial01/tutorial is named by a level's stem and holds that level's step
    // windows; the level's grid is read from its source to bound the awaited cells.
    for (const fs::directory_entry& level : fs::directory_iterator(resources() / "tutorial01" / "tutorial")) {
        const std::string stem = level.path().filename().string();
        const tools::LevelSource source = tools::parseLevelSource(
            tools::readFile(fs::path(QUELMAR_ASSETS_DIR) / "levels" / "packs" / "tutorial01" / (stem + ".txt")), stem);
        for (const fs::directory_entry& step : fs::directory_iterator(level.path())) {
            SCOPED_TRACE(step.path().string());
            pugi::xml_document document;
            ASSERT_TRUE(document.load_file(step.path().c_str()));
            const pugi::xml_node window = document.document_element();
            EXPECT_STREQ(window.attribute("_type").value(), "TWindow_TutorialStep");
            // A step's window name is the tutorial pack, the level stem and the step file's stem,
            // joined by dots.
            const std::string name = "tutorial01." + stem + "." + step.path().stem().string();
            EXPECT_EQ(window.attribute("_name").value(), name);
            const std::string textKey = window.find_node([](pugi::xml_node node) {
                return std::string(node.name()) == "WLABEL" && node.attribute("ID").as_int() == 2;
            }).attribute("TEXT").value();
            EXPECT_NE(strings.find(">" + textKey + "<"), std::string::npos) << textKey;
            const pugi::xml_node finish = window.child("finish");
            // pugixml's empty nodes convert to false, so a step passes if it has a finish element
            // or one of the two button settings.
            const bool hasButton = window.child("settings").find_child_by_attribute("key", "button_next") ||
                                   window.child("settings").find_child_by_attribute("key", "button_start_game");
            EXPECT_TRUE(finish || hasButton);
            // Pairs are separated by '|' and each is "column row", as in "3 4|0 2". A step without
            // finish gives an empty value, and the loop does not run.
            std::istringstream cells(finish.child("elements").attribute("value").value());
            for (std::string pair; std::getline(cells, pair, '|');) {
                int column = -1, row = -1;
                ASSERT_EQ(std::sscanf(pair.c_str(), "%d %d", &column, &row), 2) << pair;
                // A cell to fill or an empty one to cross.
                EXPECT_TRUE(column >= 0 && row >= 0 && column < source.grid.width && row < source.grid.height) << pair;
            }
            ++steps;
        }
    }
    EXPECT_GE(steps, 9);
}

TEST(ShippedContent, DocumentsParseAndNameResourcesThatExist) {
    // Group 1 is a data folder path, and group 3 is a file name after a space. In
    // "data/share/sounds.zip levelwin.ogg", group 1 names the archive and group 3 the entry looked
    // for inside it.
    const std::regex resourceName(R"((data(/[A-Za-z0-9_.]+)+) ([A-Za-z0-9_.]+\.(png|xml|ogg)))");
    int documents = 0, names = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(resources())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
        const std::string bytes = load(entry.path());
        pugi::xml_document document;
        ASSERT_TRUE(document.load_buffer(bytes.data(), bytes.size())) << entry.path();
        ++documents;
        for (auto match = std::sregex_iterator(bytes.begin(), bytes.end(), resourceName);
             match != std::sregex_iterator(); ++match) {
            const fs::path group = resources() / (*match)[1].str();
            const std::string file = (*match)[3].str();
            // When the folder part is itself a file, it is treated as an archive and the name is
            // looked up among its entries.
            if (fs::is_regular_file(group)) {
                EXPECT_TRUE(zipEntries(group).count(file)) << entry.path() << " names " << match->str();
            } else if ((*match)[1].str().rfind("data/share/image/menu", 0) != 0) {
                // The menu cards' pictures come with the menu screens.
                EXPECT_TRUE(fs::is_regular_file(group / file)) << entry.path() << " names " << match->str();
            }
            ++names;
        }
    }
    EXPECT_GT(documents, 30);
    EXPECT_GT(names, 50);
}

// Instead of inflating, the test deciphers only the 12-byte header and compares its last byte with
// the CRC's top byte, the check a reader makes before accepting a password.
TEST(ShippedContent, TheSoundArchiveOpensWithTheArchivePassword) {
    const fs::path archive = resources() / "data" / "share" / "sounds.zip";
    const std::set<std::string> entries = zipEntries(archive);
    for (const char* name : {"fulltileclick.ogg", "emptytileclick.ogg", "errorclick.ogg", "levelwin.ogg",
                             "levelloose.ogg", "levelshow.ogg", "hint.ogg", "hint_use.ogg", "click.ogg"}) {
        EXPECT_TRUE(entries.count(name)) << name;
    }
    unzFile zip = unzOpen64(archive.string().c_str());
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(unzLocateFile(zip, "levelwin.ogg", 1), UNZ_OK);
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(info.flag & 1u, 1u);  // encrypted
    int method = 0, level = 0;
    // Raw mode, the final 1, keeps minizip from deciphering, so the header bytes arrive as stored.
    ASSERT_EQ(unzOpenCurrentFile2(zip, &method, &level, 1), UNZ_OK);
    std::string raw(12, '\0');
    ASSERT_EQ(unzReadCurrentFile(zip, raw.data(), 12), 12);
    unzCloseCurrentFile(zip);
    unzClose(zip);
    tools::ZipCipher cipher("QuillWrenByFastolm");
    for (char& c : raw) c = static_cast<char>(cipher.decrypt(static_cast<unsigned char>(c)));
    EXPECT_EQ(static_cast<unsigned char>(raw[11]), info.crc >> 24);
}

}  // namespace
