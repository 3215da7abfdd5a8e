#pragma once
// The sound manager and its sounds, on OpenAL with Ogg Vorbis decoded from memory.
//
// A sound is Ogg Vorbis data held in memory and decoded either whole into one buffer when it is
// opened (short effects) or streamed through two queued buffers of 48,000 bytes that the sound
// thread refills (music). At most 16 sources exist at once: a sound takes one when it starts and
// gives it back when it stops. Slot 23 of the engine table counts the sources in use.
//
// The sound lock: one process-wide re-entrant lock, created during static initialisation. Every
// change of the sound list, opening, playing, stopping, setting a gain, every query of a
// sound's source and every pass of the sound thread take it, so the sound thread, the main
// thread and the loader thread never meet inside OpenAL objects or the list.

// OpenAL's public handle types, ALCdevice and ALCcontext.
#include <AL/alc.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/os/lock.h"

struct OggVorbis_File;

namespace QEL {

// The process-wide sound lock.
os::RecursiveLock& soundLock();

// The data a sound decodes: the reader behind the Vorbis callbacks.
struct JS_MEMORY_READER {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    std::int64_t position = 0;
};

// One Ogg Vorbis sound decoded from bytes in memory. The sound reads the bytes it was opened
// from but never frees them: they belong to the repository descriptor that made it, which frees
// them only after the sound has been deleted.
class JC_SOUND {
public:
    static constexpr std::uint32_t kStreamBufferBytes = 48000;
    static constexpr std::int32_t kMaxSources = 16;
    // OpenAL formats.
    static constexpr std::int32_t kFormatMono16 = 0x1101;
    static constexpr std::int32_t kFormatStereo16 = 0x1103;

    JC_SOUND();
    ~JC_SOUND();
    JC_SOUND(const JC_SOUND&) = delete;
    JC_SOUND& operator=(const JC_SOUND&) = delete;

    // Opens the data as Ogg Vorbis: 1, or -112 when it is not. A whole sound is decoded into its
    // buffer now (when a context is current).
    std::int32_t open(std::uint8_t* data, std::uint32_t byteCount, std::int32_t bufferCount, bool whole);

    // True only when the sound was playing already. Otherwise it takes a free source (none when
    // 16 are in use: the sound stays idle) and starts; without a context nothing happens.
    bool play();
    // Rewinds to the first sample and gives the source (and a streamed sound's buffers) back.
    void stop();
    // One step of the sound thread: refills a streamed sound's processed buffer; a sound whose
    // data has played out stops.
    void update();
    // The sound holds a source, is playing and the source is in the playing state.
    bool isSourcePlaying();
    // Starts a playing streamed sound again when its source ran dry while data remain.
    void restartIfStarved();
    // Decodes into the PCM buffer until it is full or the stream ends and uploads the bytes to
    // the buffer: the byte count (0 at the end of the stream), or the decoder's negative error.
    std::int32_t fillBuffer(std::uint32_t buffer);
    // Reads the OpenAL error; when there is one the sound stops and the answer is true.
    bool checkError();

    // Sets the gain of the sound's source; nothing when the sound holds no source.
    void setGain(float gain);
    // Whether the sound currently holds a source.
    bool hasSource();
    // The length of the decoded stream in seconds; 0 without one.
    double length();

    std::uint8_t* data() const { return data_; }
    std::uint32_t dataSize() const { return reader_.size; }
    std::int32_t bufferCount() const { return bufferCount_; }
    std::int32_t format() const { return format_; }
    std::int32_t rate() const { return rate_; }
    std::uint32_t pcmBufferSize() const { return pcmBufferSize_; }
    bool decodesWhole() const { return whole_; }
    bool playing();
    std::uint32_t source();
    float playedTime();

    // libvorbisfile's callbacks over a JS_MEMORY_READER.
    // Copies size x count bytes from the read position, cut at the end of the data; answers the
    // bytes copied.
    static std::size_t memoryRead(void* destination, std::size_t size, std::size_t count, void* reader);
    // SEEK_SET, SEEK_CUR and SEEK_END as fseek does (a position before the start fails); -1 for
    // any other origin.
    static int memorySeek(void* reader, std::int64_t offset, int origin);
    static long memoryTell(void* reader);

private:
    void deleteSource();
    void deleteBuffers();

    std::uint32_t pcmBufferSize_ = 0;
    OggVorbis_File* file_ = nullptr;
    std::int32_t bufferCount_ = 0;
    std::vector<std::uint8_t> pcm_;
    std::uint8_t* data_ = nullptr;
    JS_MEMORY_READER reader_;
    std::int32_t format_ = kFormatStereo16;
    std::uint32_t source_ = 0;
    std::uint32_t buffers_[2] = {0, 0};
    bool haveBuffers_ = false;
    std::int32_t rate_ = 0;
    float playedTime_ = 0.0f;
    bool whole_ = false;
    bool playing_ = false;
    // A streamed sound whose decoder has run dry: its source plays out what is queued and then
    // the sound stops.
    bool draining_ = false;
    // This play has queued decoded data, and the source has been seen playing it.
    bool dataQueued_ = false;
    bool dataHeard_ = false;
    ALCcontext* context_ = nullptr;
};

class JC_SOUND_MANAGER {
public:
    // No device or context, zero listener values, empty list; registers itself in slot 22.
    JC_SOUND_MANAGER();
    // Closes the device when it is still open.
    ~JC_SOUND_MANAGER();
    JC_SOUND_MANAGER(const JC_SOUND_MANAGER&) = delete;
    JC_SOUND_MANAGER& operator=(const JC_SOUND_MANAGER&) = delete;

    // Opens the default device and a context, makes it current and places the listener: 1, or
    // -1 without a device (the game then runs silent).
    std::int32_t open();
    // No current context, the context destroyed, the device closed, the list emptied (the
    // sounds belong to their owners).
    void close();

    // A new sound opened from the bytes; null when they are not Ogg Vorbis.
    JC_SOUND* createSound(std::uint8_t* data, std::uint32_t byteCount, std::int32_t bufferCount,
                          bool decodeWhole);
    // Destroys the sound and takes it out of the list: 1, or -1 when it is not in the list.
    // Once it returns, no thread reads the sound's data any more.
    std::int32_t deleteSound(JC_SOUND* sound);

    // One pass of the sound thread: under the lock, when the device is open, every sound of the
    // list is updated in list order (sounds added meanwhile included).
    void refresh();

    bool deviceOpen();
    std::size_t soundCount();
    // The open device and its context; null when closed or never opened.
    ALCdevice* device() const { return device_; }
    ALCcontext* context() const { return context_; }
    std::int32_t lastContextError() const { return lastContextError_; }

private:
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    float listenerPosition_[3] = {0, 0, 0};
    float listenerVelocity_[3] = {0, 0, 0};
    float listenerOrientation_[6] = {0, 0, 0, 0, 0, 0};
    std::int32_t lastContextError_ = 0;
    std::vector<JC_SOUND*> sounds_;
};

}  // namespace QEL
