// The brush definition document: its exact text, a round trip of every
// attribute, and documents from outside that are refused without touching
// the caller's record.
#include "brushdef/attribute_table.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"

#include "support/expat_feeds.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushdef_document_test {

// Saves brush records as XML text, reads them back and compares text, fields and error codes. Most
// tests start from sample(), whose saved form plain_document() caches; they edit that text with
// replaced() and pass it to read(), which feeds it to open_from_XML. The attribute table drives
// the round trip, so set_distinct and the comparison after it must both know the width of each
// codec's field. Refused documents must leave the caller's record as it was, with the reason in
// last_error.
std::string written(BrushDef::BrushDefinition d, bool omit = false, bool current = true) {
    std::ostringstream out;
    // Saving can clear plug-in blocks in the record it is called on, so d is taken by value and
    // the caller's record stays intact.
    EXPECT_TRUE(d.save_to_XML(out, omit, current));
    return out.str();
}

// Line feeds are dropped, and a final one does not add an empty line, so the last entry is the
// closing root tag.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The attribute line of `name` in `text`, without its tabs.
std::string line_of(const std::string& text, const std::string& name) {
    // The tabs and the =\" pin down the whole name: asking for radius cannot return a longer name
    // that merely starts with it. A closing > stays on the result when the attribute ends its
    // start tag.
    for (const std::string& l : lines_of(text))
        if (l.rfind("\t\t" + name + "=\"", 0) == 0) return l.substr(2);
    // An empty result means the attribute was not written.
    return {};
}

// The return value is the reader's verdict; on failure the details stay in d.last_error and
// last_error_name().
bool read(BrushDef::BrushDefinition& d, const std::string& text) {
    std::istringstream in(text);
    return d.open_from_XML(in, L"/brushes/test.xml");
}

// A definition with a value in every field that differs from the defaults.
BrushDef::BrushDefinition sample() {
    // The tests rely on these values by their text: pen_type 5 is written as GrainPenOpacity,
    // profile 2 as Cubic and radius as 12.5, so changing one here breaks the replacements made
    // further down.
    BrushDef::BrushDefinition d;
    d.version_number = 15.0f;
    d.radius = 12.5f;
    d.dab_type = 0;
    d.pen_type = 5;
    d.profile = 2;
    d.opacity = 0.75f;
    return d;
}

const std::string& plain_document() {
    // Written once and shared for the whole run; callers that edit the text work on a copy.
    static const std::string text = written(sample());
    return text;
}

TEST(BrushDocument, LinesGroupsAndValuesAreLaidOutExactly) {
    const std::string text = plain_document();
    const std::vector<std::string> lines = lines_of(text);
    // Stops before the fixed indexes below could run past the end of a short document.
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\"?>");
    EXPECT_EQ(lines[1], "<!-- Orvella Brush Definition -->");
    EXPECT_EQ(lines[2], "<orvella-brush-definition>");
    EXPECT_EQ(lines[3], "\t<format-control-parameters");
    EXPECT_EQ(lines[4], "\t\tsubstitution-table=\"-1\"");
    EXPECT_EQ(lines[6], "\t\tversion-number=\"15.0\"");
    EXPECT_EQ(lines[7], "\t\tvariant-name=\"\">");
    EXPECT_EQ(lines[8], "\t</format-control-parameters>");
    EXPECT_EQ(lines.back(), "</orvella-brush-definition>");
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    // 281 attribute lines; 16 groups of three lines besides them; the audio
    // group closes its start tag on a line of its own: 317 line feeds without
    // the declaration.
    size_t attributes = 0;
    // Attribute lines are the ones that begin with two tabs; group tags have one, and the lone >
    // that ends the audio start tag has none.
    for (const std::string& l : lines) attributes += l.rfind("\t\t", 0) == 0;
    EXPECT_EQ(attributes, 281u);
    // Declaration, comment and root tag make 3, the attributes 281, the start and end lines of 16
    // groups 32, the lone > and the closing root 1 each: 318 lines. Without the declaration that
    // leaves the 317 checked next.
    EXPECT_EQ(lines.size(), 3u + 281u + 2u * 16u + 1u + 1u);
    const std::string bare = written(sample(), true, false);
    EXPECT_EQ(std::count(bare.begin(), bare.end(), '\n'), 317);
    EXPECT_EQ(text.find("oil-subtractive"), std::string::npos);
    // Searched with its tabs and equals sign because other attribute names also contain the word
    // direction.
    EXPECT_EQ(text.find("\t\tdirection="), std::string::npos);
    const std::string audio_end = "\t\tcolor_variability-enabled=\"False\"\n>\n\t</audio-expression-parameters>\n";
    EXPECT_NE(text.find(audio_end), std::string::npos);
    // Groups in document order.
    std::vector<std::string> groups;
    // Keeps lines with one tab and an opening tag. The name is all that follows on such a line, so
    // cutting two characters leaves the bare group name.
    for (const std::string& l : lines)
        if (l.size() > 2 && l[0] == '\t' && l[1] == '<' && l[2] != '/') groups.push_back(l.substr(2));
    const std::vector<std::string> expected = {
        "format-control-parameters", "brush-type-parameters", "physical-brush-parameters",
        "dab-application-parameters", "stroke-path-parameters", "color-parameters", "cloning-parameters",
        "well-parameters", "realtime-expression-parameters", "LBM-watercolor-parameters",
        "particle-parameters", "dynamic-stamp-parameters", "audio-expression-parameters",
        "performance-parameters", "plugin-parameters", "interface-customization-parameters"};
    EXPECT_EQ(groups, expected);
    // The same record writes the same bytes.
    EXPECT_EQ(written(sample()), text);
}

