// The brush value texts and the attribute value codecs: what each writes,
// what each reads back, and the error numbers of refused texts.
#include "brushdef/brush_definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushdef_codecs_test {

// The printf text is trimmed at both ends, but one digit stays after the point. "%7.1f" turns 100
// into two blanks and "100.0", which becomes "100.0"; "%5.3f" turns 1 into "1.000", which becomes
// "1.0".
TEST(BrushValueText, FormatFloatTrimsBlanksAndTrailingZeros) {
    struct Case {
        float value;
        const char* format;
        const char* text;
    };
    // The width in a format is only a minimum, so 1234.5678 with "%5.3f" runs to eight characters.
    // A small negative value keeps its sign after rounding: "-0.000" becomes "-0.0". With "%5.0f"
    // there is no point, and the zeros of "100" are part of the number and must stay.
    const Case cases[] = {
        {0.5f, "%5.3f", "0.5"},        {1.0f, "%5.3f", "1.0"},      {0.125f, "%5.3f", "0.125"},
        {1234.5678f, "%5.3f", "1234.568"}, {-0.0001f, "%5.3f", "-0.0"}, {12.5f, "%7.2f", "12.5"},
        {100.0f, "%7.1f", "100.0"},    {10.0f, "%5.2f", "10.0"},    {15.0f, "%5.1f", "15.0"},
        {100.0f, "%5.0f", "100"},      {12.25f, "%5.2f", "12.25"},  {180.0f, "%6.1f", "180.0"},
        {100.1f, "%7.2f", "100.1"},    {0.0f, "%5.1f", "0.0"},      {-0.25f, "%5.3f", "-0.25"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        EXPECT_STREQ(BrushDef::format_float(c.value, c.format, buffer), c.text) << c.value << " " << c.format;
    }
    // Eight bytes hold the longest text written here, "False" and its zero byte.
    char b[8];
    EXPECT_STREQ(BrushDef::format_bool(true, b), "True");
    EXPECT_STREQ(BrushDef::format_bool(false, b), "False");
    const unsigned char empty[] = {0};
    // The first byte is the length and no zero byte ends the text. The 'x' lies past the three
    // counted characters and must not reach the output.
    const unsigned char abc[] = {3, 'a', 'b', 'c', 'x'};
    EXPECT_STREQ(BrushDef::format_pascal_string(empty, b), "");
    EXPECT_STREQ(BrushDef::format_pascal_string(abc, b), "abc");
}

// A reader that dropped the exponent's sign would confuse "1e-3" with "1e3", so both directions
// are checked, along with the limits of the exponent and the shapes of text that are refused.
TEST(BrushValueText, RealsReadWithTheExponentsSign) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // The limit is on the exponent as well as on the result: "1e-36" is refused although a float
    // can hold it, and "99999e35" is refused although its exponent is in range, because the value
    // exceeds a float. A point alone is no number, yet ".e5" reads as zero. Blanks and a leading
    // plus are refused.
    const Case cases[] = {
        {"12", true, 12.0f},     {"-0.25", true, -0.25f}, {".5", true, 0.5f},       {"-.5", true, -0.5f},
        {"5.", true, 5.0f},      {"1.5e-2", true, 0.015f}, {"1e-3", true, 0.001f},
        // A positive exponent scales up.
        {"1e3", true, 1000.0f}, {"2E3", true, 2000.0f},   {"1e35", true, 1e35f},    {".e5", true, 0.0f},
        {"1e36", false, 0},      {"1e-36", false, 0},     {"99999e35", false, 0},   {"", false, 0},
        {".", false, 0},         {"-", false, 0},          {"e5", false, 0},         {"1e", false, 0},
        {"1e-", false, 0},       {"+1", false, 0},         {" 1", false, 0},         {"1.2.3", false, 0},
        {"--1", false, 0},       {"1,5", false, 0},        {"1e5e5", false, 0},      {"1-", false, 0},
    };
    for (const Case& c : cases) {
        // No case expects -7, so a write made before a refusal would show.
        float v = -7.0f;
        EXPECT_EQ(BrushDef::string_to_float(v, c.text), c.ok) << c.text;
        if (c.ok) EXPECT_FLOAT_EQ(v, c.value) << c.text;
        else EXPECT_EQ(v, -7.0f) << c.text << ": a refused text leaves the value";
    }
}

