// Guides drawn over the view: the anti-aliased line rasteriser, the grid
// kinds, the perspective grid's writes into the grid record, the symmetry
// planes, the perspective guides' fan of secondary lines and highlights, and
// golden images of whole overlays.
#include "support/test_support.h"
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "picture/guide_overlay.h"
#include "picture/guide_tools_neighbour.h"
#include "picture/ui_neighbour.h"
#include "picture_fixture.h"
#include "platform/image/image_buffer.h"
#include "support/golden_image.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace guide_overlay_test {

constexpr double kPi = std::numbers::pi;
constexpr uint32_t kWhite = 0xFFFFFFFF;

int Fix(double v) { return int(std::lround(v * 65536.0)); }

// A document of height x width viewed at a zoom (percent) and rotation, with
// picture point (0, 0) at window point (0, 0) unless an anchor is given.
void SetView(Picture::canvas& c, int height, int width, double zoom, double angle = 0.0,
             double window_x = 0.0, double window_y = 0.0) {
    c.height = int16_t(height);
    c.width = int16_t(width);
    c.bounds = {0, 0, int16_t(height), int16_t(width)};
    c.zoom = Fix(zoom / 100.0);
    Picture::canvas::rotation_matrix_for(Fix(angle), c.rotation_matrix);
    c.window_centre[0] = Fix(window_x);
    c.window_centre[1] = Fix(window_y);
    c.update_transforms();
}

// Every guide switched off, the grid record at its defaults.
class GuideOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Picture::global_grid_data() = Picture::grid_record{};
        Picture::grid_tracing = false;
        Registered<Picture::IUserInterface>::set(&ui);
        Registered<Picture::IGuideTools>::set(&tools);
    }
    void TearDown() override {
        Picture::global_grid_data() = Picture::grid_record{};
        Picture::grid_tracing = false;
        Registered<Picture::IUserInterface>::set(nullptr);
        Registered<Picture::IGuideTools>::set(nullptr);
    }

    struct Features : Picture::IUserInterface {
        bool feature_enabled(const std::string& name) override {
            return name == "Zezezuzi-UI" && guides_hidden;
        }
        bool guides_hidden = false;
    };
    struct Tools : Picture::IGuideTools {
        bool perspective_tool_current(Picture::perspective_pick& out) override {
            out = pick;
            return current;
        }
        bool GetRotationPoint(const Picture::canvas&, int, int control, int handle, double* centre,
                              double* direction) override {
            centre[0] = Fix(20 + 10 * handle + control);
            centre[1] = Fix(20);
            direction[0] = 1.0;
            direction[1] = 0.0;
            return true;
        }
        bool current = false;
        Picture::perspective_pick pick;
    };

    // The view buffer of a w x h window at (0, 0), white.
    std::vector<uint32_t> Render(int w, int h) {
        std::vector<uint32_t> pixels(size_t(w) * h, kWhite);
        render_grid(doc, pixels.data(), Rect{0, 0, int16_t(h), int16_t(w)});
        return pixels;
    }
    static int Changed(const std::vector<uint32_t>& pixels) {
        int n = 0;
        for (uint32_t p : pixels) n += p != kWhite;
        return n;
    }

    Features ui;
    Tools tools;
    Picture::canvas doc{false};
};

// One guide line through the overlay's line procedure into a w x h buffer
// viewed at 100 %, picture point (0, 0) at the buffer's corner.
void DrawGuide(Picture::canvas& doc, std::vector<uint32_t>& pixels, int w, int h, double x1, double y1,
               double x2, double y2, int32_t width, uint32_t colour) {
    const int32_t a[2] = {Fix(x1), Fix(y1)}, b[2] = {Fix(x2), Fix(y2)};
    Picture::draw_on_guide_span(
        doc, pixels.data(), Rect{0, 0, int16_t(h), int16_t(w)},
        [&](Picture::guide_draw_context& context) { render_line_proc(context, a, b, colour, width); });
}