TEST(BrushDocument, ValuesAreWrittenInTheirForms) {
    BrushDef::BrushDefinition d = sample();
    d.version_number = 12.0f;
    // Angles are held in radians and written in degrees with one decimal: half of pi gives 90.0,
    // and the 1.0 below gives 57.3.
    d.base_angle = 3.1415927f / 2.0f;
    d.delta_angle = 1.0f;
    d.spread = 1.5f;
    d.radius = 10.0f;
    d.diffusion_amount = 12.5f;
    d.resat_taper_dist = 100.0f;
    // A flag of 2 is written as True, so the writer does not demand exactly 1.
    d.wet = 2;
    d.substitution_table = -1;
    // Read as red, green and blue from the high byte down: FF, 00, 80 becomes (255,0,128).
    d.foreground_color = 0x00FF0080;
    d.stroke_type = 12;
    // Five bytes, the length and four letters. The expected line is still empty, which shows that
    // the record's own name is not written.
    std::memcpy(d.variant_name, "\x04Name", 5);
    // The last argument is false to keep version 12.0; the final check passes true and gets 15.0
    // from the same record.
    const std::string text = written(d, true, false);
    EXPECT_EQ(lines_of(text)[0], "<!-- Orvella Brush Definition -->");
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"version-number", "version-number=\"12.0\""},  {"base-angle", "base-angle=\"90.0\""},
        {"delta-angle", "delta-angle=\"57.3\""},       {"spread", "spread=\"1.5\""},
        {"radius", "radius=\"10.0\""},                 {"diffusion-amount", "diffusion-amount=\"12.5\""},
        {"resat-taper-dist", "resat-taper-dist=\"100.0\""}, {"wet", "wet=\"True\""},
        {"foreground-color", "foreground-color=\"(255,0,128)\""}, {"stroke-type", "stroke-type=\"Plugin-2\""},
        {"variant-name", "variant-name=\"\">"},       {"pen-type", "pen-type=\"GrainPenOpacity\""},
        {"profile", "profile=\"Cubic\""},              {"opacity", "opacity=\"0.75\""},
    };
    for (const Case& c : cases) EXPECT_EQ(line_of(text, c.name), c.line) << c.name;
    EXPECT_EQ(line_of(written(d, false, true), "version-number"), "version-number=\"15.0\"");
}

TEST(BrushDocument, PluginBlocksSurviveOnlyWithTheirFlagAndDab) {
    struct Case {
        int32_t dab_type;
        int32_t flags;
        bool brush_kept, floater_kept;
    };
    // Bit 0x100 keeps the brush block and 0x200 the floater block. The first case has the brush
    // bit but loses the block because of dab type 8, while types 52 and 0 keep it.
    for (const Case& c : {Case{8, 0x100, false, false}, Case{52, 0x100, true, false}, Case{0, 0x300, true, true},
                          Case{0, 0x200, false, true}}) {
        BrushDef::BrushDefinition d = sample();
        d.dab_type = c.dab_type;
        d.pen_control_flags = c.flags;
        std::memcpy(d.identifier, "\x03Ink", 4);
        std::memcpy(d.pf_identifier, "\x03Flo", 4);
        // Written as four characters from the high byte down, so this is ABCD and the floater's
        // value below is EFGH. A cleared value of zero comes out as four spaces.
        d.res_type = 0x41424344;
        d.pf_res_type = 0x45464748;
        d.private_data[0] = d.pf_private_data[0] = 7;
        // Works on a copy, so d still holds both blocks when it is saved directly below.
        const std::string text = written(d);
        // The writer clears the dropped block in the caller's record too.
        std::ostringstream sink;
        d.save_to_XML(sink, false, true);
        EXPECT_EQ(d.identifier[0] != 0, c.brush_kept) << c.dab_type;
        EXPECT_EQ(d.private_data[0] != 0, c.brush_kept) << c.dab_type;
        EXPECT_EQ(d.pf_res_type != 0, c.floater_kept) << c.dab_type;
        EXPECT_EQ(line_of(text, "identifier"), c.brush_kept ? "identifier=\"Ink\"" : "identifier=\"\"");
        EXPECT_EQ(line_of(text, "pf-res-type"), c.floater_kept ? "pf-res-type=\"EFGH\"" : "pf-res-type=\"    \"");
    }
}

