// The brush definition: the record that describes one brush variant
// completely, with its predicates, its comparison, the text codecs of its
// values, its XML document (writer and reader) and the script tokens of its
// changes. The record is plain data: a copy is a byte-for-byte copy.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

struct session_channel;

namespace Zantiq::Orvella::BrushDef {

// The persistent part of a brush definition, in record order. Each field is
// named by the XML attribute that stores it; angles marked radians are held
// in radians. Every field has a defined value from construction on.
struct BrushDefinitionPacked {
    // ---- format control
    float version_number = 15.0f;
    unsigned char variant_name[66] = {}; // length-prefixed, up to 65 characters

    // ---- brush type
    int32_t dab_type = 0;       // 0 "Circular"; 8 and above are media dabs
    int32_t dab_flags = 0;
    int16_t brush_source = 0;   // 0 "Color"
    int16_t stroke_type = 0;    // 0 "Single", 1 "Multi", 2 "Rake", 3 "ImageHose"
    int16_t pen_type = 0;       // the method; 100 and above a plug-in method
    int16_t liquid_ink_type = 1;
    int32_t behavior_flags = 0;
    int32_t pen_control_flags = 0;

    // ---- dab shape
    float radius = 0.0f; // 0 marks an empty definition
    float min_radius_fraction = 1.0f;
    float radius_log = 1.01f;
    float base_angle = 0.0f;  // radians
    float delta_angle = 0.0f; // radians
    float min_angle = 0.0f;   // radians
    float thinness = 1.0f;
    float min_x_squeeze = 1.0f;
    float min_y_squeeze = 1.0f;
    float max_x_squeeze = 1.0f;
    float max_y_squeeze = 1.0f;
    float squeeze_log = 1.0f;
    float transition_start = 0.0f;
    float transition_finish = 1.571f;
    float spread = 0.0f;
    float feature_size = 0.0f;
    float min_feature_size = 0.0f;
    uint8_t use_feature_scaling = 1;
    int32_t profile = 0; // 1 "Cusp" ... 13 "Wedge"
    int32_t oil_profile = 8;
    float wet_fringe = 0.0f;
    float factor = 0.0f;
    float rand_rad = 0.0f;
    float speckle_scale = 0.0f;
    float scale_size = 0.0f;
    float bristle_fraction = 0.0f;
    float random_size = 0.0f;
    float bristle_random_size = 0.0f;

    // ---- dab application
    float opacity = 1.0f;
    uint8_t fixed_opacity = 0;
    float grain = 1.0f;
    float min_grain = 0.0f;
    float max_grain = 1.0f;
    int16_t z_drawing_type = 0; // impasto draw type 0 to 5
    int16_t z_drawing_mask = 0; // 0x1 colour, 0x2 depth, 0x4 invert, 0x8 subtract
    float depth = 0.0f;
    float smoothing = 0.0f;
    float plow = 0.0f;
    uint8_t wet = 0;
    uint8_t diffuse_accurate = 1;
    int16_t post_diffuse = 0;
    float smoothness = 0.0f;
    float volume = 0.0f;
    float min_volume = 0.0f;
    float random_volume = 0.0f;
    float bristle_random_volume = 0.0f;
    float wetness = 1.0f; // the watercolour wetness the wet kernels read
    float pickup = 0.0f;
    float dry_rate = 0.03f;
    float evaporation_threshold = 0.53f;
    float diffusion_amount = 0.87f;
    float capillary_factor = 0.005f;
    float grain_soak_in = 0.0f;
    float diffuse_direction = 4.712389f; // radians
    float diffuse_direction_amount = 0.0f;
    uint8_t delayed_diffuse = 1;
    float oil_load = 0.35f;
    float oil_viscosity = 0.2f;
    float oil_blend = 0.25f;
    float oil_bristling = 1.0f;
    float oil_clumpiness = 0.25f;
    float oil_wetness = 0.5f;
    float oil_trailoff = 0.5f;
    uint8_t oil_subtractive = 0;
    uint8_t oil_dirty_mode = 0;
    float boost = 1.0f;

