/*
 * Plays Ogg Vorbis data held in memory through OpenAL. Each sound decodes through libvorbisfile,
 * whose callbacks read its byte block. A whole sound is decoded once at open into its first
 * buffer, while a streamed sound gets two buffers at each play that update refills in turn as the
 * source finishes them. The manager opens the device and context, keeps every sound it creates in
 * a list, and refresh updates each sound, which is where streamed buffers are refilled and
 * finished sounds give their source back. Nearly every method takes one recursive process-wide
 * lock; live sources are counted in the engine callbacks and capped at kMaxSources.
 */
#include "engine/platform/sound_manager.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/engine.h"

namespace QEL {

// A function-local static, made on first use; being recursive, it lets a locked method call
// another, as checkError calls stop.
os::RecursiveLock& soundLock() {
    static os::RecursiveLock lock;
    return lock;
}

namespace {

using SoundGuard = std::lock_guard<os::RecursiveLock>;

// The lock exists before main runs, so no thread ever races to create it.
[[maybe_unused]] os::RecursiveLock& soundLockAtStart = soundLock();

// Closing does nothing; the reader lives inside the sound and goes with it.
int memoryClose(void*) {
    return 0;
}

// Slot 0 is written by the main thread's frame timer and read here on the sound thread.
float engineFrameTime() {
    return std::atomic_ref<float>(gEngineCallbacks.frameTime).load(std::memory_order_relaxed);
}

// The live-source count is changed only under the sound lock, by play and deleteSource.
std::int32_t& sourcesInUse() {
    return gEngineCallbacks.soundSourcesInUse;
}

}  // namespace

// ---------------------------------------------------------------- memory callbacks

std::size_t JC_SOUND::memoryRead(void* destination, std::size_t size, std::size_t count, void* source) {
    auto* reader = static_cast<JS_MEMORY_READER*>(source);
    // A position at or past the end, which memorySeek allows, reads 0 bytes, which libvorbisfile
    // takes as the end of the data.
    if (reader == nullptr || reader->position < 0 || reader->position >= reader->size) {
        return 0;
    }
    const std::size_t left = reader->size - static_cast<std::size_t>(reader->position);
    // The value returned is in bytes, not items; the two agree when size is 1. Example: size 1,
    // count 4096 with 1000 bytes left copies and returns 1000.
    const std::size_t bytes = std::min(size * count, left);
    if (bytes > 0) {
        std::memcpy(destination, reader->data + reader->position, bytes);
    }
    reader->position += static_cast<std::int64_t>(bytes);
    return bytes;
}

int JC_SOUND::memorySeek(void* source, std::int64_t offset, int origin) {
    auto* reader = static_cast<JS_MEMORY_READER*>(source);
    std::int64_t base = 0;
    switch (origin) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = reader->position;
            break;
        case SEEK_END:
            base = reader->size;
            break;
        default:
            return -1;
    }
    // Any non-negative position is accepted, even one past the end. Example: size 100, SEEK_END
    // with offset -10 puts the position at 90.
    const std::int64_t position = base + offset;
    if (position < 0) {
        return -1;
    }
    reader->position = position;
    return 0;
}

long JC_SOUND::memoryTell(void* source) {
    return static_cast<long>(static_cast<JS_MEMORY_READER*>(source)->position);
}

// ---------------------------------------------------------------- sound

JC_SOUND::JC_SOUND() = default;

JC_SOUND::~JC_SOUND() {
    SoundGuard guard(soundLock());
    // Torn down under the sound lock, which refresh also holds while it updates sounds.
    if (file_ != nullptr) {
        ov_clear(file_);
        delete file_;
        file_ = nullptr;
    }
    if (source_ != 0) {
        deleteSource();
    }
    deleteBuffers();  // a streamed sound deleted while it plays owns its two buffers too
    playing_ = false;
}

void JC_SOUND::deleteSource() {
    // The names belong to the context the sound was made in; once that context is gone they
    // mean nothing (and may name another context's objects).
    if (context_ != nullptr && alcGetCurrentContext() == context_) {
        alSourceStop(source_);
        alDeleteSources(1, &source_);
        // Clears the error so that a later checkError of another sound does not see it.
        alGetError();
    }
    source_ = 0;
    // The count drops even when the context is gone, so a sound outliving its context still gives
    // back its share.
    --sourcesInUse();
}

void JC_SOUND::deleteBuffers() {
    if (!haveBuffers_) {
        return;
    }
    if (context_ != nullptr && alcGetCurrentContext() == context_) {
        // Both names go together; a whole sound generated two, although only the first gets data.
        alDeleteBuffers(2, buffers_);
        alGetError();
    }
    buffers_[0] = buffers_[1] = 0;
    haveBuffers_ = false;
}

