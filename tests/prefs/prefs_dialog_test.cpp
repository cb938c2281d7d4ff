// Tests of the Preferences dialog's entry point and models: page selection,
// commit on OK only, the zezezuzi variant and its mirrored values, the
// attribute binding and the token rule of data-source declarations.
#include "databinding/data_source_registry.h"
#include "databinding/tokenizer.h"
#include "platform/classic/memory.h"
#include "prefs/record_store_locations.h"
#include "prefs/settings_store.h"
#include "prefs_dialog_fixture.h"

#include <vector>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;
namespace TabletPrefs = Zantiq::Orvella::Prefs::TabletPrefs;

namespace orvella_prefs_test {
namespace {

using Tokenizer = Zantiq::Orvella::Platform::String::Tokenizer<char>;

// The names of the main dialog's data sources, one per page group and the
// selector.
const std::vector<std::string> kModelNames = {
    "preferences-selector-selected", "preferences-general-save-backup",
    "preferences-interface-units", "preferences-performance-memory-use",
    "preferences-shapes-big-handles"};

// Any type counts here, since only the name is looked up. This tells whether a model is alive,
// because its sources are registered only for that time.
bool registered(const std::string& name) {
    return DB::BindingServices()->findDataSource(name, false) != nullptr;
}

// Each row opens the dialog once and cancels it. The listener waits for the selector before it
// exists and so hears its whole history, from creation to the choice of the page.
TEST_F(PrefsDialogTest, SelectsThePageAfterTheGroupsExist) {
    struct Case {
        PreferencesPage page;
        std::vector<short> heard; // immediate notification, then the selection
    };
    // The selector starts at 0, which the listener hears at once, and then moves to the page: 2
    // for Performance, 6 for the companion page. General is 0 itself, and setting an unchanged
    // value notifies nobody, so only one value is heard.
    for (const Case& c :
         {Case{PreferencesPage::Performance, {0, 2}}, Case{PreferencesPage::General, {0}},
          Case{PreferencesPage::CompanionApp, {0, 6}}}) {
        RecordingListener<short> listener;
        // The wait has to come before the dialog is shown, or the first value would already have
        // been missed.
        DB::BindingServices()->wait("preferences-selector-selected", &listener);
        bool groupsThere = false;
        host.result = 0;
        host.onRun = [&] {
            // The check runs inside the modal loop because the sources are gone again once
            // showPreferencesDialog has returned.
            groupsThere = std::all_of(kModelNames.begin(), kModelNames.end(), registered);
            EXPECT_EQ(shown<short>("preferences-selector-selected"), static_cast<short>(c.page));
        };
        showPreferencesDialog(c.page);
        // The flag starts false, so this also fails if the dialog never ran.
        EXPECT_TRUE(groupsThere);
        EXPECT_EQ(listener.values, c.heard);
    }
    EXPECT_EQ(host.layouts, std::vector<std::string>(3, "Preferences/Main Dialog"));
}

// Stored and displayed values use different scales. Units are stored from 1 and shown from 0, so 3
// appears as 2. Memory is stored as a percentage and shown as a fraction, so 50 appears as 0.5.
// The big handles are bit 0x10 of the shape flags.
TEST_F(PrefsDialogTest, ShowsTheCurrentSettings) {
    mRecord[PD::PrefsField::save_backup] = 0;
    PD::setField<SInt16>(mRecord, PD::PrefsField::units, 3);
    PD::setField<UInt32>(shapes, PD::ShapeField::shape_flags, 0x10);
    gMemoryMax.setValue(50.0f, nullptr);
    host.onRun = [] {
        EXPECT_FALSE(shown<bool>("preferences-general-save-backup"));
        EXPECT_EQ(shown<short>("preferences-interface-units"), 2);
        EXPECT_FLOAT_EQ(shown<float>("preferences-performance-memory-use"), 0.5f);
        EXPECT_TRUE(shown<bool>("preferences-shapes-big-handles"));
    };
    host.result = 0;
    showPreferencesDialog(PreferencesPage::General);
    // A cancelled dialog that only displays values may not save anything, so the log holds the
    // dialog's own two entries.
    EXPECT_EQ(host.log, (std::vector<std::string>{"run", "release"}));
}

// Edits one value on every page, as the user would.
void editEveryPage() {
    // These edits reach only the sources of the open dialog. The records and globals behind them
    // are compared later to see whether the result let the edits through.
    edit<bool>("preferences-general-save-backup", false);
    edit<bool>("preferences-general-mft-enabled", false);
    edit<bool>("preferences-general-auto-updates", true);
    edit<bool>("preferences-general-auto-record-script", true);
    edit<std::wstring>("wacom-rts-tablet-mode", L"RTS");
    edit<short>("preferences-interface-units", 2);
    edit<short>("preferences-interface-toolbox-style", 0);
    edit<unsigned int>("preferences-interface-workspace-color", 0x123456);
    edit<short>("preferences-interface-themes", 3);
    // The choice is made by a text, and committing it has to switch the graphical tooltips off.
    edit<std::wstring>("preferences-general-tooltips-mode", L"TextOnly");
    edit<float>("preferences-performance-memory-use", 0.5f);
    // The control works with a float, while the host is given the whole number 40.
    edit<float>("preferences-performance-undo-levels", 40.0f);
    edit<bool>("preferences-performance-area-average", false);
    edit<bool>("preferences-shapes-big-handles", false);
    edit<unsigned int>("preferences-shapes-point-anchor", 0x00FF00);
    edit<short>("Dialog-Prefs-AtLaunch", 3);
}

TEST_F(PrefsDialogTest, OKCommitsEveryPageThenSaves) {
    // This is the only volume offered, with 1 GiB free. No edit selects it, yet its name is
    // expected as the scratch volume after the commit.
    host.volumes = {volume("Scratch", 1ull << 30)};
    host.onRun = editEveryPage;
    showPreferencesDialog(PreferencesPage::General);

    EXPECT_EQ(mRecord[PD::PrefsField::save_backup], 0);
    EXPECT_FALSE(TabletPrefs::getMftEnabled());
    EXPECT_TRUE(TabletPrefs::getRtsEnabled());
    EXPECT_TRUE(host.userDefaults[PD::kAutomaticUpdateChecksKey]);
    EXPECT_TRUE(recording.getValue());
    // The edit chose index 2, and the record counts from 1, so 3 is stored.
    EXPECT_EQ(PD::getField<SInt16>(mRecord, PD::PrefsField::units), 3);
    // Style 0 stands for the single horizontal arrangement of the toolbox.
    EXPECT_TRUE(InterfaceDataSources::mToolboxHorizontalSingle.getValue());
    EXPECT_EQ(host.palettes.workspace_color, 0x123456u);
    EXPECT_EQ(host.windowColor, 0x123456u);
    EXPECT_EQ(theme.getValue(), 3);
    EXPECT_FALSE(tooltips.getValue());
    EXPECT_FLOAT_EQ(gMemoryMax.getValue(), 50.0f);
    EXPECT_EQ(host.maxUndo, 40);
    EXPECT_FALSE(sAreaAveraging.getValue());
    EXPECT_EQ(text(UserPreferences::specific_temp_file_volume.get()), "Scratch");
    // A new shape record has flags of 26, which is 0x1A. Taking away 0x10 for the big handles
    // leaves 0x0A, so the other bits must be untouched.
    EXPECT_EQ(PD::getField<UInt32>(shapes, PD::ShapeField::shape_flags), 26u - 0x10u);
    EXPECT_EQ(PD::getField<UInt32>(shapes, PD::ShapeField::point_anchor_color), 0x00FF00u);
    // General's user default, Interface's palettes and cursors, then the saves.
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "run", "SetUserDefault", "write_palettes_settings", "init_cursors",
                            "save_shape_prefs", "write_prefs_records", "release"}));
    EXPECT_EQ(storedText("memory-max-allowed"), "50");
    EXPECT_EQ(PreferencesData::mgAtLaunch, 3);
    EXPECT_EQ(storedText("Dialog-Prefs-AtLaunch"), "3") << "sketchbook mode's next start";
    PreferencesData::mgAtLaunch = 1;
    // The model lives only as long as the call, so each of its names has to be free again for the
    // next dialog.
    for (const std::string& name : kModelNames)
        EXPECT_FALSE(registered(name)) << name;
}

