// The text object: construction, the parameter setters and resets, fonts,
// rebuilding the characters from the text, the origin and shadow offset, the
// owner layer's bounds and the redraws they ask for.
#include "text/text_object.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "picture/canvas.h"
#include "picture/media_neighbour.h"
#include "picture/picture.h"
#include "platform/font/kvo_font.h"
#include "resources/alerts.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/outline_font_list.h"
#include "text/text_host.h"
#include "text/text_placement.h"
#include "text/text_ranges.h"
#include "utility/memory_savers.h"

namespace Zantiq::Orvella::Text {

namespace {

// Keeps a text layer's parameters in step with the placement that lays out and draws its
// characters. A setter brings the value into its range, stores it in the text object and passes it
// on to the placement or curve, so the two hold the same setting. A new text takes a longer way:
// its characters are rebuilt, then the layer's bounds are measured again and the old and new areas
// redrawn. The parameter setters do not call RedrawFloater themselves; that is left to whoever
// changes the text. Nearly everything here uses the placement without a test, so it must have been
// made first.
constexpr float kTolerance = 0.005f;

// Steps of up to 0.005 count as no change: from an opacity of 0.5, 0.504 is ignored and 0.51 is
// taken. The comparison is with the value last stored, so a slow drag still gets through once its
// small steps add up.
bool Differs(float a, float b) {
    return std::fabs(a - b) > kTolerance;
}

// What a setter keeps of a value: the nearest within its range. False for
// no number, which changes nothing.
bool Held(float& v, const TextRange& range) {
    if (std::isnan(v)) return false;
    // The caller's own variable is overwritten, so the setters store and pass on the value within
    // the range, not the one asked for.
    v = range.Nearest(v);
    return true;
}

// A point within the document coordinates; a coordinate that is no number
// keeps the one of `otherwise`.
void Held(Utility::Vector2D& p, const Utility::Vector2D& otherwise) {
    p.x = std::isnan(p.x) ? otherwise.x : TextRanges::kFixed.Nearest(p.x);
    p.y = std::isnan(p.y) ? otherwise.y : TextRanges::kFixed.Nearest(p.y);
}

// A refused placement call is reported; the text keeps its value.
void Refused(bool accepted) {
    if (!accepted) stop_alert(2);
}

} // namespace

ShapeKernel::CFontList* ITextHost::font_list() {
    return ShapeKernel::the_font_list();
}

// Null when there is no font list. A text may therefore start without a font, which SetFontFields
// and GetFontName allow for.
ShapeKernel::CFont* ITextHost::default_font() {
    ShapeKernel::CFontList* list = font_list();
    return list ? list->LoadFont(TKvoStringUTF8(TFontList::kFallbackFontName)) : nullptr;
}

// The order matters: the font and colour are needed to make the placement, and everything after
// that works on the placement. The scaling comes after the pixel size, which it reads.
CText::CText(Picture::text_cruiser* owner_, Picture::canvas* c, Picture::CanvasTransforms* transforms_)
    : owner(owner_), ownerCanvas(c), transforms(transforms_) {
    ITextHost& host = TextHost::get();
    // Deliberately not a real choice: ResetJustification below returns early when it finds 0, and
    // the placement would then keep the 1 that CreateTextPlacement gave it.
    justification = 3;
    curveMode = 0;
    font = host.default_font();
    color = host.current_color();
    shadowColor = 0;
    // The placement may be null here, or present with its justification refused; the destructor
    // copes with both. Other methods would use it untested, so `failed` has to be looked at before
    // the object is used.
    if (!CreateTextPlacement(color, curve)) {
        failed = true;
        return;
    }
    placement->SetShadowColor(shadowColor);
    curve.owner = this;
    fontStyle = 0;
    ResetJustification();
    if (ShapeKernel::CFont* current = host.current_text_font(); current && current != font) {
        SetFontFields(current);
        placement->SetFont(current);
    }
    ResetPosition();
    pointSize = TextRanges::NearestPointSize(host.current_point_size());
    pixelSize = pointSize * SizeFactor();
    UpdateScaling();
    // Fields and placement are both set by hand. ResetShadowPosition compares only the fields, so
    // once they hold 4 it would return without telling the placement.
    shadowOffsetH = shadowOffsetV = 4;
    placement->SetShadowOffset(Utility::Vector2D{4.0f, 4.0f});
    placement->TransformUpdate();
}

// The text owns its placement. It is null when construction ran out of memory.
CText::~CText() {
    if (placement) {
        placement->Dispose();
        delete placement;
        placement = nullptr;
    }
}

bool CText::CreateTextPlacement(CPixel& colour, ShapeKernel::DTCurveTransformation& curve_) {
    placement = new (std::nothrow) CTextPlacement(this, font, colour, curve_);
    // One more try, made only when DSMFreeMemory answers that it could help.
    if (!placement && Utility::DSMFreeMemory())
        placement = new (std::nothrow) CTextPlacement(this, font, colour, curve_);
    if (!placement) return false;
    placement->basePoint = Utility::Vector2D{0.0f, 0.0f};
    // A refusal leaves the placement in its field, where the destructor finds and frees it.
    if (!placement->SetVJust(2) || !placement->SetHJust(1)) return false;
    TextHost::get().start_caret_blink(placement);
    return true;
}

bool CText::Empty() const {
    return placement->Empty();
}

void CText::TotalUpdate() {
    placement->TransformUpdate();
    placement->UpdateProperties();
    TextHost::get().start_caret_blink(placement);
}

// Pixels for one point at the document's resolution, with 72 used when there is no canvas or no
// resolution. At 72 the factor is about 0.681, so 24 points give about 16.3 pixels; at 300 it is
// about 2.837, giving about 68.1. pixelSize stores the product, so it has to be set again after
// the resolution changes.
float CText::SizeFactor() const {
    const float resolution =
        ownerCanvas && ownerCanvas->resolution > 0.0f ? ownerCanvas->resolution : 72.0f;
    return resolution / 72.27f * 2.05f / 3.0f;
}

// ---- text and font

bool CText::ChangeText(const TKvoStringUTF8& s) {
    if (s == text) return false;
    // `text` is the text asked for and `placedText` the one the characters were last built from.
    // ChangeTextReally works on the difference between them, so this must be stored first.
    text = s;
    ChangeTextReally();
    return true;
}

// Makes one new character for each position of the text, all with the text's current font and
// colour. A font or colour given to a single character is lost here.
void CText::RebuildCharacters() {
    auto& characters = placement->characters;
    characters.clear();
    const unsigned long n = text.Length();
    for (unsigned long i = 0; i < n; ++i) {
        auto c = std::make_unique<CCharacter>(placement);
        c->code = text.GetChar(i);
        c->SetFont(font);
        c->SetColor(color);
        characters.push_back(std::move(c));
    }
    // The selection collapses to a caret after the last character, 3 and 3 for a text of three.
    // Old positions could lie past the end of a shorter text.
    placement->selectionStart = placement->selectionEnd = uint32_t(characters.size());
    placement->UpdateProperties();
    placement->TransformUpdate();
}

bool CText::ChangeTextReally() {
    if (text == placedText) return false;
    ShapeKernel::DTBounds old;
    // Measured before the rebuild, since afterwards nothing tells how far the old characters
    // reached.
    GetDisplayBounds(&old);
    RebuildCharacters();
    placedText = text;
    RedrawFloater();
    ShapeKernel::DTBounds now;
    GetDisplayBounds(&now);
    // The redrawn area joins old and new bounds, so a text that became shorter also clears the
    // place it no longer covers.
    old.Add(now);
    DrawBounds(old);
    return true;
}

void CText::GetFontName(TKvoStringUTF8& out) const {
    out = font && font->PlatformFont() ? font->PlatformFont()->Name() : TKvoStringUTF8();
}

// Sets the text's own fields only; the caller also has to hand the font to the placement. A null
// font or one without a platform face gives style 0.
void CText::SetFontFields(ShapeKernel::CFont* f) {
    font = f;
    fontStyle = uint8_t(f && f->PlatformFont() ? f->PlatformFont()->GetFontStyle() & 0xFF : 0);
}

// Answers 1 for a font taken, 0 for the font already in use, and -1 for a null font or one the
// placement refuses.
int CText::ChangeFont(ShapeKernel::CFont* f) {
    if (!f) return -1;
    if (f == font) return 0;
    SetFontFields(f);
    return placement->SetFont(f) ? 1 : -1;
}

ShapeKernel::CFont* find_text_font(const TKvoStringUTF8& name) {
    ShapeKernel::CFontList* list = TextHost::get().font_list();
    ShapeKernel::CFont* found = list ? list->LoadFont(name) : nullptr;
    // The list answers a missing name with its fallback face: that is not the font asked for.
    const TKvoFont* face = found ? found->PlatformFont() : nullptr;
    // Either the face's name or its PostScript name may match, in any letter case, because callers
    // may hold one or the other.
    if (!face || !(face->Name().IsEqualNotCaseSensitive(name) ||
                   face->PostscriptName().IsEqualNotCaseSensitive(name)))
        return nullptr;
    return found;
}

// Answers 1 when the named font is in use, also if it already was, 0 when the default font stands
// in for it, and -1 when neither could be set. ChangeFont's 0 is no failure, hence the tests for
// less than zero.
int CText::TryToChangeFont(const TKvoStringUTF8& name) {
    ShapeKernel::CFont* found = find_text_font(name);
    if (found) return ChangeFont(found) < 0 ? -1 : 1;
    ShapeKernel::CFont* fallback = TextHost::get().default_font();
    return ChangeFont(fallback) < 0 ? -1 : 0;
}

void CText::SetDefaultFont() {
    ShapeKernel::CFont* f = TextHost::get().current_text_font();
    if (f && f != font) {
        SetFontFields(f);
        placement->SetFont(f);
    }
}

// Changes the two size numbers only. UpdateScaling has to follow before the placement shows the
// new size.
void CText::SetDefaultPointSize() {
    pointSize = TextRanges::NearestPointSize(TextHost::get().current_point_size());
    pixelSize = pointSize * SizeFactor();
}

// ---- scaling and blur

void CText::UpdateScaling() {
    // The ratio shares the pixel size between two scales, and the larger one becomes the common
    // scale with the other as a fraction of it. With pixelSize 24 and ratio 0.5 both are 1 and
    // both factors are 1. With ratio 0.25, w is 1.5 and h is 0.5, so scale is 1.5 and
    // scale_horizontal 0.333.
    const float w = pixelSize * (1.0f - ratio) / 12.0f;
    const float h = pixelSize * ratio / 12.0f;
    ShapeKernel::DTMasterAffine2D& m = placement->master;
    if (w > h) {
        m.scale_horizontal = double(h / w), m.scale_vertical = 1.0, m.scale = double(w);
    } else {
        m.scale_horizontal = 1.0, m.scale_vertical = double(w / h), m.scale = double(h);
    }
    // The angle goes either to the curve or to the master transformation. In a curve mode the
    // master's angle is set to zero, or the text would be turned twice.
    if (curveMode != 0) {
        m.angle = 0.0;
        curve.SetRotationAngle(angle);
    } else {
        m.angle = double(angle);
    }
    m.slant = double(slant);
    // The master was written through a reference, so the placement has to be told that what it
    // worked out from the old values no longer holds.
    placement->MasterChanged();
    placement->InvalidateCharacterBounds();
    placement->TransformUpdate();
}

// One amount serves both kinds of blur, and the kind not chosen is set to zero so that they never
// add up. Changing the method with an amount of 5 moves the 5 from one to the other. A direction
// set while the method is 0 is kept in its field and passed on when the method changes.
void CText::UpdateBlur() {
    if (blurMethod != 0) {
        placement->SetFocus(0.0f);
        placement->SetMBAmount(blurAmount);
        placement->SetMBAngle(motionDirection);
    } else {
        placement->SetMBAmount(0.0f);
        placement->SetFocus(blurAmount);
    }
}

// The same exchange as in UpdateBlur, with the shadow's own method, amount and direction.
void CText::UpdateShadowBlur() {
    if (shadowBlurMethod != 0) {
        placement->SetShadowFocus(0.0f);
        placement->SetShadowMBAmount(shadowBlurAmount);
        placement->SetShadowMBAngle(shadowMotionDirection);
    } else {
        placement->SetShadowMBAmount(0.0f);
        placement->SetShadowFocus(shadowBlurAmount);
    }
}

// ---- setters

bool CText::SetPointSize(float size) {
    // Tested before the clamping and before any field is written, so a size that is no number
    // leaves the text as it was.
    if (std::isnan(size)) return false;
    size = TextRanges::NearestPointSize(size);
    pointSize = size;
    pixelSize = size * SizeFactor();
    UpdateScaling();
    return true;
}

bool CText::SetPixelSize(float size) {
    if (std::isnan(size)) return false;
    pointSize = size / SizeFactor();
    // A size within the point range keeps exactly the pixels asked for, without rounding through
    // points and back. Only outside it are the pixels worked out again from the nearest allowed
    // point size.
    if (!TextRanges::HoldsPointSize(pointSize)) {
        pointSize = TextRanges::NearestPointSize(pointSize);
        size = pointSize * SizeFactor();
    }
    pixelSize = size;
    UpdateScaling();
    return true;
}

// True means that the value was a number, not that it differs from the old one; the same goes for
// angle, slant, tracking and leading. Callers that want to know about a change must compare for
// themselves.
bool CText::SetRatio(float r) {
    if (!Held(r, TextRanges::kFixed)) return false;
    ratio = r;
    UpdateScaling();
    return true;
}

bool CText::SetAngle(float a) {
    if (!Held(a, TextRanges::kFixed)) return false;
    angle = a;
    // UpdateScaling is what hands the angle on. When UseRotation answers false the angle is only
    // stored, and the next UpdateScaling picks it up.
    if (UseRotation()) UpdateScaling();
    return true;
}

bool CText::SetSlant(float s) {
    if (!Held(s, TextRanges::kFixed)) return false;
    slant = s;
    UpdateScaling();
    return true;
}

bool CText::SetTracking(float t) {
    if (!Held(t, TextRanges::kTracking)) return false;
    tracking = t;
    Refused(placement->SetTracking(t));
    placement->TransformUpdate();
    return true;
}

bool CText::SetLeading(float l) {
    if (!Held(l, TextRanges::kFixed)) return false;
    leading = l;
    Refused(placement->SetLeading(l));
    placement->TransformUpdate();
    return true;
}

void CText::ApplyHJust() {
    // Values other than 0 and 1 all become 2. ResetTextOffset uses the same mapping, and the two
    // must stay alike.
    Refused(placement->SetHJust(int8_t(justification == 0 ? 0 : justification == 1 ? 1 : 2)));
    placement->TransformUpdate();
}

bool CText::SetJustification(JustToolItems j) {
    if (j == justification) return false;
    justification = j;
    ApplyHJust();
    return true;
}

bool CText::SetOpacity(float o) {
    // Clamping comes before the comparison, so asking for more than the limit while already at it
    // answers false and causes no update.
    if (!Held(o, TextRanges::kOpacity) || !Differs(o, opacity)) return false;
    opacity = o;
    placement->SetOpacity(o);
    placement->TransformUpdate();
    return true;
}

bool CText::SetCompositeMethod(int16_t method) {
    if (method == compositeMethod) return false;
    compositeMethod = method;
    placement->SetCompositeMethod(method);
    placement->TransformUpdate();
    return true;
}

bool CText::SetBlurAmplitude(float a) {
    if (!Held(a, TextRanges::kBlur) || !Differs(a, blurAmount)) return false;
    blurAmount = a;
    UpdateBlur();
    return true;
}

bool CText::SetMotionDirection(float d) {
    if (!Held(d, TextRanges::kFixed) || !Differs(d, motionDirection)) return false;
    motionDirection = d;
    UpdateBlur();
    return true;
}

bool CText::SetBlurMethod(BlurMethodItems m) {
    if (m == blurMethod) return false;
    blurMethod = m;
    UpdateBlur();
    return true;
}

// Only the field changes; the placement is not told.
bool CText::SetColorMethod(FillMethodItems m) {
    if (m == colorMethod) return false;
    colorMethod = m;
    return true;
}

// Method 0 asks for no shadow, 1 for one outside the text, and other values for a shadow that is
// not outside. The flags are written directly into the placement, so its shadow has to be reset
// and its drawing invalidated afterwards.
void CText::ApplyShadowFlags() {
    placement->shadowRequested = shadowMethod != 0;
    placement->shadowOutside = shadowMethod == 1;
    placement->ResetShadow();
    placement->Invalidate();
}

bool CText::SetShadowMethod(ShadowToolItems m) {
    if (m == shadowMethod) return false;
    shadowMethod = m;
    ApplyShadowFlags();
    return true;
}

bool CText::SetShadowOpacity(float o) {
    if (!Held(o, TextRanges::kOpacity) || !Differs(o, shadowOpacity)) return false;
    shadowOpacity = o;
    placement->SetShadowOpacity(o);
    placement->TransformUpdate();
    return true;
}

bool CText::SetShadowCompositeMethod(int16_t method) {
    if (method == shadowCompositeMethod) return false;
    shadowCompositeMethod = method;
    placement->SetShadowCompositeMethod(method);
    placement->TransformUpdate();
    return true;
}

bool CText::SetShadowBlurAmplitude(float a) {
    if (!Held(a, TextRanges::kBlur) || !Differs(a, shadowBlurAmount)) return false;
    shadowBlurAmount = a;
    UpdateShadowBlur();
    return true;
}

bool CText::SetShadowMotionDirection(float d) {
    if (!Held(d, TextRanges::kFixed) || !Differs(d, shadowMotionDirection)) return false;
    shadowMotionDirection = d;
    UpdateShadowBlur();
    return true;
}

bool CText::SetShadowBlurMethod(BlurMethodItems m) {
    if (m == shadowBlurMethod) return false;
    shadowBlurMethod = m;
    UpdateShadowBlur();
    return true;
}

bool CText::SetShadowColorMethod(FillMethodItems m) {
    if (m == shadowColorMethod) return false;
    shadowColorMethod = m;
    return true;
}

// ---- resets

bool CText::ResetPosition() {
    // Without an owner layer there are no bounds to centre in, and the text stays where it is.
    if (!owner) return false;
    const Rect& r = owner->bounds;
    const int cx = (int(r.left) + int(r.right)) / 2, cy = (int(r.top) + int(r.bottom)) / 2;
    Utility::Vector2D origin;
    curve.Transform(Utility::Vector2D{0.0f, 0.0f}, origin, Utility::Vector2D{0.0f, 0.0f});
    const int px = int(origin.x), py = int(origin.y);
    // Both points are compared in whole pixels, so a difference within the same pixel moves
    // nothing.
    if (cx == px && cy == py) return false;
    Utility::Vector2D centre;
    curve.GetCenter(centre);
    // MoveOriginTo sets the curve's centre, which need not be where the curve puts (0, 0), so the
    // centre is shifted by the distance still missing. With a layer centre at 200, an origin at
    // 150 and a curve centre at 160, the new centre is 210. Point takes v before h, so the y value
    // comes first.
    MoveOriginTo(Point{int16_t(int(centre.y) + (cy - py)), int16_t(int(centre.x) + (cx - px))});
    return true;
}

bool CText::ResetShadowPosition() {
    if (shadowOffsetH == 4 && shadowOffsetV == 4) return false;
    shadowOffsetH = shadowOffsetV = 4;
    placement->SetShadowOffset(Utility::Vector2D{4.0f, 4.0f});
    placement->TransformUpdate();
    return true;
}

bool CText::ResetFont() {
    ShapeKernel::CFont* f = TextHost::get().current_text_font();
    if (!f || f == font) return false;
    SetFontFields(f);
    placement->SetFont(f);
    return true;
}

// Answers true even when the size was 24 already, because SetPointSize makes no comparison.
bool CText::ResetSize() {
    return SetPointSize(24.0f);
}
// At 0.5 the two scales in UpdateScaling are equal and neither direction is narrowed.
bool CText::ResetRatio() {
    return SetRatio(0.5f);
}
bool CText::ResetAngle() {
    return SetAngle(0.0f);
}
bool CText::ResetSlant() {
    return SetSlant(0.0f);
}
bool CText::ResetTracking() {
    return SetTracking(0.0f);
}
bool CText::ResetLeading() {
    return SetLeading(1.0f);
}

bool CText::ResetJustification() {
    if (justification == 0) return false;
    justification = 0;
    ApplyHJust();
    return true;
}

bool CText::ResetOpacity() {
    return SetOpacity(1.0f);
}
bool CText::ResetAmount() {
    return SetBlurAmplitude(0.0f);
}
bool CText::ResetDirection() {
    return SetMotionDirection(0.0f);
}
bool CText::ResetBlurMethod() {
    return SetBlurMethod(0);
}
bool CText::ResetColor() {
    return SetColorMethod(0);
}
bool CText::ResetShadowOpacity() {
    return SetShadowOpacity(1.0f);
}
bool CText::ResetShadowAmount() {
    return SetShadowBlurAmplitude(0.0f);
}
bool CText::ResetShadowDirection() {
    return SetShadowMotionDirection(0.0f);
}
bool CText::ResetShadowBlurMethod() {
    return SetShadowBlurMethod(0);
}

bool CText::ResetShadowColor() {
    if (shadowColorMethod == 0 && shadowColor.value == 0) return false;
    shadowColorMethod = 0;
    shadowColor = 0;
    return true;
}

// The place along the curve is put back by giving the curve its justification again, and comparing
// the position before and after tells whether anything moved.
bool CText::ResetTextOffset() {
    const float before = curve.TextPosition();
    curve.SetJustification(int8_t(justification == 0 ? 0 : justification == 1 ? 1 : 2));
    return curve.TextPosition() != before;
}

// ---- position and shadow offset

void CText::GetCenter(Point& out) const {
    Utility::Vector2D origin;
    curve.Transform(Utility::Vector2D{0.0f, 0.0f}, origin, Utility::Vector2D{0.0f, 0.0f});
    // Brought into the document range before the cast, so that it fits 16 bits. The floor sends
    // -0.5 to -1, where a plain cast would give 0 and make the two pixels around zero one.
    out.h = int16_t(std::floor(TextRanges::InDocument(origin.x)));
    out.v = int16_t(std::floor(TextRanges::InDocument(origin.y)));
}

void CText::GetCenter(Utility::Vector2D& out) const {
    placement->GetCenter(out);
}

// Keeps fractions, unlike MoveOriginTo, so undo can put a text back exactly after unpacking a
// record that holds whole pixels. A coordinate that is no number keeps its present value.
void CText::SetCenter(const Utility::Vector2D& asked) {
    Utility::Vector2D now, p = asked;
    placement->GetCenter(now);
    Held(p, now);
    placement->MoveBezier(p);
    placement->TransformUpdate();
}

void CText::MoveOriginTo(const Point& p) {
    // The placement's own position goes to zero first, leaving the curve's centre alone to say
    // where the text stands.
    placement->SetPosition(Utility::Vector2D{0.0f, 0.0f});
    placement->MoveBezier(p);
    placement->TransformUpdate();
}

void CText::SetPosition(const Point& p) {
    MoveOriginTo(p);
}

bool CText::MovePosition(const Point& delta) {
    // Returning here also protects a text that is not moved: the whole-pixel cast below would turn
    // a centre of 10.7 into 10.
    if (delta.h == 0 && delta.v == 0) return false;
    Utility::Vector2D c;
    curve.GetCenter(c);
    MoveOriginTo(Point{int16_t(int(c.y + float(delta.v))), int16_t(int(c.x + float(delta.h)))});
    return true;
}

// Turns a centre measured from the layer's corner into one measured from the document's: 12.5 in a
// layer whose left edge is 40 becomes 52.5. RemoveFloaterPosition undoes it only while the layer's
// left and top are unchanged between the two calls.
void CText::AddFloaterPosition() {
    if (!owner) return;
    Utility::Vector2D c;
    curve.GetCenter(c);
    curve.MoveBezier(Utility::Vector2D{c.x + float(owner->bounds.left), c.y + float(owner->bounds.top)});
}

void CText::RemoveFloaterPosition() {
    if (!owner) return;
    Utility::Vector2D c;
    curve.GetCenter(c);
    curve.MoveBezier(Utility::Vector2D{c.x - float(owner->bounds.left), c.y - float(owner->bounds.top)});
}

void CText::GetShadowOffset(Utility::Vector2D& out) const {
    placement->GetShadowOffset(out);
}

// Gives the placement an offset with fractions. The whole-pixel fields are left to
// SetShadowPosition and MoveShadowPosition, and the TransformUpdate to the caller.
void CText::SetShadowOffset(const Utility::Vector2D& asked) {
    Utility::Vector2D now, p = asked;
    placement->GetShadowOffset(now);
    Held(p, now);
    placement->SetShadowOffset(p);
}

void CText::SetShadowPosition(const Point& p) {
    shadowOffsetV = p.v;
    shadowOffsetH = p.h;
    placement->SetShadowOffset(Utility::Vector2D{float(p.h), float(p.v)});
    placement->TransformUpdate();
}

bool CText::MoveShadowPosition(const Point& delta) {
    if (delta.h == 0 && delta.v == 0) return false;
    // A drag past the 16-bit offsets stops at their end instead of wrapping.
    const auto moved = [](int16_t at, int16_t by) {
        return int16_t(TextRanges::kDocument16.Nearest(float(int(at) + int(by))));
    };
    shadowOffsetH = moved(shadowOffsetH, delta.h);
    shadowOffsetV = moved(shadowOffsetV, delta.v);
    placement->SetShadowOffset(Utility::Vector2D{float(shadowOffsetH), float(shadowOffsetV)});
    placement->TransformUpdate();
    return true;
}

// ---- bounds and colours

void CText::GetTextDisplayBounds(ShapeKernel::DTBounds& out) const {
    placement->GetTextDisplayBounds(out);
}

void CText::GetShadowDisplayBounds(ShapeKernel::DTBounds& out) const {
    placement->GetShadowDisplayBounds(out);
}

void CText::GetDisplayBounds(ShapeKernel::DTBounds* out) const {
    placement->GetTextDisplayBounds(*out);
    // The shadow widens the bounds only when the body has some, so a text with null body bounds
    // answers null even with its shadow on.
    if (placement->shadowOn && !out->Null()) {
        ShapeKernel::DTBounds shadow;
        placement->GetShadowDisplayBounds(shadow);
        out->Add(shadow);
    }
}

unsigned CText::GetCharCount() const {
    return unsigned(placement->characters.size());
}

// The colour lives in three places: the field for characters built later, the placement's body
// colour, and the characters that already exist.
void CText::ColorChange(CPixel c) {
    color = c;
    placement->bodyColor = c;
    for (const auto& ch : placement->characters)
        ch->SetColor(c);
}

void CText::ShadowColorChange(CPixel c) {
    shadowColor = c;
    placement->SetShadowColor(c);
}

// ---- the owner layer and redraws

void CText::UpdateFloaterBounds() {
    if (!owner) return;
    owner->cache_dirty = true;
    TextHost::get().thumbnails_dirty(owner);
    ShapeKernel::DTBounds b;
    GetDisplayBounds(&b);
    // An empty text keeps the layer's last bounds, so the area it used to cover can still be
    // redrawn. The cache and thumbnail marks above are set even then.
    if (b.Null()) return;
    Utility::CRect r;
    b.ConvertToRect(r);
    // One spare pixel on each side: a text from 10 to 50 gives a layer from 9 to 51. The layer's h
    // and v must follow its left and top corner.
    owner->bounds =
        Rect{int16_t(r.top - 1), int16_t(r.left - 1), int16_t(r.bottom + 1), int16_t(r.right + 1)};
    owner->h = owner->bounds.left;
    owner->v = owner->bounds.top;
}

// Invalidates twice because the bounds change in between: first the area the layer leaves, then
// the one it now covers.
void CText::RedrawFloater() {
    ITextHost& host = TextHost::get();
    host.invalidate_layer(ownerCanvas, owner);
    UpdateFloaterBounds();
    host.invalidate_layer(ownerCanvas, owner);
}

void CText::RedrawCompletelyFloater() {
    ITextHost& host = TextHost::get();
    host.invalidate_layer(ownerCanvas, owner);
    // The placement is brought up to date before UpdateFloaterBounds measures it, or the layer
    // would get bounds from the old transformation.
    placement->TransformUpdate();
    placement->InvalidateCharacterBounds();
    host.invalidate_layer(ownerCanvas, owner);
    UpdateFloaterBounds();
    host.invalidate_layer(ownerCanvas, owner);
}

void CText::DrawBounds(const ShapeKernel::DTBounds& area) {
    if (area.Null() || !ownerCanvas) return;
    Utility::CRect r;
    area.ConvertToRect(r);
    // Clipped to the canvas while still in 32 bits, before the casts to 16 bits below. An area
    // wholly outside the canvas ends up with left at or past right, or top at or past bottom, and
    // is dropped.
    r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
    r.right = std::min(r.right, int32_t(ownerCanvas->width));
    r.bottom = std::min(r.bottom, int32_t(ownerCanvas->height));
    if (r.left >= r.right || r.top >= r.bottom) return;
    TextHost::get().draw_picture(
        ownerCanvas, Rect{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)});
}

