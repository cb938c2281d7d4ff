// Image Warp in the started program: the "image_warp" line warps the
// document as one undo step and the same pixels every run, a line with a
// profile the effect does not have changes nothing, and Effects > Surface
// Control > Image Warp opens its semi-modal dialog, where drags on the
// document add warps shown live under a circle; OK is one step that records
// its line, undo and redo take it back and forth, Cancel leaves the picture.
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "document/pointer_entry.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/binding/data_binding_events.h"
#include "platform/services/user_experience_facets.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_image_warp_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

// The framework's dialog shown semi-modally: the test presses its buttons.
class WarpDialogAnswer final : public Orvella::Framework::IDialog {
public:
    int run() override { return 0; }
    void release() override { delete this; }
    bool openSemiModal(DB::IEventResponder* okResponder, DB::IEventResponder* cancelResponder) override {
        ok = okResponder;
        cancel = cancelResponder;
        return true;
    }
    bool isReady() override { return true; }
    DB::IEventResponder* ok = nullptr;
    DB::IEventResponder* cancel = nullptr;
};

class WarpDialogHost final : public Orvella::Effects::ISemiModalHost {
public:
    Orvella::Framework::IDialog* loadDialog(const std::wstring& name) override {
        asked.push_back(name);
        last = new WarpDialogAnswer;
        return last;
    }
    std::vector<std::wstring> asked;
    WarpDialogAnswer* last = nullptr;
};

// Keeps the lines an overlay draws.
struct WarpOverlayLines final : Orvella::Document::IOverlayContext {
    void SetPen(uint32_t argb, int) override { pen = argb; }
    void SetBrush(uint32_t) override {}
    void DrawLine(int x1, int y1, int, int) override {
        points.push_back({x1, y1});
        pens.push_back(pen);
    }
    void FillRect(const Rect&) override {}
    void DrawPoly(const int*, int, bool) override {}
    void DrawText(const std::wstring&, int, int) override {}
    struct At {
        int x, y;
    };
    std::vector<At> points;
    std::vector<uint32_t> pens;
    uint32_t pen = 0;
};

class ProgramImageWarp : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Orvella::Effects::SemiModalHost::set(&host);
        area = new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Orvella::Effects::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    static void Press(DB::IEventResponder* button) {
        ASSERT_NE(button, nullptr);
        DB::EventClick click;
        click.registerForEvent(button);
        click.fireEvent(nullptr);
    }
    // A document event at the same window and picture point.
    Orvella::Document::DocEvent At(int h, int v) {
        Orvella::Document::DocEvent e(area);
        e.windowPoint = Orvella::Document::DocPoint{h, v};
        e.picturePoint = Orvella::Document::DocPoint{h, v};
        return e;
    }
    // A drag on the document from one point to another, as the document's
    // entry hands it to the open dialog; the overlay drawn before the release.
    WarpOverlayLines Drag(int h0, int v0, int h1, int v1) {
        auto& pointer = Orvella::Document::SemiModalPointer::get();
        EXPECT_TRUE(pointer.mouseDown(At(h0, v0)));
        EXPECT_TRUE(pointer.mouseMove(At((h0 + h1) / 2, (v0 + v1) / 2)));
        EXPECT_TRUE(pointer.mouseMove(At(h1, v1)));
        WarpOverlayLines lines;
        (void)pointer.overlayDraw(lines, *area);
        EXPECT_TRUE(pointer.mouseUp(At(h1, v1)));
        return lines;
    }
    static DB::TypedDataSource<std::wstring>* Options() {
        return dynamic_cast<DB::TypedDataSource<std::wstring>*>(
            DB::DataSourceRegistry::instance()->find(std::string("image-warp-options"), false));
    }
    void Checks() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = 0xFF000000u | uint32_t(((x / 9 + y / 9) % 2) * 255) << 16 | uint32_t(y % 256);
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }

    WarpDialogHost host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
};

constexpr const char* kTwoWarps = "image_warp fields 2\n"
                                  "  vector_field type 0 x 0.5 y 0.5 dx 0.05 dy 0 radius 0.2\n"
                                  "  vector_field type 1 x 0.4 y 0.6 dx 0 dy -0.05 radius 0.1\n"
                                  "end_image_warp\n";

TEST_F(ProgramImageWarp, TheLineWarpsTheDocumentInOneStep) {
    ASSERT_NE(Zantiq::Orvella::Effects::EffectsManager::getInstance()->findEffect("ImageWarp"), nullptr);
    Checks();
    const Pixels before = Read(doc);
    int steps = Steps();
    ASSERT_EQ(Play(kTwoWarps), "");
    const Pixels warped = Read(doc);
    EXPECT_NE(warped, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play(kTwoWarps), "");
    EXPECT_EQ(Read(doc), warped) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    steps = Steps();
    (void)Play("image_warp fields 1\n  vector_field type 5 x 0.5 y 0.5 dx 0.1 dy 0 radius 0.3\nend_image_warp\n");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramImageWarp, DragsOnTheDocumentPreviewAndOkAppliesOneStepThatUndoesAndPlaysBack) {
    Checks();
    const Pixels original = Read(doc);
    const int steps = Steps();
    // Cancel after a drag: the picture as before, no step, no line.
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Image_Warp"}), "");
        ASSERT_EQ(host.asked.size(), 1u) << "the menu item opens the dialog";
        EXPECT_EQ(host.asked[0], L"EffectsManager/Image Warp");
        ASSERT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr) << "it stays open beside the document";
        (void)Drag(60, 60, 75, 60);
        EXPECT_NE(Read(doc), original) << "the preview shows on the document";
        Press(host.last->cancel);
        EXPECT_EQ(channel.text(), "");
    }
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(Read(doc), original) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);

    std::string recorded;
    Pixels applied;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Image_Warp"}), "");
        ASSERT_NE(Options(), nullptr);
        Options()->setValue(L"1", nullptr);
        // The circle follows the drag about its start, and goes with the release.
        const WarpOverlayLines lines = Drag(50, 40, 50, 60);
        ASSERT_FALSE(lines.points.empty());
        for (const auto& p : lines.points) {
            const double r = std::hypot(p.x - 50.5, p.y - 40.5);
            ASSERT_NEAR(r, 20.5, 1.5) << p.x << "," << p.y;
        }
        EXPECT_NE(std::find(lines.pens.begin(), lines.pens.end(), 0xFF000000u), lines.pens.end());
        EXPECT_NE(std::find(lines.pens.begin(), lines.pens.end(), 0xFFFFFFFFu), lines.pens.end()) << "dashed";
        WarpOverlayLines after;
        (void)Orvella::Document::SemiModalPointer::get().overlayDraw(after, *area);
        EXPECT_TRUE(after.points.empty());
        const Pixels one = Read(doc);
        EXPECT_NE(one, original);
        // A click without movement adds a warp that changes nothing.
        (void)Drag(120, 120, 120, 120);
        EXPECT_EQ(Read(doc), one);
        Press(host.last->ok);
        recorded = channel.text();
    }
    applied = Read(doc);
    EXPECT_NE(applied, original);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(Orvella::Effects::EffectsManager::getInstance()->runOpen());
    EXPECT_NE(recorded.find("image_warp fields 2\n  vector_field type 1 "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("end_image_warp\n"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Redo"}), "");
    EXPECT_EQ(Read(doc), applied);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // The recorded line plays back to the same pixels, in one step.
    ASSERT_EQ(Play("warp.txt", recorded), "");
    EXPECT_EQ(Read(doc), applied);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_image_warp_test