    // ---- stroke path
    float advance = 0.25f;    // dab spacing as a fraction of the radius
    float min_advance = 1.0f; // the smallest spacing, pixels
    float direction = 0.0f;
    uint8_t continuous_time_deposition = 0;
    float flow = 0.0f;
    float min_flow = 0.0f;
    float jitter = 0.0f;
    float damping = 0.0f;
    int16_t ncubicintermediates = 0;
    int16_t njitter = 0;
    uint8_t jitter_strokes = 0;
    uint8_t pressure_radius = 0;
    float contact_angle = 0.0f;
    float bristle_scale = 0.0f;
    float turn = 0.0f;

    // ---- colour
    int16_t color_variability_type = 0; // 0 HSV, 1 RGB, 2 gradient, 3 colour set
    float h_jitter = 0.0f;
    float s_jitter = 0.0f;
    float v_jitter = 0.0f;
    uint8_t ignore_color_set_variability = 1;
    uint32_t foreground_color = 0; // 0x00RRGGBB
    uint32_t background_color = 0x00FFFFFF;

    // ---- cloning
    uint8_t clone_sample = 0;
    int16_t clone_jitter_amount = 0;         // pixels
    int16_t clone_jitter_time_threshold = 0; // ticks
    uint8_t clone_type = 0;
    uint8_t clone_flags = 0;

    // ---- well
    float resat = 1.0f;
    float bleed = 0.0f;
    float resat_taper_dist = 0.0f; // pixels
    uint8_t tapering_resat = 0;
    uint8_t use_alpha_wells = 0;
    uint8_t use_alpha_dryout = 0;

    // ---- expressions: the sources (1 "None" to 11 "Sequential")
    int8_t radius_animator = 1;
    int8_t angle_animator = 1;
    int8_t feature_size_animator = 1;
    int8_t flow_animator = 1;
    int8_t jitter_animator = 1;
    int8_t opacity_animator = 1;
    int8_t grain_animator = 1;
    int8_t graduation_animator = 1;
    int8_t bleed_animator = 1;
    int8_t resat_animator = 1;
    int8_t depth_animator = 1;
    int8_t rank1_animator = 1;
    int8_t rank2_animator = 1;
    int8_t rank3_animator = 1;
    int8_t volume_animator = 1;
    // Jitter amounts (0..1) and their smoothness (0: plain random).
    float radius_jitter = 0.0f;
    float angle_jitter = 0.0f;
    float feature_size_jitter = 0.0f;
    float flow_jitter = 0.0f;
    float opacity_jitter = 0.0f;
    float grain_jitter = 0.0f;
    float graduation_jitter = 0.0f;
    float depth_jitter = 0.0f;
    float radius_jitter_scale = 0.0f;
    float angle_jitter_scale = 0.0f;
    float feature_size_jitter_scale = 0.0f;
    float flow_jitter_scale = 0.0f;
    float opacity_jitter_scale = 0.0f;
    float grain_jitter_scale = 0.0f;
    float graduation_jitter_scale = 0.0f;
    float depth_jitter_scale = 0.0f;
    float color_variability_jitter_scale = 0.0f;
    // Floors a fraction is lifted towards.
    float min_feature_size_fraction = 0.0f;
    float min_opacity_fraction = 0.0f;
    float min_grain_fraction = 0.0f;
    float min_bleed_fraction = 0.0f;
    float min_resat_fraction = 0.0f;
    float min_depth_fraction = 0.0f;
    float mouse_pressure = 0.0f;
    float mouse_tilt = 0.0f; // tilt setting 0..1, mapped to the squeeze transition
    float mouse_bearing = 0.0f;
    float mouse_rotation = 0.0f;
    float mouse_wheel = 0.0f;
    float velocity_bias = 1.0f;

    // ---- plug-in brush data: the floater plug-in's, then the brush plug-in's
    unsigned char pf_identifier[32] = {}; // length-prefixed, up to 31 characters
    int32_t pf_res_type = 0;              // four-character code
    unsigned char pf_private_data[44] = {};
    unsigned char identifier[32] = {};
    int32_t res_type = 0;
    unsigned char private_data[44] = {};

    // ---- interface customisation
    int32_t brush_control_flags = 0;
    int32_t brush_control_flags2 = 0;

