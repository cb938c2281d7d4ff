// The brush definition record: comparison, predicates, the plug-in rules, the
// attribute table's look-ups and the old packed record's entry.
#include "brushdef/attribute_table.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushdef_record_test {

// Builds a record from the three fields the predicates look at most. The radius is set because a
// record with nothing filled in answers true to operator!, and the rest keeps its defaults.
BrushDef::BrushDefinition brush(int dab, int pen = 2, int stroke = 0) {
    BrushDef::BrushDefinition d;
    d.radius = 5.0f;
    d.dab_type = dab;
    d.pen_type = int16_t(pen);
    d.stroke_type = int16_t(stroke);
    return d;
}

TEST(BrushRecord, ComparisonSkipsVersionPluginsAndMultipliersAndTreatsRealsWithTolerance) {
    const BrushDef::BrushDefinition a = brush(0);
    BrushDef::BrushDefinition b = a;
    b.version_number = 3.0f;
    b.identifier[0] = 3;
    b.pf_res_type = 7;
    b.private_data[5] = 9;
    b.audio.size.multiplier = 4.0f;
    // All five fields changed above are left out of the comparison, so later checks built on ==
    // cannot notice a change in them. Only the multiplier of an audio entry is skipped: its
    // enabled flag still counts, as the audio flag row below shows.
    EXPECT_FALSE(a != b);

    struct Case {
        const char* what;
        void (*change)(BrushDef::BrushDefinition&);
        bool differs;
    };
    // The first two rows straddle the tolerance: a difference of 0.00001 still counts as equal,
    // 0.00002 does not. A NaN compares as equal, which is what a test of the form "difference
    // greater than tolerance" gives, since ordered comparisons with NaN are false. The length byte
    // is a separate literal because A, B and C are hex digits and would otherwise be read into the
    // \x03 escape.
    const Case cases[] = {
        {"0 against 0.00001", [](BrushDef::BrushDefinition& d) { d.jitter = 0.00001f; }, false},
        {"0 against 0.00002", [](BrushDef::BrushDefinition& d) { d.jitter = 0.00002f; }, true},
        {"0.00002 apart", [](BrushDef::BrushDefinition& d) { d.grain += 0.00002f; }, true},
        {"a NaN", [](BrushDef::BrushDefinition& d) { d.jitter = std::numeric_limits<float>::quiet_NaN(); }, false},
        {"name case", [](BrushDef::BrushDefinition& d) { std::memcpy(d.variant_name, "\x03" "ABC", 4); }, true},
        {"trailing blank", [](BrushDef::BrushDefinition& d) { std::memcpy(d.variant_name, "\x04" "abc ", 5); }, true},
        {"audio flag", [](BrushDef::BrushDefinition& d) { d.audio.color_variability.enabled = true; }, true},
        {"flag byte", [](BrushDef::BrushDefinition& d) { d.oil_subtractive = 1; }, true},
        {"animator", [](BrushDef::BrushDefinition& d) { d.dynamic_stamp_speckle_thickness_animator = 4; }, true},
        {"substitution", [](BrushDef::BrushDefinition& d) { d.substitution_index = 3; }, true},
        {"colour", [](BrushDef::BrushDefinition& d) { d.background_color = 1; }, true},
        {"real not in the document", [](BrushDef::BrushDefinition& d) { d.direction = 2.0f; }, true},
    };
    // The base carries the name abc so that the two name rows differ from it in letter case alone,
    // or in one trailing blank and the length byte that goes with it.
    BrushDef::BrushDefinition named = a;
    std::memcpy(named.variant_name, "\x03" "abc", 4);
    for (const Case& c : cases) {
        BrushDef::BrushDefinition d = named;
        c.change(d);
        EXPECT_EQ(d != named, c.differs) << c.what;
        // Checked with the operands swapped as well, so the tolerance and the NaN rule have to be
        // symmetric.
        EXPECT_EQ(named != d, c.differs) << c.what;
    }
    BrushDef::BrushDefinition empty;
    EXPECT_TRUE(!empty);
    empty.radius = 1.0f;
    EXPECT_FALSE(!empty);
}

