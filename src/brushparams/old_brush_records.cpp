// Reading the older packed brush record and upgrading older revisions.
#include "brushparams/old_brush_records.h"

#include "brushdef/brush_settings_table.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstring>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

template <class T> T OldField(const unsigned char* record, size_t offset) {
    T v;
    std::memcpy(&v, record + offset, sizeof v);
    return v;
}

// A field stored as 16.16 before revision 6 and as a float from then on.
struct RealField {
    // Counted in bytes from the start of the record. Offsets such as 2 and 6 are not multiples of
    // four, so the values are read with memcpy and not through a cast pointer.
    size_t offset;
    float BrushDef::BrushDefinitionPacked::*field;
};
using P = BrushDef::BrushDefinitionPacked;
// The same offsets serve both encodings; only the reading differs. A stored 98304 in an old record
// becomes 98304 / 65536 = 1.5.
constexpr RealField kFixedOrFloat[] = {
    {2, &P::min_radius_fraction}, {6, &P::radius},         {10, &P::radius_log},     {14, &P::base_angle},
    {18, &P::thinness},           {74, &P::delta_angle},   {78, &P::min_angle},      {82, &P::factor},
    {86, &P::rand_rad},           {90, &P::speckle_scale}, {94, &P::scale_size},     {110, &P::direction},
    {120, &P::grain},             {124, &P::advance},      {128, &P::min_advance},   {132, &P::jitter},
    {138, &P::h_jitter},          {142, &P::s_jitter},     {146, &P::v_jitter},      {182, &P::opacity},
    {190, &P::wet_fringe},        {202, &P::contact_angle}, {210, &P::bristle_scale}, {214, &P::turn},
    {218, &P::resat_taper_dist},
};
// Floats that only revision 6 and later records carry.
constexpr RealField kFloatFrom6[] = {
    {22, &P::spread},        {30, &P::flow},         {34, &P::min_flow},    {38, &P::mouse_pressure},
    {42, &P::mouse_tilt},    {46, &P::mouse_bearing}, {50, &P::mouse_wheel}, {66, &P::feature_size},
    {70, &P::damping},       {162, &P::smoothing},   {166, &P::depth},      {426, &P::plow},
};

struct ByteField {
    size_t offset;
    int8_t BrushDef::BrushDefinitionPacked::*field;
};
// Read as signed bytes and copied unchecked for every revision. Shifting and range limits come
// later, in update_old_revision_brush.
constexpr ByteField kAnimators[] = {
    {150, &P::feature_size_animator}, {151, &P::radius_animator}, {152, &P::flow_animator},
    {153, &P::jitter_animator},       {161, &P::grain_animator},  {175, &P::graduation_animator},
    {181, &P::opacity_animator},      {189, &P::angle_animator},  {199, &P::rank1_animator},
    {201, &P::rank2_animator},        {207, &P::bleed_animator},  {209, &P::resat_animator},
    {222, &P::depth_animator},        {223, &P::rank3_animator},
};
struct FlagField {
    size_t offset;
    uint8_t BrushDef::BrushDefinitionPacked::*field;
};
constexpr FlagField kFlags[] = {
    {158, &P::clone_sample}, {170, &P::jitter_strokes}, {180, &P::continuous_time_deposition},
    {186, &P::wet},          {187, &P::pressure_radius}, {196, &P::tapering_resat},
    {206, &P::clone_type},   {208, &P::clone_flags},
};

// Expression sources that older revisions numbered one lower from "Wheel" on.
constexpr int8_t BrushDef::BrushDefinitionPacked::*kShiftedAnimators[] = {
    &P::radius_animator, &P::jitter_animator, &P::grain_animator, &P::graduation_animator,
    &P::opacity_animator, &P::angle_animator, &P::rank1_animator, &P::rank2_animator,
    &P::bleed_animator,  &P::resat_animator,  &P::depth_animator, &P::rank3_animator,
};

