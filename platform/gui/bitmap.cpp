#include "gui/bitmap.h"

#include <climits>
#include <memory>
#include <mutex>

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

// The size is read from the PNG's header; the pixels wait for the first draw.
CBitmap::CBitmap(int resourceId) : resourceId_(resourceId) {
    const Resource file = findResource(resourceId);
    int channels = 0;
    if (file.data == nullptr || file.size > INT_MAX ||
        !stbi_info_from_memory(file.data, static_cast<int>(file.size), &width_, &height_,
                               &channels)) {
        width_ = height_ = 0;
    }
}

namespace {

constexpr int kFirstPicture = 128;
constexpr int kPictures = 25;  // ids 128 to 152

// Decoded pictures for the whole process, by id and zoom: written once under the lock, never
// changed or freed before the library's static destruction.
struct SharedPictures {
    std::mutex lock;
    std::unique_ptr<Image> images[kPictures][3];
};

SharedPictures& sharedPictures() {
    static SharedPictures pictures;
    return pictures;
}

}  // namespace

const Image& CBitmap::imageAt(int zoom) const {
    static const Image none;
    const int slot = zoom == 100 ? 0 : zoom == 150 ? 1 : zoom == 200 ? 2 : -1;
    const int picture = resourceId_ - kFirstPicture;
    if (slot < 0 || !isLoaded() || picture < 0 || picture >= kPictures) return none;
    if (images_[slot] == nullptr) {
        SharedPictures& shared = sharedPictures();
        std::lock_guard<std::mutex> hold(shared.lock);
        std::unique_ptr<Image>& image = shared.images[picture][slot];
        if (!image) image = std::make_unique<Image>(decode(findResource(resourceId_, zoom)));
        images_[slot] = image.get();
    }
    return *images_[slot];
}

void CBitmap::forget() {
    if (--references_ <= 0) delete this;
}

}  // namespace gui
