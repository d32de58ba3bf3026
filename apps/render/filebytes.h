// Whole-file reading with a size limit, and writing through a temporary file beside the target
// that is renamed into place only when everything was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drubel::render {

// Input files beyond this size are refused (MIDI files and presets are small).
constexpr size_t kMaxInputBytes = 64u << 20;

bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// A file being written: a temporary beside `path` until commit() renames it into place. The
// destructor removes the temporary if it was not committed.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool create(const std::string& path, std::string& error);
    int descriptor() const { return fd_; }
    const std::string& path() const { return temporary_; }
    // Hands the descriptor to a writer that closes it itself.
    int releaseDescriptor();
    bool commit(std::string& error);
    void discard();

private:
    std::string path_;
    std::string temporary_;
    int fd_ = -1;
};

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace drubel::render
