// Fixture for the Preferences dialog tests: a recording stand-in for the
// services of the higher subsystems, their data sources registered under
// their names, a fresh preference record and shape record, and the
// process-wide values the dialog changes put back after every test.
#pragma once

#include "databinding/binding_services.h"
#include "databinding/data_source.h"
#include "prefs/interface_page.h"
#include "prefs/performance_prefs.h"
#include "prefs/prefs_dialog.h"
#include "prefs/prefs_dialog_host.h"
#include "prefs/user_prefs.h"
#include "user_prefs_fixture.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvella_prefs_test {

namespace PD = Zantiq::Orvella::Prefs::PrefsDialog;
namespace DB = Zantiq::Orvella::DataBinding;

// The typed data source registered under the name, or null.
template <class T> DB::TypedDataSource<T>* source(const std::string& name) {
    return PD::findTyped<T>(name);
}

// Sets a registered data source as a bound control would; fails the test
// when nothing of that name and type is registered.
template <class T> void edit(const std::string& name, const T& value) {
    DB::TypedDataSource<T>* found = source<T>(name);
    // A fatal assertion is possible here because the function returns void. It leaves only this
    // function, so the calling test carries on after a failed edit.
    ASSERT_NE(found, nullptr) << name;
    found->setValue(value, nullptr);
}

// Because a value must be returned, the check is non-fatal and a missing source yields T{}. Even
// if T{} happens to equal the expected value, as false might, the failed expectation still fails
// the test.
template <class T> T shown(const std::string& name) {
    DB::TypedDataSource<T>* found = source<T>(name);
    EXPECT_NE(found, nullptr) << name;
    return found ? found->getValue() : T{};
}

// Counts notifications and keeps every value it was told.
template <class T> class RecordingListener : public DB::IDataListener {
public:
    void onSourceChanged(const DB::IDataSource* changed) override {
        // A notification from a source of another type leaves no entry, so the length of the list
        // counts only changes that carried a T.
        if (const auto* typed = dynamic_cast<const DB::TypedDataSource<T>*>(changed))
            values.push_back(typed->getValue());
    }
    std::vector<T> values;
};

class TestEditArea : public PD::IDocumentEditArea {
public:
    void draw_picture(const ::Rect* rect) override {
        ++redraws;
        // The flag latches: a single call with a rectangle turns it false, and later calls with
        // null do not turn it back.
        wholeArea = wholeArea && rect == nullptr;
    }
    int redraws = 0;
    bool wholeArea = true;
};

// The host: a dialog that runs the test's edits and answers a chosen result,
// and a log of every call that saves or applies something.
class TestHost : public PD::IPrefsDialogHost {
public:
    class Dialog : public PD::IModalDialog {
    public:
        // The dialog only borrows the host, which has to outlive it. The fixture ensures this by
        // holding the host as a member.
        explicit Dialog(TestHost& host) : mHost(host) {}
        int runModal() override {
            // The entry is made before the edits run, so whatever the edits cause to be logged
            // appears after "run".
            mHost.log.push_back("run");
            // Calling an empty std::function throws, so a test that needs no edits may leave onRun
            // unset.
            if (mHost.onRun) mHost.onRun();
            return mHost.result;
        }
        // Releasing is only logged. The object itself is deleted through the unique_ptr that
        // createDialog hands out.
        void release() override { mHost.log.push_back("release"); }

    private:
        TestHost& mHost;
    };

