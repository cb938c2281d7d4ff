// Perspective-guide snapping in the started program: with the guides set up
// and snapping switched on through their data sources, a brush stroke drawn
// with the brush tool lands on the guide line through its start, records the
// snapped points, and its recording plays back to the same pixels at any
// thread count; Shift at the press draws one stroke free. Canvas >
// Perspective Guides steps the guide lines and switches snapping, setting a
// canvas's guides up the first time.
#include "brushparams/brush_options.h"
#include "commands/command_table.h"
#include "document/doc_event.h"
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "own_document_window.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "tools/brush_tool.h"
#include "tools/tool.h"
#include "tools/tool_selector.h"
#include "transform/perspective_guide_data_sources.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_perspective_guides_test {

namespace Orvella = Zantiq::Orvella;
namespace Doc = Zantiq::Orvella::Document;
namespace Tools = Zantiq::Orvella::Tools;
using Pixels = std::vector<uint32_t>;

// The rows a stroke changed, first and last; -1 when none.
struct RowsTouched {
    int first = -1, last = -1;
};

class ProgramPerspectiveGuides : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The document in a window of its own, shown whole at 100 %.
        area = app_test::ShowInOwnWindow(*doc, window);
        ASSERT_NE(area, nullptr);
        blank = Read(doc);
        // The sources outlive the documents: each test starts with no lines shown.
        Orvella::Transform::PerspectiveGuideDataSources& sources = Orvella::Transform::PerspectiveGuideDataSources::getInstance();
        for (auto* shown : {&sources.primaryVisible, &sources.secondaryVisible, &sources.horizonVisible})
            shown->setValue(false, nullptr);
    }
    void TearDown() override {
        Orvella::Transform::PerspectiveGuideDataSources& sources = Orvella::Transform::PerspectiveGuideDataSources::getInstance();
        sources.snappingEnabled.setValue(false, nullptr);
        sources.enabled.setValue(false, nullptr);
        Doc::EditArea::SetCurrent(nullptr);
        window.reset();
        DocumentProgramTest::TearDown();
    }
    // One vanishing point, off: the candidates are the horizontal and the
    // vertical through the stroke's start. (Switched on first: the first
    // switch-on sets the guides up from the default preset.)
    static void SnapToOnePoint() {
        Orvella::Transform::PerspectiveGuideDataSources& sources = Orvella::Transform::PerspectiveGuideDataSources::getInstance();
        sources.enabled.setValue(true, nullptr);
        sources.numPoints.setValue(1, nullptr);
        sources.points[0].enable.setValue(false, nullptr);
        sources.points[0].x.setValue(0.9f, nullptr);
        sources.points[0].y.setValue(0.1f, nullptr);
        sources.snappingEnabled.setValue(true, nullptr);
    }
    Doc::DocEvent At(int x, int y, uint32_t modifiers) {
        Point picture{int16_t(y), int16_t(x)}, window{0, 0};
        area->picture_point_to_window_point(&picture, &window);
        Doc::DocEvent e(area, Doc::DocPoint{window.h, window.v}, true, modifiers);
        e.when = uint32_t(++ticks);
        return e;
    }
    // A stroke mostly to the right from (40, 100), wandering up and down;
    // what was recorded meanwhile.
    std::string Wander(uint32_t modifiers = 0) {
        EXPECT_TRUE(Tools::set_tool(Tools::kBrushToolNumber));
        orvella_test::RecordingChannel recording;
        const int path[][2] = {{40, 100}, {52, 104}, {64, 106}, {76, 114}, {88, 118}, {100, 110},
                               {112, 92},  {124, 84},  {136, 88},  {150, 101}};
        Tools::g_Tool().OnMouseDown(At(path[0][0], path[0][1], modifiers));
        for (size_t i = 1; i < std::size(path); ++i) Tools::g_Tool().OnMouseMove(At(path[i][0], path[i][1], modifiers));
        Tools::g_Tool().OnMouseUp(At(150, 101, modifiers));
        return recording.text();
    }
    RowsTouched Rows(const Pixels& now) const {
        RowsTouched rows;
        for (int y = 0; y < doc->height; ++y)
            for (int x = 0; x < doc->width; ++x)
                if (now[size_t(y * doc->width + x)] != blank[size_t(y * doc->width + x)]) {
                    if (rows.first < 0) rows.first = y;
                    rows.last = y;
                    break;
                }
        return rows;
    }
    void Undo() { ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), ""); }
    std::string Menu(const char* key) { return shell->handle({"command", key}); }
    // The guide lines shown: primary, secondary, horizon.
    std::string Lines() const {
        const Picture::PerspectiveGuidesData& g = doc->perspective_guides;
        return std::string(g.primary_visible ? "P" : "-") + (g.secondary_visible ? "S" : "-") +
               (g.horizon_visible ? "H" : "-");
    }

    std::unique_ptr<Doc::DocWindow> window;
    Doc::EditArea* area = nullptr;
    Pixels blank;
    int ticks = 100;
};

