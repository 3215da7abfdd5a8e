// The pack list: which folders become packs and in what order, level selection and the next
// pack, the star totals, and progress moved to and from profiles and through the players file,
// over a Resources folder of the test's own and over the shipped packs.

#include "game/app/pack_list.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/os/files.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "game/app/game_profile.h"
#include "game/app/profiles.h"
#include "support/built_resources.h"
#include "support/repository_scope.h"

namespace {

namespace fs = std::filesystem;
using QEL::gEngineObjects;

// Reads a property as text by dereferencing the result of find directly, so the tests call it only
// with keys the packs and levels carry.
std::string text(const JCPagesItem& item, const char* key) { return item.properties.find(key)->text(); }
// Any nonzero integer counts as set, so a flag stored as 1 and one read from the word "true" both
// pass.
bool flag(const JCPagesItem& item, const char* key) { return item.properties.find(key)->intValue() != 0; }
// Names come out in group order, which lets a test compare the whole listing order against one
// expected vector.
std::vector<std::string> names(const JCPackList::Packs& packs) {
    std::vector<std::string> result;
    for (const JCPack& pack : packs) {
        result.push_back(text(pack, "name"));
    }
    return result;
}

// Every progress value of every pack and level, as text, by "<name>/<key>".
std::map<std::string, std::string> progressOf(const JCPackList& list) {
    // Keys look like "pack1/is_open" or "pack1.a/stars". A std::map keeps them sorted, so two
    // snapshots compare equal exactly when every value matches, whatever order the packs were
    // visited in.
    std::map<std::string, std::string> values;
    // Group 0 holds the normal packs and group 1 the tutorial packs, so a snapshot covers both.
    for (const std::int32_t key : {0, 1}) {
        for (const JCPack& pack : list.group(key)) {
            // These are the only pack values that progress carries; the card's other properties
            // are left out of the snapshot.
            for (const char* packKey : {"is_lock", "is_open"}) {
                values[text(pack, "name") + "/" + packKey] = text(pack, packKey);
            }
            // Levels are visited by index through levelAt, so a level missing from the grid would
            // shift every later entry rather than vanish quietly.
            for (std::size_t i = 0; i < pack.levelCount(); ++i) {
                const JCLevel& level = *pack.levelAt(i);
                // These are the same four level keys the profile stores, and the round-trip tests
                // compare exactly these.
                for (const char* levelKey : {"is_open", "stars", "score", "time"}) {
                    values[text(level, "name") + "/" + levelKey] = text(level, levelKey);
                }
            }
        }
    }
    return values;
}

using test::RepositoryScope;

// A Resources folder of the test's own (the working folder and the engine's Resources while the
// test runs) and a save folder beside it:
//   pack1 (levels a, b, c), pack2 (d, e; locked), packs_extra (f), tutorial1 (step1, step2),
//   and the folder "music" and the plain file "pack9.xml", which are no packs.
class PackListTest : public ::testing::Test {
protected:
    // Each run gets its own root, named from the process id and the test name, so parallel runs
    // and the child of a death test never share files.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() / ("quelmar_pack_list_" + std::to_string(::getpid()) + "_" + info->name());
        // This clears whatever an earlier run with the same process id and test name left behind.
        fs::remove_all(root_);
        fs::create_directories(root_ / "save");
        saveFolder_ = (root_ / "save").string() + "/";
        // The current folder and the engine paths are saved here and restored in TearDown, because
        // the tests point both at the temporary Resources folder.
        previousFolder_ = os::currentFolder();
        savedPaths_ = QEL::enginePaths();
        // The trailing slash is kept on the folder path, matching the save folder's form.
        QEL::enginePaths().resourcesFolder = (root_ / "res").string() + "/";
        fs::create_directories(root_ / "res");
        // The list is loaded from the working folder, so it has to be the test's res folder before
        // any load call.
        os::setCurrentFolder((root_ / "res").string());