// These readers are members because they leave an error number in last_error, -1 meaning none. The
// number tells a value out of range from a malformed text, which the returned false alone cannot
// do.
TEST(BrushCodecs, NumbersColoursAndFlagsWithTheirErrors) {
    BrushDef::BrushDefinition d;
    int16_t s = 5;
    struct ShortCase {
        const char* text;
        int error; // -1: accepted
        int16_t value;
    };
    // Digits that overflow 16 bits give 52 and malformed text gives 53. "99999999999" exceeds 32
    // bits too, so a sum that wrapped while gathering digits could not pass as a small number.
    for (const ShortCase& c : {ShortCase{"-0", -1, 0}, {"32767", -1, 32767}, {"-32768", -1, -32768},
                               {"32768", 52, 0}, {"99999999999", 52, 0}, {"+1", 53, 0}, {" 1", 53, 0},
                               {"1-", 53, 0}, {"", 53, 0}, {"-", 53, 0}, {"1.0", 53, 0}}) {
        // Field and error are set anew for each case. No case expects 99, so an error number left
        // from before cannot pass for the result of this call.
        s = 5;
        d.error(99);
        EXPECT_EQ(d.string_to_short(s, c.text), c.error < 0) << c.text;
        EXPECT_EQ(d.last_error, c.error) << c.text;
        EXPECT_EQ(s, c.error < 0 ? c.value : 5) << c.text;
    }

    float f = 0;
    // The third argument marks the text as degrees to be stored in radians, so 180 becomes pi.
    EXPECT_TRUE(d.string_to_float(f, "180", true));
    EXPECT_FLOAT_EQ(f, 3.1415927f);
    // An exponent out of range gives 50, while the second point in "1..2" below gives 51.
    EXPECT_FALSE(d.string_to_float(f, "1e36"));
    EXPECT_EQ(d.last_error, 50);
    EXPECT_FALSE(d.string_to_float(f, "1..2"));
    EXPECT_EQ(d.last_error, 51);
    EXPECT_TRUE(d.string_to_float(f, "2.5"));
    EXPECT_EQ(d.last_error, -1) << "a success clears the last error";

    uint32_t rgb = 7;
    // Red goes to bits 16 to 23, green to bits 8 to 15 and blue to the lowest byte: 255, 0 and 128
    // give FF, 00 and 80. The text needs its brackets, exactly three numbers up to 255, and no
    // blanks.
    EXPECT_TRUE(d.string_to_color(rgb, "(255,0,128)"));
    EXPECT_EQ(rgb, 0x00FF0080u);
    for (const char* bad : {"(256,0,0)", "( 1,2,3)", "(1,2,3) ", "(1,2)", "(1,2,3,4)", "(,1,2)", "1,2,3"}) {
        rgb = 7;
        EXPECT_FALSE(d.string_to_color(rgb, bad)) << bad;
        EXPECT_EQ(d.last_error, 49) << bad;
        EXPECT_EQ(rgb, 7u) << bad;
    }
    char out[32];
    EXPECT_STREQ(BrushDef::BrushDefinition::format_color(0x00FF0080, out), "(255,0,128)");

    bool b = true;
    // Starting at 2, neither false nor true, shows whether the byte was written at all. The names
    // must match in case, so "true" is refused above, and "1" is no flag either.
    uint8_t flag = 2;
    EXPECT_FALSE(d.string_to_bool(b, "true"));
    EXPECT_EQ(d.last_error, 5);
    EXPECT_TRUE(b);
    EXPECT_FALSE(d.string_to_bool(flag, "1"));
    EXPECT_EQ(flag, 2) << "a refused flag leaves the field";
    EXPECT_TRUE(d.string_to_bool(flag, "True"));
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(d.string_to_bool(b, "False"));
    EXPECT_FALSE(b);
}