    // ---- deformable media
    float dm_fanness = 0.1f;
    float dm_roundness = 1.0f;
    float dm_profile = 1.0f;
    float dm_length = 3.0f;
    float dm_rigidity = 0.5f;
    float dm_friction = 0.5f;
    float dm_height_min = 0.5f;

    // ---- direction expressions (radians)
    float direction_angle = 0.0f;
    float direction_bleed = 0.0f;
    float direction_color = 0.0f;
    float direction_depth = 0.0f;
    float direction_feature = 0.0f;
    float direction_flow = 0.0f;
    float direction_grain = 0.0f;
    float direction_jitter = 0.0f;
    float direction_opacity = 0.0f;
    float direction_rank = 0.0f;
    float direction_resaturation = 0.0f;
    float direction_size = 0.0f;
    float direction_volume = 0.0f;

    // ---- substitution (-1: none)
    int16_t substitution_table = -1;
    int16_t substitution_index = -1;

    // ---- brush tracking
    uint8_t use_brush_tracking = 0;
    float brush_tracking_vscale = 4.0f;  // 0 to 100
    float brush_tracking_vpower = 1.39f; // 0 to 4
    float brush_tracking_pscale = 1.0f;  // 0 to 1
    float brush_tracking_ppower = 2.23f; // 0.01 to 100

    // ---- stroke attributes and dab finish
    uint8_t use_stroke_attributes = 0;
    int16_t merge_mode = 0;
    float stroke_opacity = 1.0f;
    float dab_opacity = 1.0f;
    float hardness = 0.0f;

    // ---- lattice watercolour
    float relaxation = 0.25f;
    float lbm_wetness = 1.0f; // document attribute "wetness" of its group
    float paper_roughness = 0.5f;
    float paper_permeability = 1.0f;
    float evaporation = 0.25f;
    float paper_absorption = 0.25f;
    float viscosity = 0.1f;
    float granulation = 0.0f;
    float fixture_rate = 0.5f;
    float pigment_weight = 0.95f;
    float pickup_rate = 0.2f;
    float concentration = 1.0f;
    float animation_step = 3.0f;
    float blend_rate = 0.75f;
    uint8_t use_flowmap_as_source = 0;

    // ---- particles
    uint8_t particle_use_glow = 0;
    uint8_t particle_flow_randomize_chaos = 0;
    float particle_count = 0.1f;
    float particle_weight = 1.0f;
    float particle_weight_jitter = 0.0f;
    float particle_damping = 0.1f;
    float particle_damping_jitter = 0.0f;
    float particle_global_noise = 0.1f;
    float particle_local_noise = 0.1f;
    float particle_global_noise_scale = 0.5f;
    float particle_local_noise_scale = 0.5f;
    float particle_wind_strength = 0.0f;
    float particle_wind_direction = 0.0f;
    float particle_flowmap = 0.0f;
    float particle_orbit_velocity = 0.5f;
    float particle_orbit_acceleration = 0.5f;
    float particle_orbit_gravity = 0.5f;
    float particle_emission_jitter = 1.0f;
    float particle_emission_lum_sketch = 0.0f;
    float particle_emission_grad_sketch = 0.0f;
    float particle_spring_stiffness = 0.5f;
    float particle_spring_stiffness_jitter = 0.0f;
    float particle_spring_length_jitter = 0.0f;
    float particle_spring_min_length = 0.25f;
    float particle_spring_path_opacity = 1.0f;
    float particle_spring_link_opacity = 1.0f;
    int16_t particle_spring_geometry = 2;
    int8_t particle_wind_strength_animator = 1;
    int8_t particle_wind_direction_animator = 1;
    int8_t particle_global_noise_animator = 1;
    int8_t particle_local_noise_animator = 1;
    int8_t particle_spring_stiffness_animator = 1;
    int8_t particle_orbit_gravity_animator = 1;
    int8_t particle_emission_jitter_animator = 1;
    uint8_t particle_wind_strength_invert = 0;
    uint8_t particle_wind_direction_invert = 0;
    uint8_t particle_global_noise_invert = 0;
    uint8_t particle_local_noise_invert = 0;
    uint8_t particle_spring_stiffness_invert = 0;
    uint8_t particle_orbit_gravity_invert = 0;
    uint8_t particle_emission_jitter_invert = 0;