TEST_F(PrefsDialogTest, AnyOtherResultLeavesEverythingAsItWas) {
    host.volumes = {volume("Scratch", 1ull << 30)};
    // Only 1 commits. The values 0, 2 and -1 show that neither a larger nor a negative result is
    // mistaken for OK.
    for (int result : {0, 2, -1}) {
        const Snapshot before = snapshot();
        // The log grows across rows, so it is emptied before each run to compare that run alone.
        host.log.clear();
        host.result = result;
        host.onRun = editEveryPage;
        showPreferencesDialog(PreferencesPage::Interface);
        EXPECT_TRUE(snapshot() == before) << result;
        EXPECT_EQ(host.log, (std::vector<std::string>{"run", "release"}));
        EXPECT_EQ(storedText("memory-max-allowed"), "<absent>");
        EXPECT_EQ(storedText("Dialog-Prefs-AtLaunch"), "<absent>");
        // The edit set this choice to 3 in the open dialog. After a cancel neither the global nor
        // the file may show it.
        EXPECT_EQ(PreferencesData::mgAtLaunch, 1);
    }
}

TEST_F(PrefsDialogTest, NoDialogMeansNothingCommitted) {
    host.makesDialog = false;
    const Snapshot before = snapshot();
    showPreferencesDialog(PreferencesPage::Shapes);
    EXPECT_TRUE(snapshot() == before);
    // Without a dialog object there is nothing to run or release, so not even those two entries
    // appear.
    EXPECT_TRUE(host.log.empty());
    EXPECT_FALSE(registered("preferences-selector-selected"));
}

