// The brush definition XML document: the writer, which lays out every group
// and attribute in a fixed order, and the reader, which hands a whole document
// to expat, reads it into a copy of the record and keeps it only when the
// whole document was good.
#include "brushdef/brush_definition.h"

#include "brushdef/attribute_table.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"

#include <expat.h>

#include <bitset>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

namespace Zantiq::Orvella::BrushDef {

namespace {

template <class T>
const T& row_field(const BrushDefinition& d, const BrushAttribute& a) {
    return *reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(static_cast<const BrushDefinitionPacked*>(&d)) + a.offset);
}
template <class T>
T& row_field(BrushDefinition& d, const BrushAttribute& a) {
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(static_cast<BrushDefinitionPacked*>(&d)) + a.offset);
}

// Text that goes into an attribute value: the XML specials as character
// references. A control byte that XML cannot carry becomes a blank.
void write_escaped(std::ostream& out, const char* text) {
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '&': out << "&amp;"; break;
        case '<': out << "&lt;"; break;
        case '>': out << "&gt;"; break;
        case '"': out << "&quot;"; break;
        case '\t': out << "&#9;"; break;
        case '\n': out << "&#10;"; break;
        case '\r': out << "&#13;"; break;
        default: out.put(c < 32 ? ' ' : char(c)); break;
        }
    }
}

// The value text of one row, into `buffer` (1024 bytes).
const char* value_text(const BrushDefinition& d, const BrushAttribute& a, bool write_current_version,
                       char* buffer) {
    switch (a.codec) {
    case BrushCodec::kFloat:
        if (a.number == 0 && write_current_version) return "15.0";
        return format_float(row_field<float>(d, a), a.format, buffer);
    case BrushCodec::kAngle: {
        float degrees = row_field<float>(d, a) * 180.0f;
        degrees = degrees / 3.1415927f;
        return format_float(degrees, a.format, buffer);
    }
    case BrushCodec::kShort:
        std::snprintf(buffer, 16, "%d", int(row_field<int16_t>(d, a)));
        return buffer;
    case BrushCodec::kFlag: return format_bool(row_field<uint8_t>(d, a) != 0, buffer);
    case BrushCodec::kAudioFlag: return format_bool(row_field<bool>(d, a), buffer);
    case BrushCodec::kColor: return BrushDefinition::format_color(row_field<uint32_t>(d, a), buffer);
    case BrushCodec::kCloneType: return BrushDefinition::format_clone_type(row_field<uint8_t>(d, a), buffer);
    case BrushCodec::kCloneFlags: return BrushDefinition::format_clone_flags(row_field<uint8_t>(d, a), buffer);
    case BrushCodec::kAnimator: return BrushDefinition::format_animator(row_field<int8_t>(d, a), buffer);
    case BrushCodec::kColorVariabilityType:
        return BrushDefinition::format_color_variability_type(row_field<int16_t>(d, a), buffer);
    case BrushCodec::kResType: return BrushDefinition::format_res_type(row_field<int32_t>(d, a), buffer);
    case BrushCodec::kHex44: return BrushDefinition::format_hex_data(&row_field<unsigned char>(d, a), 44, buffer);
    case BrushCodec::kBrushControlFlags:
        return BrushDefinition::format_brush_control_flags(row_field<int32_t>(d, a), buffer);
    case BrushCodec::kBrushControlFlags2:
        return BrushDefinition::format_brush_control_flags2(row_field<int32_t>(d, a), buffer);
    case BrushCodec::kDabType: return BrushDefinition::format_dab_type(row_field<int32_t>(d, a), buffer);
    case BrushCodec::kDabFlags: return BrushDefinition::format_dab_flags(row_field<int32_t>(d, a), buffer);
    case BrushCodec::kBrushSource: return BrushDefinition::format_brush_source(row_field<int16_t>(d, a), buffer);
    case BrushCodec::kStrokeType: return BrushDefinition::format_stroke_type(row_field<int16_t>(d, a), buffer);
    case BrushCodec::kPenType: return BrushDefinition::format_pen_type(row_field<int16_t>(d, a), buffer);
    case BrushCodec::kLiquidInkType:
        return BrushDefinition::format_liquid_ink_type(row_field<int16_t>(d, a), buffer);
    case BrushCodec::kBehaviorFlags:
        return BrushDefinition::format_behavior_flags(row_field<int32_t>(d, a), buffer);
    case BrushCodec::kPenControlFlags:
        return BrushDefinition::format_pen_control_flags(row_field<int32_t>(d, a), buffer);
    case BrushCodec::kProfile: return BrushDefinition::format_profile(row_field<int32_t>(d, a), buffer);
    case BrushCodec::kZDrawingType:
        return BrushDefinition::format_z_drawing_type(row_field<int16_t>(d, a), buffer);
    case BrushCodec::kZDrawingMask:
        return BrushDefinition::format_z_drawing_mask(row_field<int16_t>(d, a), buffer);
    case BrushCodec::kSpringGeometry:
        return BrushDefinition::format_spring_geometry(row_field<int16_t>(d, a), buffer);
    case BrushCodec::kName65: return ""; // the variant's name lives in its file's name
    case BrushCodec::kName31: return format_pascal_string(&row_field<unsigned char>(d, a), buffer);
    case BrushCodec::kIgnored:
    case BrushCodec::kEndElement: break;
    }
    return "";
}

