// sox draws the spectrogram; it runs from an argument vector (no shell), so file names reach it
// as they are. Our side reads the audio, draws the waveform and joins the two.
#include "picture.h"

#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "filebytes.h"
#include "pngimage.h"

extern char** environ;

namespace drubel::render {

namespace {

constexpr int kWidth = 1000;
constexpr int kWaveHeight = 200;
constexpr int kSpectrumHeight = 513;  // 512 frequency bands from 0 Hz to half the rate
constexpr uint32_t kBackground = 0x101418;
constexpr uint32_t kAxis = 0x404850;
constexpr uint32_t kWave = 0x7FE0A0;
constexpr uint32_t kSeparator = 0x000000;

// A path that no program can take for an option or for standard input.
std::string plainPath(const std::string& path) {
    return !path.empty() && path[0] != '/' ? "./" + path : path;
}

bool readMono(const std::string& path, std::vector<float>& mono, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = path + ": " + sf_strerror(nullptr);
        return false;
    }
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

void drawWaveform(const std::vector<float>& mono, RgbImage& image) {
    const int mid = kWaveHeight / 2;
    for (int x = 0; x < kWidth; ++x) image.set(x, mid, kAxis);
    if (mono.empty()) return;
    float peak = 0;
    for (float v : mono) peak = std::max(peak, std::fabs(v));
    const float scale = (mid - 4) / std::max(peak, 1e-6f);
    for (int x = 0; x < kWidth; ++x) {
        const size_t from = mono.size() * size_t(x) / kWidth;
        const size_t to = std::max(from + 1, mono.size() * size_t(x + 1) / kWidth);
        float low = 0, high = 0;
        for (size_t i = from; i < to && i < mono.size(); ++i) {
            low = std::min(low, mono[i]);
            high = std::max(high, mono[i]);
        }
        const int top = mid - int(std::lround(high * scale));
        const int bottom = mid - int(std::lround(low * scale));
        for (int y = top; y <= bottom; ++y) image.set(x, y, kWave);
    }
}

// Runs sox with `args`; on failure `error` holds the first line it printed.
bool runSox(const std::vector<std::string>& args, std::string& error) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot start sox: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, "sox", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        error = spawned == ENOENT ? "sox is not installed (apt-get install sox)"
                                  : std::string("cannot start sox: ") + std::strerror(spawned);
        return false;
    }
    std::string said;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
        if (n > 0 && said.size() < 4096) said.append(buffer, size_t(n));
        if (n < 0 && errno != EINTR) break;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    const std::string line = said.substr(0, said.find('\n'));
    error = "sox failed" + (line.empty() ? std::string() : ": " + line);
    return false;
}

}  // namespace

bool checkPicturePath(const std::string& path, std::string& error) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) return true;
    error = path + ": the picture is written as PNG (use .png)";
    return false;
}

bool writePicture(const std::string& audioPath, const std::string& picturePath, const std::string&,
                  std::string& error) {
    std::vector<float> mono;
    if (!readMono(audioPath, mono, error)) return false;

    // sox writes its PNG beside the picture; the name is reserved first so nothing else takes it.
    TempFile spectrum;
    if (!spectrum.create(picturePath, error)) return false;
    const std::string spectrumPath = spectrum.path();
    const std::vector<std::string> args = {"sox",
                                           "-V1",
                                           plainPath(audioPath),
                                           "-n",
                                           "remix",
                                           "-",
                                           "spectrogram",
                                           "-r",
                                           "-x",
                                           std::to_string(kWidth),
                                           "-y",
                                           std::to_string(kSpectrumHeight),
                                           "-o",
                                           plainPath(spectrumPath)};
    if (!runSox(args, error)) {
        error = picturePath + ": " + error;
        return false;
    }
    std::vector<uint8_t> bytes;
    RgbImage drawn;
    if (!readFileBytes(spectrumPath, bytes, error)) return false;
    if (!decodePng(bytes, drawn, error)) {
        error = picturePath + ": spectrogram from sox: " + error;
        return false;
    }
    spectrum.discard();

    RgbImage picture;
    const int width = std::max(kWidth, drawn.width);
    picture.resize(width, kWaveHeight + 2 + drawn.height, kBackground);
    drawWaveform(mono, picture);
    for (int x = 0; x < width; ++x) picture.set(x, kWaveHeight, kSeparator);
    for (int y = 0; y < drawn.height; ++y) {
        const uint8_t* row = drawn.pixels.data() + size_t(y) * size_t(drawn.width) * 3;
        for (int x = 0; x < drawn.width; ++x) {
            const uint8_t* p = row + size_t(x) * 3;
            picture.set(x, kWaveHeight + 2 + y,
                        (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
        }
    }
    return writeFileBytes(picturePath, encodePng(picture), error);
}

}  // namespace drubel::render