TEST(BrushCodecs, FlagListsReadNamesAndRefuseWhatIsMalformed) {
    BrushDef::BrushDefinition d;
    int32_t v = 0;
    // An empty list is valid and means no flags.
    EXPECT_TRUE(d.string_to_brush_control_flags(v, ""));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(d.string_to_brush_control_flags(v, "SpacingSize|Bleed"));
    // SpacingSize is the top bit, which makes the signed field negative, hence the comparison as
    // unsigned. Bleed is 0x2000.
    EXPECT_EQ(uint32_t(v), 0x80002000u);
    EXPECT_TRUE(d.string_to_brush_control_flags(v, "Bleed|")) << "a trailing bar is accepted";
    EXPECT_EQ(v, 0x2000);
    v = 3;
    // The blank before the bar makes the list malformed. It is not skipped, and the reading fails
    // before the field is assigned.
    EXPECT_FALSE(d.string_to_brush_control_flags(v, "SpacingSize |Bleed"));
    EXPECT_EQ(d.last_error, 46);
    EXPECT_EQ(v, 3) << "a malformed list leaves the field";
    // An unknown name returns true but still stores an error and assigns the field, here with no
    // bits at all. A caller that looks only at the result does not learn that a name was dropped.
    EXPECT_TRUE(d.string_to_brush_control_flags(v, "Size")) << "a name of the other set";
    EXPECT_EQ(d.last_error, 45);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(d.string_to_behavior_flags(v, "Grain|Rank3Invert"));
    EXPECT_EQ(v, 0x00080001);
    EXPECT_FALSE(d.string_to_behavior_flags(v, "Grain | Rank3Invert"));
    EXPECT_EQ(d.last_error, 29);
    int16_t mask = 0;
    // Names may come in any order: DrawColor is bit 1 and DrawDepth bit 2, and the writer below
    // puts DrawDepth first.
    EXPECT_TRUE(d.string_to_z_drawing_mask(mask, "DrawColor|DrawDepth"));
    EXPECT_EQ(mask, 3);

    char out[512];
    // The low eight bits of this set have no names, so they leave no text. That is also why
    // writing -1 further down reads back as 0xFFFFFF00.
    EXPECT_STREQ(BrushDef::BrushDefinition::format_brush_control_flags2(0xFF, out), "");
    EXPECT_STREQ(BrushDef::BrushDefinition::format_behavior_flags(0x00200021, out), "Grain|FullEdge|MultiColorBrush");
    EXPECT_STREQ(BrushDef::BrushDefinition::format_behavior_flags(0x00100000, out), "");
    EXPECT_STREQ(BrushDef::BrushDefinition::format_pen_control_flags(0x0303, out),
                 "PluginFloater|PluginBrush|SaveColors|CurrentVariant");
    EXPECT_STREQ(BrushDef::BrushDefinition::format_z_drawing_mask(3, out), "DrawDepth|DrawColor");
    // Every named bit of each set reads back.
    EXPECT_TRUE(d.string_to_brush_control_flags(v, BrushDef::BrushDefinition::format_brush_control_flags(-1, out)));
    EXPECT_EQ(v, -1);
    // With its zero byte the full list takes 402 bytes, which the 512 of the buffer must cover. A
    // name added or respelled in the set changes this length.
    EXPECT_EQ(std::strlen(out), 401u);
    EXPECT_TRUE(d.string_to_brush_control_flags2(v, BrushDef::BrushDefinition::format_brush_control_flags2(-1, out)));
    EXPECT_EQ(uint32_t(v), 0xFFFFFF00u);
    EXPECT_EQ(std::strlen(out), 292u);
    EXPECT_EQ(std::strlen(BrushDef::BrushDefinition::format_behavior_flags(-1, out)), 296u);
}

namespace {

// Reads a flag list into a field of its own type and hands back its bits.
template <class Field, bool (BrushDef::BrushDefinition::*Read)(Field&, const char*)>
bool ReadFlagList(BrushDef::BrushDefinition& d, const char* text, uint32_t& out) {
    // The reader is a template argument, so each instantiation is an ordinary function. Readers of
    // 8, 16 and 32-bit fields thus share one signature and fit one table of cases.
    Field field = 0;
    const bool ok = (d.*Read)(field, text);
    // Going through the unsigned type of the field's own width prevents sign extension: a 16-bit
    // field of -1 gives 0xFFFF, not 0xFFFFFFFF.
    out = uint32_t(std::make_unsigned_t<Field>(field));
    return ok;
}

} // namespace

