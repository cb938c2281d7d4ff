// The text codecs of the brush definition's values: numbers, colours, flags,
// strings, four-character codes, opaque bytes, and the enumerations and flag
// sets named by tables. A reader changes its field only when the whole text
// is valid; a success clears `last_error`, a failure stores its number.
#include "brushdef/brush_definition.h"
#include "brushdef/value_text.h"

#include "platform/strings/string_conversions.h"

#include <cstdio>
#include <cstring>
#include <span>

namespace Zantiq::Orvella::BrushDef {

namespace {

// One entry of an enumeration's table. Searches run from the front in both directions, so if a
// value or a name appeared twice, the earlier entry would win.
struct NamedValue {
    int value;
    const char* name;
};

// One entry of a flag table. The order of the entries is the order in which the names are written,
// whatever the bit values.
struct FlagName {
    uint32_t bit;
    const char* name;
};

// The characters a flag name may hold, tested as ASCII ranges so that the locale has no influence.
// A name added to a flag table must keep to them, or getid would stop inside it and the written
// text could not be read back.
bool token_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Flag-list grammar: names joined by "|"; an empty text is no flag. A name
// that the table lacks sets `error` to unknown_error and is skipped; any
// other text is refused as malformed.
bool read_flag_list(const char* text, std::span<const FlagName> names, uint32_t& out,
                    int& error, int unknown_error, int malformed_error) {
    // The bits gather in a local, so a malformed text leaves `out` as it was even when valid names
    // came before the fault.
    uint32_t bits = 0;
    const char* p = text;
    while (*p) {
        // getid writes at most 63 characters and a terminator, which is what this buffer holds. A
        // longer name arrives cut short and matches no entry, as the table names are all shorter
        // than that.
        char token[64];
        if (!BrushDefinition::getid(&p, token)) {
            error = malformed_error;
            return false;
        }
        bool known = false;
        for (const FlagName& f : names)
            if (std::strcmp(token, f.name) == 0) {
                bits |= f.bit;
                known = true;
                break;
            }
        // A name from a later version is noted and passed over, so the
        // names this version knows still count.
        if (!known) error = unknown_error;
        // A bar must be followed by another name or by the end of the text. "Grain|" is therefore
        // accepted and "Grain||SizeInvert" refused; a leading bar is refused by getid at the top
        // of the loop.
        if (*p == '|') {
            ++p;
            if (!token_char(*p) && *p) {
                error = malformed_error;
                return false;
            }
        } else if (*p) {
            error = malformed_error;
            return false;
        }
    }
    out = bits;
    return true;
}

char* write_flag_list(uint32_t value, std::span<const FlagName> names, char* out) {
    // test_append_mask appends to what is already there, so the text must start out empty. Bits
    // that the table doesn't name leave no trace in the result, and the caller's buffer must have
    // room for the joined names.
    out[0] = 0;
    for (const FlagName& f : names)
        BrushDefinition::test_append_mask(out, int(f.bit), int(value), f.name);
    return out;
}

bool read_enum(const char* text, std::span<const NamedValue> names, int& out) {
    // The match is exact and case-sensitive over the whole text. `out` keeps its value when
    // nothing matches.
    for (const NamedValue& n : names)
        if (std::strcmp(text, n.name) == 0) {
            out = n.value;
            return true;
        }
    return false;
}

char* write_enum(int value, std::span<const NamedValue> names, const char* otherwise, char* out) {
    // A value without an entry is written as `otherwise`, so the caller decides how an unnamed
    // value looks in the document.
    for (const NamedValue& n : names)
        if (n.value == value) return std::strcpy(out, n.name);
    return std::strcpy(out, otherwise);
}

// The table names all 32 bits from the highest down, so a value of 0xC0000000 is written
// "SpacingSize|MinSpacing".
constexpr FlagName kBrushControlFlags[] = {
    {0x80000000u, "SpacingSize"},      {0x40000000, "MinSpacing"},
    {0x20000000, "BristlesNo"},        {0x10000000, "DabLocPlacement"},
    {0x08000000, "CloneLocVar"},       {0x04000000, "CloneLocTime"},
    {0x02000000, "RandBrushGrain"},    {0x01000000, "RandCloneSrc"},
    {0x00800000, "BristleThickness"},  {0x00400000, "BristleClumpiness"},
    {0x00200000, "BristleHairScale"},  {0x00100000, "BristleScaleSize"},
    {0x00080000, "RakeContactAngle"},  {0x00040000, "RakeBrushScale"},
    {0x00020000, "RakeTurnAmount"},    {0x00010000, "RakeSpreadBristle"},
    {0x00008000, "RakeSoftenBrEdge"},  {0x00004000, "Resaturation"},
    {0x00002000, "Bleed"},             {0x00001000, "Dryout"},
    {0x00000800, "Diffusion"},         {0x00000400, "WetFringe"},
    {0x00000200, "HCVar"},             {0x00000100, "SCVar"},
    {0x00000080, "VCVar"},             {0x00000040, "UseCloneColor"},
    {0x00000020, "NozzleScale"},       {0x00000010, "UseBrushGrid"},
    {0x00000008, "AddToMask"},         {0x00000004, "CloneType"},
    {0x00000002, "UseCloneSel"},       {0x00000001, "CopyCloneSel"},
};

// The low eight bits have no name here and are dropped on writing. The names are document text,
// matched letter by letter, "AitbrushFlow" included: respelling one would make it unknown in
// documents already written.
constexpr FlagName kBrushControlFlags2[] = {
    {0x80000000u, "Size"},          {0x40000000, "PlusMinusSize"},
    {0x20000000, "SizeStep"},       {0x10000000, "Squeeze"},
    {0x08000000, "Angle"},          {0x04000000, "AngRng"},
    {0x02000000, "AngStep"},        {0x01000000, "4PointCloning"},
    {0x00800000, "BrushLoading"},   {0x00400000, "Damping"},
    {0x00200000, "ContinuousTimeDeposition"}, {0x00100000, "Source"},
    {0x00080000, "MinSize"},        {0x00040000, "Feature"},
    {0x00020000, "ImpastoDrawTo"},  {0x00010000, "ImpastoDrawMethod"},
    {0x00008000, "ImpastoInvert"},  {0x00004000, "ImpastoNegativeDepth"},
    {0x00002000, "ImpastoDepth"},   {0x00001000, "ImpastoSmoothing"},
    {0x00000800, "ImpastoPlow"},    {0x00000400, "AirbrushSpread"},
    {0x00000200, "AitbrushFlow"},   {0x00000100, "AirbrushMinFlow"},
};

constexpr FlagName kCloneFlags[] = {
    {0x01, "CloneObeySourceSelection"},
    {0x02, "CloneCopySourceSelection"},
    {0x04, "Clone4PtTiling"},
};

constexpr NamedValue kCloneTypes[] = {
    {0, "NoOffsetClone0"},   {1, "NormalClone1"},           {2, "RotateScaleClone2"},
    {3, "ScaleClone2"},      {4, "RotateClone2"},           {5, "RotateMirrorClone2"},
    {6, "RotateScaleShearClone3"}, {7, "BilinearClone4"},   {8, "PerspectiveClone4"},
};

// The sources start at 1. A field holding 0 has no entry and is written "None" by format_animator,
// which reads back as 1.
constexpr NamedValue kAnimators[] = {
    {1, "None"},  {2, "Velocity"}, {3, "Angle"},    {4, "Pressure"}, {5, "Wheel"},  {6, "Tilt"},
    {7, "Bearing"}, {8, "Rotation"}, {9, "Clone"}, {10, "Random"},  {11, "Sequential"},
};

constexpr NamedValue kColorVariabilityTypes[] = {
    {0, "HSV"}, {1, "RGB"}, {2, "Gradient"}, {3, "ColorSet"},
};

// The numbers have gaps, such as 7 and 12, so the value has to be looked up and can't serve as an
// index. Type 5 has an empty name: it is written as an empty text, and an empty text reads as 5.
constexpr NamedValue kDabTypes[] = {
    {0, "Circular"}, {1, "ComputedElliptic"}, {2, "SinglePixel"}, {3, "StaticBristle"},
    {4, "Captured"}, {5, ""}, {6, "Eraser"}, {8, "CamelHair"}, {9, "Flat"},
    {10, "PaletteKnife"}, {11, "BristleSpray"}, {13, "Airbrush"}, {14, "PixelAirbrush"},
    {15, "LineAirbrush"}, {16, "Projection"}, {18, "Rendered"}, {20, "LiquidInkCamelHair"},
    {21, "LiquidInkFlat"}, {22, "LiquidInkPaletteKnife"}, {23, "LiquidInkBristleSpray"},
    {24, "LiquidInkAirbrush"}, {26, "WaterColorCamelHair"}, {27, "WaterColorFlat"},
    {28, "WaterColorPaletteKnife"}, {29, "WaterColorBristleSpray"}, {30, "WaterColorAirbrush"},
    {32, "BlendCamelHair"}, {33, "BlendFlat"}, {34, "DigitalOilTool"}, {36, "OrbitParticles"},
    {37, "FlowParticles"}, {38, "SpringParticles"}, {40, "LiquidInkOrbitParticles"},
    {41, "LiquidInkFlowParticles"}, {42, "LiquidInkSpringParticles"},
    {44, "WaterColorOrbitParticles"}, {45, "WaterColorFlowParticles"},
    {46, "WaterColorSpringParticles"}, {48, "ThickOrbitParticles"}, {49, "ThickFlowParticles"},
    {50, "ThickSpringParticles"}, {52, "ThickCamelHair"},
};

constexpr FlagName kDabFlags[] = {
    {0x01, "SinglePixel"}, {0x02, "NewFormat"}, {0x04, "PenPicture"}, {0x08, "PenSpeckle"},
    {0x10, "PenStructuredClone"}, {0x20, "SaveRestoreDamping"}, {0x40, "SaveRestoreMouseParams"},
};

constexpr NamedValue kBrushSources[] = {
    {0, "Color"}, {1, "Gradient"}, {2, "GradientRepeat"},
    {3, "Pattern"}, {4, "PatternWithMask"}, {5, "PatternOpacity"},
};

// These four take 0 to 3. Plug-in stroke types lie from 10 up and are handled by
// string_to_stroke_type itself.
constexpr NamedValue kStrokeTypes[] = {{0, "Single"}, {1, "Multi"}, {2, "Rake"}, {3, "ImageHose"}};

// The index is the method's number, so an entry can't be moved or inserted without renumbering
// those after it. Index 0 is null and must not reach strcmp or strcpy; its users start at 1.
constexpr const char* kMethodNames[47] = {
    nullptr, "FlatOverwrite", "Opacity", "Subtractive", "GrainFlatOpacity", "GrainPenOpacity",
    "GrainPenSubtractive", "GrainThresholdOverwrite", "GrainBandpassOpacity",
    "GrainBandpassSubtractive", "BandpassSubtractive", "CloneOpacity", "GrainCloneOpacity",
    "CloneFlatOverwrite", "GrainCloneBandpassOpacity", "Eraser", "MaskColorize", "Drop",
    "CloneDrop", "RemoveDensity", "IncreaseDensity", "GrainThresholdSubtractive",
    "GrainWetSubtractive", "WetRemoveDensity", "WetDiffuseSubtractive", "WetLBMBuildup",
    "WetLBMCover", "WetLBMReplace", "WetLBMAddDriedBuildup", "WetLBMAddDriedCover", "WetLBMOil",
    "GrainDrop", "HardDrop", "HardGrainDrop", "Frisket", "FlatFrisket",
    "GrainBandpassOpacityMask", "GrainThresholdOverwriteMask", "GrainPenOpacityMask", "Linoleum",
    "GrainColorize", "GrainDigitalWetSubtractive", "DigitalWetRemoveDensity",
    "DigitalWetDiffuseSubtractive", "GrainMarkerSubtractive", "GrainMarkerOpacity", "AlphaBlend",
};

constexpr NamedValue kLiquidInkTypes[] = {
    {1, "InkPlusColor"}, {2, "InkOnly"}, {3, "ColorOnly"}, {4, "SoftenInkPlusColor"},
    {5, "SoftenInkOnly"}, {6, "SoftenColorOnly"}, {7, "Resist"}, {8, "Erase"},
    {9, "PresoftenedInkPlusColor"},
};

// The entries are not in bit order: 0x200060 is written
// "FullEdge|MultiColorBrush|TwoDimensionalWell". Bit 0x100000 has no name and is left out of the
// text.
constexpr FlagName kBehaviorFlags[] = {
    {0x00000001, "Grain"},             {0x00000002, "BristleModel"},
    {0x00000004, "RandomGrainLookup"}, {0x00000008, "SizeInvert"},
    {0x00000010, "RandomCloneLookup"}, {0x00000020, "FullEdge"},
    {0x00200000, "MultiColorBrush"},   {0x00000040, "TwoDimensionalWell"},
    {0x00000080, "JitterInvert"},      {0x00000100, "OpacityInvert"},
    {0x00000200, "GrainInvert"},       {0x00000400, "ColorInvert"},
    {0x00000800, "AngleInvert"},       {0x00001000, "ResaturationInvert"},
    {0x00002000, "BleedInvert"},       {0x00004000, "FeatureSizeInvert"},
    {0x00008000, "FlowInvert"},        {0x00010000, "DepthInvert"},
    {0x00020000, "Rank1Invert"},       {0x00040000, "Rank2Invert"},
    {0x00080000, "Rank3Invert"},       {0x00400000, "DeformableBrush"},
};

constexpr FlagName kPenControlFlags[] = {
    {0x0200, "PluginFloater"}, {0x0100, "PluginBrush"}, {0x0002, "SaveColors"}, {0x0001, "CurrentVariant"},
};

// The numbers start at 1; string_to_profile handles 0, the absence of a profile, before it comes
// to this table.
constexpr NamedValue kProfiles[] = {
    {1, "Cusp"}, {2, "Cubic"}, {3, "Linear"}, {4, "Rounded"}, {5, "WaterColor"},
    {6, "Trapezoid"}, {7, "Pencil"}, {8, "SoftRound"}, {9, "PointedRake"}, {10, "FlatRake"},
    {11, "Flat"}, {12, "Chisel"}, {13, "Wedge"},
};

constexpr NamedValue kZDrawingTypes[] = {
    {0, "Default"}, {1, "Pen"}, {2, "PenLimit"}, {3, "PenGrain"}, {4, "PenOriginalLum"}, {5, "PenWeaving"},
};

constexpr FlagName kZDrawingMask[] = {
    {0x0008, "Subtract"}, {0x0004, "Invert"}, {0x0002, "DrawDepth"}, {0x0001, "DrawColor"},
};

constexpr NamedValue kSpringGeometries[] = {{0, "Nucleus"}, {1, "Chain"}, {2, "Geometric"}};

// "Plugin-" followed by decimal digits (none: 0) up to 100, and nothing else.
enum class PluginNumber { kNotPlugin, kOk, kMalformed, kTooLarge };
// Sets `n` only for kOk. "Plugin-7" gives 7 and "Plugin-" gives 0; "Plugin-101" is too large,
// while "Plugin-101x" and "Plugin--5" are malformed.
PluginNumber read_plugin_number(const char* text, int& n) {
    if (std::strncmp(text, "Plugin-", 7) != 0) return PluginNumber::kNotPlugin;
    const char* p = text + 7;
    long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        // Checking after each digit keeps the number small: at most 100 goes into the next step,
        // which gives 1009 at most, so a long run of digits can't overflow.
        if (v > 100) {
            // Keep scanning only to tell a long number from trailing text.
            while (*p >= '0' && *p <= '9') ++p;
            return *p ? PluginNumber::kMalformed : PluginNumber::kTooLarge;
        }
        ++p;
    }
    if (*p) return PluginNumber::kMalformed;
    n = int(v);
    return PluginNumber::kOk;
}

} // namespace