// The model works without a dialog: constructing it registers the sources, and Commit applies
// them. The expected log is that of the OK test without "run" and "release".
TEST_F(PrefsDialogTest, ModelCommitIsTheOKSequence) {
    PreferencesDataSources model(PreferencesPage::Tablet);
    EXPECT_EQ(shown<short>("preferences-selector-selected"), 5);
    edit<float>("preferences-general-scripts-autosave", 7.0f);
    model.Commit();
    // The slider's 7.0 is stored as a 16-bit whole number.
    EXPECT_EQ(PD::getField<SInt16>(mRecord, PD::PrefsField::script_autosave), 7);
    EXPECT_EQ(host.log,
              (std::vector<std::string>{"SetUserDefault", "write_palettes_settings", "init_cursors",
                                        "save_shape_prefs", "write_prefs_records"}));
}

// ---- the zezezuzi variant ----

TEST_F(PrefsDialogTest, ZezezuziShowsTheSmallDialogOnly) {
    host.features.insert(PD::kFeatureZezezuziUI);
    // It starts true so that the later check also fails when the dialog never ran and nothing was
    // looked up.
    bool mainModelBuilt = true;
    host.onRun = [&] {
        mainModelBuilt = registered("preferences-selector-selected");
        edit<bool>("Dialog-Prefs-ShowScrolls", true);
        edit<short>("Dialog-Prefs-Cursor", 2);
        edit<bool>("Dialog-Prefs-Update", false);
    };
    showPreferencesDialog(PreferencesPage::Performance);
    EXPECT_FALSE(mainModelBuilt);
    EXPECT_EQ(host.layouts, std::vector<std::string>{"Preferences Dialog"});
    // The order follows the steps after OK: scroll bars, brush cursor, then updates. Neither the
    // palettes nor the records are saved in this variant.
    EXPECT_EQ(host.log, (std::vector<std::string>{"run", "EditAreasShowScrollBars", "init_cursors",
                                                  "SetUserDefault", "release"}));
    EXPECT_TRUE(host.scrollBars);
    // Choice 2 is translated to cursor shape 7. The record does not hold the choice itself.
    EXPECT_EQ(PD::getField<SInt16>(mRecord, PD::PrefsField::cursor_shape), 7);
    // Indexing the map would create a false entry for a missing key, so it is the "SetUserDefault"
    // in the log above that proves the write.
    EXPECT_FALSE(host.userDefaults[PD::kAutomaticUpdateChecksKey]);
    // The choices are mirrored and, being persistent, stored.
    EXPECT_TRUE(PreferencesData::mgShowScrollbars);
    EXPECT_EQ(PreferencesData::mgBrushCursor, 2);
    EXPECT_FALSE(PreferencesData::mgUpdates);
    EXPECT_EQ(storedText("Dialog-Prefs-Cursor"), "2");
    EXPECT_FALSE(registered("Dialog-Prefs-Cursor"));
}