std::int32_t JC_SOUND::open(std::uint8_t* data, std::uint32_t byteCount, std::int32_t bufferCount, bool whole) {
    bufferCount_ = bufferCount;
    data_ = data;
    // A null data pointer gives a size of 0, so memoryRead reads nothing from it.
    reader_ = JS_MEMORY_READER{data, data != nullptr ? byteCount : 0, 0};
    whole_ = whole;

    file_ = new OggVorbis_File;
    const ov_callbacks callbacks{&JC_SOUND::memoryRead, &JC_SOUND::memorySeek, &memoryClose, &JC_SOUND::memoryTell};
    // file_ keeps the address of reader_, so the reader and the bytes it points to must outlive
    // file_.
    if (ov_open_callbacks(&reader_, file_, nullptr, 0, callbacks) < 0) {
        delete file_;  // a failed open leaves nothing to clear
        file_ = nullptr;
        return -112;
    }

    const vorbis_info* info = ov_info(file_, -1);
    format_ = info->channels == 1 ? kFormatMono16 : kFormatStereo16;
    rate_ = static_cast<std::int32_t>(info->rate);
    playedTime_ = 0.0f;
    playing_ = false;

    if (whole_) {
        // 16-bit stereo frames, also for mono data.
        const ogg_int64_t frames = std::max<ogg_int64_t>(ov_pcm_total(file_, -1), 0);
        // Example: 44100 frames give 176400 bytes.
        pcmBufferSize_ = static_cast<std::uint32_t>(frames * 4);
    } else {
        // A streamed sound decodes this many bytes at a time into the same pcm_ block, which each
        // refill overwrites.
        pcmBufferSize_ = kStreamBufferBytes;
    }
    pcm_.assign(pcmBufferSize_, 0);

    SoundGuard guard(soundLock());
    // The context current at open is the one whose names this sound uses; without one, play
    // returns at once.
    context_ = alcGetCurrentContext();
    if (whole_ && context_ != nullptr) {
        alGenBuffers(2, buffers_);
        if (!checkError()) {
            haveBuffers_ = true;
            // fillBuffer decodes until the buffer is full or the data ends, so the whole sound
            // lands in buffers_[0].
            fillBuffer(buffers_[0]);
            checkError();
        }
    }
    return 1;
}

bool JC_SOUND::play() {
    SoundGuard guard(soundLock());
    // A sound already playing is left as it is; a restart needs stop first.
    if (playing_) {
        return true;
    }
    // Example: with kMaxSources sources live, a further play is refused before OpenAL is called.
    if (context_ == nullptr || file_ == nullptr || sourcesInUse() >= kMaxSources) {
        return false;
    }
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return false;  // no source was made
    }
    source_ = source;
    ++sourcesInUse();
    draining_ = false;
    dataQueued_ = false;
    dataHeard_ = false;

    if (whole_) {
        // A whole sound whose buffers could not be made is given no buffer.
        alSourcei(source_, AL_BUFFER, haveBuffers_ ? static_cast<ALint>(buffers_[0]) : 0);
        // On an error checkError has already stopped the sound and given its source back.
        if (checkError()) {
            return false;
        }
    } else {
        // Both buffers go in empty: the sound thread fills each one as the source processes it.
        // They carry the sound's format from the start, since OpenAL Soft queues only buffers
        // of one format behind each other.
        alGenBuffers(2, buffers_);
        if (checkError()) {
            return false;
        }
        haveBuffers_ = true;
        for (const ALuint buffer : buffers_) {
            alBufferData(buffer, format_, pcm_.data(), 0, rate_);
            if (checkError()) {
                return false;
            }
        }
        alSourceQueueBuffers(source_, 2, buffers_);
        if (checkError()) {
            return false;
        }
    }
    alSourcePlay(source_);
    if (checkError()) {
        return false;
    }
    playing_ = true;
    return false;
}

void JC_SOUND::stop() {
    SoundGuard guard(soundLock());
    if (context_ == nullptr || source_ == 0) {
        return;
    }
    if (file_ != nullptr) {
        // Rewinds the decoder so the next play starts at the beginning; a whole sound keeps its
        // decoded buffer and loses only its source.
        ov_pcm_seek(file_, 0);
    }
    deleteSource();
    if (!whole_) {
        deleteBuffers();
    }
    playing_ = false;
    draining_ = false;
}

// True on error, after stopping the sound; since stop clears source_, a caller just returns.
bool JC_SOUND::checkError() {
    if (alGetError() == AL_NO_ERROR) {
        return false;
    }
    stop();
    return true;
}

