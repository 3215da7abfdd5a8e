/*
 * Turns a text recipe into a sound and encodes it as Ogg Vorbis. parseRecipe reads the recipe into
 * a Mix of settings and Notes, giving each note the next seed in file order. renderRecipe renders
 * each note into its own mono buffer with renderNote, sums the buffers into one or two channels
 * with panning, runs addReverb on each channel, trims the silent tail when no length is set, and
 * then applies gain, fades and a tanh limit to produce interleaved samples. encodeOggVorbis feeds
 * those samples to libvorbis and gathers the Ogg pages into a string.
 */
#include "tools/sounds/synth.h"

#include "tools/common/files.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

namespace tools {

namespace {

constexpr double pi = 3.14159265358979323846;

// Times are in seconds and frequency is in hertz. Pan runs from -1 to 1 and is clamped when
// mixing. The seed drives the noise of each note.
struct Note {
    double start = 0, duration = 0, frequency = 0, velocity = 0, pan = 0;
    std::string instrument;
    unsigned seed = 0;
};

// A length of zero or less means the length comes from the notes, and the tail is trimmed once it
// falls silent.
struct Mix {
    int rate = 44100;
    int channels = 1;
    double length = 0;
    double gain = 1.0;
    double reverbMix = 0, reverbRoom = 0.5;
    std::vector<Note> notes;
};

// strtod must consume the whole token, so "1.5x" throws. The empty check is needed because an
// empty token leaves end on its terminator.
double parseNumber(const std::string& token, const std::string& where) {
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    if (token.empty() || *end != '\0') throw ToolError(where + ": \"" + token + "\" is not a number");
    return value;
}

// Renders one note into a mono buffer (starting at the note's start), tail included.
std::vector<float> renderNote(const Note& note, int rate) {
    // Seeding from the note makes the same recipe render the same noise every time.
    std::mt19937 random(note.seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const double f = note.frequency;
    const double v = note.velocity;
    // Converts a time to a sample count, treating negative times as zero. For example, 0.5 s at
    // 44100 Hz gives 22050.
    const auto seconds = [rate](double s) { return static_cast<std::size_t>(std::max(0.0, s) * rate); };
    std::vector<float> out;

    if (note.instrument == "pluck") {
        // Karplus-Strong: a burst of soft noise circulating through a damped delay line.
        const std::size_t period = std::max<std::size_t>(2, static_cast<std::size_t>(rate / f + 0.5));
        std::vector<double> line(period);
        double previous = 0;
        for (double& sample : line) {
            previous = 0.5 * previous + 0.5 * noise(random);  // softened attack
            sample = previous;
        }
        const double ring = note.duration + 1.5;
        // Each stored sample passes through damping once per period, which happens f times a
        // second. The sound therefore falls to 0.001 of its level after max(0.3, duration + 1)
        // seconds, on top of the loss from averaging.
        const double damping = std::pow(0.001, 1.0 / (std::max(0.3, note.duration + 1.0) * f));
        out.resize(seconds(ring));
        std::size_t at = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::size_t next = (at + 1) % period;
            const double sample = line[at];
            line[at] = damping * 0.5 * (line[at] + line[next]);
            at = next;
            // The level stays full until duration + 1 s, then falls linearly to zero over the last
            // 0.5 s of the buffer.
            const double release = i < seconds(note.duration + 1.0) ? 1.0 : std::max(0.0, 1.0 - (static_cast<double>(i) / rate - note.duration - 1.0) / 0.5);
            out[i] = static_cast<float>(0.6 * v * sample * release);
        }
    } else if (note.instrument == "bell") {
        // These are the frequency ratios and levels of five partials. Partial p decays with time
        // constant decay/(1 + 1.5p), so higher partials die sooner. The buffer lasts three decay
        // times, for example 2.4 s when decay is 0.8.
        const double ratios[] = {1.0, 2.0, 2.76, 5.40, 8.93};
        const double levels[] = {1.0, 0.35, 0.45, 0.18, 0.08};
        const double decay = std::max(0.8, note.duration);
        out.resize(seconds(decay * 3.0));
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            double sample = 0;
            for (int p = 0; p < 5; ++p) {
                sample += levels[p] * std::exp(-t * (1.0 + p * 1.5) / decay) * std::sin(2 * pi * f * ratios[p] * t);
            }
            // A 4 ms linear attack avoids a click at the onset.
            const double attack = std::min(1.0, t / 0.004);
            out[i] = static_cast<float>(0.3 * v * attack * sample);
        }
    } else if (note.instrument == "pad") {
        // The attack is 40% of the duration, capped at 1.5 s. After the duration, the envelope
        // releases linearly over 2 s.
        const double attack = std::min(1.5, note.duration * 0.4), release = 2.0;
        out.resize(seconds(note.duration + release));
        double low = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            double envelope = std::min(1.0, t / attack);
            if (t > note.duration) envelope *= std::max(0.0, 1.0 - (t - note.duration) / release);
            double sample = 0;
            for (double detune : {-0.004, 0.0, 0.005}) {
                // The phase is measured in cycles. 1 - 4|phase - 0.5| gives -1 at phase 0 and 1 at
                // phase 0.5.
                const double phase = std::fmod(f * (1.0 + detune) * t, 1.0);
                sample += 1.0 - 4.0 * std::abs(phase - 0.5);  // triangle
            }
            // A one-pole low-pass with coefficient 0.08 smooths the average of the three detuned
            // triangles.
            low += 0.08 * (sample / 3.0 - low);
            out[i] = static_cast<float>(0.35 * v * envelope * low);
        }
    } else if (note.instrument == "drop") {
        out.resize(seconds(note.duration + 0.05));
        double phase = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            // The pitch starts at 2.2·f and glides down towards f with a 12 ms time constant.
            // Because the frequency changes, the phase is accumulated rather than computed from t.
            const double frequency = f * (1.0 + 1.2 * std::exp(-t / 0.012));
            phase += 2 * pi * frequency / rate;
            // The envelope has a 2 ms attack and then decays with a time constant of 35% of the
            // duration.
            const double envelope = std::min(1.0, t / 0.002) * std::exp(-t / (note.duration * 0.35));
            out[i] = static_cast<float>(0.7 * v * envelope * std::sin(phase));
        }
    } else if (note.instrument == "click" || note.instrument == "brush") {
        // Noise through a band filter around the pitch; a click is short and dry, a brush swells.
        const bool click = note.instrument == "click";
        out.resize(seconds(note.duration + (click ? 0.01 : 0.2)));
        // This is the coefficient of a one-pole filter near the pitch, kept below 1. For example,
        // 1000 Hz at 44100 Hz gives about 0.142.
        const double cutoff = std::min(0.99, 2 * pi * f / rate);
        double low = 0, lower = 0, tone = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            double envelope;
            if (click) {
                envelope = std::min(1.0, t / 0.0008) * std::exp(-t / (note.duration * 0.25));
            } else {
                // The brush swells as sin², rising and falling over the duration. With x clamped
                // at 1, it is silent for the extra 0.2 s.
                const double x = std::min(1.0, t / std::max(0.01, note.duration));
                envelope = std::sin(pi * x) * std::sin(pi * x);
            }
            // low follows the noise at the cutoff coefficient, and lower follows low at a quarter
            // of that coefficient. Their difference keeps a band around the pitch.
            low += cutoff * (noise(random) - low);
            lower += cutoff * 0.25 * (low - lower);
            // A click also gets a sine one octave below f, which fades with a 10 ms time constant.
            tone = click ? std::sin(2 * pi * f * 0.5 * t) * std::exp(-t / 0.01) : 0.0;
            out[i] = static_cast<float>(v * envelope * ((low - lower) * (click ? 2.2 : 1.6) + 0.5 * tone));
        }
    } else if (note.instrument == "thud") {
        out.resize(seconds(note.duration + 0.05));
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double envelope = std::min(1.0, t / 0.003) * std::exp(-t / (note.duration * 0.3));
            // A partial at 1.06·f beats against the fundamental, giving the thud a rough body.
            const double sample = std::sin(2 * pi * f * t) + 0.6 * std::sin(2 * pi * f * 1.06 * t) +
                                  0.2 * std::sin(2 * pi * f * 2.01 * t);
            out[i] = static_cast<float>(0.45 * v * envelope * sample);
        }
    } else {
        // The notes have already been parsed, so this error carries no recipe location.
        throw ToolError("unknown instrument \"" + note.instrument + "\"");
    }
    return out;
}

