// The Delete command, clearing the canvas, the script faces of Delete, the
// playback pause and the mask view, the tracing-paper and impasto switches,
// the selection modes and the single-document view.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "databinding/binding_services.h"
#include "document/edit_commands.h"
#include "document_fixture.h"
#include "picture/emap.h"
#include "picture/guide_overlay.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "resources/alerts.h"
#include "script/playback.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Document;

// Records what the commands ask of the subsystems above them.
class EditHost : public IEditCommandHost {
public:
    // Without a selection it returns false and leaves both outputs unwritten, so a caller may read
    // them only after true.
    bool selection(Picture::canvas*, Rect* bounds, bool* rectangle) override {
        if (!hasSelection) return false;
        *bounds = selected;
        *rectangle = rectangular;
        return true;
    }
    void selectAll(Picture::canvas*) override { calls.push_back("select all"); }
    // Clears the flag as well as logging the call, so a test can tell from hasSelection whether a
    // delete ran to its end.
    void dropSelection(Picture::canvas*) override {
        calls.push_back("drop selection");
        hasSelection = false;
    }
    // Floating layers count as selected even when there is no pixel selection.
    bool anythingSelected(Picture::canvas*) override { return hasSelection || !floaters.empty(); }
    int editedMaskKind(Picture::canvas*) override { return maskKind; }
    bool preserveTransparency() override { return preserve; }
    // Logs kind, code and the left side in that order, so one string comparison checks all three.
    bool clearSelectedMask(Picture::canvas*, int kind, const Rect& r, short code) override {
        calls.push_back("clear mask " + std::to_string(kind) + " " + std::to_string(code) + " " +
                        std::to_string(r.left));
        return true;
    }
    // Reports success without painting. Pixels that stay the same therefore show that the command
    // left the work to the host.
    bool fillThroughSelection(Picture::canvas*, Picture::picture*, const Rect&, uint32_t, bool) override {
        calls.push_back("fill through selection");
        return true;
    }
    bool hasFloatingLayers(Picture::canvas*) override { return !floaters.empty(); }
    std::vector<Picture::cruiser*> selectedFloatingLayers(Picture::canvas*) override { return floaters; }
    // Keeps the pointer and frees nothing, which lets a test pass cruisers that live on its stack.
    // The floaters list stays as it was.
    void killFloater(Picture::canvas*, Picture::cruiser* f) override { killed.push_back(f); }
    void menuUpdate() override { ++menuUpdates; }
    void updateMenuCategory(int category) override { categories.push_back(category); }
    void boolDispatcher(int item, bool value) override { dispatched.push_back({item, value}); }
    bool canUseTracingPaper(Picture::canvas*) override { return cloneSource; }
    void tracingPaperShown(bool on, float opacity) override {
        shownOn = on;
        shownOpacity = opacity;
    }
    // Makes the impasto on first use and keeps an existing one, so a second switch does not
    // allocate again. With impastoPossible off it fails before touching the canvas.
    bool createImpasto(Picture::canvas* c) override {
        if (!impastoPossible) return false;
        if (c->impasto == nullptr) c->impasto = new Picture::CEmap();
        return true;
    }
    void recordImpastoToggle(bool on) override { recordedImpasto.push_back(on); }
    void delayTicks(int ticks) override { delays.push_back(ticks); }

    bool hasSelection = false;
    bool rectangular = true;
    Rect selected{0, 0, 0, 0};
    int maskKind = 0;
    bool preserve = false;
    std::vector<Picture::cruiser*> floaters;
    std::vector<Picture::cruiser*> killed;
    std::vector<std::string> calls;
    int menuUpdates = 0;
    std::vector<int> categories;
    std::vector<std::pair<int, bool>> dispatched;
    bool cloneSource = false;
    bool shownOn = false;
    // Starts outside 0 to 1, so a value left by tracingPaperShown cannot be mistaken for the
    // initial one.
    float shownOpacity = -1;
    bool impastoPossible = true;
    std::vector<bool> recordedImpasto;
    std::vector<int> delays;
};

