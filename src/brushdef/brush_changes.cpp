// The script tokens of a brush change: every recorded setting in which the
// definition differs from an earlier state becomes one parameter-change
// token, in a fixed order, through the registered recorder.
#include "brushdef/brush_definition.h"

#include "brushdef/brush_definition_neighbours.h"
#include "brushdef/brush_settings_table.h"
#include "brushdef/value_text.h"

#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace Zantiq::Orvella::BrushDef {

// Turns a real into 16.16 fixed point for the recorder: the value times 65536, plus a half, with
// the fraction cut off. 1.25 gives 81920.5 and so 81920. The work is done in double, where a float
// times 65536 is exact.
int32_t real_as_fixed(float v) {
    const double t = std::trunc(double(v) * 65536.0 + 0.5);
    // The range check is negated so that NaN, which fails both comparisons, also lands here.
    // 32768.0 truncates to 2147483648, one past the largest int32_t, and returns INT32_MIN;
    // converting such a double to int32_t would be undefined.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return INT32_MIN;
    return int32_t(t);
}

namespace {

// Compares one parameter at a time between two states of a definition and hands a differing one to
// the recorder. The comparing methods claim their parameter before they compare, so claimed_ holds
// the numbers that were handled, not those that were sent; other_settings relies on this to find
// what is left. Claims are never withdrawn, so use a fresh writer for each encoding pass.
class ChangeWriter {
public:
    ChangeWriter(session_channel* channel) : channel_(channel), recorder_(Registered<IBrushChangeRecorder>::get()) {}