// A small Schroeder reverb: four damped combs in parallel, then two all-passes.
void addReverb(std::vector<float>& channel, int rate, double mix, double room, int channelIndex) {
    // A mix of zero or less leaves the channel untouched.
    if (mix <= 0) return;
    // Channel 1 has every delay lengthened by 23 samples, so the left and right reverb differ.
    const int spread = channelIndex * 23;
    const int combLengths[] = {1116, 1188, 1277, 1356};
    const int allpassLengths[] = {556, 441};
    // The delay lengths are given for 44100 Hz and scaled to the rate. For example, the comb of
    // length 1116 becomes 1214 samples at 48000 Hz.
    const double scale = rate / 44100.0;
    std::vector<double> wet(channel.size(), 0.0);
    for (int length : combLengths) {
        std::vector<double> buffer(static_cast<std::size_t>((length + spread) * scale), 0.0);
        std::size_t at = 0;
        double filter = 0;
        for (std::size_t i = 0; i < channel.size(); ++i) {
            const double out = buffer[at];
            // A low-pass in the feedback loop damps the high frequencies of each echo.
            filter = 0.7 * out + 0.3 * filter;
            // The feedback grows with room: a room of 0.5 gives 0.84.
            buffer[at] = channel[i] * 0.25 + filter * (0.7 + 0.28 * room);
            at = (at + 1) % buffer.size();
            wet[i] += out;
        }
    }
    for (int length : allpassLengths) {
        std::vector<double> buffer(static_cast<std::size_t>((length + spread) * scale), 0.0);
        std::size_t at = 0;
        for (double& sample : wet) {
            const double delayed = buffer[at];
            // An all-pass with gain 0.5 thickens the comb echoes.
            buffer[at] = sample + delayed * 0.5;
            sample = delayed - sample;
            at = (at + 1) % buffer.size();
        }
    }
    for (std::size_t i = 0; i < channel.size(); ++i) {
        // A mix of 1 gives half dry and half wet sound. A mix of 0.4 gives 0.8 dry plus 0.2 wet.
        channel[i] = static_cast<float>(channel[i] * (1.0 - mix * 0.5) + wet[i] * mix * 0.5);
    }
}

