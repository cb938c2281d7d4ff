// The front through which the tile manager moves tile bytes to and from the
// swap file, and the in-process client that does the positioned reads and
// writes on its own read-write descriptor.
#pragma once

#include <cstdint>
#include <functional>
#include <shared_mutex>
#include <string>

namespace Zantiq::Orvella::RIP {

// The swap file a client is to open: its path and the device and inode it had
// when the tile manager made it. The client opens the path only while it still
// names that file.
struct SwapFileIdentity {
    std::string path;
    uint64_t device = 0;
    uint64_t inode = 0;
};

// Does the transfers on the swap file for the controller. Transfers may run
// from several threads at once; connecting, growing and shutting down wait
// for them.
class TileDiskClient {
public:
    TileDiskClient() = default;
    ~TileDiskClient();
    TileDiskClient(const TileDiskClient&) = delete;
    TileDiskClient& operator=(const TileDiskClient&) = delete;

    // Opens the given swap file for reading and writing.
    bool connectToServer(const SwapFileIdentity& file);
    // One tile (230,400 bytes) to or from the byte position. A failed read
    // leaves all ones in the buffer's first 8 bytes.
    bool sendTile(const unsigned int* buffer, unsigned long long diskOffset);
    bool getTile(unsigned int* buffer, unsigned long long diskOffset);
    // Reserves disk space up to size bytes without moving the file's end.
    bool resizeFile(unsigned long long size);
    void killTile(unsigned long long diskOffset);
    // Closes the descriptor and deletes the swap file (only while its path
    // still names the file the client opened).
    void terminate();

    int forkRefNum = -1;
    unsigned long long fileSize = 0;

private:
    std::string mPath;
    std::shared_mutex mAccess; // shared by transfers, exclusive for the rest
};

// The process-wide front; every request fails without a client.
class TileServerController {
public:
    static TileServerController* getInstance();
    static void finalize();

    // Makes the client and connects it to the file, unless one exists.
    bool establishConnection(const SwapFileIdentity& file);
    bool disconnect();
    bool sendTile(unsigned int* buffer, unsigned long long position);
    bool getTile(unsigned int* buffer, unsigned long long position);
    bool resizeFile(unsigned long long size);
    void killTile(unsigned long long position);

    // A check run before every tile write, the seam through which tests slow
    // writes down or make them fail: the write goes ahead only when it
    // answers true. Set while no transfer runs; none by default.
    using WriteGate = std::function<bool(unsigned long long position)>;
    void SetWriteGate(WriteGate gate) { mWriteGate = std::move(gate); }

    static TileServerController* pInstance;

private:
    TileServerController() = default;

    WriteGate mWriteGate;
};

// The process-wide client; null when there is none.
extern TileDiskClient* pClient;

} // namespace Zantiq::Orvella::RIP
