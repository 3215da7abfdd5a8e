// The game object's services around the player over the shipped packs: creating, switching and
// deleting profiles (the outgoing profile keeps its pack progress, the incoming one gets its lives
// back by the wall clock), spending a life, saving everything, and starting a level (the tutorial
// question, the tutorial's first step or "GP_Start", the level sound).

#include "game_fixture.h"

#include "engine/os/files.h"
#include "engine/platform/sound_groups.h"
#include "engine/platform/sound_manager.h"
#include "engine/ui/dialogs.h"

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using game_fixture::GameTest;
using game_fixture::StubWindow;

class FakeClock : public gcWallClock {
public:
    std::int64_t seconds() const override { return now; }
    std::int64_t now = 1'000'000;
};

class FakeTutorials : public gcTutorials {
public:
    void load(JCPackList&, JCWindowManager&, const std::string&) override {}
    void showStep(const std::string& levelName, std::int32_t step) override {
        steps.push_back(levelName + "#" + std::to_string(step));
    }
    void end() override {}
    void restart() override {}
    void nextStep() override {}

    std::vector<std::string> steps;
};

// The shipped packs loaded, the game as the player manager's delegate and the saved profiles
// taken as read (a first start).
class GamePlayers : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (!ready_) {
            return;
        }
        ASSERT_TRUE(os::setCurrentFolder((built_.folder() / "Resources").string()));
        ASSERT_TRUE(hub().packs.load(nullptr, "pack.xml"));
        hub().players.setDelegate(game_.get());
        hub().players.markPlayersRead();
    }

    JCPackList& packs() { return hub().packs; }
    JCLevel* level(const std::string& id) {
        EXPECT_TRUE(packs().selectLevel(id)) << id;
        return packs().currentPack()->currentLevel;
    }
    std::string playersFile() { return context_->savePath() + JCPlayerManager::fileName; }
    std::string settingsFile() { return context_->savePath() + "game.xml"; }
};