// An unknown name in a flag list stores the set's unknown-name number and the
// reading goes on with the names it knows; malformed text still fails.
TEST(BrushCodecs, FlagListsSkipUnknownNamesAndKeepTheRest) {
    struct Case {
        const char* what;
        bool (*read)(BrushDef::BrushDefinition&, const char*, uint32_t&);
        const char* text;
        uint32_t bits;
        int error;
    };
    const auto control = &ReadFlagList<int32_t, &BrushDef::BrushDefinition::string_to_brush_control_flags>;
    const auto control2 = &ReadFlagList<int32_t, &BrushDef::BrushDefinition::string_to_brush_control_flags2>;
    const auto clone = &ReadFlagList<uint8_t, &BrushDef::BrushDefinition::string_to_clone_flags>;
    const auto dab = &ReadFlagList<int32_t, &BrushDef::BrushDefinition::string_to_dab_flags>;
    const auto behavior = &ReadFlagList<int32_t, &BrushDef::BrushDefinition::string_to_behavior_flags>;
    const auto pen = &ReadFlagList<int32_t, &BrushDef::BrushDefinition::string_to_pen_control_flags>;
    const auto depth = &ReadFlagList<int16_t, &BrushDef::BrushDefinition::string_to_z_drawing_mask>;
    // Each set has its own number for an unknown name, so the error also tells which reader met
    // it. The unknown name is tried first, between, last and alone, since the names after it must
    // still be read.
    const Case cases[] = {
        {"control, unknown between", control, "SpacingSize|Future|Bleed", 0x80002000u, 45},
        {"control, unknown first and last", control, "Future|Bleed|Later", 0x2000u, 45},
        {"control, unknown alone", control, "Future", 0u, 45},
        {"control, all known", control, "SpacingSize|Bleed", 0x80002000u, -1},
        {"control 2", control2, "Size|Future", 0x80000000u, 47},
        {"clone", clone, "Future|Clone4PtTiling", 0x04u, 39},
        {"dab", dab, "NewFormat|Future", 0x02u, 18},
        {"behavior", behavior, "Grain|Foo|Rank3Invert", 0x00080001u, 28},
        {"pen control", pen, "Future|SaveColors", 0x02u, 30},
        {"depth mask", depth, "DrawColor|Future", 0x01u, 34},
    };
    for (const Case& c : cases) {
        // A fresh definition for each case keeps the error of one case out of the next.
        BrushDef::BrushDefinition d;
        // No case expects 0xDEAD, so the bits compared must come from this read.
        uint32_t bits = 0xDEAD;
        EXPECT_TRUE(c.read(d, c.text, bits)) << c.what;
        EXPECT_EQ(bits, c.bits) << c.what;
        EXPECT_EQ(d.last_error, c.error) << c.what;
    }
    // An unknown name does not excuse malformed text after it.
    BrushDef::BrushDefinition d;
    int32_t v = 0;
    // "Future" stores 45 first. The blank in "Bleed x" then makes the text malformed, so 46
    // replaces it and the call fails.
    EXPECT_FALSE(d.string_to_brush_control_flags(v, "Future|Bleed x"));
    EXPECT_EQ(d.last_error, 46);
}

