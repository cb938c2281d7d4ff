// The flipper table behind CoreEndianInstallFlipper: one converter per data domain
// and type, kept for the life of the process and used on the main thread.
#include "platform/classic/core_endian.h"

#include <map>
#include <utility>

namespace {

struct Flipper {
    CoreEndianFlipProc proc;
    void* refcon;
};

std::map<std::pair<OSType, OSType>, Flipper>& flippers() {
    static std::map<std::pair<OSType, OSType>, Flipper> table;
    return table;
}

} // namespace

OSStatus CoreEndianInstallFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc proc,
                                  void* refcon) {
    if (proc == nullptr)
        flippers().erase({dataDomain, dataType});
    else
        flippers()[{dataDomain, dataType}] = Flipper{proc, refcon};
    return noErr;
}

OSStatus CoreEndianGetFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc* proc,
                              void** refcon) {
    auto it = flippers().find({dataDomain, dataType});
    if (it == flippers().end())
        return handlerNotFoundErr;
    if (proc != nullptr)
        *proc = it->second.proc;
    if (refcon != nullptr)
        *refcon = it->second.refcon;
    return noErr;
}

OSStatus CoreEndianFlipData(OSType dataDomain, OSType dataType, SInt16 id, void* data,
                            unsigned long dataLen, Boolean currentlyNative) {
    auto it = flippers().find({dataDomain, dataType});
    if (it == flippers().end())
        return handlerNotFoundErr;
    return it->second.proc(dataDomain, dataType, id, data, dataLen, currentlyNative,
                           it->second.refcon);
}
