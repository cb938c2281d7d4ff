// The tile store's process-wide locks.
#include "rip/store_locks.h"

TileStoreLocks& StoreLocks() {
    static TileStoreLocks* locks = new TileStoreLocks;
    return *locks;
}