TEST(BrushRecord, PredicatesClassifyDabTypeMethodAndStroke) {
    struct Case {
        const char* what;
        BrushDef::BrushDefinition d;
        // A pointer to a const member function lets one table drive many predicates. The call
        // further down needs its inner parentheses, because a function call binds tighter than .*
        // does.
        bool (BrushDef::BrushDefinition::*predicate)() const;
        bool expected;
    };
    // This one record answers true both to depth only and to erase depth, so those two predicates
    // are not exclusive and must not be treated as alternatives.
    BrushDef::BrushDefinition depth_only = brush(0);
    depth_only.z_drawing_mask = 2;
    depth_only.z_drawing_type = 2;
    BrushDef::BrushDefinition squeezed = brush(0);
    squeezed.min_y_squeeze = 0.999f;
    // For dab 36 plain jitter of 0.5 is not counted as jitter. The copy below adds only
    // depth_jitter, so the change of answer from false to true comes from that field alone.
    BrushDef::BrushDefinition particle_jitter = brush(36);
    particle_jitter.jitter = 0.5f;
    BrushDef::BrushDefinition particle_depth_jitter = particle_jitter;
    particle_depth_jitter.depth_jitter = 0.1f;
    // The flag is what is_deformable_brush is checked with here, whereas use_deformable_media is
    // already true for a plain dab 52.
    BrushDef::BrushDefinition deformable = brush(52);
    deformable.behavior_flags = 0x400000;
    // Neighbouring rows mostly vary one input to show which one decides. Dab 51 overrules its
    // method: 15, 120 and 25 all fail to make it an eraser, plug-in or wet brush. Method 1 gives
    // no grain on dab 0 but does on dab 34, and dab 41 gains grain only when the stroke type
    // becomes 3. On dab 27 the answer flips between methods 22 and 23.
    const std::vector<Case> cases = {
        {"eraser dab with hose", brush(6, 2, 3), &BrushDef::BrushDefinition::is_eraser, true},
        {"eraser dab with hose", brush(6, 2, 3), &BrushDef::BrushDefinition::is_eraser_brush, false},
        {"eraser dab with hose", brush(6, 2, 3), &BrushDef::BrushDefinition::uses_color_expression, false},
        {"dab 51 eraser method", brush(51, 15), &BrushDef::BrushDefinition::is_eraser_brush, false},
        {"dab 51 plug-in method", brush(51, 120), &BrushDef::BrushDefinition::is_plugin_brush, false},
        {"dab 51 wet method", brush(51, 25), &BrushDef::BrushDefinition::is_wet_brush, false},
        {"dab 51", brush(51), &BrushDef::BrushDefinition::uses_jitter, true},
        {"dab 51", brush(51), &BrushDef::BrushDefinition::uses_color_expression, true},
        {"dab 5", brush(5), &BrushDef::BrushDefinition::uses_angle_variance, true},
        {"dab 52", brush(52), &BrushDef::BrushDefinition::use_deformable_media, true},
        {"dab 52", brush(52), &BrushDef::BrushDefinition::uses_feature_size, false},
        {"dab 52 deformable", deformable, &BrushDef::BrushDefinition::is_deformable_brush, true},
        {"squeeze 1.0", brush(0), &BrushDef::BrushDefinition::uses_squeeze, false},
        {"squeeze 0.999", squeezed, &BrushDef::BrushDefinition::uses_squeeze, true},
        {"depth only", depth_only, &BrushDef::BrushDefinition::is_impasto_depth_only, true},
        {"depth only", depth_only, &BrushDef::BrushDefinition::is_impasto_color_and_depth, false},
        {"depth only, limit", depth_only, &BrushDef::BrushDefinition::is_impasto_erase_depth, true},
        {"no depth", brush(0), &BrushDef::BrushDefinition::is_impasto_paper_or_original_luminance_or_weaving_luminance, false},
        {"wet oil method", brush(0, 30), &BrushDef::BrushDefinition::is_LBM_watercolor, false},
        {"watercolour airbrush", brush(30, 25), &BrushDef::BrushDefinition::is_LBM_watercolor, false},
        {"lattice watercolour", brush(26, 27), &BrushDef::BrushDefinition::is_LBM_watercolor, true},
        {"liquid ink particle", brush(41), &BrushDef::BrushDefinition::uses_grain, false},
        {"liquid ink particle, hose", brush(41, 2, 3), &BrushDef::BrushDefinition::uses_grain, true},
        {"digital oil tool", brush(34, 1), &BrushDef::BrushDefinition::uses_grain, true},
        {"flat overwrite", brush(0, 1), &BrushDef::BrushDefinition::uses_grain, false},
        {"grain method", brush(0, 5), &BrushDef::BrushDefinition::uses_grain, true},
        {"oil method, hose", brush(0, 30, 3), &BrushDef::BrushDefinition::is_wet_brush, true},
        {"watercolour dab, method 23", brush(27, 23), &BrushDef::BrushDefinition::is_v7_water_color_brush, false},
        {"watercolour dab, method 22", brush(27, 22), &BrushDef::BrushDefinition::is_v7_water_color_brush, true},
        {"particle jitter only", particle_jitter, &BrushDef::BrushDefinition::using_jitter_or_jitter_animators, false},
        {"particle depth jitter", particle_depth_jitter, &BrushDef::BrushDefinition::using_jitter_or_jitter_animators, true},
        {"circular, opacity", brush(0, 2), &BrushDef::BrushDefinition::uses_stroke_attributes, true},
        {"circular, wet method", brush(0, 25), &BrushDef::BrushDefinition::uses_stroke_attributes, false},
        {"liquid ink dab", brush(22), &BrushDef::BrushDefinition::uses_stroke_attributes, false},
        {"rendered pattern opacity", [] { BrushDef::BrushDefinition d = brush(18); d.brush_source = 5; return d; }(),
         &BrushDef::BrushDefinition::uses_methods, true},
        {"eraser dab", brush(6), &BrushDef::BrushDefinition::uses_methods, false},
    };
    for (const Case& c : cases) EXPECT_EQ((c.d.*c.predicate)(), c.expected) << c.what;

    BrushDef::BrushDefinition speckle = brush(0);
    speckle.dynamic_stamp_speckle_thickness_animator = 4;
    EXPECT_TRUE(speckle.using_animator(4));
    EXPECT_FALSE(speckle.using_animator(5));
    // An audio entry counts only with a multiplier of 0 or more.
    BrushDef::BrushDefinition audio = brush(0);
    // Enabling the entry is not enough, since the multiplier starts out below 0. Setting it to
    // exactly 0 then tests the inclusive edge of the range.
    audio.audio.grain.enabled = true;
    EXPECT_FALSE(audio.isUsingAudioExpression());
    audio.audio.grain.multiplier = 0.0f;
    EXPECT_TRUE(audio.isUsingAudioExpression());
}

