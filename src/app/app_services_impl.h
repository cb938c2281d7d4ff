// The program's application-services object: the one object through which
// the user-interface framework and the lower layers reach the shell. Its
// operations hold no state: each forwards to the module that owns the matter,
// and whatever the shell does not override keeps the platform layer's headless
// answer. It keeps the shell's parts (app/shell_parts.h), where the shell's
// areas keep what they hold for the process.
#pragma once

#include "app/shell_parts.h"
#include "platform/services/app_services.h"
#include "platform/services/color_services.h"

#include <memory>

namespace Zantiq::Orvella::App {

class AppServicesImpl : public Framework::ICombinedServices, public Framework::IColorServices {
public:
    // Colours (app/color_services_host.cpp): conversions and grey forms
    // here, the picker, variability and slider mode from the current
    // colours' owner.
    uint32_t hsv2rgb(uint32_t hsv) override;
    uint32_t rgb2hsv(uint32_t rgb) override;
    uint32_t rgb2gray(uint32_t rgb, bool alreadyGrey) override;
    bool chooseColorDialog(uint32_t& colour) override;
    void process_by_standard_modifying_proc(uint32_t* words, int count) override;
    bool isHSVMode() override;
    void setMainWindowBackgroundColor(bool) override {}

    // The first screen's full frame (cached) or the primary display's
    // visible area, from the display list.
    ::Rect getMainMonitorRect(bool cached) override;
    float getDPI(int index) override;
    float getBaseUnit() override;
    void adjustRectForScrollBars(Platform::Rect& rect) const override;
    // The framework's request: measures the docked palettes again.
    void adjust_docking_windows(bool flag) override;
    bool memoryPrepare(unsigned long bytes) override;
    bool FeatureEnabled(const std::string& name) override;

    // Library items and brush variants by item id (app/library_services.cpp).
    bool requestLibraryItemIcon(const std::wstring& id, Framework::MemoryBuffer& out) override;
    bool requestLibraryItemSecondaryIcon(const std::wstring& id, Framework::MemoryBuffer& out) override;
    bool requestLibraryNameFromLibraryItemId(const std::wstring& id, std::wstring& name) override;
    bool requestItemNameFromLibraryItemId(const std::wstring& id, std::wstring& name) override;
    bool libraryItemDoubleClick(const std::wstring& id) override;
    void selectBrush(const std::wstring& id) override;
    bool moveLibraryItem(std::wstring source, std::wstring target) override;
    bool copyLibraryItem(std::wstring source, std::wstring target) override;
    bool brushVariantCanBeMovedToCategory(std::wstring variant, std::wstring category) override;
    bool moveBrushVariant(std::wstring variant, std::wstring category) override;
    bool copyBrushVariant(std::wstring variant, std::wstring category) override;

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
    // Product, displays, menus, environment and the record store.
    bool checkOS(const char* name) override;
    std::wstring getShortProductName() const override;
    std::wstring getSimpleProductName() const override;
    std::wstring getFullProductName() const override;
    std::wstring getCopyrightYear() const override;
    std::string getFileVersionStr() const override;
    std::wstring getBetaTag() const override;
    App::IMonitors* monitors() override;
    void modal_menu_state(bool on) override;
    bool in_modal_menu_state() const override;
    const std::string& getEnvVariable(const std::string& key) override;
    std::string getApplicationDefaultsValueForKey(const std::string& key) override;
    bool getApplicationDefaultsValueForKey(const std::string& key, bool fallback) override;
    bool GetUserDefault(const char* key) override;
    bool getLocalizedResource(const TKvoStringUTF8& name, TKvoStringUTF8& path, bool flag) override;
    bool GetByOstAndId(unsigned int type, short id, void**& handle, unsigned long& size) override;
    bool ExistsByOstAndId(unsigned int type, short id) override;
    bool UpdateByOstAndId(void** data, unsigned int type, short id, const TKvoStringUTF8& name) override;
    int UpdateByOstAndUniqueId(void** data, unsigned int type, const TKvoStringUTF8& name) override;
    TKvoStringUTF8 GetRecordName(unsigned int type, short id) override;

    // Folders: the content manager's domains and the current workspace.
    std::wstring getFrameworkPath() override;
    using ICombinedServices::getFrameworkPath;
    std::wstring getLocalizedFrameworkPath() override;
    std::wstring getLocalizedPath(const std::wstring& path) override;
    std::wstring getUserPresetsPath() override;
    std::wstring getUserFolderPath() override;

    // The one instance, made on first use and never destroyed, so that data
    // sources unregistering from static destructors still find it.
    static AppServicesImpl* instance();

    // What the shell's areas keep for the process.
    ShellParts& parts() { return *mParts; }

private:
    std::unique_ptr<ShellParts> mParts = std::make_unique<ShellParts>();
};

// Makes the program's object the process-wide one that _AppServices()
// answers; called first thing at start-up.
void InstallAppServices();

// The width of a document window's scroll bar, in pixels.
constexpr int kScrollBarWidth = 15;

} // namespace Zantiq::Orvella::App