    // ---- dynamic stamp: the speckles it is composed of
    float dynamic_stamp_speckle_thickness = 0.25f;
    float dynamic_stamp_speckle_min_thickness = 0.0f;
    float dynamic_stamp_speckle_thickness_clumpiness = 0.5f;
    float dynamic_stamp_speckle_thickness_clumpiness_scale = 0.5f;
    float dynamic_stamp_speckle_opacity_clumpiness = 0.5f;
    float dynamic_stamp_speckle_opacity_clumpiness_scale = 0.5f;
    uint8_t dynamic_stamp_speckle_thickness_clumpiness_jitter = 0;
    uint8_t dynamic_stamp_speckle_opacity_clumpiness_jitter = 0;
    uint8_t dynamic_stamp_speckle_hard_edge = 0;
    int8_t dynamic_stamp_speckle_thickness_animator = 1;
    uint8_t dynamic_stamp_speckle_thickness_invert = 0;

    // ---- performance
    uint8_t use_multicore = 1; // the brush may be rendered on several cores
    uint8_t use_opencl = 0;

    // ---- audio expression: one entry per setting that sound can drive
    struct AudioExpression {
        struct Impact {
            bool enabled = false;
            float multiplier = -1.0f; // negative: no impact; not stored in the document
            bool isOn() const { return enabled && multiplier >= 0.0f; }
        };
        static constexpr int kCount = 21;
        Impact size, opacity, grain, angle, feature, flow, color, bleed, resaturation, depth,
            volume, stroke_jitter, particles_force, particles_direction, particles_global_chaos,
            particles_local_chaos, flow_particles_position, gravity_particles_spin_rate,
            spring_particles_stiffness, dynamic_speckle_thickness, color_variability;
        // The entries in document order.
        Impact& entry(int i) { return (&size)[i]; }
        const Impact& entry(int i) const { return (&size)[i]; }
    };
    AudioExpression audio;
};

// Where the record's text forms come from: the attribute table and codecs.
struct BrushSetting;
using BrushAttribute = BrushSetting;
struct TBrushDefinitionParserState;

// The error numbers the codecs, the attribute table and the reader store in
// `last_error` (-1: none).
enum BrushDefinitionError : int32_t {
    kBrushErrorNone = -1,
    kBrushErrorNotWellFormed = 0,
    kBrushErrorUnknownAttributeLate = 2,
    kBrushErrorSpringGeometry = 3,
    kBrushErrorNoGroup = 4,
    kBrushErrorFlag = 5,
    kBrushErrorMissingRequired = 54,
    // Errors of this system's own checks on outside input.
    kBrushErrorTruncatedRecord = 60,  // an old packed record shorter than its fields
    kBrushErrorNoOldRecordReader = 61,
    kBrushErrorStructure = 62,        // an element nested in a group
    kBrushErrorRead = 63,             // the stream failed while being read
    kBrushErrorWrite = 64,            // the document could not be written whole
    kBrushErrorTooLarge = 65,         // a document larger than any brush document
    kBrushErrorDocumentType = 66,     // a document type declaration (which could declare entities)
};

// A short English text for an error number of the brush definition code.
const char* brush_error_text(int error);

class BrushDefinition : public BrushDefinitionPacked {
public:
    BrushDefinition() = default;
    BrushDefinition(const BrushDefinition&) = default;
    BrushDefinition& operator=(const BrushDefinition&) = default;

    // True when the definition is empty (its radius is exactly 0).
    bool operator!() const { return radius == 0.0f; }
    // Differs in any compared field: reals beyond 1e-5, the rest exactly; the
    // version, the plug-in blocks, the audio multipliers and the reader state
    // are not compared.
    bool operator!=(const BrushDefinition& other) const;
    bool operator==(const BrushDefinition& other) const { return !(*this != other); }
    void error(int number) { last_error = number; }