TEST_F(GuideOverlayTest, GuideLinesCoverPixelsByPositionAndStrength) {
    SetView(doc, 20, 20, 100.0);
    struct Case {
        const char* name;
        double y;
        int32_t width;
        uint32_t row9, row10, row11;
    };
    // Red over white: the green and blue bytes fall by the coverage. A guide
    // is one pixel across; its width is its strength, full from one pixel up.
    const Case cases[] = {
        {"centred on a row", 10.5, 65536, 0xFFFFFFFF, 0xFFFF0000, 0xFFFFFFFF},
        {"between two rows", 10.0, 65536, 0xFFFF7F7F, 0xFFFF7F7F, 0xFFFFFFFF},
        {"half a pixel wide", 10.5, 32768, 0xFFFFFFFF, 0xFFFF7F7F, 0xFFFFFFFF},
        {"three pixels wide", 10.5, 3 * 65536, 0xFFFFFFFF, 0xFFFF0000, 0xFFFFFFFF},
        {"width zero", 10.5, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {"negative width", 10.5, -65536, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(20 * 20, kWhite);
        DrawGuide(doc, pixels, 20, 20, -5.0, c.y, 25.0, c.y, c.width, 0xFF0000);
        EXPECT_EQ(pixels[9 * 20 + 7], c.row9) << c.name;
        EXPECT_EQ(pixels[10 * 20 + 7], c.row10) << c.name;
        EXPECT_EQ(pixels[11 * 20 + 7], c.row11) << c.name;
        EXPECT_EQ(pixels[13 * 20 + 7], kWhite) << c.name;
        // The same guide running down covers the same columns.
        std::vector<uint32_t> down(20 * 20, kWhite);
        DrawGuide(doc, down, 20, 20, c.y, -5.0, c.y, 25.0, c.width, 0xFF0000);
        EXPECT_EQ(down[7 * 20 + 9], c.row9) << c.name;
        EXPECT_EQ(down[7 * 20 + 10], c.row10) << c.name;
        EXPECT_EQ(down[7 * 20 + 11], c.row11) << c.name;
    }
}

TEST_F(GuideOverlayTest, GuideLinesOutsideTheBufferDrawNothing) {
    SetView(doc, 16, 16, 100.0);
    std::vector<uint32_t> pixels(16 * 16, 0x12345678);
    const std::vector<uint32_t> before = pixels;
    DrawGuide(doc, pixels, 16, 16, -50.0, -3.0, 80.0, -3.0, 65536, 0xFF0000);
    DrawGuide(doc, pixels, 16, 16, 20.0, -100.0, 20.0, 100.0, 65536, 0xFF0000);
    EXPECT_EQ(pixels, before);
    // A far-reaching diagonal is clipped, not walked end to end, and keeps
    // the mask byte of the pixels it crosses.
    DrawGuide(doc, pixels, 16, 16, -30000.0, -30000.0, 30000.0, 30000.0, 65536, 0x00FF00);
    EXPECT_EQ(pixels[5 * 16 + 5] >> 24, 0x12u);
    EXPECT_NE(pixels[5 * 16 + 5], before[5 * 16 + 5]);
    EXPECT_EQ(pixels[5 * 16 + 12], before[5 * 16 + 12]);
}

TEST_F(GuideOverlayTest, GridKindsDrawLinesDotsOrNothing) {
    SetView(doc, 30, 40, 100.0);
    Picture::grid_record& g = Picture::global_grid_data();
    g.h_origin = g.v_origin = 0.5f;
    g.h_spacing = g.v_spacing = 10.0f;
    g.grid_color = 0x000000;
    Picture::grid_tracing = true;
    struct Case {
        int16_t type;
        bool rows, columns, dots;
    };
    const Case cases[] = {{1, true, true, false}, {2, false, true, false}, {3, true, false, false},
                          {4, false, false, true}, {5, false, false, false},
                          {0, false, false, false}};
    for (const Case& c : cases) {
        g.grid_type = c.type;
        const std::vector<uint32_t> px = Render(40, 30);
        auto at = [&](int x, int y) { return px[size_t(y) * 40 + x]; };
        // Lines at 0.5, 10.5, 20.5 fall on whole rows and columns.
        EXPECT_EQ(at(5, 10) == 0xFF000000, c.rows) << c.type;
        EXPECT_EQ(at(10, 5) == 0xFF000000, c.columns) << c.type;
        EXPECT_EQ(at(5, 5), kWhite) << c.type;
        if (c.dots) {
            // A one-pixel dash from each intersection to the right.
            EXPECT_NE(at(10, 10), kWhite);
            EXPECT_NE(at(11, 10), kWhite);
            EXPECT_EQ(at(13, 10), kWhite);
            EXPECT_EQ(at(10, 12), kWhite);
        } else if (!c.rows && !c.columns) {
            EXPECT_EQ(Changed(px), 0) << c.type;
        }
    }
    // Hidden, the grid draws nothing at all.
    Picture::grid_tracing = false;
    g.grid_type = 1;
    EXPECT_EQ(Changed(Render(40, 30)), 0);
}

TEST_F(GuideOverlayTest, UnusableSpacingsDrawNoGridAndNeverHang) {
    SetView(doc, 30, 40, 100.0);
    Picture::grid_record& g = Picture::global_grid_data();
    Picture::grid_tracing = true;
    for (float spacing : {0.0f, -10.0f, NAN, INFINITY, 1e-30f, 1e-4f}) {
        g.h_spacing = g.v_spacing = spacing;
        g.grid_type = 1;
        const std::vector<uint32_t> px = Render(40, 30);
        EXPECT_EQ(Changed(px), 0) << spacing;
    }
}

TEST_F(GuideOverlayTest, ViewTransformPlacesTheGrid) {
    // At 200 %, picture row 10.5 is window line 21.0, shared by window rows
    // 20 and 21; a window rectangle away from the origin shifts the buffer.
    SetView(doc, 30, 40, 200.0);
    Picture::grid_record& g = Picture::global_grid_data();
    g.h_origin = g.v_origin = 0.5f;
    g.h_spacing = g.v_spacing = 10.0f;
    g.grid_type = 3;
    g.grid_color = 0;
    Picture::grid_tracing = true;
    std::vector<uint32_t> px(10 * 10, kWhite);
    render_grid(doc, px.data(), Rect{int16_t(16), int16_t(30), int16_t(26), int16_t(40)});
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(px[size_t(y) * 10 + 3], y == 4 || y == 5 ? 0xFF7F7F7Fu : kWhite) << y;
}

TEST_F(GuideOverlayTest, PerspectiveGridFillsInItsRecordOnce) {
    SetView(doc, 200, 300, 100.0);
    Picture::grid_record& g = Picture::global_grid_data();
    g.perspective_on = true;
    g.perspective_reset = true;
    g.perspective_spacing = 0;
    Picture::grid_tracing = true;
    EXPECT_GT(Changed(Render(300, 200)), 0);
    EXPECT_EQ(g.perspective_spacing, 10);
    EXPECT_FALSE(g.perspective_reset);
    EXPECT_EQ(g.vanish.v, 50);
    EXPECT_EQ(g.vanish.h, 75);
    EXPECT_EQ(g.edges.v, 150);
    EXPECT_EQ(g.edges.h, 225);
    // Points the user moved stay where they are.
    g.vanish = {20, 30};
    Render(300, 200);
    EXPECT_EQ(g.vanish.v, 20);
    EXPECT_EQ(g.vanish.h, 30);
}

// Records every line a drawer hands its procedure.
struct RecordedLine {
    int32_t p1[2], p2[2];
    uint32_t colour;
    int32_t width;
};
std::vector<RecordedLine> g_recorded;
void RecordLine(Picture::guide_draw_context&, const int32_t* p1, const int32_t* p2, uint32_t colour,
                int32_t width) {
    g_recorded.push_back({{p1[0], p1[1]}, {p2[0], p2[1]}, colour, width});
}

TEST_F(GuideOverlayTest, PerspectiveGridOnDegenerateCanvasesDrawsNoRows) {
    Picture::grid_record& g = Picture::global_grid_data();
    g.perspective_on = true;
    Picture::grid_tracing = true;
    // Lower than the spacing (no rows), one pixel wide (the floor's first
    // divisor is zero), and a negative spacing: the horizon only.
    struct Case {
        int height, width;
        int16_t spacing;
    };
    for (const Case& c : {Case{5, 100, 10}, Case{100, 1, 10}, Case{100, 100, -10}}) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width << " spacing " << c.spacing);
        SetView(doc, c.height, c.width, 100.0);
        Picture::guide_draw_context context{&doc, nullptr, 0, 0, int16_t(c.height), int16_t(c.width), nullptr};
        const Rect P{0, 0, int16_t(c.height), int16_t(c.width)};
        // Without the horizon nothing is left to draw: no floor row, no wall column.
        g.horizon_visible = false;
        g.perspective_reset = true;
        g.perspective_spacing = c.spacing;
        g_recorded.clear();
        enumerate_perspective_grid_lines(doc, context, P, RecordLine);
        EXPECT_TRUE(g_recorded.empty());
        // With it, the horizon and its mark.
        g.horizon_visible = true;
        g_recorded.clear();
        enumerate_perspective_grid_lines(doc, context, P, RecordLine);
        EXPECT_EQ(g_recorded.size(), 2u);
        for (const RecordedLine& l : g_recorded) EXPECT_EQ(l.p1[1], Fix(g.vanish.v));
        // The whole overlay draws the same without failing.
        g.perspective_reset = true;
        Render(c.width, c.height);
        EXPECT_EQ(g.perspective_spacing, c.spacing);
    }
}

