// Every transform and every layer command that resamples, run on a layer
// holding a band of paint and on an opaque layer painted alike (the paper's
// colour, then the band; the first has the paper's colour at its corners, so
// both have the canvas's bounds), in the started program: a layer's empty pixels are
// no colour, so the layer composited over the paper shows what the opaque one
// shows, over white and over a coloured paper, within rounding. The
// transform's preview is compared too, and the forms with a selection and
// with a layer mask.
#include "app/headless_documents.h"
#include "color/color_area.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "program_fixture.h"
#include "transform/transform_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace App = Zantiq::Orvella::App;
namespace Transform = Zantiq::Orvella::Transform;

namespace program_layer_transforms_test {

using Pixels = std::vector<uint32_t>;

constexpr short kWidth = 160, kHeight = 120;

const char* const kBand = "rectangle_selection top 40 left 40 bottom 80 right 120\n"
                          "color red 237 green 245 blue 5\nfill with 0\nsel_none\n";

std::string Fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", v);
    return text;
}

// A reference layer turned by `degrees` and scaled by `scale` about the
// canvas's middle, bilinear, then committed.
std::string ReferenceLines(double degrees, double scale) {
    const double a = degrees * M_PI / 180, c = std::cos(a) * scale, s = std::sin(a) * scale;
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    const double dx = cx - (c * cx - s * cy), dy = cy - (s * cx + c * cy);
    const double k = 1 / (scale * scale);
    return "free_transform\nset_transform retain_mask 0 interpolation 1 source_x 0 source_y 0 forwards_xx " +
           Fixed(c) + " forwards_xy " + Fixed(-s) + "\nsettransform2 forwards_yx " + Fixed(s) + " forwards_yy " +
           Fixed(c) + " backwards_xx " + Fixed(c * k) + " backwards_xy " + Fixed(s * k) +
           "\nsettransform3 backwards_yx " + Fixed(-s * k) + " backwards_yy " + Fixed(c * k) + " dest_x " + Fixed(dx) +
           " dest_y " + Fixed(dy) + "\ncommit_transform\n";
}

// A frame's corners moved: corner i to where `move` puts it, the frame's
// first and third corners as its bounds.
using FrameMove = std::function<void(double& x, double& y, double left, double top, double right, double bottom)>;

struct Case {
    const char* name;
    std::string lines;  // played first
    FrameMove frame;    // then, when set, the transform session's frame moved by it
    // The most the two may differ where more than rounding parts them: the
    // bicubic enlargement rings, and each side clamps its ringing where it
    // falls outside a byte (the opaque layer its colour over the paper, the
    // layer its coverage).
    int ringing = 0;
    // The canvas grows, and the new part of it is the background colour: over
    // a paper of another colour the layers' edges lie over that colour.
    bool growsCanvas = false;
};

std::vector<Case> Cases() {
    const auto turn = [](double degrees) {
        return [degrees](double& x, double& y, double l, double t, double r, double b) {
            const double a = degrees * M_PI / 180, cx = (l + r) / 2, cy = (t + b) / 2;
            const double u = x - cx, v = y - cy;
            x = cx + u * std::cos(a) - v * std::sin(a);
            y = cy + u * std::sin(a) + v * std::cos(a);
        };
    };
    return {
        {"reference turned", ReferenceLines(10, 1), {}},
        {"reference scaled", ReferenceLines(0, 1.37), {}},
        {"rotate line", "rotate 10\n", {}},
        {"canvas rotate line", "canvas_rotate 10\n", {}, 0, true},
        {"scale line reduced", "scale_selection xfactor 73 yfactor 61\n", {}},
        {"scale line enlarged", "scale_selection xfactor 73 yfactor 131\n", {}, 20},
        {"resize image reduced", "resize_image scale 0.61\n", {}},
        {"resize image enlarged", "resize_image scale 1.37\n", {}, 20},
        {"transform rotate", "", turn(10)},
        // A turned reference's edges are partly covered: turned again, each
        // word's colour counts by its coverage (two resamplings, each
        // rounding its own way: a step more).
        {"transform rotate after a turn", ReferenceLines(10, 1), turn(-7), 4},
        {"transform scale", "",
         [](double& x, double& y, double l, double t, double, double) {
             x = l + (x - l) * 1.37 + 0.3;
             y = t + (y - t) * 0.71 + 0.2;
         }},
        {"transform skew", "",
         [](double& x, double& y, double, double t, double, double) { x += (y - t) * 0.23 + 0.4; }},
        {"transform distort", "",
         [](double& x, double& y, double l, double t, double, double) {
             x += x == l ? 7.3 : -3.1;
             y += y == t ? 5.2 : -2.7;
         }},
        {"transform perspective", "",
         [](double& x, double& y, double l, double t, double r, double) {
             if (y == t) x = x == l ? l + 17.5 : r - 17.5;
         }},
    };
}

