// The tile store's process-wide locks.
#include "rip/store_locks.h"

namespace Zantiq::Orvella::RIP {

TileStoreLocks& StoreLocks() {
    static TileStoreLocks* locks = new TileStoreLocks;
    return *locks;
}

} // namespace Zantiq::Orvella::RIP