    // Each answers whether it wrote, and notes the parameter as sent here.
    bool real(int16_t parameter, float now, float before) {
        claim({parameter});
        // The floats are compared exactly, with no tolerance: a difference below 1/65536 still
        // sends a token, even if both sides give the same fixed-point number.
        if (now == before) return false;
        recorder_.record_long(channel_, parameter, real_as_fixed(now));
        return true;
    }
    template <class T>
    bool value(int16_t parameter, T now, T before) {
        claim({parameter});
        if (now == before) return false;
        // The comparison uses the field's full type, but the token carries 16 bits, so this method
        // suits fields whose values fit an int16_t.
        recorder_.record_short(channel_, parameter, int16_t(now));
        return true;
    }
    template <class T>
    void count(int16_t parameter, T now, T before) {
        claim({parameter});
        // A whole number goes out as 16.16 fixed point, so 3 is sent as 196608. The shift is done
        // on a uint32_t so that the sign bit of a negative count is shifted as a plain bit.
        if (now != before) recorder_.record_long(channel_, parameter, int32_t(uint32_t(int32_t(now)) << 16));
    }
    void flag(int16_t parameter, uint8_t now, uint8_t before) {
        claim({parameter});
        // Any nonzero byte means on: a change from 1 to 2 sends nothing, and the token carries 1
        // or 0, not the byte itself.
        if ((now != 0) != (before != 0)) recorder_.record_short(channel_, parameter, now ? 1 : 0);
    }
    void bit(int16_t parameter, int32_t now, int32_t before, int32_t mask) {
        claim({parameter});
        // Only the masked bit is compared, so a change to another switch in the same field sends
        // nothing under this parameter.
        if ((now & mask) != (before & mask)) recorder_.record_short(channel_, parameter, (now & mask) ? 1 : 0);
    }
    // An expression source outside 1..top counts as 1 ("None"): on both
    // sides, so that two equal definitions send nothing.
    void animator(int16_t parameter, int8_t now, int8_t before, int top) {
        claim({parameter});
        auto counted = [top](int8_t v) { return (v < 1 || v > top) ? 1 : int(v); };
        // Only the comparison uses the counted value; the token carries the field as it stands.
        // With top 10, a change from 0 to 1 sends nothing, while a change from 4 to 0 sends 0.
        if (counted(now) != counted(before)) recorder_.record_short(channel_, parameter, now);
    }
    // The settings of the script parameters first to last, in parameter
    // order, each as its field's kind: a number, a flag or a 16-bit value.
    // Numbers without a row and rows of another codec send nothing.
    void settings(const BrushDefinitionPacked& now, const BrushDefinitionPacked& before, int16_t first,
                  int16_t last) {
        for (int16_t n = first; n <= last; ++n) {
            // The number is claimed even if it has no row or its codec sends nothing, so
            // other_settings passes over it too. Earlier claims are not consulted here: a range
            // that covers a parameter already sent by hand can send it twice.
            claim({n});
            if (const BrushSetting* s = brush_setting_of_parameter(n)) field_change(n, *s, now, before);
        }
    }
    // The settings of the table whose script parameter, slider or pop-up
    // nothing above sent, in table order, each as its field's kind (a pop-up
    // of an expression or a tip as a 16-bit value): a setting added to the
    // table is recorded without code of its own here.
    void other_settings(const BrushDefinitionPacked& now, const BrushDefinitionPacked& before) {
        for (const BrushSetting& s : brush_settings()) {
            const int16_t n = s.parameter.number;
            if (n < 0 || claimed(n)) continue;
            // Claiming before sending means that when two rows share a parameter, the first in
            // table order is the one compared and the second is skipped.
            claim({n});
            field_change(n, s, now, before);
        }
        // The second pass reaches settings through the token of their slider or pop-up. It runs
        // after the pass over parameter numbers, so a number found in both is handled as a
        // parameter.
        for (const BrushSetting* s : brush_script_controls()) {
            const int16_t n = s->control.script.token;
            if (claimed(n)) continue;
            claim({n});
            switch (s->codec) {
            // field_change ignores the expression and profile codecs, so without these two cases
            // their pop-ups would send nothing.
            case BrushCodec::kAnimator: value(n, field<int8_t>(now, *s), field<int8_t>(before, *s)); break;
            case BrushCodec::kProfile: value(n, field<int32_t>(now, *s), field<int32_t>(before, *s)); break;
            default: field_change(n, *s, now, before); break;
            }
        }
    }
    // Parameters this encoder sends by code of its own, changed or not.
    void claim(std::initializer_list<int16_t> parameters) {
        // Numbers outside 0..1023 leave no mark, and claimed() answers false for them. A parameter
        // of 1024 or more would need a larger bitset, or other_settings could send it a second
        // time.
        for (int16_t n : parameters)
            if (n >= 0 && size_t(n) < claimed_.size()) claimed_.set(size_t(n));
    }
    // These three senders neither compare nor claim. Their caller does both, which lets it choose
    // the token or send several together.
    void long_value(int16_t parameter, int32_t v) { recorder_.record_long(channel_, parameter, v); }
    void short_value(int16_t parameter, int16_t v) { recorder_.record_short(channel_, parameter, v); }
    void string(int16_t parameter, const unsigned char* text) { recorder_.record_string(channel_, parameter, text); }

private:
    bool claimed(int16_t n) const { return n >= 0 && size_t(n) < claimed_.size() && claimed_.test(size_t(n)); }
    // A row's field as its codec keeps it: a number, a flag or a 16-bit value
    // (rows of other codecs send nothing).
    void field_change(int16_t n, const BrushSetting& s, const BrushDefinitionPacked& now,
                      const BrushDefinitionPacked& before) {
        switch (s.codec) {
        case BrushCodec::kFloat:
        case BrushCodec::kAngle: real(n, brush_setting_float(now, s), brush_setting_float(before, s)); break;
        case BrushCodec::kFlag:
        case BrushCodec::kAudioFlag: flag(n, field<uint8_t>(now, s), field<uint8_t>(before, s)); break;
        case BrushCodec::kShort:
        case BrushCodec::kSpringGeometry: value(n, field<int16_t>(now, s), field<int16_t>(before, s)); break;
        default: break;
        }
    }
    template <class T>
    static T field(const BrushDefinitionPacked& d, const BrushSetting& s) {
        T v;
        // The row gives the field's place as a byte offset, and memcpy reads it whatever its
        // alignment. T must have the size the row's codec implies, since nothing here checks it.
        std::memcpy(&v, reinterpret_cast<const unsigned char*>(&d) + s.offset, sizeof v);
        return v;
    }

    session_channel* channel_;
    IBrushChangeRecorder& recorder_;
    std::bitset<1024> claimed_;
};

} // namespace