class EditCommandsTest : public doc_test::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        EditCommandHost::set(&edit);
    }
    // The layers go first, while their canvases still exist, then the main buffer and the host are
    // cleared, and the base fixture is torn down last. No global is left pointing at this test's
    // canvas or at edit.
    void TearDown() override {
        for (Picture::canvas* c : canvases) {
            // The layers go as the layers model lets them go before a document.
            while (!emptyqueue(&c->children)) {
                // The first link is read afresh in each round and unlinked before its layer is
                // disposed of, so the walk does not follow a link of a layer that is gone.
                Utility::queue* first = c->children.next;
                remqueue(first);
                dispose_cruiser(Picture::cruiser::FromLink(first));
            }
        }
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        EditCommandHost::set(nullptr);
        DocumentTest::TearDown();
    }
    // A document that undo works on: the current one.
    Picture::canvas* Document(int width, int height, uint32_t fill, uint32_t paper) {
        Picture::canvas* c = MakeCanvas(width, height, fill);
        if (c == nullptr) return nullptr;
        c->paper_color = paper;
        // The commands that take no canvas, and undo, work on the main buffer, so the new canvas
        // has to be set there.
        Picture::canvas::SetCanvasMainBuffer(c);
        return c;
    }
    // Reads the whole picture row by row into one vector, with pixel (x, y) at y * width + x. A
    // row that cannot be read fails the test and would otherwise show as zeros.
    static std::vector<uint32_t> Pixels(Picture::picture* p) {
        std::vector<uint32_t> all(size_t(p->width) * size_t(p->height));
        for (int y = 0; y < p->height; ++y)
            EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, &all[size_t(y) * size_t(p->width)]));
        return all;
    }
    EditHost edit;
};

TEST_F(EditCommandsTest, DeletingARectangleOnTheCanvasPaintsItPaperAndUndoes) {
    Picture::canvas* c = Document(40, 30, 0x00112233u, 0x00F0E0D0u);
    ASSERT_NE(c, nullptr);
    const std::vector<uint32_t> before = Pixels(c);
    edit.hasSelection = true;
    edit.selected = Rect{5, 10, 15, 30}; // top, left, bottom, right

    // The second argument limits the delete to floating layers and the third marks an old script;
    // with both false this is the plain command.
    ASSERT_TRUE(do_pixel_delete(c, false, false));
    const std::vector<uint32_t> after = Pixels(c);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Bottom and right are exclusive: rows 5 to 14 and columns 10 to 29 change, 200 pixels
            // in all.
            const bool inside = y >= 5 && y < 15 && x >= 10 && x < 30;
            // The mask leaves the top byte out, so on the canvas the colour alone is compared.
            ASSERT_EQ(after[size_t(y * 40 + x)] & 0x00FFFFFFu, inside ? 0x00F0E0D0u : 0x00112233u)
                << x << "," << y;
        }
    EXPECT_FALSE(edit.hasSelection); // no selection is left
    EXPECT_TRUE(c->changes);
    EXPECT_GE(edit.menuUpdates, 1);
    // Broadcasting that stayed suspended would outlive this call, so the command has to resume it
    // before it returns.
    EXPECT_FALSE(script_sessions().broadcasting_suspended);

    Picture::undo(false);
    EXPECT_EQ(Picture::last_undo_result(), 0);
    // Compares whole pixels, top byte included: undo must bring back what was stored and not
    // merely the same colour.
    EXPECT_EQ(Pixels(c), before);
}

