// The general suites on the host side: plug-in queries, memory blocks and
// handles, progress, cancel and fixed-point text, modal state, and the file
// formats plug-ins add. Every out argument is checked before it is written.
#pragma once

#include <cstdint>

#include "plugins/host/orvella_plugin.h"
#include "plugins/host/suite_row.h"

namespace Zantiq::Orvella::Plugins::Host {

// The tables' builders for the suite table (plain and bridged forms).
const void* xqzMacPluginInit();
const void* xqzMacPluginInitCFM();
const void* xqzPluginInit();
const void* xqzPluginInitCFM();
const void* xqzBlockInit();
const void* xqzBlockInitCFM();
const void* xqzUserInit();
const void* xqzUserInitCFM();
const void* xqzMacUserInit();
const void* xqzMacUserInitCFM();
const void* xqzXQZUserInit();
const void* xqzXQZUserInitCFM();
const void* xqzFileFormatInit();
const void* xqzFileFormatInitCFM();
const void* xqzMacFileFormatInit();
const void* xqzMacFileFormatInitCFM();

// The suite table's rows.
inline constexpr SuiteRow kMacPluginSuiteRow{"AI Mac Plugin Suite", 2, 2, xqzMacPluginInit,
                                             xqzMacPluginInitCFM};
inline constexpr SuiteRow kPluginSuiteRow{"AI Plugin Suite", 2, 12, xqzPluginInit,
                                          xqzPluginInitCFM};
inline constexpr SuiteRow kBlockSuiteRow{"AI Block Suite", 2, 9, xqzBlockInit, xqzBlockInitCFM};
inline constexpr SuiteRow kFileFormatSuiteRow{"AI File Format Suite", 4, 7, xqzFileFormatInit,
                                              xqzFileFormatInitCFM};
inline constexpr SuiteRow kMacFileFormatSuiteRow{"AI Mac File Format Suite", 2, 4,
                                                 xqzMacFileFormatInit, xqzMacFileFormatInitCFM};
inline constexpr SuiteRow kUserSuiteRow{"AI User Suite", 2, 11, xqzUserInit, xqzUserInitCFM};
inline constexpr SuiteRow kMacUserSuiteRow{"AI Mac User Suite", 3, 3, xqzMacUserInit,
                                           xqzMacUserInitCFM};
inline constexpr SuiteRow kXQZUserSuiteRow{"AI XQZ User Suite", 1, 5, xqzXQZUserInit,
                                           xqzXQZUserInitCFM};

// Blocks: a hidden size field right before the address handed out. Sizes
// that field cannot hold (negative, above 2147483647) get '!MEM'.
int32_t xqzAllocateBlock(int64_t size, void** out);
int32_t xqzDisposeBlock(void* block);
int32_t xqzReallocateBlock(void* block, int64_t size, void** out);
int32_t xqzSizeOfMemoryBlock(void* block, int64_t* out);

// The plug-in progress report of the run: whether one is open, and closing
// one left open (the file-format calls do so around every send).
struct PluginProgress {
    bool active = false;       // gProgressActive
    uint16_t last_shown = 0;   // the last fraction shown, of 65535
    bool swatch_alerted = false;
    bool preview_mode_alerted = false;
};
PluginProgress& plugin_progress();
int32_t xqzUpdateProgress(int64_t current, int64_t maximum);
int32_t xqzCloseProgress();

// Fixed-point text: rounded half up to a whole number; text to fixed reads
// the leading sign and digits (no integer there gives 0).
int32_t xqzFixedToString(XqzFixed value, int16_t decimals, unsigned char* out);
int32_t xqzStringToFixed(const unsigned char* text, XqzFixed* out);
int32_t xqzGetUnitsString(int16_t units, unsigned char* out);

// Registers a file format's items: an acquire format (options 1 and 4), an
// export format (option 2). 'PARM' without data or name.
int32_t xqzAddFileFormat(void* plugin, const int32_t* name, const XqzAddFileFormatData* data, int64_t options,
                         void** format);

} // namespace Zantiq::Orvella::Plugins::Host
