#include "golden.h"

#include <cstdlib>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace drubel::test {

bool printGolden() {
    const char* v = std::getenv("DRUBEL_PRINT_GOLDEN");
    return v != nullptr && v[0] != '\0' && v[0] != '0';
}

void writePng(const gui::Image& image, const std::string& path) {
    std::vector<unsigned char> rgb(static_cast<size_t>(image.width()) * image.height() * 3);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const uint32_t p = image.row(y)[x];
            unsigned char* o = &rgb[(static_cast<size_t>(y) * image.width() + x) * 3];
            o[0] = (p >> 16) & 255;
            o[1] = (p >> 8) & 255;
            o[2] = p & 255;
        }
    }
    stbi_write_png(path.c_str(), image.width(), image.height(), 3, rgb.data(), image.width() * 3);
}

long unlikeGolden(const gui::Image& image, const std::string& name) {
    writePng(image, std::string(DRUBEL_PANEL_OUTPUT "/") + name);
    const std::string golden = std::string(DRUBEL_PANEL_GOLDEN "/") + name;
    if (printGolden()) {
        writePng(image, golden);
        return 0;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* expected = stbi_load(golden.c_str(), &w, &h, &n, 3);
    if (expected == nullptr) return -1;
    long wrong = 0;
    if (w != image.width() || h != image.height()) {
        wrong = static_cast<long>(image.width()) * image.height();
    } else {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned char* e = expected + (static_cast<size_t>(y) * w + x) * 3;
                const uint32_t p = image.row(y)[x];
                wrong += ((p >> 16) & 255) != e[0] || ((p >> 8) & 255) != e[1] || (p & 255) != e[2];
            }
        }
    }
    stbi_image_free(expected);
    return wrong;
}

}  // namespace drubel::test
