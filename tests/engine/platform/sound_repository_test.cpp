// Sound groups that take their sounds from the repository, and sounds freed by its collection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/os/thread.h"
#include "engine/platform/sound_groups.h"
#include "engine/resources/repository.h"
#include "engine/resources/resource_files.h"
#include "sound_test_support.h"
#include "support/built_resources.h"

namespace fs = std::filesystem;

namespace {

using QEL::JC_REPOSITORY;
using QEL::JC_SOUND;
using soundtest::toneOgg;

// Missing parent folders are made first, so a file several levels under the temporary root is
// written in one call.
void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A Resources folder in a temporary directory with a group "snd" of one effect, one track and one
// file that is not Ogg Vorbis; the repository is the engine's.
class SoundRepository : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // TearDown goes back to this folder before removing root, so the folder being deleted is
        // never the working directory.
        previous = fs::current_path();
        // The process id and the test name keep parallel runs and the two tests of this fixture
        // apart; for example, process 4242 running the first test uses
        // quelmar_sound_repo_4242_GroupsHoldTheSoundsTheyAcquireUntilTheyReleaseThem.
        root = fs::temp_directory_path() /
               ("quelmar_sound_repo_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes leftovers of an earlier run with the same name, so the group holds exactly the
        // three files written below.
        fs::remove_all(root);
        writeFile(root / "Resources" / "snd" / "click.ogg", toneOgg(0.2));
        writeFile(root / "Resources" / "snd" / "track.ogg", toneOgg(1.5, 2, 48000));
        // 3000 repeated bytes make a file that exists but is not Ogg Vorbis, so the "bad" entry
        // finds a resource yet gets no sound.
        writeFile(root / "Resources" / "snd" / "noise.ogg", std::vector<std::uint8_t>(3000, 0x5a));
        test::usePathsOf(root);
        // The fixture's repository is the engine's one for the whole test; TearDown sets the
        // pointer back to null only after the last collection.
        QEL::gEngineObjects.repository = &repository;
        // load answers 1 on success; on failure the test stops here, before any group touches the
        // repository.
        ASSERT_EQ(repository.load("snd"), 1);

        // Paths are a group name, a space and a file name, the same form repository.find takes
        // below; "missing" names a file that was never written.
        document.load_string(R"(
            <sound>
              <group name="sounds">
                <s name="click" path="snd click.ogg" streamed="yes" cnt_buffers="2"/>
                <s name="bad" path="snd noise.ogg" streamed="yes"/>
                <s name="missing" path="snd none.ogg"/>
              </group>
              <group name="music">
                <s name="track" path="snd track.ogg" streamed="no" cnt_buffers="4"/>
              </group>
            </sound>)");
        groups.load(document.child("sound"));
    }

    // The order matters: the groups give their sounds back, the collection deletes the unused
    // sounds while the manager still exists, and only then does SoundTest delete the manager; the
    // working directory is restored before root is removed.
    void TearDown() override {
        groups.clear();
        repository.collect();
        QEL::gEngineObjects.repository = nullptr;
        SoundTest::TearDown();
        fs::current_path(previous);
        fs::remove_all(root);
    }

    QEL::JS_RESOURCE* resource(const std::string& name) { return repository.find(name); }

    fs::path previous, root;
    JC_REPOSITORY repository;
    pugi::xml_document document;
    JCSoundGroups groups;
};

TEST_F(SoundRepository, GroupsHoldTheSoundsTheyAcquireUntilTheyReleaseThem) {
    JCSoundGroup* effects = groups.find("sounds");
    JCSoundGroup* music = groups.find("music");
    effects->acquireSounds();
    music->acquireSounds();
    // A second acquire must not add a user, so the use counts checked below stay at 1.
    effects->acquireSounds();  // entries that have their sound keep it: counted once

    JC_SOUND* click = effects->find("click")->sound;
    JC_SOUND* track = music->find("track")->sound;
    ASSERT_NE(click, nullptr);
    ASSERT_NE(track, nullptr);
    // As in the shipped sound.xml, streamed="yes" gives a sound decoded whole; "no" gives a
    // streaming sound with the four buffers its entry asks for.
    EXPECT_TRUE(click->decodesWhole());  // "streamed" yes
    EXPECT_FALSE(track->decodesWhole());
    EXPECT_EQ(track->bufferCount(), 4);
    EXPECT_EQ(resource("snd click.ogg")->useCount, 1);
    EXPECT_EQ(resource("snd track.ogg")->useCount, 1);
    // Missing and broken resources leave their entries silent, and play says so.
    EXPECT_EQ(effects->find("bad")->sound, nullptr);
    EXPECT_EQ(effects->find("missing")->sound, nullptr);
    // play answers -1 for an entry without a sound and 1 when it starts one.
    EXPECT_EQ(groups.play("bad"), -1);
    EXPECT_EQ(groups.play("click"), 1);
    // Only click and track made sounds; the bad and missing entries made none.
    EXPECT_EQ(manager->soundCount(), 2u);

    // Held sounds survive a collection.
    repository.collect();
    EXPECT_EQ(manager->soundCount(), 2u);
    EXPECT_TRUE(click->playing());

    // Releasing clears each entry's pointer and drops each use count to 0; the collection that
    // follows then deletes both sounds.
    effects->releaseSounds();
    music->releaseSounds();
    EXPECT_EQ(effects->find("click")->sound, nullptr);
    EXPECT_EQ(music->find("track")->sound, nullptr);
    EXPECT_EQ(resource("snd click.ogg")->useCount, 0);
    repository.collect();
    EXPECT_EQ(manager->soundCount(), 0u);
    EXPECT_EQ(QEL::gEngineCallbacks.soundSourcesInUse, 0);  // the playing effect gave its source back
}