        // The packs are created in a different order from the expected pack1, pack2, packs_extra,
        // so the test's expected order cannot come from creation order. Only pack2's card carries
        // is_lock 1.
        makePack("pack2", {"d.xml", "e.xml"}, R"(<param key="is_lock" value="1"/>)");
        makePack("tutorial1", {"step1.xml", "step2.xml"});
        makePack("pack1", {"a.xml", "b.xml", "c.xml"});
        makePack("packs_extra", {"f.xml"});
        // "music" has no main/pack.xml and "pack9.xml" is a plain file, so neither may show up as
        // a pack.
        write("music/theme.ogg", "x");
        write("pack9.xml", "<pack/>");
    }
    // unload returns false when nothing is loaded, as the first test shows, so it runs only for a
    // list that is still loaded.
    void TearDown() override {
        if (list_.loaded()) {
            list_.unload();
        }
        // The working folder lies inside root_, so it is restored before the folder is removed.
        os::setCurrentFolder(previousFolder_);
        QEL::enginePaths() = savedPaths_;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Missing parent folders are created first. Binary mode writes the contents byte for byte.
    void write(const std::string& path, const std::string& contents) {
        const fs::path file = root_ / "res" / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
    }
    // This builds the pack card at main/pack.xml, wrapping any extra params in <property>, and a 4
    // by 3 pages grid with one <level/> per file. For pack1 that is three <level/> entries beside
    // a.xml, b.xml and c.xml in the folder itself.
    void makePack(const std::string& folder, const std::vector<std::string>& files,
                  const std::string& cardProperties = "") {
        write(folder + "/main/pack.xml", "<pack><property>" + cardProperties + "</property></pack>");
        std::string pages = R"(<pages cols="4" rows="3">)";
        for (std::size_t i = 0; i < files.size(); ++i) {
            pages += "<level/>";
        }
        write(folder + "/main/pages.xml", pages + "</pages>");
        for (const std::string& file : files) {
            write(folder + "/" + file, "<level/>");
        }
    }
    // The pack is the text before the first dot: "pack1.a" gives "pack1". Tutorial levels need
    // group 1. The check against defaultLevel() flags a lookup that fell back to the shared
    // default level.
    JCLevel& level(const std::string& name, std::int32_t group = 0) {
        const std::string pack = name.substr(0, name.find('.'));
        JCLevel* found = list_.findPack(pack, group)->findLevel(name);
        EXPECT_NE(found, &defaultLevel()) << name;
        return *found;
    }
    // findPack's result is dereferenced unchecked, so only names that exist in the given group are
    // passed.
    JCPack& pack(const std::string& name, std::int32_t group = 0) { return *list_.findPack(name, group); }

    RepositoryScope scope_;
    fs::path root_;
    std::string saveFolder_;
    std::string previousFolder_;
    QEL::JS_ENGINE_PATHS savedPaths_;
    // Members are destroyed in reverse order, so list_ is destroyed before scope_.
    JCPackList list_;
};

TEST_F(PackListTest, FoldersBecomeNormalAndTutorialPacksInListingOrderAndLoadOnlyOnce) {
    EXPECT_TRUE(list_.group(0).empty());
    EXPECT_TRUE(list_.group(1).empty());
    // Unloading an empty list reports false.
    EXPECT_FALSE(list_.unload());

    ASSERT_TRUE(list_.load(nullptr, "pack.xml"));
    EXPECT_TRUE(list_.loaded());
    EXPECT_EQ(names(list_.group(0)), (std::vector<std::string>{"pack1", "pack2", "packs_extra"}));
    EXPECT_EQ(names(list_.group(1)), std::vector<std::string>{"tutorial1"});
    // The "number" property counts from 1 within each group, and each pack records the group it
    // belongs to.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list_.group(0)[i].properties.find("number")->unsignedValue(), i + 1);
        EXPECT_EQ(list_.group(0)[i].group, 0);
    }
    EXPECT_EQ(list_.group(1)[0].properties.find("number")->unsignedValue(), 1u);
    EXPECT_EQ(list_.group(1)[0].group, 1);
    // Right after loading, tutorial levels are open and normal levels are closed.
    EXPECT_TRUE(flag(level("tutorial1.step1", 1), "is_open"));
    EXPECT_FALSE(flag(level("pack1.a"), "is_open"));
    EXPECT_EQ(list_.currentPack(), nullptr);

    // A second load changes nothing.
    EXPECT_FALSE(list_.load(nullptr, "pack.xml"));
    // The failed second load leaves the three normal packs as they were.
    EXPECT_EQ(list_.group(0).size(), 3u);