// A value for a row that differs from both the defaults and its neighbours.
void set_distinct(BrushDef::BrushDefinition& d, const BrushDef::BrushAttribute& a, int i) {
    auto* base = reinterpret_cast<unsigned char*>(static_cast<BrushDef::BrushDefinitionPacked*>(&d)) + a.offset;
    // Writes as many bytes as the argument's type has, so the casts in the cases below set the
    // field width; a wrong one would spill into the next field or leave half of this one unset.
    auto put = [&](auto v) { std::memcpy(base, &v, sizeof v); };
    switch (a.codec) {
    case BrushDef::BrushCodec::kFloat:
        // Halves survive every written precision; the brush tracking values
        // stay inside the ranges they are clamped to.
        put(a.number >= 156 && a.number <= 159 ? 0.5f : float(i) + 0.5f);
        break;
    // Row i becomes i degrees, stored as radians.
    case BrushDef::BrushCodec::kAngle: put(float(i) * 3.1415927f / 180.0f); break;
    case BrushDef::BrushCodec::kShort: put(int16_t(-i)); break;
    case BrushDef::BrushCodec::kFlag: put(uint8_t((d.use_multicore + i) % 2)); break;
    case BrushDef::BrushCodec::kAudioFlag: put(true); break;
    case BrushDef::BrushCodec::kColor: put(uint32_t(0x00102030 + i)); break;
    // Cycles through the values 0 to 8, whatever the row number.
    case BrushDef::BrushCodec::kCloneType: put(uint8_t(i % 9)); break;
    case BrushDef::BrushCodec::kCloneFlags: put(uint8_t(5)); break;
    // Stays within 2 to 11.
    case BrushDef::BrushCodec::kAnimator: put(int8_t(2 + i % 10)); break;
    case BrushDef::BrushCodec::kColorVariabilityType: put(int16_t(3)); break;
    // The low byte runs from A to T, so the last character varies while the three characters that
    // need care in text stay put.
    case BrushDef::BrushCodec::kResType: put(int32_t(0x22275C41 + i % 20)); break; // quote, apostrophe, backslash
    case BrushDef::BrushCodec::kHex44:
        // Steps of 11 modulo 256 do not repeat within 44 bytes, so a swapped or shifted byte shows
        // up.
        for (int k = 0; k < 44; ++k) base[k] = static_cast<unsigned char>(i + 11 * k);
        break;
    case BrushDef::BrushCodec::kBrushControlFlags: put(int32_t(0x80002001)); break;
    case BrushDef::BrushCodec::kBrushControlFlags2: put(int32_t(0x48000100)); break;
    case BrushDef::BrushCodec::kDabType: put(int32_t(0)); break;
    case BrushDef::BrushCodec::kDabFlags: put(int32_t(0x41)); break;
    case BrushDef::BrushCodec::kBrushSource: put(int16_t(4)); break;
    case BrushDef::BrushCodec::kStrokeType: put(int16_t(57)); break;
    case BrushDef::BrushCodec::kPenType: put(int16_t(133)); break;
    case BrushDef::BrushCodec::kLiquidInkType: put(int16_t(7)); break;
    case BrushDef::BrushCodec::kBehaviorFlags: put(int32_t(0x00600801)); break;
    case BrushDef::BrushCodec::kPenControlFlags: put(int32_t(0x0301)); break;
    case BrushDef::BrushCodec::kProfile: put(int32_t(1 + i % 13)); break;
    case BrushDef::BrushCodec::kZDrawingType: put(int16_t(4)); break;
    case BrushDef::BrushCodec::kZDrawingMask: put(int16_t(0xB)); break;
    case BrushDef::BrushCodec::kSpringGeometry: put(int16_t(1)); break;
    case BrushDef::BrushCodec::kName31: {
        // The XML specials and a byte above 127.
        const char text[] = "Quote\" <&> and Latin-1 \xe9 byte";
        // The length leaves out the terminator. The text is 29 characters, which fits the 31 that
        // the field can hold after its length byte.
        base[0] = static_cast<unsigned char>(sizeof text - 1);
        std::memcpy(base + 1, text, sizeof text - 1);
        break;
    }
    // These rows get no value: the long name is not carried by the document, as the round trip
    // checks, and the other two are not compared.
    case BrushDef::BrushCodec::kName65:
    case BrushDef::BrushCodec::kIgnored:
    case BrushDef::BrushCodec::kEndElement: break;
    }
}

