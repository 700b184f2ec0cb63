// One running game per data folder: an advisory lock on a file in the folder, held for the
// process's life.
#include "engine/data/DataFolderLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>     // open
#include <sys/file.h>  // flock
#include <unistd.h>    // close

namespace hop {
namespace {

struct Held {
    std::string folder;
    int fd = -1;
};

Held& held() {
    static Held state;
    return state;
}

std::string withoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

DataFolderLock::Result DataFolderLock::acquire(const std::string& folder, std::string& reason) {
    const std::string wanted = withoutTrailingSlash(folder);
    Held& state = held();
    // flock belongs to the open file: a second open of the same file in this process would be
    // refused by our own lock, so the folder already held is simply kept.
    if (state.fd >= 0 && state.folder == wanted) return Result::Held;
    release();
    const std::string path = wanted + "/instance.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::string("cannot make [") + path + "]: " + std::strerror(errno);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            reason = "in use by another process";
            return Result::InUse;
        }
        reason = std::string("cannot lock [") + path + "]: " + std::strerror(error);
        return Result::Unavailable;
    }
    state.fd = fd;
    state.folder = wanted;
    return Result::Held;
}

void DataFolderLock::release() {
    Held& state = held();
    if (state.fd >= 0) ::close(state.fd);
    state.fd = -1;
    state.folder.clear();
}

const std::string& DataFolderLock::getHeldFolder() { return held().folder; }

}  // namespace hop
