// The shape attribute script lines: tokens built from the current attribute
// values, read back field by field against the header's length and each
// field's range, written as text, read from text (values clamped) and
// played on the selected shapes or the defaults.
#include "shapes/shape_attribute_scripts.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "commands/update_dispatch.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_layers.h"

namespace Zantiq::Orvella::Shapes {

namespace {

constexpr int32_t kAttrFixedOne = 0x10000;

// The kind also fixes the type of the AttributeLine member: Short is int16_t, Colour uint32_t,
// Fixed int32_t and Name std::string. value_at and line_of cast untyped pointers by it, so a kind
// that disagrees with its member would read or write the wrong bytes.
enum class Kind { Short, Colour, Fixed, Name };

struct Field {
    const char* keyword;
    Kind kind;
    // from_current clamps to this range when recording, and attribute_field makes the token's
    // accepted range from it. The Name row's pair is used by neither: attribute_field states 0 to
    // 255 for the name itself.
    int32_t lo, hi;   // the token's range (16.16 for fixed values)
    short label;      // script-editor label
};

// In token order; the default-attribute command carries the first twelve
// under its own keywords.
constexpr Field kFields[kShapeAttributeCount] = {
    {"stroke", Kind::Short, 0, 1, 358},
    {"stroke_color", Kind::Colour, 0, 0xFFFFFF, 359},
    {"stroke_width", Kind::Fixed, 0, 50 * kAttrFixedOne, 360},
    {"stroke_opacity", Kind::Fixed, 0, kAttrFixedOne, 361},
    {"cap", Kind::Short, 0, 2, 362},
    {"join", Kind::Short, 0, 2, 363},
    {"miter_limit", Kind::Fixed, 0, 50 * kAttrFixedOne, 364},
    {"fill", Kind::Short, 0, 1, 365},
    {"fill_color", Kind::Colour, 0, 0xFFFFFF, 366},
    {"fill_opacity", Kind::Fixed, 0, kAttrFixedOne, 367},
    {"even_odd_fill", Kind::Short, 0, 1, 368},
    {"flatness", Kind::Fixed, 0, 100 * kAttrFixedOne, 369},
    {"shape_name", Kind::Name, 0, 255, 370},
};

// One command's values, index by index (colours as 0x00RRGGBB).
struct Values {
    // The slot at kChangedName stays zero, as the name has its own buffer. Loops over the numeric
    // values stop at kChangedName, which therefore has to remain the last index.
    int32_t v[kShapeAttributeCount] = {};
    // A length byte followed by up to 255 characters.
    unsigned char name[256] = {};
};

// Both colours lose their top byte here, so the value fits the 0 to 0xFFFFFF range of the token.
// The name is copied at the full 256 bytes of the buffer, so the source must be at least that
// large. The final clamp covers the twelve numeric values: a stroke width of 60.0 (3932160) would
// be recorded as 50.0 (3276800).
Values from_current() {
    const current_shape_attributes& sn = shape_attributes().sn;
    Values out;
    out.v[kChangedHasStroke] = sn.has_stroke ? 1 : 0;
    out.v[kChangedStrokeColour] = int32_t(sn.stroke & 0x00FFFFFFu);
    out.v[kChangedStrokeWidth] = sn.stroke_width;
    out.v[kChangedStrokeOpacity] = sn.stroke_opacity; // widened without sign: 0xFFFF prints as 1.000
    out.v[kChangedCap] = sn.cap;
    out.v[kChangedJoin] = sn.join;
    out.v[kChangedMiterLimit] = sn.miter_limit;
    out.v[kChangedHasFill] = sn.has_fill ? 1 : 0;
    out.v[kChangedFillColour] = int32_t(sn.fill & 0x00FFFFFFu);
    out.v[kChangedFillOpacity] = sn.fill_opacity;
    out.v[kChangedFillType] = sn.even_odd_fill ? 1 : 0;
    out.v[kChangedFlatness] = sn.flatness;
    std::memcpy(out.name, sn.name, sizeof out.name);
    // Within the token's ranges, so that what is recorded reads back.
    for (int i = 0; i < kChangedName; ++i) out.v[i] = std::clamp(out.v[i], kFields[i].lo, kFields[i].hi);
    return out;
}

// ---- playback

// Sets one current attribute value from the token and applies it to every
// selected shape, with the redraws and control updates that go with it.
void play_field(int index, const Values& values) {
    // The current value is assigned before the procedures run over the selection. They are passed
    // without the value, so the assignment has to stay first.
    current_shape_attributes& sn = shape_attributes().sn;
    const int32_t x = values.v[index];
    switch (index) {
    case kChangedHasStroke:
        sn.has_stroke = x != 0;
        apply_to_selected_shapes({set_has_stroke_proc, shape_inval_bounds_proc});
        break;
    case kChangedStrokeColour:
        sn.stroke = uint32_t(x);
        apply_to_selected_shapes({set_stroke_proc, shape_inval_proc});
        break;
    case kChangedStrokeWidth:
        sn.stroke_width = x;
        apply_to_selected_shapes({set_stroke_width_proc, shape_inval_bounds_proc});
        // The host is handed the 16.16 value from the token, as it is for the fill opacity below,
        // where the current attribute keeps the converted form instead.
        ShapeAttributesHost::get().set_shape_linewidth(x);
        break;
    case kChangedStrokeOpacity:
        sn.stroke_opacity = opacity_from_fixed(x);
        apply_to_selected_shapes({set_stroke_opacity_proc, shape_inval_proc});
        break;
    case kChangedCap:
        sn.cap = int16_t(x);
        // Cap and join list an invalidation ahead of the setter as well as one after it; the other
        // cases list only the one after, or none.
        apply_to_selected_shapes({shape_inval_proc, set_cap_proc, shape_inval_bounds_proc});
        break;
    case kChangedJoin:
        sn.join = int16_t(x);
        apply_to_selected_shapes({shape_inval_proc, set_join_proc, shape_inval_bounds_proc});
        break;
    case kChangedMiterLimit:
        sn.miter_limit = x;
        apply_to_selected_shapes({set_miter_limit_proc, shape_inval_bounds_proc});
        break;
    case kChangedHasFill:
        sn.has_fill = x != 0;
        apply_to_selected_shapes({set_has_fill_proc, shape_inval_bounds_proc});
        // The fill switch is also sent out as a bool update, which no other attribute here does.
        update_bool_dispatcher(kShapeFillCategory, sn.has_fill, false);
        break;
    case kChangedFillColour:
        sn.fill = uint32_t(x);
        apply_to_selected_shapes({set_fill_proc, shape_inval_proc});
        break;
    case kChangedFillOpacity:
        sn.fill_opacity = opacity_from_fixed(x);
        apply_to_selected_shapes({set_fill_opacity_proc, shape_inval_proc});
        ShapeAttributesHost::get().set_floater_opacity(x);
        break;
    case kChangedFillType:
        sn.even_odd_fill = x != 0;
        apply_to_selected_shapes({set_even_odd_fill_proc, shape_inval_proc});
        break;
    case kChangedFlatness:
        sn.flatness = x;
        // Flatness and name run their setter alone, with no invalidation procedure beside it.
        for_all_selected_shapes(set_flatness_proc);
        break;
    case kChangedName:
        // The whole buffer is copied, length byte included. values_of leaves zeros after the
        // characters, so no tail of a longer earlier name survives. The destination must not
        // exceed the 256 bytes of values.name.
        std::memcpy(sn.name, values.name, sizeof sn.name);
        for_all_selected_shapes(set_name_proc);
        break;
    default: break;
    }
}

// ---- the lines

namespace Script = Zantiq::Orvella::Script;

// A line's values: which of them a set_shape_attr token holds, then each.
struct AttributeLine {
    // One flag per attribute, 1 when the token holds that value. They stay zero on a defaults
    // line, whose descriptor has no flag fields.
    int16_t has_stroke = 0, has_stroke_colour = 0, has_stroke_width = 0, has_stroke_opacity = 0, has_cap = 0,
            has_join = 0, has_miter_limit = 0, has_fill = 0, has_fill_colour = 0, has_fill_opacity = 0,
            has_fill_type = 0, has_flatness = 0, has_name = 0;
    // The types from here on must match the kinds in kFields, because the values are reached
    // through untyped pointers.
    int16_t stroke = 0;
    uint32_t stroke_colour = 0;
    int32_t stroke_width = 0, stroke_opacity = 0;
    int16_t cap = 0, join = 0;
    int32_t miter_limit = 0;
    int16_t fill = 0;
    uint32_t fill_colour = 0;
    int32_t fill_opacity = 0;
    int16_t fill_type = 0;
    int32_t flatness = 0;
    // Kept without a length byte: line_of strips it and values_of puts it back.
    std::string name;
};

// The flag members in attribute order, so that kPresent[i] tells whether the value described by
// kFields[i] is held.
int16_t AttributeLine::* const kPresent[kShapeAttributeCount] = {
    &AttributeLine::has_stroke,      &AttributeLine::has_stroke_colour, &AttributeLine::has_stroke_width,
    &AttributeLine::has_stroke_opacity, &AttributeLine::has_cap,       &AttributeLine::has_join,
    &AttributeLine::has_miter_limit, &AttributeLine::has_fill,          &AttributeLine::has_fill_colour,
    &AttributeLine::has_fill_opacity, &AttributeLine::has_fill_type,   &AttributeLine::has_flatness,
    &AttributeLine::has_name};

// The member that keeps value `index`.
Script::FieldMember<AttributeLine> attribute_member(int index) {
    switch (index) {
    case kChangedHasStroke: return &AttributeLine::stroke;
    case kChangedStrokeColour: return &AttributeLine::stroke_colour;
    case kChangedStrokeWidth: return &AttributeLine::stroke_width;
    case kChangedStrokeOpacity: return &AttributeLine::stroke_opacity;
    case kChangedCap: return &AttributeLine::cap;
    case kChangedJoin: return &AttributeLine::join;
    case kChangedMiterLimit: return &AttributeLine::miter_limit;
    case kChangedHasFill: return &AttributeLine::fill;
    case kChangedFillColour: return &AttributeLine::fill_colour;
    case kChangedFillOpacity: return &AttributeLine::fill_opacity;
    case kChangedFillType: return &AttributeLine::fill_type;
    case kChangedFlatness: return &AttributeLine::flatness;
    // kChangedName arrives here, and so would an index outside the table; a new numeric attribute
    // needs its own case or it would be treated as the name.
    default: return &AttributeLine::name;
    }
}

// The control is chosen by index and not by kind, since one kind can need different controls: the
// stroke switch and the cap are both Short, yet the first is a check box and the second a number
// from 0 to 2.
Script::FieldListing attribute_listing(int index) {
    const short label = kFields[index].label;
    switch (index) {
    case kChangedHasStroke:
    case kChangedHasFill:
    case kChangedFillType: return Script::CheckBox(label);
    case kChangedStrokeColour:
    case kChangedFillColour: return Script::Pixel(label);
    case kChangedStrokeWidth: return Script::SliderFixed(label, 0, 50 * kAttrFixedOne, 655, 2);
    case kChangedStrokeOpacity:
    case kChangedFillOpacity: return Script::SliderFixed(label, 0, kAttrFixedOne, kAttrFixedOne / 256, 0);
    case kChangedCap:
    case kChangedJoin: return Script::ShortValue(label, 0, 2);
    case kChangedMiterLimit: return Script::SliderFixed(label, 0, 50 * kAttrFixedOne, kAttrFixedOne / 10, 2);
    case kChangedFlatness: return Script::SliderFixed(label, kAttrFixedOne, 100 * kAttrFixedOne, kAttrFixedOne, 1);
    default: return Script::PascalString(label);
    }
}

// Value `index` under `name`: a line's value is held to the token's range,
// a stored one outside it refuses the token; 16.16 values are written
// through `format`, opacities with three places.
Script::TokenField<AttributeLine> attribute_field(int index, const char* name, const char* format) {
    // Two ranges go into a numeric field, one for the text and one for the token. For a Fixed
    // value they differ in unit: a stroke width has a token range of 0 to 3276800, and dividing by
    // 65536.0 gives a text range of 0.0 to 50.0.
    const Field& k = kFields[index];
    const Script::FieldRange stored{double(k.lo), double(k.hi)};
    const Script::FieldListing list = attribute_listing(index);
    const auto member = attribute_member(index);
    switch (k.kind) {
    case Kind::Short: return {name, member, stored, stored, "%d", list};
    // A colour ignores `name` and is labelled by its three components, so its keyword has to come
    // from the field's `group` or `continued`, which the descriptors set afterwards.
    case Kind::Colour: return {"red green blue", member, Script::kAnyValue, stored, "%d", list};
    case Kind::Fixed: {
        // Opacities run only from 0 to 1, where the one decimal of the callers' "%4.1f" would
        // leave eleven distinct values.
        const bool opacity = index == kChangedStrokeOpacity || index == kChangedFillOpacity;
        return {name, member, {k.lo / 65536.0, k.hi / 65536.0}, stored, opacity ? "%5.3f" : format, list, false, false,
                true};
    }
    case Kind::Name: break;
    }
    // The name's range of 0 to 255 matches what one length byte can count, which line_of and
    // values_of depend on.
    Script::TokenField<AttributeLine> text{name, member, {0, 255}, Script::kAnyValue, "%d", list};
    text.breaks_blanked = true;
    return text;
}

// "set_shape_attr recordlist F F ...", a flag for each value, then each
// value whose flag is 1 on a line of its own keyword, then the closing line;
// the token holds the flags, then the values they name, and ends with them.
const Script::TokenDescriptor<AttributeLine> kSetShapeAttrLine = [] {
    std::vector<Script::TokenField<AttributeLine>> fields;
    // The flags must be pushed first and in attribute order, because a value finds its flag by
    // position in this vector. With thirteen flags at 0 to 12, the stroke width (index 2) is field
    // 15 and looks at field 2.
    for (int i = 0; i < kShapeAttributeCount; ++i) {
        Script::TokenField<AttributeLine> flag{"", kPresent[i], {0, 1}, {0, 1}};
        flag.group = "recordlist";
        fields.push_back(flag);
    }
    for (int i = 0; i < kShapeAttributeCount; ++i) {
        Script::TokenField<AttributeLine> value = attribute_field(i, "", "%4.1f");
        // The field itself was made with an empty name; the keyword that opens the value's own
        // line is given here.
        value.continued = kFields[i].keyword;
        value.when_field = i;
        value.when_value = 1;
        value.when_in_token = true;
        value.list_checked = true;
        fields.push_back(value);
    }
    // The token's length depends on which flags are set, so it is checked as a minimum, unlike the
    // fixed set of values in the defaults line.
    Script::TokenDescriptor<AttributeLine> d{kShapeAttrLineToken, "set_shape_attr",   std::move(fields), false,
                                             nullptr,             Script::LengthCheck::kAtLeast};
    d.values_fill = true;
    d.closing = "end_shape_attributes";
    return d;
}();

// The default-attribute text: keywords of their own, five lines.
constexpr const char* kDefaultKeywords[kChangedName] = {"stroke", "s_color", "s_width", "s_opacity", "cap", "join",
                                                    "m_limit", "fill", "f_color", "f_opacity", "eo_fill",
                                                    "flatness"};

// Five lines: stroke and its colour; width, opacity, cap, join, miter limit
// and fill; the fill colour; fill opacity, fill rule and flatness; the end.
// The token holds the twelve values in token order, and nothing else.
const Script::TokenDescriptor<AttributeLine> kSetDefShapeAttrLine = [] {
    std::vector<Script::TokenField<AttributeLine>> fields;
    // Stopping at kChangedName leaves out the shape name and adds no flags, so a field's position
    // here equals its attribute index. The assignments below the loop rely on that.
    for (int i = 0; i < kChangedName; ++i) {
        // Flatness is written to this text in whole units, while set_shape_attr writes it with one
        // decimal.
        fields.push_back(attribute_field(i, kDefaultKeywords[i], i == kChangedFlatness ? "%3.0f" : "%4.1f"));
        fields.back().list_checked = true;
    }
    // attribute_field named both colours "red green blue", so their own keywords are supplied as
    // groups.
    fields[kChangedStrokeColour].group = kDefaultKeywords[kChangedStrokeColour];
    fields[kChangedFillColour].group = kDefaultKeywords[kChangedFillColour];
    // New lines begin at indices 2, 8 and 9, so the first four lines hold values 0 to 1, 2 to 7,
    // 8, and 9 to 11.
    fields[kChangedStrokeWidth].continued = "set_def_shape_attr2";
    fields[kChangedFillColour].continued = "set_def_shape_attr3";
    fields[kChangedFillOpacity].continued = "set_def_shape_attr4";
    Script::TokenDescriptor<AttributeLine> d{kDefShapeAttrLineToken, "set_def_shape_attr",   std::move(fields), false,
                                             nullptr,                Script::LengthCheck::kAllExact};
    d.closing = "end_def_shape_attr";
    return d;
}();

// The const_cast is there because the member accessor takes a mutable line; the pointer is only
// read through. The name has no numeric form and gives 0.
int32_t value_at(const AttributeLine& line, int index) {
    const void* at = attribute_member(index).in(const_cast<AttributeLine&>(line));
    switch (kFields[index].kind) {
    case Kind::Short: return *static_cast<const int16_t*>(at);
    case Kind::Colour: return int32_t(*static_cast<const uint32_t*>(at));
    case Kind::Fixed: return *static_cast<const int32_t*>(at);
    case Kind::Name: break;
    }
    return 0;
}

// The line of `values`, holding the values `present` names (none: the
// defaults' line, which holds them all).
AttributeLine line_of(const Values& values, const bool* present) {
    // Every value is filled in whatever its flag says; the flags alone decide what a
    // set_shape_attr token carries. With a null `present` they keep their zeros.
    AttributeLine line;
    for (int i = 0; i < kShapeAttributeCount; ++i) {
        if (present != nullptr) line.*kPresent[i] = present[i] ? 1 : 0;
        void* at = attribute_member(i).in(line);
        switch (kFields[i].kind) {
        case Kind::Short: *static_cast<int16_t*>(at) = int16_t(values.v[i]); break;
        case Kind::Colour: *static_cast<uint32_t*>(at) = uint32_t(values.v[i]); break;
        case Kind::Fixed: *static_cast<int32_t*>(at) = values.v[i]; break;
        // The length byte gives the count and the text starts after it: bytes 3, 'B', 'o', 'x'
        // become "Box".
        case Kind::Name: line.name.assign(reinterpret_cast<const char*>(values.name + 1), values.name[0]); break;
        }
    }
    return line;
}

// The reverse of line_of, without the flags. A name over 255 characters is cut to 255, since its
// length must fit the first byte and the text the remaining 255.
Values values_of(const AttributeLine& line) {
    Values values;
    for (int i = 0; i < kChangedName; ++i) values.v[i] = value_at(line, i);
    const size_t n = std::min<size_t>(line.name.size(), 255);
    values.name[0] = static_cast<unsigned char>(n);
    std::memcpy(values.name + 1, line.name.data(), n);
    return values;
}

// The undo step is opened before the first field changes a shape, and its result is ignored.
// Flagged values are then applied one at a time in attribute order. A line with no flag set
// changes no attribute but still opens the undo step and is recorded.
bool play_attributes(const AttributeLine& line) {
    const Values values = values_of(line);
    bool present[kShapeAttributeCount] = {};
    (void)open_shape_attribute_undo();
    for (int i = 0; i < kShapeAttributeCount; ++i) {
        present[i] = line.*kPresent[i] != 0;
        if (present[i]) play_field(i, values);
    }
    // Recording comes last because it rereads the current attributes and does not take `values`.
    // It repeats the flags of the played line, with the values as they now stand, opacities having
    // passed through opacity_from_fixed.
    rec_set_shape_attributes(present);
    return true;
}

// Replaces all twelve numeric attributes, without consulting flags, and leaves the current name
// alone since this line carries none. Unlike play_attributes, it runs no procedures over the
// selected shapes and opens no undo step itself.
bool play_defaults(const AttributeLine& line) {
    const Values values = values_of(line);
    current_shape_attributes& sn = shape_attributes().sn;
    sn.has_stroke = values.v[kChangedHasStroke] != 0;
    sn.stroke = uint32_t(values.v[kChangedStrokeColour]);
    sn.stroke_width = values.v[kChangedStrokeWidth];
    sn.stroke_opacity = opacity_from_fixed(values.v[kChangedStrokeOpacity]);
    sn.cap = int16_t(values.v[kChangedCap]);
    sn.join = int16_t(values.v[kChangedJoin]);
    sn.miter_limit = values.v[kChangedMiterLimit];
    sn.has_fill = values.v[kChangedHasFill] != 0;
    sn.fill = uint32_t(values.v[kChangedFillColour]);
    sn.fill_opacity = opacity_from_fixed(values.v[kChangedFillOpacity]);
    sn.even_odd_fill = values.v[kChangedFillType] != 0;
    sn.flatness = values.v[kChangedFlatness];
    // Called without values, so it has to follow the assignments above; the recorder after it
    // likewise reads the current attributes.
    set_shape_defaults();
    rec_set_default_shape_attributes();
    return true;
}

} // namespace

// The caller passes only the flags. The values come from the current attributes, which must
// already hold what is to be recorded. The null channel sends the token to the current recording.
void rec_set_shape_attributes(const bool present[kShapeAttributeCount]) {
    Script::PutToken(kSetShapeAttrLine, nullptr, line_of(from_current(), present));
}

// The null `present` leaves the flags at zero, which this line's descriptor never looks at.
void rec_set_default_shape_attributes() { Script::PutToken(kSetDefShapeAttrLine, nullptr, line_of(from_current(), nullptr)); }

bool proc_set_shape_attributes(short request, session_channel* channel, token_header* header, char** text, bool) {
    // Writing, playback and the list need the token's header.
    if (request != kRequestParse && header == nullptr) return false;
    // play_attributes is handed over as the playback step; the descriptor supplies what the other
    // requests need.
    return Script::HandleToken(kSetShapeAttrLine, play_attributes, request, channel, header, text);
}

bool proc_set_default_shape_attributes(short request, session_channel* channel, token_header* header, char** text,
                                       bool) {
    // Parsing is let through without a header because it starts from text and not from an existing
    // token.
    if (request != kRequestParse && header == nullptr) return false;
    return Script::HandleToken(kSetDefShapeAttrLine, play_defaults, request, channel, header, text);
}

// Detaching registers null under the same two names, so both calls must use identical strings in
// either direction.
void attach_shape_attribute_scripts(bool attach) {
    attach_script_handler("proc_set_shape_attributes", attach ? proc_set_shape_attributes : nullptr);
    attach_script_handler("proc_set_default_shape_attributes", attach ? proc_set_default_shape_attributes : nullptr);
}

} // namespace Zantiq::Orvella::Shapes
