// Draws the panel's pictures (resource ids 128 to 152) with cairo at their fixed sizes and frame
// layouts, and writes them, with the panel's font, into one generated source for the plug-in.
// The fonts are loaded from their files with fixed options, so the pictures are the same on
// every machine.
//
//   drubel_artwork <regular.ttf> <bold.ttf> <picture folder> <resources.cpp>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "params/parameters.h"
#include "tools/artwork/labels.h"

namespace {

using drubel::descriptor;

struct Rgb {
    double r, g, b;
};
constexpr Rgb kPanelTop{0.165, 0.180, 0.196};
constexpr Rgb kPanelBottom{0.110, 0.118, 0.129};
constexpr Rgb kLabel{0.760, 0.790, 0.815};
constexpr Rgb kTitle{0.890, 0.640, 0.330};
constexpr Rgb kAmber{1.000, 0.600, 0.180};
constexpr Rgb kDim{0.380, 0.400, 0.420};
constexpr double kPi = 3.14159265358979323846;

cairo_font_face_t* regularFace = nullptr;
cairo_font_face_t* boldFace = nullptr;

cairo_font_face_t* loadFace(FT_Library library, const char* path) {
    FT_Face face;
    if (FT_New_Face(library, path, 0, &face) != 0) {
        std::fprintf(stderr, "cannot load the font %s\n", path);
        std::exit(1);
    }
    return cairo_ft_font_face_create_for_ft_face(face, 0);
}

void setColor(cairo_t* cr, const Rgb& c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

// The zoom the pictures are drawn at, in percent: every picture is drawn at 100, 150 and 200,
// in the coordinates of 100 % scaled by cairo, its size rounded up to whole pixels.
constexpr int kZooms[] = {100, 150, 200};
int zoom = 100;

double zoomScale() {
    return zoom / 100.0;
}

cairo_t* begin(cairo_surface_t* s) {
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, zoomScale(), zoomScale());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    return cr;
}

// Text centred on (x, y) (its baseline at y plus half the cap height), or left-aligned.
void text(cairo_t* cr, const char* s, double x, double y, double size, bool bold, const Rgb& c,
          bool centred = true, double alpha = 1.0) {
    cairo_set_font_face(cr, bold ? boldFace : regularFace);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    const double left = centred ? x - (e.x_advance / 2.0) : x;
    const double base = std::round(y + size * 0.36);
    setColor(cr, {0, 0, 0}, 0.55 * alpha);
    cairo_move_to(cr, left + 0.5, base + 1.0);
    cairo_show_text(cr, s);
    setColor(cr, c, alpha);
    cairo_move_to(cr, left, base);
    cairo_show_text(cr, s);
}

double textWidth(cairo_t* cr, const char* s, double size, bool bold) {
    cairo_set_font_face(cr, bold ? boldFace : regularFace);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    return e.x_advance;
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A recessed box: the display windows and LED cells sit in these.
void inset(cairo_t* cr, double x, double y, double w, double h, double r = 2.0) {
    roundRect(cr, x, y, w, h, r);
    setColor(cr, {0.045, 0.050, 0.055});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.0);
    setColor(cr, {0, 0, 0}, 0.8);
    cairo_stroke(cr);
    cairo_move_to(cr, x + r, y + h + 0.5);
    cairo_line_to(cr, x + w - r, y + h + 0.5);
    setColor(cr, {1, 1, 1}, 0.08);
    cairo_stroke(cr);
}

// An engraved section frame with its name cut into the top edge.
void section(cairo_t* cr, double x0, double y0, double x1, double y1, const char* name) {
    const double tw = textWidth(cr, name, 9.0, true);
    for (int pass = 0; pass < 2; ++pass) {
        const double o = pass == 0 ? 1.0 : 0.0;
        cairo_save(cr);
        // The frame line leaves a gap for the name.
        cairo_rectangle(cr, 0, 0, 769, 505);
        cairo_rectangle(cr, x0 + 8, y0 - 6, tw + 8, 12);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(cr);
        roundRect(cr, x0 + 0.5 + o, y0 + 0.5 + o, x1 - x0 - 1, y1 - y0 - 1, 5);
        cairo_set_line_width(cr, 1.0);
        if (pass == 0) {
            setColor(cr, {1, 1, 1}, 0.07);
        } else {
            setColor(cr, {0, 0, 0}, 0.7);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // A faint plate inside the frame.
    roundRect(cr, x0 + 2, y0 + 2, x1 - x0 - 3, y1 - y0 - 3, 4);
    setColor(cr, {1, 1, 1}, 0.018);
    cairo_fill(cr);
    text(cr, name, x0 + 12, y0, 9.0, true, kTitle, false);
}

std::string pngPath(const std::string& folder, int id, int at) {
    return folder + "/" + std::to_string(id) + (at == 100 ? "" : "@" + std::to_string(at)) + ".png";
}

void writePng(cairo_surface_t* s, const std::string& folder, int id) {
    cairo_surface_flush(s);
    const std::string path = pngPath(folder, id, zoom);
    if (cairo_surface_write_to_png(s, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    cairo_surface_destroy(s);
}

cairo_surface_t* surface(int w, int h) {
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, (w * zoom + 99) / 100,
                                      (h * zoom + 99) / 100);
}

// ---- the LED selectors: each kind's cells, drawn unlit into the panel and lit into its picture

struct Cell {
    int x, y, w, h;
    const char* label;
};

std::vector<Cell> cellsOf(int kind) {
    switch (kind) {
        case 3: {
            std::vector<Cell> cells;
            for (int i = 0; i < 9; ++i) cells.push_back({(i % 3) * 16, (i / 3) * 16, 16, 16, ""});
            return cells;
        }
        case 4:
            return {{0, 0, 13, 10, "1"}, {14, 0, 13, 10, "2"}};
        case 5: {
            static const char* names[6] = {"LP", "BP", "EQ", "HP", "NT", "PK"};
            std::vector<Cell> cells;
            for (int i = 0; i < 6; ++i) {
                cells.push_back({(i % 3) * 16, (i / 3) * 16, 16, 16, names[i]});
            }
            return cells;
        }
        case 6:
            return {{0, 0, 32, 16, "1-2"}, {32, 0, 32, 16, "3-4"}, {0, 16, 16, 16, "5"},
                    {16, 16, 16, 16, "6"}, {32, 16, 16, 16, "7"},  {48, 16, 16, 16, "8"}};
        case 7:
            return {{0, 0, 48, 16, "OFF"},
                    {0, 16, 16, 16, "1"},
                    {16, 16, 16, 16, "2"},
                    {32, 16, 16, 16, "3"}};
        default:
            return {};
    }
}

// The little wave pictures of the nine oscillator shapes.
void shapeIcon(cairo_t* cr, int shape, double x, double y, const Rgb& c) {
    cairo_save(cr);
    cairo_translate(cr, x + 3, y + 8);
    cairo_set_line_width(cr, 1.2);
    setColor(cr, c);
    const double w = 10, a = 4;
    switch (shape) {
        case 0:  // triangle
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, w * 0.25, -a);
            cairo_line_to(cr, w * 0.75, a);
            cairo_line_to(cr, w, 0);
            break;
        case 1:  // sine
            for (int i = 0; i <= 20; ++i) {
                const double t = i / 20.0;
                if (i == 0) cairo_move_to(cr, 0, 0);
                cairo_line_to(cr, t * w, -a * std::sin(2 * kPi * t));
            }
            break;
        case 2:  // square
            cairo_move_to(cr, 0, a);
            cairo_line_to(cr, 0, -a);
            cairo_line_to(cr, w / 2, -a);
            cairo_line_to(cr, w / 2, a);
            cairo_line_to(cr, w, a);
            cairo_line_to(cr, w, -a);
            break;
        case 3:  // saw
            cairo_move_to(cr, 0, a);
            cairo_line_to(cr, w / 2, -a);
            cairo_line_to(cr, w / 2, a);
            cairo_line_to(cr, w, -a);
            cairo_line_to(cr, w, a);
            break;
        case 4: {  // sample and hold
            const double v[5] = {1, -3, 2, -1, 3};
            cairo_move_to(cr, 0, -v[0]);
            for (int i = 0; i < 5; ++i) {
                cairo_line_to(cr, i * 2.0, -v[i]);
                cairo_line_to(cr, i * 2.0 + 2.0, -v[i]);
            }
            break;
        }
        case 5: {  // noise
            const double v[11] = {0, 3, -2, 4, -4, 1, -3, 3, -1, 2, 0};
            cairo_move_to(cr, 0, 0);
            for (int i = 0; i < 11; ++i) cairo_line_to(cr, i * 1.0, -v[i]);
            break;
        }
        default:
            break;
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    if (shape >= 6) {
        static const char* names[3] = {"HC", "HO", "CY"};
        text(cr, names[shape - 6], x + 8, y + 8, 7.0, true, c);
    }
}

void drawCells(cairo_t* cr, int kind, double ox, double oy, bool lit) {
    const std::vector<Cell> cells = cellsOf(kind);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& k = cells[i];
        const double x = ox + k.x, y = oy + k.y;
        if (kind == 4) {
            roundRect(cr, x + 1.5, y + 2.5, k.w - 3, k.h - 5, 2);
            if (lit) {
                setColor(cr, kAmber);
                cairo_fill(cr);
            } else {
                setColor(cr, {0.05, 0.05, 0.06});
                cairo_fill_preserve(cr);
                setColor(cr, {0.30, 0.22, 0.12});
                cairo_set_line_width(cr, 1.0);
                cairo_stroke(cr);
            }
            continue;
        }
        if (lit) {
            roundRect(cr, x + 1, y + 1, k.w - 2, k.h - 2, 2);
            setColor(cr, kAmber, 0.22);
            cairo_fill(cr);
        } else {
            inset(cr, x + 1, y + 1, k.w - 2, k.h - 2);
        }
        const Rgb c = lit ? Rgb{1.0, 0.78, 0.45} : kDim;
        if (kind == 3) {
            shapeIcon(cr, static_cast<int>(i), x, y, c);
        } else {
            text(cr, k.label, x + k.w / 2.0, y + k.h / 2.0, 7.5, true, c);
        }
    }
}

// ---- the panel picture (id 128)

struct Box {
    int left, top, right, bottom;
    bool hits(const Box& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

std::vector<Box> controlBoxes() {
    std::vector<Box> boxes;
    for (int i = 0; i < drubel::kNumDescriptors; ++i) {
        const auto& d = descriptor(i);
        if (d.controlKind == 0) continue;
        boxes.push_back({d.panelX, d.panelY, d.panelX + d.panelWidth, d.panelY + d.panelHeight});
    }
    return boxes;
}

// Places a control's label under it, moved sideways off any control it would cover.
void controlLabel(cairo_t* cr, const std::vector<Box>& boxes, int index, const char* label) {
    const auto& d = descriptor(index);
    const double w = textWidth(cr, label, 8.0, false);
    const double cx = d.panelX + d.panelWidth / 2.0;
    const int top = d.panelY + d.panelHeight + 1;
    for (int shift : {0, -6, 6, -10, 10, -14, 14}) {
        const Box b{static_cast<int>(cx + shift - w / 2), top,
                    static_cast<int>(cx + shift + w / 2) + 1, top + 9};
        bool clear = true;
        for (const Box& o : boxes) clear = clear && !b.hits(o);
        if (clear || shift == 14) {
            text(cr, label, cx + shift, top + 4.5, 8.0, false, kLabel);
            return;
        }
    }
}

void keyShape(cairo_t* cr, double x, double y, bool white, int state) {
    const double w = white ? 100 : 89;
    roundRect(cr, x + 0.5, y + 0.5, w - 1, 16, 2);
    cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
    if (white) {
        cairo_pattern_add_color_stop_rgb(p, 0, 0.36, 0.38, 0.40);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.50, 0.52, 0.55);
    } else {
        cairo_pattern_add_color_stop_rgb(p, 0, 0.10, 0.11, 0.12);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.22, 0.23, 0.25);
    }
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setColor(cr, {0, 0, 0}, 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // The states: selected keys glow amber (red in solo mode), a sounding key lights its LED.
    if (state == 1 || state == 2 || state == 3 || state == 4) {
        const Rgb c = state >= 3 ? Rgb{0.95, 0.25, 0.20} : kAmber;
        roundRect(cr, x + 1.5, y + 1.5, w - 3, 14, 2);
        setColor(cr, c, 0.35);
        cairo_fill(cr);
    }
    const bool sounding = state == 0 || state == 2 || state == 4;
    cairo_arc(cr, x + w - 7, y + 8.5, 2.5, 0, 2 * kPi);
    setColor(cr, sounding ? Rgb{0.3, 1.0, 0.4} : Rgb{0.08, 0.16, 0.10});
    cairo_fill(cr);
}

void panel(const std::string& folder) {
    cairo_surface_t* s = surface(769, 505);
    cairo_t* cr = begin(s);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 505);
    cairo_pattern_add_color_stop_rgb(g, 0, kPanelTop.r, kPanelTop.g, kPanelTop.b);
    cairo_pattern_add_color_stop_rgb(g, 1, kPanelBottom.r, kPanelBottom.g, kPanelBottom.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // Fine brushed lines.
    for (int y = 0; y < 505; y += 2) {
        cairo_rectangle(cr, 0, y, 769, 1);
        setColor(cr, {1, 1, 1}, ((y * 37) % 7) * 0.0025);
        cairo_fill(cr);
    }
    // Screws in the corners.
    for (const auto& p : {std::pair{8.0, 8.0}, {761.0, 8.0}, {8.0, 497.0}, {761.0, 497.0}}) {
        cairo_arc(cr, p.first, p.second, 3.5, 0, 2 * kPi);
        setColor(cr, {0.05, 0.05, 0.06});
        cairo_fill(cr);
        cairo_move_to(cr, p.first - 2.5, p.second - 1.5);
        cairo_line_to(cr, p.first + 2.5, p.second + 1.5);
        setColor(cr, {0.4, 0.4, 0.42});
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }

    section(cr, 50, 32, 180, 452, "SOUNDS");
    section(cr, 184, 34, 312, 220, "OSC 1");
    section(cr, 184, 320, 312, 452, "OSC 2");
    section(cr, 314, 34, 410, 302, "MIXER");
    section(cr, 412, 34, 510, 302, "FILTER");
    section(cr, 512, 34, 608, 272, "AMP");
    section(cr, 610, 16, 712, 272, "DELAY");
    section(cr, 314, 318, 508, 452, "ENV 1");
    section(cr, 512, 318, 706, 452, "ENV 2");

    // The sound keys in their resting state, the selected one is drawn by the keyboard.
    for (int k = 0; k < 24; ++k) {
        const int note = k % 12;
        const bool white = !(note == 1 || note == 3 || note == 6 || note == 8 || note == 10);
        keyShape(cr, 58 + 14, 39 + (23 - k) * 17, white, -1);
    }

    // Header: the buttons and the number of voices.
    for (const auto& b : {Box{58, 12, 86, 24}, Box{90, 12, 118, 26}, Box{120, 12, 148, 26}}) {
        roundRect(cr, b.left + 0.5, b.top + 0.5, b.right - b.left - 1, b.bottom - b.top - 1, 3);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, b.top, 0, b.bottom);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.33, 0.35, 0.38);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.20, 0.21, 0.23);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        setColor(cr, {0, 0, 0}, 0.8);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    text(cr, "SOLO", 72, 18, 7.0, true, kLabel);
    text(cr, "EDIT", 104, 19, 7.0, true, kLabel);
    text(cr, "KIT", 134, 19, 7.0, true, kLabel);
    inset(cr, 155, 10, 34, 16);
    text(cr, "VOICES", 172, 4, 6.5, true, kLabel);
    text(cr, "DRUBEL", 196, 18, 12.0, true, {0.85, 0.87, 0.89}, false);
    text(cr, "percussion synthesizer", 254, 18.5, 8.0, false, kDim, false);

    // Display windows.
    for (const auto& b :
         {Box{193, 42, 230, 59}, Box{193, 74, 230, 91}, Box{195, 329, 230, 346},
          Box{194, 361, 230, 378}, Box{422, 213, 462, 229}, Box{664, 76, 704, 92},
          Box{520, 281, 704, 299}, Box{322, 330, 502, 380}, Box{520, 330, 700, 380}}) {
        inset(cr, b.left, b.top, b.right - b.left, b.bottom - b.top, 3);
    }
    text(cr, "NOTE", 211.5, 64, 7.0, false, kLabel);
    text(cr, "FINE", 211.5, 96, 7.0, false, kLabel);
    text(cr, "NOTE", 212.5, 351, 7.0, false, kLabel);
    text(cr, "FINE", 212.5, 383, 7.0, false, kLabel);
    text(cr, "WAVE", 274, 42, 7.0, true, kLabel);
    text(cr, "WAVE", 274, 330, 7.0, true, kLabel);
    text(cr, "TYPE", 462, 43, 7.0, true, kLabel);
    text(cr, "OUTPUT", 561, 43, 7.0, true, kLabel);
    text(cr, "SYNC", 442, 207, 7.0, true, kLabel);
    text(cr, "SYNC", 684, 70, 7.0, true, kLabel);
    text(cr, "XOR GROUP", 564, 214, 7.0, true, kLabel);
    text(cr, "1", 685, 29, 7.0, true, kLabel);
    text(cr, "2", 706, 29, 7.0, true, kLabel);
    // The delay indicator's LEDs, dark.
    for (int x : {672, 693}) {
        cairo_arc(cr, x + 4.5, 24 + 5, 3.5, 0, 2 * kPi);
        setColor(cr, {0.18, 0.10, 0.04});
        cairo_fill(cr);
    }
    // The key strip's groove, labelled for when the strip is closed.
    inset(cr, 48, 453, 674, 44, 4);
    text(cr, "KEYS OPEN FOR SOUNDS 13 TO 24", 385, 475, 7.0, true, {0.26, 0.28, 0.30});

    // The about hot spot: the name plate.
    roundRect(cr, 192.5, 232.5, 108, 58, 5);
    setColor(cr, {0, 0, 0}, 0.35);
    cairo_fill_preserve(cr);
    setColor(cr, {1, 1, 1}, 0.06);
    cairo_stroke(cr);
    text(cr, "DRUBEL", 246, 254, 17.0, true, {0.92, 0.93, 0.94});
    text(cr, "PERCUSSION SYNTH", 246, 275, 7.0, true, kTitle);

    // Controls: LED selector cells dark, then the labels.
    const std::vector<Box> boxes = controlBoxes();
    for (int i = 0; i < drubel::kNumDescriptors; ++i) {
        const auto& d = descriptor(i);
        if (d.controlKind >= 3 && d.controlKind <= 7)
            drawCells(cr, d.controlKind, d.panelX, d.panelY, false);
    }
    for (const Label& l : kLabels) controlLabel(cr, boxes, l.descriptor, l.text);
    cairo_destroy(cr);
    writePng(s, folder, 128);
}

// ---- knobs (ids 129, 130)

void knobs(const std::string& folder, int id, bool bipolar) {
    cairo_surface_t* s = surface(38, 38 * 127);
    cairo_t* cr = begin(s);
    const double start = kPi * 0.75, sweep = kPi * 1.5;
    for (int f = 0; f < 127; ++f) {
        const double v = f / 126.0;
        const double cx = 19, cy = 19 + 38 * f;
        // Track and value arc.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 3.0);
        cairo_arc(cr, cx, cy, 16, start, start + sweep);
        setColor(cr, {0.05, 0.05, 0.06});
        cairo_stroke(cr);
        const double from = bipolar ? start + sweep / 2 : start;
        const double to = start + sweep * v;
        if (std::fabs(to - from) > 1e-6) {
            if (to > from) {
                cairo_arc(cr, cx, cy, 16, from, to);
            } else {
                cairo_arc(cr, cx, cy, 16, to, from);
            }
            setColor(cr, kAmber);
            cairo_set_line_width(cr, 2.4);
            cairo_stroke(cr);
        }
        // Body with a soft shadow.
        cairo_arc(cr, cx + 0.8, cy + 1.5, 12.5, 0, 2 * kPi);
        setColor(cr, {0, 0, 0}, 0.45);
        cairo_fill(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - 12, 0, cy + 12);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.36, 0.38, 0.41);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.14, 0.15, 0.16);
        cairo_arc(cr, cx, cy, 12, 0, 2 * kPi);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_arc(cr, cx, cy, 9.5, 0, 2 * kPi);
        p = cairo_pattern_create_linear(0, cy - 9, 0, cy + 9);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.20, 0.21, 0.23);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.29, 0.31, 0.33);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // Pointer.
        const double a = to;
        cairo_move_to(cr, cx + 3.5 * std::cos(a), cy + 3.5 * std::sin(a));
        cairo_line_to(cr, cx + 11 * std::cos(a), cy + 11 * std::sin(a));
        cairo_set_line_width(cr, 2.0);
        setColor(cr, {0.96, 0.96, 0.96});
        cairo_stroke(cr);
        if (bipolar) {
            cairo_arc(cr, cx, cy - 18.2, 0.9, 0, 2 * kPi);
            setColor(cr, kLabel);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    writePng(s, folder, id);
}

