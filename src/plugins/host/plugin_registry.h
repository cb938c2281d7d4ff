// The registry of plug-in code modules and of the items they register
// (brushes, layer kinds, file formats, output previews), the start of the
// built-in modules and of modules loaded from the folders the settings name,
// and the sending of selectors with each module's load count.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/host/orvella_plugin.h"

namespace Zantiq::Orvella::Plugins::Host {

// One started module. It is loaded while lock_count is above 0.
struct AI_code_module {
    std::string file;              // the file it was loaded from; empty when built in
    void* library = nullptr;       // the dlopen handle of a module from a file
    void* globals = nullptr;       // the plug-in's own pointer, carried in every message
    int32_t lock_count = 0;
    int32_t layer_count = 0;
    XqzEntryFunction entry = nullptr;
};

// Kinds of registered item.
enum : int16_t {
    kPluginExportFormat = 3,
    kPluginAcquireFormat = 4,
    kPluginLayerKind = 6,
    kPluginBrush = 7,
    kPluginOutputPreview = 8,
};

// One registered item.
struct AI_plugin_instance {
    uint8_t hosted = 0;
    int16_t in_export_menu = 0;
    void* plugin_ref = nullptr;
    int16_t registration_code = 0;
    int16_t kind = 0;
    uint32_t file_type = 0;
    std::string path;
    std::u32string name;           // at most kMaxNameLength characters
    std::string identifier;        // at most kMaxIdentifierLength characters
    uint32_t flags = 0;
    int16_t menu_index = 0;
    AI_code_module* module = nullptr;
};

// The record holds 128 wide characters with the terminator, and an
// identifier of a length byte and 31 characters.
inline constexpr size_t kMaxNameLength = 127;
inline constexpr size_t kMaxIdentifierLength = 31;

// Brush flag bits.
enum : uint32_t { kMethodBrush = 1, kStrokeBrush = 2 };

struct PluginRegistry {
    std::deque<std::unique_ptr<AI_code_module>> code_modules;   // in start order
    std::deque<std::unique_ptr<AI_plugin_instance>> records;    // owns every item
    std::vector<AI_plugin_instance*> plugin_brushes, plugin_exports, plugin_acquires,
        plugin_output_previews;
    // Plug-in layer kinds by menu position.
    std::vector<AI_plugin_instance*> floater_kinds;
    int16_t nexports = 0;
    int16_t npoutput_previews = 0;
    int16_t method_brush_menu_count = 100;
    int16_t stroke_brush_menu_count = 10;
    // What start-up found wrong, one line each (a module refused, a name cut).
    std::vector<std::string> problems;
};

PluginRegistry& registry();
// The module being started and the item of the call in progress.
extern AI_code_module* gCodeModule;
extern AI_plugin_instance* gPcp;

// Empties the registry (unloading modules from files) for a new start.
void before_install_plugins();

// The base of every built-in plug-in: constructing one lists it for start-up.
class AI_Integrated_Plugin {
public:
    explicit AI_Integrated_Plugin(XqzEntryFunction entry);
    // A built-in that declares the interface version it was built for: it is
    // started only when that is this program's, as a module from a file.
    AI_Integrated_Plugin(XqzEntryFunction entry, XqzVersionFunction version);
    virtual ~AI_Integrated_Plugin();
    AI_Integrated_Plugin(const AI_Integrated_Plugin&) = delete;
    AI_Integrated_Plugin& operator=(const AI_Integrated_Plugin&) = delete;
    // Starts every constructed built-in plug-in, first to last.
    static void AddInternalPlugins();
    void Add();

private:
    XqzEntryFunction mEntry;
    XqzVersionFunction mVersion = nullptr;
    static std::vector<AI_Integrated_Plugin*>* sPlugins;
};

// Starts a module: "AI Startup Plug-in", then "AI Unload Plug-in"; a module
// that registered nothing is dropped (false).
bool start_module(std::unique_ptr<AI_code_module> module);

// Loads every shared object ("*.so", in name order) of each folder, checks
// the version it declares before calling it, and starts it. Refusals are
// added to registry().problems. Returns the number of modules kept.
int load_plugin_folders(const std::vector<std::string>& folders);
// The folders of the settings' text, separated by ':'.
std::vector<std::string> split_plugin_folders(std::string_view text);

// Registers one item for the module being started; null when refused (a
// brush or layer kind without an identifier, an identifier too long, no
// module being started, or a kind not kept). A name longer than the record
// holds is cut, with a problem line.
AI_plugin_instance* add_AIplugin(int16_t kind, std::u32string_view name, std::string_view identifier,
                                 int16_t registration_code, uint32_t file_type, void* plugin_ref,
                                 uint32_t flags);

// One call with the module's load count around it; the plug-in's result.
int32_t call_AIplugin(AI_plugin_instance* record, const char* selector, XqzPluginMessage* message);
int32_t load_AIplugin(AI_plugin_instance* record, bool send_reload);
int32_t unload_AIplugin(AI_plugin_instance* record);
// The menu-driven call: About with the control key held, else by kind.
int32_t invoke_AIplugin_with_PCP(AI_plugin_instance* record, XqzPluginMessage* message,
                                 bool control_held = false);
AI_plugin_instance* find_PCP_for_floater(int index);
int32_t invoke_AIplugin_floater(int index, bool control_held = false);

// The modules loaded from files for the start-up report: "name (file)" per
// item.
std::vector<std::string> loaded_plugin_lines();
std::string utf8_of(std::u32string_view text);

} // namespace Zantiq::Orvella::Plugins::Host