// Each line is trimmed and split on whitespace. Setting words overwrite earlier values, and note
// words append notes. Seeds start at 1 and grow by one for each note.
Mix parseRecipe(std::string_view text, const std::string& origin) {
    Mix mix;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNumber = 0;
    unsigned seed = 1;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string where = origin + ":" + std::to_string(lineNumber);
        std::istringstream words{std::string(trim(line))};
        std::vector<std::string> t;
        for (std::string word; words >> word;) t.push_back(word);
        // Blank lines are skipped, as are lines whose first word starts with ';'.
        if (t.empty() || t[0][0] == ';') continue;
        auto need = [&](std::size_t count) {
            if (t.size() < count) throw ToolError(where + ": \"" + t[0] + "\" needs more values");
        };
        auto number = [&](std::size_t i) { return parseNumber(t[i], where); };
        auto pitch = [&](const std::string& token) {
            try {
                return pitchOf(token);
            } catch (const ToolError& error) {
                throw ToolError(where + ": " + error.what());
            }
        };
        const std::string& word = t[0];
        if (word == "rate") {
            need(2);
            mix.rate = static_cast<int>(number(1));
        } else if (word == "channels") {
            need(2);
            mix.channels = static_cast<int>(number(1));
            if (mix.channels != 1 && mix.channels != 2) throw ToolError(where + ": 1 or 2 channels");
        } else if (word == "length") {
            need(2);
            mix.length = number(1);
        } else if (word == "gain") {
            need(2);
            mix.gain = number(1);
        } else if (word == "reverb") {
            need(3);
            mix.reverbMix = number(1);
            mix.reverbRoom = number(2);
        } else if (word == "note") {
            need(6);
            // The form is note START INSTRUMENT PITCH DURATION VELOCITY [PAN], with pan defaulting
            // to centre.
            mix.notes.push_back({number(1), number(4), pitch(t[3]), number(5), t.size() > 6 ? number(6) : 0.0, t[2], seed++});
        } else if (word == "chord") {
            // The form is chord START INSTRUMENT DURATION VELOCITY PITCH…, and every pitch is
            // centred. need(6) ensures at least one pitch.
            need(6);
            for (std::size_t i = 5; i < t.size(); ++i) {
                mix.notes.push_back({number(1), number(3), pitch(t[i]), number(4), 0.0, t[2], seed++});
            }
        } else if (word == "seq") {
            // The form is seq START STEP INSTRUMENT VELOCITY PAN TOKEN…, where "-" rests and ":n"
            // lasts n steps. For example, start 0, step 0.25 and the tokens C4 -:2 E4 put C4 at 0
            // and E4 at 0.75.
            need(7);
            double at = number(1);
            const double step = number(2);
            for (std::size_t i = 6; i < t.size(); ++i) {
                std::string token = t[i];
                double steps = 1;
                if (const std::size_t colon = token.find(':'); colon != std::string::npos) {
                    steps = parseNumber(token.substr(colon + 1), where);
                    token.resize(colon);
                }
                if (token != "-") mix.notes.push_back({at, step * steps, pitch(token), number(4), number(5), t[3], seed++});
                at += step * steps;
            }
        } else if (word == "walk") {
            // The scale pitches start at the eleventh word. The random generator is seeded from
            // the eighth word, so the walk repeats exactly. The ninth word is the chance of a rest
            // in percent.
            need(11);
            std::vector<double> scale;
            for (std::size_t i = 10; i < t.size(); ++i) scale.push_back(pitch(t[i]));
            std::mt19937 random(static_cast<unsigned>(number(7)));
            const double rest = number(8) / 100.0;
            // The walk starts mid-scale and moves by -2 to 2 degrees each step, clamped to the
            // scale's ends.
            std::size_t position = scale.size() / 2;
            // A step skipped as a rest still advances the time.
            for (double at = number(1); at < number(2); at += number(3)) {
                if (std::uniform_real_distribution<double>(0, 1)(random) < rest) continue;
                const int move = static_cast<int>(random() % 5) - 2;  // -2..2 steps
                position = static_cast<std::size_t>(std::clamp<long>(static_cast<long>(position) + move, 0,
                                                                     static_cast<long>(scale.size()) - 1));
                const double velocity = number(5) * (0.75 + 0.25 * std::uniform_real_distribution<double>(0, 1)(random));
                // Each note lasts two steps, so neighbouring notes overlap. Its velocity is
                // 75–100% of the given value.
                mix.notes.push_back({at, number(3) * 2, scale[position], velocity, number(6), t[4], seed++});
            }
        } else {
            throw ToolError(where + ": unknown word \"" + word + "\"");
        }
    }
    // A recipe with no notes is rejected.
    if (mix.notes.empty()) throw ToolError(origin + ": no note");
    return mix;
}

}  // namespace