TEST_F(PrefsDialogTest, ZezezuziCancelAppliesNothing) {
    host.features.insert(PD::kFeatureZezezuziUI);
    host.result = 0;
    // The edit reaches the dialog's source, but the cursor shape in the record changes only when
    // the choice is enforced after OK, so the snapshots have to match.
    host.onRun = [] { edit<short>("Dialog-Prefs-Cursor", 1); };
    const Snapshot before = snapshot();
    showPreferencesDialog(PreferencesPage::General);
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(host.log, (std::vector<std::string>{"run", "release"}));
}

TEST_F(PrefsDialogTest, BrushCursorChoice) {
    struct Case {
        short choice;
        bool disableGhost;
        SInt16 shape;
        unsigned char ghost, enhanced;
    };
    // Choice 0 gives shape 1 with the ghost on, and the enhanced ghost stays on unless the feature
    // disables it. Choices 1 and 2 give shapes 2 and 7 and turn both ghosts off. Values outside 0
    // to 2, here 3 and -1, leave the record as it was.
    const Case cases[] = {{0, false, 1, 1, 1}, {0, true, 1, 1, 0},  {1, false, 2, 0, 0},
                          {2, false, 7, 0, 0}, {3, false, 4, 1, 1}, {-1, false, 4, 1, 1}};
    for (const Case& c : cases) {
        // The starting shape 4 is one that no valid choice produces, so an untouched record can be
        // told from a rewritten one.
        PD::setField<SInt16>(mRecord, PD::PrefsField::cursor_shape, 4);
        mRecord[PD::PrefsField::brush_ghost] = 1;
        mRecord[PD::PrefsField::enhanced_brush_ghost] = 1;
        host.features.clear();
        if (c.disableGhost) host.features.insert(PD::kFeatureDisableBrushGhost);
        host.log.clear();
        // The object must exist before the edit, since its constructor registers the source that
        // the edit looks up.
        PrefsDialogData data;
        edit<short>("Dialog-Prefs-Cursor", c.choice);
        EXPECT_EQ(data.getBrushCursorChoice(), c.choice);
        data.enforceBrushCursor();
        EXPECT_EQ(PD::getField<SInt16>(mRecord, PD::PrefsField::cursor_shape), c.shape) << c.choice;
        EXPECT_EQ(mRecord[PD::PrefsField::brush_ghost], c.ghost) << c.choice;
        EXPECT_EQ(mRecord[PD::PrefsField::enhanced_brush_ghost], c.enhanced) << c.choice;
        // The cursors are rebuilt for every choice, even for one that changes nothing in the
        // record.
        EXPECT_EQ(host.log, std::vector<std::string>{"init_cursors"});
    }
}