TEST_F(EditCommandsTest, DeletingOnALayerClearsItOrPaintsItPaperWithTransparencyPreserved) {
    Picture::canvas* c = Document(40, 30, 0x00112233u, 0x00F0E0D0u);
    ASSERT_NE(c, nullptr);
    Picture::layer* l = Picture::make_picture_scrap(20, 20, 0x00445566u, false);
    ASSERT_NE(l, nullptr);
    append_cruiser(&c->children, l);
    l->h = 10; // the layer's pixel (0, 0) lies at canvas (10, 5)
    l->v = 5;
    // Makes the layer the target of the delete in place of the canvas.
    c->selected_cruiser = l;
    const std::vector<uint32_t> canvasBefore = Pixels(c);
    const std::vector<uint32_t> layerBefore = Pixels(l);

    struct Case {
        bool preserve;
        uint32_t deleted; // what a deleted layer pixel becomes
    };
    // A cleared layer pixel is black with FF in its top byte, while the opaque ones have 00 there.
    // With transparency preserved the pixel must stay opaque, so it takes the paper colour.
    for (const Case k : {Case{false, 0xFF000000u}, Case{true, 0x00F0E0D0u}}) {
        SCOPED_TRACE(k.preserve);
        edit.preserve = k.preserve;
        // Set in each round, because a successful delete drops the selection.
        edit.hasSelection = true;
        edit.selected = Rect{5, 10, 15, 20}; // canvas coordinates: the layer's (0, 0) to (10, 10)
        ASSERT_TRUE(do_pixel_delete(c, false, false));
        // The selection minus the layer's offset is (5 - 5, 10 - 10) to (15 - 5, 20 - 10), so the
        // layer's first ten rows and columns change.
        const std::vector<uint32_t> after = Pixels(l);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(after[size_t(y * 20 + x)], x < 10 && y < 10 ? k.deleted : 0x00445566u) << x << "," << y;
        EXPECT_EQ(Pixels(c), canvasBefore); // the canvas under the layer is untouched
        // Besides being checked, the undo gives the second case the same untouched layer to start
        // from.
        Picture::undo(false);
        EXPECT_EQ(Pixels(l), layerBefore);
    }
}

TEST_F(EditCommandsTest, NothingSelectedChangesNothing) {
    Picture::canvas* c = Document(20, 20, 0x00445566u, 0x00FFFFFFu);
    ASSERT_NE(c, nullptr);
    const std::vector<uint32_t> before = Pixels(c);
    // The refusal must not depend on the flags or on there being a canvas, so the plain,
    // floaters-only and old-script forms and a null canvas are tried.
    EXPECT_FALSE(do_pixel_delete(c, false, false));
    EXPECT_FALSE(do_pixel_delete(c, true, false));
    EXPECT_FALSE(do_pixel_delete(c, false, true));
    EXPECT_FALSE(do_pixel_delete(nullptr, false, false));
    EXPECT_EQ(Pixels(c), before);
    EXPECT_FALSE(c->changes);
    // A refused delete leaves no undo entry, or the next undo would spend itself on nothing.
    EXPECT_EQ(c->get_latest_active_undo(), nullptr);
    EXPECT_TRUE(edit.calls.empty());
    EXPECT_FALSE(script_sessions().broadcasting_suspended); // resumed on every way out
}

