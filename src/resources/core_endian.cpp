// The table of installed byte-order flippers, by data domain and type.
#include "resources/core_endian.h"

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
    if (proc)
        flippers()[{dataDomain, dataType}] = Flipper{proc, refcon};
    else
        flippers().erase({dataDomain, dataType});
    return noErr;
}

OSStatus CoreEndianGetFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc* proc,
                              void** refcon) {
    const auto found = flippers().find({dataDomain, dataType});
    if (found == flippers().end()) return handlerNotFoundErr;
    if (proc) *proc = found->second.proc;
    if (refcon) *refcon = found->second.refcon;
    return noErr;
}

OSStatus CoreEndianFlipData(OSType dataDomain, OSType dataType, SInt16 id, void* data,
                            unsigned long size, Boolean currentlyNative) {
    const auto found = flippers().find({dataDomain, dataType});
    if (found == flippers().end()) return noErr;
    return found->second.proc(dataDomain, dataType, id, data, size, currentlyNative,
                              found->second.refcon);
}

void CoreEndianRemoveAllFlippers() {
    flippers().clear();
}
