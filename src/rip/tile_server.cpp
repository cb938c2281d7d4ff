// The tile server front and its in-process disk client: positioned writes and
// reads of whole tiles on the swap file, and disk space reserved as the file
// grows.
#include "rip/tile_server.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file/kvo_positioned_io.h"
#include "rip/store_locks.h"
#include "rip/tile.h"

namespace Zantiq::Orvella::RIP {

// Null until getInstance makes the controller, and null again after finalize, so a later
// getInstance builds a new one without a write gate.
TileServerController* TileServerController::pInstance = nullptr;
// Made by establishConnection and deleted by disconnect or finalize. The pointer itself has no
// lock, so no transfer may be running or starting while either of those deletes the client.
TileDiskClient* pClient = nullptr;

using Zantiq::Orvella::Platform::KvoReadAt;
using Zantiq::Orvella::Platform::KvoWriteAt;

// ---------------------------------------------------------------- client

TileDiskClient::~TileDiskClient() {
    // After terminate the descriptor is -1 and nothing is closed here. Without terminate the
    // descriptor is closed but the swap file stays on disk.
    if (forkRefNum >= 0) ::close(forkRefNum);
}

bool TileDiskClient::connectToServer(const SwapFileIdentity& file) {
    std::unique_lock<std::shared_mutex> exclusive(mAccess);
    fileSize = 0;
    if (file.path.empty()) return false;
    // O_NOFOLLOW makes the open fail when the path's last part is a symbolic link, and O_CLOEXEC
    // keeps the descriptor out of programs started by exec.
    int fd = ::open(file.path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st;
    // The check reads the opened descriptor, not the path, so a rename after the open cannot
    // change which file was compared.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_dev) != file.device ||
        uint64_t(st.st_ino) != file.inode) {
        ::close(fd);
        return false;
    }
    // The old descriptor is given up only once the new file has passed, so a failed connect leaves
    // the former descriptor and path in place, though fileSize is already 0.
    if (forkRefNum >= 0) ::close(forkRefNum);
    forkRefNum = fd;
    mPath = file.path;
    return true;
}

bool TileDiskClient::sendTile(const unsigned int* buffer, unsigned long long diskOffset) {
    if (buffer == nullptr) return false;
    std::shared_lock<std::shared_mutex> shared(mAccess);
    return forkRefNum >= 0 && KvoWriteAt(forkRefNum, buffer, kTileBytes, diskOffset);
}

bool TileDiskClient::getTile(unsigned int* buffer, unsigned long long diskOffset) {
    if (buffer == nullptr) return false;
    {
        std::shared_lock<std::shared_mutex> shared(mAccess);
        if (forkRefNum >= 0 && KvoReadAt(forkRefNum, buffer, kTileBytes, diskOffset)) return true;
    }
    // Marked outside the lock, since the buffer belongs to the caller.
    const uint64_t mark = ~uint64_t(0);
    std::memcpy(buffer, &mark, sizeof mark);
    return false;
}

// fileSize is how far space has been requested, not the file's length. Going from 230,400 to
// 691,200 reserves 460,800 bytes at offset 230,400. A smaller size only lowers the mark and frees
// nothing.
bool TileDiskClient::resizeFile(unsigned long long size) {
    std::unique_lock<std::shared_mutex> exclusive(mAccess);
    if (forkRefNum < 0) return false;
    if (size > fileSize) {
        int result;
        do {
            result = ::fallocate(forkRefNum, FALLOC_FL_KEEP_SIZE, off_t(fileSize), off_t(size - fileSize));
        } while (result != 0 && errno == EINTR);
        // A file system that cannot reserve space still takes the writes; a
        // full disk then shows when a write fails.
        if (result != 0 && errno != EOPNOTSUPP && errno != ENOSYS) return false;
    }
    // A failed reservation returns before this, so the next call asks for the same range again.
    fileSize = size;
    return true;
}

void TileDiskClient::killTile(unsigned long long) {}

void TileDiskClient::terminate() {
    std::unique_lock<std::shared_mutex> exclusive(mAccess);
    if (forkRefNum >= 0) {
        // Deleted only while the path still names the file this client wrote.
        struct stat open, named;
        // lstat does not follow a link put at the path. The descriptor is closed only after the
        // unlink, because an open file's inode number cannot be reused, which keeps the comparison
        // sound.
        if (!mPath.empty() && ::fstat(forkRefNum, &open) == 0 && ::lstat(mPath.c_str(), &named) == 0 &&
            S_ISREG(named.st_mode) && open.st_dev == named.st_dev && open.st_ino == named.st_ino)
            ::unlink(mPath.c_str());
        ::close(forkRefNum);
        forkRefNum = -1;
    }
}

// ---------------------------------------------------------------- controller

TileServerController* TileServerController::getInstance() {
    // Pairs with the release store below: a thread that sees the pointer also sees the finished
    // object, without taking the lock.
    TileServerController* controller = __atomic_load_n(&pInstance, __ATOMIC_ACQUIRE);
    if (controller) return controller;
    {
        std::lock_guard<std::mutex> hold(StoreLocks().server_made);
        // Tested again under the lock, as another thread may have made the controller since the
        // first look.
        if (pInstance == nullptr) __atomic_store_n(&pInstance, new TileServerController(), __ATOMIC_RELEASE);
        controller = pInstance;
    }
    return controller;
}

void TileServerController::finalize() {
    if (pInstance == nullptr) return;
    if (pClient) {
        // Must come before the delete, since only terminate removes the swap file.
        pClient->terminate();
        delete pClient;
        pClient = nullptr;
    }
    delete pInstance;
    pInstance = nullptr;
}

bool TileServerController::establishConnection(const SwapFileIdentity& file) {
    // An existing client is kept and the given file ignored; changing files takes a disconnect
    // first.
    if (pClient) return true;
    pClient = new (std::nothrow) TileDiskClient();
    if (pClient == nullptr) return false;
    return pClient->connectToServer(file);
}

bool TileServerController::disconnect() {
    if (pClient) {
        pClient->terminate();
        delete pClient;
        pClient = nullptr;
    }
    return true;
}

bool TileServerController::sendTile(unsigned int* buffer, unsigned long long position) {
    // The gate runs before the client is looked up and outside its lock, so a slow gate does not
    // hold up other transfers.
    if (mWriteGate && !mWriteGate(position)) return false;
    return pClient ? pClient->sendTile(buffer, position) : false;
}

bool TileServerController::getTile(unsigned int* buffer, unsigned long long position) {
    // Without a client the buffer is left untouched, with no failure mark, so callers must go by
    // the result.
    return pClient ? pClient->getTile(buffer, position) : false;
}

bool TileServerController::resizeFile(unsigned long long size) {
    return pClient ? pClient->resizeFile(size) : false;
}

void TileServerController::killTile(unsigned long long position) {
    if (pClient) pClient->killTile(position);
}

} // namespace Zantiq::Orvella::RIP
