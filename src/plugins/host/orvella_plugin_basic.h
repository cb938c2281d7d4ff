// The general suites as plug-ins see them: queries about plug-ins, memory
// blocks and handles, progress and cancel, number text, modal state, and the
// file formats plug-ins add. Plain C, included by orvella_plugin.h; slot
// order and argument types are fixed.
#ifndef ORVELLA_PLUGIN_BASIC_H
#define ORVELLA_PLUGIN_BASIC_H

#include <stdint.h>

#include "orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A length byte, then up to 255 8-bit characters, no terminator. */
typedef unsigned char XqzPString[256];
/* 16.16 fixed point. */
typedef int32_t XqzFixed;

/* ---- "AI Mac Plugin Suite" and "AI Plugin Suite": kept for plug-ins that
 * expect them; every call returns 0 and writes nothing. A plug-in keeps its
 * globals through the message header. */
#define kXqzMacPluginSuite "AI Mac Plugin Suite"
#define kXqzMacPluginSuiteVersion 2
typedef struct XqzMacPluginSuite {
    int32_t (*GetPluginFSSpec)(void* plugin, void* file_spec);
    int32_t (*GetPluginArchitecture)(void* plugin, uint8_t* out);
} XqzMacPluginSuite;

#define kXqzPluginSuite "AI Plugin Suite"
#define kXqzPluginSuiteVersion 2
typedef struct XqzPluginSuite {
    int32_t (*GetPluginOptions)(void* plugin, int64_t* out);
    int32_t (*SetPluginOptions)(void* plugin, int64_t options);
    int32_t (*GetPluginInterfaceVersion)(void* plugin, int64_t* out);
    int32_t (*GetPluginGlobals)(void* plugin, void** out);
    int32_t (*SetPluginGlobals)(void* plugin, void* globals);
    int32_t (*GetPluginState)(void* plugin, int64_t* out);
    int32_t (*CountPlugins)(int64_t* out);
    int32_t (*GetNthPlugin)(int64_t index, void** out);
    int32_t (*GetRunningPlugin)(void** out);
    int32_t (*SetupPluginData)(void* plugin, void* data);
    int32_t (*CallPlugin)(void* plugin, const char* selector, void* message);
    int32_t (*EmptyPluginData)(void* plugin, void* data);
} XqzPluginSuite;

/* ---- "AI Block Suite": blocks remember their size; handles. Sizes from 0
 * to 2147483647 bytes. */
#define kXqzBlockSuite "AI Block Suite"
#define kXqzBlockSuiteVersion 2
struct XqzBlockSuite {
    int32_t (*AllocateBlock)(int64_t size, void** out);
    int32_t (*DisposeBlock)(void* block);
    int32_t (*ReallocateBlock)(void* block, int64_t size, void** out);
    int32_t (*SizeOfMemoryBlock)(void* block, int64_t* out);
    int32_t (*CheckMemory)(void* block);
    int32_t (*TotalMemory)(int64_t* first, int64_t* second);
    int32_t (*NewHandle)(int64_t size, char*** out);
    int32_t (*DisposHandle)(char** handle);
    int32_t (*MemoryPrep)(int64_t size);
};
typedef struct XqzBlockSuite XqzBlockSuite;

/* ---- "AI User Suite": cancel, progress, fixed-point text. */
#define kXqzUserSuite "AI User Suite"
#define kXqzUserSuiteVersion 2
typedef struct XqzUserSuite {
    int32_t (*Cancel)(void);
    int32_t (*UpdateProgress)(int64_t current, int64_t maximum);
    int32_t (*SetProgressText)(const char* text);
    int32_t (*CloseProgress)(void);
    int32_t (*FixedToString)(XqzFixed value, int16_t decimals, unsigned char* out);
    int32_t (*StringToFixed)(const unsigned char* text, XqzFixed* out);
    int32_t (*IUFixedToString)(XqzFixed value, int16_t decimals, unsigned char* out);
    int32_t (*IUStringToFixed)(const unsigned char* text, XqzFixed* out);
    int32_t (*IUFixedToStringUnits)(XqzFixed value, unsigned char* out);
    int32_t (*IUStringUnitsToFixed)(const unsigned char* text, XqzFixed* out);
    int32_t (*GetUnitsString)(int16_t units, unsigned char* out);
} XqzUserSuite;

