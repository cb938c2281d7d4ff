// The laid-out form of a text layer's text: its characters in text order,
// laid out in lines along the baseline in a nominal em of 36 placement units
// with kerning, tracking and leading, each line justified left, centre or
// right about the base point; and the bounds of the whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/character.h"
#include "text/object_placement.h"

class CFont;

class CTextPlacement : public CObjectPlacement {
public:
    static constexpr float kEm = 36.0f;

    CTextPlacement(CText* text, CFont* font_, CPixel body_colour, DTCurveTransformation& curve);
    ~CTextPlacement() override { Dispose(); }

    bool Empty() const { return characters.empty(); }
    // Drops the cached masks and every character.
    void Dispose();
    void GetTextBoundsNoBlur(DTBounds& out) override;
    void GetTextDisplayBounds(DTBounds& out);
    void GetShadowDisplayBounds(DTBounds& out);
    void ExtendBoundsWithBlur(DTBounds& bounds, const TStandardProperties& block) const;
    void SetOpacity(float opacity);
    bool SetVJust(int8_t code);
    bool SetHJust(int8_t code);
    bool SetFont(CFont* f);
    bool FontChange(CFont*) { return true; }
    // Lays out every character again from the base point; false when a
    // glyph shape could not be moved.
    bool UpdateProperties();
    // Justifies every line again; changed receives the old and new areas of
    // the lines that moved.
    bool Rejustify(DTBounds& changed);
    bool SetTracking(float t);
    bool SetLeading(float l);
    void InvalidateCharacterBounds() override;

    // Asks the text object to redraw an area of the document.
    virtual bool DrawBounds(const DTBounds& area);

    bool RenderIntoMask(const Vector2D& offset, CMask8* mask, const CRect& rect, const DTAffine2D& affine) override;
    void RenderShadow(CPicture* picture, const CRect& rect, const DTAffine2D& affine, bool layer,
                      bool special) override;
    void RenderShadowMask(CMask8* mask, const CRect& rect, const DTAffine2D& affine) override;
    void RenderBody(CPicture* picture, const CRect& rect, const DTAffine2D& affine, bool layer,
                    bool special) override;
    void RenderBodyMask(CMask8* mask, const CRect& rect, const DTAffine2D& affine) override;
    // With an inner shadow, outside a layer, the body is tinted by the shadow
    // colour where the moved copy's mask does not cover it.
    void RenderBodyWithShadowMask(CPicture* picture, const CRect& rect, const DTAffine2D& affine, bool layer,
                                  bool special, CMask8* shadow_mask, const CRect& shadow_rect) override;
    void OneDatabasePixel(float* x, float* y) override;
    // Shape layers of every glyph shape of the body, or of the shadow.
    void GenerateShapesBody(canvas* c, cruiser_group* group);
    void GenerateShapesShadow(canvas* c, cruiser_group* group);

    std::vector<std::unique_ptr<CCharacter>> characters;
    bool caretVisible = false;
    int8_t hJust = 0;
    int8_t vJust = 2;
    float tracking = 0.0f;
    float leading = 1.0f;
    CFont* font;
    Vector2D basePoint;
    Vector2D lineStart;
    Vector2D caretPoint;
    Vector2D nextCharPoint;
    uint32_t selectionStart = 0;
    uint32_t selectionEnd = 0;
    uint32_t blinkDeadline = 0;
    Vector2D lastClickPoint;
    uint32_t lastClickTime = 0;
    // The alert for a glyph the font cannot outline shows once per font.
    bool displayMessage = true;

private:
    void UnionOfCharacters(DTBounds& out);
    // Justifies every line; false when a shape translation fails.
    bool JustifyLines(DTBounds& changed);
    void ApplyCaretRule();
};