// Accepts a note letter, an optional # or b, and an octave number, with A4 at 440 Hz. For example,
// C5 gives -9 + 12 = 3 semitones, which is about 523.25 Hz. Any other token must be a positive
// number of hertz.
double pitchOf(const std::string& token) {
    static const std::map<char, int> semitones = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                                  {'G', -2}, {'A', 0},  {'B', 2}};
    if (!token.empty() && semitones.count(token[0])) {
        int semitone = semitones.at(token[0]);
        std::size_t at = 1;
        if (at < token.size() && token[at] == '#') {
            ++semitone;
            ++at;
        } else if (at < token.size() && token[at] == 'b') {
            --semitone;
            ++at;
        }
        char* end = nullptr;
        const long octave = std::strtol(token.c_str() + at, &end, 10);
        // The octave must fill the rest of the token. "A", "A#" and "A4x" fall through to the
        // hertz parse, which rejects them.
        if (at < token.size() && *end == '\0') return 440.0 * std::pow(2.0, (semitone + 12 * (octave - 4)) / 12.0);
    }
    char* end = nullptr;
    const double hertz = std::strtod(token.c_str(), &end);
    if (token.empty() || *end != '\0' || hertz <= 0) throw ToolError("\"" + token + "\" is not a pitch");
    return hertz;
}