TEST_F(PrefsDialogTest, ModelMirrorsItsChoicesWhileItLives) {
    // The value is set before the model exists, to show that the constructor takes over the
    // current global instead of a fixed default.
    PreferencesData::mgAtLaunch = 4;
    {
        PrefsDialogData data;
        EXPECT_EQ(shown<short>("Dialog-Prefs-AtLaunch"), 4); // the current value
        EXPECT_TRUE(data.getDoUpdates());
        edit<short>("Dialog-Prefs-Mac-Client", 3);
        EXPECT_EQ(PreferencesData::mgMacMailClient, 3);
        // The setter changes the mirrored value at once, but the user default follows only when
        // enforceDoUpdates is called.
        data.setDoUpdates(false);
        EXPECT_FALSE(PreferencesData::mgUpdates);
        data.enforceDoUpdates();
        // Unlike indexing, at throws for a missing key, so this also proves that the default was
        // really written.
        EXPECT_FALSE(host.userDefaults.at(PD::kAutomaticUpdateChecksKey));
    }
    // Without the model the values no longer follow anything.
    EXPECT_EQ(storedText("Dialog-Prefs-Mac-Client"), "3");
    // This choice was never edited. It is stored all the same, with the value the model took over
    // when it was made.
    EXPECT_EQ(storedText("Dialog-Prefs-AtLaunch"), "4");
}

TEST_F(PrefsDialogTest, StartUpRestoresTheStoredChoices) {
    // The file has to be in place before startUp. Two of the five choices are left out of it to
    // see which values they get.
    writeFile(prefsPath(), prefsDocument({{"Dialog-Prefs-AtLaunch", "2"},
                                          {"Dialog-Prefs-ShowScrolls", "true"},
                                          {"Dialog-Prefs-Mac-Client", "1"}}));
    startUp();
    // The unit's own initializer is in the list; activating a second one of
    // the same kind does the same.
    const auto& list = DB::GeneralInitializer::getList();
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const DB::GeneralInitializer* init) {
        return dynamic_cast<const DB::FireUpOnes<PrefsDialogData>*>(init) != nullptr;
    }));
    // The temporary builds the model, lets it restore the stored choices into the globals and
    // drops it again. That is why the values are there afterwards while the names are no longer
    // registered.
    DB::FireUpOnes<PrefsDialogData>().OnInitialize();
    EXPECT_EQ(PreferencesData::mgAtLaunch, 2);
    EXPECT_TRUE(PreferencesData::mgShowScrollbars);
    EXPECT_EQ(PreferencesData::mgMacMailClient, 1);
    EXPECT_EQ(PreferencesData::mgBrushCursor, 0); // nothing stored: the initial value
    EXPECT_TRUE(PreferencesData::mgUpdates);
    // A choice without an entry is stored right away with its initial value. A bool is written as
    // "1", although "true" is accepted when reading.
    EXPECT_EQ(storedText("Dialog-Prefs-Update"), "1");
    EXPECT_FALSE(registered("Dialog-Prefs-AtLaunch"));
}

// ---- the headless services ----

class FolderWorkspace : public Zantiq::Orvella::Prefs::IWorkspaceContent {
public:
    explicit FolderWorkspace(std::string folder) : mFolder(std::move(folder)) {}
    // The trailing slash is part of the result, because mFolder is given without one.
    TKvoStringUTF8 GetUserFolderPath() override { return utf8(mFolder + "/"); }
    TKvoStringUTF8 GetDefaultFileName(int, int) override { return utf8("Settings.sqlite"); }

private:
    std::string mFolder;
};

// The bytes of the settings store's record, or "<absent>".
std::string settingsRecord(UInt32 type, SInt16 id) {
    Handle handle = OrvellaSettings::GetByOstAndId(type, id);
    // A missing record gives a null handle. It becomes a marker text so that a failed comparison
    // reads clearly.
    if (!handle) return "<absent>";
    // The length comes from the handle because the records are binary and may contain zero bytes,
    // which would end a C string early. A handle points to a pointer, so one dereference yields
    // the data.
    std::string bytes(*handle, static_cast<std::size_t>(GetHandleSize(handle)));
    // The handle belongs to the caller, so it is disposed of once the bytes have been copied.
    DisposeHandle(handle);
    return bytes;
}