TEST_F(ProgramPerspectiveGuides, AStrokeLandsOnTheGuideLineAndPlaysBackTheSame) {
    ASSERT_GE(doc->height, 200);
    ASSERT_GE(doc->width, 200);
    // Unsnapped, the stroke wanders up and down (the first stroke of the
    // program readies the brush: the second is measured).
    (void)Wander();
    Undo();
    (void)Wander();
    const RowsTouched free = Rows(Read(doc));
    ASSERT_GE(free.first, 0) << "the brush paints";
    Undo();
    ASSERT_EQ(Read(doc), blank);

    SnapToOnePoint();
    ASSERT_TRUE(doc->perspective_guides.in_use);
    ASSERT_TRUE(doc->perspective_guides.snap);
    ASSERT_EQ(doc->perspective_guides.num_points, 1);
    const std::string recorded = Wander();
    const Pixels snapped = Read(doc);
    const RowsTouched on = Rows(snapped);
    ASSERT_GE(on.first, 0);
    // On the horizontal through y = 100: as far above it as below, and
    // narrower than the wandering stroke by its wandering.
    EXPECT_NEAR(100 - on.first, on.last - 100, 1);
    EXPECT_LE(on.last - on.first + 16, free.last - free.first);

    // The recording holds the snapped points: played back at one and four
    // threads, with snapping still on, it paints the same pixels.
    const int threads = omp_get_max_threads();
    for (int n : {1, 4}) {
        SCOPED_TRACE(n);
        Undo();
        omp_set_num_threads(n);
        EXPECT_EQ(Play("snapped.txt", recorded), "");
        EXPECT_EQ(Read(doc), snapped);
    }
    omp_set_num_threads(threads);

    // Shift at the press draws this stroke free (neither snapped nor
    // constrained); the next stroke snaps again.
    Undo();
    (void)Wander(Tools::kShiftKey);
    EXPECT_EQ(Rows(Read(doc)).first, free.first);
    EXPECT_EQ(Rows(Read(doc)).last, free.last);
    Undo();
    (void)Wander();
    EXPECT_EQ(Read(doc), snapped);
}

// While the guides snap, a stroke's own wish to turn its dabs along its path
// gives way; with snapping off it holds again.
TEST_F(ProgramPerspectiveGuides, SnappingOverridesTheStrokesWishToAlignToItsPath) {
    BrushParamsDataSource& options = brush_params_data_source();
    options.SetTempAlignToPath(true);
    EXPECT_TRUE(options.ShouldAlignToPath());
    SnapToOnePoint();
    EXPECT_FALSE(options.ShouldAlignToPath());
    Orvella::Transform::PerspectiveGuideDataSources::getInstance().snappingEnabled.setValue(false, nullptr);
    EXPECT_TRUE(options.ShouldAlignToPath());
    options.SetTempAlignToPath(false);
}

