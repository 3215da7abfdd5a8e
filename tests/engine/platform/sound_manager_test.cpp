#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/core/engine_platform.h"
#include "sound_test_support.h"

namespace {

using QEL::JC_SOUND;
using QEL::gEngineCallbacks;
using soundtest::passUntil;
using soundtest::toneOgg;

// ---------------------------------------------------------------- memory callbacks

TEST(SoundMemoryReader, ReadsSeeksAndTellsLikeAFileOverTheBytes) {
    const std::uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QEL::JS_MEMORY_READER reader{data, 10, 0};
    std::uint8_t out[16] = {};

    EXPECT_EQ(JC_SOUND::memoryRead(out, 1, 4, &reader), 4u);
    EXPECT_EQ(out[3], 3);
    EXPECT_EQ(JC_SOUND::memoryTell(&reader), 4);
    // Cut at the end of the data.
    EXPECT_EQ(JC_SOUND::memoryRead(out, 1, 16, &reader), 6u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[5], 9);
    EXPECT_EQ(JC_SOUND::memoryRead(out, 1, 16, &reader), 0u);

    struct Case {
        std::int64_t start, offset;
        int origin, result;
        std::int64_t position;
    };
    const Case cases[] = {
        {7, 2, SEEK_SET, 0, 2},   {2, 3, SEEK_CUR, 0, 5},  {5, -5, SEEK_CUR, 0, 0},
        {3, 0, SEEK_END, 0, 10},  {3, -4, SEEK_END, 0, 6}, {3, 1, 99, -1, 3},
        {3, -1, SEEK_SET, -1, 3},  // before the start: fails like fseek, position kept
    };
    for (const Case& c : cases) {
        reader.position = c.start;
        EXPECT_EQ(JC_SOUND::memorySeek(&reader, c.offset, c.origin), c.result) << c.origin << " " << c.offset;
        EXPECT_EQ(JC_SOUND::memoryTell(&reader), c.position) << c.origin << " " << c.offset;
    }
    // Past the end: nothing to read.
    reader.position = 12;
    EXPECT_EQ(JC_SOUND::memoryRead(out, 1, 4, &reader), 0u);
}

// ---------------------------------------------------------------- opening

using SoundOpen = soundtest::SoundTest;

TEST_F(SoundOpen, FormatRateAndBufferSizeFollowTheStream) {
    struct Case {
        int channels, rate;
        bool whole;
        std::int32_t format;
    };
    for (const Case c : {Case{1, 22050, true, JC_SOUND::kFormatMono16}, Case{2, 44100, true, JC_SOUND::kFormatStereo16},
                         Case{1, 44100, false, JC_SOUND::kFormatMono16}, Case{2, 48000, false, JC_SOUND::kFormatStereo16}}) {
        const auto ogg = toneOgg(0.25, c.channels, c.rate);
        JC_SOUND* sound = make(ogg, c.whole);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->format(), c.format);
        EXPECT_EQ(sound->rate(), c.rate);
        EXPECT_EQ(sound->bufferCount(), 2);
        EXPECT_EQ(sound->decodesWhole(), c.whole);
        EXPECT_EQ(sound->data(), bytes.back().data());
        EXPECT_EQ(sound->dataSize(), ogg.size());
        EXPECT_NEAR(sound->length(), 0.25, 0.01);
        // Whole: every frame as 16-bit stereo, also for mono. Streamed: one chunk.
        const std::uint32_t expected = c.whole ? static_cast<std::uint32_t>(c.rate / 4) * 4 : 48000u;
        EXPECT_EQ(sound->pcmBufferSize(), expected);
        EXPECT_FALSE(sound->playing());
    }
    EXPECT_EQ(manager->soundCount(), 4u);
}