TEST(BrushRecord, DefaultMulticoreFollowsDabTypeAndPlugin) {
    EXPECT_FALSE(brush(13).get_default_multicore());
    EXPECT_TRUE(brush(8, 150).get_default_multicore());
    EXPECT_TRUE(brush(0, 2).get_default_multicore());
    BrushDef::BrushDefinition plugin = brush(0, 120);
    EXPECT_TRUE(plugin.get_default_multicore());
    // Being an array and not a pointer, the name has a sizeof of 19, terminator included. The
    // length byte therefore becomes 18 and the copy leaves the terminator out. With method 120
    // unchanged, this identifier alone turns the multicore default off.
    const char name[] = "XQZ WQK Blur Brush";
    plugin.identifier[0] = sizeof name - 1;
    std::memcpy(plugin.identifier + 1, name, sizeof name - 1);
    EXPECT_FALSE(plugin.get_default_multicore());
}

TEST(BrushAttributeTable, NamesGroupsAndNumbers) {
    BrushDef::BrushDefinition d;
    int16_t n = 0;
    EXPECT_TRUE(d.string_to_sub_element_number("LBM-watercolor-parameters", n));
    EXPECT_EQ(n, 9);
    // The name differs from the one above only in letter case. A failed look-up must leave the
    // output as it was, so 77 has to survive.
    n = 77;
    EXPECT_FALSE(d.string_to_sub_element_number("lbm-watercolor-parameters", n));
    EXPECT_EQ(n, 77);
    struct Case {
        const char* name;
        int16_t group;
        // The unknown mark is -2 because -1 is a real result: diffuse-direction-accentuation is
        // found in group 3 and yields -1.
        int number; // -2: unknown
        int error;
    };
    // The same name can have a different number in each group: wetness is 113 in group 3 and 166
    // in group 9. The error code of a failed look-up depends on the group too, and groups 13 and
    // 40 fail without setting one.
    const Case cases[] = {
        {"Radius", 2, -2, 8},     {"wetness", 3, 113, -1},       {"wetness", 9, 166, -1},
        {"wetness", 4, -2, 10},   {"use-multicore", 2, 186, -1}, {"use-multicore", 16, 181, -1},
        {"radius", 16, -2, 2},    {"diffuse-direction-accentuation", 3, -1, -1},
        {"radius", 13, -2, -1},   {"radius", 40, -2, -1},        {"pf-identifier", 11, 100, -1},
    };
    for (const Case& c : cases) {
        // The error is cleared for each row because some failures leave last_error alone and would
        // otherwise show the code of the row before. The 500 is a number no row expects, so an
        // output that was not written cannot pass for a match.
        d.error(-1);
        n = 500;
        EXPECT_EQ(d.string_to_attribute_number(c.name, c.group, n), c.number != -2) << c.name << c.group;
        if (c.number != -2) {
            EXPECT_EQ(n, c.number) << c.name;
        }
        EXPECT_EQ(d.last_error, c.error) << c.name << c.group;
    }
    // Every number of the table has one row, and every written row reads back by name.
    int written = 0;
    for (const BrushDef::BrushAttribute& a : BrushDef::brush_attributes()) {
        written += a.written;
        if (a.number >= 0 && a.number != BrushDef::kIgnoredAttribute) {
            // Addresses are compared, so the look-up has to return the table's own row and not a
            // copy. Two rows sharing a number would fail here for at least one of them.
            EXPECT_EQ(BrushDef::brush_attribute(a.number), &a) << a.name;
        }
        // This runs for rows without a usable number as well, so the pair of group and name must
        // be unique across the whole table.
        EXPECT_EQ(BrushDef::brush_attribute(a.group, a.name), &a) << a.name;
    }
    EXPECT_EQ(written, 281) << "the document's fixed set of attributes";
}

