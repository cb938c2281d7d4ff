// The file formats plug-ins write, and saving through them.
#include "plugins/host/plugin_file_formats.h"

#include <cctype>
#include <cstring>

#include "plugins/host/basic_suites.h"
#include "plugins/host/plugin_registry.h"

namespace Zantiq::Orvella::Plugins::Host {

std::string ending_of_file_type(uint32_t file_type) {
    std::string ending;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Bytes are taken from the highest down: 0x4A503220 gives 'J', 'P', '2' and a dropped
        // space, so "jp2".
        const auto c = static_cast<unsigned char>(file_type >> shift);
        if (c < 0x80 && std::isalnum(c)) ending += static_cast<char>(std::tolower(c));
    }
    return ending;
}

std::vector<PluginSaveType> plugin_save_types() {
    std::vector<PluginSaveType> types;
    for (AI_plugin_instance* format : registry().plugin_exports) {
        std::string ending = ending_of_file_type(format->file_type);
        if (!ending.empty()) types.push_back({utf8_of(format->name), std::move(ending), format});
    }
    return types;
}

AI_plugin_instance* plugin_export_for(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A full stop before the last slash belongs to a folder: "/a.b/file" has no ending.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    std::string ending = path.substr(dot + 1);
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // When two formats share an ending, the one registered first wins. A path ending in a full
    // stop matches none, as formats without an ending are not listed.
    for (const PluginSaveType& type : plugin_save_types())
        if (type.ending == ending) return type.format;
    return nullptr;
}

int32_t invoke_AIexport_to(AI_plugin_instance* format, const std::string& path) {
    if (format == nullptr) return kXqzBadParameter;
    XqzFileFormatMessage message;
    std::memset(&message, 0, sizeof message);
    message.format_ref = format->plugin_ref;
    // Borrowed from the caller's string, so the plug-in may use it only during this call.
    message.path = path.c_str();
    message.option = kXqzFileFormatOptionWrite;
    format->path = path;
    plugin_progress().active = false;
    const int32_t result = invoke_AIplugin_with_PCP(format, &message.header);
    (void)xqzCloseProgress();
    return result;
}

// One unprintable byte makes the whole result a number: -50 is 0xFFFFFFCE, whose first byte 0xFF
// already fails, giving "-50".
std::string plugin_result_text(int32_t result) {
    std::string code;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>(static_cast<uint32_t>(result) >> shift);
        if (c < 0x20 || c > 0x7E) return std::to_string(result);
        code += static_cast<char>(c);
    }
    return "'" + code + "'";
}

// Plug-ins read this message by its layout, so a change of its size has to stop the build.
static_assert(sizeof(XqzFileFormatMessage) == 88);

} // namespace Zantiq::Orvella::Plugins::Host
