// The program's application-services object: the one object through which
// the user-interface framework and the lower layers reach the shell. It holds
// no state; each operation forwards to the module that owns the matter, and
// whatever the shell does not override keeps the platform layer's headless
// answer.
#pragma once

#include "platform/services/app_services.h"

namespace Zantiq::Orvella::App {

class AppServicesImpl : public Framework::ICombinedServices {
public:
    // The first screen's full frame (cached) or the primary display's
    // visible area, from the display list.
    ::Rect getMainMonitorRect(bool cached) override;
    float getDPI(int index) override;
    float getBaseUnit() override;
    void adjustRectForScrollBars(Utility::Rect& rect) const override;
    bool memoryPrepare(unsigned long bytes) override;
    bool FeatureEnabled(const std::string& name) override;

    // Commands, events, cursors, alerts and layers (app/command_services.cpp).
    short NameToCategory(const char* name) override;
    void function_dispatcher(const unsigned char* name, DataBinding::IPaletteObject* object,
                             int itemCode, short value) override;
    void function_dispatcher(const char* name, DataBinding::IPaletteObject* object, int itemCode,
                             short value) override;
    void update_table_manager(bool add, short category, DataBinding::IPaletteObject* object) override;
    void enable_disable_objects_in_updt_cat(bool enable, short category, bool flag) override;
    bool execute_command(const std::string& name, const std::string& context) override;
    bool is_command_enabled(const std::string& name, const std::string& context) override;
    bool is_command_checked(const std::string& name, const std::string& context) override;
    std::wstring get_command_caption(const std::string& name, const std::string& context) override;
    int32_t dispatchEvent(EventRecord& event) override;
    int32_t dispatchEvent(int character, unsigned short modifiers, bool& handled) override;
    void set_arrow_cursor() override;
    void set_cursor(int cursor) override;
    void MessageBoxShow(const std::wstring& text) override;
    bool NoAlerts() override;
    void SetNoAlerts(bool off) override;
    void notify(const std::string& message) override;
    void LogAlertMessage(const std::wstring& text) override;
    bool ToolWillAcceptLayerSelectionChange() override;

    // The one instance, made on first use and never destroyed, so that data
    // sources unregistering from static destructors still find it.
    static AppServicesImpl* instance();
};

// Makes the program's object the process-wide one that _AppServices()
// answers; called first thing at start-up.
void InstallAppServices();

// The width of a document window's scroll bar, in pixels.
constexpr int kScrollBarWidth = 15;

} // namespace Zantiq::Orvella::App