TEST_F(EditCommandsTest, FloatingLayersGoAloneForTheButtonAndOldScripts) {
    Picture::canvas* c = Document(20, 20, 0x00445566u, 0x00FFFFFFu);
    ASSERT_NE(c, nullptr);
    const std::vector<uint32_t> before = Pixels(c);
    // These are not linked into the canvas's children, so TearDown does not try to dispose of
    // stack objects.
    Picture::cruiser a, b;
    a.bounds = Rect{0, 0, 5, 5};
    b.bounds = Rect{2, 2, 8, 8};
    edit.floaters = {&a, &b};
    edit.hasSelection = true;
    edit.selected = Rect{0, 0, 10, 10};

    struct Case {
        bool floatersOnly, oldScript;
    };
    // Either flag alone is enough to send the delete to the floating layers, even though a pixel
    // selection exists as well.
    for (const Case k : {Case{true, false}, Case{false, true}}) {
        edit.killed.clear();
        EXPECT_TRUE(do_pixel_delete(c, k.floatersOnly, k.oldScript));
        EXPECT_EQ(edit.killed, (std::vector<Picture::cruiser*>{&a, &b}));
        EXPECT_EQ(Pixels(c), before); // the selected pixels stay
        EXPECT_TRUE(edit.hasSelection);
    }
    // Without a selection the floating layers go too.
    edit.hasSelection = false;
    edit.killed.clear();
    // The same plain call that would delete pixels turns to the floating layers once there is no
    // selection to delete.
    EXPECT_TRUE(do_pixel_delete(c, false, false));
    EXPECT_EQ(edit.killed.size(), 2u);
    EXPECT_TRUE(c->changes);
}

TEST_F(EditCommandsTest, AnEditedChannelHasItsSelectedPartCleared) {
    Picture::canvas* c = Document(20, 20, 0x00445566u, 0x00FFFFFFu);
    ASSERT_NE(c, nullptr);
    const std::vector<uint32_t> before = Pixels(c);
    edit.hasSelection = true;
    edit.selected = Rect{1, 2, 3, 4};
    edit.maskKind = 3;
    EXPECT_TRUE(do_pixel_delete(c, false, false));
    // Kind 3, code 41 and left side 2, which is the second number of the Rect. The selection is
    // dropped after the mask is cleared, since the clearing still needs it.
    EXPECT_EQ(edit.calls, (std::vector<std::string>{"clear mask 3 41 2", "drop selection"}));
    EXPECT_EQ(Pixels(c), before);
}

TEST_F(EditCommandsTest, AShapedSelectionIsFilledThroughTheSelection) {
    Picture::canvas* c = Document(20, 20, 0x00445566u, 0x00FFFFFFu);
    ASSERT_NE(c, nullptr);
    edit.hasSelection = true;
    // A selection that is not a plain rectangle reports just its bounds, so painting those would
    // also hit pixels outside the shape.
    edit.rectangular = false;
    edit.selected = Rect{1, 1, 9, 9};
    const std::vector<uint32_t> before = Pixels(c);
    EXPECT_TRUE(do_pixel_delete(c, false, false));
    EXPECT_EQ(edit.calls, (std::vector<std::string>{"fill through selection", "drop selection"}));
    EXPECT_EQ(Pixels(c), before); // the rectangle around it is not painted
}

TEST_F(EditCommandsTest, ClearingTheCanvasPaintsItPaperAndDropsTheSelection) {
    Picture::canvas* c = Document(16, 12, 0x00445566u, 0x00ABCDEFu);
    ASSERT_NE(c, nullptr);
    canvas_clear(c);
    for (uint32_t p : Pixels(c)) ASSERT_EQ(p & 0x00FFFFFFu, 0x00ABCDEFu);
    // selectAll in EditHost logs the call and sets no selection, so the full repaint above does
    // not rest on one being reported back.
    EXPECT_EQ(edit.calls, (std::vector<std::string>{"select all", "drop selection"}));
    // A null canvas must be accepted quietly.
    canvas_clear(nullptr);
}

