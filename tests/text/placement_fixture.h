// A placement for the text tests whose own rendering is not under test: one
// placement unit per document pixel and a view zoom the test sets.
#pragma once

#include "text/object_placement.h"

namespace text_fixture {

class Placement final : public CObjectPlacement {
public:
    explicit Placement(DTCurveTransformation& c) : CObjectPlacement(nullptr, CPixel(0u), c) {}
    ~Placement() override {
        DeleteBodyMask();
        DeleteShadowMask();
    }
    bool RenderIntoMask(const Vector2D&, CMask8*, const CRect&, const DTAffine2D&) override { return true; }
    void RenderShadow(CPicture*, const CRect&, const DTAffine2D&, bool, bool) override {}
    void RenderShadowMask(CMask8*, const CRect&, const DTAffine2D&) override {}
    void RenderBody(CPicture*, const CRect&, const DTAffine2D&, bool, bool) override {}
    void RenderBodyMask(CMask8*, const CRect&, const DTAffine2D&) override {}
    void OneDatabasePixel(float* x, float* y) override { *x = *y = 1.0f; }
    void GetTextBoundsNoBlur(DTBounds& out) override { out = text_bounds; }
    void InvalidateCharacterBounds() override { ++invalidated; }
    float ViewZoom() const override { return zoom; }
    void GiveMasks() {
        bodyMask = new CMask8();
        shadowMask = new CMask8();
    }
    DTBounds text_bounds;
    int invalidated = 0;
    float zoom = 1.0f;
};

} // namespace text_fixture
