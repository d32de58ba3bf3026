// Audio files through libsndfile: WAV (32-bit float or 24-bit) or FLAC (24-bit), chosen by the
// file's extension, written to a temporary beside the target and renamed into place at the end.
#pragma once

#include <sndfile.h>

#include <string>

#include "filebytes.h"

namespace drubel::render {

enum class SampleFormat { kFloat32, kPcm24 };

class AudioWriter {
public:
    AudioWriter() = default;
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    // Checks that the extension names a type we write (.wav or .flac); FLAC is always 24-bit.
    static bool checkPath(const std::string& path, std::string& error);
    // Whether the file holds integer samples, which clip beyond full scale (float WAV does not).
    static bool clips(const std::string& path, SampleFormat format);

    bool open(const std::string& path, int channels, int sampleRate, SampleFormat format,
              std::string& error);
    bool write(const float* interleaved, int64_t frames, std::string& error);
    // Completes the file and moves it into place.
    bool finish(std::string& error);
    // Drops the file being written.
    void discard();

private:
    std::string path_;
    TempFile file_;
    SNDFILE* sound_ = nullptr;
};

}  // namespace drubel::render
