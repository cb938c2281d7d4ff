// The program's preferences-dialog host.
#include "app/prefs_host.h"

#include "app/platform_services.h"
#include "app/pref_records.h"
#include "app/shell_parts.h"
#include "app/ux_bridge.h"
#include "document/pointer_entry.h"
#include "picture/undo.h"
#include "platform/strings/string_conversions.h"
#include "prefs/interface_page.h"
#include "prefs/prefs_dialog_host.h"
#include "prefs/user_prefs_host.h"

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;
namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace Zantiq::Orvella::App {
namespace {

// A dialog of the framework run for the preferences.
class FrameworkModalDialog : public PrefsDialog::IModalDialog {
public:
    explicit FrameworkModalDialog(Framework::IDialog* dialog) : mDialog(dialog) {}
    ~FrameworkModalDialog() override { release(); }
    int runModal() override { return mDialog ? mDialog->run() : 0; }
    void release() override {
        if (mDialog) mDialog->release();
        mDialog = nullptr;
    }

private:
    Framework::IDialog* mDialog;
};

class AppPrefsDialogHost : public PrefsDialog::IPrefsDialogHost {
public:
    // The dialogs of the preferences are the framework's, made from their
    // layouts; none without a framework.
    std::unique_ptr<PrefsDialog::IModalDialog> createDialog(const std::string& layout) override {
        if (UXBridge::sInstance == nullptr) return nullptr;
        Framework::IDialog* dialog = Gantry<Framework::IItemFactory>()->openDialog(utf8_to_w(layout), 0);
        if (dialog == nullptr) return nullptr;
        return std::make_unique<FrameworkModalDialog>(dialog);
    }
    // The painting cursor of the preferences' cursor style, drawn in their
    // cursor colour and turned by their rotation.
    void init_cursors() override {
        const unsigned char* record = PrefsDialog::PrefsRecord();
        Document::paint_cursor =
            Document::paint_cursor_of_style(PrefsDialog::getField<SInt16>(record, PrefsDialog::PrefsField::cursor_shape));
        Document::CCursor::transform_cursor(Document::paint_cursor,
                                            PrefsDialog::getField<UInt32>(record, PrefsDialog::PrefsField::cursor_color),
                                            ::get_cursor_rotate_angle());
    }
    SInt16 maxUndoVector() override { return Picture::max_undo_vector[0]; }
    void setMaxUndoVector(SInt16 levels) override { Picture::max_undo_vector[0] = levels; }
    void update_undo_levels(SInt16 levels) override { Picture::update_undo_levels(levels); }
    // The user's defaults file.
    bool GetUserDefault(const std::string& key) override { return ::GetUserDefault(key.c_str()); }
    void SetUserDefault(const std::string& key, bool value) override { ::SetUserDefault(key.c_str(), value); }
};

} // namespace

void RegisterAppPrefsDialogHost() {
    PrefsDialog::PrefsDialogHostSlot::set(&TheShellParts().held<AppPrefsDialogHost>());
    // The dialog edits the shell's own records, which the program reads.
    static_assert(kPrefsRecordSize == UserPreferences::kLegacyPrefsRecordSize);
    static_assert(kShapePrefsSize == PrefsDialog::kShapePrefsRecordSize);
    UserPreferences::RegisterLegacyPrefsRecord(prefs);
    PrefsDialog::RegisterShapePrefsRecord(shape_prefs);
}

} // namespace Zantiq::Orvella::App