    bool featureEnabled(const std::string& name) override { return features.count(name) > 0; }
    // An unknown key reads as false, and reading is not logged. A snapshot can therefore query the
    // defaults without disturbing the log a test compares.
    bool GetUserDefault(const std::string& key) override {
        const auto found = userDefaults.find(key);
        return found != userDefaults.end() && found->second;
    }
    void SetUserDefault(const std::string& key, bool value) override {
        log.push_back("SetUserDefault");
        userDefaults[key] = value;
    }
    std::unique_ptr<PD::IModalDialog> createDialog(const std::string& layout) override {
        // The layout is recorded before the decision whether to make a dialog, so a refused
        // request can still be seen.
        layouts.push_back(layout);
        if (!makesDialog) return nullptr;
        return std::make_unique<Dialog>(*this);
    }
    void EditAreasShowScrollBars(bool show) override {
        log.push_back("EditAreasShowScrollBars");
        scrollBars = show;
    }
    // The colour is stored without a log entry. Tests check it through windowColor, and their
    // expected logs do not list the call.
    void setWindowBackgroundColor(UInt32 color) override { windowColor = color; }
    UInt32 windowBackgroundColor() override { return windowColor; }
    std::vector<PD::IDocumentEditArea*> documentEditAreas() override { return documents; }
    void init_cursors() override { log.push_back("init_cursors"); }
    void save_shape_prefs() override { log.push_back("save_shape_prefs"); }
    void write_prefs_records() override { log.push_back("write_prefs_records"); }
    // The whole structure is copied out, and the write below copies it back in, so a caller that
    // changes one field must first read the rest.
    void read_palettes_settings(palettes_settings* settings) override { *settings = palettes; }
    void write_palettes_settings(palettes_settings* settings) override {
        log.push_back("write_palettes_settings");
        palettes = *settings;
    }
    bool currentBrushUsesFeatureSize() override { return usesFeatureSize; }
    SInt16 maxUndoVector() override { return maxUndo; }
    // Setting the limit only changes the value, while update_undo_levels below only records its
    // argument, so a test can tell the two calls apart.
    void setMaxUndoVector(SInt16 levels) override { maxUndo = levels; }
    void update_undo_levels(SInt16 levels) override { undoLevelsUpdated.push_back(levels); }
    int physicalMemoryMB() override { return memoryMB; }
    std::vector<PD::VolumeRecord> mountedVolumes() override { return volumes; }

    std::set<std::string> features;
    std::map<std::string, bool> userDefaults;
    std::vector<std::string> layouts;
    std::vector<std::string> log;
    std::function<void()> onRun;
    // The value 1 means OK, so a test that leaves it alone gets a commit. Tests of cancelling set
    // another value.
    int result = 1;
    bool makesDialog = true;
    bool scrollBars = false;
    UInt32 windowColor = 0x606060;
    std::vector<PD::IDocumentEditArea*> documents;
    // The colour matches windowColor above, and the five values and the colour are the ones the
    // headless services return when nothing is stored.
    palettes_settings palettes{{1, 1, 1, 0, 0}, 0, 0x606060};
    bool usesFeatureSize = false;
    SInt16 maxUndo = 5;
    std::vector<SInt16> undoLevelsUpdated;
    // A fixed amount keeps results that depend on memory the same on every machine.
    int memoryMB = 16384;
    std::vector<PD::VolumeRecord> volumes;
};

// The defaults describe a plain, writable, local volume, so a test names only the property that
// should set its volume apart.
inline PD::VolumeRecord volume(const std::string& name, std::uint64_t freeBytes,
                               bool locked = false, bool remote = false, bool excluded = false) {
    PD::VolumeRecord record;
    record.name = utf8(name);
    record.freeBytes = freeBytes;
    record.locked = locked;
    record.remote = remote;
    record.excluded = excluded;
    return record;
}

class PrefsDialogTest : public PrefsTest {
protected:
    // The base class goes first because it prepares what the rest builds on. The shape record is
    // filled before it is registered, so nobody can see it half made, and the globals are saved
    // before the test body can change them.
    void SetUp() override {
        PrefsTest::SetUp();
        PD::PrefsDialogHostSlot::set(&host);
        PD::MakeNewShapePrefsRecord(shapes);
        PD::RegisterShapePrefsRecord(shapes);
        makeNewPrefsRecord();
        saveGlobals();
    }

    // The globals go back first, while the host and both records are still in place, because two
    // of them are restored through setValue, which notifies listeners. The slots are then emptied
    // so that they do not point into a fixture about to be destroyed.
    void TearDown() override {
        restoreGlobals();
        PD::RegisterShapePrefsRecord(nullptr);
        PD::PrefsDialogHostSlot::set(nullptr);
        PrefsTest::TearDown();
    }

