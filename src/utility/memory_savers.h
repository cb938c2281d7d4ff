// The low-memory hook of the text and float shape code: after an allocation
// fails, DSMFreeMemory asks the tile store for room and then the registered
// memory savers for a block, and the caller allocates once more.
#pragma once

namespace Zantiq::Orvella::Utility {

// An object that can give memory back on request. Constructing one puts it at
// the head of the process's saver list; destroying it takes it out.
class CMemorySaver {
public:
    CMemorySaver();
    virtual ~CMemorySaver();
    CMemorySaver(const CMemorySaver&) = delete;
    CMemorySaver& operator=(const CMemorySaver&) = delete;

    // Frees one block it can do without and answers true, or false when it has nothing.
    virtual bool ReleaseMemory() = 0;

    CMemorySaver* next = nullptr;
};

// The head of the singly linked saver list; the newest saver is asked first.
class CMemorySaverManager {
public:
    void Register(CMemorySaver* saver);
    // A saver not in the list leaves it unchanged.
    void Unregister(CMemorySaver* saver);
    // Asks the savers in list order until one releases memory.
    bool DisposeBlock();
    CMemorySaver* First() const { return first_; }

private:
    CMemorySaver* first_ = nullptr;
};

// The process's one saver list, empty at start.
CMemorySaverManager& MemorySavers();

// True when memory may have been made available: the tile store made room for
// 10,000 bytes, or a saver released a block. Callers retry their allocation
// once when it answers true.
bool DSMFreeMemory();

// malloc, retried once when the low-memory hook answers true; null when both fail.
void* MallocWithRetry(unsigned long bytes);

} // namespace Zantiq::Orvella::Utility