TEST(BrushAttributeTable, SetAttributeSpecialCases) {
    BrushDef::BrushDefinition d;
    const BrushDef::BrushDefinition before = d;
    // Number 186 is accepted but its text is dropped: the comparison after the three refusals
    // still finds the record equal to the untouched copy.
    EXPECT_TRUE(d.set_attribute(186, "anything"));
    EXPECT_FALSE(d.set_attribute(-1, "1"));
    EXPECT_FALSE(d.set_attribute(288, "1"));
    EXPECT_FALSE(d.set_attribute(133, "1")) << "a number without a field";
    EXPECT_TRUE(d == before);

    // Names are stored with their length in byte 0. Seventy characters are cut to 65, so the last
    // one kept sits at index 65, and the 40 character identifier is cut to 31. Overlong text is
    // shortened and still reported as success.
    const std::string seventy(70, 'n');
    EXPECT_TRUE(d.set_attribute(1, seventy.c_str()));
    EXPECT_EQ(d.variant_name[0], 65);
    EXPECT_EQ(d.variant_name[65], 'n');
    EXPECT_TRUE(d.set_attribute(103, std::string(40, 'i').c_str()));
    EXPECT_EQ(d.identifier[0], 31);

    struct Clamp {
        int16_t number;
        const char* text;
        float BrushDef::BrushDefinitionPacked::*field;
        float value;
    };
    // Out of range values are pulled to the nearest limit and accepted: for 159, 0 becomes 0.01
    // and 250 becomes 100, and for 157, -3 becomes 0. The 0.5 given to 158 passes through
    // unchanged.
    for (const Clamp& c : {Clamp{159, "0", &BrushDef::BrushDefinitionPacked::brush_tracking_ppower, 0.01f},
                           Clamp{159, "250", &BrushDef::BrushDefinitionPacked::brush_tracking_ppower, 100.0f},
                           Clamp{157, "-3", &BrushDef::BrushDefinitionPacked::brush_tracking_vpower, 0.0f},
                           Clamp{158, "0.5", &BrushDef::BrushDefinitionPacked::brush_tracking_pscale, 0.5f}}) {
        EXPECT_TRUE(d.set_attribute(c.number, c.text));
        EXPECT_FLOAT_EQ(d.*c.field, c.value) << c.number << " " << c.text;
    }
    EXPECT_TRUE(d.set_attribute(13, "90"));
    EXPECT_FLOAT_EQ(d.base_angle, 1.5707964f) << "angles are read in degrees";
    EXPECT_FALSE(d.set_attribute(27, "half"));
    EXPECT_EQ(d.last_error, 51);

    // The buffer has to start as an empty string because each call appends to it. Bits 1 and 2 are
    // in mask 3 and add their names, while 4 & 3 is 0 and adds nothing, not even a separator.
    char out[32] = "";
    BrushDef::BrushDefinition::test_append_mask(out, 1, 3, "Size");
    BrushDef::BrushDefinition::test_append_mask(out, 4, 3, "Never");
    BrushDef::BrushDefinition::test_append_mask(out, 2, 3, "Angle");
    EXPECT_STREQ(out, "Size|Angle");
    const char* text = "Size|Angle";
    // getid moves the cursor past the name but stops on the separator without consuming it.
    // Calling it again from there fails, so a caller must step over the | itself before reading
    // the next name.
    const char* cursor = text;
    char id[64];
    EXPECT_TRUE(BrushDef::BrushDefinition::getid(&cursor, id));
    EXPECT_STREQ(id, "Size");
    EXPECT_EQ(*cursor, '|');
    EXPECT_FALSE(BrushDef::BrushDefinition::getid(&cursor, id));
    // An overlong name is cut to 63 characters plus the terminator, yet the cursor still runs to
    // the end of all 100. The call passes no buffer size, so id must hold 64 bytes.
    const std::string long_name(100, 'x');
    cursor = long_name.c_str();
    EXPECT_TRUE(BrushDef::BrushDefinition::getid(&cursor, id));
    EXPECT_EQ(std::strlen(id), 63u);
    EXPECT_EQ(*cursor, 0);
}