TEST_F(GuideOverlayTest, SymmetryPlanesLeaveTheCentreOpen) {
    SetView(doc, 60, 60, 100.0);
    Picture::CSymmetryData& s = doc.symmetry;
    s.planesVisibility = true;
    s.color = 0x0000FF;
    s.centre_h = 30.5;
    s.centre_v = 30.5;
    s.planeAngles = {0.0};
    s.planeCount = 0;
    EXPECT_EQ(Changed(Render(60, 60)), 0);
    s.planeCount = 1;
    std::vector<uint32_t> px = Render(60, 60);
    // Angle 0 is the vertical plane through the centre; the circle of
    // radius 4 window pixels leaves its middle clear.
    EXPECT_NE(px[5 * 60 + 30], kWhite);
    EXPECT_NE(px[55 * 60 + 30], kWhite);
    EXPECT_EQ(px[30 * 60 + 30], kWhite);
    EXPECT_EQ(px[5 * 60 + 10], kWhite);
    // A count beyond the 12-plane table draws the planes the table holds
    // (here all the vertical one) and reads nothing past it.
    s.planeCount = 40;
    const std::vector<uint32_t> beyond = Render(60, 60);
    EXPECT_NE(beyond[5 * 60 + 30], kWhite);
    EXPECT_EQ(beyond[5 * 60 + 10], kWhite);
    EXPECT_EQ(beyond[30 * 60 + 30], kWhite);
    // The document guides are left out under the feature that hides them.
    ui.guides_hidden = true;
    EXPECT_EQ(Changed(Render(60, 60)), 0);
}

