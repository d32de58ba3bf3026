#include "filebytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace drubel::render {

bool readFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = path + ": not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) > kMaxInputBytes) {
        ::close(fd);
        error = path + ": file too large";
        return false;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = path + ": read failed: " + (n < 0 ? std::strerror(errno) : "file shrank");
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return true;
}

TempFile::~TempFile() {
    discard();
}

bool TempFile::create(const std::string& path, std::string& error) {
    discard();
    path_ = path;
    temporary_ = path + ".partXXXXXX";
    std::vector<char> name(temporary_.begin(), temporary_.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) {
        error = path + ": cannot write: " + std::strerror(errno);
        temporary_.clear();
        return false;
    }
    temporary_ = name.data();
    ::fchmod(fd_, 0644);
    return true;
}

int TempFile::releaseDescriptor() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool TempFile::commit(std::string& error) {
    if (fd_ >= 0) {
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!closed) {
            error = path_ + ": write failed: " + std::strerror(errno);
            discard();
            return false;
        }
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = path_ + ": cannot write: " + std::strerror(errno);
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void TempFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string& error) {
    TempFile file;
    if (!file.create(path, error)) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.descriptor(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = path + ": write failed: " + std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return file.commit(error);
}

}  // namespace drubel::render