TEST(BrushDocument, EveryWrittenAttributeRoundTrips) {
    BrushDef::BrushDefinition d;
    int i = 1;
    // i advances only for written rows, so the values do not depend on rows that are skipped.
    for (const BrushDef::BrushAttribute& a : BrushDef::brush_attributes())
        if (a.written) set_distinct(d, a, i++);
    d.audio.size.multiplier = 0.5f;
    // Passing false keeps the version number that set_distinct stored; with true the current
    // version would be written and that field could not match.
    const std::string text = written(d, false, false);
    BrushDef::BrushDefinition back;
    back.radius = 3.0f;
    // The comparisons below mean nothing if the read failed, so the test ends here with the
    // reader's error.
    ASSERT_TRUE(read(back, text)) << back.last_error << " " << back.last_error_name();
    EXPECT_EQ(back.last_error, -1);
    for (const BrushDef::BrushAttribute& a : BrushDef::brush_attributes()) {
        if (!a.written || a.codec == BrushDef::BrushCodec::kName65) continue;
        const auto* want = reinterpret_cast<const unsigned char*>(static_cast<const BrushDef::BrushDefinitionPacked*>(&d)) + a.offset;
        const auto* got = reinterpret_cast<const unsigned char*>(static_cast<const BrushDef::BrushDefinitionPacked*>(&back)) + a.offset;
        // Each group of codecs is compared over its own width. A comparison that is too wide would
        // pull in the neighbouring field and report the wrong attribute.
        switch (a.codec) {
        case BrushDef::BrushCodec::kFloat:
        case BrushDef::BrushCodec::kAngle: {
            float w, g;
            std::memcpy(&w, want, 4);
            std::memcpy(&g, got, 4);
            // The trip through rounded degrees loses a little, so angles need a tolerance, whereas
            // the plain reals were chosen as halves and must match exactly.
            if (a.codec == BrushDef::BrushCodec::kAngle) EXPECT_NEAR(g, w, 1e-3f) << a.name;
            else EXPECT_EQ(g, w) << a.name;
            break;
        }
        case BrushDef::BrushCodec::kHex44: EXPECT_EQ(std::memcmp(want, got, 44), 0) << a.name; break;
        // Covers the length byte and all 31 character places, so the unused tail has to agree too.
        case BrushDef::BrushCodec::kName31: EXPECT_EQ(std::memcmp(want, got, 32), 0) << a.name; break;
        case BrushDef::BrushCodec::kShort:
        case BrushDef::BrushCodec::kBrushSource:
        case BrushDef::BrushCodec::kStrokeType:
        case BrushDef::BrushCodec::kPenType:
        case BrushDef::BrushCodec::kLiquidInkType:
        case BrushDef::BrushCodec::kColorVariabilityType:
        case BrushDef::BrushCodec::kZDrawingType:
        case BrushDef::BrushCodec::kZDrawingMask:
        case BrushDef::BrushCodec::kSpringGeometry: EXPECT_EQ(std::memcmp(want, got, 2), 0) << a.name; break;
        case BrushDef::BrushCodec::kFlag:
        case BrushDef::BrushCodec::kAudioFlag:
        case BrushDef::BrushCodec::kCloneType:
        case BrushDef::BrushCodec::kCloneFlags:
        case BrushDef::BrushCodec::kAnimator: EXPECT_EQ(*want, *got) << a.name; break;
        // The codecs left over are 32-bit values; a new codec of another width needs a case of its
        // own above.
        default: EXPECT_EQ(std::memcmp(want, got, 4), 0) << a.name; break;
        }
    }
    EXPECT_EQ(back.variant_name[0], 0) << "the name lives in the file's name";
    // Written again, the record read back gives the same bytes.
    EXPECT_EQ(written(back, false, false), text);
}