class ProgramLayerTransforms : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        Zantiq::Orvella::Color::RegisterColorArea();
    }

    // A new document on `paper` with a layer over the whole canvas holding
    // the band, on the paper's colour when `opaque`; `extra` played after.
    bool Painted(bool opaque, uint32_t paper, const std::string& extra) {
        (void)App::CloseEveryDocumentUnasked();
        doc = App::NewHeadlessDocument(kWidth, kHeight, {}, paper);
        if (doc == nullptr) return false;
        std::string lines = "create_floater x 0 y 0 width " + std::to_string(kWidth) + " height " +
                            std::to_string(kHeight) + "\n";
        // The paper's colour over the whole layer, or on its four corner
        // pixels alone, so that both layers have the canvas's bounds.
        lines += "color red " + std::to_string((paper >> 16) & 0xFF) + " green " +
                 std::to_string((paper >> 8) & 0xFF) + " blue " + std::to_string(paper & 0xFF) + "\n";
        const auto fill = [&](int top, int left, int bottom, int right) {
            lines += "rectangle_selection top " + std::to_string(top) + " left " + std::to_string(left) +
                     " bottom " + std::to_string(bottom) + " right " + std::to_string(right) + "\nfill with 0\n";
        };
        if (opaque) fill(0, 0, kHeight, kWidth);
        else
            for (const int top : {0, kHeight - 1})
                for (const int left : {0, kWidth - 1}) fill(top, left, top + 1, left + 1);
        lines += "sel_none\n";
        const std::string painted = Play(lines + kBand);
        EXPECT_EQ(painted, "");
        if (!painted.empty()) return false;
        // A menu command, or lines to play.
        const std::string answer = extra.rfind("Menu", 0) == 0 ? shell->handle({"command", extra}) : Play(extra);
        EXPECT_EQ(answer, "");
        return answer.empty();
    }

    static int Difference(uint32_t a, uint32_t b) {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8)
            most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        return most;
    }

    std::string Worst(const Pixels& a, const Pixels& b, int& worst) {
        worst = 0;
        size_t at = 0;
        if (a.size() != b.size()) {
            worst = 255;
            return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
        }
        for (size_t i = 0; i < a.size(); ++i) {
            const int d = Difference(a[i], b[i]);
            if (d > worst) worst = d, at = i;
        }
        char text[96];
        std::snprintf(text, sizeof text, "at (%zu, %zu): opaque %06X, layer %06X", at % size_t(doc->width),
                      at / size_t(doc->width), unsigned(a.empty() ? 0 : a[at] & 0xFFFFFF),
                      unsigned(b.empty() ? 0 : b[at] & 0xFFFFFF));
        return text;
    }

    // The composites while the preview shows the frame and after the commit.
    struct Shown {
        Pixels preview, after;
    };
    Shown Run(const Case& c, bool opaque, uint32_t paper, const std::string& extra) {
        Shown shown;
        EXPECT_TRUE(Painted(opaque, paper, extra));
        if (doc == nullptr) return shown;
        if (!c.lines.empty()) EXPECT_EQ(Play(c.lines), "");
        if (!c.frame) {
            shown.after = app_test::CompositeOf(doc);
            return shown;
        }
        Transform::TransformSession session;
        if (!session.Open(doc, nullptr)) {
            ADD_FAILURE() << "the transform opens";
            return shown;
        }
        Transform::CHandles::CNode corners[4];
        std::copy(std::begin(session.Handles().corners), std::end(session.Handles().corners), corners);
        const double l = corners[0].x, t = corners[0].y, r = corners[2].x, b = corners[2].y;
        for (auto& corner : corners) c.frame(corner.x, corner.y, l, t, r, b);
        Transform::CHandles::CNode centre = session.Handles().centre;
        session.SetFrame(corners, centre);
        shown.preview = app_test::CompositeOf(doc);
        EXPECT_TRUE(session.Apply());
        shown.after = app_test::CompositeOf(doc);
        return shown;
    }
};

TEST_F(ProgramLayerTransforms, EveryTransformOfALayerShowsWhatItGivesOnAnOpaqueLayerPaintedAlike) {
    const struct {
        uint32_t paper;
        const char* extra;
    } forms[] = {
        {0x00FFFFFFu, ""},
        {0x00305878u, ""},
        {0x00FFFFFFu, "rectangle_selection top 30 left 30 bottom 100 right 140\n"},
        {0x00305878u, "rectangle_selection top 30 left 30 bottom 100 right 140\n"},
        {0x00305878u, "MenuLayers|Create_Layer_Mask"},
    };
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        for (const auto& form : forms) {
            SCOPED_TRACE(std::to_string(form.paper) + " " + form.extra);
            if (c.growsCanvas && form.paper != 0x00FFFFFFu) continue;
            const Shown opaque = Run(c, true, form.paper, form.extra);
            const Shown layer = Run(c, false, form.paper, form.extra);
            // Within rounding: each side rounds its own way.
            const int tolerance = std::max(c.ringing, form.paper == 0x00FFFFFFu ? 2 : 3);
            int worst = 0;
            std::string where = Worst(opaque.after, layer.after, worst);
            EXPECT_LE(worst, tolerance) << "committed " << where;
            if (!opaque.preview.empty() || !layer.preview.empty()) {
                where = Worst(opaque.preview, layer.preview, worst);
                EXPECT_LE(worst, tolerance) << "preview " << where;
            }
        }
    }
}

} // namespace program_layer_transforms_test
