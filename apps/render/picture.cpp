#include "picture.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "filebytes.h"
#include "shared/fft.h"

namespace drubel::render {

namespace {

using L = PictureLayout;
constexpr double kFloorDb = -100.0;  // the spectrogram's black
constexpr int kWindow = 4096;

bool readMono(const std::string& path, std::vector<float>& mono, int& rate, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
    rate = info.samplerate;
    std::vector<float> frames(size_t(4096) * size_t(info.channels));
    sf_count_t n;
    while ((n = sf_readf_float(file, frames.data(), 4096)) > 0) {
        for (sf_count_t i = 0; i < n; ++i) {
            float sum = 0;
            for (int c = 0; c < info.channels; ++c) sum += frames[size_t(i * info.channels + c)];
            mono.push_back(sum / float(info.channels));
        }
    }
    sf_close(file);
    return true;
}

// Black through blue, red and yellow to white as the level rises from the floor to 0 dB.
void heatColour(double db, double rgb[3]) {
    const double t = std::clamp((db - kFloorDb) / -kFloorDb, 0.0, 1.0);
    static const double stops[][3] = {{0, 0, 0},          {0.1, 0.05, 0.45}, {0.65, 0.1, 0.45},
                                      {0.95, 0.45, 0.05}, {1, 0.9, 0.3},     {1, 1, 1}};
    const double x = t * 5;
    const int i = std::min(4, int(x));
    const double f = x - i;
    for (int c = 0; c < 3; ++c) rgb[c] = stops[i][c] + (stops[i + 1][c] - stops[i][c]) * f;
}

// Liberation Sans from its file; cairo owns the face and frees the FreeType face with it.
cairo_font_face_t* loadFont(std::string& error) {
    static FT_Library library = nullptr;
    if (library == nullptr && FT_Init_FreeType(&library) != 0) {
        error = "cannot start FreeType";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, DRUBEL_FONT_FILE, 0, &face) != 0) {
        error = std::string(DRUBEL_FONT_FILE) +
                ": cannot load the font (apt-get install fonts-liberation2)";
        return nullptr;
    }
    cairo_font_face_t* font = cairo_ft_font_face_create_for_ft_face(face, 0);
    static const cairo_user_data_key_t key{};
    cairo_font_face_set_user_data(font, &key, face,
                                  [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); });
    return font;
}

// Steps of 1, 2 or 5 times a power of ten that give about `count` ticks over `span`.
double niceStep(double span, int count) {
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10 * power;
}

void text(cairo_t* cr, double x, double y, const std::string& s, double alignX) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_move_to(cr, x - alignX * e.width - e.x_bearing, y);
    cairo_show_text(cr, s.c_str());
}

void drawWaveform(cairo_t* cr, const std::vector<float>& mono) {
    float peak = 0;
    for (float v : mono) peak = std::max(peak, std::fabs(v));
    const double full = std::max(1.0f, peak);  // full scale, or the peak beyond it
    const double mid = L::kWaveTop + L::kWaveHeight / 2.0;
    const double scale = (L::kWaveHeight / 2.0) / full;
    cairo_set_source_rgb(cr, 0.5, 0.88, 0.63);
    for (int x = 0; x < L::kPlotWidth && !mono.empty(); ++x) {
        const size_t from = mono.size() * size_t(x) / L::kPlotWidth;
        const size_t to = std::max(from + 1, mono.size() * size_t(x + 1) / L::kPlotWidth);
        float low = 0, high = 0;
        for (size_t i = from; i < to && i < mono.size(); ++i) {
            low = std::min(low, mono[i]);
            high = std::max(high, mono[i]);
        }
        const double top = mid - high * scale, bottom = mid - low * scale;
        cairo_rectangle(cr, L::kLeft + x, top, 1, std::max(1.0, bottom - top));
    }
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.8, 0.82, 0.85);
    char label[16];
    std::snprintf(label, sizeof label, "%+.3g", full);
    text(cr, L::kLeft - 6, L::kWaveTop + 10, label, 1.0);
    text(cr, L::kLeft - 6, mid + 4, "0", 1.0);
    std::snprintf(label, sizeof label, "%+.3g", -full);
    text(cr, L::kLeft - 6, L::kWaveTop + L::kWaveHeight, label, 1.0);
}