// ---- reporting ---------------------------------------------------------------

namespace {
// Returns true so that a reader can end with `return succeed(...)`; fail is its counterpart. Going
// through the two keeps the result and last_error in step.
bool succeed(int32_t& last_error) {
    last_error = kBrushErrorNone;
    return true;
}
bool fail(int32_t& last_error, int number) {
    last_error = number;
    return false;
}

// The failure numbers of a plug-in form's text: not that form at all, not
// digits after it, a number past 100.
struct PluginErrors {
    // The callers fill these by position, so the order counts: {23, 21, 22} means 23 for another
    // form, 21 for malformed and 22 for too large.
    int not_plugin, malformed, too_large;
};

// Reads the plug-in form "Plugin-N" into the field as N + base.
bool read_plugin_field(int16_t& field, const char* text, int base, PluginErrors errors,
                       int32_t& last_error) {
    int n = 0;
    switch (read_plugin_number(text, n)) {
    case PluginNumber::kNotPlugin:
        return fail(last_error, errors.not_plugin);
    case PluginNumber::kMalformed:
        return fail(last_error, errors.malformed);
    case PluginNumber::kTooLarge:
        return fail(last_error, errors.too_large);
    case PluginNumber::kOk:
        break;
    }
    // The base sets plug-in numbers apart from the built-in ones: with base 10, "Plugin-3" is
    // stored as 13. N is 100 at most, so the sum fits the field for the bases used here.
    field = int16_t(n + base);
    return succeed(last_error);
}
} // namespace

