// Whole-file reads and crash-safe whole-file writes, shared by the readers and writers of this folder.
#include "engine/data/FileIo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>     // open flags for the sync
#include <sys/stat.h>  // telling a directory from a file
#include <unistd.h>    // fsync

namespace hop {

bool readWholeFile(const std::string& path, std::string& out, std::string& reason, size_t maxBytes) {
    out.clear();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        reason = "is a directory";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    char buffer[65536];
    size_t n = 0;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        if (n > maxBytes - out.size()) {
            tooLarge = true;
            break;
        }
        out.append(buffer, n);
    }
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || tooLarge) {
        reason = tooLarge ? "larger than " + std::to_string(maxBytes) + " bytes" : "read error";
        out.clear();
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& reason) {
    const std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename makes it the file, or a crash can leave it empty.
    bool synced = ::fsync(fd) == 0;
    int syncError = errno;
    bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        reason = std::strerror(synced ? errno : syncError);
        ::unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace hop
