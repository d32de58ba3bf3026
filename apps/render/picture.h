// A picture of a rendered sound for sound design: the waveform above a spectrogram made by sox.
#pragma once

#include <string>

namespace drubel::render {

bool checkPicturePath(const std::string& path, std::string& error);

// Draws the audio file `audioPath` into the PNG file `picturePath`.
bool writePicture(const std::string& audioPath, const std::string& picturePath,
                  const std::string& title, std::string& error);

}  // namespace drubel::render