// Settings the reader fills must survive a save, or it quietly drops them
// back to their defaults: the two outside the document's fixed set are
// written when the variant sets them.
TEST(BrushDocument, EverySettingTheReaderFillsSurvivesASave) {
    BrushDef::BrushDefinition d = sample();
    // Both fields have to leave their defaults, since the layout test shows that sample() alone
    // writes neither attribute.
    d.oil_subtractive = 1;
    d.direction = 0.25f;
    const std::string text = written(d);
    // Each is the last setting of its group, so its line closes the start tag.
    EXPECT_EQ(line_of(text, "oil-subtractive"), "oil-subtractive=\"True\">");
    EXPECT_EQ(line_of(text, "direction"), "direction=\"0.25\">");
    BrushDef::BrushDefinition back;
    ASSERT_TRUE(read(back, text)) << back.last_error << " " << back.last_error_name();
    EXPECT_EQ(back.oil_subtractive, 1);
    EXPECT_EQ(back.direction, 0.25f);
    // No other row with a field of its own is left out of the document.
    for (const BrushDef::BrushAttribute& a : BrushDef::brush_attributes())
        if (a.codec != BrushDef::BrushCodec::kIgnored && a.codec != BrushDef::BrushCodec::kEndElement &&
            std::strcmp(a.name, "oil-subtractive") != 0 && std::strcmp(a.name, "direction") != 0)
            EXPECT_TRUE(a.written) << a.name;
}

TEST(BrushDocument, ARecordAsConstructedReadsBack) {
    BrushDef::BrushDefinition d;
    // Only the radius is set; everything else is saved exactly as the constructor left it, and the
    // read must accept those values.
    d.radius = 3.0f;
    BrushDef::BrushDefinition back;
    ASSERT_TRUE(read(back, written(d))) << back.last_error << " " << back.last_error_name();
    EXPECT_TRUE(back == d);
}

TEST(BrushDocument, OlderDocumentsGetDefaultsAndFixUps) {
    // The required attributes of a version 7 flat brush and nothing else.
    auto document = [](const char* version, const char* dab, const char* pen, const char* angle) {
        std::string text = plain_document();
        // Replaces the text between the first pair of quotes after the name. The attribute must be
        // present in the document, because a failed search is not checked.
        auto set = [&](const std::string& name, const std::string& value) {
            const size_t at = text.find("\t\t" + name + "=\"");
            const size_t from = text.find('"', at) + 1;
            text.replace(from, text.find('"', from) - from, value);
        };
        set("version-number", version);
        set("dab-type", dab);
        set("pen-type", pen);
        set("angle-animator", angle);
        // Optional attributes left out: they take their defaults.
        for (const char* name : {"use-multicore", "oil-load", "dm-length", "velocity-bias"}) {
            const size_t at = text.find("\t\t" + std::string(name) + "=\"");
            const size_t end = text.find('\n', at);
            // If the erased line ended the group's start tag, its > has to move to the end of the
            // previous attribute line, or the document would no longer be well-formed.
            const bool closes = text[end - 1] == '>';
            text.erase(at, end - at + 1);
            if (closes) text.insert(text.rfind("\"\n", at) + 1, ">");
        }
        return text;
    };
    struct Case {
        const char* version;
        const char* dab;
        const char* pen;
        int8_t angle;
        int16_t pen_after;
    };
    // The animator is given as None, which reads as 1; only the flat brush of version 7.0 turns it
    // into 7. CloneDrop likewise depends on the version: 13 from a 14.0 document, 18 from 15.0.
    const Case cases[] = {
        {"7.0", "Flat", "Opacity", 7, 2},                    // flat below 8: bearing
        {"14.0", "Flat", "Opacity", 1, 2},                   // the angle fix-up stops at 8
        {"14.0", "WaterColorFlat", "GrainWetSubtractive", 1, 24},
        {"14.0", "Circular", "CloneDrop", 1, 13},
        {"15.0", "Circular", "CloneDrop", 1, 18},
    };
    for (const Case& c : cases) {
        BrushDef::BrushDefinition d;
        // Set away from the default beforehand, so the checks tell a default filled in by the
        // reader from a value left over in the record.
        d.oil_load = 9.0f;
        d.use_multicore = 0;
        ASSERT_TRUE(read(d, document(c.version, c.dab, c.pen, "None"))) << c.version << " " << d.last_error;
        EXPECT_EQ(d.angle_animator, c.angle) << c.version << c.dab;
        EXPECT_EQ(d.pen_type, c.pen_after) << c.version << c.pen;
        EXPECT_FLOAT_EQ(d.oil_load, 0.35f);
        EXPECT_FLOAT_EQ(d.dm_length, 3.0f);
        EXPECT_FLOAT_EQ(d.velocity_bias, 1.0f);
        // The expected flag is asked of the record instead of fixed here, so the test follows
        // whatever default that call reports.
        EXPECT_EQ(d.use_multicore, d.get_default_multicore() ? 1 : 0);
    }
}

