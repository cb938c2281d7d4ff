// The Preferences dialog's entry point and models: builds the page groups,
// runs the dialog through the registered dialog service and commits on OK;
// the zezezuzi variant's model, its bindings into PreferencesData and the
// start-up pass that restores those values.
#include "prefs/prefs_dialog.h"

#include "prefs/prefs_dialog_host.h"

#include <cstdint>

using namespace Zantiq::Orvella::DataBinding;
using namespace Zantiq::Orvella::Prefs::PrefsDialog;

short PreferencesData::mgAtLaunch = 1;
bool PreferencesData::mgUpdates = true;
short PreferencesData::mgBrushCursor = 0;
short PreferencesData::mgMacMailClient = 0;
bool PreferencesData::mgShowScrollbars = false;

namespace {

// Restores the zezezuzi choices into PreferencesData at start-up.
FireUpOnes<PrefsDialogData> sRestorePreferencesData;

// Runs the dialog of the layout and calls onOK when the user confirmed it;
// the dialog is released whatever the result. Nothing when none is made.
template <class OnOK> void runDialog(const char* layout, OnOK onOK) {
    std::unique_ptr<IModalDialog> dialog = Host()->createDialog(layout);
    if (!dialog) return;
    if (dialog->runModal() == kPreferencesDialogOK) onOK();
    dialog->release();
}

void activate_zezezuzi_prefs_dialog() {
    PrefsDialogData data;
    runDialog(kPreferencesZezezuziDialogLayout, [&data] {
        data.enforceScrollbars();
        data.enforceBrushCursor();
        data.enforceDoUpdates();
    });
}

} // namespace

void showPreferencesDialog(PreferencesPage page) {
    if (Host()->featureEnabled(kFeatureZezezuziUI)) {
        activate_zezezuzi_prefs_dialog();
        return;
    }
    PreferencesDataSources model(page);
    runDialog(kPreferencesMainDialogLayout, [&model] { model.Commit(); });
}

// ---- the main dialog's model ----

PreferencesDataSources::PreferencesDataSources(PreferencesPage page)
    : mSelector("preferences-selector-selected", 0, false),
      mAtLaunch("Dialog-Prefs-AtLaunch", PreferencesData::mgAtLaunch, false) {
    // The page number travels as a signed byte.
    const short selected = static_cast<short>(static_cast<std::int8_t>(static_cast<int>(page)));
    mSelector.setValue(selected, nullptr);
}

void PreferencesDataSources::Commit() {
    mGeneral.Commit();
    mInterface.Commit();
    mPerformance.Commit();
    mShapes.Commit();
    IPrefsDialogHost* host = Host();
    host->save_shape_prefs();
    host->write_prefs_records();
    PreferencesData::mgAtLaunch = mAtLaunch.getValue();
    mAtLaunch.finalize();
    DataSource<short> kept("Dialog-Prefs-AtLaunch", PreferencesData::mgAtLaunch, true);
    kept.setValue(PreferencesData::mgAtLaunch, nullptr);
}

// ---- the zezezuzi model ----

PrefsDialogData::PrefsDialogData()
    : mAtLaunch("Dialog-Prefs-AtLaunch", PreferencesData::mgAtLaunch, true),
      mShowScrolls("Dialog-Prefs-ShowScrolls", false, true),
      mBrushCursor("Dialog-Prefs-Cursor", 0, true), mMailClient("Dialog-Prefs-Mac-Client", 0, true),
      mUpdates("Dialog-Prefs-Update", true, true) {
    mShowScrollsBinding.bind(&PreferencesData::mgShowScrollbars, "Dialog-Prefs-ShowScrolls");
    mAtLaunchBinding.bind(&PreferencesData::mgAtLaunch, "Dialog-Prefs-AtLaunch");
    mBrushCursorBinding.bind(&PreferencesData::mgBrushCursor, "Dialog-Prefs-Cursor");
    mMailClientBinding.bind(&PreferencesData::mgMacMailClient, "Dialog-Prefs-Mac-Client");
    mUpdatesBinding.bind(&PreferencesData::mgUpdates, "Dialog-Prefs-Update");
}

void PrefsDialogData::enforceScrollbars() {
    Host()->EditAreasShowScrollBars(mShowScrolls.getValue());
}

void PrefsDialogData::enforceDoUpdates() {
    Host()->SetUserDefault(kAutomaticUpdateChecksKey, mUpdates.getValue());
}

void PrefsDialogData::enforceBrushCursor() {
    IPrefsDialogHost* host = Host();
    unsigned char* prefs = PrefsRecord();
    switch (mBrushCursor.getValue()) {
    case 0:
        setField<SInt16>(prefs, PrefsField::cursor_shape, 1);
        prefs[PrefsField::brush_ghost] = 1;
        prefs[PrefsField::enhanced_brush_ghost] =
            host->featureEnabled(kFeatureDisableBrushGhost) ? 0 : 1;
        break;
    case 1:
        setField<SInt16>(prefs, PrefsField::cursor_shape, 2);
        prefs[PrefsField::brush_ghost] = 0;
        prefs[PrefsField::enhanced_brush_ghost] = 0;
        break;
    case 2:
        setField<SInt16>(prefs, PrefsField::cursor_shape, 7);
        prefs[PrefsField::brush_ghost] = 0;
        prefs[PrefsField::enhanced_brush_ghost] = 0;
        break;
    default:
        break;
    }
    host->init_cursors();
}
