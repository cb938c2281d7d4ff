// The plug-in step of start-up and the plug-in host of the picture model.
#include "plugins/host/plugin_startup.h"

#include <cstring>
#include <memory>

#include "picture/picture.h"
#include "picture/undo_records.h"
#include "platform/core/registered.h"
#include "plugins/host/host_services.h"
#include "plugins/host/plugin_brushes.h"
#include "plugins/host/plugin_commit.h"
#include "plugins/host/plugin_layer_save.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "prefs/user_prefs.h"

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// Undo and re-rendering of plug-in layers go to the plug-in that made them.
class PluginLayerHost final : public Picture::IPluginHost {
public:
    // Turns an undo record into a message for the plug-in that made the layer. Undo and redo
    // differ in the selector alone; the fields are filled the same way.
    void pf_private_undo(Picture::plugin_undo_operation* operation, bool redo) override {
        if (operation == nullptr) return;
        auto* layer = dynamic_cast<Picture::cruiser_plugin*>(operation->object);
        AI_plugin_instance* record = kind_record_of(layer);
        // With no registered kind behind the layer there is nobody to ask, and the operation is
        // passed over without an error.
        if (record == nullptr) return;
        XqzFloaterUndoMessage message;
        std::memset(&message, 0, sizeof message);
        message.layer = layer;
        // The plug-in gets the address of the operation's own field, so a value it writes there
        // stays with the operation for the next undo or redo.
        message.undo_value = reinterpret_cast<void**>(&operation->private_data);
        message.stored_value = static_cast<int64_t>(operation->user_value);
        message.holds_pack_data = operation->swap_data != nullptr;
        (void)call_AIplugin(record, redo ? kXqzFloaterRedoSelector : kXqzFloaterUndoSelector, &message.header);
    }
    // The qualified name is needed in these forwarding methods: inside the class a plain pf_render
    // would find this method again and call itself.
    void pf_render(Picture::cruiser_plugin* layer, Rect* area) override { Plugins::Host::pf_render(layer, area); }
    void pf_lock(Picture::cruiser_plugin* layer) override { Plugins::Host::pf_lock(layer); }
    void pf_unlock(Picture::cruiser_plugin* layer) override { Plugins::Host::pf_unlock(layer); }
    void pf_resize(Picture::cruiser_plugin* layer, short top, short left, short bottom, short right) override {
        (void)Plugins::Host::pf_resize(layer, top, left, bottom, right);
    }
    void set_drag_delta(short dh, short dv) override { Plugins::Host::set_drag_delta(dh, dv); }
    void assign_parent_pic(Picture::canvas* document, Picture::cruiser* layer) override { Plugins::Host::assign_parent_pic(document, layer); }
};

// Plug-ins from files are built separately and read these messages by their layout, so a change in
// size stops the build here. The 40 bytes are also what pf_create_message clears.
static_assert(sizeof(XqzFloaterMessage) == 40);
static_assert(sizeof(XqzFloaterUndoMessage) == 64);
static_assert(sizeof(XqzFloaterUpdateMessage) == 48);

} // namespace

Prefs::UserPreferences::String& plugin_folders_setting() {
    // A reference to the owner in the host services, so the setting made on first use is stored
    // there and later calls return the same one.
    std::unique_ptr<UserPreferences::String>& setting = host_services().plugin_folders;
    if (setting == nullptr)
        setting = std::make_unique<UserPreferences::String>("Plugins/plugin_folders", TKvoStringUTF8(""));
    return *setting;
}

void register_plugin_host() {
    HostServices& services = host_services();
    // Made once and reused when plug-ins are installed again. The registration below takes a plain
    // pointer, so the services must keep the object alive as long as it is registered.
    if (services.layer_host == nullptr) services.layer_host = std::make_unique<PluginLayerHost>();
    Registered<Picture::IPluginHost>::set(services.layer_host.get());
    register_plugin_layer_copies();
    register_plugin_brushes();
    register_plugin_layer_save();
    register_plugin_commit();
}

std::vector<std::string> install_plugins() {
    // The order counts: the registry is emptied before anything registers, the host is in place
    // before any plug-in code starts, and built-ins start ahead of files, so they get the earlier
    // menu numbers.
    before_install_plugins();
    register_plugin_host();
    AI_Integrated_Plugin::AddInternalPlugins();
    load_plugin_folders(split_plugin_folders(std::string(plugin_folders_setting().get())));
    std::vector<std::string> lines;
    // The built-in plug-ins are part of the program: only modules from files
    // are reported.
    for (const auto& record : registry().records)
        if (!record->module->file.empty())
            lines.push_back("plug-in " + utf8_of(record->name) + " (" + record->module->file + ")");
    // Read last, after both start-up passes have added their refusals and cut names.
    for (const std::string& problem : registry().problems) lines.push_back("plug-in problem: " + problem);
    return lines;
}

} // namespace Zantiq::Orvella::Plugins::Host