// A stream whose writes fail after `room` bytes.
class FullBuffer : public std::streambuf {
public:
    explicit FullBuffer(size_t room) : room_(room) {}

protected:
    // No put area is ever set, so characters come through here one at a time. Returning eof once
    // the room is used up makes the stream mark itself as failed.
    int_type overflow(int_type c) override {
        if (room_ == 0) return traits_type::eof();
        --room_;
        return c;
    }

private:
    size_t room_;
};

TEST(BrushDocument, AFailedWriteIsReported) {
    // Far less than a document with 281 attribute lines needs, so the failure comes in the middle
    // of the writing.
    FullBuffer buffer(2000);
    std::ostream out(&buffer);
    BrushDef::BrushDefinition d = sample();
    EXPECT_FALSE(d.save_to_XML(out, false, true));
    EXPECT_EQ(d.last_error, BrushDef::kBrushErrorWrite);
}

// Changes the first occurrence only. When from is absent the expectation fails, and the replace
// then throws out_of_range, so a stale pattern cannot pass as an unchanged document.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

TEST(BrushDocument, BadDocumentsAreRefusedAndLeaveTheRecordAlone) {
    const std::string good = plain_document();
    struct Case {
        const char* what;
        std::string text;
        int error;
        const char* name; // the attribute or element named in the error, or null
    };
    // Bare numbers are the reader's own error codes. An attribute placed in the wrong group is
    // refused with the same code as an unknown one. The range cases sit just past their type: 1e40
    // is beyond a float and 40000 beyond the 32767 of a short, while 12.5x is a malformed number
    // with a code of its own.
    const std::vector<Case> cases = {
        {"empty", "", BrushDef::kBrushErrorNotWellFormed, nullptr},
        {"truncated", good.substr(0, good.size() / 2), BrushDef::kBrushErrorNotWellFormed, nullptr},
        {"not XML", "radius=10", BrushDef::kBrushErrorNotWellFormed, nullptr},
        {"another root", "<brush><physical-brush-parameters radius=\"1.0\"/></brush>", BrushDef::kBrushErrorNoGroup, nullptr},
        {"unknown attribute", replaced(good, "\t\tradius=", "\t\tRadius="), 8, "Radius"},
        {"attribute of another group", replaced(good, "\t\tthinness=", "\t\topacity="), 8, "opacity"},
        {"bad real", replaced(good, "radius=\"12.5\"", "radius=\"12.5x\""), 51, "radius"},
        {"real out of range", replaced(good, "radius=\"12.5\"", "radius=\"1e40\""), 50, "radius"},
        {"short out of range", replaced(good, "njitter=\"0\"", "njitter=\"40000\""), 52, "njitter"},
        {"unknown method", replaced(good, "\"GrainPenOpacity\"", "\"Nonsense\""), 26, "pen-type"},
        {"malformed flag list", replaced(good, "clone-flags=\"\"", "clone-flags=\"Mystery name\""), 40, "clone-flags"},
        {"required missing", replaced(good, "\t\tthinness=\"1.0\"\n", ""), BrushDef::kBrushErrorMissingRequired, "thinness"},
        {"only the format group",
         "<orvella-brush-definition><format-control-parameters version-number=\"15.0\" variant-name=\"x\"/>"
         "</orvella-brush-definition>",
         BrushDef::kBrushErrorMissingRequired, "dab-type"},
        {"nested element", replaced(good, "\t</well-parameters>", "<inner/>\t</well-parameters>"),
         BrushDef::kBrushErrorStructure, "inner"},
        {"document type", replaced(good, "<!-- Orvella", "<!DOCTYPE x [<!ENTITY e \"1\">]><!-- Orvella"),
         BrushDef::kBrushErrorDocumentType, "x"},
        {"plain document type", replaced(good, "<!-- Orvella", "<!DOCTYPE orvella-brush-definition><!-- Orvella"),
         BrushDef::kBrushErrorDocumentType, "orvella-brush-definition"},
    };
    for (const Case& c : cases) {
        BrushDef::BrushDefinition d = sample();
        // Differs from the document's 12.5, so a reader that stored values before finding the
        // fault would be caught.
        d.radius = 7.0f;
        d.res_type = 0x41424344;
        d.pen_control_flags = 0x100;
        const BrushDef::BrushDefinition before = d;
        EXPECT_FALSE(read(d, c.text)) << c.what;
        EXPECT_EQ(d.last_error, c.error) << c.what;
        if (c.name) {
            EXPECT_STREQ(d.last_error_name(), c.name) << c.what;
        }
        // Makes sure the code has a text of its own and does not fall through to the general
        // message.
        EXPECT_STRNE(BrushDef::brush_error_text(d.last_error), "unknown brush definition error") << c.what;
        EXPECT_TRUE(d == before) << c.what;
        EXPECT_EQ(d.radius, 7.0f) << c.what;
        EXPECT_EQ(d.res_type, 0x41424344) << c.what;
        // The parser pointer must be null again after a refusal, so none is left hanging on the
        // record.
        EXPECT_EQ(d.xml_parser, nullptr) << c.what;
    }
}