    // The values of a newly made preference record.
    void makeNewPrefsRecord() {
        using namespace PD::PrefsField;
        mRecord[0] = 9;
        mRecord[misc_flags] = 0x0D;
        // The record is a plain byte array. Single bytes are stored directly, and wider fields go
        // through setField with their type, which has to match the type used to read them.
        PD::setField<SInt16>(mRecord, cursor_type, 0);
        mRecord[custom_palette_icon_mode] = 1;
        PD::setField<SInt16>(mRecord, units, 1);
        PD::setField<SInt16>(mRecord, script_autosave, 1);
        PD::setField<float>(mRecord, brush_size_increment, 1.0f);
        mRecord[brush_ghost] = 1;
        mRecord[enhanced_brush_ghost] = 1;
        mRecord[clone_flags] = 0x77;
        PD::setField<SInt16>(mRecord, cursor_shape, 1);
        mRecord[save_backup] = 1;
        mRecord[tooltips_mode] = 1;
    }

    // Everything the dialog may change, as bytes and values to compare.
    struct Snapshot {
        // Both records are held as whole byte copies, so a change anywhere in them is noticed,
        // even in fields that no test names.
        std::vector<unsigned char> prefs, shapes;
        bool autoUpdates;
        float memory;
        int coresMax, cores;
        bool areaAveraging, cloneDoNotWarn, mft, gestures, rts;
        std::string scratch;
        std::vector<bool> arrangement;
        // Flags and the theme number share one int list, so that one comparison covers them. Their
        // order matters only in that it is the same in every snapshot.
        std::vector<int> others;
        SInt16 maxUndo;
        UInt32 windowColor;
        std::vector<unsigned char> palettes;
        // The defaulted comparison takes in every member, so a value added to this structure is
        // compared without further code, provided snapshot fills it.
        bool operator==(const Snapshot&) const = default;
    };

    Snapshot snapshot() {
        Snapshot s;
        s.prefs.assign(mRecord, mRecord + sizeof mRecord);
        s.shapes.assign(shapes, shapes + sizeof shapes);
        // A missing key and a stored false look the same here. Whether the default was written at
        // all is shown by the host's log.
        s.autoUpdates = host.GetUserDefault(PD::kAutomaticUpdateChecksKey);
        s.memory = gMemoryMax.getValue();
        s.coresMax = gMulticoreMax.getValue();
        s.cores = gMulticoreValue.getValue();
        s.areaAveraging = sAreaAveraging.getValue();
        s.cloneDoNotWarn = sCloneSourceRefDoNotWarn.getValue();
        s.mft = Zantiq::Orvella::Prefs::TabletPrefs::getMftEnabled();
        s.gestures = Zantiq::Orvella::Prefs::TabletPrefs::getWinGesturesEnabled();
        s.rts = Zantiq::Orvella::Prefs::TabletPrefs::getRtsEnabled();
        s.scratch = text(Zantiq::Orvella::Prefs::UserPreferences::specific_temp_file_volume.get());
        for (auto* sw : arrangementSwitches())
            s.arrangement.push_back(sw->getValue());
        s.others = {recording.getValue(),   snapToView.getValue(), snapFeature.getValue(),
                    usesScaling.getValue(), singleView.getValue(), highQuality.getValue(),
                    tooltips.getValue(),    theme.getValue()};
        s.maxUndo = host.maxUndo;
        s.windowColor = host.windowColor;
        // The settings are copied as raw bytes, which covers every field without listing them.
        const auto* p = reinterpret_cast<const unsigned char*>(&host.palettes);
        s.palettes.assign(p, p + sizeof host.palettes);
        return s;
    }

public:
    // Saving and restoring both walk this list and match values by position, so the order has to
    // be the same at every call. The switches are static members and stay valid between tests.
    static std::vector<DB::DataSource<bool>*> arrangementSwitches() {
        using I = InterfaceDataSources;
        return {&I::mToolboxHorizontalSingle,
                &I::mToolboxHorizontalDouble,
                &I::mToolboxVerticalSingle,
                &I::mToolboxVerticalDouble,
                &I::mToolboxTabletHorizontalSingle,
                &I::mToolboxTabletVerticalSingle,
                &I::mMediaHorizontalSingle,
                &I::mMediaHorizontalDouble,
                &I::mMediaVerticalSingle,
                &I::mMediaVerticalDouble,
                &I::mThinCommandBarHorizontalSingle,
                &I::mThinCommandBarVerticalSingle,
                &I::mCommandBarHorizontalSingle,
                &I::mCommandBarVerticalSingle};
    }

protected:
    void saveGlobals() {
        mSavedMemory = gMemoryMax.getValue();
        mSavedCoresMax = gMulticoreMax.getValue();
        mSavedCores = gMulticoreValue.getValue();
        mSavedAreaAveraging = sAreaAveraging.getValue();
        mSavedCloneDoNotWarn = sCloneSourceRefDoNotWarn.getValue();
        // Appending relies on an empty list. That holds because the framework builds a new fixture
        // object for each test and SetUp calls this once.
        for (auto* sw : arrangementSwitches())
            mSavedArrangement.push_back(sw->getValue());
        mSavedRotate = InterfaceDataSources::mCursorRotate.getValue();
        // The braces fill the unnamed structure by position, so the order here has to follow its
        // declaration: launch, updates, brush cursor, mail client, scroll bars.
        mSavedData = {PreferencesData::mgAtLaunch, PreferencesData::mgUpdates,
                      PreferencesData::mgBrushCursor, PreferencesData::mgMacMailClient,
                      PreferencesData::mgShowScrollbars};
    }