// Two settings the reader takes but the document's fixed set of attributes
// leaves out: each is written only when the variant sets it, so a document
// of the fixed shape stays as it is and a variant that sets one keeps it.
bool written_when_set(const BrushDefinition& d, const BrushAttribute& a) {
    if (a.written) return false;
    if (std::strcmp(a.name, "oil-subtractive") == 0) return row_field<uint8_t>(d, a) != 0;
    if (std::strcmp(a.name, "direction") == 0) return row_field<float>(d, a) != a.fallback;
    return false;
}

bool row_written(const BrushDefinition& d, const BrushAttribute& a) { return a.written || written_when_set(d, a); }

} // namespace

bool BrushDefinition::save_to_XML(std::ostream& out, bool omit_declaration, bool write_current_version) {
    char buffer[1024];
    if (!omit_declaration) out << "<?xml version=\"1.0\"?>\n";
    out << "<!-- Orvella Brush Definition -->\n<orvella-brush-definition>\n";
    const auto rows = brush_attributes();
    for (const BrushGroup& g : brush_groups()) {
        const bool audio_group = g.number == 15;
        out << '\t' << '<' << g.name << '\n';
        // The last written row of the group closes its start tag.
        const BrushAttribute* last = nullptr;
        for (const BrushAttribute& a : rows)
            if (a.group == g.number && row_written(*this, a)) last = &a;
        for (const BrushAttribute& a : rows) {
            if (a.group != g.number || !row_written(*this, a)) continue;
            if (a.number == 100) zero_pcf_plugin_floater();
            if (a.number == 103) zero_pcf_plugin_brush();
            out << "\t\t" << a.name << "=\"";
            write_escaped(out, value_text(*this, a, write_current_version, buffer));
            out << '"';
            if (&a == last && !audio_group) out << '>';
            out << '\n';
        }
        if (audio_group) out << ">\n";
        out << "\t</" << g.name << ">\n";
    }
    out << "</orvella-brush-definition>\n";
    if (!out) {
        error(kBrushErrorWrite);
        return false;
    }
    last_error = kBrushErrorNone;
    return true;
}

// ---- reader -----------------------------------------------------------------

struct TBrushDefinitionParserState {
    int8_t level = 0;
    int16_t group = 0;
    int16_t attribute = 0;
    bool group_seen = false;
    char path[257] = {};
    BrushDefinition* definition = nullptr;
    std::bitset<kBrushAttributeCount> seen;
    XML_Parser parser = nullptr;
    bool failed = false;

    void report(int error, const char* name) {
        definition->error(error);
        definition->note_error_name(name);
    }
    void stop(int error, const char* name) {
        report(error, name);
        failed = true;
        XML_StopParser(parser, XML_FALSE);
    }
};

