// The plug-in registry, module start-up and loading, and selector dispatch.
#include "plugins/host/plugin_registry.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "plugins/host/art_suites.h"
#include "plugins/host/host_services.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/suite_table.h"

namespace Zantiq::Orvella::Plugins::Host {

// start_module sets this just while a module's start-up call runs, and add_AIplugin attaches new
// records to it. At other times it is null, so a registration attempted then is refused.
AI_code_module* gCodeModule = nullptr;
// call_AIplugin and wrapped_send set this to the record they are about to call. start_module
// points it at a local record, so it has to clear it before returning.
AI_plugin_instance* gPcp = nullptr;

namespace {

// Cleared by start_module before the start-up call and set by add_AIplugin. This flag, not the
// result the plug-in returns, decides whether the module is kept.
bool added_plugin = false;

bool is_selector(const char* selector, const char* name) { return std::strcmp(selector, name) == 0; }

// One send: the header filled (or a bare one when no message is given), the
// entry called, the plug-in's globals kept.
int32_t send(AI_code_module& module, const AI_plugin_instance* record, const char* selector,
             XqzPluginMessage* message) {
    // A module without an entry answers like a plug-in that does not know the selector, so callers
    // need no separate case for it.
    if (module.entry == nullptr) return kXqzNoSuchSelector;
    // A plug-in sent no message still gets a zeroed header to read its globals from. It lives on
    // this stack frame, so its address is dead once the call returns.
    XqzPluginMessage bare{};
    XqzPluginMessage* header = message ? message : &bare;
    header->plugin_ref = record ? record->plugin_ref : nullptr;
    header->globals = module.globals;
    // An empty file name marks a built-in module; a module from a file is given the other suite
    // table.
    header->basic = module.file.empty() ? basic_suite() : basic_suite_cfm();
    // One count for all modules, because a plug-in may call the host, which may call a plug-in
    // again. With an inner call the count goes 1, 2, 1, 0, and the art is brought up to date at 0
    // alone.
    static int nesting = 0;
    ++nesting;
    int32_t result = module.entry(selector, header);
    // What the plug-in changed of the document's art is brought up to date
    // once the outermost call returns.
    if (--nesting == 0) art_plugin_call_ended();
    // The header carried the pointer in, and the plug-in may have replaced it there, so it is read
    // back for the next message.
    module.globals = header->globals;
    return result;
}

// Takes a hold; the first one loads the module ("AI Reload Plug-in", but
// not while it starts). `reloaded` says whether a reload was sent.
int32_t acquire(AI_code_module& module, const AI_plugin_instance* record, const char* selector,
                bool& reloaded) {
    // Lets the caller tell a failed reload from a hold on a module that was loaded already; the
    // result matters just when this comes back true.
    reloaded = false;
    if (module.lock_count > 0) {
        ++module.lock_count;
        return kXqzNoError;
    }
    int32_t result = kXqzNoError;
    // Start-up has to be the first selector a module sees, so no reload goes ahead of it.
    if (!is_selector(selector, kXqzStartupSelector)) {
        reloaded = true;
        result = send(module, record, kXqzReloadSelector, nullptr);
    }
    module.lock_count = 1;
    return result;
}

// Gives a hold back; the last one unloads the module.
int32_t release(AI_code_module& module, const AI_plugin_instance* record) {
    // A release without a hold is ignored, which keeps the count from going below 0 here.
    if (module.lock_count <= 0) return kXqzNoError;
    // With two holds the first release takes the count from 2 to 1 and sends nothing; the second
    // reaches 0 and sends the unload selector. That is a message to the plug-in only: the shared
    // library stays open until unload_library.
    if (--module.lock_count == 0) return send(module, record, kXqzUnloadSelector, nullptr);
    return kXqzNoError;
}

// A send inside a menu-driven call, with its own hold around it.
int32_t wrapped_send(AI_plugin_instance* record, const char* selector, XqzPluginMessage* message) {
    // invoke_AIplugin_with_PCP already has a hold when it calls this, so the count goes from 1 to
    // 2 and back, and no reload or unload falls between the steps of one menu command.
    AI_code_module& module = *record->module;
    gPcp = record;
    bool reloaded = false;
    int32_t loaded = acquire(module, record, selector, reloaded);
    // A failed reload is reported as an unknown selector, not with the plug-in's own error. The
    // release below runs in either case, so the hold is given back.
    int32_t result = (reloaded && loaded != kXqzNoError) || module.entry == nullptr
                         ? kXqzNoSuchSelector
                         : send(module, record, selector, message);
    release(module, record);
    return result;
}

// Built-in modules have no handle and pass through untouched. Clearing the handle makes a second
// call do nothing.
void unload_library(AI_code_module& module) {
    if (module.library) dlclose(module.library);
    module.library = nullptr;
}

} // namespace

// The registry object belongs to the host services. before_install_plugins assigns a new value
// into that same object, so a reference to it stays valid while pointers to its records do not.
PluginRegistry& registry() { return *host_services().registry; }

std::string utf8_of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        // Surrogates and values past the Unicode range have no UTF-8 form, so they become the
        // replacement character and the output stays well formed.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Each branch puts the high bits in the lead byte and six bits in each byte after it:
            // U+00E9 gives C3 A9 here, U+20AC gives E2 82 AC in the next branch, and U+1F600 gives
            // F0 9F 98 80 in the last.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void before_install_plugins() {
    PluginRegistry& r = registry();
    // The module record has no destructor that closes its library, so the handles must be closed
    // before the registry that holds them is replaced.
    for (auto& module : r.code_modules) unload_library(*module);
    // Frees every module and item and puts the menu counters back to their starting values. Any
    // record pointer taken earlier dangles from here on.
    r = PluginRegistry();
    gCodeModule = nullptr;
    gPcp = nullptr;
}

