// What the brush definition asks of the areas above it: the script recorder
// (parameter-change tokens), the brush size control (the brush in effect and
// its size logarithm), the plug-in brushes and the reader of old packed brush
// records. Each has a headless default; the owner registers its own
// implementation through Registered<...>::set, tests register theirs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/registered.h"

struct session_channel;

namespace Zantiq::Orvella::BrushDef {

class BrushDefinition;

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

// The plug-in brushes: which registered plug-in brush the current
// definition selects (the one kept locked while it is the active brush), its
// options, and its settings kept in brush variants. Identifiers are
// length-prefixed (a length byte and at most 31 characters). Headless: none
// are registered.
class IPluginBrushes {
public:
    virtual ~IPluginBrushes() = default;
    // Makes the plug-in brush the current definition's method or stroke type
    // selects the active one.
    virtual void update_plugin_brushes() {}
    // The length-prefixed identifier of the active plug-in brush, or null.
    virtual const unsigned char* current_plugin_brush_name() const { return nullptr; }
    // Re-binds the definition's plug-in method or stroke type to the menu
    // number the brush of that identifier has now; true when it did.
    virtual bool set_brush_type(const unsigned char* /*identifier*/, BrushDefinition*) { return false; }
    // The plug-in method brush of that identifier becomes the current
    // definition's method and the active brush; false (nothing changed) when
    // no method brush has it.
    virtual bool set_plugin_brush_by_identifier(const unsigned char* /*identifier*/) { return false; }
    // Whether the current definition uses a plug-in brush and one is active.
    virtual bool plugin_brush_is_active() const { return false; }
    // Sends the active plug-in brush its options; false with none.
    virtual bool plugin_brush_options() { return false; }
    virtual bool plugin_brush_has_options() const { return false; }
    // Stores the active plug-in brush's identifier and settings into a
    // definition, or hands a definition's settings to it.
    virtual void plugin_brush_variant_save(BrushDefinition&) {}
    virtual void plugin_brush_variant_load(const BrushDefinition&) {}
    // Hands a definition's plug-in layer settings to the layer kind it names.
    virtual void pf_variant_load(const BrushDefinition&) {}
    // The registered method brushes as the plug-in category lists them: each
    // one's sub-method number and display name, in menu order.
    virtual std::vector<std::pair<int16_t, std::wstring>> plugin_method_names() const { return {}; }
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

} // namespace Zantiq::Orvella::BrushDef