std::int32_t JC_SOUND::fillBuffer(std::uint32_t buffer) {
    std::uint32_t filled = 0;
    int section = 0;
    while (filled < pcmBufferSize_) {
        // ov_read takes an int length, so each request is capped at 2^30 bytes.
        const int room = static_cast<int>(std::min<std::uint32_t>(pcmBufferSize_ - filled, 1u << 30));
        // Little-endian, 16-bit, signed samples; ov_read returns up to room bytes, 0 at the end of
        // the data, or a negative error.
        const long got = ov_read(file_, reinterpret_cast<char*>(pcm_.data()) + filled, room,
                                 /*bigendianp=*/0, /*word=*/2, /*sgned=*/1, &section);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            // Returns before alBufferData, so the buffer gets no new data and the negative value
            // keeps update from queueing it.
            return static_cast<std::int32_t>(got);
        }
        filled += static_cast<std::uint32_t>(got);
    }
    // Example: a 3000-byte tail of the file fills 3000 bytes; a return of 0 tells update the data
    // has ended.
    alBufferData(buffer, format_, pcm_.data(), static_cast<ALsizei>(filled), rate_);
    alGetError();
    return static_cast<std::int32_t>(filled);
}

void JC_SOUND::update() {
    SoundGuard guard(soundLock());
    if (context_ == nullptr || source_ == 0 || !playing_) {
        return;
    }
    // A whole sound only has to notice that its source stopped; stopping frees the source for
    // other sounds.
    if (whole_) {
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (checkError()) {
            return;
        }
        if (state != AL_PLAYING) {
            stop();  // gives the source back
        }
        return;
    }

    if (draining_) {
        // The decoder has run dry: the sound ends once the source has played what is queued.
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (checkError()) {
            return;
        }
        if (state != AL_PLAYING) {
            stop();
            return;
        }
        playedTime_ += engineFrameTime();
        return;
    }

    // One processed buffer is refilled per call, so a source that uses buffers faster than refresh
    // runs can run dry; restartIfStarved below starts it again.
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    if (checkError()) {
        return;
    }
    if (processed > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        if (checkError()) {
            return;
        }
        const std::int32_t bytes = fillBuffer(buffer);
        if (bytes > 0) {
            alSourceQueueBuffers(source_, 1, &buffer);
            if (checkError()) {
                return;
            }
            dataQueued_ = true;
        } else if (bytes == 0) {
            // At the end the decoder is rewound and the buffer goes back into the queue holding no
            // data, so the next play starts from the beginning while this one drains.
            ov_pcm_seek(file_, 0);
            alSourceQueueBuffers(source_, 1, &buffer);
            if (checkError()) {
                return;
            }
            draining_ = true;
            // A sound shorter than one chunk reaches its end before the source was ever started
            // with its data: start it now, so that it plays out.
            if (dataQueued_ && !dataHeard_) {
                ALint state = 0;
                alGetSourcei(source_, AL_SOURCE_STATE, &state);
                if (checkError()) {
                    return;
                }
                if (state != AL_PLAYING) {
                    alSourcePlay(source_);
                    if (checkError()) {
                        return;
                    }
                }
                dataHeard_ = true;
            }
        }
        // A decoder error leaves the buffer out of the queue.
    }
    if (!draining_) {
        restartIfStarved();
    }
    playedTime_ += engineFrameTime();
}

void JC_SOUND::restartIfStarved() {
    SoundGuard guard(soundLock());
    // playedTime_ is 0 until update first adds frame time after open, so the first call after
    // opening never restarts the source.
    if (!playing_ || source_ == 0 || playedTime_ == 0.0f) {
        return;
    }
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (checkError()) {
        return;
    }
    if (state != AL_PLAYING) {
        alSourcePlay(source_);
        if (checkError()) {
            return;
        }
    }
    // Records that queued data has been played, which keeps update from starting the source again
    // at the end.
    dataHeard_ = dataHeard_ || dataQueued_;
}

bool JC_SOUND::isSourcePlaying() {
    SoundGuard guard(soundLock());
    if (source_ == 0 || !playing_) {
        return false;
    }
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // The error is read and dropped here rather than through checkError, so a query never stops
    // the sound.
    if (alGetError() != AL_NO_ERROR) {
        return false;
    }
    return state == AL_PLAYING;
}

void JC_SOUND::setGain(float gain) {
    SoundGuard guard(soundLock());
    if (source_ == 0) {
        return;
    }
    alSourcef(source_, AL_GAIN, gain);
    alGetError();  // a refused gain must not stop some other sound later
}

bool JC_SOUND::hasSource() {
    SoundGuard guard(soundLock());
    return source_ != 0;
}

