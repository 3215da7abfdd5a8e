#pragma once
// A small synthesiser for the game's sounds and music. A recipe is a text file of lines:
//
//   rate 44100 | channels 1 or 2 | length SECONDS | gain G | reverb MIX ROOM
//   note  T INSTRUMENT PITCH DURATION VELOCITY [PAN]
//   chord T INSTRUMENT DURATION VELOCITY PITCH...
//   seq   T STEP INSTRUMENT VELOCITY PAN TOKEN...      (a token is a pitch, "PITCH:STEPS" or "-")
//   walk  T0 T1 STEP INSTRUMENT VELOCITY PAN SEED REST_PERCENT PITCH...
//
// PITCH is a note name (C4, F#3, Bb5) or a frequency in Hz; times are seconds; a walk wanders
// through the given pitches one neighbour at a time, resting now and then. Instruments: pluck
// (a plucked string), bell, pad, drop (a falling water drop), click (a dry tap), brush (soft
// noise), thud (a low muted knock). Lines starting with ';' are comments.

#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct SoundRecipe;

struct RenderedSound {
    int rate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, within -1..1
};

RenderedSound renderRecipe(std::string_view recipe, const std::string& origin);

// Frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb2", or a plain number of Hz.
double pitchOf(const std::string& token);

// Ogg Vorbis of the sound at the given quality (-0.1 to 1.0).
std::string encodeOggVorbis(const RenderedSound& sound, float quality);

}  // namespace tools
