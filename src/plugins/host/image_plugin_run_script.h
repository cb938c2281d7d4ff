// The script line of an image plug-in filter run, "plugin_filter". A
// successful run records the filter's category, name and parameter bytes;
// playback finds the filter again among the installed ones and runs it on
// the current document with those bytes and no dialog.
//
//   plugin_filter "Samples" "Sample Negative" size 3
//     hex_data  0A0B0C
#pragma once

#include "script/builtin_vocabulary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kPluginScriptLine{"proc_plugin", 56, "plugin_filter", -1, nullptr, -1, 77, 0x0202, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Plugins::Host {

inline constexpr short kPluginFilterToken = kPluginScriptLine.token;
// Parameter blocks larger than this are refused.
inline constexpr int32_t kMaxPluginFilterParameters = 16000000;

struct PluginFilterLine {
    std::string category; // at most 255 bytes
    std::string name;     // at most 255 bytes
    std::vector<uint8_t> parameters;
};

// The token's body (the bytes after its 8-byte header), big-endian.
std::vector<uint8_t> plugin_filter_body(const PluginFilterLine& line);
// Reads a body of exactly `size` bytes; false, with nothing kept, when the
// lengths inside do not agree with it or with their limits.
bool read_plugin_filter_body(const uint8_t* bytes, size_t size, PluginFilterLine& line);

// The installed filter the line names: by category group and menu text;
// a name with "/" also matches its menu text with ":", and a category that
// did not get its own group is also looked for among the filters without
// one. Null when none matches.
class TPSPlugin;
TPSPlugin* find_recorded_filter(const std::string& category, const std::string& name);

// Registers the line's handler and the filter runs' recorder.
void attach_plugin_filter_script();

} // namespace Zantiq::Orvella::Plugins::Host