// ---- numbers, colours, flags, strings ------------------------------------------

bool BrushDefinition::string_to_short(int16_t& field, const char* text) {
    const char* p = text;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // An empty text and a lone minus sign both end up here. No plus sign or space is accepted
    // either.
    if (!*p) return fail(last_error, 53);
    long v = 0;
    bool too_large = false;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return fail(last_error, 53);
        // Once the number is too large it stops growing, but the scan goes on so that a bad
        // character still decides the error: "99999" fails with 52, "99999x" with 53.
        if (!too_large) {
            v = v * 10 + (*p - '0');
            // The limit is 32768, not 32767, because the sign is applied later and -32768 is
            // valid. The check after the loop then refuses a positive 32768.
            if (v > 32768) too_large = true;
        }
    }
    if (negative) v = -v;
    if (too_large || v > 32767 || v < -32768) return fail(last_error, 52);
    field = int16_t(v);
    return succeed(last_error);
}

bool BrushDefinition::string_to_float(float& field, const char* text, bool degrees) {
    float v = 0.0f;
    switch (parse_real(text, v)) {
    case RealParse::kMalformed: return fail(last_error, 51);
    case RealParse::kOutOfRange: return fail(last_error, 50);
    case RealParse::kOk: break;
    }
    // The factor is pi / 180: a document's 180 is stored as about 3.14159 radians. parse_real has
    // already judged the range, on the number as written.
    if (degrees) v *= 0.017453292f;
    field = v;
    return succeed(last_error);
}