TEST_F(EditCommandsTest, TracingPaperNeedsACloneSourceAndTurnsGridTracingOff) {
    Picture::canvas* c = Document(100, 80, 0, 0x00FFFFFFu);
    ASSERT_NE(c, nullptr);
    doc_test::TestWindow* w = OpenWindow(*c, 100, 80);
    c->clone_prefs.tracing_weight = 0.25f;

    // The first argument chooses between setting and switching: false flips the state and ignores
    // the second, true sets it to the second. Without a clone source the request is refused before
    // a menu is told.
    EXPECT_FALSE(toggle_tracing_paper(false, false));
    EXPECT_FALSE(c->clone_prefs.tracing_paper);
    EXPECT_TRUE(edit.categories.empty());

    edit.cloneSource = true;
    // grid_tracing is a global, so its value is kept and put back at the end for the tests that
    // follow.
    const bool gridShown = Picture::grid_tracing;
    Picture::grid_tracing = true;
    ASSERT_TRUE(toggle_tracing_paper(false, false));
    EXPECT_FALSE(Picture::grid_tracing); // the grid's tracing went off
    EXPECT_TRUE(is_tracing_paper_on());
    EXPECT_TRUE(w->GetEditArea()->tracingOn);
    EXPECT_EQ(w->GetEditArea()->tracingOpacity, 0.25f);
    EXPECT_EQ(edit.categories, (std::vector<int>{84, 91, 92}));
    EXPECT_EQ(edit.dispatched, (std::vector<std::pair<int, bool>>{{470, true}}));
    EXPECT_TRUE(edit.shownOn);
    // The host gets 1 - 0.25 = 0.75, while the edit area above gets the weight 0.25 itself.
    EXPECT_EQ(edit.shownOpacity, 0.75f);

    ASSERT_TRUE(toggle_tracing_paper(true, true)); // set: stays on
    EXPECT_TRUE(is_tracing_paper_on());
    ASSERT_TRUE(toggle_tracing_paper(false, false));
    EXPECT_FALSE(is_tracing_paper_on());
    EXPECT_FALSE(w->GetEditArea()->tracingOn);
    // Tracing paper and grid tracing exclude each other, but only on the way on: switching the
    // paper on clears the grid's flag, and setting it off must not.
    Picture::grid_tracing = true;
    ASSERT_TRUE(toggle_tracing_paper(true, false));
    EXPECT_TRUE(Picture::grid_tracing); // turning it off leaves the grid alone
    Picture::grid_tracing = gridShown;

    edit.cloneSource = false;
    // The stored flag is not enough: is_tracing_paper_on also asks for a clone source, so a flag
    // left over from one that is gone reads as off.
    c->clone_prefs.tracing_paper = true;
    EXPECT_FALSE(is_tracing_paper_on()); // nothing to trace
}

TEST_F(EditCommandsTest, ImpastoShowsAfterItsLightingIsMade) {
    Picture::canvas* c = Document(20, 20, 0, 0x00FFFFFFu);
    ASSERT_NE(c, nullptr);
    edit.impastoPossible = false;
    // When the impasto cannot be made the switch must stay off and go unrecorded, or a script
    // would replay something that did not happen.
    toggle_impasto();
    EXPECT_FALSE(c->impasto_enabled);
    EXPECT_TRUE(edit.recordedImpasto.empty());

    edit.impastoPossible = true;
    toggle_impasto();
    EXPECT_TRUE(c->impasto_enabled);
    toggle_impasto();
    EXPECT_FALSE(c->impasto_enabled);
    EXPECT_EQ(edit.recordedImpasto, (std::vector<bool>{true, false}));
    // One update of category 10 for each of the two switches that worked; the failed attempt adds
    // none.
    EXPECT_EQ(edit.categories, (std::vector<int>{10, 10}));

    Picture::canvas::SetCanvasMainBuffer(nullptr);
    toggle_impasto(); // no document: nothing
    EXPECT_EQ(edit.recordedImpasto.size(), 2u);
}

TEST_F(EditCommandsTest, SelectionModesAreKeptAndTheToolModeIsShown) {
    // 2 is the starting value of both modes, which holds only while other tests put it back as the
    // end of this one does.
    EXPECT_EQ(GetSelectionMode(), 2);
    EXPECT_EQ(GetWandSelectionMode(), 2);
    SetSelectionMode(1);
    SetWandSelectionMode(3);
    EXPECT_EQ(GetSelectionMode(), 1);
    EXPECT_EQ(GetWandSelectionMode(), 3);
    ASSERT_EQ(host.dispatched.size(), 1u); // only the selection tools' mode is shown
    EXPECT_EQ(host.dispatched[0], (std::pair<int, int>{297, 1}));
    // The modes outlive the test, so both return to their starting value. This comes after the
    // count of dispatched items, since setting the mode adds another.
    SetSelectionMode(2);
    SetWandSelectionMode(2);
}