TEST_F(GuideOverlayTest, HiddenDocumentGuidesStillLeaveTheGrid) {
    SetView(doc, 30, 40, 100.0);
    Picture::grid_record& g = Picture::global_grid_data();
    g.h_origin = g.v_origin = 0.5f;
    g.h_spacing = g.v_spacing = 10.0f;
    Picture::grid_tracing = true;
    doc.symmetry.planesVisibility = true;
    doc.symmetry.planeCount = 1;
    doc.symmetry.planeAngles = {kPi / 2};
    doc.symmetry.centre_h = 25.0;
    doc.symmetry.centre_v = 15.0;
    doc.symmetry.color = 0x00FF00;
    ui.guides_hidden = true;
    const std::vector<uint32_t> px = Render(40, 30);
    EXPECT_NE(px[10 * 40 + 5], kWhite);
    // Nothing green: no pixel keeps its green while losing blue.
    for (uint32_t p : px) EXPECT_FALSE((p & 0x00FF00) == 0x00FF00 && (p & 0xFF) != 0xFF) << std::hex << p;
}

TEST_F(GuideOverlayTest, SecondaryFanStartsAfterThePrimaryLine) {
    SetView(doc, 400, 400, 100.0);
    Picture::PerspectiveGuidesData& p = doc.perspective_guides;
    p.num_points = 1;
    p.primary_visible = true;
    p.secondary_visible = true;
    p.horizon_visible = false;
    p.primary_line_color = 0x00FF00;
    p.secondary_line_color = 0x0000FF;
    p.secondary_line_density = 0.5f;
    p.points[0].enable = true;
    p.points[0].num_control_points = 1;
    p.points[0].position = {Fix(100), Fix(200)};
    p.points[0].control_points[0] = {Fix(300), Fix(200)};
    const float q = (0.65f * 0.5f + 0.35f) * (0.65f * 0.5f + 0.35f);
    const int n = int(std::floor(double(q) * q * 360.0)) + 1;
    Picture::guide_draw_context context{&doc, nullptr, 0, 0, 400, 400, nullptr};
    struct Case {
        float opacity;
        int first_index;
    };
    for (const Case& c : {Case{0.5f, 1}, Case{0.0f, 0}}) {
        p.primary_line_opacity = c.opacity;
        g_recorded.clear();
        draw_perspective_guides(doc, context, RecordLine);
        std::vector<RecordedLine> fan;
        for (const RecordedLine& l : g_recorded)
            if (l.colour == 0x0000FF) fan.push_back(l);
        ASSERT_EQ(int(fan.size()), n - c.first_index + 1) << c.opacity;
        EXPECT_EQ(fan[0].width, Fix(0.15));
        // Every line runs from the point to the edge of the far square.
        const double first_angle = std::atan2(fan[0].p2[1] - Fix(200), fan[0].p2[0] - Fix(100));
        EXPECT_NEAR(first_angle, c.first_index * 2 * kPi / (n + 1), 1e-3) << c.opacity;
        for (const RecordedLine& l : fan) {
            EXPECT_EQ(l.p1[0], Fix(100));
            const double far = std::max(std::fabs(l.p2[0] / 65536.0), std::fabs(l.p2[1] / 65536.0));
            // Within the square (a direction along an axis stops short of it).
            EXPECT_LE(far, 16000.0 + 1.0);
            EXPECT_GE(far, 15000.0);
        }
    }
    // The primary line is drawn at its opacity as width.
    p.primary_line_opacity = 0.5f;
    g_recorded.clear();
    draw_perspective_guides(doc, context, RecordLine);
    int primaries = 0;
    for (const RecordedLine& l : g_recorded)
        if (l.colour == 0x00FF00 && l.width == Fix(0.5) && l.p2[0] > Fix(15000)) ++primaries;
    EXPECT_EQ(primaries, 1);
    // A density far beyond the slider's range draws a bounded fan.
    p.secondary_line_density = 1e6f;
    g_recorded.clear();
    draw_perspective_guides(doc, context, RecordLine);
    int fan = 0;
    for (const RecordedLine& l : g_recorded) fan += l.colour == 0x0000FF;
    EXPECT_EQ(fan, 65537);
}