// A pointer set to null at compile time, not a vector object: built-ins may be constructed as
// statics in other source files, whose order is not fixed, and the first one to run creates the
// list.
std::vector<AI_Integrated_Plugin*>* AI_Integrated_Plugin::sPlugins = nullptr;

AI_Integrated_Plugin::AI_Integrated_Plugin(XqzEntryFunction entry) : mEntry(entry) {
    if (sPlugins == nullptr) sPlugins = new std::vector<AI_Integrated_Plugin*>;
    sPlugins->push_back(this);
}

AI_Integrated_Plugin::AI_Integrated_Plugin(XqzEntryFunction entry, XqzVersionFunction version)
    : AI_Integrated_Plugin(entry) {
    mVersion = version;
}

AI_Integrated_Plugin::~AI_Integrated_Plugin() {
    if (sPlugins == nullptr) return;
    // The list is deleted along with its last entry, so destruction works in any order too, and a
    // built-in constructed later begins a new list.
    std::erase(*sPlugins, this);
    if (sPlugins->empty()) {
        delete sPlugins;
        sPlugins = nullptr;
    }
}

void AI_Integrated_Plugin::AddInternalPlugins() {
    if (sPlugins == nullptr) return;
    // A copy: a plug-in's start may construct or destroy others.
    std::vector<AI_Integrated_Plugin*> plugins = *sPlugins;
    // A built-in constructed during this loop goes into sPlugins but not into the copy, so this
    // pass does not start it.
    for (AI_Integrated_Plugin* plugin : plugins) plugin->Add();
}

void AI_Integrated_Plugin::Add() {
    if (mVersion != nullptr) {
        // A built-in made with the one-argument constructor has no version function and starts
        // without this check.
        if (const int32_t declared = mVersion(); declared != kXqzInterfaceVersion) {
            registry().problems.push_back("built-in plug-in declares interface version " + std::to_string(declared) +
                                          ", this program has " + std::to_string(kXqzInterfaceVersion) +
                                          "; not started");
            return;
        }
    }
    // The file name stays empty, and that is how send and the start-up report recognise a
    // built-in.
    auto module = std::make_unique<AI_code_module>();
    module->entry = mEntry;
    start_module(std::move(module));
}