TEST_F(GamePlayers, NewProfilesAreCopiesOfTheTemplateWithUniqueNamesAndOnlyTheFirstBecomesCurrent) {
    game_->templatePlayer().setItem("life", 5);
    game_->templatePlayer().setGameCursor(false);
    gcPlayer* ann = game_->createPlayer(L"Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(hub().players.current(), ann);
    EXPECT_EQ(ann->item("life"), 5);
    EXPECT_GE(display_.count, 1);  // its settings applied: the system cursor shows
    EXPECT_EQ(display_.videoModes, 1);

    gcPlayer* bob = game_->createPlayer(L"Bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(hub().players.current(), ann);
    EXPECT_EQ(game_->createPlayer(L"Ann"), nullptr);
    EXPECT_NE(game_->createPlayer(L"ann"), nullptr);  // names compare exactly
    EXPECT_EQ(hub().players.playerNames(), (std::vector<std::wstring>{L"Ann", L"Bob", L"ann"}));
    EXPECT_FALSE(std::filesystem::exists(playersFile()));  // the caller saves
}

// The option events and every change of the current profile set the group volumes from the
// current profile, or from the template without one.
TEST_F(GamePlayers, VolumesFollowTheCurrentProfileOrElseTheTemplate) {
    pugi::xml_document groups;
    ASSERT_TRUE(groups.load_string(R"(<sound><group name="music"/><group name="sounds"/></sound>)"));
    hub().sounds.load(groups.first_child());
    JCSoundGroup& music = *hub().sounds.find("music");
    JCSoundGroup& sounds = *hub().sounds.find("sounds");
    game_->templatePlayer().setSoundVolume(0.3f);
    game_->templatePlayer().setMusicVolume(0.4f);

    game_->onPlayersLoaded(&hub().players);  // no profile: the template's
    EXPECT_FLOAT_EQ(sounds.volume(), 0.3f);
    EXPECT_FLOAT_EQ(music.volume(), 0.4f);

    struct Case {
        const char* name;
        const wchar_t* player;  // made current first; null: none
        float sound;
        float music;
    };
    gcPlayer* ann = game_->createPlayer(L"Ann");
    ann->setSoundVolume(0.7f);
    ann->setMusicVolume(0.6f);
    game_->createPlayer(L"Bob");  // the template's volumes
    const Case cases[] = {
        {"current profile", L"Ann", 0.7f, 0.6f},
        {"another profile", L"Bob", 0.3f, 0.4f},
        {"no profile", nullptr, 0.3f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.player != nullptr) {
            sounds.setVolume(0.0f);
            music.setVolume(0.0f);
            ASSERT_TRUE(hub().players.selectByName(c.player));  // the change applies them
            EXPECT_FLOAT_EQ(sounds.volume(), c.sound);
            EXPECT_FLOAT_EQ(music.volume(), c.music);
        } else {
            hub().players.removePlayer(L"Bob");
            hub().players.removePlayer(L"Ann");
        }
        sounds.setVolume(0.0f);
        music.setVolume(0.0f);
        hub().events.post(0);
        EXPECT_FLOAT_EQ(sounds.volume(), c.sound);
        EXPECT_FLOAT_EQ(music.volume(), 0.0f);
        hub().events.post(1);
        EXPECT_FLOAT_EQ(music.volume(), c.music);
    }
}

// Progress made in the packs but not yet saved stays with the profile that made it when another
// one becomes current, and comes back with it.
TEST_F(GamePlayers, ASwitchKeepsTheOutgoingProfilesProgress) {
    gcPlayer* ann = game_->createPlayer(L"Ann");
    gcPlayer* bob = game_->createPlayer(L"Bob");
    level("pack01.01_leaf")->properties.setInt("stars", 3);
    ASSERT_EQ(packs().totalStars(), 3);

    ASSERT_TRUE(hub().players.selectPlayer(bob));
    EXPECT_EQ(packs().totalStars(), 0);
    ASSERT_NE(ann->findLevelProgress("pack01.01_leaf"), nullptr);
    EXPECT_EQ(ann->findLevelProgress("pack01.01_leaf")->find("stars")->intValue(), 3);

    ASSERT_TRUE(hub().players.selectByName(L"Ann"));
    EXPECT_EQ(packs().totalStars(), 3);
    // Selecting the current profile again keeps what it has not saved either.
    level("pack01.02_teacup")->properties.setInt("stars", 2);
    ASSERT_TRUE(hub().players.selectByName(L"Ann"));
    EXPECT_EQ(packs().totalStars(), 5);
}

TEST_F(GamePlayers, DeletingTheCurrentProfileLeavesNoneAndItsProgressGoesWithIt) {
    game_->createPlayer(L"Ann");
    gcPlayer* bob = game_->createPlayer(L"Bob");
    level("pack01.01_leaf")->properties.setInt("stars", 3);

    ASSERT_TRUE(hub().players.removePlayer(L"Ann"));
    EXPECT_EQ(hub().players.current(), nullptr);
    game_->saveAll();
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file(playersFile().c_str()));
    EXPECT_STREQ(saved.child("Players").attribute("current").value(), "");
    EXPECT_EQ(std::distance(saved.child("Players").children("player").begin(),
                            saved.child("Players").children("player").end()),
              1);
    EXPECT_STREQ(saved.child("Players").child("player").attribute("name").value(), "Bob");

    ASSERT_TRUE(hub().players.selectPlayer(bob));
    EXPECT_EQ(packs().totalStars(), 0);
    EXPECT_EQ(bob->findLevelProgress("pack01.01_leaf"), nullptr);
}

// Lives that came due while a profile was not current are back as soon as it becomes current.
TEST_F(GamePlayers, AProfileThatBecomesCurrentHasItsLivesBroughtUpToDate) {
    FakeClock clock;
    game_->createPlayer(L"Ann");
    auto owned = std::make_unique<gcPlayer>(clock);
    owned->setName(L"Cy");
    owned->setItem("life", 3);
    owned->health().setLives(3);
    owned->health().setRefillPeriod(600);
    ASSERT_TRUE(owned->health().spendLife());
    ASSERT_TRUE(owned->health().spendLife());
    auto* cy = static_cast<gcPlayer*>(hub().players.addPlayer(std::move(owned)));
    ASSERT_EQ(cy->health().lives(), 1);

    clock.now += 700;  // one life due
    ASSERT_TRUE(hub().players.selectPlayer(cy));
    EXPECT_EQ(cy->health().lives(), 2);
    clock.now += 5000;  // every life due
    ASSERT_TRUE(hub().players.selectByName(L"Ann"));
    ASSERT_TRUE(hub().players.selectByName(L"Cy"));
    EXPECT_EQ(cy->health().lives(), 3);
    EXPECT_FALSE(cy->health().refilling());
}

TEST_F(GamePlayers, ALifeIsSpentAndSavedOnlyWithHeartsAProfileANormalPackAndALifeLeft) {
    struct Case {
        const char* name;
        const char* heart;
        bool profile;
        const char* level;
        std::int32_t lives;
        bool spent;
    };
    const Case cases[] = {
        {"hearts off", "false", true, "pack01.02_teacup", 3, false},
        {"no profile", "true", false, "pack01.02_teacup", 3, false},
        {"tutorial pack", "true", true, "tutorial01.01_tree", 3, false},
        {"no life left", "true", true, "pack01.02_teacup", 0, false},
        {"spent", "true", true, "pack01.02_teacup", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub().players.clear();
        std::filesystem::remove(playersFile());
        context_->edition().setString("heart", c.heart);
        gcPlayer* player = nullptr;
        if (c.profile) {
            player = game_->createPlayer(L"Ann");
            player->setItem("life", 3);
            player->health().setLives(c.lives);
            player->health().setRefillPeriod(600);
        }
        level(c.level);
        game_->loseLife();
        if (player != nullptr) {
            EXPECT_EQ(player->health().lives(), c.spent ? c.lives - 1 : c.lives);
        }
        EXPECT_EQ(std::filesystem::exists(playersFile()), c.spent);
    }
}

// The save of everything stores the pack progress into the current profile before the players
// file is written, then writes the settings; before the saved profiles were read, the players
// file is left as it is and the settings are still written.
TEST_F(GamePlayers, SavingEverythingStoresTheProgressWritesThePlayersAndThenTheSettings) {
    gcPlayer* ann = game_->createPlayer(L"Ann");
    level("pack01.03_mountain")->properties.setInt("stars", 2);
    game_->saveAll();
    EXPECT_EQ(ann->findLevelProgress("pack01.03_mountain")->find("stars")->intValue(), 2);
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_file(playersFile().c_str()));
    const pugi::xml_node stored =
        saved.select_node("/Players/player/levels/level[@name='pack01.03_mountain']/param[@key='stars']").node();
    EXPECT_STREQ(stored.attribute("value").value(), "2");
    EXPECT_TRUE(std::filesystem::exists(settingsFile()));
}

// A save before the saved profiles were read (a failed set-up, a window closed while loading)
// must not replace them with the empty list of this run.
using GameUnreadPlayers = GameTest;

TEST_F(GameUnreadPlayers, ASaveLeavesThePlayersFileAlone) {
    const std::string folder = context_->savePath();
    std::filesystem::create_directories(folder);
    const std::string path = folder + JCPlayerManager::fileName;
    // Never read, only compared byte for byte: any good players file does.
    const std::string old = "<Players current=\"Old\" version=\"1\"><player name=\"Old\"/></Players>";
    {
        std::ofstream out(path);
        out << old;
    }
    game_->saveAll();
    std::ifstream in(path);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, old);
    EXPECT_TRUE(std::filesystem::exists(folder + "game.xml"));
}

