#include "app/prefs_host.h"

#include "app/platform_services.h"
#include "picture/undo.h"
#include "prefs/prefs_dialog_host.h"

namespace Zantiq::Orvella::App {
namespace {

class AppPrefsDialogHost : public PrefsDialog::IPrefsDialogHost {
public:
    SInt16 maxUndoVector() override { return max_undo_vector[0]; }
    void setMaxUndoVector(SInt16 levels) override { max_undo_vector[0] = levels; }
    void update_undo_levels(SInt16 levels) override { ::update_undo_levels(levels); }
    // The user's defaults file.
    bool GetUserDefault(const std::string& key) override { return ::GetUserDefault(key.c_str()); }
    void SetUserDefault(const std::string& key, bool value) override { ::SetUserDefault(key.c_str(), value); }
};

AppPrefsDialogHost gPrefsHost;

} // namespace

void RegisterAppPrefsDialogHost() { PrefsDialog::RegisterPrefsDialogHost(&gPrefsHost); }

} // namespace Zantiq::Orvella::App