// A streamed track freed by a collection while the sound thread refills it: the sound is gone
// before its bytes are (the address sanitizer watches the sound thread's reads).
TEST_F(SoundRepository, ACollectedTrackIsDeletedBeforeItsBytesAreFreed) {
    JCSoundGroup* music = groups.find("music");
    // This thread calls refresh while the main thread releases and collects, so a track can be
    // deleted during a refill.
    os::Thread soundThread;
    soundThread.start(
        [](std::intptr_t owner) -> std::int32_t {
            // refresh runs repeatedly until waitForStop reports the stop that requestStop sends
            // after the last round.
            do {
                reinterpret_cast<QEL::JC_SOUND_MANAGER*>(owner)->refresh();
            } while (!os::Thread::waitForStop(1));
            return 0;
        },
        reinterpret_cast<std::intptr_t>(manager));
    for (int round = 0; round < 3; ++round) {
        music->acquireSounds();
        ASSERT_NE(music->find("track")->sound, nullptr);
        EXPECT_EQ(music->startPlaylist(), 1);
        // 120 ms lets the thread refill the 1.5 s track several times, and the track is still
        // playing when it is checked.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_TRUE(music->find("track")->sound->playing());
        music->releaseSounds();
        // Only the music group acquired anything here, so after release click, noise and track all
        // lack users and the collection answers 3; "missing" has no resource to count.
        EXPECT_EQ(repository.collect(), 3);  // click, noise and track are without users
        EXPECT_EQ(manager->soundCount(), 0u);
        // The thread runs a few passes with no sound before the next round acquires again.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The thread must be stopped and joined before the fixture's TearDown deletes the manager it
    // refreshes.
    soundThread.requestStop();
    soundThread.join();
    EXPECT_EQ(QEL::gEngineCallbacks.soundSourcesInUse, 0);
}

// The shipped sound.xml with the shipped sounds, through the repository as the game reads them.
TEST(SoundShippedRepository, EveryShippedEntryGetsItsSound) {
    // enter fails the test when the built Resources lack this folder; leave undoes it at the end.
    test::BuiltResources built;
    ASSERT_TRUE(built.enter("data/share"));
    // This test does not use the fixture, so it sets the frame time that SoundTest would otherwise
    // set.
    QEL::gEngineCallbacks.frameTime = 0.01f;
    {
        // The scope destroys the groups, then the repository, then the manager, all before
        // built.leave.
        QEL::JC_SOUND_MANAGER manager;
        ASSERT_EQ(manager.open(), 1);
        JC_REPOSITORY repository;
        QEL::gEngineObjects.repository = &repository;
        repository.setPassword("QuillWrenByFastolm");
        // Three groups are registered: the folder that holds sound.xml, the effects archive and
        // the music folder, which are the path prefixes the shipped entries use.
        ASSERT_EQ(repository.load("data/share/main/other"), 1);
        ASSERT_EQ(repository.load("data/share/sounds.zip"), 1);
        ASSERT_EQ(repository.load("data/share/music"), 1);
        pugi::xml_document* xml = repository.find("data/share/main/other sound.xml")->getXml();
        ASSERT_NE(xml, nullptr);

        JCSoundGroups groups;
        groups.load(xml->child("sound"));
        for (const char* name : {"music", "sounds"}) {
            JCSoundGroup* group = groups.find(name);
            ASSERT_NE(group, nullptr);
            group->acquireSounds();
            for (const auto& [entryName, entry] : group->entries()) {
                ASSERT_NE(entry->sound, nullptr) << entryName;
                // An entry's sound is decoded whole exactly when the entry is marked streamed.
                EXPECT_EQ(entry->sound->decodesWhole(), entry->streamed) << entryName;
                EXPECT_GT(entry->sound->length(), 0.0) << entryName;
            }
        }
        EXPECT_GT(groups.find("sounds")->find("levelwin")->sound->length(), 0.5);
        EXPECT_EQ(groups.play("fulltileclick"), 1);
        EXPECT_EQ(groups.find("music")->startPlaylist(), 1);
        // One manager pass runs before playing() is checked.
        manager.refresh();
        EXPECT_TRUE(groups.find("sounds")->find("fulltileclick")->sound->playing());
        EXPECT_TRUE(groups.find("music")->currentEntry()->sound->playing());

        // Releasing and then clearing both groups leaves every resource without a user, so the
        // collection deletes every sound.
        for (const char* name : {"music", "sounds"}) {
            groups.find(name)->releaseSounds();
            groups.find(name)->clear();
        }
        repository.collect();
        EXPECT_EQ(manager.soundCount(), 0u);
        QEL::gEngineObjects.repository = nullptr;
    }
    // Without the fixture nothing else resets this counter for the tests that follow.
    QEL::gEngineCallbacks.soundSourcesInUse = 0;
    built.leave();
}

}  // namespace