TEST(BrushCodecs, EnumerationsReadTheirNamesAndLeaveTheFieldOnARefusal) {
    BrushDef::BrushDefinition d;
    char out[64];
    uint8_t clone = 4;
    EXPECT_FALSE(d.string_to_clone_type(clone, "Foo"));
    EXPECT_EQ(d.last_error, 38);
    EXPECT_EQ(clone, 4);
    // A value without a name is written as the empty text, not reported as an error.
    EXPECT_STREQ(BrushDef::BrushDefinition::format_clone_type(9, out), "");
    EXPECT_STREQ(BrushDef::BrushDefinition::format_animator(0, out), "None");
    int32_t dab = 0;
    // For a dab type the empty text is a valid name and stands for 5, unlike the empty number
    // texts, which are refused.
    EXPECT_TRUE(d.string_to_dab_type(dab, ""));
    EXPECT_EQ(dab, 5);
    EXPECT_STREQ(BrushDef::BrushDefinition::format_dab_type(7, out), "");
    EXPECT_FALSE(d.string_to_dab_type(dab, "Thick"));
    EXPECT_EQ(d.last_error, 17);
    int16_t spring = 1;
    EXPECT_FALSE(d.string_to_spring_geometry(spring, "nucleus"));
    EXPECT_EQ(d.last_error, 3);
    int32_t profile = 2;
    // No profile is written as the empty text and reads back as none.
    EXPECT_STREQ(BrushDef::BrushDefinition::format_profile(0, out), "");
    EXPECT_TRUE(d.string_to_profile(profile, ""));
    EXPECT_EQ(profile, 0);
    EXPECT_FALSE(d.string_to_profile(profile, "Round"));
    EXPECT_EQ(d.last_error, 32);
    EXPECT_EQ(profile, 0);

    struct Plugin {
        const char* text;
        bool pen; // method, else stroke type
        int error;
        int16_t value;
    };
    // A stroke type is the number after "Plugin-" plus 10: no number counts as 0 and gives 10, 100
    // gives 110, and 101 is too large. A second minus is refused. A method adds 100 and does take
    // a minus: -99 gives 1, -100 gives 0, and 100 gives 200. For methods, 24 means too low, 25 too
    // high, and 26 an unknown name.
    const Plugin cases[] = {
        {"Plugin-", false, -1, 10},   {"Plugin-100", false, -1, 110}, {"Plugin-101", false, 22, 0},
        {"Plugin-7x", false, 21, 0},  {"Plugin", false, 23, 0},       {"Plugin--5", false, 21, 0},
        {"Eraser", true, -1, 15},     {"Plugin--99", true, -1, 1},    {"Plugin-0", true, -1, 100},
        {"Plugin-100", true, -1, 200}, {"Plugin-250", true, 25, 0},   {"eraser", true, 26, 0},
        {"Plugin--100", true, -1, 0}, {"Plugin--101", true, 24, 0}, {"Plugin-99999999999999", true, 25, 0},
    };
    for (const Plugin& c : cases) {
        // No accepted case gives -3, so it shows that a refusal left the field alone.
        int16_t field = -3;
        const bool ok = c.pen ? d.string_to_pen_type(field, c.text) : d.string_to_stroke_type(field, c.text);
        EXPECT_EQ(ok, c.error < 0) << c.text;
        EXPECT_EQ(d.last_error, c.error) << c.text;
        EXPECT_EQ(field, c.error < 0 ? c.value : -3) << c.text;
    }
    // The writer subtracts the same offset: 12 - 10 gives "Plugin-2". For 5 the difference is -5,
    // and its own minus follows the hyphen of the prefix.
    EXPECT_STREQ(BrushDef::BrushDefinition::format_stroke_type(12, out), "Plugin-2");
    EXPECT_STREQ(BrushDef::BrushDefinition::format_stroke_type(5, out), "Plugin--5");
    EXPECT_STREQ(BrushDef::BrushDefinition::format_pen_type(0, out), "Plugin--100");
    // This writer uses the number even where the method has a name: 15 is "Eraser", but 15 - 100
    // gives "Plugin--85". The reader takes both forms.
    EXPECT_STREQ(BrushDef::BrushDefinition::format_legacy_plugin_pen_type(15, out), "Plugin--85");
    int16_t pen = 0;
    EXPECT_TRUE(d.string_to_pen_type(pen, out));
    EXPECT_EQ(pen, 15);
}

