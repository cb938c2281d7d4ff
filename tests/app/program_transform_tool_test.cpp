// The transform tool in the started program: the Orientation menu's items
// choose it and its mode, presses reach it through the document's event
// entry, the modifier keys give temporary modes and the cursor follows the
// handles, and leaving it with a change pending asks whether to commit. A
// played "transform" line and the flips of the Scale Selection dialog act on
// the tool's own open transform while it is current, and on one opened for
// the occasion otherwise.
#include "document/documents.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "program_fixture.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"
#include "transform/transform_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_transform_tool_test {

namespace Orvella = Zantiq::Orvella;
namespace T = Zantiq::Orvella::Transform;
using Node = T::CHandles::CNode;
using Tool = T::CTransformTool;

constexpr uint32_t kRed = 0x00FF0000u;

// Answers every message with one button number.
struct AnsweringAlerts : Orvella::Resources::IAlertPresenter {
    signed char showMessage(const std::wstring&, int) override {
        ++asked;
        return answer;
    }
    signed char showKeyedMessage(const std::string&, int, const std::string&, const std::string&,
                                 const std::string&) override {
        ++asked;
        return answer;
    }
    signed char answer = 1;
    int asked = 0;
};

class ProgramTransformTool : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        if (HasFatalFailure()) return;
        // A document in an edit area, as the tool works on one.
        ASSERT_TRUE(Orvella::Document::new_file(80, 70, 72.0, 0, 0, 0xFFFFFFFFu, nullptr));
        ASSERT_NE(Area(), nullptr);
        doc = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_EQ(Command("MenuLayers|New_Layer"), "");
        auto* drawn = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        ASSERT_NE(drawn, nullptr);
        for (int y = 10; y < 40; ++y)
            for (int x = 20; x < 60; ++x)
                ASSERT_TRUE(tile_store::put_row(drawn->pixel_db.get(), y - drawn->v, x - drawn->h, 1, &kRed));
    }
    void TearDown() override {
        Orvella::Resources::AlertPresenterSlot::set(&alerts);
        (void)Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber);
        DocumentProgramTest::TearDown();
    }
    std::string Command(const char* key) { return shell->handle({"command", key}); }
    int Steps() { return countqueue(&doc->undo_queue); }
    Tool* Current() { return dynamic_cast<Tool*>(Orvella::Tools::g_Tool().GetCurrentTool()); }
    uint32_t LayerAt(int x, int y) {
        auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        uint32_t v = 0xFF000000u;
        if (l == nullptr || !tile_store::get_row(l->pixel_db.get(), y - l->v, x - l->h, 1, &v)) return 0xFF000000u;
        return v;
    }
    Orvella::Document::EditArea* Area() { return Orvella::Document::EditArea::GetCurrent(); }
    // An event at a document point, its window point where the area shows it.
    Orvella::Document::DocEvent At(double x, double y, uint32_t modifiers = 0) {
        Orvella::Document::DocEvent e(Area());
        const Node w = Node{x, y}.DocToWindow(*Area());
        e.windowPoint = Orvella::Document::DocPoint{int32_t(std::lround(w.x)), int32_t(std::lround(w.y))};
        e.picturePoint = Orvella::Document::DocPoint{int32_t(x), int32_t(y)};
        e.modifiers = modifiers;
        return e;
    }
    // A drag through the document's event entry, as the edit area hands it on.
    void Drag(double x0, double y0, double x1, double y1, uint32_t modifiers = 0) {
        auto& entry = Orvella::Tools::g_Tool();
        entry.OnMouseDown(At(x0, y0, modifiers));
        entry.OnMouseMove(At((x0 + x1) / 2, (y0 + y1) / 2, modifiers));
        entry.OnMouseMove(At(x1, y1, modifiers));
        entry.OnMouseUp(At(x1, y1, modifiers));
    }
};