bool JC_SOUND::playing() {
    SoundGuard guard(soundLock());
    return playing_;
}

std::uint32_t JC_SOUND::source() {
    SoundGuard guard(soundLock());
    return source_;
}

float JC_SOUND::playedTime() {
    SoundGuard guard(soundLock());
    return playedTime_;
}

double JC_SOUND::length() {
    SoundGuard guard(soundLock());
    if (file_ == nullptr) {
        return 0.0;
    }
    // ov_time_total answers a negative error code on failure, reported here as 0 seconds.
    const double seconds = ov_time_total(file_, -1);
    return seconds > 0.0 ? seconds : 0.0;
}

// ---------------------------------------------------------------- manager

JC_SOUND_MANAGER::JC_SOUND_MANAGER() {
    // The destructor clears this pointer only if it still points at this manager.
    gEngineCallbacks.soundManager = this;
}

JC_SOUND_MANAGER::~JC_SOUND_MANAGER() {
    close();
    if (gEngineCallbacks.soundManager == this) {
        gEngineCallbacks.soundManager = nullptr;
    }
}

std::int32_t JC_SOUND_MANAGER::open() {
    SoundGuard guard(soundLock());
    device_ = alcOpenDevice(nullptr);
    if (device_ == nullptr) {
        return -1;
    }
    context_ = alcCreateContext(device_, nullptr);
    // Reading the device error also clears it.
    lastContextError_ = alcGetError(device_);
    if (context_ == nullptr) {
        alcCloseDevice(device_);
        device_ = nullptr;
        return -1;
    }
    alcMakeContextCurrent(context_);

    const float position[3] = {1.0f, 1.0f, 1.0f};
    const float velocity[3] = {0.0f, 0.0f, 0.0f};
    const float orientation[6] = {1.0f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f};  // "at", then "up"
    std::copy(std::begin(position), std::end(position), listenerPosition_);
    std::copy(std::begin(velocity), std::end(velocity), listenerVelocity_);
    std::copy(std::begin(orientation), std::end(orientation), listenerOrientation_);
    alListenerfv(AL_POSITION, listenerPosition_);
    alListenerfv(AL_VELOCITY, listenerVelocity_);
    alListenerfv(AL_ORIENTATION, listenerOrientation_);
    // Listener errors are cleared, not reported; open still answers 1.
    alGetError();
    lastContextError_ = alcGetError(device_);
    return 1;
}

void JC_SOUND_MANAGER::close() {
    SoundGuard guard(soundLock());
    if (device_ == nullptr && context_ == nullptr) {
        sounds_.clear();
        return;
    }
    // The context is released before it is destroyed; after this, sounds made in it see another
    // current context and skip their OpenAL deletes.
    alcMakeContextCurrent(nullptr);
    if (context_ != nullptr) {
        alcDestroyContext(context_);
        context_ = nullptr;
    }
    if (device_ != nullptr) {
        alcCloseDevice(device_);
        device_ = nullptr;
    }
    sounds_.clear();
}

JC_SOUND* JC_SOUND_MANAGER::createSound(std::uint8_t* data, std::uint32_t byteCount, std::int32_t bufferCount,
                                        bool decodeWhole) {
    auto* sound = new JC_SOUND;
    // open fails only when libvorbisfile cannot open the data; the sound is then deleted and null
    // returned.
    if (sound->open(data, byteCount, bufferCount, decodeWhole) != 1) {
        delete sound;
        return nullptr;
    }
    // The lock guards only the list here; open takes it itself for its OpenAL part.
    SoundGuard guard(soundLock());
    sounds_.push_back(sound);
    return sound;
}

std::int32_t JC_SOUND_MANAGER::deleteSound(JC_SOUND* sound) {
    SoundGuard guard(soundLock());
    // Only a sound in this manager's list is deleted; an unknown pointer answers -1 and is not
    // touched.
    const auto it = std::find(sounds_.begin(), sounds_.end(), sound);
    if (it == sounds_.end()) {
        return -1;
    }
    delete sound;
    sounds_.erase(it);
    return 1;
}

void JC_SOUND_MANAGER::refresh() {
    SoundGuard guard(soundLock());
    if (device_ == nullptr) {
        return;
    }
    // update may stop a sound but does not remove it from the list, so the index stays valid.
    for (std::size_t i = 0; i < sounds_.size(); ++i) {
        sounds_[i]->update();
    }
}

bool JC_SOUND_MANAGER::deviceOpen() {
    SoundGuard guard(soundLock());
    return device_ != nullptr;
}

std::size_t JC_SOUND_MANAGER::soundCount() {
    SoundGuard guard(soundLock());
    return sounds_.size();
}

}  // namespace QEL