    // ---- predicates
    bool uses_stroke_type() const { return dab_type < 8; }
    bool uses_brush_source() const { return dab_type == 15 || dab_type == 16 || dab_type == 18; }
    bool uses_methods() const;
    bool is_eraser_method() const;
    bool is_impasto_color_and_depth() const { return (z_drawing_mask & 3) == 3; }
    bool is_impasto_depth_only() const { return (z_drawing_mask & 3) == 2; }
    bool is_impasto_erase_depth() const { return (z_drawing_mask & 2) && z_drawing_type == 2; }
    bool is_impasto_paper_or_original_luminance_or_weaving_luminance() const;
    bool is_LBM_watercolor() const;
    bool uses_grain() const;
    bool uses_stroke_attributes() const;
    bool isUsingAudioExpression() const;
    bool is_dynamic_stamp_brush() const;
    bool is_eraser() const { return dab_type == 6; }
    bool is_eraser_brush() const;
    bool uses_color_expression() const;
    bool uses_hard_media() const;
    bool uses_squeeze() const;
    bool use_deformable_media() const;
    bool is_deformable_brush() const;
    bool uses_angle_variance() const;
    bool uses_resat() const;
    bool uses_jitter() const;
    bool uses_feature_size() const;
    bool is_computed_bristle_brush() const { return uses_feature_size(); }
    bool uses_airbrush_controls() const;
    bool is_bristle_spray_brush() const { return dab_type == 11 || dab_type == 23 || dab_type == 29; }
    bool is_palette_knife() const { return dab_type == 10 || dab_type == 22 || dab_type == 28; }
    bool is_flat_brush() const;
    bool uses_head_rotation() const;
    bool is_liquid_ink_brush() const;
    bool is_liquid_ink_bristle_brush() const { return dab_type >= 20 && dab_type <= 23; }
    bool is_digital_oil_brush() const { return dab_type >= 32 && dab_type <= 34; }
    bool is_digital_wet_brush() const { return pen_type >= 41 && pen_type <= 45 && stroke_type != 3; }
    bool is_v7_water_color_computed_brush() const;
    bool is_v7_water_color_brush() const;
    bool is_wet_brush() const;
    // A watercolour dab, or a wet watercolour method on a plain dab (not a hose).
    bool is_water_color_brush() const;
    // The dab paints through the method procedures (its pen type applies).
    bool takes_pen_types() const;
    bool is_plugin_brush() const;
    bool using_animator(int expression) const;
    bool using_jitter_or_jitter_animators() const;

    // ---- other operations
    bool get_default_multicore() const;
    void zero_pcf_plugin_brush();
    void zero_pcf_plugin_floater();
    // Fills the definition from an old packed brush record of `size` bytes
    // through the registered old-record reader. False, with `last_error` set
    // and the definition unchanged, when the record is shorter than its fields
    // or no reader is registered.
    bool open_resource(const unsigned char* record, size_t size, const unsigned char* name);

    // ---- value codecs: a reader parses the whole text into the field and
    // answers true (clearing `last_error`), or stores its error number and
    // answers false; a writer fills the caller's buffer and returns it.
    bool string_to_short(int16_t& field, const char* text);
    bool string_to_float(float& field, const char* text, bool degrees = false);
    bool string_to_color(uint32_t& field, const char* text);
    bool string_to_bool(uint8_t& field, const char* text);
    bool string_to_bool(bool& field, const char* text);
    bool string_to_wstring(std::wstring& field, const char* text);
    bool string_to_brush_control_flags(int32_t& field, const char* text);
    bool string_to_brush_control_flags2(int32_t& field, const char* text);
    bool string_to_res_type(int32_t& field, const char* text);
    bool string_to_hex_data(unsigned char* field, int16_t length, const char* text);
    bool string_to_clone_flags(uint8_t& field, const char* text);
    bool string_to_clone_type(uint8_t& field, const char* text);
    bool string_to_animator(int8_t& field, const char* text);
    bool string_to_color_variability_type(int16_t& field, const char* text);
    bool string_to_dab_type(int32_t& field, const char* text);
    bool string_to_dab_flags(int32_t& field, const char* text);
    bool string_to_brush_source(int16_t& field, const char* text);
    bool string_to_stroke_type(int16_t& field, const char* text);
    bool string_to_pen_type(int16_t& field, const char* text);
    bool string_to_liquid_ink_type(int16_t& field, const char* text);
    bool string_to_behavior_flags(int32_t& field, const char* text);
    bool string_to_pen_control_flags(int32_t& field, const char* text);
    bool string_to_profile(int32_t& field, const char* text);
    bool string_to_z_drawing_type(int16_t& field, const char* text);
    bool string_to_z_drawing_mask(int16_t& field, const char* text);
    bool string_to_spring_geometry(int16_t& field, const char* text);

