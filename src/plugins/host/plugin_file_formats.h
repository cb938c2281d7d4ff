// The file formats plug-ins write, as the save panel offers them, and saving
// in one by sending its plug-in the two file-format selectors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Plugins::Host {

struct AI_plugin_instance;

// The file name ending of a four-character file type: its letters and
// digits in lower case ('PPM ' gives "ppm"); empty when it has none.
std::string ending_of_file_type(uint32_t file_type);

struct PluginSaveType {
    std::string name;    // the format's name, UTF-8
    std::string ending;  // without the full stop
    AI_plugin_instance* format = nullptr;
};
// The registered export formats that have an ending, in registration order.
std::vector<PluginSaveType> plugin_save_types();
// The export format whose ending the path has (any case); null when none.
AI_plugin_instance* plugin_export_for(const std::string& path);

// Saves to `path` through the format's plug-in: "AI Get File Format
// Parameters", then on 0 "AI Go File Format", with the path and the write
// option. A progress report the plug-in leaves open is closed. Returns the
// plug-in's result ('STOP' when the person cancelled it).
int32_t invoke_AIexport_to(AI_plugin_instance* format, const std::string& path);
// The result for a message: "'PARM'" for a four-character code, else the number.
std::string plugin_result_text(int32_t result);

} // namespace Zantiq::Orvella::Plugins::Host