    // Selecting a level loads its pack's main resource group into the repository, and unload must
    // remove it again.
    ASSERT_TRUE(list_.selectLevel("pack1.a"));
    EXPECT_NE(scope_.repository.findGroup("pack1/main"), nullptr);
    // The repository is collected before unloading here, as in the other tests that check the
    // groups are gone.
    scope_.repository.collect();
    EXPECT_TRUE(list_.unload());
    EXPECT_FALSE(list_.loaded());
    EXPECT_EQ(list_.currentPack(), nullptr);
    EXPECT_TRUE(list_.group(0).empty());
    EXPECT_EQ(scope_.repository.findGroup("pack1/main"), nullptr);
    EXPECT_EQ(scope_.repository.findGroup("tutorial1"), nullptr);
    EXPECT_FALSE(list_.unload());
}

TEST_F(PackListTest, APackFolderWithoutItsLevelGridIsFatal) {
    // The variable is set in this process before EXPECT_EXIT, so the death-test child inherits it.
    setenv("QUELMAR_NO_DIALOGS", "1", 1);
    fs::remove(root_ / "res/pack2/main/pages.xml");
    // With pack2's pages.xml gone, the load ends the process with exit code 255.
    EXPECT_EXIT(list_.load(nullptr, "pack.xml"), ::testing::ExitedWithCode(255), "");
}

TEST_F(PackListTest, LookUpsSelectionAndTheNextPack) {
    ASSERT_TRUE(list_.load(nullptr, "pack.xml"));
    // A lookup needs both the exact name and the right group: "pack" finds nothing, and tutorial1
    // exists only in group 1.
    EXPECT_EQ(list_.findPack("pack2", 0), &list_.group(0)[1]);
    EXPECT_EQ(list_.findPack("pack", 0), nullptr);  // exact names only
    EXPECT_EQ(list_.findPack("tutorial1", 0), nullptr);
    EXPECT_EQ(list_.findPack("tutorial1", 7), nullptr);
    EXPECT_EQ(list_.getPack("tutorial1", 1), &list_.group(1)[0]);
    EXPECT_EQ(list_.getPack("pack1", 5), nullptr);

    // Nothing selected: no next pack.
    EXPECT_FALSE(list_.hasNextPack());
    // With nothing selected, nextPack returns the defaultPack() sentinel, not nullptr.
    EXPECT_EQ(list_.nextPack(), &defaultPack());

    // Selecting a level sets both the current pack and that pack's currentLevel.
    ASSERT_TRUE(list_.selectLevel("pack1.b"));
    EXPECT_EQ(list_.currentPack(), &pack("pack1"));
    EXPECT_EQ(pack("pack1").currentLevel, &level("pack1.b"));
    EXPECT_TRUE(list_.hasNextPack());
    // The next pack is the following entry in the same group: pack1 is followed by pack2.
    EXPECT_EQ(list_.nextPack(), &pack("pack2"));

    ASSERT_TRUE(list_.selectLevel("packs_extra.f"));
    EXPECT_FALSE(list_.hasNextPack());  // the last of its group
    EXPECT_EQ(list_.nextPack(), &defaultPack());

    // The tutorial pack is found in its own group; it is the last one there.
    ASSERT_TRUE(list_.selectLevel("tutorial1.step1"));
    // selectLevel searches both groups, so a tutorial id finds its pack in group 1.
    EXPECT_EQ(list_.currentPack(), &pack("tutorial1", 1));
    EXPECT_EQ(list_.currentPack()->currentLevel, &level("tutorial1.step1", 1));
    EXPECT_FALSE(list_.hasNextPack());

    // An unknown stem selects the pack with the default level; an unknown pack selects nothing.
    ASSERT_TRUE(list_.selectLevel("pack2.zz"));
    EXPECT_EQ(list_.currentPack(), &pack("pack2"));
    // pack2 is still selected, but its current level is the shared default level.
    EXPECT_EQ(pack("pack2").currentLevel, &defaultLevel());
    EXPECT_FALSE(list_.selectLevel("nothing.a"));
    EXPECT_FALSE(list_.selectLevel(""));
    // A failed selection leaves the earlier current pack in place.
    EXPECT_EQ(list_.currentPack(), &pack("pack2"));

    // A current pack that is not in its group has no next pack.
    pack("pack2").group = 1;
    // pack2 now claims group 1 but sits in group 0's list, so it is not found in its own group and
    // has no next pack.
    EXPECT_FALSE(list_.hasNextPack());
    EXPECT_EQ(list_.nextPack(), &defaultPack());
    // The group is put back so that unload and TearDown see the pack as it was loaded.
    pack("pack2").group = 0;
}

