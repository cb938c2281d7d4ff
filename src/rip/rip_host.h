// What the tile store asks of the program above it: memory given back when no
// swap slot is left, a store error shown to the user, and the path of a file
// reference. The picture model registers the memory host, the shell the other;
// until they do the defaults free nothing, show nothing and write no path.
#pragma once

#include "platform/core/registered.h"

// The classic file reference the path question is given; its definition is in
// the platform's classic file manager header.
struct FSRef;

namespace Zantiq::Orvella::RIP {

// Asked to release memory (the oldest undo level) when no swap slot can be had.
class IRipMemoryHost {
public:
    virtual ~IRipMemoryHost() = default;
    // True when some memory was released (the store then tries again).
    virtual bool FreeMemoryRequest() { return false; }
};
using RipMemoryHost = Registered<IRipMemoryHost>;

// The store's error report and path conversion.
class IRipShellHost {
public:
    virtual ~IRipShellHost() = default;
    // Shows a store error to the user; the store reports only 603 (the swap
    // file cannot be created or opened).
    virtual void ReportRipError(short) {}
    // Writes the reference's path, NUL-terminated UTF-8, into a 2,048-byte
    // buffer; the default leaves the buffer as it is.
    virtual void GivenFSRefReturnUnicodeChar(FSRef&, char*) {}
};
using RipShellHost = Registered<IRipShellHost>;

} // namespace Zantiq::Orvella::RIP
