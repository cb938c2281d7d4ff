// Every real value a recorded line holds reads back as it was recorded: each
// line the started program's vocabulary names (its handlers' descriptors,
// asked with kRequestFields, so a new line joins by itself), each field of
// it whose text form is a real (a float, a double, a 16.16 number, a
// fraction of 65536, a real slider, a value made from a line's real), is
// written from a value that needs nine digits and read back by the line's
// own reader to the same stored value, never held to its range.
#include "program_fixture.h"

#include "script/token_descriptor.h"
#include "script/vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace program_recorded_reals_test {
namespace {

namespace Script = Zantiq::Orvella::Script;

// Every line the vocabulary's handlers describe, once each (by keyword and
// fields' names).
std::vector<Script::DescribedLine> DescribedLines() {
    const script_vocabulary_tables& tables = script_vocabulary();
    std::set<script_handler> handlers;
    for (int t = 0; t < kTokenTableSize; ++t)
        if (tables.to_table[t].handler) handlers.insert(tables.to_table[t].handler);
    for (int p = 0; p < kParameterTableSize; ++p)
        if (tables.pn_table[p].handler) handlers.insert(tables.pn_table[p].handler);
    for (int k = 0; k < tables.n_kw_table; ++k)
        if (tables.kw_table[k].handler) handlers.insert(tables.kw_table[k].handler);
    for (script_handler h : tables.extra_handlers) handlers.insert(h);
    Script::DescribedLines described;
    // A handler of no descriptor adds nothing (and may answer false).
    for (script_handler h : handlers) (void)h(kRequestFields, nullptr, nullptr, reinterpret_cast<char**>(&described), false);
    std::vector<Script::DescribedLine> lines;
    std::set<std::string> seen;
    for (Script::DescribedLine& line : described.lines) {
        std::string key = line.keyword;
        for (const Script::DescribedField& f : line.fields) key += std::string(" ") + f.props.name;
        if (seen.insert(key).second) lines.push_back(std::move(line));
    }
    return lines;
}

// Whether a format writes a real (not a whole number).
bool RealFormat(const char* format) {
    const char* percent = format ? std::strchr(format, '%') : nullptr;
    if (percent == nullptr) return false;
    const char* c = percent + 1;
    while (*c && std::strchr("-+ 0#.0123456789l", *c)) ++c;
    return *c && std::strchr("fFeEgG", *c);
}

// Whether a field's text form is a real number.
bool RealField(const Script::DescribedField& f) {
    const Script::FieldProps& p = f.props;
    if (p.unwritten || p.flag_word || p.check_word || p.read_by_line || p.line_only || p.header_bits) return false;
    if (p.slider != kSliderReal && !RealFormat(p.format)) return false;
    switch (f.type) {
    case Script::FieldType::kFloat:
    case Script::FieldType::kDouble: return true;
    case Script::FieldType::kLong:
        return p.from_line || (p.fixed_point && !p.slider) || p.slider == kSliderReal;
    case Script::FieldType::kShort: return p.unit_fraction;
    default: return false;
    }
}

// The values a field takes in the line's units: its text range within what
// the setting takes, a finite stretch of it where it is open.
void LineRange(const Script::FieldProps& p, double& least, double& most) {
    const double scale = p.slider ? 65536.0 : 1.0;
    least = std::max({p.text.least_held() / scale, p.within.least, -1000.0});
    most = std::min({p.text.most / scale, p.within.most, 1000.0});
    // A setting whose values its own check bounds: its slider's.
    if (p.text.any() && p.list.control == Script::ListControl::kSliderFixed) {
        least = std::max(least, p.list.least / 65536.0);
        most = std::min(most, p.list.most / 65536.0);
    }
}

// A stored value that needs nine digits, a third of the way into the field's
// range, and its line's real.
struct NineDigitValue {
    float f = 0;
    double d = 0;
    int32_t l = 0;
    int16_t s = 0;
};

NineDigitValue ValueFor(const Script::DescribedField& f) {
    const Script::FieldProps& p = f.props;
    double least = 0, most = 0;
    LineRange(p, least, most);
    const double real = least + (most - least) * 0.3712345678901234;
    NineDigitValue v;
    switch (f.type) {
    case Script::FieldType::kFloat: {
        v.f = float(real);
        // Eight digits do not give it back.
        char eight[64];
        std::snprintf(eight, sizeof eight, "%.8g", double(v.f));
        for (int step = 0; step < 64 && float(std::strtod(eight, nullptr)) == v.f; ++step) {
            v.f = std::nextafter(v.f, step % 2 ? float(least) : float(most));
            std::snprintf(eight, sizeof eight, "%.8g", double(v.f));
        }
        break;
    }
    case Script::FieldType::kDouble: v.d = real; break;
    case Script::FieldType::kLong:
        if (p.from_line) {
            v.l = p.from_line(real);
        } else {
            // An odd 16.16 value: its real has sixteen decimals.
            v.l = int32_t(std::lround(real * 65536.0)) | 1;
        }
        break;
    case Script::FieldType::kShort: v.s = int16_t(uint16_t(std::lround(real * 65536.0)) | 1); break;
    default: break;
    }
    return v;
}

class RecordedReals : public app_test::DocumentProgramTest {};

TEST_F(RecordedReals, EveryRecordedRealReadsBackAsItWasWritten) {
    const std::vector<Script::DescribedLine> lines = DescribedLines();
    int reals = 0;
    std::set<std::string> keywords;
    for (const Script::DescribedLine& line : lines)
        for (const Script::DescribedField& f : line.fields) {
            if (!RealField(f)) continue;
            SCOPED_TRACE(line.keyword + " " + f.props.name);
            ++reals;
            keywords.insert(line.keyword);
            NineDigitValue v = ValueFor(f);
            NineDigitValue read;
            void* at = nullptr;
            void* back = nullptr;
            switch (f.type) {
            case Script::FieldType::kFloat: at = &v.f, back = &read.f; break;
            case Script::FieldType::kDouble: at = &v.d, back = &read.d; break;
            case Script::FieldType::kLong: at = &v.l, back = &read.l; break;
            default: at = &v.s, back = &read.s; break;
            }
            std::string text;
            Script::descriptor_detail::AppendValue(f.props, Script::ConstFieldValue{f.type, at}, text);
            Script::descriptor_detail::HeldValue held;
            char* cursor = text.data();
            ASSERT_TRUE(Script::descriptor_detail::ParseValue(f.props, Script::FieldValue{f.type, back}, &cursor, &held))
                << text;
            EXPECT_FALSE(held.held) << text;
            switch (f.type) {
            case Script::FieldType::kFloat: EXPECT_EQ(read.f, v.f) << text; break;
            case Script::FieldType::kDouble: EXPECT_EQ(read.d, v.d) << text; break;
            case Script::FieldType::kLong: EXPECT_EQ(read.l, v.l) << text; break;
            default: EXPECT_EQ(read.s, v.s) << text; break;
            }
        }
    // The lines the program records its effects' and settings' reals in are
    // among them.
    for (const char* keyword : {"apply_lighting", "light", "new_apply_surface_texture", "zoom_blur", "distress"})
        EXPECT_TRUE(keywords.count(keyword)) << keyword << " is not described";
    EXPECT_GT(reals, 200);
}

} // namespace
} // namespace program_recorded_reals_test