void ledPicture(const std::string& folder, int id, int kind, int w, int h) {
    cairo_surface_t* s = surface(w, h);
    cairo_t* cr = begin(s);
    drawCells(cr, kind, 0, 0, true);
    cairo_destroy(cr);
    writePng(s, folder, id);
}

void small(const std::string& folder) {
    {  // solo, lit
        cairo_surface_t* s = surface(28, 12);
        cairo_t* cr = begin(s);
        roundRect(cr, 0.5, 0.5, 27, 11, 3);
        setColor(cr, {0.95, 0.30, 0.20});
        cairo_fill(cr);
        text(cr, "SOLO", 14, 6, 7.0, true, {1, 0.95, 0.9});
        cairo_destroy(cr);
        writePng(s, folder, 136);
    }
    {  // one LED, lit
        cairo_surface_t* s = surface(9, 10);
        cairo_t* cr = begin(s);
        cairo_pattern_t* p = cairo_pattern_create_radial(4.5, 5, 0.5, 4.5, 5, 4.5);
        cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 0.9, 0.6, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.7, 1.0, 0.55, 0.12, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, 1.0, 0.45, 0.1, 0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_destroy(cr);
        writePng(s, folder, 147);
    }
    {  // envelope handle
        cairo_surface_t* s = surface(5, 5);
        cairo_t* cr = begin(s);
        cairo_rectangle(cr, 0, 0, 5, 5);
        setColor(cr, {0, 0, 0});
        cairo_fill(cr);
        cairo_rectangle(cr, 1, 1, 3, 3);
        setColor(cr, kAmber);
        cairo_fill(cr);
        cairo_destroy(cr);
        writePng(s, folder, 148);
    }
}