// Each refusal names its real reason.
TEST(BrushDocument, RefusalsSayWhatIsWrong) {
    const std::string good = plain_document();
    const struct {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"document type", replaced(good, "<!-- Orvella", "<!DOCTYPE x><!-- Orvella"),
         "a document type declaration is not allowed"},
        {"nested element", replaced(good, "\t</well-parameters>", "<inner/>\t</well-parameters>"),
         "an element inside a brush group"},
        {"no group", "<orvella-brush-definition/>", "the document has no brush group element"},
        {"not XML", "radius=10", "the document is not well-formed XML"},
    };
    // Uses a fresh record for each document, so the text can only come from this read.
    for (const auto& c : cases) {
        BrushDef::BrushDefinition d;
        EXPECT_FALSE(read(d, c.text)) << c.what;
        EXPECT_STREQ(BrushDef::brush_error_text(d.last_error), c.says) << c.what;
    }
}

// Expat scans an unfinished token again with every piece it is given: the
// reader hands it the whole document in one call, so a long token costs time
// linear in its length.
TEST(BrushDocument, TheReaderHandsExpatTheWholeDocument) {
    // The long comment is one token of half a million characters, the kind that would be rescanned
    // if the document arrived in pieces.
    const std::string text =
        replaced(plain_document(), "<!-- Orvella", "<!-- " + std::string(500000, 'x') + " --><!-- Orvella");
    // Has to exist before the read, since it counts what is fed to the parser from then on.
    orvella_test::ExpatFeedCount count;
    BrushDef::BrushDefinition d;
    ASSERT_TRUE(read(d, text)) << d.last_error;
    EXPECT_FLOAT_EQ(d.radius, 12.5f);
    // One call that is as large as the whole text proves that nothing was split; the next line
    // checks the size.
    EXPECT_EQ(count.feeds().calls, 1u);
    EXPECT_EQ(count.feeds().largest, text.size());
}

// A flag name from a later version is passed over: the document reads with
// the names this version knows.
TEST(BrushDocument, UnknownFlagNamesDoNotRefuseTheDocument) {
    BrushDef::BrushDefinition d = sample();
    // These two bits are the names SpacingSize and Bleed, which the replacement below searches for
    // literally.
    d.brush_control_flags = int32_t(0x80002000);
    d.clone_flags = 0x04;
    const std::string good = written(d);
    // The unknown name stands between two known ones here and before a known one in the clone
    // flags, so the reader must carry on after it.
    const std::string text = replaced(replaced(good, "brush-control-flags=\"SpacingSize|Bleed\"",
                                               "brush-control-flags=\"SpacingSize|Future|Bleed\""),
                                      "clone-flags=\"Clone4PtTiling\"", "clone-flags=\"Mystery|Clone4PtTiling\"");
    // Confirms that the edits took hold before the result is judged.
    ASSERT_NE(text, good);
    BrushDef::BrushDefinition back;
    ASSERT_TRUE(read(back, text)) << back.last_error << " " << back.last_error_name();
    // Compared as unsigned because the top bit makes the stored int32_t negative.
    EXPECT_EQ(uint32_t(back.brush_control_flags), 0x80002000u);
    EXPECT_EQ(back.clone_flags, 0x04);
    EXPECT_FLOAT_EQ(back.radius, 12.5f);
}