TEST_F(GamePlayers, TheFirstLevelBeforeAnyTutorial) {
    struct Case {
        const char* level;
        std::int32_t tutorialStars;
        bool first;
    };
    const Case cases[] = {
        {"pack01.01_leaf", 0, true},
        {"pack01.01_leaf", 1, false},     // a tutorial level was won
        {"pack01.02_teacup", 0, false},   // not the first level
        {"pack02.01_moon", 0, false},     // not the first pack
        {"tutorial01.01_tree", 0, false}, // a tutorial pack
    };
    JCLevel* tutorialLevel = packs().group(JCPackList::kTutorialGroup).front().levelAt(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        tutorialLevel->properties.setInt("stars", c.tutorialStars);
        level(c.level);
        EXPECT_EQ(game_->isFirstLevelBeforeTutorial(), c.first);
    }
}

// Starting levels with the shipped level sound.
class GameLevelStart : public GamePlayers {
protected:
    void SetUp() override {
        GamePlayers::SetUp();
        if (!ready_) {
            return;
        }
        ASSERT_EQ(soundManager_.open(), 1);
        repository_.setPassword("QuillWrenByFastolm");
        for (const char* group : {"data/share/main/other", "data/share/sounds.zip"}) {
            ASSERT_EQ(repository_.load(group), 1) << group;
        }
        ASSERT_EQ(hub().sounds.load(repository_.find("data/share/main/other sound.xml")->getXml()->child("sound")), 1);
        hub().sounds.find("sounds")->acquireSounds();
        soundsHeld_ = true;
        ann_ = game_->createPlayer(L"Ann");
        ann_->setItem("life", 3);
        ann_->health().setLives(3);
        add("GP_Start");
    }
    void TearDown() override {
        if (soundsHeld_) {
            game_->gameplay().closeLevel();
            game_->gameplay().releaseResources();
            for (const char* name : {"music", "sounds"}) {
                if (JCSoundGroup* group = hub().sounds.find(name)) {
                    group->releaseSounds();
                    group->clear();
                }
            }
            repository_.collect();
        }
        soundManager_.close();
        QEL::gEngineCallbacks.soundSourcesInUse = 0;
        GamePlayers::TearDown();
    }