void soundKeys(const std::string& folder) {
    // 137..146: white (odd) and black (even) keys in five states.
    const int states[5][2] = {{1, 137}, {0, 139}, {2, 141}, {3, 143}, {4, 145}};
    for (const auto& st : states) {
        for (int black = 0; black < 2; ++black) {
            const int w = black ? 89 : 100;
            cairo_surface_t* s = surface(w, 17);
            cairo_t* cr = begin(s);
            keyShape(cr, 0, 0, !black, st[0]);
            cairo_destroy(cr);
            writePng(s, folder, st[1] + black);
        }
    }
}

// The key strip's geometry, in the strip's own pixels: five octaves of 100 pixels from x 141
// and a last C, white keys from y 11 to 37 with the black keys over their upper part (to
// y 25), and the bend wheel's slot at (33,7)-(110,17).
constexpr int kStripKeysLeft = 141;
constexpr int kWhiteEdges[8] = {0, 15, 29, 43, 58, 72, 86, 100};
constexpr int kBlackZones[5][2] = {{9, 20}, {23, 34}, {52, 63}, {66, 77}, {80, 91}};

void stripWhiteKey(cairo_t* cr, double x, double y, double w, bool lit) {
    cairo_rectangle(cr, x + 0.5, y + 11.5, w - 1, 25);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y + 11, 0, y + 37);
    if (lit) {
        cairo_pattern_add_color_stop_rgb(p, 0, 0.95, 0.55, 0.15);
        cairo_pattern_add_color_stop_rgb(p, 1, 1.00, 0.70, 0.30);
    } else {
        cairo_pattern_add_color_stop_rgb(p, 0, 0.70, 0.72, 0.74);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.86, 0.87, 0.89);
    }
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setColor(cr, {0, 0, 0}, 0.75);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

