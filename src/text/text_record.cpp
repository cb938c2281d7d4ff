// The text layer record: every parameter of a text object in one big-endian
// block (the text, the font name, both colours, the baseline curve and the
// shadow), written and read back; and making, copying and moving text layers.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>

#include "picture/canvas.h"
#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "platform/font/kvo_font.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/text_encoding.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "shapekernel/color_pattern.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/outline_font_list.h"
#include "text/text_host.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "text/text_ranges.h"

namespace Zantiq::Orvella::Text {

namespace {

// The bytes every record must have before any field is read: ParseRecord refuses a shorter one, so
// its reads of the header and of the floats up to byte 63 need no check of their own.
constexpr size_t kVersion1FixedPart = 68;
// One zero byte, then the four bytes of the pixel value, as PutColour writes them.
constexpr size_t kColourBlock = 5;
// Two 16-bit composite methods and the two floats of the exact shadow offset: 2 + 2 + 4 + 4.
constexpr size_t kTail = 12;

void Put16(char* at, uint16_t v) {
    at[0] = char(v >> 8), at[1] = char(v);
}

void Put32(char* at, uint32_t v) {
    at[0] = char(v >> 24), at[1] = char(v >> 16), at[2] = char(v >> 8), at[3] = char(v);
}

// Writes the float's bit pattern unchanged, so GetFloat gives back exactly the same value, no
// number included.
void PutFloat(char* at, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    Put32(at, w);
}

// Reads through unsigned char so that a byte of 0x80 or more does not spread its sign into the
// other half. Signed fields are cast by the caller: FF FE gives 0xFFFE here and -2 as int16_t.
uint16_t Get16(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return uint16_t(b[0] << 8 | b[1]);
}

float GetFloat(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    const uint32_t w =
        uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Moves out past the block, so consecutive calls lay colours end to end; PackData_v11 counts two
// such blocks in the size it allocates.
void PutColour(char*& out, CPixel c) {
    out[0] = 0;
    Put32(out + 1, c.value);
    out += kColourBlock;
}

// Stored text is UTF-8 (decomposed); records written with system-encoded
// bytes are not valid UTF-8 and are read in that encoding.
TKvoStringUTF8 StoredString(const char* bytes, size_t count) {
    // The copy supplies the terminating zero that the conversions below rely on; in the record the
    // next field follows the string directly.
    const std::string raw(bytes, count);
    std::string composed;
    TKvoStringUTF8 out;
    if (KvoComposeUTF8(raw, composed))
        out.FromUTF8(composed.c_str());
    else
        out.Initialize(raw.c_str(), false);
    return out;
}

// The stored form of a string: UTF-8 decomposed (an accented letter as its
// base letter and combining mark); when that does not fit in limit bytes,
// the composed UTF-8 cut at the last whole character that fits, so that a
// long text keeps what it can. The reader composes either form again.
std::string StoredBytes(const TKvoStringUTF8& s, size_t limit) {
    // An é takes two bytes composed and three decomposed. With a limit of 5, "éé" is 6 bytes
    // decomposed and is kept whole in its 4 composed bytes; "ééé" is too long in both forms and is
    // cut to 4 bytes, not in the middle of the third letter.
    const std::string utf8 = s.GetUTF8();
    std::string decomposed;
    if (KvoDecomposeUTF8(utf8, false, decomposed) && decomposed.size() <= limit) return decomposed;
    return utf8.substr(0, Utf8PrefixLength(utf8, limit));
}

// The caller may pass no string when it does not want the reason. As this returns nothing, callers
// write "return Fail(...), false" to report and refuse in one statement.
void Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
}

std::string Number(double v) {
    // The stream's default keeps six significant digits, so the least point size, 1/65536, reads
    // 1.52588e-05 in a message.
    std::ostringstream out;
    out << v;
    return out.str();
}

// A length of the record outside the bytes a record holds for it.
std::string LengthBeyond(const char* what, int16_t length, int most) {
    return std::string("The text layer record gives a ") + what + " of " + std::to_string(length) + " bytes; a " +
           what + " holds 0 to " + std::to_string(most) + " bytes.";
}

// One float of the record and the range a text keeps it to (of its
// magnitude, when `eitherWay`).
struct Checked {
    const char* name;
    float value;
    TextRange range;
    // Set for the point size, which is negative in a mirrored text: -12 is checked as 12.
    bool eitherWay = false;
};

// False with the reason for the first value outside its range.
bool WithinRanges(std::initializer_list<Checked> values, std::string* error) {
    for (const Checked& c : values) {
        // Holds is false for no number, since both of its comparisons fail, so such a value is
        // refused here as well; the isnan test below only picks the wording.
        if (c.range.Holds(c.eitherWay ? std::fabs(c.value) : c.value)) continue;
        const std::string named = std::string("The text layer record's ") + c.name + " ";
        if (std::isnan(c.value))
            Fail(error, named + "is not a number.");
        else
            Fail(error, named + "is " + Number(c.value) + ", beyond " + Number(c.range.low) + " to " +
                            Number(c.range.high) + (c.eitherWay ? " either way." : "."));
        return false;
    }
    return true;
}

// Everything a record holds, read and checked before any of it is applied.
struct TextRecord {
    int16_t version = 0;
    bool layout1 = false;
    int16_t textLength = 0;
    int16_t fontLength = 0;
    bool sizeInPoints = false;
    float pointSize = 0.0f;
    float size = 0.0f, ratio = 0.0f, angle = 0.0f, slant = 0.0f, tracking = 0.0f, leading = 0.0f;
    float opacity = 0.0f, blurAmount = 0.0f, motionDirection = 0.0f;
    Point origin{0, 0};
    float shadowOpacity = 0.0f, shadowBlurAmount = 0.0f, shadowMotionDirection = 0.0f;
    int16_t shadowOffsetV = 0, shadowOffsetH = 0;
    bool flagA = false, flagB = false;
    uint8_t shadowMethod = 0, blurMethod = 0, shadowBlurMethod = 0, justification = 0;
    uint8_t colorMethod = 0, shadowColorMethod = 0;
    const char* textBytes = nullptr;
    const char* fontBytes = nullptr;
    CPixel color = 0, shadowColor = 0;
    uint8_t curveMode = 0;
    const char* curveBlock = nullptr;
    size_t curveBytes = 0;
    bool hasTail = false;
    int16_t compositeMethod = 0, shadowCompositeMethod = 0;
    Utility::Vector2D shadowOffset;
};

// Reads the record within its size bytes; false with the reason when a
// length, count or block runs past them, or a float lies outside the range
// the text keeps it to (the size in points, at `sizeFactor` pixels a point).
bool ParseRecord(const char* data, size_t size, bool curveFloatsNative, float sizeFactor, TextRecord& r,
                 std::string* error) {
    if (size < kVersion1FixedPart)
        return Fail(error, "The text layer record is shorter than its fixed part."), false;
    r.version = int16_t(Get16(data));
    // A version below 2 or above 10 is read in the short layout, with its flags packed into byte
    // 64 and with neither curve nor tail.
    r.layout1 = r.version < 2 || r.version > 10;
    const size_t fixed = r.layout1 ? kVersion1FixedPart : CText::kFixedPart;
    if (size < fixed)
        return Fail(error, "The text layer record is shorter than its fixed part."), false;
    r.textLength = int16_t(Get16(data + 4));
    r.fontLength = int16_t(Get16(data + 6));
    // Both lengths are proved non-negative here, before they are converted to size_t below; a
    // negative one would turn into a huge count there.
    if (r.textLength < 0 || r.textLength > CText::kMaxTextBytes)
        return Fail(error, LengthBeyond("text", r.textLength, CText::kMaxTextBytes)), false;
    if (r.fontLength < 0 || r.fontLength > CText::kMaxFontNameBytes)
        return Fail(error, LengthBeyond("font name", r.fontLength, CText::kMaxFontNameBytes)), false;
    // The order is the file order of the nine floats in bytes 8 to 43, and must match the array
    // that PackData_v11 writes.
    float* floats[] = {&r.size,    &r.ratio,   &r.angle,      &r.slant,          &r.tracking,
                       &r.leading, &r.opacity, &r.blurAmount, &r.motionDirection};
    for (int i = 0; i < 9; ++i)
        *floats[i] = GetFloat(data + 8 + 4 * i);
    // The vertical coordinate comes first, as in Point and in the record.
    r.origin = Point{int16_t(Get16(data + 44)), int16_t(Get16(data + 46))};
    r.shadowOpacity = GetFloat(data + 48);
    r.shadowBlurAmount = GetFloat(data + 52);
    r.shadowMotionDirection = GetFloat(data + 56);
    // Versions 1 and 2 store the size in pixels.
    r.sizeInPoints = r.version >= 3 && !r.layout1;
    // The range is one of points, so a size in pixels is converted before the check: at 2 pixels a
    // point, a stored 24 is checked as 12. The stored value stays in size for UnpackData_v11.
    r.pointSize = r.sizeInPoints ? r.size : r.size / sizeFactor;
    using namespace TextRanges;
    if (!WithinRanges({{"point size", r.pointSize, kPointSize, true},
                       {"ratio", r.ratio, kFixed},
                       {"angle", r.angle, kFixed},
                       {"slant", r.slant, kFixed},
                       {"tracking", r.tracking, kTracking},
                       {"leading", r.leading, kFixed},
                       {"opacity", r.opacity, kOpacity},
                       {"blur", r.blurAmount, kBlur},
                       {"blur direction", r.motionDirection, kFixed},
                       {"shadow opacity", r.shadowOpacity, kOpacity},
                       {"shadow blur", r.shadowBlurAmount, kBlur},
                       {"shadow blur direction", r.shadowMotionDirection, kFixed}},
                      error))
        return false;
    r.shadowOffsetV = int16_t(Get16(data + 60));
    r.shadowOffsetH = int16_t(Get16(data + 62));
    const auto byte = [&](size_t at) { return uint8_t(data[at]); };
    if (r.layout1) {
        // One bit for each setting: 0xA8, binary 10101000, gives blurMethod 1, flagA 1 and
        // shadowMethod 1, with flagB and shadowBlurMethod 0.
        const uint8_t flags = byte(64);
        r.flagA = (flags >> 5) & 1, r.flagB = (flags >> 4) & 1;
        r.blurMethod = (flags >> 7) & 1, r.shadowMethod = (flags >> 3) & 1,
        r.shadowBlurMethod = (flags >> 6) & 1;
        r.justification = byte(65) >> 6;
    } else {
        r.flagB = byte(69) != 0, r.shadowMethod = byte(70), r.blurMethod = byte(71);
        r.shadowBlurMethod = byte(72), r.flagA = byte(73) != 0, r.justification = byte(74);
    }
    // Byte 65 holds three fields in both layouts: 0x91, binary 10 010 001, is justification 2,
    // shadow colour method 2 and colour method 1. The longer layout takes its justification from
    // byte 74 instead.
    r.colorMethod = byte(65) & 7;
    r.shadowColorMethod = (byte(65) >> 3) & 7;

    const char* in = data + fixed;
    const char* const end = data + size;
    // Worked out afresh at each call from the moving cursor. It cannot wrap below zero at the
    // start, because size was checked against fixed.
    const auto left = [&] { return size_t(end - in); };
    if (size_t(r.textLength) + size_t(r.fontLength) > left())
        return Fail(error, "The text layer record's text runs past its end."), false;
    r.textBytes = in;
    in += r.textLength;
    r.fontBytes = in;
    in += r.fontLength;
    ShapeKernel::CColorPattern body, shadow;
    // Both colours are read from the same cursor, body first; the || keeps the shadow from being
    // read when the body fails.
    if (!body.UnpackData(in, left()) || !shadow.UnpackData(in, left()))
        return Fail(error, "The text layer record's colours cannot be read."), false;
    r.color = body.colour;
    r.shadowColor = shadow.colour;
    if (r.version >= 2 && !r.layout1) {
        if (left() < 2) return Fail(error, "The text layer record ends before its curve."), false;
        r.curveMode = uint8_t(Get16(in));
        in += 2;
        // A throwaway curve takes the first reading, which proves the block valid and finds its
        // length from how far the cursor moved. The text's own curve is not touched until the
        // whole record has passed.
        ShapeKernel::DTCurveTransformation probe;
        const char* curve = in;
        const char* problem = "cannot be read";
        if (!probe.UnpackData(in, left(), curveFloatsNative, &problem))
            return Fail(error, "The text layer record's curve " + std::string(problem) + "."), false;
        r.curveBlock = curve;
        r.curveBytes = size_t(in - curve);
    }
    if (r.version >= 4 && !r.layout1) {
        if (left() < kTail)
            return Fail(error, "The text layer record ends before its composite methods."), false;
        r.hasTail = true;
        r.compositeMethod = int16_t(Get16(in));
        r.shadowCompositeMethod = int16_t(Get16(in + 2));
        r.shadowOffset = Utility::Vector2D{GetFloat(in + 4), GetFloat(in + 8)};
        if (!WithinRanges({{"shadow offset", r.shadowOffset.x, TextRanges::kDocument16},
                           {"shadow offset", r.shadowOffset.y, TextRanges::kDocument16}},
                          error))
            return false;
    }
    return true;
}

} // namespace

// Returns a new handle that the caller must dispose of, or null when memory runs out. The text
// comes from placedText, and either string may be shortened by StoredBytes to fit its limit.
Handle CText::PackData_v11() const {
    TKvoStringUTF8 fontName;
    GetFontName(fontName);
    const std::string textBytes = StoredBytes(placedText, kMaxTextBytes);
    const std::string fontBytes = StoredBytes(fontName, kMaxFontNameBytes);
    const size_t lt = textBytes.size(), lf = fontBytes.size();
    const size_t size = kFixedPart + lt + lf + 2 * kColourBlock + 2 + curve.GetPackedSize() + kTail;
    // Cleared memory matters: bytes 64 and 66 to 68 of the fixed part are not written below and
    // must be zero.
    Handle h = NewHandleClear(Size(size));
    if (!h) return nullptr;
    char* d = *h;
    Put16(d, uint16_t(kRecordVersion));
    Put16(d + 2, uint16_t(size));
    Put16(d + 4, uint16_t(lt));
    Put16(d + 6, uint16_t(lf));
    const float floats[] = {pointSize, ratio,   angle,      slant,          tracking,
                            leading,   opacity, blurAmount, motionDirection};
    for (int i = 0; i < 9; ++i)
        PutFloat(d + 8 + 4 * i, floats[i]);
    Utility::Vector2D centre;
    curve.GetCenter(centre);
    // The origin loses its fraction towards zero, 12.9 to 12 and -12.9 to -12. InDocument comes
    // first because converting a float outside 16 bits, or no number, to int16_t is undefined.
    Put16(d + 44, uint16_t(int16_t(std::trunc(TextRanges::InDocument(centre.y)))));
    Put16(d + 46, uint16_t(int16_t(std::trunc(TextRanges::InDocument(centre.x)))));
    PutFloat(d + 48, shadowOpacity);
    PutFloat(d + 52, shadowBlurAmount);
    PutFloat(d + 56, shadowMotionDirection);
    Put16(d + 60, uint16_t(shadowOffsetV));
    Put16(d + 62, uint16_t(shadowOffsetH));
    // The masks keep each value inside its own bits, so that a large one cannot spill into its
    // neighbour.
    d[65] = char((colorMethod & 7) | (shadowColorMethod & 7) << 3 | (justification & 3) << 6);
    d[69] = char(recordFlagB);
    d[70] = char(shadowMethod);
    d[71] = char(blurMethod);
    d[72] = char(shadowBlurMethod);
    d[73] = char(recordFlagA);
    d[74] = char(justification);
    char* out = d + kFixedPart;
    std::memcpy(out, textBytes.data(), lt);
    out += lt;
    std::memcpy(out, fontBytes.data(), lf);
    out += lf;
    // From here on the order has to be the one ParseRecord reads: body colour, shadow colour,
    // curve mode, curve, tail. Each step leaves out at the start of the next.
    PutColour(out, color);
    PutColour(out, shadowColor);
    Put16(out, uint16_t(curveMode));
    out += 2;
    curve.PackData(out);
    Put16(out, uint16_t(compositeMethod));
    Put16(out + 2, uint16_t(shadowCompositeMethod));
    Utility::Vector2D offset;
    placement->GetShadowOffset(offset);
    PutFloat(out + 4, offset.x);
    PutFloat(out + 8, offset.y);
    return h;
}

bool CText::UnpackCurveData(const char*& cursor, size_t available, bool floatsNative) {
    return curve.UnpackData(cursor, available, floatsNative);
}

// Parses the whole record before changing anything, so a malformed one leaves the text as it was.
// A null or empty handle counts as success and also changes nothing.
bool CText::UnpackData_v11(char** handle, bool curveFloatsNative, std::string* error) {
    if (!handle || !*handle) return true;
    TextRecord r;
    if (!ParseRecord(*handle, size_t(GetHandleSize(handle)), curveFloatsNative, SizeFactor(), r, error))
        return false;

    recordFlagB = r.flagB;
    SetShadowMethod(r.shadowMethod);
    SetBlurMethod(r.blurMethod);
    SetShadowBlurMethod(r.shadowBlurMethod);
    recordFlagA = r.flagA;
    SetJustification(r.justification);
    colorMethod = r.colorMethod;
    shadowColorMethod = r.shadowColorMethod;

    ColorChange(r.color);
    ShadowColorChange(r.shadowColor);
    MoveOriginTo(r.origin);
    if (r.curveBlock) {
        const char* in = r.curveBlock;
        // The result is not tested because ParseRecord has already read these same bytes
        // successfully with the same byte order.
        curve.UnpackData(in, r.curveBytes, curveFloatsNative);
    }
    if (r.hasTail) {
        SetCompositeMethod(r.compositeMethod);
        SetShadowCompositeMethod(r.shadowCompositeMethod);
    }

    const TKvoStringUTF8 fontName = StoredString(r.fontBytes, size_t(r.fontLength));
    ShapeKernel::CFont* f = find_text_font(fontName);
    // A font that is not found is replaced by the host's default one. A false return from here on
    // comes after the colours, origin and curve have been set, so the object is then only partly
    // loaded; copytext disposes of its copy in that case.
    if (!f) f = TextHost::get().default_font();
    if (!f) return Fail(error, "No font can be found for the text layer."), false;
    if (f != font) {
        SetFontFields(f);
        if (!placement->SetFont(f))
            return Fail(error, "The text layer's font cannot be used."), false;
    }

    pointSize = r.pointSize;
    // A size stored in pixels is used as it stands, not recomputed from points, which could round
    // it.
    pixelSize = r.sizeInPoints ? pointSize * SizeFactor() : r.size;
    UpdateScaling();
    SetRatio(r.ratio);
    SetAngle(r.angle);
    SetSlant(r.slant);
    SetTracking(r.tracking);
    SetLeading(r.leading);
    SetOpacity(r.opacity);
    SetBlurAmplitude(r.blurAmount);
    SetMotionDirection(r.motionDirection);
    SetShadowOpacity(r.shadowOpacity);
    SetShadowBlurAmplitude(r.shadowBlurAmount);
    SetShadowMotionDirection(r.shadowMotionDirection);
    SetShadowPosition(Point{r.shadowOffsetV, r.shadowOffsetH});
    // The tail's offset is the exact one; the whole pixels before it are the
    // older records' only offset.
    if (r.hasTail) {
        placement->SetShadowOffset(r.shadowOffset);
        placement->TransformUpdate();
    }

    if (r.curveMode != curveMode) {
        const uint8_t old = curveMode;
        // The curve needs both the new mode and the old one, so curveMode is overwritten only
        // afterwards.
        curve.SetCurveMode(r.curveMode, old);
        curveMode = r.curveMode;
        // Scaling is redone only when mode 0 is entered or left: 0 to 2 needs it, 1 to 2 does not.
        if (old == 0 || curveMode == 0) UpdateScaling();
        RedrawCompletelyFloater();
    }

    const TKvoStringUTF8 stored = StoredString(r.textBytes, size_t(r.textLength));
    // The text goes in last, once its font, sizes and curve are set; equal text skips the change
    // altogether.
    if (stored != text) {
        text = stored;
        ChangeTextReally();
    }
    return true;
}

// Makes a text layer at a 16.16 point, horizontal first. The caller owns the result, which is null
// when the text object could not be set up.
Picture::text_cruiser* new_text(const int* point, Picture::canvas* c, Picture::CanvasTransforms* transforms) {
    auto* layer = new Picture::text_cruiser;
    // Adding a half before the shift rounds to the nearest pixel, halves upwards: 2.5 (0x28000)
    // gives 3 and -2.5 gives -2.
    const int16_t h = int16_t((point[0] + 0x8000) >> 16);
    const int16_t v = int16_t((point[1] + 0x8000) >> 16);
    layer->h = h;
    layer->v = v;
    // An empty rectangle at the point, as there is no text to enclose yet.
    layer->bounds = Rect{v, h, v, h};
    GetIndexString(layer->name, 1, 635);
    layer->text = new CText(layer, c, transforms);
    if (layer->text->failed) {
        layer->Dispose();
        return nullptr;
    }
    return layer;
}

// Copies a text layer by packing the source into a record and unpacking that into a new text
// object, then puts back what the record cannot carry exactly. Null for a layer of another kind or
// when any step fails; the source is left unchanged.
Picture::text_cruiser* copytext(Picture::text_cruiser* source) {
    if (!source || source->kind != Picture::kCruiserText || !source->text) return nullptr;
    auto* copy = new Picture::text_cruiser;
    copy->selected = source->selected;
    copy->flags = source->flags;
    copy->h = source->h;
    copy->v = source->v;
    copy->bounds = source->bounds;
    copy->name = source->name;
    copy->note = source->note;
    copy->cache_dirty = true;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    copy->text = new CText(copy, c, source->text->transforms);
    CText& from = *source->text;
    CText& to = *copy->text;
    if (to.failed) {
        copy->Dispose();
        return nullptr;
    }
    Utility::Vector2D centre;
    // Taken at full precision, because the record's origin holds whole pixels only.
    from.placement->GetCenter(centre);
    Handle record = from.PackData_v11();
    if (!record) {
        copy->Dispose();
        return nullptr;
    }
    // The record may hold a shortened text, so the full one is kept here to be compared and
    // restored after reading.
    const TKvoStringUTF8 kept = from.placedText;
    const bool read = to.UnpackData_v11(record, false);
    // Disposed of before the result is tested, so that success and failure both release it.
    DisposeHandle(record);
    if (!read) {
        copy->Dispose();
        return nullptr;
    }
    if (kept != to.text) {
        to.text = kept;
        to.ChangeTextReally();
    }
    // Must follow the unpacking, which sets the origin from the record and would undo an earlier
    // move.
    to.placement->MoveBezier(centre);
    to.placement->TransformUpdate();
    return copy;
}

// Moves the layer by a 16.16 offset, horizontal first, rounded as in new_text. An offset that
// rounds to zero both ways, such as 0x7FFF, leaves the centre and its fraction alone, but the
// bounds are still updated.
void translate_text(Picture::text_cruiser* layer, const int* delta) {
    if (!layer || !layer->text) return;
    CText& t = *layer->text;
    const int dh = (delta[0] + 0x8000) >> 16, dv = (delta[1] + 0x8000) >> 16;
    if (dh != 0 || dv != 0) {
        Utility::Vector2D c;
        t.curve.GetCenter(c);
        // The centre drops its fraction before the offset is added, so a moved text lands on whole
        // pixels: 10.7 moved by 3 goes to 13.
        t.SetPosition(Point{int16_t(int(c.y) + dv), int16_t(int(c.x) + dh)});
    }
    t.UpdateFloaterBounds();
}

} // namespace Zantiq::Orvella::Text
