// The quit check: refused while something plays, before the termination
// question, while an unsaved document has nobody to ask (headless) or when
// the user keeps a colour-set change or the mixer cannot be saved; on
// success the user's state and the records are saved once, and a second
// check answers at once.
#include "app/quit.h"

#include "app_fixture.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "rip/tile_manager.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace RIP = Zantiq::Orvella::RIP;

namespace app_test {
namespace {

using namespace Zantiq::Orvella::App;

// One object plays all four roles: SetUp registers it for each interface. The bools are the
// answers a test gives the check, with defaults that let a quit through; the counters and the tool
// show how far the check got.
struct Calls : IPlaybackState, IColorState, IUserStateSaver, IShutdownSteps {
    bool autopainting = false;
    bool colorSetKept = true;
    bool mixerSaved = true;
    int saves = 0;
    int mixerSaves = 0;
    int ends = 0;
    short tool = 0;
    bool autopaintingOrUnderpaintingPlaying() override { return autopainting; }
    bool test_color_set_changes() override { return colorSetKept; }
    bool ColorMixPersistData() override {
        ++mixerSaves;
        return mixerSaved;
    }
    void saveUserState() override { ++saves; }
    void set_tool(short t) override { tool = t; }
    void endSubsystems() override { ++ends; }
};

// Tells whether a preferences record has been stored. After the disposal the handle is only
// compared with null, not read.
bool PrefsStored() {
    Handle h = OrvellaSettings::GetByOstAndId(kPrefsRecordType, kPrefsRecordId);
    DisposeHandle(h);
    return h != nullptr;
}

// The registered interfaces, the preferences and the two quit flags outlive a test, so SetUp gives
// them known values and TearDown withdraws the interfaces and clears the flags.
class QuitCheck : public ShellFolder {
protected:
    void SetUp() override {
        ShellFolder::SetUp();
        Registered<IPlaybackState>::set(&calls);
        Registered<IColorState>::set(&calls);
        Registered<IUserStateSaver>::set(&calls);
        Registered<IShutdownSteps>::set(&calls);
        // Starts from the default record, so a byte changed by an earlier test cannot turn up in
        // this one's stored record.
        std::memcpy(prefs, DefaultPrefsRecord().data(), kPrefsRecordSize);
        // Without this the check refuses, as the "no termination question" case below shows.
        can_quit = true;
        were_done = false;
    }
    void TearDown() override {
        // A quit that went through has closed the document already.
        const std::vector<Zantiq::Orvella::Picture::canvas*> open = TrackedDocuments();
        // After a successful quit doc still holds the old address, so it is only looked up by
        // value; disposing of it without this test would free the document twice.
        if (doc && std::find(open.begin(), open.end(), doc) != open.end()) {
            UntrackDocument(doc);
            dispose_picture(doc);
        }
        // Here doc only tells that a test opened a document, even one already closed; the tile
        // manager goes after the document.
        if (doc) RIP::ITileManager::finalize();
        // calls is a member and dies with the fixture, so no registration may keep pointing at it.
        Registered<IPlaybackState>::set(nullptr);
        Registered<IColorState>::set(nullptr);
        Registered<IUserStateSaver>::set(nullptr);
        Registered<IShutdownSteps>::set(nullptr);
        can_quit = false;
        were_done = false;
        ShellFolder::TearDown();
    }

    // Begins with a fresh tile manager. Tracking the document is what puts it in the list the
    // tests and TearDown consult; changed decides whether a headless quit is refused.
    void OpenDocument(bool changed) {
        RIP::ITileManager::finalize();
        RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        doc = Zantiq::Orvella::Picture::make_picture(16, 16, TKvoStringUTF8(), 0x00FFFFFF, false, false);
        ASSERT_NE(doc, nullptr);
        doc->changes = changed;
        TrackDocument(doc);
    }