TEST(BrushCodecs, FourCharacterCodesAndOpaqueBytesReadBackWhatIsWritten) {
    BrushDef::BrushDefinition d;
    char out[16];
    struct Code {
        int32_t code;
        const char* text;
        int32_t reads_as;
    };
    // The highest byte of the code is the first character. Quotes and backslashes are written with
    // a backslash before them, so four characters can take up to eight in the text, plus the zero
    // byte.
    const Code codes[] = {
        {int32_t(0x41424344), "ABCD", 0x41424344},
        {int32_t(0x41004344), "A CD", 0x41204344},          // an unprintable byte becomes a blank
        {int32_t(0x27414243), "\\'ABC", 0x27414243},        // apostrophe
        {int32_t(0x4122425C), "A\\\"B\\\\", 0x4122425C},    // double quote and backslash
    };
    for (const Code& c : codes) {
        EXPECT_STREQ(BrushDef::BrushDefinition::format_res_type(c.code, out), c.text);
        int32_t v = 0;
        EXPECT_TRUE(d.string_to_res_type(v, out)) << c.text;
        EXPECT_EQ(v, c.reads_as) << c.text;
    }
    int32_t v = 9;
    // The length is counted after escapes are resolved. Three characters or an unknown escape give
    // 43, a fifth character gives 44.
    EXPECT_FALSE(d.string_to_res_type(v, "ABC"));
    EXPECT_EQ(d.last_error, 43);
    EXPECT_FALSE(d.string_to_res_type(v, "ABCDE"));
    EXPECT_EQ(d.last_error, 44);
    EXPECT_FALSE(d.string_to_res_type(v, "AB\\x"));
    EXPECT_EQ(d.last_error, 43);
    EXPECT_EQ(v, 9);

    unsigned char bytes[44], back[44];
    // Since 37 is odd, the products differ in their low byte for all 44 positions, so swapped or
    // repeated bytes would fail the comparison.
    for (int i = 0; i < 44; ++i) bytes[i] = static_cast<unsigned char>(i * 37);
    char hex[100];
    BrushDef::BrushDefinition::format_hex_data(bytes, 44, hex);
    EXPECT_EQ(std::strlen(hex), 88u);
    EXPECT_TRUE(d.string_to_hex_data(back, 44, hex));
    EXPECT_EQ(std::memcmp(bytes, back, 44), 0);
    // Only upper-case digits are read. The change makes the first byte "0a", a value that would be
    // valid if case were ignored.
    std::string lower = hex;
    lower[1] = 'a';
    EXPECT_FALSE(d.string_to_hex_data(back, 44, lower.c_str()));
    EXPECT_EQ(d.last_error, 41);
    // With 87 digits the last byte has only half its text, which gives 41. Digits left over after
    // the last byte give 42.
    EXPECT_FALSE(d.string_to_hex_data(back, 44, std::string(hex).substr(0, 87).c_str()));
    EXPECT_EQ(d.last_error, 41);
    EXPECT_FALSE(d.string_to_hex_data(back, 44, (std::string(hex) + "00").c_str()));
    EXPECT_EQ(d.last_error, 42);
    EXPECT_EQ(std::memcmp(bytes, back, 44), 0) << "a refused text leaves the bytes";
}