TEST_F(PackListTest, APackWhoseCardGivesItAnotherNameIsStillSelectedAndUnloadedByItsFolder) {
    // The card's name param renames the pack to "Ocean", while its folder and its level ids stay
    // "pack3".
    makePack("pack3", {"x.xml", "y.xml"}, R"(<param key="name" value="Ocean"/>)");
    ASSERT_TRUE(list_.load(nullptr, "pack.xml"));
    JCPack* ocean = list_.findPack("Ocean", 0);
    ASSERT_NE(ocean, nullptr);
    EXPECT_EQ(ocean->folder, "pack3");
    // Level names are built from the folder, not from the pack's shown name.
    EXPECT_EQ(text(*ocean->levelAt(0), "name"), "pack3.x");

    // Levels are started by their ids, which begin with the folder.
    ASSERT_TRUE(list_.selectLevel("pack3.y"));
    EXPECT_EQ(list_.currentPack(), ocean);
    EXPECT_EQ(ocean->currentLevel, ocean->levelAt(1));
    // The next pack is packs_extra, so Ocean sits where its folder pack3 falls between pack2 and
    // packs_extra, not where its name would put it.
    EXPECT_EQ(list_.nextPack(), &pack("packs_extra"));

    // Its lock before any saved progress is its card's, found by the folder.
    JCPlayer fresh;
    // A lock set by hand is replaced by the card's value when the player has no saved progress for
    // the pack. Ocean's card has no is_lock, so the result is unlocked.
    ocean->properties.setBool("is_lock", true);
    list_.applyProgress(&fresh);
    EXPECT_FALSE(flag(*ocean, "is_lock"));

    EXPECT_NE(scope_.repository.findGroup("pack3"), nullptr);
    EXPECT_NE(scope_.repository.findGroup("pack3/main"), nullptr);
    scope_.repository.collect();
    ASSERT_TRUE(list_.unload());
    // Unloading removes every resource group named after the folder, including the image group.
    for (const char* group : {"pack3", "pack3/main", "pack3/image"}) {
        EXPECT_EQ(scope_.repository.findGroup(group), nullptr) << group;
    }
}

TEST_F(PackListTest, StarTotalsCountNormalPacksOnly) {
    ASSERT_TRUE(list_.load(nullptr, "pack.xml"));
    EXPECT_EQ(list_.totalStars(), 0);
    level("pack1.a").properties.setInt("stars", 3);
    level("pack1.c").properties.setInt("stars", 1);
    level("pack2.e").properties.setInt("stars", 3);
    level("packs_extra.f").properties.setInt("stars", 2);
    level("tutorial1.step1", 1).properties.setInt("stars", 3);
    // The normal levels add up to 3 + 1 + 3 + 2 = 9. The tutorial step's 3 stars are left out.
    EXPECT_EQ(list_.totalStars(), 9);
    // pack1.a and pack2.e have 3 stars each, which makes 2 perfect levels; the tutorial step's 3
    // is not counted.
    EXPECT_EQ(list_.perfectLevelCount(), 2);
}