    static char* format_color(uint32_t value, char* out);
    static char* format_wide_string(const wchar_t* text, char* out);
    static char* format_brush_control_flags(int32_t value, char* out);
    static char* format_brush_control_flags2(int32_t value, char* out);
    static char* format_res_type(int32_t value, char* out);
    static char* format_hex_data(const unsigned char* data, int16_t length, char* out);
    static char* format_clone_flags(uint8_t value, char* out);
    static char* format_clone_type(uint8_t value, char* out);
    static char* format_animator(int8_t value, char* out);
    static char* format_color_variability_type(int16_t value, char* out);
    static char* format_dab_type(int32_t value, char* out);
    static char* format_dab_flags(int32_t value, char* out);
    static char* format_brush_source(int16_t value, char* out);
    static char* format_stroke_type(int16_t value, char* out);
    static char* format_pen_type(int16_t value, char* out);
    static char* format_legacy_plugin_pen_type(int16_t value, char* out);
    static char* format_liquid_ink_type(int16_t value, char* out);
    static char* format_behavior_flags(int32_t value, char* out);
    static char* format_pen_control_flags(int32_t value, char* out);
    static char* format_profile(int32_t value, char* out);
    static char* format_z_drawing_type(int16_t value, char* out);
    static char* format_z_drawing_mask(int16_t value, char* out);
    static char* format_spring_geometry(int16_t value, char* out);

    // ---- attribute table
    bool string_to_sub_element_number(const char* name, int16_t& number) const;
    bool string_to_attribute_number(const char* name, int16_t group, int16_t& number);
    bool set_attribute(int16_t number, const char* text);
    // The flag-list token routines: one name token (letters, digits and "-";
    // the first 63 characters kept) and the joining of names.
    static bool getid(const char** cursor, char* out);
    static void test_append_mask(char* out, int mask, int value, const char* name);

    // ---- XML document
    // Writes the document; false (with `last_error` kBrushErrorWrite) when the
    // stream failed. Clears the plug-in blocks that the flags do not keep.
    bool save_to_XML(std::ostream& out, bool omit_declaration, bool write_current_version);
    // Reads a whole document. On success the definition holds it and
    // `last_error` is -1; on any fault (not well-formed, no group, an unknown
    // attribute, a value its codec refuses, a required attribute missing, a
    // read error) the definition keeps every field it had, `last_error` holds
    // the error number and false is returned.
    bool open_from_XML(std::istream& in, const std::wstring& path);
    // The attribute (or element) named by the last reader error, for messages.
    const char* last_error_name() const { return error_name_; }

    // ---- script tokens of the settings that differ from `old`
    void encode_modified_fields(const BrushDefinition& old, session_channel* channel) const;

    // Reader state (not persistent).
    void* xml_parser = nullptr;
    int32_t last_error = kBrushErrorNone;

private:
    friend struct TBrushDefinitionParserState;
    char error_name_[64] = {};
    void note_error_name(const char* name);
    // The brush in effect keeps the radius its size control can show.
    void apply_radius_rule();
};

// The brush value text helpers: "True"/"False", a real printed with a printf
// format and trimmed of trailing zeros, a length-prefixed string as plain
// text, a wide string as UTF-8, and the number reader of the size controls.
char* format_bool(bool value, char* out);
// A real as a setting's script line carries it, 16.16: value x 65536 + 0.5
// truncated toward zero; outside the 32-bit range (or not a number) the most
// negative value.
int32_t real_as_fixed(float v);
char* format_float(float value, const char* format, char* out);
char* format_pascal_string(const unsigned char* text, char* out);
std::string format_wstring(const std::wstring& text);
bool string_to_float(float& value, const char* text);

} // namespace Zantiq::Orvella::BrushDef