TEST_F(EditCommandsTest, SingleDocumentViewFillsTheWindowAndBack) {
    Picture::canvas* c = MakeCanvas(100, 80);
    ASSERT_NE(c, nullptr);
    doc_test::TestWindow* w = OpenWindow(*c, 100, 80);
    EditArea::SetCurrent(w->GetEditArea());
    // The source is made on first use; make it before looking it up.
    auto* source = &single_document_view_source();
    ASSERT_EQ(Zantiq::Orvella::DataBinding::BindingServices()->findDataSource("in-single-document-view", false),
              source);
    // The scroll bars take this much from the right and the bottom of the window, and the full
    // view gives it to the edit area.
    const int s = DocWindow::kScrollBarWidth;
    EXPECT_EQ(w->GetEditArea()->getFrame().width, 100);

    toggle_sinle_document_view();
    EXPECT_TRUE(single_document_view_source().getValue());
    EXPECT_TRUE(w->isFullScreenMode());
    // The area grows by one bar's width in both directions, from 100 x 80, and must return to
    // exactly that size when the view is switched back.
    EXPECT_EQ(w->GetEditArea()->getFrame().width, 100 + s);
    EXPECT_EQ(w->GetEditArea()->getFrame().height, 80 + s);

    toggle_sinle_document_view();
    EXPECT_FALSE(single_document_view_source().getValue());
    EXPECT_EQ(w->GetEditArea()->getFrame().width, 100);
    EXPECT_EQ(w->GetEditArea()->getFrame().height, 80);

    // Without a current document only the value changes.
    EditArea::SetCurrent(nullptr);
    // Two switches in a row, so the shared value ends as false for whatever runs next.
    toggle_sinle_document_view();
    toggle_sinle_document_view();
    EXPECT_FALSE(single_document_view_source().getValue());
}

// ---- script faces

using NoAlerts = orvella_test::RecordingAlertPresenter;

// Plays scripts on the main buffer's canvas, which Document() sets, so a script test needs no
// window.
class DocumentPlayback : public Zantiq::Orvella::Script::IPlaybackHost {
public:
    Picture::canvas* ActiveDocument() override { return Picture::canvas::GetCanvasMainBuffer(); }
    // Answers true whatever edit.hasSelection says; the delete commands ask EditHost for the
    // selection itself.
    bool HasSelection() override { return true; }
};

// Adds what script playback needs: the script tables, the document handlers, a playback host and a
// recorder for alerts. The alert recorder is set before the tables are loaded, so trouble while
// loading is recorded too, and the handlers are attached once the tables exist.
class EditScriptsTest : public EditCommandsTest {
protected:
    void SetUp() override {
        EditCommandsTest::SetUp();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        reset_session_channels();
        ASSERT_TRUE(initialize_scripts());
        attach_document_script_handlers();
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&player);
    }
    void TearDown() override {
        while (script_playback().global_pbs) playback_stop(true);
        // Playback has been stopped by the loop above, so the host can be taken away. The sessions
        // go before the script tables, and the alert recorder stays until both are done.
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        kill_all_sessions();
        terminate_script_tables();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        EditCommandsTest::TearDown();
    }
    // A member and not a local of SetUp: the variable is set when the fixture is constructed,
    // before initialize_scripts runs, and stays set through TearDown.
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    NoAlerts alerts;
    DocumentPlayback player;
};