bool BrushDefinition::string_to_color(uint32_t& field, const char* text) {
    const char* p = text;
    uint32_t rgb = 0;
    // The form is "(r,g,b)" without spaces. On an empty text this test reads the terminator and
    // returns, so the advanced pointer is not used.
    if (*p++ != '(') return fail(last_error, 49);
    for (int i = 0; i < 3; ++i) {
        int v = 0, digits = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + (*p++ - '0');
            ++digits;
            // Testing inside the digit loop refuses 256 and above at once and keeps a long run of
            // digits from overflowing `v`.
            if (v > 255) return fail(last_error, 49);
        }
        if (digits == 0) return fail(last_error, 49);
        if (*p++ != (i < 2 ? ',' : ')')) return fail(last_error, 49);
        // The first number ends up in the highest of the three bytes: "(255,128,0)" becomes
        // 0xFF8000.
        rgb = rgb * 256 + uint32_t(v);
    }
    if (*p) return fail(last_error, 49);
    field = rgb;
    return succeed(last_error);
}

char* BrushDefinition::format_color(uint32_t value, char* out) {
    // The longest text, "(255,255,255)", takes 13 characters and a terminator, which fits the 16
    // bytes that `out` must provide. The top byte of the value is not written.
    std::snprintf(out, 16, "(%u,%u,%u)", (value >> 16) & 255u, (value >> 8) & 255u, value & 255u);
    return out;
}