TEST_F(GuideOverlayTest, PickedPartsAreHighlightedOnlyWithTheTool) {
    SetView(doc, 100, 100, 100.0);
    Picture::PerspectiveGuidesData& p = doc.perspective_guides;
    p.num_points = 2;
    p.primary_visible = true;
    p.horizon_visible = true;
    for (int i = 0; i < 2; ++i) {
        p.points[i].enable = true;
        p.points[i].num_control_points = 1;
        p.points[i].position = {Fix(10 + 80 * i), Fix(50)};
        p.points[i].control_points[0] = {Fix(50), Fix(80)};
    }
    Picture::guide_draw_context context{&doc, nullptr, 0, 0, 100, 100, nullptr};
    auto red = [] {
        int n = 0;
        for (const RecordedLine& l : g_recorded) n += l.colour == 0xFF0000;
        return n;
    };
    struct Case {
        bool current;
        int state, point, control;
        int red_lines;
    };
    const Case cases[] = {
        {false, 4, 0, 0, 0},       // another tool: nothing lit, no handles
        {true, 0, -1, -1, 0},      // the tool, nothing picked
        {true, 1, 0, -1, 16},      // the picked point's node
        {true, 2, 1, 0, 1 + 4},    // one primary line and its square
        {true, 3, 0, 0, 16 + 1 + 4 + 8},  // node, line, square and both handles
        {true, 4, -1, -1, 2 * (16 + 1 + 4 + 8)},  // everything of every point
        {true, 5, 0, 0, 16 + 8 + 1},      // node, handles and the line to the point
        {true, 6, -1, -1, 1},      // the horizon
    };
    for (const Case& c : cases) {
        tools.current = c.current;
        tools.pick = {c.state, c.point, c.control};
        g_recorded.clear();
        draw_perspective_guides(doc, context, RecordLine);
        EXPECT_EQ(red(), c.red_lines) << c.state;
        for (const RecordedLine& l : g_recorded) {
            if (l.colour == 0xFF0000) {
                EXPECT_EQ(l.width, 0x10000);
            }
        }
    }
}