// The frame of the patch: corners (20, 10), (60, 10), (60, 40), (20, 40).
TEST_F(ProgramTransformTool, TheMenuChoosesTheToolAndAnEdgeSkewsWhatEnterCommits) {
    const int steps = Steps();
    ASSERT_EQ(Command("MenuOrientation|Skew"), "");
    ASSERT_NE(Current(), nullptr) << "the menu item makes the transform tool current";
    EXPECT_EQ(Current()->Mode(), Tool::kSkew);
    ASSERT_TRUE(Current()->IsValidTarget());

    // A corner does nothing in skew mode; the bottom edge's midpoint slides it.
    Drag(60, 40, 70, 50);
    EXPECT_FALSE(Current()->IsDirty()) << "a corner does not skew";
    Drag(40, 40, 50, 40);
    ASSERT_TRUE(Current()->IsDirty());
    const T::CHandles& h = Current()->Session().Handles();
    EXPECT_NEAR(h.corners[2].x, 70, 0.01) << "the bottom edge slides by 10";
    EXPECT_NEAR(h.corners[3].x, 30, 0.01);
    EXPECT_NEAR(h.corners[0].x, 10, 0.01) << "and the top edge the other way about the centre";
    EXPECT_NEAR(h.corners[0].y, 10, 0.01);
    EXPECT_EQ(Steps(), steps);

    EXPECT_TRUE(Current()->OnEnterKey());
    EXPECT_TRUE(Current()->SwitchToNextTool());
    EXPECT_EQ(Current()->GetNextTool(), 2);
    EXPECT_EQ(Steps(), steps + 1) << "one undo step";
    EXPECT_EQ(LayerAt(15, 11), kRed) << "the top row slides left";
    EXPECT_EQ(LayerAt(21, 38) >> 24, 255u) << "the bottom left is skewed away";
    EXPECT_EQ(LayerAt(66, 38), kRed) << "and along to the right";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(LayerAt(21, 38), kRed);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramTransformTool, ACornerInMoveModeScalesForOneDragAndTheBodyMoves) {
    ASSERT_EQ(Command("MenuOrientation|Free_Transform"), "");
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->Mode(), Tool::kMove) << "a new tool moves";
    Drag(60, 40, 70, 45);
    EXPECT_EQ(Current()->Mode(), Tool::kMove) << "back to move after the release";
    EXPECT_NEAR(Current()->Session().Handles().corners[2].x, 70, 0.01);
    EXPECT_NEAR(Current()->Session().Handles().corners[0].x, 20, 0.01) << "scaled, not moved";
    Drag(30, 18, 35, 20);
    EXPECT_NEAR(Current()->Session().Handles().corners[0].x, 25, 0.01) << "the body moves the frame";
    EXPECT_NEAR(Current()->Session().Handles().corners[0].y, 12, 0.01);
    // A press outside the frame and off every handle does nothing.
    const Node before = Current()->Session().Handles().corners[0];
    Drag(5, 60, 10, 62);
    EXPECT_EQ(Current()->Session().Handles().corners[0].x, before.x);

    // Escape puts the pixels back and the frame at its start.
    EXPECT_TRUE(Current()->OnEscapeKey());
    EXPECT_FALSE(Current()->IsDirty());
    EXPECT_TRUE(Current()->IsValidTarget());
    EXPECT_NEAR(Current()->Session().Handles().corners[0].x, 20, 0.01);
    ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber));
    EXPECT_EQ(LayerAt(21, 11), kRed);
    EXPECT_EQ(LayerAt(65, 42) >> 24, 255u);
}

// With the pointer on a handle, the modifiers held give a temporary mode
// while they are held, and the saved mode comes back when they are let go,
// whether a key-up, a cursor tracking or the mouse-up sees it.
TEST_F(ProgramTransformTool, ModifierKeysGiveTemporaryModesAndTheSavedModeReturns) {
    ASSERT_EQ(Command("MenuOrientation|Scale"), "");
    Tool* tool = Current();
    ASSERT_NE(tool, nullptr);
    const struct {
        uint32_t modifiers;
        double x, y; // the pointer
        int16_t mode;
    } cases[] = {
        {Orvella::Tools::kOptionKey, 60, 40, Tool::kDistort},
        {Orvella::Tools::kCommandKey, 60, 40, Tool::kRotate},  // on a corner
        {Orvella::Tools::kCommandKey, 40, 40, Tool::kSkew},    // on an edge
        {Orvella::Tools::kCommandKey | Orvella::Tools::kOptionKey, 60, 40, Tool::kPerspectiveDistort},
        {Orvella::Tools::kCommandKey | Orvella::Tools::kShiftKey, 40, 40, Tool::kPerspectiveDistort},
        {Orvella::Tools::kShiftKey, 60, 40, Tool::kScale},
        {Orvella::Tools::kOptionKey, 40, 25, Tool::kScale}, // on the centre: nothing changes
    };
    for (const auto& c : cases) {
        auto& entry = Orvella::Tools::g_Tool();
        entry.OnTrackCursor(At(c.x, c.y, c.modifiers));
        EXPECT_EQ(tool->Mode(), c.mode) << std::hex << c.modifiers << " at " << c.x << ", " << c.y;
        EXPECT_EQ(tool->SavedMode(), Tool::kScale);
        entry.OnTrackCursor(At(c.x, c.y, 0));
        EXPECT_EQ(tool->Mode(), Tool::kScale) << "released";
        EXPECT_EQ(tool->SavedMode(), Tool::kNoSavedMode);
    }
    // Option held through a drag: distort during it, scale after the mouse-up.
    Orvella::Tools::g_Tool().OnTrackCursor(At(60, 40, Orvella::Tools::kOptionKey));
    ASSERT_EQ(tool->Mode(), Tool::kDistort);
    Drag(60, 40, 68, 50, Orvella::Tools::kOptionKey);
    EXPECT_NEAR(tool->Session().Handles().corners[1].x, 60, 0.01) << "distort moves the one corner";
    EXPECT_NEAR(tool->Session().Handles().corners[2].x, 68, 0.01);
    EXPECT_EQ(tool->Mode(), Tool::kDistort) << "held through the release";
    Orvella::Tools::KeyEvent up;
    tool->OnKeyUp(up);
    EXPECT_EQ(tool->Mode(), Tool::kScale) << "the key-up gives the saved mode back";
    Orvella::Tools::g_Tool().OnTrackCursor(At(60, 40, Orvella::Tools::kOptionKey));
    Drag(68, 50, 70, 52, 0);
    EXPECT_EQ(tool->Mode(), Tool::kScale) << "a mouse-up without modifiers gives it back";
}

