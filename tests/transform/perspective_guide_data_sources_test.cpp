// The perspective guides' data sources: what each listener writes into the
// main canvas's record (counts clamped, fractions turned into 16.16 pixels,
// fractions beyond the 16.16 range refused with a message), and the master
// switches that set a canvas's guides up once and steer the brush options.
#include "transform/perspective_guide_data_sources.h"

#include "brushparams/brush_options.h"
#include "document/edit_area.h"
#include "fileio/fileio_fixture.h"
#include "picture/guide_settings.h"
#include "support/alert_recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace perspective_guide_data_sources_test {

namespace Transform = Zantiq::Orvella::Transform;
using Zantiq::Orvella::Document::EditArea;

// Drives the data sources as a user interface would, by setting values, and then reads the
// canvas's guide record to see what the listeners wrote. Values flow from a source through its
// listener into the main canvas's record, with refused positions going to the alert presenter
// instead. The two master switches, enabled and snappingEnabled, also fill in a new canvas's
// record and change the shared brush options. FromGuidesData runs the other way, from a record
// into the sources, whose listeners then write to the main canvas again.
constexpr int32_t kSourcesFixedOne = 0x10000;

class PerspectiveGuideSourcesTest : public FileIOTest {
protected:
    void SetUp() override {
        FileIOTest::SetUp();
        // The presenter slot is shared by the whole program, so the one in place before is kept
        // for TearDown. The recorder is a member of the fixture and must not stay installed after
        // the fixture is gone.
        previousAlerts = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        doc = Document(800, 1000);
        sources = std::make_unique<Transform::PerspectiveGuideDataSources>();
    }
    void TearDown() override {
        // The current edit area is a plain pointer to the object that area owns, so it is cleared
        // before that object is destroyed.
        EditArea::SetCurrent(nullptr);
        area.reset();
        sources.reset();
        // The brush options outlive the fixture; a switch left on here would carry over into the
        // next test.
        brush_params_data_source().SetAlignToPath(false);
        brush_params_data_source().SetPerspectiveGuidedBrush(false);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(previousAlerts);
        FileIOTest::TearDown();
    }
    // The document shown in the current edit area.
    void Show() {
        // The area is built on the fixture's canvas, so the record that guides() returns belongs
        // to the canvas on show.
        area = std::make_unique<EditArea>(Zantiq::Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        EditArea::SetCurrent(area.get());
    }
    Picture::PerspectiveGuidesData& guides() { return doc->perspective_guides; }

    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::IAlertPresenter* previousAlerts = nullptr;
    Picture::canvas* doc = nullptr;
    std::unique_ptr<EditArea> area;
    std::unique_ptr<Transform::PerspectiveGuideDataSources> sources;
};

TEST(PerspectiveGuideFractions, FractionsBecomeSixteenSixteenPixelsOrAreRefused) {
    struct Case {
        double f;
        uint16_t size;
        bool ok;
        int32_t fixed;
    };
    // The fraction is scaled by 65536, half a unit is added, the sum is cut toward zero, and only
    // then is it multiplied by the size. So -0.5 gives -32768 + 0.5 = -32767.5, then -32767, times
    // 1000. At 32.767 the product 2147418 * 1000 still fits an int32_t; at 32.768 it would be
    // 2147484 * 1000, just past 2147483647, and is refused.
    const Case cases[] = {
        {0.25, 1000, true, 250 * kSourcesFixedOne},
        {0.5, 800, true, 400 * kSourcesFixedOne},
        {-0.5, 1000, true, -32767000}, // -32767.5 rounds toward zero
        {0.0, 0, true, 0},
        {32.767, 1000, true, 2147418000},
        {32.768, 1000, false, 0},
        {-32.8, 1000, false, 0},
        {1e30, 1, false, 0},
        {std::nan(""), 1000, false, 0},
        {INFINITY, 1000, false, 0},
    };
    for (const Case& c : cases) {
        // The 7 is a marker: a refused fraction must leave the output as it was, so callers can
        // keep the old position.
        int32_t out = 7;
        EXPECT_EQ(Transform::GuideFractionToFixed(c.f, c.size, out), c.ok) << c.f << " of " << c.size;
        EXPECT_EQ(out, c.ok ? c.fixed : 7) << c.f << " of " << c.size;
    }
}

TEST_F(PerspectiveGuideSourcesTest, ListenersWriteTheMainCanvasRecordClampingCounts) {
    struct Case {
        const char* what;
        std::function<void(Transform::PerspectiveGuideDataSources&)> set;
        std::function<int32_t(const Picture::PerspectiveGuidesData&)> read;
        int32_t stored;
    };
    // The cases share one canvas and run in order, so later ones see what earlier ones stored.
    // Across is measured against the width of 1000 and down against the height of 800, which is
    // why the same half gives 500 and 400 pixels.
    const Case cases[] = {
        {"seven points are three", [](auto& s) { s.numPoints.setValue(7, nullptr); },
         [](const auto& p) { return p.num_points; }, 3},
        {"minus one point is none", [](auto& s) { s.numPoints.setValue(-1, nullptr); },
         [](const auto& p) { return p.num_points; }, 0},
        {"five control points are two", [](auto& s) { s.points[1].numControlPoints.setValue(5, nullptr); },
         [](const auto& p) { return p.points[1].num_control_points; }, 2},
        {"a half across", [](auto& s) { s.points[0].x.setValue(0.5f, nullptr); },
         [](const auto& p) { return p.points[0].position.x; }, 500 * kSourcesFixedOne},
        {"a half down", [](auto& s) { s.points[0].y.setValue(0.5f, nullptr); },
         [](const auto& p) { return p.points[0].position.y; }, 400 * kSourcesFixedOne},
        {"a control point left of the canvas", [](auto& s) { s.points[2].cp2x.setValue(-0.5f, nullptr); },
         [](const auto& p) { return p.points[2].control_points[1].x; }, -32767000},
        {"the horizon colour", [](auto& s) { s.horizonColour->colour().setValue(0x123456, nullptr); },
         [](const auto& p) { return int32_t(p.horizon_line_color); }, 0x123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(*sources);
        EXPECT_EQ(c.read(guides()), c.stored);
    }
    EXPECT_EQ(sources->numPoints.getValue(), -1) << "the source keeps what it was given";
    EXPECT_TRUE(alerts.shown.empty());

    // Without a document only the sources change.
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    // The fixture still holds its pointer to the canvas, so the record can be read after the
    // canvas stops being the main one. Its count is the 0 left by the minus one case; a listener
    // still writing there would make it 2.
    sources->numPoints.setValue(2, nullptr);
    sources->points[0].enable.setValue(true, nullptr);
    EXPECT_EQ(guides().num_points, 0);
    EXPECT_FALSE(guides().points[0].enable);
}

TEST_F(PerspectiveGuideSourcesTest, APointBeyondTheSixteenSixteenRangeIsRefusedWithAMessage) {
    sources->points[0].x.setValue(0.25f, nullptr);
    ASSERT_EQ(guides().points[0].position.x, 250 * kSourcesFixedOne);
    // 40 widths of 1000 pixels is 40000 pixels: more than 16.16 holds.
    sources->points[0].x.setValue(40.0f, nullptr);
    EXPECT_EQ(guides().points[0].position.x, 250 * kSourcesFixedOne) << "the point stays where it was";
    ASSERT_EQ(alerts.shown.size(), 1u);
    // The message counts points from 1, so points[0] is called vanishing point 1, and it gives the
    // fraction as entered rather than in pixels.
    EXPECT_EQ(alerts.shown[0], "The perspective guides' vanishing point 1's position was not moved: 40 of the canvas "
                               "width lies farther than 32767 pixels from the corner, beyond what the guides can hold.");
    // Control points go through the same range check. The coordinate was not set before, so it
    // stays 0, and the refusal adds a second message.
    sources->points[2].cp1y.setValue(-1e9f, nullptr);
    EXPECT_EQ(guides().points[2].control_points[0].y, 0);
    EXPECT_EQ(alerts.shown.size(), 2u);
}

TEST_F(PerspectiveGuideSourcesTest, SwitchingTheGuidesOnSetsTheCanvasUpOnce) {
    Show();
    sources->enabled.setValue(true, nullptr);
    EXPECT_TRUE(guides().in_use);
    EXPECT_TRUE(guides().enabled);
    // Every source reached the record: the sources' own horizon colour and
    // density, not the canvas's.
    EXPECT_EQ(guides().horizon_line_color, 0xC02020u);
    EXPECT_EQ(guides().secondary_line_density, 0.7f);
    EXPECT_FALSE(guides().horizon_visible);

    // This writes to the record behind the sources' back, while the horizon colour source still
    // holds 0xC02020. If switching on ran the set-up again, that value would overwrite 0x010203.
    guides().horizon_line_color = 0x010203;
    sources->enabled.setValue(false, nullptr);
    EXPECT_FALSE(guides().enabled);
    sources->enabled.setValue(true, nullptr);
    EXPECT_EQ(guides().horizon_line_color, 0x010203u) << "set up once only";
    EXPECT_TRUE(guides().enabled);
}

TEST_F(PerspectiveGuideSourcesTest, SnappingOnANewCanvasShowsAndEnablesTheGuidesButNotOnASetUpOne) {
    Show();
    sources->snappingEnabled.setValue(true, nullptr);
    EXPECT_TRUE(guides().in_use);
    EXPECT_TRUE(guides().snap);
    EXPECT_TRUE(sources->enabled.getValue());
    EXPECT_TRUE(sources->primaryVisible.getValue());
    EXPECT_TRUE(guides().enabled);
    EXPECT_TRUE(guides().primary_visible);

    sources->snappingEnabled.setValue(false, nullptr);
    sources->enabled.setValue(false, nullptr);
    sources->primaryVisible.setValue(false, nullptr);
    // The canvas is in use by now, so snapping changes just its own flag. Guides and primary lines
    // that were switched off on purpose must not come back on.
    sources->snappingEnabled.setValue(true, nullptr);
    EXPECT_TRUE(guides().snap);
    EXPECT_FALSE(guides().enabled);
    EXPECT_FALSE(guides().primary_visible);
}

TEST_F(PerspectiveGuideSourcesTest, MasterSwitchesSteerTheBrushOptions) {
    Show();
    BrushParamsDataSource& options = brush_params_data_source();
    sources->enabled.setValue(true, nullptr);
    EXPECT_FALSE(options.m_perspectiveGuidedBrush.getValue()) << "guides without snapping";
    // Whether aligning is offered is the brush options' answer (none here:
    // the options' host has no document).
    options.m_alignToPathEnabled.setValue(true, nullptr);
    // Both align switches are turned on first, so that finding them off below shows that snapping
    // changed them.
    options.SetAlignToPath(true);
    sources->snappingEnabled.setValue(true, nullptr);
    EXPECT_FALSE(options.GetAlignToPath());
    EXPECT_FALSE(options.m_alignToPathEnabled.getValue());
    EXPECT_TRUE(options.m_perspectiveGuidedBrush.getValue());
    // Snapping is still on here; the guided brush needs both master switches, so turning off
    // either the guides or the snapping has to end it.
    sources->enabled.setValue(false, nullptr);
    EXPECT_FALSE(options.m_perspectiveGuidedBrush.getValue());
}

TEST_F(PerspectiveGuideSourcesTest, AStoredRecordReachesTheSourcesAsFractions) {
    Picture::PerspectiveGuidesData d;
    d.num_points = 2;
    d.points[1].position = {250 * kSourcesFixedOne, -200 * kSourcesFixedOne};
    d.points[1].num_control_points = 1;
    d.horizon_line_opacity = 0.75f;
    // The sizes are passed as height, then width: 250 of 1000 pixels across is 0.25, and -200 of
    // 800 down is -0.25. The record d is separate from the canvas; the canvas receives the values
    // because setting the sources sets off their listeners.
    sources->FromGuidesData(d, 800, 1000);
    EXPECT_EQ(sources->points[1].x.getValue(), 0.25f);
    EXPECT_EQ(sources->points[1].y.getValue(), -0.25f);
    EXPECT_EQ(guides().points[1].position.x, 250 * kSourcesFixedOne);
    // A negative fraction loses its half unit on the way back: -16383.5 is
    // taken toward zero before it is scaled.
    EXPECT_EQ(guides().points[1].position.y, -16383 * 800);
    EXPECT_EQ(guides().num_points, 2);
    EXPECT_EQ(guides().horizon_line_opacity, 0.75f);
}

} // namespace perspective_guide_data_sources_test