bool BrushDefinition::string_to_bool(uint8_t& field, const char* text) {
    bool v = false;
    // The bool local selects the other overload, which does the comparison and sets last_error.
    // The byte is written only on success, as exactly 1 or 0.
    if (!string_to_bool(v, text)) return false;
    field = v ? 1 : 0;
    return true;
}

bool BrushDefinition::string_to_bool(bool& field, const char* text) {
    // Only these two spellings count, in this case; "true" and "1" are refused and leave the field
    // alone.
    if (std::strcmp(text, "True") == 0) field = true;
    else if (std::strcmp(text, "False") == 0) field = false;
    else return fail(last_error, kBrushErrorFlag);
    return succeed(last_error);
}

bool BrushDefinition::string_to_wstring(std::wstring& field, const char* text) {
    field = utf8_to_w(text);
    return succeed(last_error);
}

char* BrushDefinition::format_wide_string(const wchar_t* text, char* out) {
    const std::string s = w_to_utf8(text);
    // The extra byte copies the terminator. The caller's buffer must be sized for UTF-8, which can
    // take several bytes for one wide character.
    std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// ---- four-character codes and opaque bytes --------------------------------------

bool BrushDefinition::string_to_res_type(int32_t& field, const char* text) {
    // The writer puts a backslash before a double quote, an apostrophe and a
    // backslash; the reader takes them off again, so every code reads back.
    uint32_t code = 0;
    const char* p = text;
    // Exactly four characters are read, an escaped one counting once. A text that ends early meets
    // the terminator, which is below 32, and fails with 43 before the pointer can pass the end.
    for (int i = 0; i < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            const unsigned char next = static_cast<unsigned char>(p[1]);
            if (next != '"' && next != '\'' && next != '\\') return fail(last_error, 43);
            c = next;
            ++p;
        }
        if (c < 32 || c > 126) return fail(last_error, 43);
        // The first character ends up in the highest byte, so "ABCD" is 0x41424344.
        // format_res_type starts its shift at 24 to write them in the same order.
        code = (code << 8) | c;
        ++p;
    }
    // A different number tells a code with text after it (44) from one with a missing or invalid
    // character (43).
    if (*p) return fail(last_error, 44);
    field = int32_t(code);
    return succeed(last_error);
}

