// The projective transform of Distort: the unit square's corners go to the
// four given points, a parallelogram takes the affine form, the scaled
// adjugate takes document points back to source pixels, the edge midpoints
// follow the transform, and corners that give no transform are refused.
#include "layerops/distort_layer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace distort_transform_test {

namespace Ops = Zantiq::Orvella::LayerOperations;

Ops::DistortQuad QuadOf(const double corners[8]) {
    Ops::DistortQuad q;
    std::copy(corners, corners + 8, q.corner);
    return q;
}

void Forward(const Ops::DistortQuad& q, double u, double v, double out[2]) {
    const double w = q.g * u + q.h * v + 1.0;
    out[0] = (q.a * u + q.b * v + q.c) / w;
    out[1] = (q.d * u + q.e * v + q.f) / w;
}

TEST(DistortTransform, CornersMapBothWaysForEveryShape) {
    const struct {
        const char* name;
        double corners[8];
        bool affine;
    } cases[] = {
        {"the rectangle itself", {0, 0, 40, 0, 40, 30, 0, 30}, true},
        {"a parallelogram", {10, 5, 50, 15, 45, 45, 5, 35}, true},
        {"a perspective", {60, 20, 380, 0, 340, 300, 0, 260}, false},
        {"a mirror image", {40, 0, 0, 0, 0, 30, 40, 30}, true},
    };
    const double W = 40, H = 30;
    const double at[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        Ops::DistortQuad q = QuadOf(c.corners);
        ASSERT_TRUE(Ops::compute_distort_coefficients(q, W, H)) << c.name;
        EXPECT_EQ(q.g == 0 && q.h == 0, c.affine) << c.name;
        for (int i = 0; i < 4; ++i) {
            double p[2];
            Forward(q, at[i][0], at[i][1], p);
            EXPECT_NEAR(p[0], c.corners[2 * i], 1e-9) << c.name << " corner " << i;
            EXPECT_NEAR(p[1], c.corners[2 * i + 1], 1e-9) << c.name << " corner " << i;
            // Back through the adjugate: the source pixel of the corner.
            const double Q = q.adj[2] * p[0] + q.adj[5] * p[1] + q.adj[8];
            EXPECT_NEAR((q.adj[0] * p[0] + q.adj[3] * p[1] + q.adj[6]) / Q, at[i][0] * W, 1e-9)
                << c.name;
            EXPECT_NEAR((q.adj[1] * p[0] + q.adj[4] * p[1] + q.adj[7]) / Q, at[i][1] * H, 1e-9)
                << c.name;
        }
        Ops::compute_distort_midpoints(q);
        double top[2];
        Forward(q, 0.5, 0, top);
        EXPECT_DOUBLE_EQ(q.mid[0], top[0]) << c.name;
        EXPECT_DOUBLE_EQ(q.mid[1], top[1]) << c.name;
        if (c.affine) {
            EXPECT_DOUBLE_EQ(q.mid[2], (c.corners[2] + c.corners[4]) / 2) << c.name;
        }
    }
}

TEST(DistortTransform, CornersThatGiveNoTransformAreRefused) {
    const double cases[][8] = {
        {5, 5, 5, 5, 5, 5, 5, 5},
        {0, 0, 10, 0, 20, 0, 0, 10},
        {0, 0, 10, 10, 20, 20, 30, 30},
    };
    for (const auto& corners : cases) {
        Ops::DistortQuad q = QuadOf(corners);
        EXPECT_FALSE(Ops::compute_distort_coefficients(q, 40, 30)) << corners[2];
    }
}

} // namespace distort_transform_test