TEST_F(ProgramTransformTool, TheCursorFollowsTheHandlesInEachMode) {
    ASSERT_EQ(Command("MenuOrientation|Move"), "");
    Tool* tool = Current();
    ASSERT_NE(tool, nullptr);
    const T::CHandles::CWindowHandles w = tool->Session().Handles().GetWindowHandles(*Area());
    const auto at = [&](int node) {
        return Point{int16_t(std::lround(w.nodes[node].y)), int16_t(std::lround(w.nodes[node].x))};
    };
    const Point off{int16_t(at(0).v - 40), int16_t(at(0).h - 40)};
    const struct {
        int16_t mode;
        Point p;
        bool inside;
        int cursor;
    } cases[] = {
        {Tool::kMove, at(4), true, Tool::kCentreCursor},
        {Tool::kRotate, at(4), true, Tool::kCentreCursor},
        {Tool::kMove, at(0), false, 117},
        {Tool::kMove, at(1), false, 116},
        {Tool::kScale, at(2), false, 121},
        {Tool::kScale, at(3), false, 120},
        {Tool::kMove, at(5), false, 119},
        {Tool::kMove, at(6), false, 118},
        {Tool::kMove, off, true, Tool::kInsideCursor},
        {Tool::kScale, off, true, -1},
        {Tool::kMove, off, false, -1},
        {Tool::kDistort, at(2), false, Tool::kDistortCornerCursor},
        {Tool::kPerspectiveDistort, at(1), false, Tool::kDistortCornerCursor},
        {Tool::kDistort, at(5), false, -1},
        {Tool::kSkew, at(7), false, 122},
        {Tool::kSkew, at(8), false, 123},
        {Tool::kSkew, at(0), false, -1},
        {Tool::kRotate, at(3), false, Tool::kRotateCornerCursor},
    };
    for (const auto& c : cases) {
        tool->SetMode(c.mode);
        EXPECT_EQ(tool->CursorFor(w, c.p, c.inside), c.cursor) << "mode " << c.mode << " at " << c.p.h << ", " << c.p.v;
    }
    // The handle's box is inclusive: 8 window pixels off in both directions counts.
    tool->SetMode(Tool::kMove);
    const Point corner = at(0);
    EXPECT_EQ(tool->CursorFor(w, Point{int16_t(corner.v - 8), int16_t(corner.h - 8)}, false), 117);
    EXPECT_EQ(tool->CursorFor(w, Point{int16_t(corner.v - 9), int16_t(corner.h - 8)}, false), -1);
    // An out-of-range mode keeps the previous drag.
    tool->SetMode(Tool::kRotate);
    tool->SetMode(7);
    EXPECT_EQ(tool->Mode(), 7);
    EXPECT_EQ(tool->Drag(), T::DragKind::rotate);
}