char* BrushDefinition::format_res_type(int32_t value, char* out) {
    char* p = out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        unsigned char c = static_cast<unsigned char>(uint32_t(value) >> shift);
        // A byte outside printable ASCII is written as a space, which the reader accepts, so a
        // code of 0 becomes four spaces. With every character escaped the text takes 8 bytes and a
        // terminator.
        if (c < 32 || c > 126) c = ' ';
        if (c == '"' || c == '\'' || c == '\\') *p++ = '\\';
        *p++ = char(c);
    }
    *p = 0;
    return out;
}

bool BrushDefinition::string_to_hex_data(unsigned char* field, int16_t length, const char* text) {
    // Lower-case digits are refused; format_hex_data writes upper case.
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    unsigned char bytes[256];
    // The length is checked before anything is decoded, because the local buffer holds 256 bytes.
    // Decoding into it first keeps the field whole if a later digit is bad.
    if (length < 0 || length > int16_t(sizeof bytes)) return fail(last_error, 41);
    for (int i = 0; i < length; ++i) {
        const int hi = digit(text[2 * i]);
        // The second digit is looked at only if the first was valid. When the text ends at the
        // first, the character after it lies beyond the terminator.
        const int lo = hi < 0 ? -1 : digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return fail(last_error, 41);
        bytes[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    // Two characters per byte have been used up, so anything left makes the text too long. For a
    // length of 2, "0AFF" gives 10 and 255, while "0AFF0" fails with 42.
    if (text[2 * length]) return fail(last_error, 42);
    std::memcpy(field, bytes, size_t(length));
    return succeed(last_error);
}

char* BrushDefinition::format_hex_data(const unsigned char* data, int16_t length, char* out) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < length; ++i) {
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
    // A length of zero or less gives an empty text, the terminator going to the first byte.
    // Otherwise `out` needs twice the length plus one.
    out[2 * (length > 0 ? length : 0)] = 0;
    return out;
}

// ---- flag sets -----------------------------------------------------------------

namespace {
// Shared by the flag-set readers below. The result replaces the whole field and is not merged with
// the old bits. True doesn't mean that last_error is clear: "CloneObeySourceSelection|Other" read
// as clone flags stores 1 and returns true with last_error 39.
template <class Field>
bool flag_codec(Field& field, const char* text, std::span<const FlagName> names, int32_t& last_error,
                int unknown_error, int malformed_error) {
    uint32_t bits = 0;
    int error = 0;
    if (!read_flag_list(text, names, bits, error, unknown_error, malformed_error))
        return fail(last_error, error);
    // The cast narrows to the field's type, so a table used with a small field must keep its bits
    // within it, as the clone flags do in a uint8_t.
    field = Field(bits);
    if (error != 0) {
        last_error = error; // an unknown name: read, but noted
        return true;
    }
    return succeed(last_error);
}

// Shared by the enumeration readers: an unknown name fails with the caller's number and leaves the
// field as it was, unlike an unknown name in a flag list.
template <class Field>
bool enum_codec(Field& field, const char* text, std::span<const NamedValue> names, int32_t& last_error,
                int error) {
    int v = 0;
    if (!read_enum(text, names, v)) return fail(last_error, error);
    field = Field(v);
    return succeed(last_error);
}
} // namespace

bool BrushDefinition::string_to_brush_control_flags(int32_t& field, const char* text) {
    // The two numbers are for an unknown name and for a malformed list, in that order, here and in
    // the other flag readers. The pairs differ by kind of field, so last_error also tells which
    // kind was being read.
    return flag_codec(field, text, kBrushControlFlags, last_error, 45, 46);
}
char* BrushDefinition::format_brush_control_flags(int32_t value, char* out) {
    return write_flag_list(uint32_t(value), kBrushControlFlags, out);
}
bool BrushDefinition::string_to_brush_control_flags2(int32_t& field, const char* text) {
    return flag_codec(field, text, kBrushControlFlags2, last_error, 47, 48);
}
char* BrushDefinition::format_brush_control_flags2(int32_t value, char* out) {
    return write_flag_list(uint32_t(value), kBrushControlFlags2, out);
}
bool BrushDefinition::string_to_clone_flags(uint8_t& field, const char* text) {
    return flag_codec(field, text, kCloneFlags, last_error, 39, 40);
}
char* BrushDefinition::format_clone_flags(uint8_t value, char* out) {
    return write_flag_list(value, kCloneFlags, out);
}
bool BrushDefinition::string_to_dab_flags(int32_t& field, const char* text) {
    return flag_codec(field, text, kDabFlags, last_error, 18, 19);
}
char* BrushDefinition::format_dab_flags(int32_t value, char* out) {
    return write_flag_list(uint32_t(value), kDabFlags, out);
}
bool BrushDefinition::string_to_behavior_flags(int32_t& field, const char* text) {
    return flag_codec(field, text, kBehaviorFlags, last_error, 28, 29);
}
char* BrushDefinition::format_behavior_flags(int32_t value, char* out) {
    return write_flag_list(uint32_t(value), kBehaviorFlags, out);
}
bool BrushDefinition::string_to_pen_control_flags(int32_t& field, const char* text) {
    return flag_codec(field, text, kPenControlFlags, last_error, 30, 31);
}
char* BrushDefinition::format_pen_control_flags(int32_t value, char* out) {
    return write_flag_list(uint32_t(value), kPenControlFlags, out);
}
bool BrushDefinition::string_to_z_drawing_mask(int16_t& field, const char* text) {
    return flag_codec(field, text, kZDrawingMask, last_error, 34, 35);
}
char* BrushDefinition::format_z_drawing_mask(int16_t value, char* out) {
    // Going through uint16_t keeps a negative mask from being sign-extended into the upper half of
    // the 32 bits.
    return write_flag_list(uint16_t(value), kZDrawingMask, out);
}

// ---- enumerations ----------------------------------------------------------------

bool BrushDefinition::string_to_clone_type(uint8_t& field, const char* text) {
    return enum_codec(field, text, kCloneTypes, last_error, 38);
}
char* BrushDefinition::format_clone_type(uint8_t value, char* out) {
    return write_enum(value, kCloneTypes, "", out);
}
bool BrushDefinition::string_to_animator(int8_t& field, const char* text) {
    return enum_codec(field, text, kAnimators, last_error, 37);
}
char* BrushDefinition::format_animator(int8_t value, char* out) {
    return write_enum(value, kAnimators, "None", out);
}
bool BrushDefinition::string_to_color_variability_type(int16_t& field, const char* text) {
    return enum_codec(field, text, kColorVariabilityTypes, last_error, 36);
}
char* BrushDefinition::format_color_variability_type(int16_t value, char* out) {
    return write_enum(value, kColorVariabilityTypes, "", out);
}
bool BrushDefinition::string_to_dab_type(int32_t& field, const char* text) {
    return enum_codec(field, text, kDabTypes, last_error, 17);
}
char* BrushDefinition::format_dab_type(int32_t value, char* out) {
    return write_enum(value, kDabTypes, "", out);
}
bool BrushDefinition::string_to_brush_source(int16_t& field, const char* text) {
    return enum_codec(field, text, kBrushSources, last_error, 20);
}
char* BrushDefinition::format_brush_source(int16_t value, char* out) {
    return write_enum(value, kBrushSources, "", out);
}
bool BrushDefinition::string_to_liquid_ink_type(int16_t& field, const char* text) {
    return enum_codec(field, text, kLiquidInkTypes, last_error, 27);
}
char* BrushDefinition::format_liquid_ink_type(int16_t value, char* out) {
    return write_enum(value, kLiquidInkTypes, "", out);
}
bool BrushDefinition::string_to_profile(int32_t& field, const char* text) {
    // No profile (0) is written as the empty text and read back as such, so
    // that a brush without one keeps its document readable.
    if (*text == 0) {
        field = 0;
        return succeed(last_error);
    }
    return enum_codec(field, text, kProfiles, last_error, 32);
}
char* BrushDefinition::format_profile(int32_t value, char* out) {
    // Value 0 has no entry, so the fallback gives the empty text that string_to_profile takes back
    // as 0.
    return write_enum(value, kProfiles, "", out);
}
bool BrushDefinition::string_to_z_drawing_type(int16_t& field, const char* text) {
    return enum_codec(field, text, kZDrawingTypes, last_error, 33);
}
char* BrushDefinition::format_z_drawing_type(int16_t value, char* out) {
    return write_enum(value, kZDrawingTypes, "", out);
}
bool BrushDefinition::string_to_spring_geometry(int16_t& field, const char* text) {
    return enum_codec(field, text, kSpringGeometries, last_error, kBrushErrorSpringGeometry);
}
char* BrushDefinition::format_spring_geometry(int16_t value, char* out) {
    return write_enum(value, kSpringGeometries, "", out);
}

bool BrushDefinition::string_to_stroke_type(int16_t& field, const char* text) {
    int v = 0;
    // The built-in names are tried first; a miss here sets no error, as read_plugin_field reports
    // the final outcome. "Rake" gives 2 and "Plugin-3" gives 13.
    if (read_enum(text, kStrokeTypes, v)) {
        field = int16_t(v);
        return succeed(last_error);
    }
    return read_plugin_field(field, text, 10, {23, 21, 22}, last_error);
}

char* BrushDefinition::format_stroke_type(int16_t value, char* out) {
    if (value >= 0 && value <= 3) return write_enum(value, kStrokeTypes, "", out);
    // The inverse of the base of 10 used in reading: 13 is written "Plugin-3".
    std::snprintf(out, 24, "Plugin-%d", int(value) - 10);
    return out;
}

bool BrushDefinition::string_to_pen_type(int16_t& field, const char* text) {
    // A method by name, or in its plug-in form "Plugin-" and v - 100.
    const bool legacy_form = std::strncmp(text, "Plugin--", 8) == 0;
    char legacy[24];
    for (int v = 1; v <= 46; ++v) {
        // The built-in methods 1 to 46 come out as -99 to -54 here, hence the double hyphen:
        // "Plugin--98" is method 2, the same as "Opacity". The text is built only when the prefix
        // calls for it; otherwise the names are compared.
        if (legacy_form) std::snprintf(legacy, sizeof legacy, "Plugin-%d", v - 100);
        if (std::strcmp(text, legacy_form ? legacy : kMethodNames[v]) == 0) {
            field = int16_t(v);
            return succeed(last_error);
        }
    }
    // No method (0) is written "Plugin--100"; it reads back as none.
    if (std::strcmp(text, "Plugin--100") == 0) {
        field = 0;
        return succeed(last_error);
    }
    // This comes last because read_plugin_number refuses a second hyphen as malformed, so the
    // forms above must be recognised before it. "Plugin-5" is stored as 105.
    return read_plugin_field(field, text, 100, {26, 24, 25}, last_error);
}

char* BrushDefinition::format_pen_type(int16_t value, char* out) {
    // The bounds match the filled entries of kMethodNames. Anything else takes the numeric form: 0
    // is written "Plugin--100" and 105 "Plugin-5".
    if (value >= 1 && value <= 46) return std::strcpy(out, kMethodNames[value]);
    return format_legacy_plugin_pen_type(value, out);
}

char* BrushDefinition::format_legacy_plugin_pen_type(int16_t value, char* out) {
    // For 1 to 46 this gives the second spelling of a built-in method, which string_to_pen_type
    // accepts as well as the name.
    std::snprintf(out, 24, "Plugin-%d", int(value) - 100);
    return out;
}

// ---- flag-list tokens -------------------------------------------------------------

bool BrushDefinition::getid(const char** cursor, char* out) {
    const char* p = *cursor;
    if (!token_char(*p)) return false;
    int n = 0;
    // The scan goes on past 63 characters without storing them, so the cursor ends up behind the
    // whole name and its tail isn't taken for another. `out` must hold 64 bytes. The cursor moves
    // only when a name was found.
    for (; token_char(*p); ++p)
        if (n < 63) out[n++] = *p;
    out[n] = 0;
    *cursor = p;
    return true;
}

void BrushDefinition::test_append_mask(char* out, int mask, int value, const char* name) {
    if ((mask & value) == 0) return;
    // The bar goes in only when a name is already there, so the list has none at either end. `out`
    // must be a terminated string on entry, with room for the bar and the name.
    if (out[0]) std::strcat(out, "|");
    std::strcat(out, name);
}

} // namespace Zantiq::Orvella::BrushDef
