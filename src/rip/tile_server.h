// The front through which the tile manager moves tile bytes to and from the
// swap file, and the in-process client that does the positioned reads and
// writes on its own read-write descriptor.
#pragma once

#include <cstdint>

#include <sys/types.h>

#include "platform/classic/file_manager.h"

// Does the transfers on the swap file for the controller.
class TileDiskClient {
public:
    TileDiskClient() = default;
    ~TileDiskClient();
    TileDiskClient(const TileDiskClient&) = delete;
    TileDiskClient& operator=(const TileDiskClient&) = delete;

    bool startServer();
    // Opens the manager's swap file (made if needed) for reading and writing.
    bool connectToServer();
    // One tile (230,400 bytes) to or from the byte position. A failed read
    // leaves all ones in the buffer's first 8 bytes.
    bool sendTile(const unsigned int* buffer, unsigned long long diskOffset);
    bool getTile(unsigned int* buffer, unsigned long long diskOffset);
    // Reserves disk space up to size bytes without moving the file's end.
    bool resizeFile(unsigned long long size);
    void killTile(unsigned long long diskOffset);
    void handleMachMessage(void* message);
    void portDied(void* notification);
    // Closes the descriptor and deletes the swap file (only the one the tile
    // manager created).
    void terminate();

    int forkRefNum = -1;
    unsigned long long fileSize = 0;
    FSRef swapFileRef{};
};

// The process-wide front; every request fails without a client.
class TileServerController {
public:
    static TileServerController* getInstance();
    static void finalize();

    bool establishConnection();
    bool disconnect();
    bool sendTile(unsigned int* buffer, unsigned long long position);
    bool getTile(unsigned int* buffer, unsigned long long position);
    bool resizeFile(unsigned long long size);
    void killTile(unsigned long long position);

    static TileServerController* pInstance;

private:
    TileServerController() = default;
};

// The process-wide client; null when there is none.
extern TileDiskClient* pClient;

// Self-test of the transfers at positions beyond 1 GiB; nothing calls it.
bool testTileSwap();