    Calls calls;
    Zantiq::Orvella::Picture::canvas* doc = nullptr;
};

TEST_F(QuitCheck, SavesTheStateOnceAndEndsTheSubsystems) {
    // The undo limit is global: it is kept here and put back at the end. The 17 set next should
    // come back as the single byte of the undo record.
    const int16_t savedUndo = Zantiq::Orvella::Picture::max_undo_vector[0];
    Zantiq::Orvella::Picture::max_undo_vector[0] = 17;
    prefs[kPrefsPreserveTransparency] = 1;
    OpenDocument(false);

    EXPECT_TRUE(quit_check());
    EXPECT_TRUE(were_done);
    EXPECT_TRUE(TrackedDocuments().empty()); // the unchanged document closed
    EXPECT_EQ(calls.saves, 1);
    EXPECT_EQ(calls.ends, 1);
    // The tool starts at 0, so 32 can only have come through set_tool during the check.
    EXPECT_EQ(calls.tool, 32);
    EXPECT_EQ(calls.mixerSaves, 1); // the edition keeps the mixer pad

    Handle stored = OrvellaSettings::GetByOstAndId(kPrefsRecordType, kPrefsRecordId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(GetHandleSize(stored), Size(kPrefsRecordSize));
    EXPECT_EQ((*stored)[kPrefsPreserveTransparency], 1);
    DisposeHandle(stored);
    Handle undo = OrvellaSettings::GetByOstAndId(kUndoLevelType, kUndoLevelId);
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(GetHandleSize(undo), 1);
    EXPECT_EQ((*undo)[0], 17);
    DisposeHandle(undo);
    EXPECT_EQ(OrvellaSettings::IdByOstAndName(kUndoLevelType, TKvoStringUTF8(kUndoLevelName)), kUndoLevelId);

    // A second check answers at once without saving again.
    EXPECT_TRUE(quit_check());
    EXPECT_EQ(calls.saves, 1);
    EXPECT_EQ(calls.ends, 1);
    Zantiq::Orvella::Picture::max_undo_vector[0] = savedUndo;
}

TEST_F(QuitCheck, UnsavedDocumentRefusesHeadless) {
    OpenDocument(true);
    EXPECT_FALSE(quit_check());
    EXPECT_FALSE(were_done);
    EXPECT_EQ(calls.saves, 0);
    EXPECT_FALSE(PrefsStored());
    EXPECT_EQ(reporter.lines.size(), 1u);

    EXPECT_NE(reporter.lines[0].find("unsaved changes in"), std::string::npos) << reporter.lines[0];
    // The refusal left the document open.
    EXPECT_EQ(TrackedDocuments().size(), 1u);

    // Once saved, the same document no longer stands in the way.
    doc->changes = false;
    EXPECT_TRUE(quit_check());
}

TEST_F(QuitCheck, RefusalsStopBeforeAnythingIsSaved) {
    const struct {
        const char* what;
        // A plain function pointer suffices because the lambdas capture nothing: can_quit is
        // global and the rest arrives as the argument.
        void (*arrange)(Calls&);
        // False means only that serialize_quit is not tried for that row, not that it would
        // succeed.
        bool workspaceSwitchRefused; // serialize_quit asks the same question
    } cases[] = {
        {"auto-painting plays", [](Calls& c) { c.autopainting = true; }, false},
        {"no termination question", [](Calls&) { can_quit = false; }, false},
        {"colour-set change kept", [](Calls& c) { c.colorSetKept = false; }, true},
        {"mixer pad not saved", [](Calls& c) { c.mixerSaved = false; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning in place keeps the registered pointers valid, and with can_quit reset each row
        // has exactly one obstacle.
        calls = Calls{};
        can_quit = true;
        c.arrange(calls);
        EXPECT_FALSE(quit_check());
        if (c.workspaceSwitchRefused) {
            EXPECT_FALSE(serialize_quit());
        }
        EXPECT_FALSE(were_done);
        EXPECT_EQ(calls.saves, 0);
        EXPECT_EQ(calls.ends, 0);
    }
    // Checked once after the loop, since a record stored by any row would still be found here.
    EXPECT_FALSE(PrefsStored());
}

// Auto-painting refuses even after a completed check.
TEST_F(QuitCheck, PlayingRefusesAfterACompletedCheck) {
    // No document is open and the defaults agree, so this completes; the playing flag is then the
    // only change before the second call.
    EXPECT_TRUE(quit_check());
    calls.autopainting = true;
    EXPECT_FALSE(quit_check());
}

// The state and the preferences are saved as for a quit, but the subsystems keep running and the
// quit is not marked done.
TEST_F(QuitCheck, SerializeSavesWithoutQuitting) {
    prefs[kPrefsPickUpUnderlying] = 1;
    EXPECT_TRUE(serialize_quit());
    EXPECT_FALSE(were_done);
    EXPECT_EQ(calls.saves, 1);
    EXPECT_EQ(calls.ends, 0);
    Handle stored = OrvellaSettings::GetByOstAndId(kPrefsRecordType, kPrefsRecordId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ((*stored)[kPrefsPickUpUnderlying], 1);
    DisposeHandle(stored);
}

} // namespace
} // namespace app_test