// An old-record reader for the tests: fills a few fields it recognises.
class OldRecords : public BrushDef::IOldBrushRecordReader {
public:
    bool available() const override { return true; }
    bool convert(const unsigned char* record, BrushDef::BrushDefinition& into) override {
        // The radius is written before the refusal is decided, so a refused record still leaves a
        // changed target behind. The test for an untouched record after a refusal therefore
        // depends on open_resource keeping this partial result out of the caller's record.
        into.radius = float(record[6]);
        return record[0] != 0xEE;
    }
};

TEST(BrushRecord, OldPackedRecordsAreCheckedBeforeTheyAreTrusted) {
    std::vector<unsigned char> record(BrushDef::kOldBrushRecordSize, 0);
    record[6] = 9;
    // The field is fixed point with 16 fraction bits: 32768 / 65536 gives the 0.5 expected in
    // h_jitter. It is copied in with memcpy because offset 230 is not a multiple of four.
    const int32_t h = 65536 / 2;
    std::memcpy(&record[230], &h, 4);
    std::memcpy(&record[322], "\x03" "Ink", 4);
    const int32_t code = 0x41424344;
    std::memcpy(&record[354], &code, 4);
    const unsigned char name[] = "\x05" "Brush";

    BrushDef::BrushDefinition d = brush(0);
    const BrushDef::BrushDefinition before = d;
    // No reader registered: refused.
    EXPECT_FALSE(d.open_resource(record.data(), record.size(), name));
    EXPECT_EQ(d.last_error, BrushDef::kBrushErrorNoOldRecordReader);
    EXPECT_TRUE(d == before);

    OldRecords reader;
    // The registry holds the address of a local object, so the earlier reader is kept and put back
    // at the end, before this one goes out of scope. EXPECT checks continue after a failure, so
    // that last step is still reached.
    auto* old = Registered<BrushDef::IOldBrushRecordReader>::set(&reader);
    // Shorter than the fields the entry takes: refused, record untouched.
    EXPECT_FALSE(d.open_resource(record.data(), BrushDef::kOldBrushRecordSize - 1, name));
    EXPECT_EQ(d.last_error, BrushDef::kBrushErrorTruncatedRecord);
    EXPECT_FALSE(d.open_resource(nullptr, 0, name));
    EXPECT_TRUE(d == before);
    record[0] = 0xEE;
    EXPECT_FALSE(d.open_resource(record.data(), record.size(), name)) << "the reader refuses it";
    EXPECT_TRUE(d == before);
    record[0] = 0;
    // The same bytes now succeed because only the refusal mark was cleared. Success also resets
    // last_error to -1. The radius comes from the reader, the name from the argument, and the
    // jitter, identifier and res_type from fields that open_resource takes out of the record
    // itself.
    EXPECT_TRUE(d.open_resource(record.data(), record.size(), name));
    EXPECT_EQ(d.last_error, -1);
    EXPECT_FLOAT_EQ(d.radius, 9.0f);
    EXPECT_FLOAT_EQ(d.h_jitter, 0.5f);
    EXPECT_EQ(std::memcmp(d.variant_name, name, 6), 0);
    EXPECT_EQ(std::memcmp(d.identifier, "\x03" "Ink", 4), 0);
    EXPECT_EQ(d.res_type, 0x41424344);
    // An identifier whose length byte passes its capacity is cut to it.
    record[322] = 200;
    EXPECT_TRUE(d.open_resource(record.data(), record.size(), name));
    // The cut also keeps the read inside the field: the length byte at 322 and 31 characters end
    // at 353, just before the code stored at 354.
    EXPECT_EQ(d.identifier[0], 31);
    Registered<BrushDef::IOldBrushRecordReader>::set(old);
}

} // namespace brushdef_record_test
