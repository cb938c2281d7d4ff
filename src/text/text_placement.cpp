// Text layout: lines along the baseline with kerning, tracking and leading in
// a 36-unit em, per-line justification about the base point, the caret's
// place, font and opacity changes and the bounds of the text.
#include "text/text_placement.h"

#include <cmath>

#include "platform/font/kvo_font.h"
#include "resources/alerts.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/scan_converter.h"
#include "text/text_ranges.h"

namespace Zantiq::Orvella::Text {

CTextPlacement::CTextPlacement(CText* text_, ShapeKernel::CFont* font_, CPixel body_colour,
                               ShapeKernel::DTCurveTransformation& curve_)
    : CObjectPlacement(text_, body_colour, curve_), font(font_) {}

void CTextPlacement::Dispose() {
    DeleteBodyMask();
    DeleteShadowMask();
    // At once: erasing from the front moves every later character each time.
    characters.clear();
}

// Starts from empty bounds, so a text without characters yields empty bounds. Each character
// contributes its bounds as bent by the curve, not its place on the straight baseline.
void CTextPlacement::UnionOfCharacters(ShapeKernel::DTBounds& out) {
    out.SetEmpty();
    for (const auto& c : characters) out.Add(c->BoundsAfterCurveTransform());
}

void CTextPlacement::GetTextBoundsNoBlur(ShapeKernel::DTBounds& out) { UnionOfCharacters(out); }

void CTextPlacement::GetTextDisplayBounds(ShapeKernel::DTBounds& out) {
    UnionOfCharacters(out);
    DefocusOutsize(&out, false);
}

// The shadow has no outlines of its own: its bounds are the text's, moved by shadowOffset and then
// widened with the flag that selects the shadow's blur.
void CTextPlacement::GetShadowDisplayBounds(ShapeKernel::DTBounds& out) {
    UnionOfCharacters(out);
    out.Translate(shadowOffset);
    DefocusOutsize(&out, true);
}

void CTextPlacement::ExtendBoundsWithBlur(ShapeKernel::DTBounds& bounds,
                                          const TStandardProperties& block) const {
    // Which blur applies is decided by the address of block, not its contents: a copy of the
    // shadow's properties would be treated as the body's.
    DefocusOutsize(&bounds, &block == &shadow);
}

// The value is kept in body as well as in each character, because UpdateProperties hands
// body.opacity back to every character at the next layout.
void CTextPlacement::SetOpacity(float opacity) {
    body.opacity = opacity;
    for (const auto& c : characters) c->SetOpacity(opacity);
}

void CTextPlacement::InvalidateCharacterBounds() {
    for (const auto& c : characters) c->InvalidateBounds();
}

// Draws nothing and reports success, so SetVJust and the end of SetHJust return true through it.
bool CTextPlacement::DrawBounds(const ShapeKernel::DTBounds&) { return true; }

bool CTextPlacement::SetVJust(int8_t code) {
    ShapeKernel::DTBounds before, after;
    OriginBounds(&before);
    vJust = code;
    OriginBounds(&after);
    DrawBounds(before);
    return DrawBounds(after);
}

bool CTextPlacement::SetFont(ShapeKernel::CFont* f) {
    font = f;
    for (const auto& c : characters) c->SetFont(f);
    // Arms the missing glyph alert again, so a new font can report once more even if the previous
    // one already did.
    displayMessage = true;
    return UpdateProperties();
}

bool CTextPlacement::SetTracking(float t) {
    tracking = t;
    return UpdateProperties();
}

bool CTextPlacement::SetLeading(float l) {
    leading = l;
    return UpdateProperties();
}

// The extra advance per character as a 16.16 number in the 36-unit em. Tracking 0.25, if within
// its range, gives 16384, times 36 is 589824, which UpdateProperties divides by 65536 to get 9
// units. No number at all counts as no tracking, since converting it to an integer would be
// undefined.
int32_t CTextPlacement::TrackingAdvance() const {
    if (std::isnan(tracking)) return 0;
    const double t = std::trunc(double(TextRanges::kTracking.Nearest(tracking)) * 65536.0 + 0.5);
    return int32_t(t * 36.0);
}

// Lays the whole text out again from basePoint. A character's place depends on all those before it
// on its line and on the lines above, so a change of font, tracking or leading cannot be applied
// to one character alone. Lines are first set flush from the base point, then shifted by
// Rejustify; false means that shift failed, and the caret rule and Invalidate are then skipped.
bool CTextPlacement::UpdateProperties() {
    const float tracking_advance = float(TrackingAdvance()) / 65536.0f;
    lineStart = caretPoint = nextCharPoint = basePoint;
    // Starting as if after a carriage return keeps the first character of the text from being
    // kerned, just like the first of each later line.
    uint16_t previous = CCharacter::kCarriageReturn;
    CCharacter* previous_character = nullptr;
    for (const auto& owned : characters) {
        CCharacter& c = *owned;
        if (previous != CCharacter::kCarriageReturn && previous_character && previous_character->GetFont()) {
            // Kerning is a 16.16 fraction of the em: an offset of -2048 becomes -73728, which
            // moves the caret by -1.125 units.
            const int32_t kerning = previous_character->GetFont()->GetKerningOffset(previous, c.code);
            caretPoint.x += float(int(double(kerning) * 36.0)) / 65536.0f;
        }
        c.SetCharPoint(caretPoint);
        // A glyph traced at this very char point before is kept as it is.
        const bool built = c.RebuildGlyph();
        if (c.code == CCharacter::kCarriageReturn) {
            lineStart.y = float(double(lineStart.y) + double(leading) * 36.0);
            caretPoint = lineStart;
        } else if (built) {
            // Only a built glyph moves the caret on. After one that failed, the next character
            // starts at the same point.
            caretPoint.x = float(double(caretPoint.x) + double(c.advance.x) / 65536.0 + double(tracking_advance));
        } else if (displayMessage) {
            // One alert per layout at most, however many glyphs fail: the flag stays down until
            // SetFont raises it.
            stop_alert(164);
            displayMessage = false;
        }
        nextCharPoint = caretPoint;
        c.SetOpacity(body.opacity);
        c.SetColor(bodyColor);
        previous = c.code;
        previous_character = &c;
    }
    // Needed before Rejustify, which recomputes these bounds only when a line has moved.
    UnionOfCharacters(textBounds);
    ShapeKernel::DTBounds scratch;
    if (!Rejustify(scratch)) return false;
    ApplyCaretRule();
    Invalidate();
    return true;
}

// Shifts each line so that its left edge, middle or right edge falls on basePoint.x. With the base
// at 0 and a centred line from 0 to 100, the reference is 50 and the line moves by -50. The shift
// is measured from where the characters stand now, so the setting can change without a new layout.
// It only adds to changed, which the caller must have emptied; false may leave some characters
// already moved.
bool CTextPlacement::JustifyLines(ShapeKernel::DTBounds& changed) {
    const size_t n = characters.size();
    size_t start = 0;
    while (start < n) {
        size_t end = start; // the line's characters are [start, end); end is its carriage return or n
        while (end < n && characters[end]->code != CCharacter::kCarriageReturn) ++end;
        if (end > start) {
            const float left = characters[start]->charPoint.x;
            const CCharacter& last = *characters[end - 1];
            const float right = last.charPoint.x + float(last.advance.x) / 65536.0f;
            const float reference = hJust == 0 ? left : hJust == 1 ? (left + right) / 2.0f : right;
            const Utility::Vector2D d{basePoint.x - reference, 0.0f};
            if (d.x != 0.0f) {
                // The caret in front of a carriage return is placed at that character's point, so
                // leaving it behind would detach the caret from the line's end.
                const size_t moved_end = end < n ? end + 1 : end; // the carriage return moves with its line
                // Bounds are added before and after the move, so changed covers both the area left
                // and the area newly taken.
                for (size_t i = start; i < end; ++i) changed.Add(characters[i]->BoundsAfterCurveTransform());
                for (size_t i = start; i < moved_end; ++i)
                    if (!characters[i]->Translate(d)) return false;
                for (size_t i = start; i < end; ++i) changed.Add(characters[i]->BoundsAfterCurveTransform());
            }
        }
        start = end + 1;
    }
    return true;
}

bool CTextPlacement::Rejustify(ShapeKernel::DTBounds& changed) {
    changed.SetEmpty();
    if (characters.empty()) return true;
    if (!JustifyLines(changed)) return false;
    if (!changed.Null()) UnionOfCharacters(textBounds);
    ApplyCaretRule();
    return true;
}

bool CTextPlacement::SetHJust(int8_t code) {
    ShapeKernel::DTBounds before;
    OriginBounds(&before);
    // The curve is told as well, before any line moves, so both hold the same justification.
    curve->SetJustification(code);
    hJust = code;
    ShapeKernel::DTBounds changed;
    changed.SetEmpty();
    if (!characters.empty()) {
        if (!JustifyLines(changed)) return false;
        if (!changed.Null()) UnionOfCharacters(textBounds);
        ApplyCaretRule();
    }
    if (!changed.Null()) Invalidate();
    ShapeKernel::DTBounds after;
    OriginBounds(&after);
    DrawBounds(before);
    return DrawBounds(after);
}

// Places the caret from selectionStart: at that character's point, or, past the end, after the
// last character's advance and tracking. A last character at 100 with an advance of 20 and
// tracking 0.25 gives 129. Layout and justification must come first, as it reads their results.
void CTextPlacement::ApplyCaretRule() {
    const size_t n = characters.size();
    if (n == 0) {
        nextCharPoint = caretPoint = basePoint;
        selectionStart = selectionEnd = 0;
        return;
    }
    const size_t i = selectionStart;
    const CCharacter& last = *characters[n - 1];
    if (i >= n && last.code == CCharacter::kCarriageReturn) {
        // No character stands on the new last line yet, so its height comes from lineStart, left
        // there by the last run of UpdateProperties.
        nextCharPoint = {basePoint.x, lineStart.y};
    } else if (i >= n) {
        nextCharPoint = last.charPoint;
        nextCharPoint.x += float(last.advance.x) / 65536.0f + 36.0f * tracking;
    } else {
        nextCharPoint = characters[i]->charPoint;
    }
    caretPoint = nextCharPoint;
}

bool CTextPlacement::RenderIntoMask(const Utility::Vector2D& offset, Utility::CMask8* mask, const Utility::CRect& rect,
                                    const ShapeKernel::DTAffine2D& affine) {
    for (const auto& c : characters) c->RenderIntoMask(offset, mask, rect, affine);
    return true;
}

void CTextPlacement::RenderShadow(Utility::CPicture* picture, const Utility::CRect& rect,
                                  const ShapeKernel::DTAffine2D& affine, bool layer, bool special) {
    // The first glyph that fails ends the render.
    for (const auto& c : characters)
        if (!c->RenderIntoPictureShadow(picture, rect, affine, shadowColor, shadow.opacity, shadow.compositeMethod,
                                        layer, special))
            return;
}

void CTextPlacement::RenderShadowMask(Utility::CMask8* mask, const Utility::CRect& rect,
                                      const ShapeKernel::DTAffine2D& affine) {
    for (const auto& c : characters) c->RenderIntoMaskShadow(mask, rect, affine);
}

void CTextPlacement::RenderBody(Utility::CPicture* picture, const Utility::CRect& rect,
                                const ShapeKernel::DTAffine2D& affine, bool layer, bool special) {
    RenderBodyWithShadowMask(picture, rect, affine, layer, special, shadowMask, shadowMaskRect);
}

void CTextPlacement::RenderBodyWithShadowMask(Utility::CPicture* picture, const Utility::CRect& rect,
                                              const ShapeKernel::DTAffine2D& affine, bool layer,
                                              bool special, Utility::CMask8* shadow_mask,
                                              const Utility::CRect& shadow_rect) {
    // A render as a layer takes the plain path even when the shadow lies inside the text.
    const bool inner = insideShadow && !layer;
    const ShapeKernel::CScanConverterBase* sc = ShapeKernel::the_scan_converter();
    for (size_t i = 0; i < characters.size(); ++i) {
        const auto& c = characters[i];
        // The next glyph's remembered rows are fetched while this one draws,
        // what they are read from one and two glyphs earlier still.
        if (sc != nullptr && !inner) {
            // Glyph 3, for example, has its note fetched while glyph 0 draws, its list during
            // glyph 1 and its rows during glyph 2.
            if (i + 3 < characters.size()) characters[i + 3]->FetchBodyNoteAhead();
            if (i + 2 < characters.size()) characters[i + 2]->FetchKeptListAhead();
            if (i + 1 < characters.size()) characters[i + 1]->FetchKeptBodyAhead(*sc);
        }
        const bool ok = inner ? c->RenderInsideShadowIntoPicture(picture, rect, affine, body.compositeMethod,
                                                                 shadow_mask, shadow_rect, shadowColor, shadow.opacity,
                                                                 shadow.compositeMethod)
                              : c->RenderIntoPicture(picture, rect, affine, body.compositeMethod, layer, special);
        if (!ok) return;
    }
}

void CTextPlacement::RenderBodyMask(Utility::CMask8* mask, const Utility::CRect& rect,
                                    const ShapeKernel::DTAffine2D& affine) {
    RenderIntoMask({0, 0}, mask, rect, affine);
}

// One document pixel along each axis mapped back into placement space.
void CTextPlacement::OneDatabasePixel(float* x, float* y) {
    // Lengths are taken after the mapping, so rotation does not matter: under a uniform scale of
    // 2, turned or not, both results are 0.5.
    Utility::Vector2D ux{1.0f, 0.0f}, uy{0.0f, 1.0f};
    placementAffine.InverseTransformVec(ux);
    placementAffine.InverseTransformVec(uy);
    *x = std::sqrt(ux.x * ux.x + ux.y * ux.y);
    *y = std::sqrt(uy.x * uy.x + uy.y * uy.y);
}

} // namespace Zantiq::Orvella::Text