// Compares this definition, the new state, with `old` and records the differences. The order of
// the statements is the order of the tokens, so moving a line changes the recorded script.
// Parameters with special handling are claimed by hand; the table-driven calls cover the rest.
void BrushDefinition::encode_modified_fields(const BrushDefinition& old, session_channel* channel) const {
    ChangeWriter w(channel);
    const BrushDefinition& o = old;

    // The dab's shape; token 33 follows when any of it was sent.
    bool shape = false;
    w.claim({105, 106, 33});
    // The two values travel as a pair: a change in either one sends both tokens, the unchanged one
    // included.
    if (radius != o.radius || min_radius_fraction != o.min_radius_fraction) {
        w.long_value(105, real_as_fixed(radius));
        w.long_value(106, real_as_fixed(min_radius_fraction));
        shape = true;
    }
    // The |= matters: it calls the writer even when `shape` is already true. A short-circuiting ||
    // would skip the remaining shape tokens after the first difference.
    shape |= w.real(28, base_angle, o.base_angle);
    shape |= w.real(31, thinness, o.thinness);
    shape |= w.value(32, profile, o.profile);
    shape |= w.value(178, oil_profile, o.oil_profile);
    shape |= w.real(29, delta_angle, o.delta_angle);
    shape |= w.real(30, min_angle, o.min_angle);
    shape |= w.real(60, rand_rad, o.rand_rad);
    shape |= w.real(59, factor, o.factor);
    shape |= w.real(61, speckle_scale, o.speckle_scale);
    shape |= w.real(62, scale_size, o.scale_size);
    if (shape) w.short_value(33, 0);

    w.real(95, spread, o.spread);
    w.real(97, flow, o.flow);
    w.real(98, min_flow, o.min_flow);
    w.real(99, mouse_pressure, o.mouse_pressure);
    w.real(100, mouse_tilt, o.mouse_tilt);
    w.real(101, mouse_bearing, o.mouse_bearing);
    w.real(206, mouse_rotation, o.mouse_rotation);
    w.real(102, mouse_wheel, o.mouse_wheel);
    w.real(104, damping, o.damping);

    w.claim({3, 287});
    if (pen_type != o.pen_type) {
        // Values from 100 up are plug-in brushes; string_to_pen_type stores "Plugin-N" as N + 100.
        // They are recorded by name under 287 instead of by number.
        if (pen_type < 100) {
            w.short_value(3, pen_type);
        } else {
            IPluginBrushes& plugins = Registered<IPluginBrushes>::get();
            // The plug-in list is updated before the current name is asked for. If no name comes
            // back, token 3 is sent with 2, the method called "Opacity" in the codecs' name table.
            plugins.update_plugin_brushes();
            if (const unsigned char* name = plugins.current_plugin_brush_name()) w.string(287, name);
            else w.short_value(3, 2);
        }
    }
    w.value(58, stroke_type, o.stroke_type);
    w.value(57, dab_type, o.dab_type);
    w.value(107, brush_source, o.brush_source);
    w.claim({103, 270});
    if (feature_size != o.feature_size) {
        // The same field goes out in two forms: as a speckle count under 270 for a dynamic stamp
        // brush, as the size itself under 103 otherwise. Both numbers are claimed above whichever
        // is used.
        if (is_dynamic_stamp_brush())
            w.long_value(270, real_as_fixed(speckle_count_from_feature_size(feature_size)));
        else
            w.long_value(103, real_as_fixed(feature_size));
    }
    w.value(108, color_variability_type, o.color_variability_type);
    w.value(78, clone_type, o.clone_type);
    w.bit(79, clone_flags, o.clone_flags, 0x01);
    w.bit(80, clone_flags, o.clone_flags, 0x02);
    w.bit(81, clone_flags, o.clone_flags, 0x04);
    // behavior_flags packs many switches, and each one sent has its own parameter. The masks are
    // those of kBehaviorFlags in brush_codecs.cpp: 0x10 is RandomCloneLookup, 0x4
    // RandomGrainLookup and 0x20 FullEdge.
    w.bit(46, behavior_flags, o.behavior_flags, 0x10);
    w.bit(45, behavior_flags, o.behavior_flags, 0x4);
    w.bit(39, behavior_flags, o.behavior_flags, 0x20);
    w.real(1, grain, o.grain);
    w.real(9, advance, o.advance);
    w.real(10, min_advance, o.min_advance);
    w.value(109, continuous_time_deposition, o.continuous_time_deposition);
    w.real(8, jitter, o.jitter);
    w.real(35, h_jitter, o.h_jitter);
    w.real(36, s_jitter, o.s_jitter);
    w.real(34, v_jitter, o.v_jitter);
    w.value(18, clone_sample, o.clone_sample);
    w.count(11, njitter, o.njitter);
    w.real(12, resat, o.resat);
    w.real(13, bleed, o.bleed);
    w.real(44, resat_taper_dist, o.resat_taper_dist);
    w.bit(166, behavior_flags, o.behavior_flags, 0x200000);
    w.bit(84, behavior_flags, o.behavior_flags, 0x40);
    w.flag(282, use_alpha_wells, o.use_alpha_wells);
    w.flag(283, use_alpha_dryout, o.use_alpha_dryout);
    w.real(2, opacity, o.opacity);
    w.value(38, pressure_radius, o.pressure_radius);
    w.real(16, wet_fringe, o.wet_fringe);
    w.real(41, contact_angle, o.contact_angle);
    w.real(42, bristle_scale, o.bristle_scale);
    w.real(43, turn, o.turn);
    w.count(49, post_diffuse, o.post_diffuse);
    const float BrushDefinitionPacked::*const directions[] = {
        &BrushDefinitionPacked::direction_angle,   &BrushDefinitionPacked::direction_bleed,
        &BrushDefinitionPacked::direction_color,   &BrushDefinitionPacked::direction_depth,
        &BrushDefinitionPacked::direction_feature, &BrushDefinitionPacked::direction_flow,
        &BrushDefinitionPacked::direction_grain,   &BrushDefinitionPacked::direction_jitter,
        &BrushDefinitionPacked::direction_opacity, &BrushDefinitionPacked::direction_rank,
        &BrushDefinitionPacked::direction_resaturation, &BrushDefinitionPacked::direction_size,
        &BrushDefinitionPacked::direction_volume,
    };
    // The position in the array fixes the parameter: direction_angle is 152 and direction_volume,
    // at index 12, is 164. Reordering the array would send values under the wrong numbers.
    for (int i = 0; i < 13; ++i) w.real(int16_t(152 + i), this->*directions[i], o.*directions[i]);
    w.real(113, smoothing, o.smoothing);
    w.real(112, depth, o.depth);
    w.real(123, plow, o.plow);
    w.count(111, ncubicintermediates, o.ncubicintermediates);
    w.value(120, z_drawing_type, o.z_drawing_type);
    w.value(119, z_drawing_mask, o.z_drawing_mask);
    w.real(142, wetness, o.wetness);
    w.real(143, pickup, o.pickup);
    w.real(144, dry_rate, o.dry_rate);
    w.real(145, evaporation_threshold, o.evaporation_threshold);
    w.real(146, diffusion_amount, o.diffusion_amount);
    w.real(147, capillary_factor, o.capillary_factor);
    w.real(148, grain_soak_in, o.grain_soak_in);
    w.real(149, diffuse_direction_amount, o.diffuse_direction_amount);
    w.value(150, diffuse_accurate, o.diffuse_accurate);
    w.value(167, delayed_diffuse, o.delayed_diffuse);
    w.real(175, boost, o.boost);
    w.real(168, oil_load, o.oil_load);
    w.real(169, oil_viscosity, o.oil_viscosity);
    w.real(170, oil_blend, o.oil_blend);
    w.real(171, oil_bristling, o.oil_bristling);
    w.real(172, oil_clumpiness, o.oil_clumpiness);
    w.real(173, oil_trailoff, o.oil_trailoff);
    w.real(174, oil_wetness, o.oil_wetness);
    w.flag(177, oil_dirty_mode, o.oil_dirty_mode);
    w.flag(176, oil_subtractive, o.oil_subtractive);
    w.value(19, radius_animator, o.radius_animator);
    // The invert switch of an expression follows its source here and in the lines below; 0x8 is
    // SizeInvert.
    w.bit(85, behavior_flags, o.behavior_flags, 0x8);
    w.value(20, jitter_animator, o.jitter_animator);
    w.bit(86, behavior_flags, o.behavior_flags, 0x80);
    w.count(14, clone_jitter_amount, o.clone_jitter_amount);
    w.count(15, clone_jitter_time_threshold, o.clone_jitter_time_threshold);
    w.value(21, grain_animator, o.grain_animator);
    w.bit(88, behavior_flags, o.behavior_flags, 0x200);
    // With a top of 10, source 11 ("Sequential") counts as "None" in the comparison.
    w.animator(23, graduation_animator, o.graduation_animator, 10);
    w.bit(89, behavior_flags, o.behavior_flags, 0x400);
    w.value(22, opacity_animator, o.opacity_animator);
    w.bit(87, behavior_flags, o.behavior_flags, 0x100);
    w.animator(24, angle_animator, o.angle_animator, 10);
    w.bit(90, behavior_flags, o.behavior_flags, 0x800);
    w.animator(47, resat_animator, o.resat_animator, 10);
    w.bit(91, behavior_flags, o.behavior_flags, 0x1000);
    w.animator(48, bleed_animator, o.bleed_animator, 10);
    w.bit(92, behavior_flags, o.behavior_flags, 0x2000);
    w.animator(82, feature_size_animator, o.feature_size_animator, 10);
    w.bit(93, behavior_flags, o.behavior_flags, 0x4000);
    w.animator(83, flow_animator, o.flow_animator, 10);
    w.bit(94, behavior_flags, o.behavior_flags, 0x8000);
    w.animator(114, depth_animator, o.depth_animator, 10);
    w.bit(115, behavior_flags, o.behavior_flags, 0x10000);
    // The jitter panel's settings, sent as their script parameters.
    w.settings(*this, o, 218, 240);
    // The three rank expressions take a top of 11, so that "Sequential" counts as a source of its
    // own here.
    w.animator(52, rank1_animator, o.rank1_animator, 11);
    w.bit(116, behavior_flags, o.behavior_flags, 0x20000);
    w.animator(53, rank2_animator, o.rank2_animator, 11);
    w.bit(117, behavior_flags, o.behavior_flags, 0x40000);
    w.animator(54, rank3_animator, o.rank3_animator, 11);
    w.bit(118, behavior_flags, o.behavior_flags, 0x80000);
    w.bit(179, behavior_flags, o.behavior_flags, 0x400000);
    const float BrushDefinitionPacked::*const deformable[] = {
        &BrushDefinitionPacked::dm_fanness, &BrushDefinitionPacked::dm_roundness,
        &BrushDefinitionPacked::dm_profile, &BrushDefinitionPacked::dm_length,
        &BrushDefinitionPacked::dm_rigidity, &BrushDefinitionPacked::dm_friction,
        &BrushDefinitionPacked::dm_height_min,
    };
    // As with the directions, the index gives the parameter: dm_fanness is 180 and dm_height_min
    // is 186.
    for (int i = 0; i < 7; ++i) w.real(int16_t(180 + i), this->*deformable[i], o.*deformable[i]);
    // The ranges are not in numeric order; their sequence here is the token order. The next one
    // stops at 205 because 206, mouse_rotation, was sent above.
    w.settings(*this, o, 207, 211);
    w.settings(*this, o, 194, 205); // the lattice watercolour's
    w.settings(*this, o, 212, 212);
    w.settings(*this, o, 241, 242);
    w.claim({243});
    // For a dynamic stamp brush the count goes out under 270, the number also used for its feature
    // size above; 243 serves the other brushes.
    if (particle_count != o.particle_count)
        w.long_value(is_dynamic_stamp_brush() ? 270 : 243, real_as_fixed(particle_count));
    // The particles' settings after the count, then the dynamic speckles'.
    w.settings(*this, o, 244, 267);
    w.settings(*this, o, 271, 279);
    w.claim({280});
    // The recorded value is one less than the field: source 4 is sent as 3. This is why 280 is
    // left out of the ranges on either side.
    if (dynamic_stamp_speckle_thickness_animator != o.dynamic_stamp_speckle_thickness_animator)
        w.short_value(280, int16_t(dynamic_stamp_speckle_thickness_animator - 1));
    w.settings(*this, o, 281, 281);
    // The audio expression switches, and the settings with a parameter
    // above theirs.
    w.settings(*this, o, 284, brush_settings_last_parameter());
    // The volume expression is recorded by its pop-up's own line only, never
    // by a brush change.
    w.claim({135});
    // This has to stay last: it sends whatever is still unclaimed, so a parameter claimed after it
    // could already have gone out.
    w.other_settings(*this, o);
}

} // namespace Zantiq::Orvella::BrushDef
