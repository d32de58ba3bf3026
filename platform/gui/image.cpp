#include "gui/image.h"

#include <algorithm>
#include <new>

namespace gui {

Image::Image(int width, int height, uint32_t fill) {
    if (width <= 0 || height <= 0) return;
    const size_t count = static_cast<size_t>(width) * height;
    pixels_.reset(new (std::nothrow) uint32_t[count]);
    if (!pixels_) return;
    std::fill(pixels_.get(), pixels_.get() + count, fill);
    width_ = width;
    height_ = height;
}

}  // namespace gui