TEST_F(ProgramTransformTool, ResetRequestsSpareTheTransformsOwnCommands) {
    ASSERT_EQ(Command("MenuOrientation|Move"), "");
    Tool* tool = Current();
    ASSERT_NE(tool, nullptr);
    for (unsigned command : {102u, 136u, 273u, 289u, 561u, 562u, 570u, 610u, 611u, 612u, 819u, 820u, 821u, 822u,
                             823u, 827u, 828u, 829u, 830u, 833u, 834u})
        EXPECT_FALSE(tool->RequiresReset(command)) << command;
    for (unsigned command : {824u, 825u, 831u, 832u, 842u, 93u})
        EXPECT_TRUE(tool->RequiresReset(command)) << command;
    EXPECT_FALSE(tool->ResetIsNeeded());
    Drag(30, 18, 31, 25);
    EXPECT_TRUE(tool->ResetIsNeeded());
    EXPECT_TRUE(tool->QuerySuspendTool(31));
    EXPECT_FALSE(tool->QuerySuspendTool(30));
}

// Leaving the tool with a change pending asks: the first answer commits, the
// second throws the change away, any other keeps the tool and the change.
TEST_F(ProgramTransformTool, LeavingWithAChangePendingAsksWhetherToCommit) {
    const struct {
        signed char answer;
        bool left;
        bool moved;
    } cases[] = {{1, true, true}, {2, true, false}, {3, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        ASSERT_EQ(Command("MenuOrientation|Move"), "");
        ASSERT_NE(Current(), nullptr);
        const int steps = Steps();
        Drag(30, 18, 30, 58);
        ASSERT_TRUE(Current()->IsDirty());
        AnsweringAlerts answering;
        answering.answer = c.answer;
        Orvella::Resources::AlertPresenterSlot::set(&answering);
        const bool left = Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber);
        Orvella::Resources::AlertPresenterSlot::set(&alerts);
        EXPECT_EQ(answering.asked, 1);
        EXPECT_EQ(left, c.left);
        if (!c.left) {
            ASSERT_NE(Current(), nullptr);
            EXPECT_TRUE(Current()->IsDirty()) << "the change is kept";
            EXPECT_TRUE(Current()->OnEscapeKey());
            ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber));
        }
        EXPECT_EQ(Steps(), steps + (c.moved ? 1 : 0));
        EXPECT_EQ(LayerAt(25, 55), c.moved ? kRed : 0xFF000000u);
        if (c.moved) ASSERT_EQ(Command("MenuEdit|Undo"), "");
        EXPECT_EQ(LayerAt(25, 15), kRed);
    }
}

// The patch (20, 10) to (60, 40) moved by (10, 5) as a played line gives it.
constexpr const char* kMovedLine =
    "transform center x 50 y 30 p0x 30 p0y 15 p1x 70 p1y 15 p2x 70 p2y 45 p3x 30 p3y 45\n";