// The ends of the ranges: the bytes a four-character code may hold, the most
// opaque bytes a field may have (on buffers of exactly their size), the last
// built-in stroke type and the last named method.
TEST(BrushCodecs, CodesBytesStrokeTypesAndMethodsAtTheEndsOfTheirRanges) {
    BrushDef::BrushDefinition d;
    struct Read {
        const char* text;
        int error; // -1: read
        int32_t value;
    };
    // Characters from the blank, 0x20, to the tilde, 0x7E, are accepted. The literals are split
    // after the escapes because B and C are hexadecimal digits and would otherwise be taken into
    // the escape.
    const Read reads[] = {
        {"A BC", -1, 0x41204243},   {"A~BC", -1, 0x417E4243},  {"A\x7F" "BC", 43, 0},
        {"A\x1F" "BC", 43, 0},      {"ABC\x7F", 43, 0},         {"\x80" "ABC", 43, 0},
    };
    for (const Read& r : reads) {
        int32_t v = 9;
        EXPECT_EQ(d.string_to_res_type(v, r.text), r.error < 0) << r.text;
        EXPECT_EQ(d.last_error, r.error) << r.text;
        EXPECT_EQ(v, r.error < 0 ? r.value : 9) << r.text;
    }
    char code[16];
    // 0x7F is just past the printable range and is written as a blank, while 0x7E is the last byte
    // written as itself.
    EXPECT_STREQ(BrushDef::BrushDefinition::format_res_type(0x417F4243, code), "A BC");
    EXPECT_STREQ(BrushDef::BrushDefinition::format_res_type(0x7E202020, code), "~   ");

    // 256 bytes: 512 digits and the zero byte.
    std::vector<unsigned char> bytes(256), back(256, 0xEE);
    // The values run down from 255 to 0, so each byte value occurs once and the text starts with
    // FFFE and ends with 0100.
    for (int i = 0; i < 256; ++i) bytes[size_t(i)] = static_cast<unsigned char>(255 - i);
    // The fill of 'x' means the closing zero byte must come from the writer, not from the buffer's
    // initial state.
    std::vector<char> hex(513, 'x');
    BrushDef::BrushDefinition::format_hex_data(bytes.data(), 256, hex.data());
    EXPECT_EQ(std::strlen(hex.data()), 512u);
    EXPECT_EQ(std::string(hex.data(), 4), "FFFE");
    EXPECT_EQ(std::string(hex.data() + 508), "0100");
    EXPECT_TRUE(d.string_to_hex_data(back.data(), 256, hex.data()));
    EXPECT_EQ(back, bytes);
    // One digit or one byte short, on a buffer of exactly that text: refused,
    // bytes kept.
    for (size_t digits : {size_t(511), size_t(510)}) {
        // The one extra byte is the closing zero, with no room behind it, so a reader that trusted
        // the byte count over the text would run past the buffer.
        std::vector<char> shorter(digits + 1, 0);
        std::copy(hex.begin(), hex.begin() + std::ptrdiff_t(digits), shorter.begin());
        // The successful read above left the right bytes here. Without the refill, a partial write
        // of those same values would go unseen.
        std::fill(back.begin(), back.end(), 0xEE);
        EXPECT_FALSE(d.string_to_hex_data(back.data(), 256, shorter.data())) << digits;
        EXPECT_EQ(d.last_error, 41) << digits;
        EXPECT_EQ(back, std::vector<unsigned char>(256, 0xEE)) << digits;
    }
    // More than 256 bytes cannot be read.
    std::vector<unsigned char> more(257, 0xEE);
    // Two digits for each of the 257 bytes make the text itself well formed, so the refusal can
    // only come from the size.
    const std::string digits(514, '0');
    EXPECT_FALSE(d.string_to_hex_data(more.data(), 257, digits.c_str()));
    EXPECT_EQ(d.last_error, 41);
    EXPECT_EQ(more, std::vector<unsigned char>(257, 0xEE));
    // No bytes: the empty text alone.
    EXPECT_TRUE(d.string_to_hex_data(more.data(), 0, ""));
    // With no bytes to fill, the first digit is already excess, hence the error for a text that is
    // too long.
    EXPECT_FALSE(d.string_to_hex_data(more.data(), 0, "00"));
    EXPECT_EQ(d.last_error, 42);

    // Stroke types 0 to 3 by name; 4 is a plug-in form that does not read back.
    const char* strokes[] = {"Single", "Multi", "Rake", "ImageHose"};
    char out[32];
    for (int16_t v = 0; v <= 3; ++v) {
        EXPECT_STREQ(BrushDef::BrushDefinition::format_stroke_type(v, out), strokes[v]);
        int16_t field = -1;
        EXPECT_TRUE(d.string_to_stroke_type(field, out)) << out;
        EXPECT_EQ(field, v);
    }
    // 4 - 10 gives -6, and the stroke type reader takes no minus after the prefix.
    EXPECT_STREQ(BrushDef::BrushDefinition::format_stroke_type(4, out), "Plugin--6");

    // Methods 1 to 46 by name and in the plug-in form; 47 is only a plug-in form.
    for (int16_t v = 1; v <= 46; ++v) {
        int16_t field = -1;
        EXPECT_TRUE(d.string_to_pen_type(field, BrushDef::BrushDefinition::format_pen_type(v, out))) << out;
        EXPECT_EQ(field, v) << out;
        // The reset makes the second read prove itself, as the first has already left the expected
        // value in the field.
        field = -1;
        EXPECT_TRUE(d.string_to_pen_type(field, BrushDef::BrushDefinition::format_legacy_plugin_pen_type(v, out))) << out;
        EXPECT_EQ(field, v) << out;
    }
    EXPECT_STREQ(BrushDef::BrushDefinition::format_pen_type(46, out), "AlphaBlend");
    int16_t last = 0;
    EXPECT_TRUE(d.string_to_pen_type(last, "AlphaBlend"));
    EXPECT_EQ(last, 46);
    // 47 has no name, so the writer falls back to 47 - 100 = -53.
    EXPECT_STREQ(BrushDef::BrushDefinition::format_pen_type(47, out), "Plugin--53");
    // The lowest plug-in numbers, -100 to -54, stand for methods 0 to 46. -53 lies just past them
    // and is refused with the same number as -101.
    EXPECT_FALSE(d.string_to_pen_type(last, out));
    EXPECT_EQ(d.last_error, 24);
    EXPECT_EQ(last, 46);
}

} // namespace brushdef_codecs_test
