#pragma once
// Fixtures of the sound tests: Ogg Vorbis tones made with the content synthesiser's encoder, and
// a sound manager on OpenAL Soft's device of the environment (the null backend in the suite).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/sound_manager.h"
#include "tools/sounds/synth.h"

namespace soundtest {

// A sine tone as Ogg Vorbis bytes.
inline std::vector<std::uint8_t> toneOgg(double seconds, int channels = 1, int rate = 44100,
                                         double frequency = 1000.0, double amplitude = 0.5) {
    tools::RenderedSound sound;
    sound.rate = rate;
    sound.channels = channels;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    sound.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) {
            sound.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(value);
        }
    }
    const std::string ogg = tools::encodeOggVorbis(sound, 0.5f);
    return std::vector<std::uint8_t>(ogg.begin(), ogg.end());
}

// Polls the condition every 10 ms, running one sound-thread pass before each look, until it holds
// or the time runs out; answers whether it held.
inline bool passUntil(QEL::JC_SOUND_MANAGER& manager, const std::function<bool()>& condition,
                      double seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        manager.refresh();
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A manager with its device open, frame time 10 ms, and the sounds the test made from bytes it
// keeps until the sounds are deleted.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        QEL::gEngineCallbacks.frameTime = 0.01f;
        QEL::gEngineCallbacks.soundSourcesInUse = 0;
        manager = new QEL::JC_SOUND_MANAGER;
        ASSERT_EQ(manager->open(), 1) << "OpenAL Soft must open a device (ALSOFT_DRIVERS=null)";
    }

    void TearDown() override {
        for (QEL::JC_SOUND* sound : sounds) {
            manager->deleteSound(sound);
        }
        EXPECT_EQ(QEL::gEngineCallbacks.soundSourcesInUse, 0);
        delete manager;
        EXPECT_EQ(QEL::gEngineCallbacks.soundManager, nullptr);
        QEL::gEngineCallbacks.soundSourcesInUse = 0;
        QEL::gEngineCallbacks.frameTime = 0.0f;
    }

    QEL::JC_SOUND* make(const std::vector<std::uint8_t>& ogg, bool whole) {
        bytes.push_back(ogg);
        QEL::JC_SOUND* sound = manager->createSound(bytes.back().data(), static_cast<std::uint32_t>(ogg.size()),
                                                    2, whole);
        if (sound != nullptr) {
            sounds.push_back(sound);
        }
        return sound;
    }

    QEL::JC_SOUND_MANAGER* manager = nullptr;
    std::vector<QEL::JC_SOUND*> sounds;
    std::deque<std::vector<std::uint8_t>> bytes;  // stays put while sounds read it
};

}  // namespace soundtest