bool start_module(std::unique_ptr<AI_code_module> owned) {
    PluginRegistry& r = registry();
    // Kept because the owner is moved from on the next line. The registry holds the module through
    // a pointer, so its address does not change as more modules are added.
    AI_code_module* module = owned.get();
    r.code_modules.push_back(std::move(owned));
    added_plugin = false;
    // The module has registered nothing yet, so this temporary record, with a null plugin_ref,
    // takes the place of an item for the start-up call.
    AI_plugin_instance starting;
    starting.module = module;
    gCodeModule = module;
    gPcp = &starting;
    // Taking a hold for the start-up selector sends nothing by itself. The release after the call
    // drops the count from 1 to 0 and so sends the unload selector.
    bool reloaded = false;
    (void)acquire(*module, &starting, kXqzStartupSelector, reloaded);
    (void)send(*module, &starting, kXqzStartupSelector, nullptr);
    release(*module, &starting);
    gCodeModule = nullptr;
    gPcp = nullptr;
    if (added_plugin) return true;
    // Looked up by address rather than taken as the last entry, which holds even if the start-up
    // call led to other modules being added.
    auto at = std::find_if(r.code_modules.begin(), r.code_modules.end(),
                           [module](const auto& kept) { return kept.get() == module; });
    // The library must be closed while the record with its handle still exists; the erase destroys
    // that record.
    unload_library(*module);
    r.code_modules.erase(at);
    return false;
}

std::vector<std::string> split_plugin_folders(std::string_view text) {
    std::vector<std::string> folders;
    size_t start = 0;
    // Empty parts are skipped: "/a::/b" gives "/a" and "/b", and an empty text gives no folder. A
    // folder whose own name contains a colon cannot be written in this list.
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) folders.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

int load_plugin_folders(const std::vector<std::string>& folders) {
    PluginRegistry& r = registry();
    int kept = 0;
    for (const std::string& folder : folders) {
        std::filesystem::path where(folder);
        // A relative path would depend on the working directory the program was started in.
        if (!where.is_absolute()) {
            r.problems.push_back("plug-in folder \"" + folder + "\" is not an absolute path; skipped");
            continue;
        }
        // With an error code the directory calls report failure instead of throwing. An error that
        // ends the scan drops the whole folder, including files already collected from it.
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (std::filesystem::directory_iterator it(where, error), end; !error && it != end;
             it.increment(error))
            if (it->path().extension() == ".so" && it->is_regular_file(error)) files.push_back(it->path());
        if (error) {
            r.problems.push_back("plug-in folder \"" + folder + "\" cannot be read: " + error.message());
            continue;
        }
        // Directory order is unspecified. Sorting fixes the start order, and with it the menu
        // numbers given out during registration, from run to run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const std::string path = file.string();
            // RTLD_NOW makes a missing symbol fail here, with a message, instead of in a later
            // call. RTLD_LOCAL keeps the library's symbols from resolving those of libraries
            // loaded after it.
            void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr) {
                const char* why = dlerror();
                r.problems.push_back(path + ": cannot be loaded: " + (why ? why : "unknown reason"));
                continue;
            }
            auto version = reinterpret_cast<XqzVersionFunction>(dlsym(library, kXqzVersionFunctionName));
            auto entry = reinterpret_cast<XqzEntryFunction>(dlsym(library, kXqzEntryFunctionName));
            std::string refused;
            // The order of the tests matters: the second one calls the version function, so a null
            // one has to be caught first.
            if (version == nullptr)
                refused = "declares no interface version";
            else if (int32_t declared = version(); declared != kXqzInterfaceVersion)
                refused = "declares interface version " + std::to_string(declared) + ", this program has " +
                          std::to_string(kXqzInterfaceVersion);
            else if (entry == nullptr)
                refused = "has no entry function";
            if (!refused.empty()) {
                r.problems.push_back(path + ": " + refused + "; not loaded");
                // No module owns the handle yet, so it is closed here. From the point where the
                // module takes it, start_module closes it on failure.
                dlclose(library);
                continue;
            }
            auto module = std::make_unique<AI_code_module>();
            module->file = path;
            module->library = library;
            module->entry = entry;
            if (start_module(std::move(module)))
                ++kept;
            else
                r.problems.push_back(path + ": registered nothing; unloaded");
        }
    }
    return kept;
}