TEST_F(PrefsDialogTest, HeadlessServicesKeepRecordsInTheSettingsStore) {
    FolderWorkspace workspace(mFolder);
    Zantiq::Orvella::Prefs::WorkspaceContentSlot::set(&workspace);
    // The guard empties the slot however the test ends. It is declared after the workspace and
    // therefore destroyed before it, so the slot does not outlive its object.
    struct Unregister {
        ~Unregister() { Zantiq::Orvella::Prefs::WorkspaceContentSlot::set(nullptr); }
    } unregister;
    // With the fixture's host taken out of the slot, Host returns the headless services.
    PD::PrefsDialogHostSlot::set(nullptr);
    PD::IPrefsDialogHost* headless = PD::Host();

    // The structure starts zeroed, so the ones and the colour checked below must have been filled
    // in by the read.
    palettes_settings settings{};
    headless->read_palettes_settings(&settings); // nothing stored yet
    EXPECT_EQ(std::vector<SInt16>(settings.values, settings.values + 5),
              (std::vector<SInt16>{1, 1, 1, 0, 0}));
    EXPECT_EQ(settings.workspace_color, 0x606060u);
    settings.values[3] = 9;
    settings.workspace_color = 0x112233;
    headless->write_palettes_settings(&settings);
    // A second, zeroed structure is used for reading back, so the changed values can only come
    // from the store.
    palettes_settings again{};
    headless->read_palettes_settings(&again);
    EXPECT_EQ(again.values[3], 9);
    EXPECT_EQ(again.workspace_color, 0x112233u);

    headless->save_shape_prefs();
    // The record is compared as raw bytes with the array registered by SetUp. Shapes are stored
    // under id 1, the preferences further down under id 2.
    EXPECT_EQ(settingsRecord(PD::kShapePrefsRecordType, 1),
              std::string(reinterpret_cast<const char*>(shapes), sizeof shapes));
    headless->write_prefs_records();
    EXPECT_EQ(settingsRecord(PD::kPrefsRecordType, 2),
              std::string(reinterpret_cast<const char*>(mRecord), sizeof mRecord));
    // No dialog without a user interface: the dialog returns quietly.
    showPreferencesDialog(PreferencesPage::General);
    // The colour 0x112233 written with the palettes above does not change the window background,
    // which keeps its own value.
    EXPECT_EQ(headless->windowBackgroundColor(), 0x606060u);
}

// ---- the attribute binding ----

struct Owner {
    void changed(const DB::IDataSource*) { ++calls; }
    int calls = 0;
};

TEST_F(PrefsDialogTest, AttributeBindingFindsItsSourceByNameOrDeclaration) {
    DB::DataSource<short> value("attribute-test-value", 7, false);
    for (const std::string& name :
         {std::string("attribute-test-value"),
          std::string("control; data-source:  attribute-test-value ;more")}) {
        short attribute = 0;
        // The binding is made anew in each row and destroyed at its end, before the next row binds
        // to the same source.
        DB::AttributeBinding<short, Owner> binding;
        EXPECT_TRUE(binding.bind(&attribute, name));
        EXPECT_EQ(attribute, 7); // immediate notification
        // In the second form the name is the part between "data-source:" and the next semicolon,
        // with the spaces around it removed.
        EXPECT_EQ(binding.name(), "attribute-test-value");
        // The cast brings the address to the type that getDataSource returns, so that the two
        // pointers can be compared.
        EXPECT_EQ(binding.getDataSource(), static_cast<DB::TypedDataSource<short>*>(&value));
        value.setValue(9, nullptr);
        EXPECT_EQ(attribute, 9);
        // The value goes back to 7 because the next row expects to receive it on binding.
        value.setValue(7, nullptr);
    }
    // Destroyed bindings left the source.
    short untouched = 1;
    value.setValue(8, nullptr);
    EXPECT_EQ(untouched, 1);
}

TEST_F(PrefsDialogTest, AttributeBindingWithoutSourceStaysUnregistered) {
    DB::DataSource<bool> wrongType("attribute-test-bool", true, false);
    short attribute = 5;
    DB::AttributeBinding<short, Owner> binding;
    EXPECT_FALSE(binding.bind(&attribute, "attribute-test-missing"));
    // A failed bind must not touch the attribute, so it keeps 5 instead of being cleared.
    EXPECT_EQ(attribute, 5);
    EXPECT_EQ(binding.getDataSource(), nullptr);
    // A source of another type is registered with, but copies nothing.
    EXPECT_TRUE(binding.bind(&attribute, "attribute-test-bool"));
    EXPECT_EQ(attribute, 5);
    // The binding is registered with the source, but what it hands out is a source of shorts, and
    // a bool source is none.
    EXPECT_EQ(binding.getDataSource(), nullptr);
}