namespace {

constexpr size_t kChunk = 1024;
// No brush document comes near this size (one is about 12 kB).
constexpr size_t kLargestDocument = 1u << 20;

void XMLCALL brush_definition_start(void* user, const char* name, const char** attributes) {
    auto* s = static_cast<TBrushDefinitionParserState*>(user);
    if (!s || !name || s->failed) return;
    if (s->level == 0) {
        if (std::strcmp(name, "orvella-brush-definition") == 0) s->level = 1;
        return;
    }
    if (s->level >= 2) {
        // Nothing belongs inside a group element.
        s->stop(kBrushErrorStructure, name);
        return;
    }
    s->level = 2;
    int16_t group = 0;
    if (!s->definition->string_to_sub_element_number(name, group)) {
        s->group = -1; // a group of another kind: its attributes are not ours
        return;
    }
    s->group = group;
    s->group_seen = true;
    for (const char** a = attributes; a && a[0]; a += 2) {
        int16_t number = 0;
        if (!s->definition->string_to_attribute_number(a[0], group, number)) {
            s->stop(s->definition->last_error, a[0]);
            return;
        }
        if (number == kEndElementAttribute) break;
        s->attribute = number;
        if (!s->definition->set_attribute(number, a[1])) {
            s->stop(s->definition->last_error, a[0]);
            return;
        }
        if (number != kIgnoredAttribute) s->seen.set(size_t(number));
    }
}

void XMLCALL brush_definition_end(void* user, const char*) {
    auto* s = static_cast<TBrushDefinitionParserState*>(user);
    if (s && s->level > 0) --s->level;
}

// A document type declaration could declare entities; brush documents have
// none, so any is refused before it is read.
void XMLCALL refuse_doctype(void* user, const char* name, const char*, const char*, int) {
    auto* s = static_cast<TBrushDefinitionParserState*>(user);
    if (s && !s->failed) s->stop(kBrushErrorDocumentType, name);
}

// The final check: defaults for the optional attributes a document lacks, a
// refusal when a required one is missing, and the old-version fix-ups.
bool validate_XML(TBrushDefinitionParserState& s) {
    BrushDefinition& d = *s.definition;
    if (!s.group_seen) {
        s.report(kBrushErrorNoGroup, "");
        return false;
    }
    for (int16_t n = 0; n < kBrushAttributeCount; ++n) {
        if (s.seen.test(size_t(n))) continue;
        const BrushAttribute* a = brush_attribute(n);
        if (!a) continue;
        if (a->required) {
            s.report(kBrushErrorMissingRequired, a->name);
            return false;
        }
        // The multicore switch defaults to the machine's own choice.
        if (n == 181) row_field<uint8_t>(d, *a) = uint8_t(d.get_default_multicore());
        else brush_setting_set_default(d, *a);
    }
    if (d.version_number < 8.0f && d.is_flat_brush() && d.angle_animator == 1) d.angle_animator = 7;
    if (d.version_number < 15.0f) {
        if (d.is_v7_water_color_computed_brush()) d.pen_type = 24;
        if (d.pen_type == 18) d.pen_type = 13;
    }
    return true;
}

} // namespace

bool BrushDefinition::open_from_XML(std::istream& in, const std::wstring& path) {
    BrushDefinition work = *this;
    work.last_error = kBrushErrorNone;
    work.error_name_[0] = 0;
    TBrushDefinitionParserState state;
    const std::string utf8 = w_to_utf8(path);
    std::strncpy(state.path, utf8.c_str(), 256);
    state.definition = &work;

    const Zantiq::Orvella::Platform::XML::DocumentParser document("ISO-8859-1");
    XML_Parser parser = document.get();
    if (!parser) {
        error(kBrushErrorRead);
        return false;
    }
    state.parser = parser;
    work.xml_parser = parser;
    XML_SetElementHandler(parser, brush_definition_start, brush_definition_end);
    XML_SetStartDoctypeDeclHandler(parser, refuse_doctype);
    XML_SetUserData(parser, &state);

    // The document is read whole and handed to the parser in one piece, so
    // that a long attribute is scanned once. Reading stops one byte past the
    // largest document.
    bool ok = true;
    std::string text;
    for (char piece[kChunk]; ok && text.size() <= kLargestDocument;) {
        in.read(piece, std::streamsize(kChunk));
        if (in.bad()) {
            work.error(kBrushErrorRead);
            ok = false;
            break;
        }
        text.append(piece, size_t(in.gcount()));
        if (in.fail()) break;
    }
    if (ok && text.size() > kLargestDocument) {
        work.error(kBrushErrorTooLarge);
        ok = false;
    }
    if (ok && !Zantiq::Orvella::Platform::XML::parseWhole(parser, text)) {
        if (!state.failed) {
            work.error(kBrushErrorNotWellFormed);
            std::snprintf(work.error_name_, sizeof work.error_name_, "line %lu",
                          static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
        }
        ok = false;
    }
    if (ok && state.failed) ok = false;
    if (ok) ok = validate_XML(state);
    work.xml_parser = nullptr;

    if (!ok) {
        last_error = work.last_error;
        std::memcpy(error_name_, work.error_name_, sizeof error_name_);
        return false;
    }
    const bool radius_read = state.seen.test(10);
    *this = work;
    last_error = kBrushErrorNone;
    if (radius_read) apply_radius_rule();
    return true;
}

} // namespace Zantiq::Orvella::BrushDef