AI_plugin_instance* add_AIplugin(int16_t kind, std::u32string_view name, std::string_view identifier,
                                 int16_t registration_code, uint32_t file_type, void* plugin_ref,
                                 uint32_t flags) {
    PluginRegistry& r = registry();
    if (gCodeModule == nullptr) return nullptr;
    const bool needs_identifier = kind == kPluginLayerKind || kind == kPluginBrush;
    if (needs_identifier && identifier.empty()) {
        r.problems.push_back("floater/brush plugin missing identifier");
        return nullptr;
    }
    // The identifier finds the kind again when a document is read: a cut one
    // could name another plug-in's kind, so a long one is refused whole.
    if (identifier.size() > kMaxIdentifierLength) {
        r.problems.push_back("plug-in identifier \"" + std::string(identifier) + "\" is longer than " +
                             std::to_string(kMaxIdentifierLength) + " characters; not registered");
        return nullptr;
    }
    // Set after the refusals above, so a module whose items were all refused there counts as
    // having registered nothing.
    added_plugin = true;
    auto owned = std::make_unique<AI_plugin_instance>();
    AI_plugin_instance* record = owned.get();
    record->plugin_ref = plugin_ref;
    record->registration_code = registration_code;
    record->kind = kind;
    record->file_type = file_type;
    record->flags = flags;
    // The limit counts whole characters, not bytes: a name of 130 characters loses its last three,
    // and a shorter one is copied entire.
    record->name = name.substr(0, kMaxNameLength);
    if (name.size() > kMaxNameLength)
        r.problems.push_back("plug-in name \"" + utf8_of(record->name) + "...\" cut to " +
                             std::to_string(kMaxNameLength) + " characters");
    record->identifier = identifier;
    record->module = gCodeModule;
    switch (kind) {
    case kPluginExportFormat:
        r.plugin_exports.push_back(record);
        ++r.nexports;
        record->in_export_menu = 1;
        break;
    case kPluginAcquireFormat: r.plugin_acquires.push_back(record); break;
    case kPluginLayerKind: add_plugin_floater(record); break;
    case kPluginBrush:
        // The first method brush gets 100 and the next 101; stroke brushes count up from 10 in the
        // same way. With both bits set the method flag wins, and with neither the index stays 0.
        if (flags & kMethodBrush)
            record->menu_index = r.method_brush_menu_count++;
        else if (flags & kStrokeBrush)
            record->menu_index = r.stroke_brush_menu_count++;
        r.plugin_brushes.push_back(record);
        break;
    case kPluginOutputPreview:
        r.plugin_output_previews.push_back(record);
        ++r.npoutput_previews;
        break;
    // The record is still owned locally and dies on this return, with no list pointing to it.
    default: return nullptr; // not kept
    }
    // Moving the owner does not move the record, so the pointers already stored in the lists above
    // stay valid.
    r.records.push_back(std::move(owned));
    return record;
}