// The argument joins the old method number with 4 when bit 0 of the behavior flags is set. Method
// 3 with the bit gives 7 and becomes 9; method 0 with the bit gives 4 and becomes 1. Numbers
// without a case, such as 0 or 5, pass through.
int16_t UpgradedMethod(int m) {
    switch (m) {
    case 1: return 2;
    case 2: return 3;
    case 3:
    case 4: return 1;
    case 7: return 9;
    default: return int16_t(m);
    }
}

// The settings a packed record does not carry (the oil settings and those
// added in the latest revisions) take their document defaults, as the brush
// settings table marks them; the audio entries' impacts, which no document
// carries either, are cleared.
void DefaultsOfSettingsNotInTheRecord(BrushDef::BrushDefinition& d) {
    for (const BrushDef::BrushSetting& s : BrushDef::brush_settings())
        if (s.old_record_default) brush_setting_set_default(d, s);
    for (int i = 0; i < BrushDef::BrushDefinition::AudioExpression::kCount; ++i) d.audio.entry(i).multiplier = -1.0f;
}

bool Outside(int8_t v, int lo, int hi) { return v < lo || v > hi; }

} // namespace

// The furthest read is the two bytes at offset 450, so `record` must be non-null and hold at least
// 452 bytes; neither is checked here.
void convert_unaligned_to_aligned(const unsigned char* record, BrushDef::BrushDefinition& d) {
    d.dab_flags = OldField<int16_t>(record, 0);
    d.profile = OldField<int16_t>(record, 54);
    d.brush_control_flags = OldField<int32_t>(record, 98);
    d.brush_control_flags2 = OldField<int32_t>(record, 102);
    d.dab_type = OldField<int16_t>(record, 106);
    d.ncubicintermediates = int16_t(OldField<uint16_t>(record, 108));
    const int16_t revision = OldField<int16_t>(record, 114);
    d.pen_type = int16_t(OldField<uint16_t>(record, 116));
    // The low 16 bits come from offset 118 and the low nibble of byte 200 supplies bits 16 to 19.
    // A byte of 0xF3 therefore adds 0x30000, its high nibble being dropped.
    d.behavior_flags = int32_t(OldField<uint16_t>(record, 118)) | (int32_t(record[200] & 0x0F) << 16);
    for (const ByteField& f : kAnimators) d.*f.field = int8_t(record[f.offset]);
    for (const FlagField& f : kFlags) d.*f.field = record[f.offset];
    d.clone_jitter_amount = int16_t(OldField<uint16_t>(record, 154));
    d.clone_jitter_time_threshold = int16_t(OldField<uint16_t>(record, 156));
    d.brush_source = int8_t(record[160]);
    d.njitter = int16_t(OldField<uint16_t>(record, 172));
    d.color_variability_type = int8_t(record[174]);
    // Stored inverted: a raw 65535 gives 0 and a raw 0 gives 65535/65536, just under 1. The bleed
    // below is stored directly, so a raw 32768 gives 0.5.
    d.resat = float(65535 - OldField<uint16_t>(record, 176)) / 65536.0f;
    d.bleed = float(OldField<uint16_t>(record, 178)) / 65536.0f;
    d.z_drawing_type = int8_t(record[188]);
    d.post_diffuse = int16_t(OldField<uint16_t>(record, 194));
    d.z_drawing_mask = record[198];
    d.stroke_type = int16_t(OldField<uint16_t>(record, 224));
    d.pen_control_flags = OldField<int16_t>(record, 450);
    d.version_number = float(revision);
    // Below revision 6 the fields of kFloatFrom6 are left unread; the upgrade to revision 6
    // assigns each of them.
    if (revision < 6) {
        for (const RealField& f : kFixedOrFloat) d.*f.field = float(OldField<int32_t>(record, f.offset)) / 65536.0f;
    } else {
        for (const RealField& f : kFixedOrFloat) d.*f.field = OldField<float>(record, f.offset);
        for (const RealField& f : kFloatFrom6) d.*f.field = OldField<float>(record, f.offset);
    }
}

