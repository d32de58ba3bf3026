#include "gui/bitmap.h"

#include <climits>

#include "gui/resources.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace gui {

namespace {

Image decode(const Resource& file) {
    if (file.data == nullptr || file.size > INT_MAX) return {};
    int w = 0, h = 0, channels = 0;
    unsigned char* rgba =
        stbi_load_from_memory(file.data, static_cast<int>(file.size), &w, &h, &channels, 4);
    if (rgba == nullptr) return {};
    Image decoded(w, h);
    if (decoded.valid()) {
        const unsigned char* p = rgba;
        uint32_t* out = decoded.data();
        for (long i = 0, n = static_cast<long>(w) * h; i < n; ++i, p += 4) {
            out[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
    }
    stbi_image_free(rgba);
    return decoded;
}

}  // namespace

CBitmap::CBitmap(int resourceId) : resourceId_(resourceId) {
    image_ = decode(findResource(resourceId));
}

const Image& CBitmap::imageAt(int zoom) const {
    if (zoom == 100) return image_;
    const int slot = zoom == 150 ? 0 : zoom == 200 ? 1 : -1;
    if (slot < 0) {
        static const Image none;
        return none;
    }
    if (!decoded_[slot]) {
        decoded_[slot] = true;
        zoomed_[slot] = decode(findResource(resourceId_, zoom));
    }
    return zoomed_[slot];
}

void CBitmap::forget() {
    if (--references_ <= 0) delete this;
}

}  // namespace gui