int32_t call_AIplugin(AI_plugin_instance* record, const char* selector, XqzPluginMessage* message) {
    if (record == nullptr || record->module == nullptr || selector == nullptr) return kXqzBadParameter;
    AI_code_module& module = *record->module;
    gPcp = record;
    bool reloaded = false;
    int32_t loaded = acquire(module, record, selector, reloaded);
    if ((reloaded && loaded != kXqzNoError) || module.entry == nullptr) return kXqzNoSuchSelector;
    // An extra hold that the release below does not take back: from 0 the count goes to 1, then 2,
    // then 1, and the module stays loaded after the call whatever the plug-in returned.
    if (is_selector(selector, kXqzLockSelector)) ++module.lock_count;
    int32_t result = send(module, record, selector, message);
    // Gives back the hold a lock call left: from 1 the count goes to 2 for the call, back to 1
    // here, and to 0 in the release, which sends the unload selector.
    if (is_selector(selector, kXqzUnlockSelector)) --module.lock_count;
    release(module, record);
    return result;
}

int32_t load_AIplugin(AI_plugin_instance* record, bool send_reload) {
    if (record == nullptr || record->module == nullptr) return kXqzBadParameter;
    AI_code_module& module = *record->module;
    if (module.lock_count > 0) {
        ++module.lock_count;
        return kXqzNoError;
    }
    // Without send_reload the hold is counted but the plug-in is not told. The hold is taken even
    // when the reload reports an error, so it still needs its unload_AIplugin.
    int32_t result = send_reload ? send(module, record, kXqzReloadSelector, nullptr) : kXqzNoError;
    module.lock_count = 1;
    return result;
}

int32_t unload_AIplugin(AI_plugin_instance* record) {
    if (record == nullptr || record->module == nullptr) return kXqzBadParameter;
    return release(*record->module, record);
}

int32_t invoke_AIplugin_with_PCP(AI_plugin_instance* record, XqzPluginMessage* message, bool control_held) {
    if (record == nullptr || record->module == nullptr) return kXqzBadParameter;
    AI_code_module& module = *record->module;
    bool reloaded = false;
    // This outer hold keeps the module loaded over both steps of a two-step command.
    int32_t loaded = acquire(module, record, kXqzReloadSelector, reloaded);
    if (reloaded && loaded != kXqzNoError) return loaded;
    if (module.entry == nullptr) return kXqzNoSuchSelector;
    int32_t result;
    if (control_held) {
        result = wrapped_send(record, kXqzAboutSelector, nullptr);
    } else if (record->kind == kPluginExportFormat || record->kind == kPluginAcquireFormat) {
        result = wrapped_send(record, kXqzGetFileFormatParametersSelector, message);
        // The second step runs only if the parameters step returned no error. Both get the same
        // message, so what the plug-in stored in it during the first step is there for the second.
        if (result == kXqzNoError) result = wrapped_send(record, kXqzGoFileFormatSelector, message);
    } else if (record->kind == kPluginLayerKind) {
        result = wrapped_send(record, kXqzFloaterMenuHitSelector, message);
    } else {
        // Reached by every remaining kind, brushes and output previews included.
        result = wrapped_send(record, kXqzGetFilterParametersSelector, message);
        if (result == kXqzNoError) result = wrapped_send(record, kXqzGoFilterSelector, message);
    }
    release(module, record);
    return result;
}

AI_plugin_instance* find_PCP_for_floater(int index) {
    const auto& kinds = registry().floater_kinds;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one.
    if (index < 0 || static_cast<size_t>(index) >= kinds.size()) return nullptr;
    return kinds[static_cast<size_t>(index)];
}

int32_t invoke_AIplugin_floater(int index, bool control_held) {
    AI_plugin_instance* record = find_PCP_for_floater(index);
    if (record == nullptr) return kXqzBadParameter;
    // The plug-in stores the layer it makes into the message's layer field.
    XqzFloaterMessage message{};
    return invoke_AIplugin_with_PCP(record, &message.header, control_held);
}

std::vector<std::string> loaded_plugin_lines() {
    // One line for each item, not each module: a file that registered three items is listed three
    // times.
    std::vector<std::string> lines;
    // The built-ins start on every run: only modules from files are named.
    for (const auto& record : registry().records)
        if (!record->module->file.empty()) lines.push_back(utf8_of(record->name) + " (" + record->module->file + ")");
    return lines;
}

} // namespace Zantiq::Orvella::Plugins::Host
