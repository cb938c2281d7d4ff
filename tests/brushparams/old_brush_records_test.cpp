// Old packed brush records: their fields read into a definition, and older
// revisions upgraded (methods remapped, defaults filled, bad values reset).
#include "brushparams/old_brush_records.h"

#include "brushdef/brush_settings_table.h"
#include "platform/core/registered.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushparams_test {
namespace {

// A record of the old layout, filled field by field in host byte order.
class Record {
public:
    // The bytes start at zero, so a field that a test does not put reads as 0. The revision is a
    // signed 16-bit number at offset 114, and it decides the form in which the tests must write
    // their real fields.
    explicit Record(int16_t revision) : mBytes(BrushDef::kOldBrushRecordSize, 0) { put<int16_t>(114, revision); }
    // Copied with memcpy because the layout is packed: a four-byte value goes to offsets such as
    // 2, 6 or 22, which need not be aligned. T sets the width written, so callers name it where a
    // literal would give an int. The offset is not checked; offset plus size must stay within
    // kOldBrushRecordSize.
    template <class T> Record& put(size_t offset, T value) {
        std::memcpy(mBytes.data() + offset, &value, sizeof value);
        return *this;
    }
    Record& byte(size_t offset, uint8_t value) {
        mBytes[offset] = value;
        return *this;
    }
    // A real field in the form of the record's revision.
    Record& real(size_t offset, float value, bool fixed) {
        // The fixed form is 16.16 in 32 bits: 20.0 is stored as 1310720 and 0.5 as 32768. A value
        // such as 0.4 is rounded, 26214.4 to 26214, and reads back as about 0.399994. The caller
        // must pass the flag that suits the revision: the records here of revision 5 and below use
        // fixed, those of revision 10 use floats.
        return fixed ? put<int32_t>(offset, int32_t(std::lround(value * 65536.0))) : put<float>(offset, value);
    }
    const unsigned char* data() const { return mBytes.data(); }

private:
    std::vector<unsigned char> mBytes;
};

// Goes through convert, which reads the fields and also upgrades them, while the first test calls
// convert_unaligned_to_aligned to see the values just as they were read. The check is an EXPECT
// because the ASSERT macros cannot be used in a function that returns a value.
BrushDef::BrushDefinition Upgraded(const Record& r) {
    BrushDef::BrushDefinition d;
    EXPECT_TRUE(old_brush_record_reader().convert(r.data(), d));
    return d;
}

TEST(OldBrushRecords, FieldsAreReadInTheFormOfTheRevision) {
    Record old(5);
    // The two words at 176 and 178 are read in opposite senses. The resat word is inverted, 0
    // giving 65535/65536 and 65535 giving 0, while the bleed word is taken directly, 32768/65536 =
    // 0.5. The 9.0 at offset 22 is there to be ignored at this revision.
    old.real(6, 20.0f, true).real(120, 0.5f, true).real(22, 9.0f, true).put<uint16_t>(176, 0).put<uint16_t>(178, 32768);
    // The flag word has its top bit set to show that it is not sign-extended: with byte 200 at
    // 0xFF the result is 0x000F8001, not 0xFFFF8001. The dab flags are signed, so -2 must come
    // back as -2.
    old.put<uint16_t>(118, 0x8001).byte(200, 0xFF).put<int16_t>(0, -2);
    BrushDef::BrushDefinition d;
    convert_unaligned_to_aligned(old.data(), d);
    EXPECT_FLOAT_EQ(d.radius, 20.0f);
    EXPECT_FLOAT_EQ(d.grain, 0.5f);
    EXPECT_FLOAT_EQ(d.spread, BrushDef::BrushDefinition().spread) << "a revision-5 record carries no spread";
    EXPECT_FLOAT_EQ(d.resat, 65535.0f / 65536.0f);
    EXPECT_FLOAT_EQ(d.bleed, 0.5f);
    EXPECT_EQ(d.behavior_flags, 0x000F8001);
    EXPECT_EQ(d.dab_flags, -2);
    EXPECT_FLOAT_EQ(d.version_number, 5.0f);

    Record recent(10);
    recent.real(6, 12.5f, false).real(22, 0.75f, false).real(426, 0.5f, false).put<uint16_t>(176, 65535);
    // Read into the same definition as before, so the values of the first record must be
    // overwritten. Offset 22, ignored at revision 5, now supplies the spread.
    convert_unaligned_to_aligned(recent.data(), d);
    EXPECT_FLOAT_EQ(d.radius, 12.5f);
    EXPECT_FLOAT_EQ(d.spread, 0.75f);
    EXPECT_FLOAT_EQ(d.plow, 0.5f);
    EXPECT_FLOAT_EQ(d.resat, 0.0f);
}

TEST(OldBrushRecords, RevisionZeroMethodsAreRemapped) {
    struct Case {
        uint16_t method;
        bool grain;
        int16_t expected;
    };
    // The new method depends on the old one together with bit 0 of the flag word at 118, the
    // grain. Method 2 becomes 6 with grain and 3 without; method 12 stays as it was.
    const Case cases[] = {{2, true, 6}, {2, false, 3}, {1, false, 2}, {3, false, 1}, {3, true, 9}, {12, false, 12}};
    for (const Case& c : cases) {
        Record r(0);
        r.put<uint16_t>(116, c.method).put<uint16_t>(118, c.grain ? 1 : 0);
        EXPECT_EQ(Upgraded(r).pen_type, c.expected) << c.method << " grain " << c.grain;
    }
}

TEST(OldBrushRecords, OlderRevisionsEndAtSixWithTheirDefaults) {
    Record r(2);
    // The minimum radius at offset 2 becomes a fraction of the radius at offset 6, 5 / 10 = 0.5.
    // Animator 4 lies below the sources that move and stays 4, while 6 becomes 7.
    r.real(6, 10.0f, true).real(2, 5.0f, true).real(120, 0.4f, true).byte(161, 4).byte(189, 6);
    const BrushDef::BrushDefinition d = Upgraded(r);
    EXPECT_FLOAT_EQ(d.version_number, 6.0f);
    EXPECT_NEAR(d.opacity, 0.4f, 1e-4) << "opacity takes the grain";
    EXPECT_EQ(d.opacity_animator, 4);
    EXPECT_EQ(d.angle_animator, 7) << "sources from Wheel on move up by one";
    EXPECT_FLOAT_EQ(d.min_radius_fraction, 0.5f);
    EXPECT_FLOAT_EQ(d.spread, 0.68f);
    EXPECT_FLOAT_EQ(d.factor, 0.25f);
    EXPECT_FLOAT_EQ(d.oil_load, 0.35f);
    EXPECT_FLOAT_EQ(d.wetness, 38.0f);
    // The settings no packed record carries get their defaults in every revision.
    EXPECT_FLOAT_EQ(d.squeeze_log, 2.0f);
    EXPECT_FLOAT_EQ(d.hardness, 1.0f);
    EXPECT_EQ(d.dynamic_stamp_speckle_hard_edge, 1);
    EXPECT_FALSE(d.audio.size.enabled);
    EXPECT_FLOAT_EQ(d.audio.color_variability.multiplier, -1.0f);
}

TEST(OldBrushRecords, LaterRevisionsAlsoGetTheOilDefaults) {
    Record r(10);
    // Smoothing (162), depth (166) and plow (426) are given values that pass the range check, so
    // that the drawing type 2 put at 188 survives. An out-of-range smoothing would reset it to 1.
    r.real(6, 10.0f, false).real(82, 0.0f, false).real(162, 1.0f, false).real(166, 1.0f, false).real(426, 1.0f, false);
    r.byte(188, 2).byte(201, 11).byte(207, 11);
    const BrushDef::BrushDefinition d = Upgraded(r);
    EXPECT_FLOAT_EQ(d.version_number, 10.0f);
    EXPECT_FLOAT_EQ(d.factor, 0.25f);
    EXPECT_FLOAT_EQ(d.rand_rad, 0.5f);
    EXPECT_FLOAT_EQ(d.oil_viscosity, 0.2f);
    EXPECT_EQ(d.oil_profile, 8);
    EXPECT_FLOAT_EQ(d.squeeze_log, 2.0f);
    EXPECT_EQ(d.rank2_animator, 11);
    EXPECT_EQ(d.bleed_animator, 1);
    EXPECT_EQ(d.z_drawing_type, 2);
}

TEST(OldBrushRecords, AZeroRadiusLeavesTheFullRange) {
    // The fraction is a quotient, so a radius of 0 would give 4 / 0, an infinity, and -3 would
    // give a negative fraction. Both must end at 1.0.
    for (float radius : {0.0f, -3.0f}) {
        Record r(5);
        r.real(6, radius, true).real(2, 4.0f, true);
        const BrushDef::BrushDefinition d = Upgraded(r);
        EXPECT_FLOAT_EQ(d.min_radius_fraction, 1.0f) << radius;
        EXPECT_TRUE(std::isfinite(d.min_radius_fraction));
    }
}

TEST(OldBrushRecords, OutOfRangeSmoothingResetsItsCompanions) {
    Record r(10);
    // The smoothing of 2.5 is the value at fault, but the plow of 0.5, the drawing type 3 and the
    // mask 2 are reset along with it, all to 1.
    r.real(162, 2.5f, false).real(166, 2.0f, false).real(426, 0.5f, false).byte(188, 3).byte(198, 2);
    const BrushDef::BrushDefinition bad = Upgraded(r);
    EXPECT_FLOAT_EQ(bad.smoothing, 1.0f);
    EXPECT_FLOAT_EQ(bad.depth, 1.0f);
    EXPECT_FLOAT_EQ(bad.plow, 1.0f);
    EXPECT_EQ(bad.z_drawing_type, 1);
    EXPECT_EQ(bad.z_drawing_mask, 1);
    Record nan(10);
    // A NaN fails every ordered comparison, so a check that asks only whether the value is below
    // the minimum or above the maximum would let it through.
    nan.real(162, std::numeric_limits<float>::quiet_NaN(), false).real(166, 1.0f, false).byte(188, 3);
    EXPECT_FLOAT_EQ(Upgraded(nan).smoothing, 1.0f);
}

TEST(OldBrushRecords, TheDefinitionReadsRecordsThroughTheRegisteredReader) {
    Record r(10);
    r.real(6, 15.0f, false).put<uint16_t>(116, 5);
    // This field stays 16.16 even at revision 10, where the radius beside it is a float: 32768
    // must read as 0.5.
    r.put<int32_t>(230, 32768);
    // A Pascal string: the first byte is the length, 4, and no terminator follows. The variant
    // name is kept in the same form, so the check below takes its length from byte 0 and its
    // characters from byte 1.
    const unsigned char name[] = {4, 'O', 'l', 'd', 'y'};
    BrushDef::BrushDefinition d;
    // A value that is not the default, left over from an earlier brush. The upgrade must replace
    // it with 0.35.
    d.oil_load = 0.9f;
    {
        orvella_test::ScopedSlot<Registered<BrushDef::IOldBrushRecordReader>> slot{&old_brush_record_reader()};
        ASSERT_TRUE(d.open_resource(r.data(), BrushDef::kOldBrushRecordSize, name));
    }
    EXPECT_FLOAT_EQ(d.radius, 15.0f);
    EXPECT_EQ(d.pen_type, 5);
    EXPECT_FLOAT_EQ(d.h_jitter, 0.5f);
    EXPECT_FLOAT_EQ(d.oil_load, 0.35f) << "no value of the brush held before survives";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.variant_name + 1), d.variant_name[0]), "Oldy");
    EXPECT_FALSE(d.open_resource(r.data(), BrushDef::kOldBrushRecordSize - 1, name));
}

