#pragma once
// The batching renderer: the one object through which everything is drawn.
// (For now only the texture operations the repository needs; the renderer fills this in.)

#include <cstdint>

namespace os {
class GpuTexture;
}

namespace QEL {

// A texture record: the device texture and the image's size.
struct JS_TEXTURE {
    os::GpuTexture* texture = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class JC_RENDERER {
public:
    // A texture made from image bytes in memory; the default texture when they cannot be decoded.
    JS_TEXTURE* loadTextureFromMemory(const void* bytes, std::uint32_t byteCount);
    // 1 after the record was released; -1 for null, the default texture or an unknown record.
    std::int32_t freeTexture(JS_TEXTURE* record);
    // The record that stands for no texture at all.
    JS_TEXTURE* defaultTexture() { return &defaultTexture_; }

private:
    JS_TEXTURE defaultTexture_;
};

}  // namespace QEL