void stripBlackKey(cairo_t* cr, double x, double y, double w, bool lit) {
    cairo_rectangle(cr, x, y + 11, w, 14);
    setColor(cr, lit ? Rgb{0.80, 0.42, 0.08} : Rgb{0.07, 0.075, 0.08});
    cairo_fill(cr);
    cairo_rectangle(cr, x + 2, y + 11, w - 4, 11);
    setColor(cr, {1, 1, 1}, lit ? 0.18 : 0.07);
    cairo_fill(cr);
}

void stripKeys(cairo_t* cr, double y) {
    for (int o = 0; o < 5; ++o) {
        const double x0 = kStripKeysLeft + 100 * o;
        for (int k = 0; k < 7; ++k) {
            stripWhiteKey(cr, x0 + kWhiteEdges[k], y, kWhiteEdges[k + 1] - kWhiteEdges[k], false);
        }
        for (const auto& z : kBlackZones) stripBlackKey(cr, x0 + z[0], y, z[1] - z[0], false);
    }
    stripWhiteKey(cr, 641, y, 14, false);
}

void keyStrip(const std::string& folder) {
    {  // 149: the strip sliding open from the left over 22 frames
        cairo_surface_t* s = surface(670, 880);
        cairo_t* cr = begin(s);
        for (int f = 1; f < 22; ++f) {
            const double y = f * 40;
            const double shown = std::round(670.0 * f / 21.0);
            cairo_save(cr);
            cairo_rectangle(cr, 0, y, shown, 40);
            cairo_clip(cr);
            cairo_translate(cr, shown - 670.0, 0);
            roundRect(cr, 0.5, y + 0.5, 669, 39, 3);
            cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + 40);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.13, 0.14, 0.15);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.07, 0.075, 0.08);
            cairo_set_source(cr, g);
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(g);
            setColor(cr, {0, 0, 0}, 0.9);
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
            inset(cr, 31, y + 5, 81, 14, 2);
            text(cr, "BEND", 71.5, y + 27, 7.0, true, kLabel);
            stripKeys(cr, y);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        writePng(s, folder, 149);
    }
    {  // 150: the lit keys: white keys below, black keys above, and the last C
        cairo_surface_t* s = surface(114, 27);
        cairo_t* cr = begin(s);
        for (int k = 0; k < 7; ++k) {
            stripWhiteKey(cr, kWhiteEdges[k], -11, kWhiteEdges[k + 1] - kWhiteEdges[k], true);
        }
        stripWhiteKey(cr, 100, -11, 14, true);
        cairo_rectangle(cr, 0, 0, 114, 14);
        setColor(cr, {0, 0, 0}, 0.0);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (const auto& z : kBlackZones) stripBlackKey(cr, z[0], -11, z[1] - z[0], true);
        cairo_destroy(cr);
        writePng(s, folder, 150);
    }
    {  // 151: the wheel in 65 positions, ribbed, its marker moving from left to right
        cairo_surface_t* s = surface(77, 650);
        cairo_t* cr = begin(s);
        for (int f = 0; f < 65; ++f) {
            const double y = f * 10;
            cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + 10);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.10, 0.10, 0.11);
            cairo_pattern_add_color_stop_rgb(g, 0.5, 0.30, 0.31, 0.33);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.08, 0.08, 0.09);
            cairo_rectangle(cr, 0, y, 77, 10);
            cairo_set_source(cr, g);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            // Ribs that roll with the wheel.
            for (int r = 0; r < 16; ++r) {
                const double x = std::fmod(r * 5.0 + f * 0.75, 77.0);
                cairo_rectangle(cr, x, y + 1, 1, 8);
                setColor(cr, {0, 0, 0}, 0.35);
                cairo_fill(cr);
            }
            cairo_rectangle(cr, 38, y, 1, 10);
            setColor(cr, kDim);
            cairo_fill(cr);
            cairo_rectangle(cr, 1 + f * 73.0 / 64.0, y + 1, 2, 8);
            setColor(cr, kAmber);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        writePng(s, folder, 151);
    }
}