// Which settings an upgrade gives their defaults, row for row: every setting
// with a default starts from a value no default has, a revision-8 definition
// is upgraded, and each setting that changed is listed with its new value
// (tests/data/brushparams/old_record_upgrade.tsv: group/name, tab, value).
// The list also holds the resets of out-of-range values that follow.
TEST(OldBrushRecords, UpgradeChangesExactlyTheListedSettings) {
    BrushDef::BrushDefinition d;
    // The setting offsets count from the packed base, so the address is taken through this
    // reference and not from the derived object.
    BrushDef::BrushDefinitionPacked& packed = d;
    auto bytes = [&](const BrushDef::BrushSetting& s) { return reinterpret_cast<unsigned char*>(&packed) + s.offset; };
    // The codec tells how wide the stored value is. Animators and flags are cast to int, since a
    // stream would print a one-byte value as a character. A codec not listed yields an empty text
    // before and after, so such a setting never counts as changed.
    auto text = [&](const BrushDef::BrushSetting& s) -> std::string {
        const unsigned char* at = bytes(s);
        std::ostringstream out;
        switch (s.codec) {
        case BrushDef::BrushCodec::kFloat:
        case BrushDef::BrushCodec::kAngle: out << brush_setting_float(packed, s); break;
        case BrushDef::BrushCodec::kShort:
        case BrushDef::BrushCodec::kSpringGeometry: out << *reinterpret_cast<const int16_t*>(at); break;
        case BrushDef::BrushCodec::kProfile: out << *reinterpret_cast<const int32_t*>(at); break;
        case BrushDef::BrushCodec::kAnimator: out << int(*reinterpret_cast<const int8_t*>(at)); break;
        case BrushDef::BrushCodec::kAudioFlag: out << *reinterpret_cast<const bool*>(at); break;
        case BrushDef::BrushCodec::kFlag: out << int(*at); break;
        default: return {};
        }
        return out.str();
    };
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings()) {
        if (s.number == 0) continue; // the version
        unsigned char* at = bytes(s);
        switch (s.codec) {
        case BrushDef::BrushCodec::kFloat:
        // 77.25 is exact in binary and prints the same each time, so a difference in the text
        // means the upgrade wrote the setting.
        case BrushDef::BrushCodec::kAngle: brush_setting_float(packed, s) = 77.25f; break;
        case BrushDef::BrushCodec::kShort:
        case BrushDef::BrushCodec::kSpringGeometry: *reinterpret_cast<int16_t*>(at) = 77; break;
        case BrushDef::BrushCodec::kProfile: *reinterpret_cast<int32_t*>(at) = 77; break;
        case BrushDef::BrushCodec::kAnimator: *reinterpret_cast<int8_t*>(at) = 77; break;
        // A bool has no third value to start from, so it starts true and a default of false shows
        // as a change.
        case BrushDef::BrushCodec::kAudioFlag: *reinterpret_cast<bool*>(at) = true; break;
        case BrushDef::BrushCodec::kFlag: *at = 77; break;
        default: break;
        }
    }
    d.version_number = 8.0f;
    std::vector<std::string> before;
    // Taken after the fill and before the upgrade. The texts are matched to the settings by index,
    // so both loops must walk the same table in the same order.
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings()) before.push_back(text(s));
    update_old_revision_brush(d);
    std::string changed;
    for (size_t i = 0; i < BrushDef::brush_settings().size(); ++i) {
        const BrushDef::BrushSetting& s = BrushDef::brush_settings()[i];
        // Lines come out in table order, so the expected file must keep that order too, with a
        // newline after its last row.
        if (text(s) != before[i]) changed += std::to_string(s.group) + "/" + s.name + "\t" + text(s) + "\n";
    }
    std::ifstream in(orvella_test::test_data_path("brushparams/old_record_upgrade.tsv"));
    std::stringstream expected;
    // If the file cannot be opened, nothing is inserted and the expected text stays empty, so the
    // comparison fails as soon as the upgrade changes any setting.
    expected << in.rdbuf();
    EXPECT_EQ(changed, expected.str());
}

} // namespace
} // namespace brushparams_test