// Golden images: whole overlays over grey, written when
// ORVELLA_UPDATE_GOLDEN=1, compared otherwise.
void CompareWithGolden(const std::string& name, const std::vector<uint32_t>& px, int w, int h) {
    EXPECT_TRUE(orvella_test::MatchesGoldenImage(orvella_test::GoldenPath("overlay/" + name), px, w, h));
}

TEST_F(GuideOverlayTest, GoldenOverlays) {
    const uint32_t grey = 0xFF808080;
    struct Case {
        const char* name;
        double zoom, angle;
        void (*setup)(Picture::canvas&);
    };
    const Case cases[] = {
        {"rect_grid_rotated", 150.0, kPi / 9,
         [](Picture::canvas&) {
             Picture::grid_record& g = Picture::global_grid_data();
             g.h_spacing = 16.0f;
             g.v_spacing = 12.0f;
             g.h_origin = 3.0f;
             g.grid_color = 0x2040C0;
             Picture::grid_tracing = true;
         }},
        {"perspective_grid", 100.0, 0.0,
         [](Picture::canvas&) {
             Picture::grid_record& g = Picture::global_grid_data();
             g.perspective_on = true;
             g.perspective_spacing = 16;
             Picture::grid_tracing = true;
         }},
        {"symmetry_and_guides", 200.0, 0.0,
         [](Picture::canvas& c) {
             c.symmetry.planesVisibility = true;
             c.symmetry.planeCount = 3;
             c.symmetry.planeAngles = {0.0, kPi / 3, 2 * kPi / 3};
             c.symmetry.angleOffset = 0.2;
             c.symmetry.centre_h = 40.0;
             c.symmetry.centre_v = 30.0;
             c.symmetry.color = 0xFFFF00;
             Picture::PerspectiveGuidesData& p = c.perspective_guides;
             p.enabled = true;
             p.num_points = 2;
             p.primary_visible = true;
             p.secondary_visible = true;
             for (int i = 0; i < 2; ++i) {
                 p.points[i].enable = true;
                 p.points[i].num_control_points = 2;
                 p.points[i].position = {Fix(10 + 100 * i), Fix(20)};
                 p.points[i].control_points[0] = {Fix(60), Fix(50)};
                 p.points[i].control_points[1] = {Fix(60), Fix(70)};
             }
         }},
    };
    for (const Case& c : cases) {
        Picture::global_grid_data() = Picture::grid_record{};
        Picture::grid_tracing = false;
        doc.symmetry = Picture::CSymmetryData{};
        doc.perspective_guides = Picture::PerspectiveGuidesData{};
        SetView(doc, 120, 160, c.zoom, c.angle, 20.0, 10.0);
        c.setup(doc);
        const int w = 128, h = 96;
        std::vector<uint32_t> px(size_t(w) * h, grey);
        render_grid(doc, px.data(), Rect{0, 0, int16_t(h), int16_t(w)});
        EXPECT_GT(Changed(px), 0) << c.name;
        CompareWithGolden(c.name, px, w, h);
    }
}

} // namespace guide_overlay_test
