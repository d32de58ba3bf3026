// A 32-bit image (0xAARRGGBB per pixel, rows top to bottom): the offscreen that the panel draws
// into and the window layer presents, and the decoded form of every bitmap.
#pragma once

#include <cstdint>
#include <memory>

namespace gui {

class Image {
public:
    Image() = default;
    // An image of this size, every pixel `fill`; empty when the memory is not there.
    Image(int width, int height, uint32_t fill = 0);
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&&) = default;
    Image& operator=(Image&&) = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool valid() const { return pixels_ != nullptr; }
    uint32_t* row(int y) { return pixels_.get() + static_cast<size_t>(y) * width_; }
    const uint32_t* row(int y) const { return pixels_.get() + static_cast<size_t>(y) * width_; }
    uint32_t* data() { return pixels_.get(); }
    const uint32_t* data() const { return pixels_.get(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<uint32_t[]> pixels_;
};

}  // namespace gui