TEST_F(ProgramPerspectiveGuides, TheVisibilityToggleSetsTheGuidesUpThenStepsTheLines) {
    ASSERT_FALSE(doc->perspective_guides.in_use);
    EXPECT_EQ(get_command_caption("MenuPerspGuide|PGVisToggle", ""), L"Show Perspective Guides");
    // The first choice sets the guides up and shows the primary lines and
    // the horizon, without stepping.
    ASSERT_EQ(Menu("MenuPerspGuide|PGVisToggle"), "");
    EXPECT_TRUE(doc->perspective_guides.in_use);
    EXPECT_TRUE(doc->perspective_guides.enabled);
    EXPECT_EQ(Lines(), "P-H");
    struct Step {
        const char* caption;
        const char* after;
    };
    const Step steps[] = {{"Show All Perspective Lines", "PSH"},
                          {"Show Secondary Perspective Lines Only", "-S-"},
                          {"Hide Perspective Lines", "---"},
                          {"Show Primary Perspective Lines", "P-H"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.after);
        EXPECT_EQ(get_command_caption("MenuPerspGuide|PGVisToggle", ""),
                  std::wstring(step.caption, step.caption + std::string(step.caption).size()));
        ASSERT_EQ(Menu("MenuPerspGuide|PGVisToggle"), "");
        EXPECT_EQ(Lines(), step.after);
        EXPECT_TRUE(doc->perspective_guides.enabled) << "stepping leaves the guides on";
    }
}

TEST_F(ProgramPerspectiveGuides, TheSnapToggleSwitchesTheGuidesOnWithIt) {
    // On guides never set up: set up, snapping, and lines to see.
    EXPECT_EQ(get_command_caption("MenuPerspGuide|PGSnapToggle", ""), L"Snap to Perspective Guides");
    ASSERT_EQ(Menu("MenuPerspGuide|PGSnapToggle"), "");
    const Picture::PerspectiveGuidesData& g = doc->perspective_guides;
    EXPECT_TRUE(g.in_use);
    EXPECT_TRUE(g.enabled);
    EXPECT_TRUE(g.snap);
    EXPECT_EQ(Lines(), "P-H");
    EXPECT_EQ(get_command_caption("MenuPerspGuide|PGSnapToggle", ""), L"Don't Snap to Perspective Guides");
    // Off and on again; then with the guides switched off, the toggle
    // brings both back.
    ASSERT_EQ(Menu("MenuPerspGuide|PGSnapToggle"), "");
    EXPECT_FALSE(g.snap);
    EXPECT_TRUE(g.enabled);
    Orvella::Transform::PerspectiveGuideDataSources::getInstance().enabled.setValue(false, nullptr);
    ASSERT_FALSE(g.enabled);
    ASSERT_EQ(Menu("MenuPerspGuide|PGSnapToggle"), "");
    EXPECT_TRUE(g.enabled);
    EXPECT_TRUE(g.snap);
    EXPECT_TRUE(Tools::StrokeGuides::get().SnappingEnabled()) << "the brush's strokes snap";
}

// The brush panel's perspective-guided brush switch is the snap toggle, and
// follows it.
TEST_F(ProgramPerspectiveGuides, ThePerspectiveGuidedBrushSwitchTogglesSnapping) {
    BrushParamsDataSource& options = brush_params_data_source();
    options.m_perspectiveGuidedBrush.setValue(true, nullptr);
    EXPECT_TRUE(doc->perspective_guides.in_use);
    EXPECT_TRUE(doc->perspective_guides.snap);
    EXPECT_TRUE(options.m_perspectiveGuidedBrush.getValue());
    ASSERT_EQ(Menu("MenuPerspGuide|PGSnapToggle"), "");
    EXPECT_FALSE(doc->perspective_guides.snap);
    EXPECT_FALSE(options.m_perspectiveGuidedBrush.getValue()) << "the switch shows the snapping";
    options.m_perspectiveGuidedBrush.setValue(true, nullptr);
    EXPECT_TRUE(doc->perspective_guides.snap);
}

} // namespace program_perspective_guides_test
