#include "audiowriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace drubel::render {

namespace {

std::string extensionOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

bool AudioWriter::clips(const std::string& path, SampleFormat format) {
    return extensionOf(path) == "flac" || format != SampleFormat::kFloat32;
}

AudioWriter::~AudioWriter() {
    discard();
}

bool AudioWriter::checkPath(const std::string& path, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = path + ": is a directory";
        return false;
    }
    const std::string ext = extensionOf(path);
    if (ext == "wav" || ext == "flac") return true;
    error = path + ": unknown audio file type (use .wav or .flac)";
    return false;
}

bool AudioWriter::open(const std::string& path, int channels, int sampleRate, SampleFormat format,
                       std::string& error) {
    discard();
    if (!checkPath(path, error)) return false;
    path_ = path;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    if (extensionOf(path) == "flac") {
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    } else {
        // More than two channels need the extensible header to be read back as they are.
        info.format = (channels > 2 ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) |
                      (format == SampleFormat::kFloat32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
    }
    if (!sf_format_check(&info)) {
        error = path + ": libsndfile cannot write this format with " + std::to_string(channels) +
                " channels at " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    if (!file_.create(path, error)) return false;
    sound_ = sf_open_fd(file_.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (sound_ == nullptr) {
        error = path + ": " + sf_strerror(nullptr);
        file_.discard();
        return false;
    }
    sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // The peak chunk carries a time stamp; without it equal renders give equal files.
    sf_command(sound_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    return true;
}

bool AudioWriter::write(const float* interleaved, int64_t frames, std::string& error) {
    if (frames <= 0) return true;
    if (sf_writef_float(sound_, interleaved, frames) != frames) {
        error = path_ + ": write failed: " + sf_strerror(sound_);
        discard();
        return false;
    }
    return true;
}

bool AudioWriter::finish(std::string& error) {
    if (sound_ == nullptr) {
        error = path_ + ": nothing written";
        return false;
    }
    const int closed = sf_close(sound_);
    sound_ = nullptr;
    if (closed != 0) {
        error = path_ + ": write failed: " + sf_error_number(closed);
        file_.discard();
        return false;
    }
    return file_.commit(error);
}

void AudioWriter::discard() {
    if (sound_ != nullptr) sf_close(sound_);
    sound_ = nullptr;
    file_.discard();
}

}  // namespace drubel::render
