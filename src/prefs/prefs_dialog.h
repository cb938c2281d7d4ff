// The Preferences dialog: its entry point, the model of the main dialog that
// owns the General, Interface, Performance and Shapes page groups and commits
// them on OK, and the smaller model of the zezezuzi variant whose choices are
// mirrored into process-wide values restored at every start-up.
#pragma once

#include "databinding/data_source.h"
#include "prefs/general_page.h"
#include "prefs/interface_page.h"
#include "prefs/performance_page.h"
#include "prefs/prefs_dialog_binding.h"
#include "prefs/shapes_page.h"

// The pages of the dialog, as the menu commands pass them.
enum class PreferencesPage : int {
    General = 0,
    Interface = 1,
    Performance = 2,
    Shapes = 3,
    QuickClone = 4,
    Tablet = 5,
    CompanionApp = 6,
};

// The layouts of the two dialogs.
inline constexpr const char* kPreferencesMainDialogLayout = "Preferences/Main Dialog";
inline constexpr const char* kPreferencesZezezuziDialogLayout = "Preferences Dialog";
// The result of a dialog that the user confirmed.
inline constexpr int kPreferencesDialogOK = 1;

// Shows the dialog modally on the page and commits the edits on OK.
void showPreferencesDialog(PreferencesPage page);

// The model of the main dialog: the page selector and the four page groups.
class PreferencesDataSources {
public:
    // Builds the groups (each reads the current settings), then selects the
    // page.
    explicit PreferencesDataSources(PreferencesPage page);
    ~PreferencesDataSources() = default;
    PreferencesDataSources(const PreferencesDataSources&) = delete;
    PreferencesDataSources& operator=(const PreferencesDataSources&) = delete;

    // Commits General, Interface, Performance and Shapes in this order, then
    // saves the shape preferences and the preference record, and keeps what
    // sketchbook mode starts with ("Dialog-Prefs-AtLaunch").
    void Commit();

private:
    Zantiq::Orvella::DataBinding::DataSource<short> mSelector;
    // Edited here, kept only on OK.
    Zantiq::Orvella::DataBinding::DataSource<short> mAtLaunch;
    GeneralDataSources mGeneral;
    InterfaceDataSources mInterface;
    PerformanceDataSources mPerformance;
    ShapesDataSources mShapes;
};

// The choices of the zezezuzi dialog, for code that reads them without the
// data sources.
struct PreferencesData {
    static short mgAtLaunch;
    static bool mgUpdates;
    static short mgBrushCursor;
    static short mgMacMailClient;
    static bool mgShowScrollbars;
};

// The model of the zezezuzi dialog: five persistent choices, each mirrored
// into its PreferencesData value while the model lives.
class PrefsDialogData {
public:
    PrefsDialogData();
    ~PrefsDialogData() = default;
    PrefsDialogData(const PrefsDialogData&) = delete;
    PrefsDialogData& operator=(const PrefsDialogData&) = delete;

    short getBrushCursorChoice() const { return mBrushCursor.getValue(); }
    bool getDoUpdates() const { return mUpdates.getValue(); }
    void setDoUpdates(bool updates) { mUpdates.setValue(updates, nullptr); }

    // Shows or hides the scroll bars of every edit area.
    void enforceScrollbars();
    // Stores the update-check choice in the user defaults.
    void enforceDoUpdates();
    // Applies the brush cursor choice to the preference record and rebuilds
    // the cursors.
    void enforceBrushCursor();

private:
    template <class T>
    using Attribute = Zantiq::Orvella::DataBinding::AttributeBinding<T, PrefsDialogData>;

    Zantiq::Orvella::DataBinding::DataSource<short> mAtLaunch;
    Zantiq::Orvella::DataBinding::DataSource<bool> mShowScrolls;
    Zantiq::Orvella::DataBinding::DataSource<short> mBrushCursor;
    Zantiq::Orvella::DataBinding::DataSource<short> mMailClient;
    Zantiq::Orvella::DataBinding::DataSource<bool> mUpdates;
    Attribute<bool> mShowScrollsBinding;
    Attribute<short> mAtLaunchBinding;
    Attribute<short> mBrushCursorBinding;
    Attribute<short> mMailClientBinding;
    Attribute<bool> mUpdatesBinding;
};