// The stages run in ascending order and raise `v` as they go, so an old definition falls through
// every later stage. A revision 3 brush leaves the second stage as 5 and so also enters the one
// for 6. Reordering the stages would feed later ones values that are not yet remapped.
void update_old_revision_brush(BrushDef::BrushDefinition& d) {
    float v = d.version_number;
    // Written as a negation so that a NaN version is treated like zero or a negative one.
    if (!(v > 0.0f)) {
        const int m = d.pen_type + ((d.behavior_flags & 1) ? 4 : 0);
        d.pen_type = UpgradedMethod(m);
        d.version_number = v = 1.0f;
    }
    // Opacity is seeded from grain, value and expression source alike, replacing whatever the
    // record held for it.
    if (v < 3.0f) {
        d.opacity_animator = d.grain_animator;
        d.opacity = d.grain;
    }
    // Depends on the value and not on the revision: a zero factor in any record replaces all four
    // settings together.
    if (d.factor == 0.0f) {
        d.factor = 0.25f;
        d.rand_rad = 0.5f;
        d.speckle_scale = 5.0f;
        d.scale_size = 0.0f;
    }
    if (v < 5.0f) {
        // The first match wins. A brush with both dab flag 0x10 and behavior flag 0x2 gets stroke
        // type 3, not 2.
        if (d.dab_flags & 0x10) d.stroke_type = 3;
        else if (d.behavior_flags & 0x2) d.stroke_type = 2;
        else if (d.jitter_strokes) d.stroke_type = 1;
        else d.stroke_type = 0;
        d.clone_type = 0;
        d.version_number = v = 5.0f;
    }
    if (v < 6.0f) {
        d.feature_size_animator = 1;
        d.flow_animator = 1;
        // Keeps bits 0, 1, 2, 4 and 5 only. Bit 3 and everything from bit 6 up are cleared,
        // including the four bits taken from byte 200.
        d.behavior_flags &= 0x37;
        d.spread = 0.68f;
        d.flow = 400.0f;
        d.min_flow = 0.0f;
        d.mouse_pressure = 1.0f;
        d.mouse_tilt = 0.0f;
        d.mouse_bearing = 0.0f;
        d.mouse_wheel = 1.0f;
        d.feature_size = 1.0f;
        d.damping = 0.5f;
        d.version_number = v = 6.0f;
        // The dab type is derived from the flags and replaces the one read from the record. The
        // order matters: flags 0x0C hold both 0x8 and 0x4 and give type 3.
        if (d.dab_flags & 0x1) d.dab_type = 2;
        else if (d.dab_flags & 0x8) d.dab_type = 3;
        else if (d.dab_flags & 0x4) d.dab_type = 4;
        else d.dab_type = 0;
        // The record held the smallest radius itself; a zero or invalid
        // radius cannot give a fraction, so the range is left empty.
        if (d.radius > 0.0f && std::isfinite(d.radius) && std::isfinite(d.min_radius_fraction))
            d.min_radius_fraction = std::clamp(d.min_radius_fraction / d.radius, 0.0f, 1.0f);
        else d.min_radius_fraction = 1.0f;
        d.brush_source = 0;
        d.color_variability_type = 0;
        d.continuous_time_deposition = 0;
        d.ncubicintermediates = 0;
        // The stored direction is dropped here, so the copy to the thirteen direction settings
        // below gives 0 for these revisions. Records of revision 6 or 7 spread their own value.
        d.direction = 0.0f;
        d.smoothing = 1.0f;
        d.depth = 1.0f;
        d.plow = 1.0f;
        d.z_drawing_type = 1;
        d.z_drawing_mask = 1;
        // Makes room for the inserted source: 4 stays 4, while 5 becomes 6. It must run once per
        // definition, and before the range checks at the end.
        for (int8_t BrushDef::BrushDefinitionPacked::*a : kShiftedAnimators)
            if (d.*a >= 5) ++(d.*a);
    }
    if (v < 7.0f) {
        d.liquid_ink_type = 1;
        d.volume = 1.2f;
        d.min_volume = 1.0f;
        d.min_feature_size = 1.0f;
        d.smoothness = 1.42f;
        d.random_size = 0.3f;
        d.random_volume = 0.3f;
        d.bristle_random_size = 0.7f;
        d.bristle_random_volume = 0.6f;
        d.bristle_fraction = 0.42f;
        if (d.volume_animator >= 5) ++d.volume_animator;
        d.wetness = 38.0f;
        d.pickup = 0.0f;
        d.dry_rate = 0.03f;
        d.evaporation_threshold = 0.53f;
        d.diffusion_amount = 0.87f;
        d.capillary_factor = 0.005f;
        d.grain_soak_in = 0.0f;
        d.diffuse_direction = 4.712389f;
        d.diffuse_direction_amount = 0.0f;
        d.diffuse_accurate = 1;
        // Methods 22, 23 and 24 become 41, 42 and 43.
        if (d.pen_type >= 22 && d.pen_type <= 24) d.pen_type = int16_t(d.pen_type + 19);
    }
    if (v < 8.0f) {
        for (float* f : {&d.direction_angle, &d.direction_bleed, &d.direction_color, &d.direction_depth,
                         &d.direction_feature, &d.direction_flow, &d.direction_grain, &d.direction_jitter,
                         &d.direction_opacity, &d.direction_rank, &d.direction_resaturation,
                         &d.direction_size, &d.direction_volume})
            *f = d.direction;
        d.delayed_diffuse = 1;
    }
    // A packed record carries neither the oil settings nor the later ones, so
    // every revision gets their defaults rather than keeping whatever the
    // definition held before.
    DefaultsOfSettingsNotInTheRecord(d);
    // One bad value resets the whole group: a depth of 3.5 also puts smoothing and plow back to 1.
    // The finiteness tests are needed because a NaN fails every comparison and would slip past the
    // ranges.
    if (d.smoothing < 0.0f || d.smoothing > 2.0f || d.depth < 0.0f || d.depth > 3.0f || d.z_drawing_type < 1 ||
        d.z_drawing_type > 5 || d.plow < 0.0f || d.plow > 1.0f || !std::isfinite(d.smoothing) ||
        !std::isfinite(d.depth) || !std::isfinite(d.plow)) {
        d.smoothing = d.depth = d.plow = 1.0f;
        d.z_drawing_type = 1;
        d.z_drawing_mask = 1;
    }
    // Sources outside 1 to 10 fall back to 1. The three rank sources below accept 11 as well.
    for (int8_t* a : {&d.graduation_animator, &d.angle_animator, &d.bleed_animator, &d.resat_animator,
                      &d.feature_size_animator, &d.flow_animator, &d.depth_animator})
        if (Outside(*a, 1, 10)) *a = 1;
    for (int8_t* a : {&d.rank1_animator, &d.rank2_animator, &d.rank3_animator})
        if (Outside(*a, 1, 11)) *a = 1;
}

// Returns false for a null record and leaves `into` untouched.
bool OldBrushRecordReader::convert(const unsigned char* record, BrushDef::BrushDefinition& into) {
    if (!record) return false;
    // Settings the record does not carry start from the defaults, not from
    // whatever brush the definition held.
    BrushDef::BrushDefinition d;
    convert_unaligned_to_aligned(record, d);
    update_old_revision_brush(d);
    into = d;
    return true;
}

// One reader for the whole program, created on the first call.
OldBrushRecordReader& old_brush_record_reader() {
    static OldBrushRecordReader reader;
    return reader;
}
