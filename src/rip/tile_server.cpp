// The tile server front and its in-process disk client: positioned writes and
// reads of whole tiles on the swap file, and disk space reserved as the file
// grows.
#include "rip/tile_server.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/lnx_fd_io.h"
#include "rip/tile.h"
#include "rip/tile_manager.h"

TileServerController* TileServerController::pInstance = nullptr;
TileDiskClient* pClient = nullptr;

namespace {

std::string PathOfRef(const FSRef& ref) {
    size_t length = strnlen(reinterpret_cast<const char*>(ref.hidden), sizeof ref.hidden);
    return std::string(reinterpret_cast<const char*>(ref.hidden), length);
}

} // namespace

// ---------------------------------------------------------------- client

TileDiskClient::~TileDiskClient() {
    if (forkRefNum >= 0) ::close(forkRefNum);
}

bool TileDiskClient::startServer() { return true; }

bool TileDiskClient::connectToServer() {
    fileSize = 0;
    ITileManager* manager = ITileManager::instance();
    manager->getSwapFilePath();
    if (!manager->SwapFileIsOurs()) return false;
    std::memcpy(&swapFileRef, &manager->swap_file_ref, sizeof swapFileRef);
    int fd = ::open(manager->SwapFilePath().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    if (!manager->DescriptorIsSwapFile(fd)) {
        ::close(fd);
        return false;
    }
    if (forkRefNum >= 0) ::close(forkRefNum);
    forkRefNum = fd;
    return true;
}

bool TileDiskClient::sendTile(const unsigned int* buffer, unsigned long long diskOffset) {
    if (forkRefNum < 0 || buffer == nullptr) return false;
    return Zantiq::Orvella::Platform::Linux::PwriteFully(forkRefNum, buffer, kTileBytes, diskOffset);
}

bool TileDiskClient::getTile(unsigned int* buffer, unsigned long long diskOffset) {
    if (buffer == nullptr) return false;
    if (forkRefNum >= 0 && Zantiq::Orvella::Platform::Linux::PreadFully(forkRefNum, buffer, kTileBytes, diskOffset)) return true;
    const uint64_t mark = ~uint64_t(0);
    std::memcpy(buffer, &mark, sizeof mark);
    return false;
}

bool TileDiskClient::resizeFile(unsigned long long size) {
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
    fileSize = size;
    return true;
}

void TileDiskClient::killTile(unsigned long long) {}

void TileDiskClient::handleMachMessage(void*) {}

void TileDiskClient::portDied(void*) {}

void TileDiskClient::terminate() {
    if (forkRefNum >= 0) {
        // Deleted only while the path still names the file this client wrote.
        struct stat open, named;
        std::string path = PathOfRef(swapFileRef);
        if (!path.empty() && ::fstat(forkRefNum, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            S_ISREG(named.st_mode) && open.st_dev == named.st_dev && open.st_ino == named.st_ino)
            ::unlink(path.c_str());
        ::close(forkRefNum);
        forkRefNum = -1;
    }
    if (ITileManager::m_instance) ITileManager::m_instance->RemoveOwnSwapFile();
}

// ---------------------------------------------------------------- controller

TileServerController* TileServerController::getInstance() {
    TileServerController* controller = __atomic_load_n(&pInstance, __ATOMIC_ACQUIRE);
    if (controller) return controller;
#pragma omp critical(tileServerInstance)
    {
        if (pInstance == nullptr) __atomic_store_n(&pInstance, new TileServerController(), __ATOMIC_RELEASE);
        controller = pInstance;
    }
    return controller;
}

void TileServerController::finalize() {
    if (pInstance == nullptr) return;
    if (pClient) {
        pClient->terminate();
        delete pClient;
        pClient = nullptr;
    }
    delete pInstance;
    pInstance = nullptr;
}

bool TileServerController::establishConnection() {
    if (pClient) return true;
    pClient = new (std::nothrow) TileDiskClient();
    if (pClient == nullptr) return false;
    return pClient->startServer() && pClient->connectToServer();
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
    return pClient ? pClient->sendTile(buffer, position) : false;
}

bool TileServerController::getTile(unsigned int* buffer, unsigned long long position) {
    return pClient ? pClient->getTile(buffer, position) : false;
}

bool TileServerController::resizeFile(unsigned long long size) {
    return pClient ? pClient->resizeFile(size) : false;
}

void TileServerController::killTile(unsigned long long position) {
    if (pClient) pClient->killTile(position);
}

bool testTileSwap() {
    TileServerController* controller = TileServerController::getInstance();
    std::vector<unsigned int> buffer(kTileWords, 0);
    const unsigned long long base = 1073741824ull;
    bool ok = true;
    for (unsigned long long offset = 0; offset <= 9300; offset += 100) {
        for (unsigned long long j = 0; j < 100; ++j)
            ok = controller->sendTile(buffer.data(), base + offset + j) && ok;
        for (unsigned long long j = 0; j < 100; ++j)
            ok = controller->getTile(buffer.data(), base + offset + j) && ok;
    }
    return ok;
}