TEST(BrushDocument, ReadingEdgeCases) {
    const std::string good = plain_document();
    // An element of another kind directly in the root is passed over.
    BrushDef::BrushDefinition d;
    ASSERT_TRUE(read(d, replaced(good, "\t<brush-type-parameters", "\t<future-parameters a=\"1\"/>\n\t<brush-type-parameters")));
    EXPECT_FLOAT_EQ(d.radius, 12.5f);
    // The end marker stops the reading of its element: what follows counts as missing.
    BrushDef::BrushDefinition e;
    // Passes because no required attribute is left behind the marker at this place; the next
    // document puts the same marker before depth and fails.
    ASSERT_TRUE(read(e, replaced(good, "\t\tdiffuse-direction-amount=", "\t\tdiffuse-direction-accentuation=\"1\"\n\t\tdiffuse-direction-amount=")));
    BrushDef::BrushDefinition f;
    EXPECT_FALSE(read(f, replaced(good, "\t\tdepth=", "\t\tdiffuse-direction-accentuation=\"1\"\n\t\tdepth=")))
        << "required attributes after the marker are missing";
    // Ignored attributes are accepted.
    BrushDef::BrushDefinition g;
    // The value is nonsense on purpose: an ignored attribute's text must not be judged.
    EXPECT_TRUE(read(g, replaced(good, "\t\tradius=", "\t\tuse-feature-map=\"whatever\"\n\t\tradius=")));
    // A document larger than any brush document is refused.
    BrushDef::BrushDefinition h;
    // The comment alone is 2,097,152 characters. The half-million comment in the earlier test is
    // accepted, so the limit lies between the two.
    EXPECT_FALSE(read(h, replaced(good, "<!-- Orvella", "<!-- " + std::string(2 << 20, 'x') + " --><!-- Orvella")));
    EXPECT_EQ(h.last_error, BrushDef::kBrushErrorTooLarge);
}

// The brush in effect keeps the radius its size control can show.
class SizeControl : public BrushDef::IBrushSizeControl {
public:
    // The reader's record is matched against this pointer, so it is the object that counts and not
    // its contents.
    const BrushDef::BrushDefinition* in_effect = nullptr;
    // Holds the last logarithm passed in, as 16.16 fixed point.
    int32_t shown = 0;
    const BrushDef::BrushDefinition* brush_in_effect() const override { return in_effect; }
    void set_size_log(int32_t log) override { shown = log; }
};

TEST(BrushDocument, TheBrushInEffectRoundsItsRadiusThroughTheSizeLogarithm) {
    SizeControl control;
    auto* before = Registered<BrushDef::IBrushSizeControl>::set(&control);
    BrushDef::BrushDefinition current, other;
    // Only current is the brush in effect; other reads the same text and serves as the unrounded
    // comparison.
    control.in_effect = &current;
    const std::string text = replaced(plain_document(), "radius=\"12.5\"", "radius=\"12.3456\"");
    ASSERT_TRUE(read(current, text));
    ASSERT_TRUE(read(other, text));
    // The natural logarithm of 12.3456 is about 2.5133; times 65536 and rounded, that gives
    // 164712.
    EXPECT_EQ(control.shown, int32_t(std::log(double(12.3456f)) * 65536.0 + 0.5));
    EXPECT_NE(current.radius, other.radius);
    // Going back from the rounded logarithm moves the radius by far less than a thousandth, yet
    // enough for the two floats to differ.
    EXPECT_NEAR(current.radius, 12.3456f, 1e-3f);
    EXPECT_FLOAT_EQ(other.radius, 12.3456f);
    Registered<BrushDef::IBrushSizeControl>::set(before);
}

TEST(BrushDocument, SeedDocumentsOfTheFuzzTargetRead) {
    // The seeds are the writer's own documents and hand-made faults; the good
    // ones must read, the others be refused, none may crash.
    const std::string folder = orvella_test::test_data_path("brushdef");
    struct Seed {
        const char* file;
        bool good;
    };
    for (const Seed& s : {Seed{"plain.xml", true}, Seed{"every_attribute.xml", true}, Seed{"truncated.xml", false},
                          Seed{"unknown_attribute.xml", false}, Seed{"flow_particles.xml", true},
                          Seed{"hostile_particles.xml", false}, Seed{"impasto_subtract.xml", true},
                          Seed{"liquid_soften_colour.xml", true}, Seed{"watercolour_flow_particles.xml", true},
                          Seed{"rake.xml", true}}) {
        // Opened as binary so that the reader gets the bytes exactly as stored, without line end
        // translation.
        std::ifstream in(folder + "/" + s.file, std::ios::binary);
        // Without this stop, a file that is not there would look like a refusal and let the seeds
        // expected to fail pass.
        ASSERT_TRUE(in) << s.file;
        BrushDef::BrushDefinition d;
        // The file stream goes straight to the reader, and the error code is printed when the
        // outcome is not the one listed.
        EXPECT_EQ(d.open_from_XML(in, L"seed"), s.good) << s.file << " " << d.last_error;
    }
}

} // namespace brushdef_document_test