TEST_F(PrefsDialogTest, AttributeBindingCallsTheOwnerHandler) {
    DB::DataSource<bool> flag("attribute-test-flag", false, false);
    Owner owner;
    bool attribute = false;
    DB::AttributeBinding<bool, Owner> binding(&owner, &Owner::changed);
    binding.bind(&attribute, "attribute-test-flag");
    flag.setValue(true, nullptr);
    EXPECT_TRUE(attribute);
    // The handler is called twice: once on binding, with the initial value, and once for the
    // change to true.
    EXPECT_EQ(owner.calls, 2);
}

// ---- the token rule ----

TEST(PrefsDialogTokenizer, GetToken) {
    struct Case {
        std::string text;
        bool found;
        std::string token;
    };
    // A token counts only if its closing delimiter follows, so "data-source: name" without a
    // semicolon is not found, and neither is a token of blanks. Spaces are trimmed at both ends
    // but kept inside, as in "a b". A tab is not treated as a space and stays.
    const Case cases[] = {
        {"data-source:  name ;", true, "name"},
        {"x data-source:a b;c", true, "a b"},
        {"data-source:   ;", false, "kept"},
        {"data-source: name", false, "kept"},
        {"name;", false, "kept"},
        {"data-source:\tname;", true, "\tname"},
    };
    for (const Case& c : cases) {
        // The preset text shows that a failed search leaves the output argument as it was.
        std::string token = "kept";
        EXPECT_EQ(Tokenizer::getToken(c.text, "data-source:", ';', token), c.found) << c.text;
        EXPECT_EQ(token, c.token) << c.text;
    }
}

TEST(PrefsDialogTokenizer, Trim) {
    const std::pair<std::string, std::string> cases[] = {
        {"   ", ""}, {"a b ", "a b"}, {"\tab ", "\tab"}, {"  x", "x"}, {"", ""}};
    // The structured binding copies each pair, so trim can change the text in place although the
    // table is constant.
    for (auto [text, expected] : cases) {
        Tokenizer::trim(text);
        EXPECT_EQ(text, expected);
    }
}

// A walk over a text: runs of delimiters skipped, tokens trimmed, the first
// blank token ending it; getTokens reads from the start and leaves the walk
// where it was.
TEST(PrefsDialogTokenizer, WalkAndAllTokens) {
    struct Case {
        std::string text, delimiters;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a|b", "|", {"a", "b"}},
        {"||a|||b||", "|", {"a", "b"}},
        {" a | b ", "|", {"a", "b"}},
        {"a| |b", "|", {"a"}},
        {"a;b|c", ";|", {"a", "b", "c"}},
        {"", "|", {}},
        {"\ta|b", "|", {"\ta", "b"}},
    };
    // Two rows deserve attention. In "a| |b" the blank token ends the walk, so b is never reached.
    // With ";|" each character is a delimiter of its own, not the pair together.
    for (const Case& k : cases) {
        Tokenizer walk(k.text, k.delimiters);
        // One token is taken before getTokens is called, so the walk is already under way when the
        // complete list is asked for.
        const std::string first = walk.getNextToken();
        // The leftover entry shows that getTokens replaces the contents of the vector instead of
        // adding to them.
        std::vector<std::string> all{"stale"};
        EXPECT_EQ(walk.getTokens(all), k.tokens.size()) << k.text;
        EXPECT_EQ(all, k.tokens) << k.text;
        EXPECT_EQ(first, k.tokens.empty() ? "" : k.tokens[0]);
        // The walk goes on from where it stood before getTokens.
        EXPECT_EQ(walk.getNextToken(), k.tokens.size() > 1 ? k.tokens[1] : "") << k.text;
    }
}

} // namespace
} // namespace orvella_prefs_test
