// Levels and packs: a pack loaded from its folder (card, level grid, level files, tutorial pages)
// through a real repository over a fixture folder and over the shipped Resources, and the star,
// look-up and unlock queries.

#include "game/app/levels.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/os/files.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "engine/resources/string_table.h"
#include "engine/ui/label.h"
#include "support/built_resources.h"
#include "support/repository_scope.h"

namespace {

namespace fs = std::filesystem;
using QEL::gEngineObjects;

// Returns the text of a property looked up by key; the key must be present in the item's
// properties, because the result of `find` is used without a check.
std::string text(const JCPagesItem* item, const char* key) { return item->properties.find(key)->text(); }
std::int32_t integer(const JCPagesItem* item, const char* key) { return item->properties.find(key)->intValue(); }

using test::RepositoryScope;

// A Resources folder of the test's own: the working folder and the engine's Resources while the
// test runs.
class PackFolder : public ::testing::Test {
protected:
    // Each test process gets its own folder, named with its process id, and anything left from an
    // earlier run is removed first. The working folder and the engine paths are saved so that
    // TearDown can put them back. The working folder is then moved to the root because
    // `JCPack::load` is given bare folder names such as "pack1".
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("quelmar_levels_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        previousFolder_ = os::currentFolder();
        savedPaths_ = QEL::enginePaths();
        // The engine's Resources folder is set with a trailing slash.
        QEL::enginePaths().resourcesFolder = root_.string() + "/";
        os::setCurrentFolder(root_.string());
    }
    // Restores the working folder and the engine paths before removing the tree. The `error_code`
    // overload keeps a failed removal from throwing out of TearDown.
    void TearDown() override {
        os::setCurrentFolder(previousFolder_);
        QEL::enginePaths() = savedPaths_;
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    void write(const std::string& path, const std::string& contents) {
        // Parent folders are created first, so nested paths such as
        // "pack1/tutorial/lvl01/page2.xml" can be written in one call.
        fs::create_directories((root_ / path).parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the next call reads or lists it.
        std::ofstream(root_ / path, std::ios::binary) << contents;
    }
    // A pack folder with its card, a grid of `cards` level cards and the level files.
    void makePack(const std::string& folder, int cards, const std::vector<std::string>& files,
                  const std::string& cardProperties = "") {
        // The size "220 260" becomes the pack's width (220 is checked below). `cardProperties` is
        // spliced into the card's property block.
        write(folder + "/main/pack.xml", R"(<?xml version="1.0"?><pack size="220 260"><GUI/><property>)" +
                                             cardProperties + "</property></pack>");
        // A 4 by 3 grid gives twelve slots on a page, so up to twelve cards fit on the first page.
        std::string pages = R"(<?xml version="1.0"?><pages cols="4" rows="3" pos="512 404">)";
        for (int i = 0; i < cards; ++i) {
            // The card's own "name" and "number" give way to the level's defaults.
            pages += R"(<level size="120 120"><GUI/><property><param key="name" value="card"/>)"
                     R"(<param key="number" value="77"/><param key="gui_star" value="5"/></property></level>)";
        }
        write(folder + "/main/pages.xml", pages + "</pages>");
        // Level files go straight into the pack folder, beside "main" rather than inside it.
        for (const std::string& file : files) {
            write(folder + "/" + file, "<level/>");
        }
    }

    // Gives the repository that the packs load through, which the tests inspect as
    // `scope_.repository`. As the first member it is destroyed last.
    RepositoryScope scope_;
    fs::path root_;
    std::string previousFolder_;
    QEL::JS_ENGINE_PATHS savedPaths_;
};

TEST_F(PackFolder, LevelsAreNamedAfterTheFilesInListingOrder) {
    // Five files but only four cards. The files are taken in sorted order, so "lvl05.xml" gets no
    // card. A level's name is the folder, a dot, and the file name up to its first dot:
    // "lvl01.easy.xml" gives "pack1.lvl01".
    makePack("pack1", 4, {"lvl03.xml", "lvl01.easy.xml", "lvl02.xml", "lvl05.xml", "lvl04.xml"});
    // The pages are written out of order; the expected list below shows that they come back
    // sorted.
    write("pack1/tutorial/lvl01/page2.xml", "<window/>");
    write("pack1/tutorial/lvl01/page1.xml", "<window/>");
    JCPack pack;
    ASSERT_TRUE(pack.load("pack1", nullptr, 0, "pack.xml"));
    EXPECT_EQ(text(&pack, "name"), "pack1");
    EXPECT_EQ(pack.group, 0);
    EXPECT_EQ(pack.width, 220);
    ASSERT_EQ(pack.levelCount(), 4u);
    const char* names[] = {"pack1.lvl01", "pack1.lvl02", "pack1.lvl03", "pack1.lvl04"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const JCLevel* level = pack.levelAt(i);
        EXPECT_EQ(text(level, "name"), names[i]);
        EXPECT_EQ(level->properties.find("number")->unsignedValue(), i + 1);
        EXPECT_FALSE(level->properties.find("is_open")->intValue());
        EXPECT_EQ(integer(level, "stars"), 0);
        EXPECT_EQ(level->properties.find("time")->floatValue(), 9999.0f);
        EXPECT_EQ(integer(level, "gui_star"), 5);  // the card's other properties stay
        // `index()` is the level's position in the grid, counted from 0.
        EXPECT_EQ(level->index(), static_cast<std::int32_t>(i));
    }
    const JCLevel* first = pack.levelAt(0);
    // Paths use the repository's "group name" form: the folder, a space, then the full file name,
    // extra dot and all.
    EXPECT_EQ(text(first, "path"), "pack1 lvl01.easy.xml");
    EXPECT_EQ(first->tutorialFolder, "pack1/tutorial/lvl01");
    EXPECT_EQ(first->tutorialPages,
              (std::vector<std::string>{"pack1/tutorial/lvl01 page1.xml", "pack1/tutorial/lvl01 page2.xml"}));
    EXPECT_NE(scope_.repository.find("pack1/tutorial/lvl01 page1.xml"), nullptr);
    EXPECT_TRUE(pack.levelAt(1)->tutorialPages.empty());
    EXPECT_TRUE(pack.levelAt(1)->tutorialFolder.empty());
    // The card and the grid were given back to the repository.
    EXPECT_EQ(scope_.repository.find("pack1/main pack.xml")->useCount, 0);
    EXPECT_EQ(scope_.repository.find("pack1/main pages.xml")->useCount, 0);

    // Collecting before unloading lets `unload` leave no group behind: not the card's, not the
    // tutorial pages', and not the pack folder's.
    scope_.repository.collect();
    pack.unload();
    EXPECT_EQ(scope_.repository.findGroup("pack1/main"), nullptr);
    EXPECT_EQ(scope_.repository.findGroup("pack1/tutorial/lvl01"), nullptr);
    EXPECT_EQ(scope_.repository.findGroup("pack1"), nullptr);
}

TEST_F(PackFolder, CardsBeyondTheFilesKeepTheDefaults) {
    // Four cards but three files: the fourth card gets no file and keeps the default level's
    // values, which are name "empty", an empty path and number 0.
    makePack("pack2", 4, {"a.xml", "b.xml", "c.xml"});
    JCPack pack;
    pack.load("pack2", nullptr, 0, "pack.xml");
    ASSERT_EQ(pack.levelCount(), 4u);
    const JCLevel* fourth = pack.levelAt(3);
    EXPECT_EQ(text(fourth, "name"), "empty");
    EXPECT_EQ(text(fourth, "path"), "");
    EXPECT_EQ(fourth->properties.find("number")->unsignedValue(), 0u);
    EXPECT_FALSE(fourth->properties.find("is_open")->intValue());
}

// Cards that name their level find its file by that name: a missing file takes its card out and
// leaves every other card with its own level, in order.
TEST_F(PackFolder, CardsFindTheirFilesByTheLevelTheyName) {
    // Here the cards carry a `name` attribute. "02_cup" has no file, and "05_extra.xml" has a file
    // but no card.
    write("pack4/main/pack.xml", R"(<?xml version="1.0"?><pack size="220 260"><GUI/></pack>)");
    std::string pages = R"(<?xml version="1.0"?><pages cols="4" rows="3" pos="512 404">)";
    for (const char* name : {"pack4.01_leaf", "pack4.02_cup", "pack4.03_hill", "pack4.04_fish"}) {
        pages += std::string(R"(<level size="120 120" name=")") + name + R"("><GUI/></level>)";
    }
    write("pack4/main/pages.xml", pages + "</pages>");
    for (const char* file : {"01_leaf.xml", "03_hill.xml", "04_fish.xml", "05_extra.xml"}) {
        write(std::string("pack4/") + file, "<level/>");
    }
    JCPack pack;
    ::testing::internal::CaptureStderr();
    pack.load("pack4", nullptr, 0, "pack.xml");
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("pack4.02_cup"), std::string::npos) << told;

    ASSERT_EQ(pack.levelCount(), 3u);
    const char* names[] = {"pack4.01_leaf", "pack4.03_hill", "pack4.04_fish"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const JCLevel* level = pack.levelAt(i);
        EXPECT_EQ(text(level, "name"), names[i]);
        // `substr(6)` drops the six characters of "pack4.", so "pack4.01_leaf" must have the path
        // "pack4 01_leaf.xml".
        EXPECT_EQ(text(level, "path"), "pack4 " + std::string(names[i]).substr(6) + ".xml");
        EXPECT_EQ(level->properties.find("number")->unsignedValue(), i + 1);
    }
    // Three levels fit in the twelve slots of a 4 by 3 grid: one page.
    EXPECT_EQ(pack.levels.pageCount, 1);
    // The level after the second is the one of the next card.
    pack.currentLevel = pack.findLevel("pack4.03_hill");
    EXPECT_EQ(text(pack.nextLevel(), "name"), "pack4.04_fish");
}

TEST_F(PackFolder, TutorialPackLevelsStartOpen) {
    makePack("tutorial1", 2, {"step1.xml", "step2.xml"});
    JCPack pack;
    // Group 1 is the one whose levels start open; the group-0 packs above keep them closed.
    pack.load("tutorial1", nullptr, 1, "pack.xml");
    EXPECT_EQ(pack.group, 1);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(pack.levelAt(i)->properties.find("is_open")->intValue());
    }
    EXPECT_EQ(text(pack.findLevel("tutorial1.step2"), "path"), "tutorial1 step2.xml");
}

TEST_F(PackFolder, TheCardsPropertiesComeAfterTheFolderName) {
    // The card's own properties are applied after the folder name, so "renamed" wins for the pack,
    // while the level names are still built from the folder "pack3".
    makePack("pack3", 1, {"a.xml"},
             R"(<param key="name" value="renamed"/><param key="condition_to_pass" value="5"/>)"
             R"(<param key="is_lock" value="true"/>)");
    JCPack pack;
    pack.load("pack3", nullptr, 0, "pack.xml");
    EXPECT_EQ(text(&pack, "name"), "renamed");
    EXPECT_EQ(integer(&pack, "condition_to_pass"), 5);
    EXPECT_TRUE(pack.properties.find("is_lock")->intValue());
    EXPECT_EQ(text(&pack, "inapp"), "");  // defaults the card does not set stay
    EXPECT_EQ(text(pack.levelAt(0), "name"), "pack3.a");  // levels keep the folder's name
}

TEST_F(PackFolder, ThePackCardIsLocalisedTheLevelCardsAreNot) {
    // The same label, with id 4 and text "title", goes on both the pack card and the level card.
    // The string table maps "title" to "Ink", and only the pack card's label takes the
    // translation.
    const std::string label = R"(<WLABEL ID="4" FONT="f t.xml" FONT_TEXTURE="f t.png" TEXT="title"/>)";
    write("pack7/main/pack.xml", "<pack><GUI>" + label + "</GUI></pack>");
    write("pack7/main/pages.xml", R"(<pages cols="1" rows="1"><level><GUI>)" + label + "</GUI></level></pages>");
    write("pack7/a.xml", "<level/>");
    pugi::xml_document rows;
    ASSERT_TRUE(rows.load_string("<Row><Cell><Data>title</Data></Cell><Cell><Data>Ink</Data></Cell></Row>"));
    JCStringTable strings;
    strings.load(rows.first_child());
    JCPack pack;
    pack.load("pack7", &strings, 0, "pack.xml");
    const auto text = [](JCPagesItem* item) {
        return dynamic_cast<QEL::JC_GUI_WLABEL*>(item->gui->rootWidget->findById(4))->text;
    };
    EXPECT_EQ(text(&pack), L"Ink");
    EXPECT_EQ(text(pack.levelAt(0)), L"title");
}

TEST_F(PackFolder, AMissingCardOrGridIsFatal) {
    // Set in this process before `EXPECT_EXIT`, so each death-test child sees the variable.
    setenv("QUELMAR_NO_DIALOGS", "1", 1);
    // Three broken packs: pack4 has no pages.xml, pack5 has no pack.xml, and pack6's card is
    // malformed XML. Each must end the process with exit code 255. The empty pattern accepts any
    // stderr output.
    makePack("pack4", 1, {"a.xml"});
    fs::remove(root_ / "pack4/main/pages.xml");
    write("pack5/main/pages.xml", "<pages/>");
    write("pack6/main/pack.xml", "<pack><unclosed></pack>");
    write("pack6/main/pages.xml", "<pages/>");
    for (const char* folder : {"pack4", "pack5", "pack6"}) {
        SCOPED_TRACE(folder);
        EXPECT_EXIT(
            {
                JCPack pack;
                pack.load(folder, nullptr, 0, "pack.xml");
            },
            ::testing::ExitedWithCode(255), "");
    }
}

TEST(PackQueries, StarsLookUpsAndUnlocking) {
    JCPack pack;
    pugi::xml_document document;
    std::string pages = R"(<pages cols="4" rows="2">)";
    for (int i = 0; i < 8; ++i) {
        pages += R"(<level size="10 10"/>)";
    }
    ASSERT_TRUE(document.load_string((pages + "</pages>").c_str()));
    // The grid is built straight from a document, with no files, so every one of the eight cards
    // becomes a level with default properties.
    loadPagesLayout(pack.levels, document.document_element());
    ASSERT_EQ(pack.levelCount(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        ASSERT_NE(pack.levelAt(i), nullptr);  // every card is a level
        pack.levelAt(i)->properties.setName("p.l" + std::to_string(i));
        pack.levelAt(i)->properties.setUnsigned("number", static_cast<std::uint32_t>(i + 1));
    }
    EXPECT_EQ(pack.passedFraction(), 0.0f);
    pack.levelAt(2)->properties.setInt("stars", 3);
    pack.levelAt(5)->properties.setInt("stars", 2);
    // Two of the eight levels have stars, giving 0.25. The total is 3 + 2 = 5. Only the three-star
    // level counts as perfect.
    EXPECT_EQ(pack.passedFraction(), 0.25f);
    EXPECT_EQ(pack.totalStars(), 5);
    EXPECT_EQ(pack.perfectLevelCount(), 1);

    // Look-ups: by exact name, the default level otherwise; dotted keys reach a level's properties.
    EXPECT_EQ(pack.findLevel("p.l5"), pack.levelAt(5));
    // "p.l" is a prefix of every level name but equals none of them, so the look-up falls back to
    // the default level.
    EXPECT_EQ(text(pack.findLevel("p.l"), "name"), "empty");
    EXPECT_EQ(pack.findLevel("nothing"), &defaultLevel());
    // The level name "p.l5" itself contains a dot, yet the dotted key still reaches its "stars".
    // An unknown level resolves to the default level's value of 0. An unknown property on a known
    // level gives null.
    EXPECT_EQ(pack.property("p.l5.stars")->intValue(), 2);
    EXPECT_EQ(pack.property("nothing.stars")->intValue(), 0);  // the default level's
    EXPECT_EQ(pack.property("p.l5.none"), nullptr);
    EXPECT_EQ(pack.propertyConst("price")->unsignedValue(), 0u);
    EXPECT_EQ(pack.property("none"), nullptr);

    EXPECT_EQ(pack.firstLevel(), pack.levelAt(0));
    // With no current level, `nextLevel` gives the shared default level, and it does the same
    // after the last card.
    EXPECT_EQ(pack.nextLevel(), &defaultLevel());  // nothing selected yet
    pack.currentLevel = pack.levelAt(3);
    EXPECT_EQ(pack.nextLevel(), pack.levelAt(4));
    pack.currentLevel = pack.levelAt(7);
    EXPECT_EQ(pack.nextLevel(), &defaultLevel());  // after the last

    // The threshold is inclusive. Four stars against a condition of 5 opens nothing, while five
    // opens the pack and only its first level.
    pack.properties.setInt("condition_to_pass", 5);
    EXPECT_FALSE(pack.tryOpen(4));
    EXPECT_FALSE(pack.properties.find("is_open")->intValue());
    EXPECT_FALSE(pack.levelAt(0)->properties.find("is_open")->intValue());
    EXPECT_TRUE(pack.tryOpen(5));
    EXPECT_TRUE(pack.properties.find("is_open")->intValue());
    EXPECT_TRUE(pack.levelAt(0)->properties.find("is_open")->intValue());
    EXPECT_FALSE(pack.levelAt(1)->properties.find("is_open")->intValue());
}

TEST(PackQueries, AnEmptyPackAnswersWithoutLevels) {
    JCPack pack;
    // A pack with no levels answers from its defaults: name "empty", no stars, and the default
    // level as its first level.
    EXPECT_EQ(text(&pack, "name"), "empty");
    EXPECT_EQ(pack.passedFraction(), 0.0f);
    EXPECT_EQ(pack.totalStars(), 0);
    EXPECT_EQ(pack.firstLevel(), &defaultLevel());
    // With no condition set, zero stars are enough to open the pack.
    EXPECT_TRUE(pack.tryOpen(0));
    EXPECT_TRUE(pack.properties.find("is_open")->intValue());
    // The shared default level never opens.
    EXPECT_FALSE(defaultLevel().properties.find("is_open")->intValue());
    EXPECT_EQ(text(&defaultPack(), "name"), "empty");
    EXPECT_EQ(defaultPack().properties.find("number")->unsignedValue(), 0u);
}

// A pack owns its levels and its card's tree: a copy would delete them a second time.
static_assert(!std::is_copy_constructible_v<JCPack> && !std::is_copy_assignable_v<JCPack>);

// The shipped packs, loaded from the built Resources folder through the real repository.
TEST(ShippedPacks, LoadWithTheirLevelsAndAnswerTheStarQueries) {
    test::BuiltResources built;
    // Fails unless the built Resources hold the first pack's grid, which the rest of the test
    // loads.
    ASSERT_TRUE(built.enter("pack01/main/pages.xml"));
    // Packs are listed and opened relative to the working folder: the Resources folder itself.
    ASSERT_TRUE(os::setCurrentFolder((built.folder() / "Resources").string()));
    RepositoryScope scope;
    std::deque<std::string> folders;
    QEL::listDirectory(".", folders, 1);
    std::vector<std::string> normal;
    std::vector<std::string> tutorial;
    for (const std::string& folder : folders) {
        // `rfind(prefix, 0) == 0` is a starts-with test. "tutorial" is checked first, and entries
        // matching neither prefix are skipped.
        if (folder.rfind("tutorial", 0) == 0) {
            tutorial.push_back(folder);
        } else if (folder.rfind("pack", 0) == 0) {
            normal.push_back(folder);
        }
    }
    ASSERT_EQ(normal, (std::vector<std::string>{"pack01", "pack02", "pack03", "pack04", "pack05"}));
    ASSERT_EQ(tutorial, std::vector<std::string>{"tutorial01"});

    std::vector<JCPack*> packs;
    for (const std::string& folder : normal) {
        // The packs are kept by pointer because `JCPack` can be neither copied nor assigned. Each
        // one is unloaded and deleted at the end.
        packs.push_back(new JCPack);
        packs.back()->load(folder, nullptr, 0, "pack.xml");
    }
    JCPack lessons;
    lessons.load("tutorial01", nullptr, 1, "pack.xml");

    // The star count needed to open each of the five normal packs, in folder order.
    const std::uint32_t conditions[] = {0, 12, 30, 60, 95};
    for (std::size_t p = 0; p < packs.size(); ++p) {
        SCOPED_TRACE(normal[p]);
        const JCPack& pack = *packs[p];
        EXPECT_EQ(pack.levelCount(), 12u);
        EXPECT_EQ(pack.propertyConst("condition_to_pass")->unsignedValue(), conditions[p]);
        EXPECT_FALSE(pack.propertyConst("background")->text().empty());
        EXPECT_NE(pack.gui, nullptr);  // the card's widget tree
        // Twelve levels at eight cards a page make two pages.
        EXPECT_EQ(pack.levels.pageCount, 2);  // eight cards a page
        for (std::size_t i = 0; i < pack.levelCount(); ++i) {
            const JCLevel* level = pack.levelAt(i);
            EXPECT_EQ(level->properties.find("number")->unsignedValue(), i + 1);
            const std::string name = text(level, "name");
            EXPECT_EQ(name.rfind(normal[p] + ".", 0), 0u) << name;
            // The path names a level document that the repository can read.
            pugi::xml_document* document = acquireXmlDocument(text(level, "path"));
            ASSERT_NE(document, nullptr) << text(level, "path");
            scope.repository.releaseXmlByHandle(document);
            EXPECT_FALSE(level->properties.find("is_open")->intValue());
            EXPECT_TRUE(level->tutorialPages.empty());
            EXPECT_NE(level->gui, nullptr);
        }
    }
    EXPECT_EQ(text(packs[0]->firstLevel(), "name"), "pack01.01_leaf");
    EXPECT_EQ(text(packs[0]->levelAt(11), "path"), "pack01 12_fuji.xml");

    // The tutorial's levels start open and bring their step pages.
    ASSERT_EQ(lessons.levelCount(), 3u);
    EXPECT_TRUE(lessons.firstLevel()->properties.find("is_open")->intValue());
    const JCLevel* tree = lessons.findLevel("tutorial01.01_tree");
    EXPECT_EQ(tree->tutorialFolder, "tutorial01/tutorial/01_tree");
    ASSERT_EQ(tree->tutorialPages.size(), 5u);
    EXPECT_EQ(tree->tutorialPages[0], "tutorial01/tutorial/01_tree step1.xml");
    pugi::xml_document* step = acquireXmlDocument(tree->tutorialPages[0]);
    ASSERT_NE(step, nullptr);
    scope.repository.releaseXmlByHandle(step);
    EXPECT_EQ(lessons.findLevel("tutorial01.03_sun")->tutorialPages.size(), 4u);

    // One star on every level of the first pack opens the second pack but not the third.
    for (std::size_t i = 0; i < 12; ++i) {
        // Four levels with three stars (12) plus eight with one star (8) make 20. The tutorial's
        // three stars stay out of the total, which only sums the normal packs. Every level of the
        // first pack has stars, so its passed fraction is 1.0.
        packs[0]->levelAt(i)->properties.setInt("stars", i < 4 ? 3 : 1);
    }
    lessons.firstLevel()->properties.setInt("stars", 3);
    std::uint32_t total = 0;
    for (const JCPack* pack : packs) {
        total += static_cast<std::uint32_t>(pack->totalStars());
    }
    EXPECT_EQ(total, 20u);
    EXPECT_EQ(packs[0]->perfectLevelCount(), 4);
    EXPECT_EQ(packs[0]->passedFraction(), 1.0f);
    // The second pack needs 12 stars, which 20 covers. The third needs 30 and stays closed.
    EXPECT_TRUE(packs[1]->tryOpen(total));
    EXPECT_TRUE(packs[1]->firstLevel()->properties.find("is_open")->intValue());
    EXPECT_FALSE(packs[2]->tryOpen(total));
    EXPECT_FALSE(packs[2]->propertyConst("is_open")->intValue());

    // Unused documents are collected first, so that after unloading the tutorial pages' group is
    // gone.
    scope.repository.collect();
    for (JCPack* pack : packs) {
        pack->unload();
        delete pack;
    }
    lessons.unload();
    EXPECT_EQ(scope.repository.findGroup("tutorial01/tutorial/01_tree"), nullptr);
}

}  // namespace
