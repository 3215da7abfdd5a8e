#pragma once
// The sound manager and its sounds.
// (For now only the operations the repository needs; the sound manager fills this in.)

#include <cstdint>

namespace QEL {

// One Ogg Vorbis sound decoded from bytes in memory. The sound reads the bytes it was opened
// from but never frees them: they belong to the repository descriptor that made it.
class JC_SOUND {
public:
    std::uint8_t* data() const { return data_; }
    std::uint32_t dataSize() const { return dataSize_; }

private:
    friend class JC_SOUND_MANAGER;
    std::uint8_t* data_ = nullptr;
    std::uint32_t dataSize_ = 0;
};

class JC_SOUND_MANAGER {
public:
    // A new sound opened from the bytes; null when they are not Ogg Vorbis.
    JC_SOUND* createSound(std::uint8_t* data, std::uint32_t byteCount, std::int32_t bufferCount,
                          bool decodeWhole);
    // Destroys the sound and takes it out of the list: 1, or -1 when it is not in the list.
    std::int32_t deleteSound(JC_SOUND* sound);
};

}  // namespace QEL