TEST_F(PackListTest, WithoutSavedProgressNormalPacksAreClosedAndTutorialsOpen) {
    ASSERT_TRUE(list_.load(nullptr, "pack.xml"));
    // What an earlier profile left on the packs.
    pack("pack1").tryOpen(0);
    level("pack1.a").properties.setInt("stars", 3);
    level("pack1.a").properties.setInt("score", 1200);
    level("pack1.a").properties.setFloat("time", 31.5f);
    pack("pack2").properties.setBool("is_lock", false);
    level("tutorial1.step2", 1).properties.setBool("is_open", false);

    gcPlayer fresh;
    list_.applyProgress(&fresh);
    for (const char* name : {"pack1", "pack2", "packs_extra"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(flag(pack(name), "is_open"));
        for (std::size_t i = 0; i < pack(name).levelCount(); ++i) {
            EXPECT_FALSE(flag(*pack(name).levelAt(i), "is_open"));
        }
    }
    EXPECT_TRUE(flag(pack("tutorial1", 1), "is_open"));
    EXPECT_TRUE(flag(level("tutorial1.step1", 1), "is_open"));
    EXPECT_TRUE(flag(level("tutorial1.step2", 1), "is_open"));
    // Nothing of the earlier profile stays: no stars, score or best time, and the card's lock.
    EXPECT_EQ(text(level("pack1.a"), "stars"), "0");
    EXPECT_EQ(text(level("pack1.a"), "score"), "0");
    // A level with no saved time gets the kNoTime marker, not zero.
    EXPECT_EQ(level("pack1.a").properties.find("time")->floatValue(), JCPackList::kNoTime);
    // pack2 gets its card's lock back, is_lock 1, even though it was unlocked by hand above.
    EXPECT_TRUE(flag(pack("pack2"), "is_lock"));
    EXPECT_FALSE(flag(pack("pack1"), "is_lock"));
    EXPECT_EQ(list_.totalStars(), 0);
}

TEST_F(PackListTest, SavedProgressComesBackOnThePacksAndLevels) {
    ASSERT_TRUE(list_.load(nullptr, "pack.xml"));
    gcPlayer player;
    // Saved maps hold text, as read from the players file, so every value is written here as a
    // string.
    JCPropertyMap opened;
    opened.setString("is_open", "1");
    opened.setString("stars", "2");
    opened.setString("score", "450");
    opened.setString("time", "64.25");
    player.setLevelProgress("pack2.e", opened);  // pack2.d has no saved map
    JCPropertyMap onlyStars;
    onlyStars.setString("stars", "3");
    player.setLevelProgress("pack1.b", onlyStars);  // absent keys count as 0: closed
    JCPropertyMap template_;
    template_.setString("is_open", "true");  // a template profile may write its flags as words
    player.setLevelProgress("pack1.a", template_);
    JCPropertyMap closedStep;
    closedStep.setString("is_open", "0");
    player.setLevelProgress("tutorial1.step2", closedStep);
    JCPropertyMap unlocked;
    unlocked.setString("is_lock", "0");
    player.setPackProgress("pack2", unlocked);
    JCPropertyMap locked;
    locked.setString("is_lock", "true");
    player.setPackProgress("packs_extra", locked);
    // An empty pack map leaves pack1 with its card's lock, not a locked state.
    player.setPackProgress("pack1", JCPropertyMap());  // a pack map without "is_lock"

    list_.applyProgress(&player);
    EXPECT_TRUE(flag(pack("pack2"), "is_open"));  // one open level opens the pack
    EXPECT_FALSE(flag(level("pack2.d"), "is_open"));
    EXPECT_TRUE(flag(level("pack2.e"), "is_open"));
    EXPECT_EQ(level("pack2.e").properties.find("stars")->unsignedValue(), 2u);
    EXPECT_EQ(level("pack2.e").properties.find("score")->unsignedValue(), 450u);
    EXPECT_EQ(level("pack2.e").properties.find("time")->floatValue(), 64.25f);
    EXPECT_FALSE(flag(level("pack1.b"), "is_open"));
    EXPECT_EQ(text(level("pack1.b"), "stars"), "3");
    EXPECT_EQ(text(level("pack1.b"), "score"), "0");
    EXPECT_TRUE(flag(level("pack1.a"), "is_open"));
    EXPECT_TRUE(flag(pack("pack1"), "is_open"));
    EXPECT_FALSE(flag(pack("packs_extra"), "is_open"));
    EXPECT_FALSE(flag(pack("pack2"), "is_lock"));
    EXPECT_TRUE(flag(pack("packs_extra"), "is_lock"));
    EXPECT_FALSE(flag(pack("pack1"), "is_lock"));  // the card's lock
    EXPECT_FALSE(flag(level("tutorial1.step2", 1), "is_open"));
    EXPECT_TRUE(flag(level("tutorial1.step1", 1), "is_open"));
    EXPECT_TRUE(flag(pack("tutorial1", 1), "is_open"));
    // Only pack2.e's 2 stars and pack1.b's 3 count, making 5.
    EXPECT_EQ(list_.totalStars(), 5);

    // A null profile changes nothing, in either direction.
    const auto before = progressOf(list_);
    list_.applyProgress(nullptr);
    list_.storeProgress(nullptr);
    EXPECT_EQ(progressOf(list_), before);
}

// Progress written by hand: every level gets what a level can have, and the profile stores that.
TEST_F(PackListTest, SavedProgressIsHeldToWhatALevelCanHave) {
    ASSERT_TRUE(list_.load(nullptr, "pack.xml"));
    struct Case {
        const char* level;
        const char* stars;
        const char* score;
        const char* time;
        std::uint32_t starsSeen;
        std::uint32_t scoreSeen;
        float timeSeen;
    };
    // Each case gives the raw saved text and the value expected after clamping. Stars are held
    // between 0 and 3, so -99 becomes 0 and 7 becomes 3. A score of 1e30 stops at 2147483647, the
    // largest 32-bit int. A negative time becomes 0. Both an overlarge time and nan become
    // kNoTime.
    const Case cases[] = {
        {"pack1.a", "-99", "-5", "-3", 0, 0, 0.0f},
        {"pack1.b", "7", "1e30", "1e30", 3, 2147483647, JCPackList::kNoTime},
        {"pack1.c", "nan", "nan", "nan", 0, 0, JCPackList::kNoTime},
        {"pack2.d", "2", "450", "64.25", 2, 450, 64.25f},
    };
    gcPlayer player;
    for (const Case& c : cases) {
        JCPropertyMap saved;
        saved.setString("is_open", "1");
        saved.setString("stars", c.stars);
        saved.setString("score", c.score);
        saved.setString("time", c.time);
        player.setLevelProgress(c.level, saved);
    }
    list_.applyProgress(&player);
    // Storing right after applying shows that the profile keeps the clamped values, not the raw
    // text it was given.
    list_.storeProgress(&player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const JCLevel& shown = level(c.level);
        EXPECT_EQ(shown.properties.find("stars")->unsignedValue(), c.starsSeen);
        EXPECT_EQ(shown.properties.find("score")->unsignedValue(), c.scoreSeen);
        EXPECT_EQ(shown.properties.find("time")->floatValue(), c.timeSeen);
        const JCPropertyMap& stored = player.levelProgress().at(c.level);
        EXPECT_EQ(stored.find("stars")->text(), std::to_string(c.starsSeen));
        EXPECT_EQ(stored.find("score")->text(), std::to_string(c.scoreSeen));
    }
    // The stored stars sum to 0 + 3 + 0 + 2 = 5.
    EXPECT_EQ(list_.totalStars(), 5);
}

TEST_F(PackListTest, ProgressSurvivesTheProfileAndThePlayersFileExactly) {
    ASSERT_TRUE(list_.load(nullptr, "pack.xml"));
    gcPlayer templatePlayer;
    templatePlayer.setSoundVolume(0.8f);
    templatePlayer.setMusicVolume(0.8f);
    // Applying a profile with no progress first gives the packs the state a new profile starts
    // from.
    list_.applyProgress(&templatePlayer);
    // A game played: pack1 won through, pack2 opened and unlocked, a tutorial step replayed.
    ASSERT_TRUE(list_.selectLevel("pack1.a"));
    // 123.457 has no exact float form, so the equality check later also shows that the time makes
    // it through the file unchanged.
    const float times[] = {87.25f, 123.457f, 0.5f};
    for (std::size_t i = 0; i < 3; ++i) {
        JCLevel& played = *pack("pack1").levelAt(i);
        played.properties.setBool("is_open", true);
        played.properties.setInt("stars", static_cast<std::int32_t>(3 - i));
        played.properties.setInt("score", 1000 + static_cast<std::int32_t>(i));
        played.properties.setFloat("time", times[i]);
        // play_count is set so the test can check that only the four progress keys get stored.
        played.properties.setInt("play_count", 4);
    }
    pack("pack1").properties.setBool("is_open", true);
    // pack1 now has 3 + 2 + 1 = 6 stars, and with that count tryOpen opens pack2.
    ASSERT_TRUE(pack("pack2").tryOpen(6));
    pack("pack2").properties.setBool("is_lock", false);
    // The tutorial step's star is stored, but it stays out of the total of 6 checked later.
    level("tutorial1.step2", 1).properties.setInt("stars", 1);
    const auto played = progressOf(list_);

    // Saved into a profile and the players file, read back in a new run and put on new packs.
    JCPlayerManager manager;
    // Loading reports false while no players file exists yet.
    ASSERT_FALSE(loadPlayers(manager, saveFolder_, systemWallClock()));  // no file yet
    gcPlayer* player = createPlayer(manager, templatePlayer, L"Ann");
    ASSERT_NE(player, nullptr);
    list_.storeProgress(player);
    ASSERT_EQ(manager.save(saveFolder_), "");
    // There are 4 packs: pack1, pack2, packs_extra and tutorial1. There are 8 levels: a to f and
    // step1, step2.
    EXPECT_EQ(player->packProgress().size(), 4u);
    EXPECT_EQ(player->levelProgress().size(), 8u);
    for (const auto& [name, map] : player->levelProgress()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(map.size(), 4u);  // is_open, stars, score, time: nothing more
        EXPECT_FALSE(map.contains("play_count"));
    }
    // A pack stores only its lock; is_open is rebuilt from its levels on apply.
    EXPECT_EQ(player->packProgress().at("pack2").size(), 1u);  // is_lock only
    // Unloading before loading a second list mimics a new run.
    list_.unload();

    JCPackList again;
    ASSERT_TRUE(again.load(nullptr, "pack.xml"));
    JCPlayerManager reread;
    ASSERT_TRUE(loadPlayers(reread, saveFolder_, systemWallClock()));
    again.applyProgress(reread.current());
    EXPECT_EQ(progressOf(again), played);
    EXPECT_EQ(again.totalStars(), 6);

    // Switching to another profile and back loses nothing either.
    gcPlayer other;
    // Progress is stored before switching profiles, so the profile holds the packs' state when it
    // is applied again.
    again.storeProgress(reread.current());
    again.applyProgress(&other);
    EXPECT_EQ(again.totalStars(), 0);
    again.applyProgress(reread.current());
    EXPECT_EQ(progressOf(again), played);
    // Stored again and written again, the file says the same.
    again.storeProgress(reread.current());
    // Both documents are built from memory. The first holds what was saved from the played packs,
    // the second what came back after the file and two profile switches; they must match as text.
    pugi::xml_document first;
    pugi::xml_document second;
    manager.buildDocument(first);
    reread.buildDocument(second);
    std::ostringstream firstText;
    std::ostringstream secondText;
    first.save(firstText);
    second.save(secondText);
    EXPECT_EQ(firstText.str(), secondText.str());
    again.unload();
}

TEST_F(PackListTest, ThePuzzleScreenReadsTheCurrentPackAndLevelThroughItsView) {
    ASSERT_TRUE(list_.load(nullptr, "pack.xml"));
    // The screen sees the list only through the gcGameplayProgress interface. The view hands out
    // the pack's and level's property maps, or nullptr.
    gcPackListProgress view(list_);
    gcGameplayProgress& progress = view;
    EXPECT_EQ(progress.currentPack(), nullptr);
    EXPECT_EQ(progress.currentLevel(), nullptr);
    EXPECT_EQ(progress.nextLevel(), nullptr);
    EXPECT_EQ(progress.nextPack(), nullptr);
    EXPECT_EQ(progress.nextPackFirstLevel(), nullptr);
    EXPECT_EQ(progress.levelCount(), 0);
    EXPECT_FALSE(progress.isTutorialPack());

    ASSERT_TRUE(list_.selectLevel("pack1.b"));
    EXPECT_EQ(progress.currentPack(), &pack("pack1").properties);
    EXPECT_EQ(progress.currentLevel(), &level("pack1.b").properties);
    EXPECT_EQ(progress.nextLevel(), &level("pack1.c").properties);
    EXPECT_EQ(progress.levelCount(), 3);
    EXPECT_EQ(progress.nextPack(), &pack("pack2").properties);
    // The next pack's first level is pack2.d, the first entry in its grid.
    EXPECT_EQ(progress.nextPackFirstLevel(), &level("pack2.d").properties);
    EXPECT_FALSE(progress.isTutorialPack());

    ASSERT_TRUE(list_.selectLevel("pack1.c"));
    EXPECT_EQ(progress.nextLevel(), nullptr);  // the last level of its pack

    ASSERT_TRUE(list_.selectLevel("packs_extra.f"));
    EXPECT_EQ(progress.nextPack(), nullptr);
    EXPECT_EQ(progress.nextPackFirstLevel(), nullptr);

    ASSERT_TRUE(list_.selectLevel("tutorial1.step2"));
    // The tutorial flag follows the group of the current pack.
    EXPECT_TRUE(progress.isTutorialPack());
    EXPECT_EQ(progress.currentLevel(), &level("tutorial1.step2", 1).properties);

    // A level id the pack does not know leaves the shared default level out of reach.
    ASSERT_TRUE(list_.selectLevel("pack1.zz"));
    // The view hides the shared default level by returning nullptr, not its properties.
    EXPECT_EQ(progress.currentLevel(), nullptr);

    // Stars open the normal packs whose condition they meet; tutorial packs are not offered them.
    level("pack1.a").properties.setInt("stars", 3);
    level("tutorial1.step1", 1).properties.setInt("stars", 3);
    // Only pack1.a's 3 stars count; the tutorial step's 3 is left out.
    EXPECT_EQ(progress.normalPackStars(), 3);
    pack("pack2").properties.setInt("condition_to_pass", 3);
    pack("packs_extra").properties.setInt("condition_to_pass", 4);
    // pack2 needs 3 and gets it; packs_extra needs 4 and does not. pack1 is also in the result
    // even though it sets no condition here.
    const std::vector<JCPropertyMap*> opened = progress.openPacksWithStars(progress.normalPackStars());
    EXPECT_EQ(opened, (std::vector<JCPropertyMap*>{&pack("pack1").properties, &pack("pack2").properties}));
    // Opening pack2 also opened its first level.
    EXPECT_TRUE(flag(level("pack2.d"), "is_open"));
    EXPECT_FALSE(flag(pack("packs_extra"), "is_open"));
}

// The shipped packs, found and loaded from the built Resources folder.
TEST(ShippedPackList, LoadsEveryPackInOrderAndKeepsProgressThroughAProfile) {
    test::BuiltResources built;
    // The built Resources folder is found through one of its known files, then made the working
    // folder before the list loads.
    ASSERT_TRUE(built.enter("pack01/main/pages.xml"));
    ASSERT_TRUE(os::setCurrentFolder((built.folder() / "Resources").string()));
    RepositoryScope scope;
    JCPackList list;
    ASSERT_TRUE(list.load(nullptr, "pack.xml"));
    EXPECT_EQ(names(list.group(0)), (std::vector<std::string>{"pack01", "pack02", "pack03", "pack04", "pack05"}));
    EXPECT_EQ(names(list.group(1)), std::vector<std::string>{"tutorial01"});
    // The fifth normal pack is numbered 5, counting from 1.
    EXPECT_EQ(list.group(0)[4].properties.find("number")->unsignedValue(), 5u);

    gcPlayer player;
    JCPropertyMap open;
    open.setBool("is_open", true);
    // A single open level in the profile is enough to open pack01; the other normal packs stay
    // closed.
    player.setLevelProgress("pack01.01_leaf", open);
    list.applyProgress(&player);
    EXPECT_TRUE(flag(list.group(0)[0], "is_open"));
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_FALSE(flag(list.group(0)[i], "is_open"));
    }
    EXPECT_TRUE(flag(list.group(1)[0], "is_open"));

    ASSERT_TRUE(list.selectLevel("tutorial01.01_tree"));
    EXPECT_EQ(list.currentPack(), &list.group(1)[0]);
    // 12_fuji is a real level of pack01, so the current level must not be the default level, and
    // the next pack is pack02.
    ASSERT_TRUE(list.selectLevel("pack01.12_fuji"));
    JCLevel* last = list.currentPack()->currentLevel;
    ASSERT_NE(last, &defaultLevel());
    last->properties.setInt("stars", 3);
    last->properties.setFloat("time", 211.75f);
    EXPECT_EQ(list.nextPack(), &list.group(0)[1]);
    EXPECT_EQ(list.totalStars(), 3);

    const auto played = progressOf(list);
    gcPlayer saved;
    list.storeProgress(&saved);
    // Switching to a profile with no stars brings the total to 0. Applying the stored profile
    // afterwards must restore every value in the snapshot.
    list.applyProgress(&player);
    EXPECT_EQ(list.totalStars(), 0);
    list.applyProgress(&saved);
    EXPECT_EQ(progressOf(list), played);
    scope.repository.collect();
    EXPECT_TRUE(list.unload());
}

}  // namespace
