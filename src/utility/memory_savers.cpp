// The saver list and the low-memory hook.
#include "utility/memory_savers.h"

#include <cstdlib>

#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Utility {

// The list is a function-local static, built on the first call, so savers with static storage can
// register from their constructors in any initialization order.
CMemorySaverManager& MemorySavers() {
    static CMemorySaverManager manager;
    return manager;
}

CMemorySaver::CMemorySaver() { MemorySavers().Register(this); }

CMemorySaver::~CMemorySaver() { MemorySavers().Unregister(this); }

void CMemorySaverManager::Register(CMemorySaver* saver) {
    saver->next = first_;
    first_ = saver;
}

void CMemorySaverManager::Unregister(CMemorySaver* saver) {
    // link addresses the pointer that leads to the current saver, so one assignment unlinks the
    // head and a later entry alike.
    for (CMemorySaver** link = &first_; *link; link = &(*link)->next) {
        if (*link == saver) {
            *link = saver->next;
            return;
        }
    }
}

bool CMemorySaverManager::DisposeBlock() {
    // next is read after ReleaseMemory answers false, so a saver must not destroy itself there.
    for (CMemorySaver* s = first_; s; s = s->next)
        if (s->ReleaseMemory()) return true;
    return false;
}

bool DSMFreeMemory() {
    const bool room = Zantiq::Orvella::Utility::TileMemoryPrep(10000);
    // Called on its own line so that the savers are asked even when the tile store has made room.
    const bool released = MemorySavers().DisposeBlock();
    return room || released;
}

void* MallocWithRetry(unsigned long bytes) {
    void* p = std::malloc(bytes);
    if (p == nullptr && DSMFreeMemory()) p = std::malloc(bytes);
    return p;
}

} // namespace Zantiq::Orvella::Utility