void about(const std::string& folder) {
    cairo_surface_t* s = surface(404, 304);
    cairo_t* cr = begin(s);
    roundRect(cr, 0.5, 0.5, 403, 303, 8);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 304);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.16, 0.17, 0.19);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.07, 0.075, 0.08);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setColor(cr, kAmber, 0.8);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    text(cr, "DRUBEL", 202, 110, 40.0, true, {0.93, 0.94, 0.95});
    text(cr, "PERCUSSION SYNTHESIZER", 202, 145, 11.0, true, kTitle);
    text(cr, "24 sounds  \xC2\xB7  2 delays  \xC2\xB7  16 kits", 202, 175, 10.0, false, kLabel);
    text(cr, "Panel font: Liberation Sans (SIL Open Font License 1.1)", 202, 270, 8.0, false, kDim);
    text(cr, "Click to close", 202, 286, 8.0, false, kDim);
    cairo_destroy(cr);
    writePng(s, folder, 152);
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeArray(std::FILE* out, const char* name, const std::vector<unsigned char>& bytes) {
    std::fprintf(out, "const unsigned char %s[%zu] = {", name, bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n" : "", bytes[i]);
    }
    std::fprintf(out, "};\n");
}

void writeSource(const std::string& folder, const char* fontPath, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fprintf(out,
                 "// Generated by tools/artwork (drubel_artwork): the panel's pictures and "
                 "font.\n#include \"gui/resources.h\"\n\nnamespace gui {\n\nnamespace {\n");
    for (int at : kZooms) {
        for (int id = 128; id <= 152; ++id) {
            writeArray(out, ("picture" + std::to_string(id) + "_" + std::to_string(at)).c_str(),
                       readFile(pngPath(folder, id, at)));
        }
    }
    writeArray(out, "fontFile", readFile(fontPath));
    std::fprintf(out, "}  // namespace\n\nResource findResource(int id, int zoom) {\n");
    for (int at : kZooms) {
        std::fprintf(out, "    if (zoom == %d) {\n        switch (id) {\n", at);
        for (int id = 128; id <= 152; ++id) {
            std::fprintf(out,
                         "            case %d:\n                return {picture%d_%d, sizeof "
                         "picture%d_%d};\n",
                         id, id, at, id, at);
        }
        std::fprintf(out, "            default:\n                return {};\n        }\n    }\n");
    }
    std::fprintf(out,
                 "    return {};\n}\n\nResource fontResource() "
                 "{\n    return {fontFile, sizeof fontFile};\n}\n\n}  // namespace gui\n");
    std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s regular.ttf bold.ttf picture-folder resources.cpp\n",
                     argv[0]);
        return 2;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) return 1;
    regularFace = loadFace(library, argv[1]);
    boldFace = loadFace(library, argv[2]);
    const std::string folder = argv[3];
    for (int at : kZooms) {
        zoom = at;
        panel(folder);
        knobs(folder, 129, false);
        knobs(folder, 130, true);
        ledPicture(folder, 131, 3, 48, 48);
        ledPicture(folder, 132, 4, 28, 10);
        ledPicture(folder, 133, 5, 48, 32);
        ledPicture(folder, 134, 6, 64, 32);
        ledPicture(folder, 135, 7, 48, 32);
        small(folder);
        soundKeys(folder);
        keyStrip(folder);
        about(folder);
    }
    writeSource(folder, argv[1], argv[4]);
    return 0;
}
