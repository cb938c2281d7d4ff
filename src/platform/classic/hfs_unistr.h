// The classic Unicode file-name record: a 16-bit unit count and up to 255
// UTF-16 units.
#pragma once

#include "platform/classic/mac_types.h"

typedef UInt16 UniChar;

struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};
