/*
 * Tests how sound groups are read from XML and how they play. In the first test, any child element
 * of the root is read as a group and any child of a group as an entry, whatever its tag. The
 * fixture gives the entries real decoded sounds and checks playback of the "sounds" group at the
 * group's volume. The last tests check the playlist of the "music" group, which `update()` steps
 * in name order. It does so by adding the frame time to an accumulator and acting on each full
 * interval.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/sound_groups.h"
#include "sound_test_support.h"

namespace {

using QEL::JC_SOUND;
using soundtest::passUntil;
using soundtest::toneOgg;

// A failing ASSERT cannot return from a function that answers a value, so EXPECT is used. A string
// that fails to parse leaves an empty document, and the finds that follow then fail.
pugi::xml_document parse(const char* text) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(text));
    return document;
}

TEST(SoundGroupsXml, GroupsAndEntriesReadTheirAttributes) {
    const pugi::xml_document document = parse(R"(
        <sound>
          <group name="sounds">
            <sound name="click" path="grp click.ogg" streamed="Yes" cnt_buffers="3" looped="1"/>
            <x name="beep" path="a.ogg" streamed="false"/>
            <sound name="click" path="grp click2.ogg" streamed="t"/>
            <sound name="low" path="b.ogg" streamed="no" cnt_buffers="12abc" looped="T"/>
          </group>
          <anything>
            <e path="nameless.ogg"/>
          </anything>
          <group name="music"/>
          <group name="music"><t name="only"/></group>
        </sound>)");
    JCSoundGroups groups;
    // Odd tag names, a nameless element and duplicate names still load with the answer 1.
    EXPECT_EQ(groups.load(document.child("sound")), 1);
    // The three groups are "sounds", the nameless one from <anything>, and "music" once, though it
    // is declared twice.
    ASSERT_EQ(groups.groups().size(), 3u);

    JCSoundGroup* effects = groups.find("sounds");
    ASSERT_NE(effects, nullptr);
    EXPECT_FLOAT_EQ(effects->volume(), 1.0f);
    EXPECT_FALSE(effects->playlistActive());
    ASSERT_EQ(effects->entries().size(), 3u);

    struct Expected {
        const char* name;
        const char* path;
        bool streamed, looped;
        std::int32_t buffers;
    };
    // "t" reads as streamed and "T" as looped; "false" and "no" read as false. "12abc" keeps its
    // leading 12, and a missing attribute gives false or 0.
    for (const Expected& e : {Expected{"click", "grp click2.ogg", true, false, 0},  // the later one replaces
                              Expected{"beep", "a.ogg", false, false, 0},
                              Expected{"low", "b.ogg", false, true, 12}}) {
        const JCSoundEntry* entry = effects->find(e.name);
        ASSERT_NE(entry, nullptr) << e.name;
        EXPECT_EQ(entry->path, e.path);
        EXPECT_EQ(entry->streamed, e.streamed) << e.name;  // "streamed" true: decoded whole
        EXPECT_EQ(entry->looped, e.looped) << e.name;
        EXPECT_EQ(entry->bufferCount, e.buffers) << e.name;
        // Loading only records names and paths; no sound is opened.
        EXPECT_EQ(entry->sound, nullptr);
    }

    // A group without "name" is stored under the empty name; so is an entry.
    ASSERT_NE(groups.find(""), nullptr);
    ASSERT_NE(groups.find("")->find(""), nullptr);
    EXPECT_EQ(groups.find("")->find("")->path, "nameless.ogg");
    ASSERT_NE(groups.find("music"), nullptr);
    // The second "music" element adds its entry to the group already there.
    EXPECT_NE(groups.find("music")->find("only"), nullptr);
    EXPECT_EQ(groups.find("missing"), nullptr);

    // `clear` drops every group, so even a lookup that succeeded before now finds nothing.
    groups.clear();
    EXPECT_EQ(groups.find("sounds"), nullptr);
    JCSoundGroups empty;
    EXPECT_EQ(empty.find(""), nullptr);
}

// Groups whose entries hold real sounds (given directly, as if acquired from the repository).
class SoundGroups : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        document = parse(R"(
            <sound>
              <group name="sounds">
                <sound name="click" path="-" streamed="1"/>
                <sound name="chime" path="-" streamed="1"/>
                <sound name="silent" path="-"/>
              </group>
              <group name="music">
                <sound name="a" path="-"/>
                <sound name="b" path="-"/>
                <sound name="b2" path="-"/>
                <sound name="c" path="-"/>
              </group>
            </sound>)");
        // The "-" paths are never opened here: each entry's sound is assigned below instead.
        groups.load(document.child("sound"));
        effects = groups.find("sounds");
        music = groups.find("music");
        effects->find("click")->sound = make(toneOgg(1.0), true);
        effects->find("chime")->sound = make(toneOgg(1.0, 2), true);
        for (const char* name : {"a", "b", "c"}) {
            // The music tones are 0.12 s of 48 kHz stereo, so the playlist tests see entries end
            // within a few passes.
            music->find(name)->sound = make(toneOgg(0.12, 2, 48000), true);
        }
        // "b2" has no sound, like an entry whose resource is missing.
    }

    // The value starts at -1 so that a failed query shows up as -1 rather than as a plausible
    // gain.
    static float gain(JC_SOUND* sound) {
        ALfloat value = -1;
        alGetSourcef(sound->source(), AL_GAIN, &value);
        return value;
    }

    static ALint sampleOffset(JC_SOUND* sound) {
        ALint value = -1;
        alGetSourcei(sound->source(), AL_SAMPLE_OFFSET, &value);
        return value;
    }

    pugi::xml_document document;
    JCSoundGroups groups;
    JCSoundGroup* effects = nullptr;
    JCSoundGroup* music = nullptr;
};

TEST_F(SoundGroups, PlayRestartsTheEffectAtTheGroupVolume) {
    JC_SOUND* click = effects->find("click")->sound;
    effects->setVolume(0.4f);
    EXPECT_EQ(groups.play("click"), 1);
    EXPECT_TRUE(click->isSourcePlaying());
    EXPECT_FLOAT_EQ(gain(click), 0.4f);

    // 8820 samples is 0.2 s at the tone's 44.1 kHz. Waiting for that much to play makes the
    // restart below measurable.
    ASSERT_TRUE(passUntil(*manager, [&] { return sampleOffset(click) > 8820; }, 3.0));
    // Played again while it sounds: from its start, never on top of itself.
    EXPECT_EQ(groups.play("click"), 1);
    EXPECT_TRUE(click->isSourcePlaying());
    // An offset under 4410 (0.1 s) shows playback went back to the start. One source in use shows
    // no second voice was added.
    EXPECT_LT(sampleOffset(click), 4410);
    EXPECT_EQ(QEL::gEngineCallbacks.soundSourcesInUse, 1);
    EXPECT_FLOAT_EQ(gain(click), 0.4f);
}

TEST_F(SoundGroups, PlayAnswersMinusOneForWhatIsMissingAndPlaysNothingWhenMuted) {
    EXPECT_EQ(groups.play("nothing"), -1);
    // Only the group named "sounds" is searched by `play`; an entry without a sound answers -1
    // like an unknown name.
    EXPECT_EQ(groups.play("silent"), -1);  // no sound
    EXPECT_EQ(groups.play("a"), -1);       // "music" is not the effects group

    effects->setVolume(0.0f);
    // A volume of zero or below still answers 1 but starts nothing. The negative value is stored
    // as given.
    EXPECT_EQ(groups.play("click"), 1);
    EXPECT_FALSE(effects->find("click")->sound->playing());
    effects->setVolume(-2.0f);
    EXPECT_EQ(groups.play("click"), 1);
    EXPECT_FALSE(effects->find("click")->sound->playing());
    EXPECT_FLOAT_EQ(effects->volume(), -2.0f);

    JCSoundGroups none;
    EXPECT_EQ(none.play("click"), -1);
}

TEST_F(SoundGroups, VolumeChangesTheGainOfWhatPlaysAtOnce) {
    JC_SOUND* click = effects->find("click")->sound;
    JC_SOUND* chime = effects->find("chime")->sound;
    groups.play("click");
    // Only sounds that hold a source take the new gain at once; a later play picks up the stored
    // volume.
    effects->setVolume(0.3f);  // "chime" holds no source and "silent" no sound: passed over
    EXPECT_FLOAT_EQ(gain(click), 0.3f);
    EXPECT_FALSE(chime->hasSource());
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    groups.play("chime");
    EXPECT_FLOAT_EQ(gain(chime), 0.3f);
}

TEST_F(SoundGroups, AnEffectThatFindsNoSourceGetsNoGainAndStopsNothing) {
    // Every source busy: the effect stays idle, and no other sound is disturbed.
    std::vector<JC_SOUND*> others;
    const auto ogg = toneOgg(5.0);
    // Every source is taken by a 5 s tone, so none frees up during the test.
    for (int i = 0; i < JC_SOUND::kMaxSources; ++i) {
        others.push_back(make(ogg, true));
        others.back()->play();
    }
    EXPECT_EQ(groups.play("click"), 1);
    EXPECT_FALSE(effects->find("click")->sound->playing());
    // A refresh after the failed play would reveal any source taken from another sound.
    manager->refresh();
    for (JC_SOUND* other : others) {
        EXPECT_TRUE(other->isSourcePlaying());
    }
}

// Ticks the playlist timer with a frame time of 0.05 s (sound-thread passes between ticks) and
// records every change of the current entry, until `count` names are recorded.
std::vector<std::string> followPlaylist(JCSoundGroups& groups, JCSoundGroup& group, QEL::JC_SOUND_MANAGER& manager,
                                        std::size_t count) {
    std::vector<std::string> order{group.currentEntry()->name};
    // At 0.05 s per update, a 0.1 s interval ticks on every second call.
    QEL::gEngineCallbacks.frameTime = 0.05f;
    passUntil(
        manager,
        [&] {
            groups.update();
            if (group.currentEntry()->name != order.back()) {
                order.push_back(group.currentEntry()->name);
            }
            // The loop ends once `count` names are seen, or after 10 s of passes.
            return order.size() >= count;
        },
        10.0);
    return order;
}

TEST_F(SoundGroups, ThePlaylistMovesOnInNameOrderOnceTheCurrentEntryHasEnded) {
    groups.setPlaylistInterval(0.1f);
    groups.setPlaylistTimerEnabled(true);
    EXPECT_EQ(music->startPlaylist(), 1);
    EXPECT_TRUE(music->playlistActive());
    EXPECT_EQ(music->currentEntry()->name, "a");
    EXPECT_TRUE(music->find("a")->sound->isSourcePlaying());

    // While "a" plays the timer ticks and nothing moves.
    QEL::gEngineCallbacks.frameTime = 0.05f;
    groups.update();  // 0.05 s
    // The two 0.05 s steps reach the 0.1 s interval exactly. The accumulator is then reset to
    // zero, and "a" stays because it is still playing.
    groups.update();  // 0.10 s: a tick
    EXPECT_EQ(music->currentEntry()->name, "a");
    EXPECT_FLOAT_EQ(groups.playlistAccumulator(), 0.0f);

    // "b2" has no sound: it is current for one tick, silently, and the next tick moves on.
    EXPECT_EQ(followPlaylist(groups, *music, *manager, 6),
              (std::vector<std::string>{"a", "b", "b2", "c", "a", "b"}));
    EXPECT_TRUE(music->find("b")->sound->isSourcePlaying());
    EXPECT_FLOAT_EQ(gain(music->find("b")->sound), 1.0f);
}

TEST_F(SoundGroups, AMutedPlaylistKeepsSteppingSilently) {
    groups.setPlaylistInterval(0.1f);
    groups.setPlaylistTimerEnabled(true);
    music->setVolume(0.0f);
    music->startPlaylist();
    // With volume 0, `startPlaylist` makes "a" current without playing it. The timer still steps,
    // since a sound that never plays counts as ended.
    EXPECT_FALSE(music->find("a")->sound->playing());
    EXPECT_EQ(followPlaylist(groups, *music, *manager, 5), (std::vector<std::string>{"a", "b", "b2", "c", "a"}));
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_FALSE(music->find(name)->sound->playing()) << name;
    }
}

TEST_F(SoundGroups, ThePlaylistTimerDoesNothingUntilEnabled) {
    groups.setPlaylistInterval(0.1f);
    music->startPlaylist();
    // Stopping "a" makes it ended, so only the disabled timer keeps the playlist still.
    music->find("a")->sound->stop();
    QEL::gEngineCallbacks.frameTime = 0.5f;
    // 0.5 s of frame time would cover five intervals, yet the accumulator stays 0 while the timer
    // is off.
    groups.update();
    EXPECT_EQ(music->currentEntry()->name, "a");
    EXPECT_FLOAT_EQ(groups.playlistAccumulator(), 0.0f);

    // Groups that are not running a playlist are left alone by the timer.
    groups.setPlaylistTimerEnabled(true);
    // A single 0.5 s update moves the playlist one entry, from "a" to "b".
    groups.update();
    EXPECT_EQ(music->currentEntry()->name, "b");
    EXPECT_FALSE(effects->playlistActive());

    JCSoundGroup empty;
    // A group without entries cannot start a playlist: it answers -1 and stays inactive.
    EXPECT_EQ(empty.startPlaylist(), -1);
    EXPECT_FALSE(empty.playlistActive());
}

}  // namespace
