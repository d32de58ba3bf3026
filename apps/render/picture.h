// A picture of a render for sound design: a title, the waveform above a log-frequency
// spectrogram, with time and frequency axes, drawn with cairo into a PNG file.
#pragma once

#include <string>
#include <vector>

namespace drubel::render {

bool checkPicturePath(const std::string& path, std::string& error);

// Draws the audio file `audioPath` into the PNG file `picturePath`.
bool writePicture(const std::string& audioPath, const std::string& picturePath,
                  const std::string& title, std::string& error);

// The picture's layout, in pixels, for the tests that look at it.
struct PictureLayout {
    static constexpr int kLeft = 64;  // left edge of the plots
    static constexpr int kPlotWidth = 1000;
    static constexpr int kWidth = kLeft + kPlotWidth + 24;
    static constexpr int kWaveTop = 40;
    static constexpr int kWaveHeight = 160;
    static constexpr int kSpectrumTop = kWaveTop + kWaveHeight + 16;
    static constexpr int kSpectrumHeight = 400;
    static constexpr int kHeight = kSpectrumTop + kSpectrumHeight + 40;
    static constexpr double kLowestHz = 20.0;  // bottom of the spectrogram; the top is Nyquist
};

// Magnitude spectrogram of `mono`: `columns` frames of `window` / 2 bins each (Hann window,
// frames centred on evenly spaced times), in dB relative to the loudest bin.
std::vector<std::vector<float>> spectrogramDb(const std::vector<float>& mono, int columns,
                                              int window);

}  // namespace drubel::render
