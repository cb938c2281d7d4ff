// What the brush definition asks of the areas above it: the script recorder
// (parameter-change tokens), the brush size control (the brush in effect and
// its size logarithm), the plug-in brushes and the reader of old packed brush
// records. Each has a headless default; the owner registers its own
// implementation through Registered<...>::set, tests register theirs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/registered.h"

class BrushDefinition;
struct session_channel;

// The recorder's parameter-change tokens. Headless: nothing is recording, so
// the tokens are dropped.
class IBrushChangeRecorder {
public:
    virtual ~IBrushChangeRecorder() = default;
    virtual void record_long(session_channel*, int16_t /*parameter*/, int32_t /*value*/) {}
    virtual void record_short(session_channel*, int16_t /*parameter*/, int16_t /*value*/) {}
    virtual void record_string(session_channel*, int16_t /*parameter*/, const unsigned char* /*text*/) {}
};

// The brush size control: which definition is the brush in effect (the main
// brush or a tool's substitute) and the 16.16 logarithm of the size it shows.
// Headless: no definition is in effect, so a read radius is kept as read.
class IBrushSizeControl {
public:
    virtual ~IBrushSizeControl() = default;
    virtual const BrushDefinition* brush_in_effect() const { return nullptr; }
    virtual void set_size_log(int32_t /*log*/) {}
};

// The plug-in brushes. Headless: none are installed.
// Waiting for: plug-in hosting.
class IPluginBrushes {
public:
    virtual ~IPluginBrushes() = default;
    virtual void update_plugin_brushes() {}
    // The length-prefixed name of the current plug-in brush, or null.
    virtual const unsigned char* current_plugin_brush_name() const { return nullptr; }
    // Makes the plug-in brush of that length-prefixed name the definition's.
    virtual void set_brush_type(const unsigned char* /*name*/, BrushDefinition*) {}
};

// The reader of the older packed brush record (452 bytes as far as it is
// read): converts it into a definition and brings an older revision up to
// date. Headless: no reader, the record is refused.
class IOldBrushRecordReader {
public:
    virtual ~IOldBrushRecordReader() = default;
    virtual bool available() const { return false; }
    virtual bool convert(const unsigned char* /*record*/, BrushDefinition& /*into*/) { return false; }
};

// The bytes of the old packed record that the definition trusts.
inline constexpr size_t kOldBrushRecordSize = 452;