void drawSpectrogram(cairo_t* cr, const std::vector<float>& mono, int rate) {
    const auto db = spectrogramDb(mono, L::kPlotWidth, kWindow);
    const double nyquist = rate / 2.0;
    const double binHz = double(rate) / kWindow;
    const double octaves = std::log2(nyquist / L::kLowestHz);
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, L::kPlotWidth, L::kSpectrumHeight);
    unsigned char* pixels = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < L::kSpectrumHeight; ++y) {
        // Row y spans the frequencies between its lower and upper edge on the log axis.
        const double up = double(L::kSpectrumHeight - y) / L::kSpectrumHeight;
        const double down = double(L::kSpectrumHeight - y - 1) / L::kSpectrumHeight;
        const double fHigh = L::kLowestHz * std::pow(2.0, octaves * up);
        const double fLow = L::kLowestHz * std::pow(2.0, octaves * down);
        const int first = std::clamp(int(std::lround(fLow / binHz)), 0, kWindow / 2 - 1);
        const int last = std::clamp(int(std::lround(fHigh / binHz)), first, kWindow / 2 - 1);
        auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(stride));
        // A row narrower than a bin reads between the two bins around its centre.
        const double centre = std::sqrt(fLow * fHigh) / binHz;
        const int below = std::clamp(int(centre), 0, kWindow / 2 - 2);
        const float weight = float(std::clamp(centre - below, 0.0, 1.0));
        const bool narrow = fHigh - fLow < binHz;
        for (int x = 0; x < L::kPlotWidth; ++x) {
            const std::vector<float>& column = db[size_t(x)];
            float level = -1000.0f;
            if (narrow) {
                level = column[size_t(below)] +
                        weight * (column[size_t(below) + 1] - column[size_t(below)]);
            }
            for (int b = first; b <= last && !narrow; ++b)
                level = std::max(level, column[size_t(b)]);
            double rgb[3];
            heatColour(level, rgb);
            row[x] = (uint32_t(rgb[0] * 255) << 16) | (uint32_t(rgb[1] * 255) << 8) |
                     uint32_t(rgb[2] * 255);
        }
    }
    cairo_surface_mark_dirty(image);
    cairo_set_source_surface(cr, image, L::kLeft, L::kSpectrumTop);
    cairo_paint(cr);
    cairo_surface_destroy(image);

    cairo_set_source_rgb(cr, 0.8, 0.82, 0.85);
    for (double f : {50.0, 100.0, 200.0, 500.0, 1e3, 2e3, 5e3, 1e4, 2e4}) {
        if (f >= nyquist) break;
        const double y =
            L::kSpectrumTop + L::kSpectrumHeight * (1 - std::log2(f / L::kLowestHz) / octaves);
        char label[16];
        std::snprintf(label, sizeof label, f >= 1e3 ? "%gk" : "%g", f >= 1e3 ? f / 1e3 : f);
        text(cr, L::kLeft - 8, y + 4, label, 1.0);
        cairo_rectangle(cr, L::kLeft - 4, y, 4, 1);
    }
    cairo_fill(cr);
    cairo_save(cr);
    cairo_move_to(cr, 14, L::kSpectrumTop + L::kSpectrumHeight / 2.0 + 10);
    cairo_rotate(cr, -M_PI / 2);
    cairo_show_text(cr, "Hz");
    cairo_restore(cr);
}

void drawTimeAxis(cairo_t* cr, double seconds) {
    const double step = niceStep(std::max(seconds, 1e-3), 10);
    const double y = L::kSpectrumTop + L::kSpectrumHeight;
    cairo_set_source_rgb(cr, 0.8, 0.82, 0.85);
    for (double t = 0; t <= seconds + 1e-9; t += step) {
        const double x = L::kLeft + L::kPlotWidth * t / std::max(seconds, 1e-9);
        cairo_rectangle(cr, x, y, 1, 5);
        char label[24];
        std::snprintf(label, sizeof label, "%g", std::round(t / step) * step);
        text(cr, x, y + 18, label, 0.5);
    }
    cairo_fill(cr);
    text(cr, L::kLeft + L::kPlotWidth, y + 34, "seconds", 1.0);
}

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    const int fd = *static_cast<int*>(closure);
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
        data += n;
        length -= unsigned(n);
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<std::vector<float>> spectrogramDb(const std::vector<float>& mono, int columns,
                                              int window) {
    std::vector<std::vector<float>> out(size_t(columns), std::vector<float>(size_t(window / 2)));
    const size_t n = size_t(window);
    std::vector<float> re(n), im(n), hann(n);
    for (int i = 0; i < window; ++i)
        hann[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * M_PI * i / window));
    float loudest = 1e-30f;
    for (int x = 0; x < columns; ++x) {
        const double centre = (x + 0.5) * double(mono.size()) / columns;
        const auto start = int64_t(centre) - window / 2;
        for (int i = 0; i < window; ++i) {
            const int64_t at = start + i;
            const bool inside = at >= 0 && at < int64_t(mono.size());
            re[size_t(i)] = inside ? mono[size_t(at)] * hann[size_t(i)] : 0.0f;
            im[size_t(i)] = 0.0f;
        }
        fft(re.data(), im.data(), window, -1);
        for (int b = 0; b < window / 2; ++b) {
            const float power = re[size_t(b)] * re[size_t(b)] + im[size_t(b)] * im[size_t(b)];
            out[size_t(x)][size_t(b)] = power;
            loudest = std::max(loudest, power);
        }
    }
    for (auto& column : out) {
        for (float& v : column) v = v > 0 ? float(10 * std::log10(v / loudest)) : -1000.0f;
    }
    return out;
}

bool checkPicturePath(const std::string& path, std::string& error) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) return true;
    error = path + ": the picture is written as PNG (use .png)";
    return false;
}

bool writePicture(const std::string& audioPath, const std::string& picturePath,
                  const std::string& title, std::string& error) {
    std::vector<float> mono;
    int rate = 48000;
    if (!readMono(audioPath, mono, rate, error)) return false;
    cairo_font_face_t* font = loadFont(error);
    if (font == nullptr) {
        error = picturePath + ": " + error;
        return false;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, L::kWidth, L::kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_face(cr, font);
    cairo_set_source_rgb(cr, 0.063, 0.078, 0.094);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.16, 0.19, 0.22);
    cairo_rectangle(cr, L::kLeft, L::kWaveTop, L::kPlotWidth, L::kWaveHeight);
    cairo_fill(cr);

    cairo_set_font_size(cr, 12);
    drawWaveform(cr, mono);
    drawSpectrogram(cr, mono, rate);
    drawTimeAxis(cr, double(mono.size()) / rate);
    cairo_set_font_size(cr, 17);
    cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
    text(cr, L::kLeft, 26, title, 0.0);

    cairo_destroy(cr);
    cairo_font_face_destroy(font);
    TempFile file;
    bool ok = file.create(picturePath, error);
    if (ok) {
        int fd = file.descriptor();
        ok = cairo_surface_write_to_png_stream(surface, writeToFile, &fd) == CAIRO_STATUS_SUCCESS;
        if (!ok) error = picturePath + ": cannot write the picture";
        ok = ok && file.commit(error);
    }
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace drubel::render