TEST_F(SoundOpen, BytesThatAreNotOggVorbisGiveNoSound) {
    std::vector<std::uint8_t> garbage(4000);
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    JC_SOUND direct;
    EXPECT_EQ(direct.open(garbage.data(), static_cast<std::uint32_t>(garbage.size()), 2, true), -112);
    EXPECT_EQ(direct.length(), 0.0);
    EXPECT_FALSE(direct.play());

    auto truncated = toneOgg(0.2);
    truncated.resize(40);
    for (const auto& bad : {garbage, truncated, std::vector<std::uint8_t>{}}) {
        EXPECT_EQ(make(bad, true), nullptr);
    }
    EXPECT_EQ(manager->soundCount(), 0u);

    // A sound the manager does not hold is not deleted.
    EXPECT_EQ(manager->deleteSound(&direct), -1);
    EXPECT_EQ(manager->deleteSound(nullptr), -1);
}

// ---------------------------------------------------------------- sources

using SoundSources = soundtest::SoundTest;

TEST_F(SoundSources, SixteenPlayAtOnceTheSeventeenthWaitsForAFreeSource) {
    const auto ogg = toneOgg(2.0);
    std::vector<JC_SOUND*> effects;
    for (int i = 0; i < 17; ++i) {
        effects.push_back(make(ogg, true));
        ASSERT_NE(effects.back(), nullptr);
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_FALSE(effects[i]->play()) << i;  // it was not playing before
        EXPECT_TRUE(effects[i]->isSourcePlaying()) << i;
    }
    EXPECT_EQ(gEngineCallbacks.soundSourcesInUse, 16);

    // Playing a playing sound answers true and changes nothing.
    const std::uint32_t source = effects[3]->source();
    EXPECT_TRUE(effects[3]->play());
    EXPECT_EQ(effects[3]->source(), source);
    EXPECT_EQ(gEngineCallbacks.soundSourcesInUse, 16);

    EXPECT_FALSE(effects[16]->play());
    EXPECT_FALSE(effects[16]->playing());
    EXPECT_FALSE(effects[16]->hasSource());
    EXPECT_EQ(gEngineCallbacks.soundSourcesInUse, 16);

    effects[0]->stop();
    EXPECT_FALSE(effects[0]->playing());
    EXPECT_FALSE(effects[0]->hasSource());
    EXPECT_EQ(gEngineCallbacks.soundSourcesInUse, 15);
    effects[16]->play();
    EXPECT_TRUE(effects[16]->isSourcePlaying());
    EXPECT_EQ(gEngineCallbacks.soundSourcesInUse, 16);

    // Deleting a playing sound gives its source back.
    manager->deleteSound(effects[5]);
    sounds.erase(std::find(sounds.begin(), sounds.end(), effects[5]));
    EXPECT_EQ(gEngineCallbacks.soundSourcesInUse, 15);
}

TEST_F(SoundSources, AWholeSoundGivesItsSourceBackWhenItHasPlayed) {
    JC_SOUND* effect = make(toneOgg(0.15), true);
    ASSERT_NE(effect, nullptr);
    effect->play();
    EXPECT_EQ(gEngineCallbacks.soundSourcesInUse, 1);
    EXPECT_TRUE(passUntil(*manager, [&] { return !effect->playing(); }));
    EXPECT_FALSE(effect->hasSource());
    EXPECT_EQ(gEngineCallbacks.soundSourcesInUse, 0);
}

TEST_F(SoundSources, AnOpenAlErrorStopsTheSound) {
    JC_SOUND* effect = make(toneOgg(1.0), true);
    JC_SOUND* music = make(toneOgg(1.0, 2), false);
    for (JC_SOUND* sound : {effect, music}) {
        sound->play();
        // The source disappears behind the sound's back: its next step fails.
        ALuint source = sound->source();
        alDeleteSources(1, &source);
        sound->update();
        EXPECT_FALSE(sound->playing());
        EXPECT_FALSE(sound->hasSource());
        EXPECT_EQ(alGetError(), AL_NO_ERROR);  // the error is consumed, no other sound sees it
    }
    EXPECT_EQ(gEngineCallbacks.soundSourcesInUse, 0);
}