    void restoreGlobals() {
        // Assigning through getValueDirect bypasses setValue, so nobody is notified while the
        // values are being put back.
        gMemoryMax.getValueDirect() = mSavedMemory;
        gMulticoreMax.getValueDirect() = mSavedCoresMax;
        gMulticoreValue.getValueDirect() = mSavedCores;
        // These two are mirrored into the preference record by listeners, so they are restored by
        // setValue and the mirrored flags follow.
        sAreaAveraging.setValue(mSavedAreaAveraging, nullptr);
        sCloneSourceRefDoNotWarn.setValue(mSavedCloneDoNotWarn, nullptr);
        const auto switches = arrangementSwitches();
        // Entry i belongs to switch i only because saveGlobals filled the list in the same order.
        for (std::size_t i = 0; i < switches.size(); ++i)
            switches[i]->getValueDirect() = mSavedArrangement[i];
        InterfaceDataSources::mCursorRotate.getValueDirect() = mSavedRotate;
        PreferencesData::mgAtLaunch = mSavedData.atLaunch;
        PreferencesData::mgUpdates = mSavedData.updates;
        PreferencesData::mgBrushCursor = mSavedData.brushCursor;
        PreferencesData::mgMacMailClient = mSavedData.mailClient;
        PreferencesData::mgShowScrollbars = mSavedData.showScrollbars;
    }

    TestHost host;
    unsigned char shapes[PD::kShapePrefsRecordSize] = {};

    // The data sources of other subsystems, as their owners register them.
    DB::DataSource<bool> recording{PD::kAlwaysRecordingName, false, false};
    // As members, these sources exist from before SetUp until after TearDown, so the dialog can
    // find them by name throughout a test.
    DB::DataSource<bool> snapToView{PD::kBrushSnapToViewName, true, false};
    DB::DataSource<bool> snapFeature{PD::kBrushSnapFeatureToSizeName, true, false};
    DB::DataSource<bool> usesScaling{PD::kUsesFeatureScalingName, false, false};
    DB::DataSource<bool> singleView{PD::kSingleDocumentViewName, false, false};
    DB::DataSource<bool> highQuality{PD::kHighQualityDisplayName, true, false};
    DB::DataSource<bool> tooltips{"graphical-tooltips-enabled", true, false};
    // The type is part of the lookup: the source is found as a short, and asking for it as an int
    // would give null.
    DB::DataSource<short> theme{PD::kCurrentColorThemeName, 0, false};

private:
    float mSavedMemory = 0;
    int mSavedCoresMax = 0, mSavedCores = 0;
    bool mSavedAreaAveraging = false, mSavedCloneDoNotWarn = false;
    std::vector<bool> mSavedArrangement;
    float mSavedRotate = 0;
    struct {
        short atLaunch;
        bool updates;
        short brushCursor;
        short mailClient;
        bool showScrollbars;
    } mSavedData{};
};

} // namespace orvella_prefs_test