RenderedSound renderRecipe(std::string_view recipe, const std::string& origin) {
    const Mix mix = parseRecipe(recipe, origin);
    RenderedSound sound;
    sound.rate = mix.rate;
    sound.channels = mix.channels;

    std::vector<std::vector<float>> rendered;
    double end = mix.length;
    for (const Note& note : mix.notes) {
        rendered.push_back(renderNote(note, mix.rate));
        // Without a fixed length, the sound ends where the last note's tail ends.
        if (mix.length <= 0) end = std::max(end, note.start + static_cast<double>(rendered.back().size()) / mix.rate);
    }
    // This adds a second of room for the reverb tail, which is trimmed later.
    if (mix.reverbMix > 0 && mix.length <= 0) end += 1.0;
    std::size_t frames = static_cast<std::size_t>(end * mix.rate);
    std::vector<std::vector<float>> channels(static_cast<std::size_t>(mix.channels), std::vector<float>(frames, 0.0f));
    for (std::size_t n = 0; n < mix.notes.size(); ++n) {
        const Note& note = mix.notes[n];
        const std::size_t start = static_cast<std::size_t>(note.start * mix.rate);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            // Equal-power panning; a mono mix ignores the pan.
            const double angle = (std::clamp(note.pan, -1.0, 1.0) + 1.0) * pi / 4.0;
            const double level = mix.channels == 1 ? 1.0 : (c == 0 ? std::cos(angle) : std::sin(angle)) * std::sqrt(2.0);
            // Samples beyond frames are dropped, so a fixed length cuts notes short.
            for (std::size_t i = 0; i < rendered[n].size() && start + i < frames; ++i) {
                channels[c][start + i] += static_cast<float>(rendered[n][i] * level);
            }
        }
    }
    for (std::size_t c = 0; c < channels.size(); ++c) {
        addReverb(channels[c], mix.rate, mix.reverbMix, mix.reverbRoom, static_cast<int>(c));
    }

    // Without a fixed length the sound ends where its tail falls below hearing.
    if (mix.length <= 0) {
        std::size_t last = 0;
        for (const std::vector<float>& channel : channels) {
            // Each channel is scanned backwards only down to the end found so far, so last ends up
            // as the latest audible frame of any channel.
            for (std::size_t i = frames; i-- > last;) {
                if (std::abs(channel[i] * mix.gain) > 0.002) {
                    last = i + 1;
                    break;
                }
            }
        }
        // At least one frame is kept, so the fades and the encoder never see an empty sound.
        frames = std::max<std::size_t>(last, 1);
    }

    // Gain, a short fade at both ends against clicks, and a soft limit.
    const std::size_t fade = std::min<std::size_t>(frames / 2, static_cast<std::size_t>(mix.rate * 0.005));
    // A fixed length fades out over up to 2 s. Otherwise the fade-out matches the fade-in.
    const std::size_t fadeOut = mix.length > 0 ? std::min<std::size_t>(frames / 2, static_cast<std::size_t>(mix.rate * 2.0)) : fade;
    sound.samples.resize(frames * channels.size());
    for (std::size_t i = 0; i < frames; ++i) {
        double envelope = 1.0;
        if (i < fade) envelope = static_cast<double>(i) / fade;
        if (frames - i <= fadeOut) envelope = std::min(envelope, static_cast<double>(frames - i) / fadeOut);
        for (std::size_t c = 0; c < channels.size(); ++c) {
            // Samples are interleaved, so frame i of channel c lands at i·channels + c. tanh
            // limits them softly to between -1 and 1.
            sound.samples[i * channels.size() + c] =
                static_cast<float>(std::tanh(channels[c][i] * mix.gain) * envelope);
        }
    }
    return sound;
}

std::string encodeOggVorbis(const RenderedSound& sound, float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Quality is the VBR quality of libvorbis. Any channel count and rate it refuses end the
    // encode here.
    if (vorbis_encode_init_vbr(&info, sound.channels, sound.rate, quality) != 0) {
        vorbis_info_clear(&info);
        throw ToolError("the Vorbis encoder does not accept this format");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "quelmar sndsynth");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5157);  // a fixed serial number keeps the files reproducible

    std::string out;
    ogg_page page;
    ogg_packet packet;
    auto writePages = [&](bool flush) {
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
        }
    };
    {
        ogg_packet header, headerComment, headerCode;
        // The three Vorbis header packets must come first. Flushing puts them on their own pages
        // before the audio.
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        writePages(true);
    }
    const std::size_t frames = sound.samples.size() / static_cast<std::size_t>(sound.channels);
    const std::size_t chunk = 1024;
    // Frames are copied 1024 at a time into the encoder's per-channel buffers. A final pass with
    // count 0 drains the remaining blocks before the loop breaks.
    for (std::size_t at = 0;; at += chunk) {
        const std::size_t count = at < frames ? std::min(chunk, frames - at) : 0;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i) {
                for (int c = 0; c < sound.channels; ++c) {
                    buffer[c][i] = sound.samples[(at + i) * static_cast<std::size_t>(sound.channels) + static_cast<std::size_t>(c)];
                }
            }
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));  // 0 marks the end of the stream
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                writePages(false);
            }
        }
        if (count == 0) break;
    }
    // This writes the last partly filled page.
    writePages(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace tools
