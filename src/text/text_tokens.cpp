// The text tool's script lines: the parameter change of a text layer, its
// fields declared once in its descriptor (stream order, keyword, number
// format, range and script-list label), from which the token, its seven lines
// of text, their reading, the script list and playback are made.
#include "text/text_tokens.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/text_args.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "text/text_host.h"
#include "text/text_layer_lines.h"
#include "text/text_controls.h"
#include "text/text_curve_tokens.h"
#include "text/text_object.h"
#include "text/text_placement.h"
#include "text/text_ranges.h"

namespace Zantiq::Orvella::Text {

namespace {

namespace Script = Zantiq::Orvella::Script;

// The record of the parameter line: the parameters, and the font's 64 bytes
// as the token keeps them.
struct TextParameterLine : TextParameters {
    // Reading a script line fills this string and not the inherited font array. The two are
    // brought into step by LineOf when recording and by PlayParameters when playing.
    std::string font_bytes;
};
using Field = Script::TokenField<TextParameterLine>;

// The alert a text line's playback raises when the main canvas has no
// current text layer.
constexpr short kNoTextLayerAlert = 681;

constexpr Script::FieldRange kUnitRange{0.0, 1.0};
// The least above the most: the number readers take any value.
constexpr Script::FieldRange kUnbounded{1.0, 0.0};
// Taken from the array itself, so the token's font block follows if the array's size changes.
constexpr uint16_t kFontBytes = uint16_t(sizeof TextParameters::font);

// The script list shows every value with bounds that hold nothing.
Script::FieldListing Unbounded(const Field& f, short label) {
    // Each numeric kind gets a low bound of 1 above a high bound of 0, the same reversed pair as
    // kUnbounded.
    switch (f.type()) {
    case Script::FieldType::kFloat: return Script::FloatValue(label, 1.0f, 0.0f);
    case Script::FieldType::kLong: return Script::LongValue(label, 1, 0);
    case Script::FieldType::kShort: return Script::ShortValue(label, 1, 0);
    default: return Script::Pixel(label);
    }
}

// A value of the line: a real printed with two decimals, or a whole number
// or colour; opening a continuation line of `continued` (then nameless
// unless it is the x of an offset), or after a grouping word.
Field Value(const char* name, Script::FieldMember<TextParameterLine> member, short label,
            Script::FieldRange range = kUnbounded) {
    Field f{name, member, range, Script::kAnyValue};
    if (f.type() == Script::FieldType::kFloat) f.format = "%5.2f";
    f.list = Unbounded(f, label);
    return f;
}
// The keyword that opens the line stands in for the field's name, so "ratio" is not written twice.
// The shadow offset keeps its "x", because there the keyword names a pair of values.
Field Opens(const char* keyword, Field f) {
    f.continued = keyword;
    f.continued_indent = "  ";
    if (std::strcmp(f.name, "x") != 0) f.name = "";
    return f;
}
Field Grouped(const char* group, Field f) {
    f.group = group;
    return f;
}
// A blur the text does not take is refused with the line and field named, as
// a line is read and as a stored token is played, instead of being held.
Field Blur(Field f) {
    // Both ranges are set because a stored token is played without passing through the text
    // reader; with only the first, an out-of-range blur in a token would go unchecked.
    f.within = f.played_within = Script::FieldRange{TextRanges::kBlur.low, TextRanges::kBlur.high};
    return f;
}

// The font array need not end in a zero: when all its bytes are used, the full size is the length.
size_t FontLength(const char* font, size_t size) {
    const void* zero = std::memchr(font, 0, size);
    return zero ? size_t(static_cast<const char*>(zero) - font) : size;
}

// The font's name in quotes, its escapes read; kept cut to its 64 bytes.
bool ReadFontName(char** text, std::string& kept) {
    // The quoted reader accepts up to 255 bytes, more than the token's block holds, so the cut
    // comes after a successful read.
    if (!read_quoted_script_text(text, kept)) return false;
    kept.resize(std::min<size_t>(kept.size(), kFontBytes));
    return true;
}
std::string WrittenFontName(const std::string& kept) {
    // The kept bytes may include the zero padding of the fixed block, so writing stops at the
    // first zero.
    return quoted_script_text(kept.data(), FontLength(kept.data(), kept.size()));
}

Field FontField() {
    // The name travels as a fixed block of bytes, with its own reader and writer in place of the
    // numeric format.
    Field f{"font", &TextParameterLine::font_bytes, Script::kAnyValue, Script::kAnyValue, "%d",
            Script::PascalString(350)};
    f.block = kFontBytes;
    f.text_read = ReadFontName;
    f.text_written = WrittenFontName;
    return f;
}

constexpr const char* kKeyword = "text_parameter_change";

// "text_parameter_change origin x .. y .. font ".." ..." and its five
// continuation lines, closed by "end_text_parameter_change": every value of
// the layer's text in the token's order, a token of exactly its length.
Script::TokenDescriptor<TextParameterLine> ParameterLineDescriptor() {
    using P = TextParameterLine;
    // The order of this list is the order of values in the token, so moving, adding or removing an
    // entry changes the layout of stored tokens. The five Opens entries start the continuation
    // lines: ratio, curve_mode, blur, shadow_composite_method and shadow_offset.
    Script::TokenDescriptor<P> d{
        kTextParameterToken,
        kKeyword,
        {Grouped("origin", Value("x", &P::x, 322)), Grouped("origin", Value("y", &P::y, 323)), FontField(),
         Value("justification", &P::justification, 299), Value("point_size", &P::point_size, 51),
         Opens("ratio", Value("ratio", &P::ratio, 83)), Value("angle", &P::angle, 55),
         Value("slant", &P::slant, 371), Value("tracking", &P::tracking, 174), Value("leading", &P::leading, 175),
         Value("shadow_method", &P::shadow_method, 185),
         Opens("curve_mode", Value("curve_mode", &P::curve_mode, 299)), Value("centering", &P::centering, 134),
         Grouped("color", Value("red green blue", &P::color, 65)),
         Value("opacity", &P::opacity, 62, kUnitRange), Value("composite_method", &P::composite_method, 227),
         Opens("blur", Blur(Value("blur", &P::blur, 416))), Value("blur_method", &P::blur_method, 299),
         Value("motion_dir", &P::motion_dir, 320),
         Grouped("shadow_color", Value("red green blue", &P::shadow_color, 65)),
         Value("shadow_opacity", &P::shadow_opacity, 62, kUnitRange),
         Opens("shadow_composite_method", Value("shadow_composite_method", &P::shadow_composite_method, 227)),
         Blur(Value("shadow_blur", &P::shadow_blur, 416)), Value("shadow_blur_method", &P::shadow_blur_method, 299),
         Value("shadow_motion_dir", &P::shadow_motion_dir, 320),
         Opens("shadow_offset", Value("x", &P::shadow_x, 259)), Value("y", &P::shadow_y, 260)}};
    // Since the length must match exactly, a token recorded with a different set of fields is not
    // accepted.
    d.length_check = Script::LengthCheck::kAllExact;
    d.closing = "end_text_parameter_change";
    return d;
}
// Recording and playback share this one description, so a line is written and read by the same
// rules.
const Script::TokenDescriptor<TextParameterLine> kParameterLine = ParameterLineDescriptor();

// The values are listed by hand. A new real parameter must be added here too, or a NaN or infinity
// from a script would reach the text's setters.
bool ParametersFinite(const TextParameters& p) {
    const float values[] = {p.x,         p.y,         p.point_size,        p.ratio,    p.angle,    p.slant,
                            p.tracking,  p.leading,   p.centering,         p.opacity,  p.blur,     p.motion_dir,
                            p.shadow_opacity, p.shadow_blur, p.shadow_motion_dir, p.shadow_x, p.shadow_y};
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

} // namespace

// The script stops, since what follows relies on the change.
bool stop_without_text_layer(const char* keyword) { return stop_text_line(keyword, kNoTextLayerAlert); }

// Shows the alert with the line's keyword as its first parameter and the placeholder in the other
// three, then marks the script as aborted. The result is always false, so a player can return this
// call directly.
bool stop_text_line(const char* keyword, short alert) {
    TKvoStringUTF8 name, unset;
    name.FromUTF8(keyword);
    unset.FromUTF8(CParamText::kPlaceholder);
    _ParamText(name, unset, unset, unset);
    stop_alert(alert);
    aborted = true;
    return false;
}

// Copying ends at the given length or at the first zero, whichever comes first. Quotes and
// backslashes get a backslash in front, so a"b becomes "a\"b" and read_quoted_script_text gets the
// same name back.
std::string quoted_script_text(const char* name, size_t length) {
    std::string out = "\"";
    for (size_t i = 0; i < length && name[i]; ++i) {
        if (name[i] == '"' || name[i] == '\\') out += '\\';
        out += name[i];
    }
    out += '"';
    return out;
}

// Reads through a local pointer and moves the caller's cursor past the string only on success;
// after a failure the cursor is still at the place where the opening quote was expected.
bool read_quoted_script_text(char** cursor, std::string& out) {
    out.clear();
    skwhit(cursor);
    char* p = *cursor;
    if (*p != '"') return script_parse_fail(kErrStringMissing);
    ++p;
    for (;;) {
        // A name cannot run over a line end, so a missing closing quote fails here instead of
        // swallowing the following lines.
        if (*p == '\0' || *p == '\r' || *p == '\n') return script_parse_fail(kErrStringIncomplete);
        if (*p == '"') break;
        // A backslash is dropped only before a quote or another backslash. Before any other
        // character it is kept, so a\b is read as three characters.
        if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) ++p;
        // The closing quote is tested first, so a name of exactly 255 bytes passes and the 256th
        // byte fails.
        if (out.size() >= 255) return script_parse_fail(kErrStringIncomplete);
        out += *p++;
    }
    *cursor = p + 1;
    skwhit(cursor);
    return true;
}

// Gathers the layer's current settings in the form that apply_text_parameters takes back. On
// false, p has not been touched.
bool read_text_parameters(const Picture::text_cruiser* layer, TextParameters& p) {
    if (layer == nullptr || layer->text == nullptr || layer->text->placement == nullptr) return false;
    const CText& t = *layer->text;
    p = TextParameters{};
    Utility::Vector2D centre;
    t.GetCenter(centre);
    p.x = centre.x;
    p.y = centre.y;
    TKvoStringUTF8 name;
    t.GetFontName(name);
    const std::string utf8 = name.GetUTF8();
    // At most one byte less than the array is copied, and p was cleared above, so the name
    // recorded here always ends in a zero. With 64 bytes, a 70-byte name keeps its first 63.
    std::memcpy(p.font, utf8.data(), utf8.size() < sizeof p.font - 1 ? utf8.size() : sizeof p.font - 1);
    p.justification = t.justification;
    p.point_size = t.pointSize;
    p.ratio = t.ratio;
    p.angle = t.angle;
    p.slant = t.slant;
    p.tracking = t.tracking;
    p.leading = t.leading;
    p.shadow_method = t.shadowMethod;
    p.curve_mode = t.curveMode;
    p.centering = t.GetTextOffset();
    // Only the three colour bytes are recorded; the high byte is left out and stays whatever the
    // receiving text has.
    p.color = uint32_t(t.color) & 0xFFFFFFu;
    p.opacity = t.opacity;
    p.composite_method = t.compositeMethod;
    p.blur = t.blurAmount;
    p.blur_method = t.blurMethod;
    p.motion_dir = t.motionDirection;
    p.shadow_color = uint32_t(t.shadowColor) & 0xFFFFFFu;
    p.shadow_opacity = t.shadowOpacity;
    p.shadow_composite_method = t.shadowCompositeMethod;
    p.shadow_blur = t.shadowBlurAmount;
    p.shadow_blur_method = t.shadowBlurMethod;
    p.shadow_motion_dir = t.shadowMotionDirection;
    Utility::Vector2D offset;
    t.GetShadowOffset(offset);
    p.shadow_x = offset.x;
    p.shadow_y = offset.y;
    return true;
}

// The checks and the font change come first, since they are the steps that can refuse. A missing
// layer or a value that is not finite returns false before any setter has run.
bool apply_text_parameters(Picture::text_cruiser* layer, const TextParameters& p) {
    if (layer == nullptr || layer->text == nullptr || layer->text->placement == nullptr) return false;
    if (!ParametersFinite(p)) return false;
    CText& t = *layer->text;
    TKvoStringUTF8 name;
    // The array may come from a token that fills all its bytes, so the name is bounded by
    // FontLength before being used as a terminated string.
    name.FromUTF8(std::string(p.font, FontLength(p.font, sizeof p.font)).c_str());
    ShapeKernel::CFont* font = find_text_font(name);
    // A font that cannot be found does not stop the change; the default font is used and the other
    // parameters still apply.
    if (font == nullptr) font = TextHost::get().default_font();
    if (t.ChangeFont(font) < 0) return false;
    t.SetCenter(Utility::Vector2D{p.x, p.y});
    // Only the low byte of a mode is used, here and for the other enumerated values: 0x0102 is
    // taken as 2.
    t.SetJustification(JustToolItems(p.justification & 0xFF));
    t.SetPointSize(p.point_size);
    t.SetRatio(p.ratio);
    t.SetAngle(p.angle);
    t.SetSlant(p.slant);
    t.SetTracking(p.tracking);
    t.SetLeading(p.leading);
    t.SetShadowMethod(ShadowToolItems(p.shadow_method & 0xFF));
    t.curveMode = CurveToolItems(p.curve_mode & 0xFF);
    t.SetTextOffset(p.centering);
    // Keeps the text's own high byte and replaces the rest: a current 0xFF102030 with a parameter
    // of 0xABCDEF gives 0xFFABCDEF.
    t.ColorChange(CPixel((uint32_t(t.color) & 0xFF000000u) | (p.color & 0xFFFFFFu)));
    t.SetOpacity(p.opacity);
    t.SetCompositeMethod(p.composite_method);
    t.SetBlurAmplitude(p.blur);
    t.SetBlurMethod(BlurMethodItems(p.blur_method & 0xFF));
    t.SetMotionDirection(p.motion_dir);
    t.ShadowColorChange(CPixel((uint32_t(t.shadowColor) & 0xFF000000u) | (p.shadow_color & 0xFFFFFFu)));
    t.SetShadowOpacity(p.shadow_opacity);
    t.SetShadowCompositeMethod(p.shadow_composite_method);
    t.SetShadowBlurAmplitude(p.shadow_blur);
    t.SetShadowBlurMethod(BlurMethodItems(p.shadow_blur_method & 0xFF));
    t.SetShadowMotionDirection(p.shadow_motion_dir);
    t.SetShadowOffset(Utility::Vector2D{p.shadow_x, p.shadow_y});
    // The update and the floater's bounds follow once all the values are in. Redrawing is left to
    // the caller, as PlayParameters does.
    t.TotalUpdate();
    t.UpdateFloaterBounds();
    return true;
}

namespace {

TextParameterLine LineOf(const TextParameters& p) {
    TextParameterLine line;
    static_cast<TextParameters&>(line) = p;
    // The whole array is copied, zeros included, so the string has the full length of the token's
    // font block.
    line.font_bytes.assign(p.font, sizeof p.font);
    return line;
}

// The copy taken from the line may hold a stale font array, so it is cleared and refilled from
// font_bytes. A shorter name is thereby padded with zeros, and a longer one is cut to the array.
bool PlayParameters(const TextParameterLine& line) {
    TextParameters p = line;
    std::memset(p.font, 0, sizeof p.font);
    std::memcpy(p.font, line.font_bytes.data(), std::min(line.font_bytes.size(), sizeof p.font));
    Picture::text_cruiser* layer = current_text_layer();
    // A missing layer raises the alert and aborts the script, whereas parameters refused by
    // apply_text_parameters only return false.
    if (layer == nullptr) return stop_without_text_layer(kKeyword);
    if (!apply_text_parameters(layer, p)) return false;
    layer->text->RedrawFloater();
    return true;
}

} // namespace

// A layer without text or placement records nothing, so no line with made-up values enters the
// script.
void rec_text_parameter_change(const Picture::text_cruiser* layer) {
    TextParameters p;
    if (!read_text_parameters(layer, p)) return;
    Script::PutToken(kParameterLine, nullptr, LineOf(p));
}

bool proc_text_parameter_change(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kParameterLine, PlayParameters, request, channel, header, text);
}

// Detaching passes null for the same names, so a handler added to this list is attached and
// detached by the one entry.
void attach_text_scripts(bool attach) {
    attach_script_handler("proc_text_parameter_change", attach ? proc_text_parameter_change : nullptr);
    attach_script_handler("proc_text_char", attach ? proc_text_char : nullptr);
    attach_script_handler("proc_text_delete", attach ? proc_text_delete : nullptr);
    attach_script_handler("proc_text_cut", attach ? proc_text_cut : nullptr);
    attach_script_handler("proc_text_clear", attach ? proc_text_clear : nullptr);
    attach_script_handler("proc_text_paste", attach ? proc_text_paste : nullptr);
    attach_script_handler("proc_text_curve_change", attach ? proc_text_curve_change : nullptr);
    attach_text_layer_lines(attach);
}

} // namespace Zantiq::Orvella::Text