TEST_F(EditScriptsTest, LinesTurnIntoTokensAndBack) {
    struct Case {
        const char* line;
        std::vector<unsigned char> token; // header and body, stored big-endian
    };
    // The header is eight bytes: the token number, a second 16-bit value and a 32-bit length that
    // counts the header too. delete and delete_btn share number 49 and differ in the second value,
    // 0 or 1. view_mask has a two-byte body, so its length is 8 + 2 = 10. For delay the bytes are
    // left unchecked and just the text must come back.
    const Case cases[] = {
        {"delete\n", {0, 49, 0, 0, 0, 0, 0, 8}},
        {"delete_btn\n", {0, 49, 0, 1, 0, 0, 0, 8}},
        {"view_mask is_on 1\n", {0, 219, 0, 0, 0, 0, 0, 10, 0, 1}},
        {"delay 2\n", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(k.line, &ok);
        ASSERT_TRUE(ok);
        if (!k.token.empty()) {
            ASSERT_GE(bytes.size(), k.token.size());
            // Compares the beginning alone, because the session may hold more bytes than this one
            // token.
            EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(k.token.size())), k.token);
        }
        const std::string text = orvella_test::session_to_text(bytes);
        EXPECT_NE(text.find(k.line), std::string::npos) << text;
    }
}

TEST_F(EditScriptsTest, BadLinesAreRefused) {
    // A value outside 0 and 1, a missing argument, an extra word and a word where a number belongs
    // must each be refused.
    for (const char* line : {"view_mask is_on 2\n", "view_mask is_on -1\n", "view_mask\n", "delete now\n", "delay\n", "delay x\n"}) {
        SCOPED_TRACE(line);
        // Starts as true, so the check passes only if the parser itself reports the failure.
        bool ok = true;
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST_F(EditScriptsTest, PlayingADelayPausesAndRecordsIt) {
    ASSERT_NE(Document(10, 10, 0, 0), nullptr);
    bool ok = false;
    const auto bytes = orvella_test::session_from_text("delay 2\nview_mask is_on 1\n", &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(playback_session(bytes.data(), bytes.size(), "s", false));
    // delay 2 reaches the host as 120 ticks, 60 for each unit. The host just records them, so the
    // test does not wait.
    EXPECT_EQ(edit.delays, (std::vector<int>{120}));
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(EditScriptsTest, TheDeleteButtonNarrowsToFloatingLayersFromVersionSix) {
    Picture::canvas* c = Document(20, 20, 0x00445566u, 0x00FFFFFFu);
    ASSERT_NE(c, nullptr);
    const int version = GetScriptVersionNumber();
    SetScriptVersionNumber(20); // the reader takes versions up to the program's own
    struct Case {
        const char* script;
        bool pixelsDeleted;
    };
    // The button form is narrowed to floating layers from version 6 on. With version 5 it still
    // deletes pixels like the plain command, so older scripts play as before.
    const Case cases[] = {
        {"script_version_number version 6\ndelete_btn\n", false},
        {"script_version_number version 6\ndelete\n", true},
        {"script_version_number version 5\ndelete_btn\n", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        edit.hasSelection = true;
        edit.selected = Rect{0, 0, 4, 4};
        // No floating layers, so a command narrowed to them finds nothing to delete and the
        // difference between the cases shows in the selection.
        edit.floaters.clear();
        edit.calls.clear();
        bool ok = false;
        const auto bytes = orvella_test::session_from_text(k.script, &ok);
        ASSERT_TRUE(ok);
        EXPECT_TRUE(playback_session(bytes.data(), bytes.size(), "s", false));
        // Without floating layers the button form deletes nothing.
        EXPECT_EQ(edit.hasSelection, !k.pixelsDeleted);
    }
    // The version is shared by later tests, so the value read at the start is put back.
    SetScriptVersionNumber(version);
    // The message after << is evaluated only when the check fails, so shown[0] is not read from an
    // empty list.
    EXPECT_TRUE(alerts.shown.empty()) << alerts.shown[0];
}

} // namespace
