/*
 * Tests the sound tools. Note names map to equal-tempered pitches, and a text recipe renders to
 * samples within [-1, 1] or throws on bad lines. The Ogg Vorbis encoder's output is decoded back
 * through libvorbisfile, reading from memory, and must keep the same channel count, rate and
 * length.
 */
#include "tools/common/files.h"
#include "tools/sounds/synth.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

TEST(Synth, NoteNamesAreEqualTemperedAroundA4) {
    EXPECT_DOUBLE_EQ(tools::pitchOf("A4"), 440.0);
    EXPECT_NEAR(tools::pitchOf("C4"), 261.626, 0.001);
    EXPECT_NEAR(tools::pitchOf("C#5"), tools::pitchOf("Db5"), 1e-9);
    // A plain number is taken as a frequency in hertz; a negative number or an unknown letter such
    // as H throws.
    EXPECT_DOUBLE_EQ(tools::pitchOf("1800"), 1800.0);
    EXPECT_THROW(tools::pitchOf("H2"), tools::ToolError);
    EXPECT_THROW(tools::pitchOf("-3"), tools::ToolError);
}

TEST(Synth, RecipesRenderWithinRangeAndReportTheirMistakes) {
    const tools::RenderedSound sound = tools::renderRecipe(
        "channels 2\nlength 1.5\nreverb 0.3 0.5\nseq 0 0.1 pluck 0.8 -0.5 D4 - A4:2\nnote 0.2 bell E5 0.5 0.5 0.5\n", "test");
    EXPECT_EQ(sound.channels, 2);
    // 1.5 s at 44100 Hz is 66150 frames; with two channels the buffer holds 132300 samples, two
    // per frame.
    EXPECT_EQ(sound.samples.size(), static_cast<std::size_t>(1.5 * 44100) * 2);
    float peak = 0;
    for (float sample : sound.samples) peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);

    // Each recipe fails for its own reason: an unknown instrument, a note short of arguments, an
    // unsupported channel count, and lines starting with rate or tempo.
    for (const char* bad : {"note 0 kazoo A4 1 1\n", "note 0 pluck A4\n", "channels 3\nnote 0 bell A4 1 1\n",
                            "rate 44100\n", "tempo 90\n"}) {
        EXPECT_THROW(tools::renderRecipe(bad, "bad"), tools::ToolError) << bad;
    }
}

// Read cursor for libvorbisfile's callbacks: data points at the encoded string owned by the test,
// and at is the next byte to read.
struct Memory {
    const std::string* data;
    std::size_t at = 0;
};

TEST(Synth, EncodesOggVorbisThatDecodesToTheSameLength) {
    const tools::RenderedSound sound = tools::renderRecipe("channels 1\nlength 0.5\nnote 0 drop 600 0.3 0.8\n", "test");
    const std::string ogg = tools::encodeOggVorbis(sound, 0.5f);
    ASSERT_EQ(ogg.substr(0, 4), "OggS");

    Memory memory{&ogg};
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
        Memory* m = static_cast<Memory*>(source);
        // Reads at most what remains, so the final calls return a short count and then zero, as
        // fread does at end of stream.
        const std::size_t bytes = std::min(size * count, m->data->size() - m->at);
        std::memcpy(out, m->data->data() + m->at, bytes);
        m->at += bytes;
        // The count is in whole items of the requested size, as fread reports it.
        return bytes / size;
    };
    callbacks.seek_func = [](void* source, ogg_int64_t offset, int whence) -> int {
        Memory* m = static_cast<Memory*>(source);
        const auto base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at)
                                                                      : static_cast<ogg_int64_t>(m->data->size());
        // Clamps the target to [0, size], so a seek past either end never leaves the cursor
        // outside the string.
        m->at = static_cast<std::size_t>(std::clamp<ogg_int64_t>(base + offset, 0, static_cast<ogg_int64_t>(m->data->size())));
        return 0;
    };
    callbacks.tell_func = [](void* source) -> long { return static_cast<long>(static_cast<Memory*>(source)->at); };
    OggVorbis_File file;
    ASSERT_EQ(ov_open_callbacks(&memory, &file, nullptr, 0, callbacks), 0);
    EXPECT_EQ(ov_info(&file, -1)->channels, 1);
    EXPECT_EQ(ov_info(&file, -1)->rate, 44100);
    // ov_pcm_total counts frames; with one channel that equals the number of samples.
    EXPECT_EQ(ov_pcm_total(&file, -1), static_cast<ogg_int64_t>(sound.samples.size()));
    ov_clear(&file);
}

}  // namespace
