// The overlay of a text being edited, measured in the document: the caret
// and its blink, the boxes of selected characters, the origin cross and the
// text box; the display bounds every edit redraws; whether a point lies in
// the text box; and mouse selection by click, shift-click, drag and double
// click.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shapekernel/float_affine.h"
#include "shapekernel/font_cache.h"
#include "text/text_host.h"
#include "text/text_object.h"
#include "text/text_placement.h"

namespace Zantiq::Orvella::Text {

namespace {

// Ticks, in the unit of Now(), between two flips of the caret. SelectionUp uses the same span, so
// a caret just placed stays lit for one full period.
constexpr uint32_t kCaretBlinkTicks = 34;
// Greatest gap between an edge's mapped midpoint and its chord's midpoint that still counts as
// straight. With chord midpoint (5, 0), a mapped midpoint of (5, 0.2) is flat and (5, 1) forces a
// split.
constexpr float kFlatEnough = 0.25f;

bool FinitePoint(const Utility::Vector2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

float Distance(const Utility::Vector2D& a, const Utility::Vector2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

void AddPoint(ShapeKernel::DTBounds& b, const Utility::Vector2D& p) {
    b.Add(ShapeKernel::DTBounds(p.x, p.y, p.x, p.y));
}

} // namespace

// A flip happens only when no characters are selected and the deadline has passed. The next
// deadline counts from now, not from the old one, so a late call gives one flip and no burst of
// catching up.
void CTextPlacement::BlinkCaret() {
    if (selectionStart != selectionEnd) return;
    const uint32_t now = Now();
    if (now < blinkDeadline) return;
    blinkDeadline = now + kCaretBlinkTicks;
    caretVisible = !caretVisible;
    ShapeKernel::DTBounds area;
    CalculateCaretBounds(&area);
    // Redrawn after either flip, since hiding the caret needs its area repainted as much as
    // showing it.
    Redraw(area);
}

// The caret spans one line height, three quarters above the baseline and one quarter below: with a
// line height of 20 and a baseline at y = 100 it runs from 85 to 105 before mapping.
void CTextPlacement::CaretEnds(Utility::Vector2D& top, Utility::Vector2D& bottom) {
    const float lh = LineHeight();
    top = MapPoint({nextCharPoint.x, nextCharPoint.y - 0.75f * lh}, basePoint);
    bottom = MapPoint({nextCharPoint.x, nextCharPoint.y + 0.25f * lh}, basePoint);
}

void CTextPlacement::CalculateCaretBounds(ShapeKernel::DTBounds* out) {
    Utility::Vector2D top, bottom;
    CaretEnds(top, bottom);
    out->SetEmpty();
    AddPoint(*out, top);
    AddPoint(*out, bottom);
    const float zoom = ViewZoom();
    // A negative inset grows the box by one screen pixel each way, 0.5 units at zoom 2, so a caret
    // with no width still has an area to redraw. A zoom of zero skips the division.
    if (zoom > 0.0f) out->Inset(-1.0f / zoom, -1.0f / zoom);
}

// Character i's box in placement space: its advance (with the tracking and
// kerning towards a following character on its line), one line high.
void CTextPlacement::CharacterBox(uint32_t i, ShapeKernel::DTBounds& box) {
    const CCharacter& c = *characters[i];
    // The advance is 16.16 fixed point: 1310720 / 65536 gives 20 units.
    float w = float(c.advance.x) / 65536.0f;
    if (i + 1 < characters.size()) {
        const CCharacter& next = *characters[i + 1];
        // Tracking is a gap towards the next character, so the last one on a line, before a
        // carriage return, gets none.
        if (next.code != CCharacter::kCarriageReturn) w += 36.0f * tracking;
        if (c.font != nullptr) w += float(c.font->GetKerningOffset(c.code, next.code)) * 36.0f / 65536.0f;
    }
    const float lh = LineHeight();
    box = ShapeKernel::DTBounds(c.charPoint.x, c.charPoint.y - 0.75f * lh, c.charPoint.x + w,
                                c.charPoint.y + 0.25f * lh);
}

// In curve mode 2 each character maps about its own middle point; otherwise all share basePoint.
// The index is read only in mode 2, and must then be valid.
Utility::Vector2D CTextPlacement::MappingReference(uint32_t i) const {
    return CurveModeIs(2) ? characters[i]->GetMiddlePoint() : basePoint;
}

// Returns false, leaving the corners unwritten, for an index past the end or a carriage return,
// which has no box to highlight.
bool CTextPlacement::CharacterBoxCorners(uint32_t i, Utility::Vector2D corners[4]) {
    if (i >= characters.size() || characters[i]->code == CCharacter::kCarriageReturn) return false;
    ShapeKernel::DTBounds box;
    CharacterBox(i, box);
    box.GetPoints(corners[0], corners[1], corners[2], corners[3]);
    const Utility::Vector2D reference = MappingReference(i);
    for (int k = 0; k < 4; ++k) corners[k] = MapPoint(corners[k], reference);
    return true;
}

// The range is half open, so 2 to 5 covers characters 2, 3 and 4. The end is clamped to the text,
// and a range with nothing visible leaves the box empty. All four mapped corners go in, because a
// mapped box need not stay upright.
void CTextPlacement::CharRangeBounds(uint32_t first, uint32_t end, ShapeKernel::DTBounds* out) {
    out->SetEmpty();
    end = std::min<uint32_t>(end, uint32_t(characters.size()));
    for (uint32_t i = first; i < end; ++i) {
        Utility::Vector2D corners[4];
        if (!CharacterBoxCorners(i, corners)) continue;
        for (const Utility::Vector2D& p : corners) AddPoint(*out, p);
    }
}

void CTextPlacement::CalculateOriginBounds(ShapeKernel::DTBounds* out) {
    const float det = std::fabs(placementAffine.a * placementAffine.d - placementAffine.b * placementAffine.c);
    // The square root of the determinant is the placement's linear scale: a = d = 2 with b = c = 0
    // gives 4, then 2. Dividing by it shortens the cross's arms in placement space, here from 3 to
    // 1.5 at a line height of 20. A flattened placement, with determinant zero, gives arms of no
    // length instead of a division by zero.
    const float scale = std::sqrt(det);
    const float h = scale > 0.0f ? LineHeight() / scale * 0.15f : 0.0f;
    out->SetEmpty();
    for (const Utility::Vector2D& p : {Utility::Vector2D{basePoint.x, basePoint.y - h}, Utility::Vector2D{basePoint.x, basePoint.y + h},
                              Utility::Vector2D{basePoint.x - h, basePoint.y}, Utility::Vector2D{basePoint.x + h, basePoint.y}})
        AddPoint(*out, MapPoint(p, basePoint));
}

void CTextPlacement::CalculatePlacementSpaceTextBounds(ShapeKernel::DTBounds& out) {
    float px = 0.0f, py = 0.0f;
    OneScreenPixel(&px, &py);
    const float lh = LineHeight();
    out.SetEmpty();
    if (characters.empty()) {
        // With no characters the box runs from the base point to the next character position, and
        // its right side never falls left of the base point.
        out = ShapeKernel::DTBounds(basePoint.x, basePoint.y - 0.75f * lh,
                                    std::max(nextCharPoint.x + px, basePoint.x),
                                    lineStart.y + 0.25f * lh);
    } else {
        for (uint32_t i = 0; i < characters.size(); ++i) {
            const CCharacter& c = *characters[i];
            if (c.code == CCharacter::kCarriageReturn) {
                // A carriage return adds a box of no width but full line height, so an empty line
                // still makes the text box taller.
                out.Add(ShapeKernel::DTBounds(c.charPoint.x, c.charPoint.y - 0.75f * lh,
                                              c.charPoint.x, c.charPoint.y + 0.25f * lh));
            } else {
                ShapeKernel::DTBounds box;
                CharacterBox(i, box);
                out.Add(box);
            }
        }
        const CCharacter& last = *characters.back();
        if (last.code == CCharacter::kCarriageReturn) {
            // A final carriage return opens a line that holds no character yet. With a line height
            // of 20 and the return at y = 100, the added strip runs from 105 to 125, which keeps
            // the new line inside the box.
            const float y = last.charPoint.y + lh;
            out.Add(
                ShapeKernel::DTBounds(basePoint.x, y - 0.75f * lh, basePoint.x, y + 0.25f * lh));
        }
    }
    // A margin of three screen pixels on each side, also applied to empty text.
    out.Inset(-3.0f * px, -3.0f * py);
}

// Bounds one mapped edge by halving it until each piece is nearly straight. Flatness is judged
// after the affine is applied, but the bounds collected are of the points before it, so the affine
// sets only how finely the edge is split.
void CTextPlacement::TransformedLinePictureBounds(const Utility::Vector2D& a, const Utility::Vector2D& b,
                                                  const ShapeKernel::DTFullTransform& t,
                                                  const ShapeKernel::DTAffine2D& affine,
                                                  ShapeKernel::DTBounds& out, int depth) {
    const Utility::Vector2D m{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
    Utility::Vector2D da, db, dm;
    t.TransformPoint(a, da);
    t.TransformPoint(b, db);
    t.TransformPoint(m, dm);
    Utility::Vector2D pa = da, pb = db, pm = dm;
    affine.Transform(pa);
    affine.Transform(pb);
    affine.Transform(pm);
    const Utility::Vector2D chord{(pa.x + pb.x) / 2.0f, (pa.y + pb.y) / 2.0f};
    // The comparison is negated so that a NaN distance counts as flat. Together with the test on
    // the midpoint this ends the recursion where the mapping gives no finite point.
    const bool flat = !(Distance(chord, pm) >= kFlatEnough) || !FinitePoint(pm);
    if (flat || depth >= kMaxEdgeSplits) {
        out.SetEmpty();
        if (FinitePoint(da)) AddPoint(out, da);
        if (FinitePoint(db)) AddPoint(out, db);
        return;
    }
    // The second half needs its own box, because a finished piece empties the box it is given and
    // would wipe out the first half.
    ShapeKernel::DTBounds second;
    TransformedLinePictureBounds(a, m, t, affine, out, depth + 1);
    TransformedLinePictureBounds(m, b, t, affine, second, depth + 1);
    out.Add(second);
}

void CTextPlacement::CalculateTextBoxBounds(ShapeKernel::DTBounds* out,
                                            const ShapeKernel::DTAffine2D& affine) {
    out->SetEmpty();
    ShapeKernel::DTBounds box;
    CalculatePlacementSpaceTextBounds(box);
    // Without a text object the placement is treated as uncurved. Mode 0 maps the whole box at
    // once, mode 2 maps it character by character, and other modes follow the four edges; only
    // those use the affine.
    const int mode = text != nullptr ? text->curveMode : 0;
    if (mode == 0) {
        TransformBounds(box, *out, basePoint);
        return;
    }
    if (mode == 2) {
        float px = 0.0f, py = 0.0f;
        OneScreenPixel(&px, &py);
        for (uint32_t i = 0; i < characters.size(); ++i) {
            if (characters[i]->code == CCharacter::kCarriageReturn) continue;
            ShapeKernel::DTBounds c, mapped;
            CharacterBox(i, c);
            c.Inset(-px, -py);
            TransformBounds(c, mapped, characters[i]->GetMiddlePoint());
            out->Add(mapped);
        }
        return;
    }
    ShapeKernel::DTFullTransform t;
    t.placement = this;
    t.reference = basePoint;
    Utility::Vector2D corners[5];
    box.GetPoints(corners[0], corners[1], corners[2], corners[3]);
    // The first corner is repeated so that the fourth edge closes the box.
    corners[4] = corners[0];
    for (int k = 0; k < 4; ++k) {
        ShapeKernel::DTBounds edge;
        TransformedLinePictureBounds(corners[k], corners[k + 1], t, affine, edge);
        out->Add(edge);
    }
}

void CTextPlacement::GetDisplayBounds(ShapeKernel::DTBounds* out) {
    ShapeKernel::DTBounds all;
    UnionOfCharacters(all);
    *out = all;
    DefocusOutsize(out, false);
    if (shadowRequested && !all.Null()) {
        // The shadow starts from the plain character bounds, not from the already outsized body,
        // so the body's defocus does not widen it too.
        ShapeKernel::DTBounds shadowed = all;
        shadowed.Translate(shadowOffset);
        DefocusOutsize(&shadowed, true);
        out->Add(shadowed);
    }
    ShapeKernel::DTBounds more;
    // The caret counts even while it is hidden or a range is selected. The same box is reused for
    // each part, as each calculation empties it first.
    CalculateCaretBounds(&more);
    out->Add(more);
    CalculateOriginBounds(&more);
    out->Add(more);
    ShapeKernel::DTAffine2D identity;
    identity.InitIdent();
    CalculateTextBoxBounds(&more, identity);
    // In mode 2 the text box is empty when there are no visible characters, so it is tested before
    // it is added.
    if (!more.Null()) out->Add(more);
}

// Tests a ray from p towards larger x against edge ab, giving 1 if y grows from a to b, -1 if it
// falls, and 0 for a miss, a level edge or a point on a sloping edge.
int CTextPlacement::FindCrossing(const Utility::Vector2D& p, const Utility::Vector2D& a, const Utility::Vector2D& b) {
    if (a.y == b.y) return 0;
    const Utility::Vector2D& hi = a.y > b.y ? a : b;
    const Utility::Vector2D& lo = a.y > b.y ? b : a;
    const int sign = a.y < b.y ? 1 : -1;
    if (p.x > a.x && p.x > b.x) return 0;
    // A point level with the upper end can count but one level with the lower end never does, so a
    // corner shared by two edges running the same way in y is counted once.
    if (p.y < lo.y || p.y > hi.y) return 0;
    if (p.x < a.x && p.x < b.x) return p.y == lo.y ? 0 : sign;
    // The sign tells the side of the edge. For an edge from (0, 0) to (10, 10), p = (2, 5) gives
    // 80 - 50 = 30, a crossing to its right; p = (8, 5) gives 20 - 50 = -30, none. Doubles keep
    // the small difference of large products.
    const double cross = (double(p.x) - hi.x) * (double(lo.y) - hi.y) - (double(p.y) - hi.y) * (double(lo.x) - hi.x);
    if (cross == 0.0 || p.y == lo.y) return 0;
    return cross > 0.0 ? sign : 0;
}

void CTextPlacement::PITBTransformedLine(const Utility::Vector2D& p, int& crossings, const Utility::Vector2D& a, const Utility::Vector2D& b,
                                         const ShapeKernel::DTFullTransform& t, int depth) {
    // AppendTransformedLine adds only the ends of pieces, so the mapped start goes in first to
    // give the first piece both its ends.
    std::vector<Utility::Vector2D> pieces(1);
    t.TransformPoint(a, pieces[0]);
    AppendTransformedLine(a, b, t, pieces, depth);
    for (size_t k = 1; k < pieces.size(); ++k) crossings += std::abs(FindCrossing(p, pieces[k - 1], pieces[k]));
}

void CTextPlacement::AppendTransformedLine(const Utility::Vector2D& a, const Utility::Vector2D& b,
                                           const ShapeKernel::DTFullTransform& t,
                                           std::vector<Utility::Vector2D>& out, int depth) {
    const Utility::Vector2D m{(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
    Utility::Vector2D ma, mb, mm;
    t.TransformPoint(a, ma);
    t.TransformPoint(b, mb);
    t.TransformPoint(m, mm);
    const Utility::Vector2D chord{(ma.x + mb.x) / 2.0f, (ma.y + mb.y) / 2.0f};
    // A mapping that places no finite midpoint cannot be split further.
    const bool flat = !(Distance(chord, mm) >= kFlatEnough) || !FinitePoint(mm);
    if (flat || depth >= kMaxEdgeSplits) {
        if (FinitePoint(mb)) out.push_back(mb);
        return;
    }
    // The first half goes before the second so that the points stay in order along the edge;
    // callers join neighbours into segments.
    AppendTransformedLine(a, m, t, out, depth + 1);
    AppendTransformedLine(m, b, t, out, depth + 1);
}

// The caller must pass a valid index. Both the outlines and the point test take their mode 2 boxes
// from here, so the box drawn and the box hit are the same, one screen pixel larger than the
// character.
bool CTextPlacement::RigidBoxCorners(uint32_t i, Utility::Vector2D corners[4]) {
    if (characters[i]->code == CCharacter::kCarriageReturn) return false;
    float px = 0.0f, py = 0.0f;
    OneScreenPixel(&px, &py);
    ShapeKernel::DTBounds box;
    CharacterBox(i, box);
    box.Inset(-px, -py);
    box.GetPoints(corners[0], corners[1], corners[2], corners[3]);
    const Utility::Vector2D reference = characters[i]->GetMiddlePoint();
    for (int k = 0; k < 4; ++k) corners[k] = MapPoint(corners[k], reference);
    return true;
}

void CTextPlacement::TextBoxOutlines(std::vector<std::vector<Utility::Vector2D>>& out) {
    out.clear();
    const int mode = text != nullptr ? text->curveMode : 0;
    if (mode == 2) {
        for (uint32_t i = 0; i < characters.size(); ++i) {
            Utility::Vector2D c[4];
            if (RigidBoxCorners(i, c)) out.emplace_back(c, c + 4);
        }
        return;
    }
    ShapeKernel::DTBounds box;
    CalculatePlacementSpaceTextBounds(box);
    Utility::Vector2D c[4];
    box.GetPoints(c[0], c[1], c[2], c[3]);
    std::vector<Utility::Vector2D>& outline = out.emplace_back();
    if (mode == 0) {
        for (const Utility::Vector2D& q : c) outline.push_back(MapPoint(q, basePoint));
        return;
    }
    ShapeKernel::DTFullTransform t;
    t.placement = this;
    t.reference = basePoint;
    // Each edge adds the pieces after its first corner, the last edge ending
    // where the first began.
    for (int k = 0; k < 4; ++k) AppendTransformedLine(c[k], c[(k + 1) % 4], t, outline);
}

// Even-odd test: the point is inside when the ray crosses the outline an odd number of times, so
// the direction of each crossing is dropped.
bool CTextPlacement::PointInsideTextBox(const Utility::Vector2D& p) {
    const int mode = text != nullptr ? text->curveMode : 0;
    int crossings = 0;
    if (mode == 2) {
        for (uint32_t i = 0; i < characters.size(); ++i) {
            Utility::Vector2D c[4];
            if (!RigidBoxCorners(i, c)) continue;
            for (int k = 0; k < 4; ++k) crossings += std::abs(FindCrossing(p, c[k], c[(k + 1) % 4]));
            // Returning on the first odd count means the count is even whenever the next box
            // starts, so it needs no reset between characters.
            if (crossings % 2 == 1) return true;
        }
        return false;
    }
    ShapeKernel::DTBounds box;
    CalculatePlacementSpaceTextBounds(box);
    Utility::Vector2D c[4];
    box.GetPoints(c[0], c[1], c[2], c[3]);
    if (mode == 0) {
        for (Utility::Vector2D& q : c) q = MapPoint(q, basePoint);
        for (int k = 0; k < 4; ++k) crossings += std::abs(FindCrossing(p, c[k], c[(k + 1) % 4]));
    } else {
        ShapeKernel::DTFullTransform t;
        t.placement = this;
        t.reference = basePoint;
        for (int k = 0; k < 4; ++k) PITBTransformedLine(p, crossings, c[k], c[(k + 1) % 4], t);
    }
    return crossings % 2 == 1;
}

// Moves the free end of the selection to i while dragAnchor stays put. With the anchor at 5 and
// the free end going from 8 to 3, the selection becomes 3 to 5.
void CTextPlacement::ExtendTo(uint32_t i) {
    if (i == dragMoving) return;
    ShapeKernel::DTBounds region;
    // The free end on the anchor means a caret is showing; its area is taken before the selection
    // changes, so that it gets erased.
    if (dragMoving == dragAnchor) CalculateCaretBounds(&region);
    ShapeKernel::DTBounds before;
    GetDisplayBounds(&before);
    if (i == dragAnchor) {
        selectionStart = selectionEnd = i;
        ApplyCaretRule();
        ShapeKernel::DTBounds caret;
        CalculateCaretBounds(&caret);
        region.Add(caret);
    } else {
        selectionStart = std::min(i, dragAnchor);
        selectionEnd = std::max(i, dragAnchor);
        ApplyCaretRule();
        caretVisible = true;
    }
    ShapeKernel::DTBounds range;
    // The span between the old and new free ends holds each character whose highlight changes:
    // from 8 to 3, characters 3 to 7.
    CharRangeBounds(std::min(i, dragMoving), std::max(i, dragMoving), &range);
    region.Add(range);
    ShapeKernel::DTBounds after;
    GetDisplayBounds(&after);
    region.Add(before);
    region.Add(after);
    Redraw(region);
    dragMoving = i;
}

bool CTextPlacement::SelectionDown(const Utility::Vector2D& p, bool shift, uint32_t now, uint32_t doubleTicks) {
    if (!PointInsideTextBox(p)) return false;
    dragging = true;
    dragWords = false;
    ShapeKernel::DTBounds before;
    // What is highlighted now has to be measured before the selection changes, so that the redraw
    // at the end covers old and new alike.
    if (selectionStart == selectionEnd)
        CalculateCaretBounds(&before);
    else
        CharRangeBounds(selectionStart, selectionEnd, &before);
    if (shift) {
        const uint32_t i = FindInsertionPoint(p);
        const int s = int(selectionStart), e = int(selectionEnd), ii = int(i);
        // A shift-click moves the nearer end, and the start on a tie. With 4 to 10 selected, 9 or
        // 12 moves the end, while 2, 6 or 7 moves the start.
        const bool end_moves = ii > e || (s <= ii && ii <= e && std::abs(e - ii) < std::abs(s - ii));
        dragMoving = end_moves ? selectionEnd : selectionStart;
        dragAnchor = end_moves ? selectionStart : selectionEnd;
        ExtendTo(i);
        return true;
    }
    // Compared with the previous click before lastClickPoint is overwritten below; the pointer may
    // stray up to 3 units on each axis.
    const bool double_click = now < lastClickTime + doubleTicks && std::fabs(p.x - lastClickPoint.x) <= 3.0f &&
                              std::fabs(p.y - lastClickPoint.y) <= 3.0f;
    lastClickPoint = p;
    const uint32_t i = FindInsertionPoint(p);
    if (!double_click) {
        lastClickTime = now;
        SetCaretPos(i);
        dragMoving = dragAnchor = i;
    } else {
        // Clearing the time keeps a third quick click from pairing with this one, once the clock
        // has passed doubleTicks.
        lastClickTime = 0;
        dragWords = true;
        WordSearch(i, wordStart, wordEnd);
        lastWordIndex = i;
        selectionStart = wordStart;
        selectionEnd = wordEnd;
        ApplyCaretRule();
    }
    ShapeKernel::DTBounds now_bounds;
    if (selectionStart == selectionEnd)
        CalculateCaretBounds(&now_bounds);
    else
        CharRangeBounds(selectionStart, selectionEnd, &now_bounds);
    before.Add(now_bounds);
    Redraw(before);
    return true;
}

// The point is not tested against the text box, so a drag begun inside carries on outside it.
void CTextPlacement::SelectionDrag(const Utility::Vector2D& p) {
    if (!dragging) return;
    const uint32_t i = FindInsertionPoint(p);
    if (!dragWords) {
        ExtendTo(i);
        return;
    }
    if (i == lastWordIndex) return;
    lastWordIndex = i;
    uint32_t s = 0, e = 0;
    WordSearch(i, s, e);
    // The double-clicked word stays selected whichever way the drag goes. With that word at 4 to
    // 9, a pointer over 12 to 15 selects 4 to 15, and one over 0 to 3 selects 0 to 9.
    const uint32_t start = std::min(s, wordStart), end = std::max(e, wordEnd);
    if (start == selectionStart && end == selectionEnd) return;
    ShapeKernel::DTBounds region;
    // Spans the old and new selections, so it must be worked out before the two fields are
    // overwritten.
    CharRangeBounds(std::min(start, selectionStart), std::max(end, selectionEnd), &region);
    selectionStart = start;
    selectionEnd = end;
    ApplyCaretRule();
    Redraw(region);
}

void CTextPlacement::SelectionUp(uint32_t now) {
    if (!dragging) return;
    dragging = false;
    // A selected range has no blinking caret to restart, so only an empty selection goes on to
    // light the caret.
    if (selectionStart != selectionEnd) return;
    blinkDeadline = now + kCaretBlinkTicks;
    caretVisible = true;
    ShapeKernel::DTBounds caret;
    CalculateCaretBounds(&caret);
    Redraw(caret);
}

// Recolours the existing characters and keeps the colour in bodyColor, even when the text is
// empty. No redraw is requested here.
void CTextPlacement::ColorChange(CPixel pixel) {
    for (const auto& c : characters) c->SetColor(pixel);
    bodyColor = pixel;
}

} // namespace Zantiq::Orvella::Text
