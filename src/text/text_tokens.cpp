// The text tool's script lines: the parameter change of a text layer, its
// fields declared once in the table below (stream order, keyword, number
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

namespace Zantiq::Orvella::Text {

namespace {

namespace Script = Zantiq::Orvella::Script;
using Field = Script::TokenField<TextParameters>;

// The alert a text line's playback raises when the main canvas has no
// current text layer.
constexpr short kNoTextLayerAlert = 681;

constexpr Script::FieldRange kUnitRange{0.0, 1.0};
// The least above the most: the number readers take any value.
constexpr Script::FieldRange kUnbounded{1.0, 0.0};

// One value of the line: the keyword before its own (for "origin x"), where
// the font name goes, the field, and its script-list label.
struct ParameterItem {
    const char* lead;
    bool font;
    Field field;
    short label;
};

ParameterItem TextItem(const char* lead, Field f, short label) { return {lead, false, f, label}; }

// A float field printed with two decimals; an integer or colour field.
Field Real(const char* name, float TextParameters::*member, Script::FieldRange range = kUnbounded) {
    Field f{name, member, range, Script::kAnyValue};
    f.format = "%5.2f";
    return f;
}
template <class T> Field Whole(const char* name, T TextParameters::*member) {
    return Field{name, member, kUnbounded, Script::kAnyValue};
}

const std::vector<std::vector<ParameterItem>>& ParameterLines() {
    using P = TextParameters;
    using Script::kAnyValue;
    static const std::vector<std::vector<ParameterItem>> lines = {
        {TextItem("origin", Real("x", &P::x), 322),
         TextItem(nullptr, Real("y", &P::y), 323),
         {nullptr, true, Whole("font", &P::x), 350},
         TextItem(nullptr, Whole("justification", &P::justification), 299),
         TextItem(nullptr, Real("point_size", &P::point_size), 51)},
        {TextItem(nullptr, Real("ratio", &P::ratio), 83),
         TextItem(nullptr, Real("angle", &P::angle), 55),
         TextItem(nullptr, Real("slant", &P::slant), 371),
         TextItem(nullptr, Real("tracking", &P::tracking), 174),
         TextItem(nullptr, Real("leading", &P::leading), 175),
         TextItem(nullptr, Whole("shadow_method", &P::shadow_method), 185)},
        {TextItem(nullptr, Whole("curve_mode", &P::curve_mode), 299),
         TextItem(nullptr, Real("centering", &P::centering), 134),
         TextItem("color", Whole("red green blue", &P::color), 65),
         TextItem(nullptr, Real("opacity", &P::opacity, kUnitRange), 62),
         TextItem(nullptr, Whole("composite_method", &P::composite_method), 227)},
        {TextItem(nullptr, Real("blur", &P::blur), 416),
         TextItem(nullptr, Whole("blur_method", &P::blur_method), 299),
         TextItem(nullptr, Real("motion_dir", &P::motion_dir), 320),
         TextItem("shadow_color", Whole("red green blue", &P::shadow_color), 65),
         TextItem(nullptr, Real("shadow_opacity", &P::shadow_opacity, kUnitRange), 62)},
        {TextItem(nullptr, Whole("shadow_composite_method", &P::shadow_composite_method), 227),
         TextItem(nullptr, Real("shadow_blur", &P::shadow_blur), 416),
         TextItem(nullptr, Whole("shadow_blur_method", &P::shadow_blur_method), 299),
         TextItem(nullptr, Real("shadow_motion_dir", &P::shadow_motion_dir), 320)},
        {TextItem("shadow_offset", Real("x", &P::shadow_x), 259),
         TextItem(nullptr, Real("y", &P::shadow_y), 260)},
    };
    return lines;
}

constexpr const char* kKeyword = "text_parameter_change";
constexpr const char* kEndKeyword = "end_text_parameter_change";

// The first word of each continuation line.
const char* LineKey(const std::vector<ParameterItem>& line) {
    return line.front().lead ? line.front().lead : line.front().field.name;
}

size_t FontLength(const TextParameters& p) {
    const void* zero = std::memchr(p.font, 0, sizeof p.font);
    return zero ? size_t(static_cast<const char*>(zero) - p.font) : sizeof p.font;
}

void PutParameters(session_channel* channel, const TextParameters& p) {
    const token_header header{uint16_t(kTextParameterToken), 0, kTextParameterLength};
    token_put_to(channel, &header, 8, 6);
    for (const auto& line : ParameterLines())
        for (const ParameterItem& item : line) {
            if (item.font) {
                token_put_to(channel, p.font, short(sizeof p.font), 0);
                continue;
            }
            Script::descriptor_detail::PutValue(item.field.in(p), channel);
        }
}

// Reads the token's fields; with `list`, each field's script-list entry is
// added before it is read.
bool ReadParameters(session_channel* channel, TextParameters& p, bool list) {
    if (channel == nullptr) return false;
    for (const auto& line : ParameterLines())
        for (const ParameterItem& item : line) {
            const int offset = get_session_offset(channel);
            if (item.font) {
                if (list) add_sl_pascal_string(item.label, offset, short(sizeof p.font));
                if (session_get_bytes(channel, p.font, short(sizeof p.font), 0) != 0) return false;
                continue;
            }
            if (list) switch (item.field.type()) {
                case Script::FieldType::kFloat: add_sl_float(item.label, offset, 1.0f, 0.0f); break;
                case Script::FieldType::kLong: add_sl_long(item.label, offset, 1, 0); break;
                case Script::FieldType::kShort: add_sl_short(item.label, offset, 1, 0); break;
                default: add_sl_Pixel(item.label, offset); break;
                }
            if (!Script::descriptor_detail::ReadField(item.field, channel, p, true)) return false;
        }
    return true;
}

// The seven lines of the token's text form, each with its line end.
std::vector<std::string> ParameterText(const TextParameters& p) {
    std::vector<std::string> out;
    for (const auto& line : ParameterLines()) {
        std::string text = out.empty() ? kKeyword : " ";
        for (const ParameterItem& item : line) {
            if (item.lead) {
                text += ' ';
                text += item.lead;
            }
            if (item.font) {
                text += " font ";
                text += quoted_script_text(p.font, FontLength(p));
            } else {
                Script::descriptor_detail::AppendField(item.field, p, text);
            }
        }
        out.push_back(text + '\n');
    }
    out.push_back(std::string(kEndKeyword) + '\n');
    return out;
}

bool ParseItems(const std::vector<ParameterItem>& line, char** cursor, TextParameters& p, bool key_read) {
    for (const ParameterItem& item : line) {
        const bool first = &item == &line.front();
        if (item.lead && !(first && key_read) && !kw_next(cursor, item.lead)) return false;
        if (item.font) {
            std::string name;
            if (!kw_next(cursor, "font") || !read_quoted_script_text(cursor, name)) return false;
            std::memset(p.font, 0, sizeof p.font);
            std::memcpy(p.font, name.data(), name.size() < sizeof p.font ? name.size() : sizeof p.font);
            continue;
        }
        if (first && key_read && !item.lead) {
            // The continuation line's first keyword is read already: the
            // field's value follows at once.
            Field nameless = item.field;
            nameless.name = "";
            if (!Script::descriptor_detail::ParseField(nameless, cursor, p)) return false;
            continue;
        }
        if (!Script::descriptor_detail::ParseField(item.field, cursor, p)) return false;
    }
    return assure_eol(cursor);
}

bool ParseParameters(char** cursor, TextParameters& p) {
    const auto& lines = ParameterLines();
    if (!ParseItems(lines.front(), cursor, p, false)) return false;
    char buffer[260];
    for (size_t i = 1; i < lines.size(); ++i) {
        char* rest = nullptr;
        if (!continuation_line(&rest, buffer, LineKey(lines[i]))) return false;
        if (!ParseItems(lines[i], &rest, p, true)) return false;
    }
    char* rest = nullptr;
    if (!continuation_line(&rest, buffer, kEndKeyword)) return false;
    return assure_eol(&rest);
}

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
bool stop_without_text_layer(const char* keyword) {
    TKvoStringUTF8 name, unset;
    name.FromUTF8(keyword);
    unset.FromUTF8(CParamText::kPlaceholder);
    _ParamText(name, unset, unset, unset);
    stop_alert(kNoTextLayerAlert);
    aborted = true;
    return false;
}

std::string quoted_script_text(const char* name, size_t length) {
    std::string out = "\"";
    for (size_t i = 0; i < length && name[i]; ++i) {
        if (name[i] == '"' || name[i] == '\\') out += '\\';
        out += name[i];
    }
    out += '"';
    return out;
}

bool read_quoted_script_text(char** cursor, std::string& out) {
    out.clear();
    skwhit(cursor);
    char* p = *cursor;
    if (*p != '"') return script_parse_fail(kErrStringMissing);
    ++p;
    for (;;) {
        if (*p == '\0' || *p == '\r' || *p == '\n') return script_parse_fail(kErrStringIncomplete);
        if (*p == '"') break;
        if (*p == '\\' && (p[1] == '"' || p[1] == '\\')) ++p;
        if (out.size() >= 255) return script_parse_fail(kErrStringIncomplete);
        out += *p++;
    }
    *cursor = p + 1;
    skwhit(cursor);
    return true;
}

bool read_text_parameters(const text_cruiser* layer, TextParameters& p) {
    if (layer == nullptr || layer->text == nullptr || layer->text->placement == nullptr) return false;
    const CText& t = *layer->text;
    p = TextParameters{};
    Vector2D centre;
    t.GetCenter(centre);
    p.x = centre.x;
    p.y = centre.y;
    TKvoStringUTF8 name;
    t.GetFontName(name);
    const std::string utf8 = name.GetUTF8();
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
    Vector2D offset;
    t.GetShadowOffset(offset);
    p.shadow_x = offset.x;
    p.shadow_y = offset.y;
    return true;
}

bool apply_text_parameters(text_cruiser* layer, const TextParameters& p) {
    if (layer == nullptr || layer->text == nullptr || layer->text->placement == nullptr) return false;
    if (!ParametersFinite(p)) return false;
    CText& t = *layer->text;
    TKvoStringUTF8 name;
    name.FromUTF8(std::string(p.font, FontLength(p)).c_str());
    CFont* font = find_text_font(name);
    if (font == nullptr) font = TextHost::get().default_font();
    if (t.ChangeFont(font) < 0) return false;
    t.SetCenter(Vector2D{p.x, p.y});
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
    t.SetShadowOffset(Vector2D{p.shadow_x, p.shadow_y});
    t.TotalUpdate();
    t.UpdateFloaterBounds();
    return true;
}

void rec_text_parameter_change(const text_cruiser* layer) {
    TextParameters p;
    if (!read_text_parameters(layer, p)) return;
    PutParameters(nullptr, p);
}

bool proc_text_parameter_change(short request, session_channel* channel, token_header* header, char** text, bool) {
    const bool stored = request == kRequestWrite || request == kRequestReplay || request == kRequestList;
    if (stored && (header == nullptr || header->length != kTextParameterLength)) return false;
    TextParameters p;
    switch (request) {
    case kRequestRegister: return true;
    case kRequestParse:
        if (text == nullptr || !ParseParameters(text, p)) return false;
        if (channel) PutParameters(channel, p);
        return true;
    case kRequestWrite:
        if (!ReadParameters(channel, p, false)) return false;
        for (const std::string& line : ParameterText(p)) script_output(line.c_str());
        return true;
    case kRequestReplay: {
        if (!ReadParameters(channel, p, false)) return false;
        text_cruiser* layer = current_text_layer();
        if (layer == nullptr) return stop_without_text_layer(kKeyword);
        if (!apply_text_parameters(layer, p)) return false;
        layer->text->RedrawFloater();
        return true;
    }
    case kRequestList: return ReadParameters(channel, p, true);
    default: return true;
    }
}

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