// ---- copying parameters

bool CText::Clone(const CText& other) {
    colorMethod = other.colorMethod;
    shadowColorMethod = other.shadowColorMethod;
    recordFlagA = other.recordFlagA;
    recordFlagB = other.recordFlagB;
    // Mode and colour are set ahead of the setters below: UpdateScaling reads the mode to decide
    // where the angle goes, and RebuildCharacters gives new characters the colour.
    curveMode = other.curveMode;
    color = other.color;
    shadowColor = other.shadowColor;
    if (!curve.Clone(other.curve)) return false;
    // The curve must name this text as its owner, not the one it was copied from.
    curve.owner = this;
    if (!owner) {
        owner = other.owner;
        placedText = other.placedText;
        font = other.font;
        fontStyle = other.fontStyle;
        pointSize = other.pointSize;
        pixelSize = other.pixelSize;
        ratio = other.ratio;
        angle = other.angle;
        slant = other.slant;
        tracking = other.tracking;
        leading = other.leading;
        justification = other.justification;
        opacity = other.opacity;
        blurAmount = other.blurAmount;
        motionDirection = other.motionDirection;
        blurMethod = other.blurMethod;
        shadowMethod = other.shadowMethod;
        shadowOpacity = other.shadowOpacity;
        shadowBlurAmount = other.shadowBlurAmount;
        shadowMotionDirection = other.shadowMotionDirection;
        shadowBlurMethod = other.shadowBlurMethod;
        shadowOffsetV = other.shadowOffsetV;
        shadowOffsetH = other.shadowOffsetH;
        return true;
    }
    // A false answer from here on does not undo the copying: the colours, mode and curve are
    // already the other's.
    if (!other.font) return false;
    // Stored directly and then passed to ChangeTextReally, which rebuilds only if the characters
    // show something else.
    if (other.placedText != text) {
        text = other.placedText;
        ChangeTextReally();
    }
    if (ChangeFont(other.font) < 0) return false;
    SetPointSize(other.pointSize);
    SetRatio(other.ratio);
    SetAngle(other.angle);
    SetSlant(other.slant);
    SetTracking(other.tracking);
    SetLeading(other.leading);
    SetJustification(other.justification);
    SetOpacity(other.opacity);
    SetBlurAmplitude(other.blurAmount);
    SetMotionDirection(other.motionDirection);
    SetBlurMethod(other.blurMethod);
    Utility::Vector2D c;
    other.curve.GetCenter(c);
    // The centre is cut to whole pixels here, 12.7 becoming 12, although the copied curve carried
    // the fraction.
    MoveOriginTo(Point{int16_t(int(c.y)), int16_t(int(c.x))});
    SetShadowMethod(other.shadowMethod);
    SetShadowOpacity(other.shadowOpacity);
    SetShadowBlurAmplitude(other.shadowBlurAmount);
    SetShadowMotionDirection(other.shadowMotionDirection);
    SetShadowBlurMethod(other.shadowBlurMethod);
    SetShadowPosition(Point{other.shadowOffsetV, other.shadowOffsetH});
    return true;
}

namespace {

// The picture model hands a dying text layer's text object back here.
class TextMediaState final : public Picture::ForwardingMediaState {
public:
    // The text's destructor disposes of its placement too, and deleting null does nothing.
    void delete_text(CText* t) override { delete t; }
};

} // namespace

void install_text_media_state() {
    // Static because it is handed over by reference and has to outlive this call.
    static TextMediaState state;
    Picture::ForwardingMediaState::install(state);
}

} // namespace Zantiq::Orvella::Text
