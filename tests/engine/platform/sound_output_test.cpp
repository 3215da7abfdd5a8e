// What a streamed sound really puts out: OpenAL Soft's wave backend writes the mix to a file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/engine_platform.h"
#include "sound_test_support.h"

namespace {

struct Wave {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<double> mono;  // the channels averaged, in -1..1
    std::vector<double> left, right;
};

std::uint32_t le32(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint16_t le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Reads 16-bit PCM from a RIFF file; a data chunk whose size was never written runs to the end.
bool readWave(const std::string& path, Wave& wave) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        return false;
    }
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        std::size_t size = le32(bytes, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            wave.channels = le16(bytes, body + 2);
            wave.rate = static_cast<int>(le32(bytes, body + 4));
            wave.bits = le16(bytes, body + 14);
        } else if (id == "data") {
            if (size == 0 || body + size > bytes.size()) {
                size = bytes.size() - body;
            }
            if (wave.bits != 16 || wave.channels < 1) {
                return false;
            }
            const std::size_t frames = size / (2 * static_cast<std::size_t>(wave.channels));
            for (std::size_t f = 0; f < frames; ++f) {
                double sum = 0;
                for (int c = 0; c < wave.channels; ++c) {
                    const auto sample = static_cast<std::int16_t>(
                        le16(bytes, body + (f * static_cast<std::size_t>(wave.channels) + static_cast<std::size_t>(c)) * 2));
                    const double value = sample / 32768.0;
                    sum += value;
                    if (c == 0) wave.left.push_back(value);
                    if (c == 1) wave.right.push_back(value);
                }
                wave.mono.push_back(sum / wave.channels);
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

double rms(const std::vector<double>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += samples[i] * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// The power of one frequency in a stretch of samples (Goertzel), normalised to an amplitude.
double toneAmplitude(const std::vector<double>& samples, std::size_t from, std::size_t to, double frequency, int rate) {
    const double w = 2.0 * M_PI * frequency / rate;
    const double k = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double s0 = samples[i] + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(to - from);
}

// Plays a one-second 1 kHz tone (amplitude 0.5) as a streamed mono sound through the wave
// backend, with the shell's sound thread refreshing it, and checks the written samples.
// Runs in a fresh process, since OpenAL Soft reads its drivers once.
TEST(SoundOutput, AStreamedToneComesOutWholeAtItsLevelAndFrequency) {
    // The child process that plays runs this body again: it finds the parent's folder.
    const char* given = std::getenv("QUELMAR_SOUND_OUTPUT_DIR");
    const std::filesystem::path folder =
        given != nullptr ? std::filesystem::path(given)
                         : std::filesystem::temp_directory_path() / ("quelmar_sound_" + std::to_string(::getpid()));
    setenv("QUELMAR_SOUND_OUTPUT_DIR", folder.c_str(), 1);
    std::filesystem::create_directories(folder);
    const std::string wavePath = (folder / "out.wav").string();
    const std::string confPath = (folder / "alsoft.conf").string();
    {
        std::ofstream conf(confPath);
        conf << "[general]\nchannels=stereo\nsample-type=int16\nfrequency=44100\nhrtf=false\n"
                "[wave]\nfile=" << wavePath << "\n";
    }

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "wave", 1);
            setenv("ALSOFT_CONF", confPath.c_str(), 1);
            QEL::gEngineCallbacks.frameTime = 0.016f;
            // The engine's own sound manager and sound thread, as start-up and the loop make them.
            QEL::JI_ENGINE_PLATFORM& platform = QEL::defaultEnginePlatform();
            if (platform.createSoundManager() != 1) std::_Exit(2);
            QEL::JC_SOUND_MANAGER* manager = QEL::gEngineObjects.soundManager;
            const auto ogg = soundtest::toneOgg(1.0, 1, 44100, 1000.0, 0.5);
            QEL::JC_SOUND* sound = manager->createSound(const_cast<std::uint8_t*>(ogg.data()),
                                                        static_cast<std::uint32_t>(ogg.size()), 2, false);
            if (sound == nullptr) std::_Exit(3);
            QEL::JS_THREAD* soundThread = QEL::startThread(&QEL::soundThreadMain, 0);
            sound->play();
            // The device plays in real time; a loaded machine may stretch that several times.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (sound->playing() && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            const bool ended = !sound->playing();
            soundThread->remove();  // asks it to stop and joins it
            manager->deleteSound(sound);
            platform.closeSoundManager();  // closing the device completes the file
            std::_Exit(ended ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");

    Wave wave;
    ASSERT_TRUE(readWave(wavePath, wave));
    ASSERT_EQ(wave.rate, 44100);
    ASSERT_EQ(wave.channels, 2);

    // The stretch where the tone sounds.
    std::size_t first = wave.mono.size(), last = 0;
    for (std::size_t i = 0; i < wave.mono.size(); ++i) {
        if (std::abs(wave.mono[i]) > 0.02) {
            first = std::min(first, i);
            last = i;
        }
    }
    ASSERT_LT(first, last);
    const double seconds = static_cast<double>(last - first) / wave.rate;
    EXPECT_NEAR(seconds, 1.0, 0.05) << "the whole tone plays, its tail included";

    // Its middle: a 1 kHz sine, centred. The listener stands a little away from the sources and
    // its orientation has no "up", so a mono sound comes out equally on both sides, about 12 dB
    // down (amplitude about 0.125 of the 0.5 in the data).
    const std::size_t from = first + static_cast<std::size_t>(0.1 * wave.rate);
    const std::size_t to = last - static_cast<std::size_t>(0.1 * wave.rate);
    const double level = rms(wave.mono, from, to);
    const double tone = toneAmplitude(wave.mono, from, to, 1000.0, wave.rate);
    const double beside = toneAmplitude(wave.mono, from, to, 700.0, wave.rate);
    std::printf("tone: %.3f s, rms %.4f, 1 kHz amplitude %.4f, 700 Hz %.4f, left rms %.4f, right rms %.4f\n", seconds,
                level, tone, beside, rms(wave.left, from, to), rms(wave.right, from, to));
    EXPECT_GT(tone, 0.1);
    EXPECT_LT(tone, 0.55);
    EXPECT_NEAR(level, tone / std::sqrt(2.0), 0.02) << "nothing but the tone";
    EXPECT_LT(beside, tone / 50);
    EXPECT_NEAR(rms(wave.left, from, to), rms(wave.right, from, to), 0.02) << "a mono sound plays centred";

    std::filesystem::remove_all(folder);
}

}  // namespace
