// A placement for the text tests whose own rendering is not under test: one
// placement unit per document pixel and a view zoom the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/object_placement.h"

namespace text_fixture {

// Gives text code a placement with known answers: the render overrides draw nothing, the measuring
// overrides return constants or the public fields a test sets, and invalidations are only counted.
// Masks exist only after GiveMasks, and the destructor releases them.
class Placement final : public Zantiq::Orvella::Text::CObjectPlacement {
public:
    explicit Placement(Zantiq::Orvella::ShapeKernel::DTCurveTransformation& c)
        : CObjectPlacement(nullptr, CPixel(0u), c) {}
    ~Placement() override {
        DeleteBodyMask();
        DeleteShadowMask();
    }
    // Reports success with the mask untouched, so a caller goes on as if the text had been drawn.
    bool RenderIntoMask(const Zantiq::Orvella::Utility::Vector2D&, Zantiq::Orvella::Utility::CMask8*, const Zantiq::Orvella::Utility::CRect&,
                        const Zantiq::Orvella::ShapeKernel::DTAffine2D&) override {
        return true;
    }
    void RenderShadow(Zantiq::Orvella::Utility::CPicture*, const Zantiq::Orvella::Utility::CRect&, const Zantiq::Orvella::ShapeKernel::DTAffine2D&,
                      bool, bool) override {}
    void RenderShadowMask(Zantiq::Orvella::Utility::CMask8*, const Zantiq::Orvella::Utility::CRect&,
                          const Zantiq::Orvella::ShapeKernel::DTAffine2D&) override {}
    void RenderBody(Zantiq::Orvella::Utility::CPicture*, const Zantiq::Orvella::Utility::CRect&, const Zantiq::Orvella::ShapeKernel::DTAffine2D&, bool,
                    bool) override {}
    void RenderBodyMask(Zantiq::Orvella::Utility::CMask8*, const Zantiq::Orvella::Utility::CRect&,
                        const Zantiq::Orvella::ShapeKernel::DTAffine2D&) override {}
    void OneDatabasePixel(float* x, float* y) override { *x = *y = 1.0f; }
    void GetTextBoundsNoBlur(Zantiq::Orvella::ShapeKernel::DTBounds& out) override {
        out = text_bounds;
    }
    // Counts the call and drops nothing, so a test can tell how often its code asked for fresh
    // bounds.
    void InvalidateCharacterBounds() override { ++invalidated; }
    float ViewZoom() const override { return zoom; }
    // The placement owns both masks from here on. Call it while none are held, because the
    // pointers are simply overwritten.
    void GiveMasks() {
        bodyMask = new Zantiq::Orvella::Utility::CMask8();
        shadowMask = new Zantiq::Orvella::Utility::CMask8();
    }
    Zantiq::Orvella::ShapeKernel::DTBounds text_bounds;
    int invalidated = 0;
    float zoom = 1.0f;
};

// Everything a layout leaves in a contour and its holes, bit for bit.
inline void ExpectSameShape(const Zantiq::Orvella::ShapeKernel::DTShape& a,
                            const Zantiq::Orvella::ShapeKernel::DTShape& b,
                            const std::string& where) {
    EXPECT_EQ(a.flags, b.flags) << where;
    EXPECT_EQ(a.status, b.status) << where;
    EXPECT_EQ(a.orientation, b.orientation) << where;
    EXPECT_EQ(a.fill_colour, b.fill_colour) << where;
    EXPECT_EQ(a.fill_opacity, b.fill_opacity) << where;
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 differ here, and NaNs with
    // the same bits match.
    EXPECT_EQ(std::memcmp(&a.bounds, &b.bounds, sizeof a.bounds), 0) << where << " bounds";
    // A mismatch must end this call, since a.count sizes the read from both arrays below.
    ASSERT_EQ(a.count, b.count) << where;
    ASSERT_EQ(a.points == nullptr, b.points == nullptr) << where;
    // The arrays hold one record more than count, so a count of 4 compares 5 points.
    if (a.points)
        EXPECT_EQ(
            std::memcmp(a.points, b.points,
                        sizeof(Zantiq::Orvella::ShapeKernel::TShapePoint) * size_t(a.count + 1)),
            0)
            << where;
    ASSERT_EQ(a.subshapes.size(), b.subshapes.size()) << where;
    // A fatal mismatch inside one hole ends only that hole's call; the remaining holes are still
    // compared.
    for (size_t i = 0; i < a.subshapes.size(); ++i)
        ExpectSameShape(*a.subshapes[i], *b.subshapes[i], where + " hole " + std::to_string(i));
}

} // namespace text_fixture
