// The brush settings, declared once: one row per attribute of the brush
// definition document with its record field, codec, default and, where the
// setting has them, its script parameter, panel name and palette control
// with its script face. The document's attribute table, the script's simple
// parameters, the jitter panel, the defaults an old packed record is given,
// the brush settings' command names, palette actions and slider rows,
// and the script faces of their sliders and pop-ups are read from these rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Zantiq::Orvella::BrushDef {

struct BrushDefinitionPacked;
class BrushDefinition;

enum class BrushCodec : uint8_t {
    kFloat,        // number with the row's printf format
    kAngle,        // radians, written and read in degrees
    kShort,
    kFlag,         // uint8 flag
    kAudioFlag,    // bool of an audio entry
    kColor,
    kCloneType,
    kCloneFlags,
    kAnimator,
    kColorVariabilityType,
    kResType,
    kHex44,
    kBrushControlFlags,
    kBrushControlFlags2,
    kDabType,
    kDabFlags,
    kBrushSource,
    kStrokeType,
    kPenType,
    kLiquidInkType,
    kBehaviorFlags,
    kPenControlFlags,
    kProfile,
    kZDrawingType,
    kZDrawingMask,
    kSpringGeometry,
    kName65,       // length-prefixed string of 66 bytes
    kName31,       // length-prefixed string of 32 bytes
    kIgnored,      // accepted, nothing stored
    kEndElement,   // ends the reading of its element's attributes
};

// The script's simple parameter of a setting: number (-1: none), keyword and
// the range a replayed value must lie in. Its kind follows from the codec
// (brush_setting_parameter_kind).
struct BrushSettingParameter {
    int16_t number = -1;
    const char* keyword = nullptr;
    float minimum = 0.0f;
    float maximum = 1.0f;
};

// How a palette control reports a setting's new value: a slider its 16.16
// value, a pop-up its 16-bit choice, a check box its state.
enum class BrushControlKind : uint8_t { kNone, kSlider, kPopup, kCheckBox };

// How a slider's script line writes its 16.16 value: a number, a percentage
// or whole degrees.
enum class BrushSliderText : uint8_t { kReal, kPercent, kDegrees };

// The script face of a control that stores its value in the setting's field:
// the keyword of its line, the token parameter it records under, how a
// slider's text reads, the script list's title (a number of the string
// table, or its key when it has one), the range of its value (a slider's in
// 16.16, a pop-up's choices in its list, shown as radio buttons, maximum + 1
// of them, where radio is set) and the subsystem of its handler. The script
// vocabulary registers a handler for every face (a slider's takes a 32-bit
// value, a pop-up's a 16-bit one); the brush parameters attach its
// implementation to the row itself.
struct BrushScriptFace {
    const char* keyword = nullptr;
    int16_t token = -1;
    BrushSliderText text = BrushSliderText::kReal;
    int16_t title = 0;
    int32_t minimum = 0, maximum = 0;
    const char* title_key = nullptr;
    bool radio = false;
    int16_t subsystem = 19; // the script subsystem its handler belongs to (19: brush controls)
};

// The palette control of a setting: its command number and item name (the
// name custom palettes store), how it reports its value and, for a slider or
// pop-up that sets the setting, its script face. A slider's change and
// stuffing procedures belong to the panel that edits the value, which binds
// them to the command number at start-up. The category is the update
// category whose controls show the setting (0: its panel names its own),
// with its name (the name palettes store; the category name table takes it
// from here).
// Where the row says so, the brush controls' reset shows the field there (a
// slider's in 16.16, a pop-up's as its choice) and, with a predicate of the
// brush, enables them exactly when the predicate holds; the reset's own rows
// show the others.
struct BrushSettingControl {
    int16_t command = -1;
    const char* item = nullptr;
    BrushControlKind kind = BrushControlKind::kNone;
    BrushScriptFace script = {};
    int16_t category = 0;
    const char* category_name = nullptr;
    bool shown_on_reset = false;
    bool (BrushDefinition::*enabled)() const = nullptr;
};