    bool levelSoundPlaying() {
        const JCSoundEntry* entry = hub().sounds.find("sounds")->find("levelshow");
        return entry != nullptr && entry->sound != nullptr && entry->sound->playing();
    }
    void stopLevelSound() {
        if (JCSoundEntry* entry = hub().sounds.find("sounds")->find("levelshow"); entry && entry->sound) {
            entry->sound->stop();
        }
    }
    QEL::JC_SOUND_MANAGER soundManager_;
    bool soundsHeld_ = false;
    gcPlayer* ann_ = nullptr;
};

TEST_F(GameLevelStart, ALevelStartsWithTheStartWindowInAnEmptiedQueueAndTheLevelSound) {
    add("Old_Queued");
    windows().enqueue("Old_Queued");
    ASSERT_TRUE(visible("Old_Queued"));

    ASSERT_TRUE(game_->startLevel("pack01.02_teacup"));
    EXPECT_TRUE(game_->gameplay().isActive());
    EXPECT_FALSE(game_->gameplay().isPaused());
    // The queue was emptied, so "GP_Start" did not wait behind the old window.
    EXPECT_TRUE(visible("GP_Start"));
    ASSERT_EQ(windows().queue.size(), 1u);
    EXPECT_EQ(windows().queue.front()->name, "GP_Start");
    EXPECT_TRUE(levelSoundPlaying());
    EXPECT_EQ(ann_->health().lives(), 3);  // starting costs no life
    EXPECT_EQ(packs().currentPack()->currentLevel, level("pack01.02_teacup"));
}

TEST_F(GameLevelStart, ALevelThatCannotBeLoadedShowsNothingAndPlaysNothing) {
    for (const char* id : {"pack99.01_leaf", "pack01.99_nothing"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(game_->startLevel(id));
        EXPECT_FALSE(game_->gameplay().isActive());
        EXPECT_FALSE(visible("GP_Start"));
        EXPECT_FALSE(levelSoundPlaying());
    }
}

TEST_F(GameLevelStart, ATutorialLevelShowsItsFirstStepInsteadOfTheStartWindow) {
    // Without the tutorial manager the level still starts.
    ASSERT_TRUE(game_->startLevel("tutorial01.02_house"));
    EXPECT_FALSE(visible("GP_Start"));

    FakeTutorials tutorials;
    game_->setTutorials(&tutorials);
    stopLevelSound();
    ASSERT_TRUE(game_->startLevel("tutorial01.01_tree"));
    EXPECT_EQ(tutorials.steps, std::vector<std::string>{"tutorial01.01_tree#0"});
    EXPECT_FALSE(visible("GP_Start"));
    EXPECT_TRUE(levelSoundPlaying());
    game_->setTutorials(nullptr);
}

// The first level before any tutorial asks whether to play the tutorial first; the level waits
// paused for the answer.
TEST_F(GameLevelStart, TheFirstLevelAsksForTheTutorialFirst) {
    // Without the question the first level starts as any other.
    ASSERT_TRUE(game_->startLevel("pack01.01_leaf"));
    EXPECT_TRUE(visible("GP_Start"));
    windows().find("GP_Start")->hide(true);
    settle();
    stopLevelSound();

    auto* question = add<JCWindow_Confirm>("GP_Tutorial_Question");
    add("Tutorial");
    struct Case {
        std::int32_t button;
        const char* shown;
        bool sound;
    };
    for (const Case& c : {Case{JCWindow_Confirm::kNoId, "GP_Start", true},
                          Case{JCWindow_Confirm::kCancelId, "GP_Start", true},
                          Case{JCWindow_Confirm::kYesId, "Tutorial", false}}) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(game_->startLevel("pack01.01_leaf"));
        EXPECT_TRUE(visible("GP_Tutorial_Question"));
        EXPECT_TRUE(game_->gameplay().isPaused());
        EXPECT_FALSE(visible("GP_Start"));
        EXPECT_FALSE(levelSoundPlaying());

        question->onButtonClicked(c.button);
        EXPECT_TRUE(visible(c.shown));
        EXPECT_EQ(levelSoundPlaying(), c.sound);
        for (const char* name : {"GP_Start", "Tutorial"}) {
            if (JCWindow* window = windows().findVisible(name)) {
                window->hide(true);
            }
        }
        settle();
        stopLevelSound();
    }
}

}  // namespace