#define kXqzMacUserSuite "AI Mac User Suite"
#define kXqzMacUserSuiteVersion 3
typedef struct XqzMacUserSuite {
    int32_t (*ModalFilterProc)(void* dialog, void* event, int16_t* item);
    int32_t (*PreviewColorSwatch)(void* window, const void* rect, const void* color);
    int32_t (*SetOutputPreviewMode)(uint8_t on);
} XqzMacUserSuite;

#define kXqzXQZUserSuite "AI XQZ User Suite"
#define kXqzXQZUserSuiteVersion 1
typedef struct XqzXQZUserSuite {
    int32_t (*ProcessModalEvent)(void* event, void* dialog, int16_t* item, int64_t* out);
    int32_t (*EnterModalMenuState)(uint8_t on);
    int32_t (*ExitModalMenuState)(void);
    int32_t (*SwitchToBrushTool)(void);
    int32_t (*SetPaintingCursor)(void);
} XqzXQZUserSuite;

/* ---- "AI File Format Suite": a plug-in adds the formats it reads and
 * writes. A writing format is offered in the Save As panel; saving in it
 * sends "AI Get File Format Parameters", then "AI Go File Format" with an
 * XqzFileFormatMessage. */
#define kXqzFileFormatSuite "AI File Format Suite"
#define kXqzFileFormatSuiteVersion 4
enum {
    kXqzFileFormatRead = 1,
    kXqzFileFormatWrite = 2,
    kXqzFileFormatAcquire = 4
};
typedef struct XqzAddFileFormatData {
    /* The format's four-character file type; its lower-case characters,
     * blanks dropped, are the file name ending offered ('PPM ' gives ".ppm"). */
    uint32_t file_type;
} XqzAddFileFormatData;
typedef struct XqzFileFormatSuite {
    /* name: NUL-terminated 32-bit characters (127 kept). */
    int32_t (*AddFileFormat)(void* plugin, const int32_t* name, const XqzAddFileFormatData* data,
                             int64_t options, void** format);
    int32_t (*GetFileFormatName)(void* format, const char** out);
    int32_t (*GetFileFormatOptions)(void* format, int64_t* out);
    int32_t (*SetFileFormatOptions)(void* format, int64_t options);
    int32_t (*GetFileFormatPlugin)(void* format, void** out);
    int32_t (*CountFileFormats)(int64_t* out);
    int32_t (*GetNthFileFormat)(int64_t index, void** out);
} XqzFileFormatSuite;

/* The message of the two file-format selectors (88 bytes). */
#define kXqzFileFormatOptionWrite 2
typedef struct XqzFileFormatMessage {
    XqzPluginMessage header;
    void* format_ref;         /* the reference given when the format was added */
    const char* path;         /* the file's full path, NUL-terminated UTF-8 */
    uint8_t reserved[40];
    int64_t option;           /* kXqzFileFormatOptionWrite when writing */
} XqzFileFormatMessage;

#define kXqzMacFileFormatSuite "AI Mac File Format Suite"
#define kXqzMacFileFormatSuiteVersion 2
typedef struct XqzMacFileFormatSuite {
    int32_t (*GetFileFormatTitle)(void* format, unsigned char* out);
    int32_t (*SetFileFormatTitle)(void* format, const unsigned char* title);
    int32_t (*GetFileFormatType)(void* format, uint32_t* out);
    int32_t (*SetFileFormatType)(void* format, uint32_t type);
} XqzMacFileFormatSuite;

#ifdef __cplusplus
}
#endif

#endif