TEST_F(SoundSources, GainIsSetOnlyOnALiveSource) {
    JC_SOUND* effect = make(toneOgg(1.0), true);
    effect->setGain(0.25f);  // no source: nothing happens and no error is left behind
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    effect->play();
    effect->setGain(0.25f);
    ALfloat gain = 0;
    alGetSourcef(effect->source(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    effect->setGain(-1.0f);  // refused by OpenAL: the sound plays on
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    effect->update();
    EXPECT_TRUE(effect->isSourcePlaying());
}

// ---------------------------------------------------------------- streaming

using SoundStreaming = soundtest::SoundTest;

// Plays the sound to its end with sound-thread passes; answers the seconds it took and, when
// asked, how many passes ran.
double playToEnd(QEL::JC_SOUND_MANAGER& manager, JC_SOUND& sound, int* passes = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    int count = 0;
    sound.play();
    EXPECT_TRUE(passUntil(manager, [&] { ++count; return !sound.playing(); }, 10.0));
    if (passes != nullptr) {
        *passes = count;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(SoundStreaming, RefillsUntilTheEndThenStopsAndStartsOverOnTheNextPlay) {
    // 0.98 s of 48 kHz stereo: almost four 48,000-byte chunks (a quarter of a second each), so
    // a sound cut when its decoder runs dry would lose nearly a quarter of a second.
    JC_SOUND* music = make(toneOgg(0.98, 2, 48000), false);
    ASSERT_NE(music, nullptr);

    int passes = 0;
    const double first = playToEnd(*manager, *music, &passes);
    EXPECT_GT(first, 0.92);  // the whole data played, the tail included
    EXPECT_LT(first, 1.8);
    EXPECT_FALSE(music->hasSource());
    EXPECT_EQ(gEngineCallbacks.soundSourcesInUse, 0);
    // The played time grows by the frame time with every pass that found it playing; how many
    // passes fit into the second depends on how busy the machine is.
    EXPECT_GE(music->playedTime(), 0.01f * static_cast<float>(passes - 2));

    const double again = playToEnd(*manager, *music);
    EXPECT_GT(again, 0.92);  // from the first sample again

    // Stopped part-way, it starts from the beginning too.
    music->play();
    passUntil(*manager, [] { return false; }, 0.4);
    music->stop();
    EXPECT_FALSE(music->hasSource());
    const double afterStop = playToEnd(*manager, *music);
    EXPECT_GT(afterStop, 0.92);
}

TEST_F(SoundStreaming, ASoundShorterThanOneChunkPlaysOnItsFirstPlayToo) {
    // 0.3 s of 44.1 kHz mono: 26,460 bytes, all in the first refill.
    JC_SOUND* effect = make(toneOgg(0.3), false);
    for (int play = 0; play < 2; ++play) {
        effect->play();
        bool sounded = false;
        EXPECT_TRUE(passUntil(*manager, [&] {
            ALint offset = 0;
            if (effect->hasSource()) {
                alGetSourcei(effect->source(), AL_SAMPLE_OFFSET, &offset);
            }
            sounded = sounded || offset > 0;
            return !effect->playing();
        }));
        EXPECT_TRUE(sounded) << "play " << play;
    }
}

TEST_F(SoundStreaming, ASourceThatRanDryIsStartedAgain) {
    JC_SOUND* music = make(toneOgg(1.0, 2, 48000), false);
    music->play();
    passUntil(*manager, [] { return false; }, 0.1);
    ASSERT_TRUE(music->playing());
    // The source stops as if the sound thread had been late.
    alSourceStop(music->source());
    EXPECT_TRUE(passUntil(*manager, [&] { return music->isSourcePlaying(); }, 1.0));
}

// ---------------------------------------------------------------- threads

TEST_F(SoundStreaming, LoaderMainAndSoundThreadsShareTheSounds) {
    const auto ogg = toneOgg(0.3, 2, 48000);
    JC_SOUND* music = make(ogg, false);
    std::atomic<bool> done{false};
    std::thread soundThread([&] {
        while (!done) {
            manager->refresh();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread loader([&] {
        for (int i = 0; i < 20; ++i) {
            JC_SOUND* sound = manager->createSound(const_cast<std::uint8_t*>(ogg.data()),
                                                   static_cast<std::uint32_t>(ogg.size()), 2, i % 2 == 0);
            ASSERT_NE(sound, nullptr);
            sound->play();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            EXPECT_EQ(manager->deleteSound(sound), 1);
        }
    });
    for (int i = 0; i < 40; ++i) {
        music->play();
        music->setGain(0.5f);
        music->isSourcePlaying();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (i % 7 == 0) {
            music->stop();
        }
    }
    loader.join();
    done = true;
    soundThread.join();
    EXPECT_EQ(manager->soundCount(), 1u);
    music->stop();
    EXPECT_EQ(gEngineCallbacks.soundSourcesInUse, 0);
}

// ---------------------------------------------------------------- engine seam and no device

TEST(SoundEngineSeam, TheEnginePlatformOpensRefreshesAndClosesTheManager) {
    QEL::JI_ENGINE_PLATFORM& platform = QEL::defaultEnginePlatform();
    ASSERT_EQ(platform.createSoundManager(), 1);
    ASSERT_NE(QEL::gEngineObjects.soundManager, nullptr);
    EXPECT_EQ(gEngineCallbacks.soundManager, QEL::gEngineObjects.soundManager);
    EXPECT_TRUE(QEL::gEngineObjects.soundManager->deviceOpen());
    platform.refreshSounds();
    platform.closeSoundManager();
    EXPECT_EQ(QEL::gEngineObjects.soundManager, nullptr);
    EXPECT_EQ(gEngineCallbacks.soundManager, nullptr);
    platform.refreshSounds();  // without a manager: nothing
}

// The manager keeps OpenAL's device and context under the public handle types, so that it builds
// against every OpenAL whatever its private structures are called.
static_assert(std::is_same_v<decltype(std::declval<const QEL::JC_SOUND_MANAGER&>().device()), ALCdevice*>);
static_assert(std::is_same_v<decltype(std::declval<const QEL::JC_SOUND_MANAGER&>().context()), ALCcontext*>);

TEST(SoundManagerHandles, TheOpenDeviceAndItsCurrentContextAreOpenAlsOwn) {
    QEL::JC_SOUND_MANAGER manager;
    EXPECT_EQ(manager.device(), nullptr);
    EXPECT_EQ(manager.context(), nullptr);
    ASSERT_EQ(manager.open(), 1);
    ASSERT_NE(manager.device(), nullptr);
    EXPECT_EQ(alcGetCurrentContext(), manager.context());
    EXPECT_EQ(alcGetContextsDevice(manager.context()), manager.device());
    manager.close();
    EXPECT_EQ(manager.device(), nullptr);
    EXPECT_EQ(manager.context(), nullptr);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
}

// Without any device (no backend opens one) the game runs silent: nothing plays, nothing fails.
// Runs in a fresh process, since OpenAL Soft reads its drivers once.
TEST(SoundWithoutDevice, NothingPlaysAndNothingFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            QEL::JI_ENGINE_PLATFORM& platform = QEL::defaultEnginePlatform();
            int failures = 0;
            failures += platform.createSoundManager() != -1;
            QEL::JC_SOUND_MANAGER* manager = QEL::gEngineObjects.soundManager;
            failures += manager == nullptr || manager->deviceOpen();
            const auto ogg = toneOgg(0.1);
            for (bool whole : {true, false}) {
                JC_SOUND* sound = manager->createSound(const_cast<std::uint8_t*>(ogg.data()),
                                                       static_cast<std::uint32_t>(ogg.size()), 2, whole);
                failures += sound == nullptr;
                if (sound != nullptr) {
                    failures += sound->play();
                    failures += sound->playing() || sound->hasSource();
                    platform.refreshSounds();
                    sound->setGain(0.5f);
                    sound->stop();
                    failures += manager->deleteSound(sound) != 1;
                }
            }
            failures += gEngineCallbacks.soundSourcesInUse != 0;
            platform.closeSoundManager();
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