// A row names its fields (the rows are written with designated initialisers);
// a field a row leaves out keeps the default given here.
struct BrushSetting {
    // ---- the document
    int16_t number = -1;           // bit of the reader's table of attributes seen; 186 ignored, -1 ends
    int8_t group = 0;              // group element number
    const char* name = nullptr;
    BrushCodec codec = BrushCodec::kIgnored;
    uint16_t offset = 0;           // of the field in BrushDefinitionPacked
    const char* format = nullptr;  // printf format of a written number
    float fallback = 0.0f;         // default of an optional attribute
    bool required = false;
    bool written = false;          // the writer puts it in the document
    // ---- an old packed record, which does not carry the setting, takes the
    // default when it is upgraded
    bool old_record_default = false;
    // ---- where the setting has them
    BrushSettingParameter parameter = {};
    const char* panel = nullptr; // data-source name of its jitter panel control
    BrushSettingControl control = {};
};

// A check box that sets one bit of a setting's flags (the expression inverts,
// the grain and clone randomness, the rake's soft edges, the impasto depth's
// sign): the setting's attribute number, the bit, its control's command and
// item name and, where the check box records and shows the bit itself, the
// script parameter it records under (-1: its panel records it), the update
// category that shows it and the keyword of its script line.
struct BrushFlagControl {
    int16_t setting = -1;
    int32_t bit = 0;
    int16_t command = -1;
    const char* item = nullptr;
    int16_t parameter = -1;
    int16_t category = 0;
    const char* keyword = nullptr;
};

// Every row, groups in document order, rows of a group in the writer's order
// (rows the writer leaves out follow their group's written rows).
std::span<const BrushSetting> brush_settings();
// The row of a script simple parameter, or null.
const BrushSetting* brush_setting_of_parameter(int16_t parameter);
// The row whose field is this member of the record (a float or a 16-bit
// field), or null: a panel that edits a field finds its setting by it.
const BrushSetting* brush_setting_of_field(float BrushDefinitionPacked::*field);
const BrushSetting* brush_setting_of_field(int16_t BrushDefinitionPacked::*field);
// The rows of a panel's sliders, found by the field each edits (its float
// `field`, or else its 16-bit `count`), in the sliders' order; null for a
// field of no row.
template <class Slider, std::size_t N>
std::array<const BrushSetting*, N> brush_settings_of_fields(const Slider (&sliders)[N]) {
    std::array<const BrushSetting*, N> rows{};
    for (std::size_t k = 0; k < N; ++k)
        rows[k] = sliders[k].field ? brush_setting_of_field(sliders[k].field) : brush_setting_of_field(sliders[k].count);
    return rows;
}
// The highest script parameter number of a row.
int16_t brush_settings_last_parameter();

// How many rows give a slider, and a slider or pop-up, a script face. The
// rows are counted against these when they compile, so that the script
// handlers made for the faces (one per face, at compile time) cover every
// row: a face added or dropped without its count fails to build.
inline constexpr std::size_t kBrushScriptSliderCount = 50;
inline constexpr std::size_t kBrushScriptControlCount = 72;

// The rows whose slider has a script face, in table order.
std::span<const BrushSetting* const, kBrushScriptSliderCount> brush_script_sliders();
// The rows whose slider or pop-up has a script face, in table order.
std::span<const BrushSetting* const, kBrushScriptControlCount> brush_script_controls();
// The place of a row among brush_script_controls(), or -1 for a row without
// a script face (or one not of the table).
int brush_script_control_place(const BrushSetting& row);

// The check boxes of single flag bits, by command number.
std::span<const BrushFlagControl> brush_flag_controls();
// The flag check box of a command number, or null.
const BrushFlagControl* brush_flag_control_of_command(int16_t command);

// Writes a row's default into its field of a record (rows whose codec has
// no default written are left alone).
void brush_setting_set_default(BrushDefinitionPacked& d, const BrushSetting& s);

// The kind of a row's script parameter: 'F' a number (the float and angle
// codecs), 'B' a flag (the flag codecs), 'S' a 16-bit value (the others).
char brush_setting_parameter_kind(const BrushSetting& s);

// The field of a row with a whole-number codec (16-bit values, the dab
// type, tips, expression sources, flags) as an integer; 0 for other codecs.
int32_t brush_setting_integer(const BrushDefinitionPacked& d, const BrushSetting& s);
// Stores an integer into such a field, cut to the field's width; a row with
// another codec is left alone.
void brush_setting_set_integer(BrushDefinitionPacked& d, const BrushSetting& s, int32_t value);

// The float field of a row in a record (the row's codec is kFloat or kAngle).
float& brush_setting_float(BrushDefinitionPacked& d, const BrushSetting& s);
float brush_setting_float(const BrushDefinitionPacked& d, const BrushSetting& s);

} // namespace Zantiq::Orvella::BrushDef