TEST_F(ProgramTransformTool, APlayedLineCommitsTheToolsOwnOpenTransform) {
    ASSERT_EQ(Command("MenuOrientation|Free_Transform"), "");
    ASSERT_NE(Current(), nullptr);
    ASSERT_TRUE(Current()->IsValidTarget()) << "the tool holds the patch lifted";
    const int steps = Steps();
    EXPECT_EQ(Play(kMovedLine), "");
    ASSERT_NE(Current(), nullptr) << "the tool stays";
    EXPECT_FALSE(Current()->IsValidTarget()) << "its transform is committed";
    EXPECT_EQ(Steps(), steps + 1) << "one undo step";
    EXPECT_EQ(LayerAt(31, 16), kRed) << "the lifted patch is what moved";
    EXPECT_EQ(LayerAt(69, 44), kRed);
    EXPECT_EQ(LayerAt(22, 12) >> 24, 255u) << "and it left its place";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(LayerAt(22, 12), kRed);
    EXPECT_EQ(LayerAt(69, 44) >> 24, 255u);

    // Another tool current: the line opens a transform of its own.
    ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber));
    EXPECT_EQ(Play(kMovedLine), "");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LayerAt(69, 44), kRed);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramTransformTool, AFlipFromTheMenuMirrorsTheToolsFrameAndLeavesItForEnter) {
    // The left half of the patch green, so the mirror shows.
    constexpr uint32_t kGreen = 0x0000FF00u;
    auto* drawn = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(drawn, nullptr);
    for (int y = 10; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            ASSERT_TRUE(tile_store::put_row(drawn->pixel_db.get(), y - drawn->v, x - drawn->h, 1, &kGreen));
    ASSERT_EQ(Command("MenuOrientation|Free_Transform"), "");
    ASSERT_NE(Current(), nullptr);
    const int steps = Steps();
    ASSERT_EQ(Command("MenuOrientation|FlipHorizontalTransform"), "");
    ASSERT_NE(Current(), nullptr);
    ASSERT_TRUE(Current()->IsValidTarget()) << "the tool's transform stays open";
    EXPECT_TRUE(Current()->IsDirty());
    EXPECT_NEAR(Current()->Session().Handles().corners[0].x, 60, 0.01) << "its frame is mirrored";
    EXPECT_NEAR(Current()->Session().Handles().corners[1].x, 20, 0.01);
    EXPECT_EQ(Steps(), steps) << "nothing is committed before Enter";

    EXPECT_TRUE(Current()->OnEnterKey());
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LayerAt(21, 20), kRed) << "the red half is on the left now";
    EXPECT_EQ(LayerAt(58, 20), kGreen);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A flip from the menu, or a quarter or half turn played as a "transform"
// line, commits every pixel of the patch exactly where the turn puts it,
// and leaves clear what the patch no longer covers.
TEST_F(ProgramTransformTool, AFlipOrTurnCommitsEveryPixelExactly) {
    const auto painted = [](int x, int y) { return uint32_t((x * 5) & 0xFF) << 16 | uint32_t((y * 9) & 0xFF) << 8 | uint32_t((x * y) & 0xFF); };
    // The patch (20, 10) to (60, 40), 40 x 30 pixels about (40, 25).
    struct Case {
        const char* name;
        const char* command; // or null: the line
        const char* line;
        int (*x)(int u, int v);
        int (*y)(int u, int v);
    };
    const Case cases[] = {
        {"flip across", "MenuOrientation|FlipHorizontalTransform", nullptr, [](int u, int) { return 59 - u; },
         [](int, int v) { return 10 + v; }},
        {"flip upside down", "MenuOrientation|FlipVerticalTransform", nullptr, [](int u, int) { return 20 + u; },
         [](int, int v) { return 39 - v; }},
        {"half a turn", nullptr,
         "transform center x 40 y 25 p0x 60 p0y 40 p1x 20 p1y 40 p2x 20 p2y 10 p3x 60 p3y 10\n",
         [](int u, int) { return 59 - u; }, [](int, int v) { return 39 - v; }},
        {"a quarter turn right", nullptr,
         "transform center x 40 y 25 p0x 55 p0y 5 p1x 55 p1y 45 p2x 25 p2y 45 p3x 25 p3y 5\n",
         [](int, int v) { return 54 - v; }, [](int u, int) { return 5 + u; }},
        {"a quarter turn left", nullptr,
         "transform center x 40 y 25 p0x 25 p0y 45 p1x 25 p1y 5 p2x 55 p2y 5 p3x 55 p3y 45\n",
         [](int, int v) { return 25 + v; }, [](int u, int) { return 44 - u; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* drawn = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
        ASSERT_NE(drawn, nullptr);
        for (int y = 10; y < 40; ++y)
            for (int x = 20; x < 60; ++x) {
                const uint32_t word = painted(x - 20, y - 10);
                ASSERT_TRUE(tile_store::put_row(drawn->pixel_db.get(), y - drawn->v, x - drawn->h, 1, &word));
            }
        const int steps = Steps();
        ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber));
        if (c.command != nullptr) {
            ASSERT_EQ(Command("MenuOrientation|Free_Transform"), "");
            ASSERT_EQ(Command(c.command), "");
            ASSERT_NE(Current(), nullptr);
            EXPECT_TRUE(Current()->OnEnterKey());
        } else {
            ASSERT_EQ(Play(c.line), "");
        }
        ASSERT_EQ(Steps(), steps + 1);
        std::vector<uint32_t> expected(70 * 80, 0xFF000000u);
        for (int v = 0; v < 30; ++v)
            for (int u = 0; u < 40; ++u) expected[size_t(c.y(u, v)) * 80 + size_t(c.x(u, v))] = painted(u, v);
        int wrong = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 80; ++x) {
                const uint32_t want = expected[size_t(y) * 80 + size_t(x)], got = LayerAt(x, y);
                const bool same = (want >> 24) == 255 ? (got >> 24) == 255 : got == want;
                if (!same && wrong++ == 0) firstX = x, firstY = y;
            }
        EXPECT_EQ(wrong, 0) << "the first at " << firstX << ", " << firstY;
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
        EXPECT_EQ(LayerAt(20, 10), painted(0, 0)) << "Undo puts the patch back";
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_transform_tool_test
