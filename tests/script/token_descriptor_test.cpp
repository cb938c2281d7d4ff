// A script line made from its descriptor: the text read into the token with
// the line's ranges, the token read back with the stored ranges, its text
// form, its list elements, the older header-only form and the recorder.
#include "script_fixture.h"

#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/token_descriptor.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace token_descriptor_test {
namespace {

using namespace Zantiq::Orvella::Script;

struct Sample {
    int16_t level = 3;
    float size = 1.0f;
    uint32_t tint = 0;
};

const TokenDescriptor<Sample> kSample{
    300,
    "sample",
    {{"level", &Sample::level, {0, 10}, {0, 10}, "%d", RadioButtons(99, 4), true},
     {"size", &Sample::size, {0.5, 4.0}, {0.0, 4.0}, "%6.2f", SliderFloat(183, 1.0, 4.0, 0.5, 3)},
     {"red green blue", &Sample::tint, {0, 255}, kAnyValue, "%d", Pixel(1)}},
    true,
    [](const Sample& s) { return s.level != 9 || script_parse_fail(kErrOutOfRange); }};

std::vector<unsigned char> Bytes(session_channel* c) {
    const auto* start = reinterpret_cast<const unsigned char*>(*c->buffer);
    return std::vector<unsigned char>(start, start + channel_bytes_written(c));
}

// The token of a sample: header, level, size as a big-endian float, colour.
std::vector<unsigned char> Token(int16_t level, float size, uint32_t tint) {
    std::vector<unsigned char> b = {0x01, 0x2C, 0, 0, 0, 0, 0, 18, uint8_t(uint16_t(level) >> 8), uint8_t(level)};
    uint32_t bits = 0;
    std::memcpy(&bits, &size, 4);
    for (uint32_t word : {bits, tint})
        for (int i = 3; i >= 0; --i) b.push_back(uint8_t(word >> (8 * i)));
    return b;
}

class TokenDescriptorTest : public script_test::ScriptTest {};

TEST_F(TokenDescriptorTest, ALineBecomesItsTokenWithinTheLinesRanges) {
    struct Case {
        const char* line;
        bool taken;
        int16_t level;
        float size;
        uint32_t tint;
    } cases[] = {
        {" level 7 size 2.5 red 1 green 2 blue 3", true, 7, 2.5f, 0x010203},
        {" size 2.5 red 1 green 2 blue 3", true, 3, 2.5f, 0x010203},            // level left out: its default
        {" level 12 size 9 red 1 green 2 blue 300", true, 10, 4.0f, 0x0102FF}, // held to the line's ranges
        {" level 1 size 0.1 red 0 green 0 blue 0", true, 1, 0.5f, 0},
        {" level 9 size 1 red 0 green 0 blue 0", false, 0, 0, 0},        // the descriptor's own check
        {" level 1 size 1 red 0 green 0 blue 0 more", false, 0, 0, 0},   // trailing text
        {" level 1 width 1 red 0 green 0 blue 0", false, 0, 0, 0},       // a wrong keyword
        {" level 1 size 1 red 0 green 0", false, 0, 0, 0},               // a value missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        err_code = 0;
        err_abort = false;
        std::string line = c.line;
        line += '\n';
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        char* cursor = buffer.data();
        session_channel* channel = token_start(1, 2);
        ASSERT_NE(channel, nullptr);
        const bool taken = HandleToken<Sample>(kSample, nullptr, kRequestParse, channel, nullptr, &cursor);
        EXPECT_EQ(taken, c.taken);
        if (c.taken) EXPECT_EQ(Bytes(channel), Token(c.level, c.size, c.tint));
        else EXPECT_NE(err_code, 0);
        token_end(channel);
        session_dispose(channel);
    }
    EXPECT_EQ(TokenLength(kSample), 18u);
}

TEST_F(TokenDescriptorTest, AStoredTokenIsReadWithinTheStoredRangesAndWrittenAsItsLine) {
    struct Case {
        std::vector<unsigned char> bytes;
        bool read;
        const char* text;
    } cases[] = {
        {Token(7, 2.5f, 0x010203), true, "sample level 7 size   2.50 red 1 green 2 blue 3\n"},
        {Token(0, 0.0f, 0xFFFFFF), true, "sample level 0 size   0.00 red 255 green 255 blue 255\n"},
        {Token(11, 1.0f, 0), false, nullptr},                                      // level past its range
        {Token(1, 4.5f, 0), false, nullptr},                                       // size past its range
        {Token(1, std::numeric_limits<float>::quiet_NaN(), 0), false, nullptr},   // not a number
        {{0x01, 0x2C, 0, 0, 0, 0, 0, 8}, true, "sample level 3 size   1.00 red 0 green 0 blue 0\n"}, // older form
        {{0x01, 0x2C, 0, 0, 0, 0, 0, 12, 0, 1, 0x40, 0}, false, nullptr},         // cut short
    };
    for (const Case& c : cases) {
        session_channel* channel = session_init(1, c.bytes.data(), c.bytes.size());
        ASSERT_NE(channel, nullptr);
        token_header header{};
        EXPECT_EQ(session_get_header(channel, &header), 0);
        Sample s;
        const bool read = ReadToken(kSample, channel, &header, s);
        EXPECT_EQ(read, c.read) << c.bytes.size();
        if (c.read && read) EXPECT_EQ(TextLine(kSample, s), c.text);
        session_dispose(channel);
    }
}

TEST_F(TokenDescriptorTest, ATokenListsEachValueWithItsControlAndReplaysOnlyWhenInRange) {
    std::vector<std::pair<uint16_t, int32_t>> listed;
    script_list().sl_elt_proc = [&](const script_list_element& e, short, short) {
        listed.emplace_back(e.element_kind, e.value_offset);
    };
    const std::vector<unsigned char> bytes = Token(2, 3.0f, 0x102030);
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    ASSERT_EQ(session_get_header(channel, &header), 0);
    EXPECT_TRUE(ListToken(kSample, channel, &header));
    session_dispose(channel);
    const std::vector<unsigned char> older = {0x01, 0x2C, 0, 0, 0, 0, 0, 8};
    channel = session_init(1, older.data(), older.size());
    ASSERT_EQ(session_get_header(channel, &header), 0);
    EXPECT_TRUE(ListToken(kSample, channel, &header));
    session_dispose(channel);
    script_list().sl_elt_proc = nullptr;
    const std::vector<std::pair<uint16_t, int32_t>> expected = {
        {kElementRadioButtons, 8}, {kElementSliderFloat, 10}, {kElementPixel, 14}};
    EXPECT_EQ(listed, expected);

    static Sample played;
    static int plays;
    plays = 0;
    const auto replay = [](const Sample& s) {
        played = s;
        ++plays;
        return true;
    };
    for (const auto& token : {Token(2, 3.0f, 0x102030), Token(2, 8.0f, 0)}) {
        channel = session_init(1, token.data(), token.size());
        ASSERT_EQ(session_get_header(channel, &header), 0);
        HandleToken<Sample>(kSample, replay, kRequestReplay, channel, &header, nullptr);
        session_dispose(channel);
    }
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(played.tint, 0x102030u);
}

TEST_F(TokenDescriptorTest, TheRecorderWritesTheSameTokenIntoEveryRecording) {
    session_channel* recording = recordingMemoryChannel();
    PutToken(kSample, nullptr, Sample{4, 2.0f, 0x0A0B0C});
    EXPECT_EQ(written(recording), Token(4, 2.0f, 0x0A0B0C));
}

struct Mode {
    int16_t mode = 0;
};

// A nameless value that is refused outside its range; its token is checked
// against its length as the descriptor says.
TokenDescriptor<Mode> ModeLine(LengthCheck check, bool unread) {
    return {301, "mode", {{"", &Mode::mode, {0, 2}, kAnyValue, "%d", RadioButtons(7, 3), false, true}}, false,
            nullptr, check, unread};
}

TEST_F(TokenDescriptorTest, ANamelessValueIsRefusedOutsideItsRangeAndWrittenWithoutAName) {
    const auto line = ModeLine(LengthCheck::kNone, false);
    for (const auto& [text, taken, mode] : std::vector<std::tuple<const char*, bool, int16_t>>{
             {" 2\n", true, 2}, {" 3\n", false, 0}, {" -1\n", false, 0}, {" mode 1\n", false, 0}}) {
        SCOPED_TRACE(text);
        err_code = 0;
        std::vector<char> buffer(text, text + std::strlen(text) + 1);
        char* cursor = buffer.data();
        Mode m;
        EXPECT_EQ(ParseLine(line, &cursor, m), taken);
        if (taken) EXPECT_EQ(m.mode, mode);
        if (!taken && std::string(text) != " mode 1\n") EXPECT_EQ(err_code, kErrOutOfRange);
    }
    EXPECT_EQ(TextLine(line, Mode{1}), "mode 1\n");
    // A line may name the code its refused value reports.
    auto large = line;
    large.fields[0].refusal = kErrNumberTooLarge;
    char text[] = " 3\n";
    char* cursor = text;
    Mode m;
    err_code = 0;
    EXPECT_FALSE(ParseLine(large, &cursor, m));
    EXPECT_EQ(err_code, kErrNumberTooLarge);
}

TEST_F(TokenDescriptorTest, TheLengthCheckRefusesTokensOfAnotherLengthForTheRequestsItNames) {
    // A 12-byte token (two bytes past the line's 10) and a header alone.
    const std::vector<unsigned char> longer = {0x01, 0x2D, 0, 0, 0, 0, 0, 12, 0, 1, 0, 0};
    const std::vector<unsigned char> shorter = {0x01, 0x2D, 0, 0, 0, 0, 0, 8};
    struct Case {
        LengthCheck check;
        const std::vector<unsigned char>* token;
        bool write, replay, list;
    } cases[] = {
        {LengthCheck::kNone, &longer, true, true, true},
        {LengthCheck::kReplayExact, &longer, true, false, true},
        {LengthCheck::kExact, &longer, false, false, true},
        {LengthCheck::kAtLeast, &longer, true, true, true},
        {LengthCheck::kAtLeast, &shorter, false, false, false},
        {LengthCheck::kAtLeastPlayed, &longer, true, true, true},
        {LengthCheck::kAtLeastPlayed, &shorter, false, false, false},
    };
    static int plays;
    for (const Case& c : cases) {
        const auto line = ModeLine(c.check, false);
        for (const auto& [request, expected] :
             {std::pair{kRequestWrite, c.write}, std::pair{kRequestReplay, c.replay}, std::pair{kRequestList, c.list}}) {
            session_channel* channel = session_init(1, c.token->data(), c.token->size());
            token_header header{};
            EXPECT_EQ(session_get_header(channel, &header), 0);
            script_writer().ochan = std::tmpfile();
            plays = 0;
            const bool answered = HandleToken<Mode>(line, [](const Mode&) { return ++plays > 0; }, request, channel,
                                                    &header, nullptr);
            std::fclose(script_writer().ochan);
            script_writer().ochan = nullptr;
            EXPECT_EQ(answered, expected) << int(c.check) << " request " << request;
            session_dispose(channel);
        }
    }
    // An unread listing shows the control where the reader stands and goes on
    // past the value the token lacks.
    std::vector<int32_t> offsets;
    script_list().sl_elt_proc = [&](const script_list_element& e, short, short) { offsets.push_back(e.value_offset); };
    const std::vector<unsigned char> bare = {0x01, 0x2D, 0, 0, 0, 0, 0, 8};
    session_channel* channel = session_init(1, bare.data(), bare.size());
    token_header header{};
    EXPECT_EQ(session_get_header(channel, &header), 0);
    EXPECT_TRUE(ListToken(ModeLine(LengthCheck::kNone, true), channel, &header));
    session_dispose(channel);
    EXPECT_EQ(offsets, std::vector<int32_t>{8});
    // A check of writing and playback alone lets the list show the control
    // of the value a shorter token lacks; the whole check shows nothing.
    for (const auto& [check, shown] : {std::pair{LengthCheck::kAtLeastPlayed, std::vector<int32_t>{8}},
                                       std::pair{LengthCheck::kAtLeast, std::vector<int32_t>{}}}) {
        offsets.clear();
        channel = session_init(1, bare.data(), bare.size());
        EXPECT_EQ(session_get_header(channel, &header), 0);
        EXPECT_FALSE(HandleToken<Mode>(ModeLine(check, false), nullptr, kRequestList, channel, &header, nullptr));
        session_dispose(channel);
        EXPECT_EQ(offsets, shown) << int(check);
    }
    script_list().sl_elt_proc = nullptr;
}

struct Toggle {
    bool on = false;
};

// A line of two keywords keeps which one in bit 0 of the header argument.
TEST_F(TokenDescriptorTest, TheSecondKeywordOfALineIsBitZeroOfItsHeader) {
    TokenDescriptor<Toggle> line{302, "switch_off", {}};
    line.alternate_keyword = "switch_on";
    line.alternate = &Toggle::on;
    for (bool on : {false, true}) {
        session_channel* channel = token_start(1, 2);
        char text[] = "\n";
        char* cursor = text;
        ASSERT_TRUE(HandleToken<Toggle>(line, nullptr, kRequestParse, channel, nullptr, &cursor, on));
        const std::vector<unsigned char> expected = {0x01, 0x2E, 0, uint8_t(on ? 1 : 0), 0, 0, 0, 8};
        EXPECT_EQ(Bytes(channel), expected);
        token_end(channel);
        session_dispose(channel);
        // Other bits of the argument (the script list's marks) do not count.
        const std::vector<unsigned char> marked = {0x01, 0x2E, 0x80, uint8_t(on ? 1 : 0), 0, 0, 0, 8};
        channel = session_init(1, marked.data(), marked.size());
        token_header header{};
        EXPECT_EQ(session_get_header(channel, &header), 0);
        Toggle t;
        EXPECT_TRUE(ReadToken(line, channel, &header, t));
        EXPECT_EQ(TextLine(line, t), on ? "switch_on\n" : "switch_off\n");
        session_dispose(channel);
        // The header alone plays the line: it needs no session to read.
        static bool played_on;
        played_on = !on;
        const token_header bare{302, uint16_t(on ? 1 : 0), 8};
        EXPECT_TRUE(HandleToken<Toggle>(line, [](const Toggle& t) { return (played_on = t.on), true; }, kRequestReplay,
                                        nullptr, &bare, nullptr));
        EXPECT_EQ(played_on, on);
    }
}

struct Width {
    int32_t width = 0; // 16.16
};

// A fixed-point value refused outside its range is checked in the line's
// units, not in its stored 16.16 form.
TEST_F(TokenDescriptorTest, AFixedPointValueIsRefusedOutsideItsRangeInTheLinesUnits) {
    const TokenDescriptor<Width> line{
        303, "width", {{"", &Width::width, {0, 2.5}, {0, 2.5 * 65536}, "%10.5f", {}, false, true, true}}};
    for (const auto& [text, taken, width] : std::vector<std::tuple<const char*, bool, int32_t>>{
             {" 1.5\n", true, 98304}, {" 2.5\n", true, 163840}, {" 0\n", true, 0},
             {" 2.6\n", false, 0}, {" -0.5\n", false, 0}}) {
        SCOPED_TRACE(text);
        err_code = 0;
        std::vector<char> buffer(text, text + std::strlen(text) + 1);
        char* cursor = buffer.data();
        Width w;
        EXPECT_EQ(ParseLine(line, &cursor, w), taken);
        if (taken) EXPECT_EQ(w.width, width);
        else EXPECT_EQ(err_code, kErrOutOfRange);
    }
    EXPECT_EQ(TextLine(line, Width{98304}), "width    1.50000\n");
}

// An unlisted line shows nothing in the script list and reads nothing of its
// token, even one that lacks its values.
TEST_F(TokenDescriptorTest, AnUnlistedLineListsNothingAndReadsNothing) {
    TokenDescriptor<Mode> line = ModeLine(LengthCheck::kNone, false);
    line.unlisted = true;
    int listed = 0;
    script_list().sl_elt_proc = [&](const script_list_element&, short, short) { ++listed; };
    const std::vector<unsigned char> bare = {0x01, 0x2D, 0, 0, 0, 0, 0, 8};
    session_channel* channel = session_init(1, bare.data(), bare.size());
    token_header header{};
    EXPECT_EQ(session_get_header(channel, &header), 0);
    EXPECT_TRUE(HandleToken<Mode>(line, nullptr, kRequestList, channel, &header, nullptr));
    EXPECT_EQ(get_session_offset(channel), 8);
    EXPECT_EQ(listed, 0);
    session_dispose(channel);
    script_list().sl_elt_proc = nullptr;
}

struct Check {
    int16_t on = 0;
};

// A parameter change of a check box: the setting's number rides in the
// header argument, the value is the word "checked" or "unchecked".
TEST_F(TokenDescriptorTest, ACheckBoxLineIsItsWordAndItsSettingsNumberIsTheHeaderArgument) {
    // Setting 300 (0x012C) is argument 0x022C: bits 8 to 12 move up one.
    const auto line = ShortParameterLine<Check>(300, "snap", {CheckWord(&Check::on, CheckBox(12))});
    for (const auto& [text, taken, on] : std::vector<std::tuple<const char*, bool, uint8_t>>{
             {" checked\n", true, 1}, {"  unchecked\n", true, 0}, {" on\n", false, 0}, {" 1\n", false, 0},
             {"\n", false, 0}, {" checked more\n", false, 0}}) {
        SCOPED_TRACE(text);
        err_code = 0;
        err_abort = false;
        std::vector<char> buffer(text, text + std::strlen(text) + 1);
        char* cursor = buffer.data();
        session_channel* channel = token_start(1, 2);
        EXPECT_EQ(HandleToken<Check>(line, nullptr, kRequestParse, channel, nullptr, &cursor), taken);
        if (taken)
            EXPECT_EQ(Bytes(channel), (std::vector<unsigned char>{0, 6, 0x02, 0x2C, 0, 0, 0, 10, 0, on}));
        else if (std::string(text) == " checked more\n")
            EXPECT_EQ(err_code, kErrTrailingText);
        else
            EXPECT_EQ(err_code, kErrNotACheckBox);
        token_end(channel);
        session_dispose(channel);
    }
    // Any value but 0 is checked.
    EXPECT_EQ(TextLine(line, Check{5}), "snap checked\n");
    EXPECT_EQ(TextLine(line, Check{0}), "snap unchecked\n");
}

// A slider's line: its value in the slider's text form becomes a 32-bit
// parameter change; a value outside the refused range fails as out of range
// before the unit word is looked at, and the reader's own refusals (a
// negative percentage, a missing unit) keep their codes.
TEST_F(TokenDescriptorTest, ASliderLineReadsAndWritesItsTextForm) {
    const auto percent = SliderLine(300, "opacity", kSliderPercent, SliderFixed(12, 0, 65536, 1, 0), {0, 65536});
    struct Case {
        const char* line;
        short error; // 0: taken
        int32_t value;
    };
    for (const Case& k : std::vector<Case>{{" 50 percent\n", 0, 32768},
                                           {" 100 percent\n", 0, 65536},
                                           {" 101 percent\n", kErrOutOfRange, 0},
                                           {" 101 per\n", kErrOutOfRange, 0},
                                           {" -1 percent\n", kErrNegativePercent, 0},
                                           {" 50\n", kErrKeywordMissing, 0},
                                           {" 50 degrees\n", kErrWrongKeyword, 0},
                                           {"\n", kErrNumberMissing, 0}}) {
        SCOPED_TRACE(k.line);
        err_code = 0;
        err_abort = false;
        std::vector<char> buffer(k.line, k.line + std::strlen(k.line) + 1);
        char* cursor = buffer.data();
        session_channel* channel = token_start(1, 2);
        EXPECT_EQ(HandleToken<SliderValue>(percent, nullptr, kRequestParse, channel, nullptr, &cursor), k.error == 0);
        if (k.error == 0) {
            const auto v = uint32_t(k.value);
            EXPECT_EQ(Bytes(channel), (std::vector<unsigned char>{0, 5, 0x02, 0x2C, 0, 0, 0, 12, uint8_t(v >> 24),
                                                                  uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}));
        } else {
            EXPECT_EQ(err_code, k.error);
        }
        token_end(channel);
        session_dispose(channel);
    }
    EXPECT_EQ(TextLine(percent, SliderValue{32768}), "opacity 50 percent\n");
    // Without a refused range a real slider takes any 16-bit number.
    const auto real = SliderLine(301, "spread", kSliderReal, SliderFixed(12, 0, 65536, 1, 0));
    EXPECT_EQ(TextLine(real, SliderValue{3 * 65536}), "spread    3.00000\n");
    std::vector<char> buffer = {' ', '9', '.', '5', '\n', 0};
    char* cursor = buffer.data();
    SliderValue parsed;
    EXPECT_TRUE(ParseLine(real, &cursor, parsed));
    EXPECT_EQ(parsed.value, 9 * 65536 + 32768);
}

struct Choice {
    int16_t value = 0;
    int16_t hidden = 7;
};

// A field's own check refuses a value the range lets through; a field the
// line leaves out keeps its default in the token and has no word.
TEST_F(TokenDescriptorTest, AValueCheckRefusesAndAnUnwrittenFieldKeepsItsDefault) {
    TokenField<Choice> value{"", &Choice::value, {-32768, 32767}};
    value.valid = [](int32_t v) { return v % 2 == 1; };
    TokenField<Choice> hidden{"", &Choice::hidden, kAnyValue};
    hidden.unwritten = true;
    const auto line = ShortParameterLine<Choice>(300, "odd", {value, hidden});
    for (const auto& [text, taken] : std::vector<std::pair<const char*, bool>>{{" 3\n", true}, {" 4\n", false}}) {
        SCOPED_TRACE(text);
        err_code = 0;
        err_abort = false;
        std::vector<char> buffer(text, text + std::strlen(text) + 1);
        char* cursor = buffer.data();
        Choice c;
        EXPECT_EQ(ParseLine(line, &cursor, c), taken);
        if (taken) EXPECT_EQ(c.hidden, 7);
        else EXPECT_EQ(err_code, kErrOutOfRange);
    }
    EXPECT_EQ(TextLine(line, Choice{5, 7}), "odd 5\n");
    EXPECT_EQ(TokenLength(line), 12u);
}

struct Counts {
    int16_t small = 0;
    int32_t large = 0;
    uint8_t tiny = 0;
};

// A whole-number field of any range, or one open at an end, reads its number
// as written and holds it only at the ends it has.
TEST_F(TokenDescriptorTest, AWholeNumberOfAnOpenRangeIsReadAsWritten) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        FieldRange range;
        const char* text;
        int16_t small;
        int32_t large;
    };
    for (const Case& k : std::vector<Case>{{kAnyValue, " -7 -123456 9\n", -7, -123456},
                                           {kAnyValue, " 32000 2000000000 9\n", 32000, 2000000000},
                                           {{-kInf, 5}, " -7 -123456 9\n", -7, -123456},
                                           {{-kInf, 5}, " 9 9 9\n", 5, 5},
                                           {{0, kInf}, " -7 40000 9\n", 0, 40000}}) {
        SCOPED_TRACE(k.text);
        const TokenDescriptor<Counts> line{300,
                                           "counts",
                                           {{"", &Counts::small, k.range},
                                            {"", &Counts::large, k.range},
                                            {"", &Counts::tiny, k.range}}};
        err_code = 0;
        err_abort = false;
        std::vector<char> buffer(k.text, k.text + std::strlen(k.text) + 1);
        char* cursor = buffer.data();
        Counts c;
        ASSERT_TRUE(ParseLine(line, &cursor, c));
        EXPECT_EQ(c.small, k.small);
        EXPECT_EQ(c.large, k.large);
    }
}

struct Place {
    int16_t x = 0;
    int16_t snapped = 0;
};

// A wide number reads hexadecimal and octal as a 32-bit whole number and is
// refused beyond its range before it is cut to 16 bits; a flag word is its
// keyword alone, there or not.
TEST_F(TokenDescriptorTest, AWideNumberAndAFlagWordReadAsTheLineWroteThem) {
    TokenField<Place> x{"x", &Place::x, {-32767, 32767}};
    x.wide_number = true;
    x.refuses_outside = true;
    x.refusal = kErrNumberTooLarge;
    const TokenDescriptor<Place> line{300, "place", {x, FlagWord("snapped", &Place::snapped)}};
    struct Case {
        const char* text;
        short error;
        int16_t x, snapped;
    };
    for (const Case& k : std::vector<Case>{{" x 12\n", 0, 12, 0},
                                           {" x 0x10 snapped\n", 0, 16, 1},
                                           {" x 010\n", 0, 8, 0},
                                           {" x -32767\n", 0, -32767, 0},
                                           {" x 70000\n", kErrNumberTooLarge, 0, 0},
                                           {" x 0x10000\n", kErrNumberTooLarge, 0, 0},
                                           {" x 1 snap\n", kErrTrailingText, 0, 0}}) {
        SCOPED_TRACE(k.text);
        err_code = 0;
        err_abort = false;
        std::vector<char> buffer(k.text, k.text + std::strlen(k.text) + 1);
        char* cursor = buffer.data();
        Place p;
        EXPECT_EQ(ParseLine(line, &cursor, p), k.error == 0);
        if (k.error == 0) {
            EXPECT_EQ(p.x, k.x);
            EXPECT_EQ(p.snapped, k.snapped);
        } else {
            EXPECT_EQ(err_code, k.error);
        }
    }
    EXPECT_EQ(TextLine(line, Place{3, 1}), "place x 3 snapped\n");
    EXPECT_EQ(TextLine(line, Place{3, 0}), "place x 3\n");
    EXPECT_EQ(TokenLength(line), 12u);
}

struct Grid {
    uint8_t dotted = 0, heavy = 0;
    int16_t x = 0, y = 0;
    uint32_t tint = 0;
};

// "grid offset x X y Y [dotted] [heavy]" and its continuation "grid2 color
// red R green G blue B"; the token holds the flag bytes first.
TokenDescriptor<Grid> GridLine(const char* format) {
    TokenField<Grid> x{"x", &Grid::x, {0, 100}, kAnyValue, format};
    TokenField<Grid> y{"y", &Grid::y, {0, 100}, kAnyValue, format};
    TokenField<Grid> tint{"red green blue", &Grid::tint, kAnyValue};
    x.group = y.group = "offset";
    tint.group = "color";
    tint.continued = "grid2";
    TokenDescriptor<Grid> d{
        301, "grid", {FlagWord("dotted", &Grid::dotted), FlagWord("heavy", &Grid::heavy), x, y, tint}};
    d.text_order = {2, 3, 0, 1, 4};
    return d;
}

// A grouping word stands once before the fields that share it; a
// continuation line is read from the next line of the script and written as
// a line of its own, held to the longest line apart from the line before.
TEST_F(TokenDescriptorTest, GroupedFieldsAndAContinuationLineReadAndWriteAsTwoLines) {
    const auto line = GridLine("%d");
    const std::string text = TextLine(line, Grid{1, 0, 2, 3, 0x102030});
    EXPECT_EQ(text, "grid offset x 2 y 3 dotted\ngrid2 color red 16 green 32 blue 48\n");
    EXPECT_EQ(TokenLength(line), 18u);

    struct Case {
        const char* first;
        const char* next;
        short error; // -1: refused, whatever the code
    };
    // A word a flag refused stops the line before its continuation is read.
    for (const Case& k : std::vector<Case>{{" offset x 2 y 3 dotted\n", "grid2 color red 16 green 32 blue 48\n", 0},
                                           {" offset x 2 offset y 3 dotted\n", "grid2 color red 16 green 32 blue 48\n",
                                            kErrWrongKeyword},
                                           {" x 2 y 3 dotted\n", "grid2 color red 16 green 32 blue 48\n",
                                            kErrWrongKeyword},
                                           {" offset x 2 y 3 dotted 4\n", "grid2 color red 16 green 32 blue 48\n",
                                            kErrKeywordMissing},
                                           {" offset x 2 y 3\n", "grid3 color red 16 green 32 blue 48\n", -1},
                                           {" offset x 2 y 3\n", "grid2 red 16 green 32 blue 48\n", kErrWrongKeyword}}) {
        SCOPED_TRACE(std::string(k.first) + k.next);
        err_code = 0;
        err_abort = false;
        std::FILE* rest = std::tmpfile();
        std::fputs(k.next, rest);
        std::rewind(rest);
        init_scriptin_stream(rest);
        std::vector<char> buffer(k.first, k.first + std::strlen(k.first) + 1);
        char* cursor = buffer.data();
        Grid g;
        const bool read = ParseLine(line, &cursor, g);
        term_scriptin_stream();
        std::fclose(rest);
        EXPECT_EQ(read, k.error == 0);
        if (k.error != 0) {
            if (k.error > 0) EXPECT_EQ(err_code, k.error);
            continue;
        }
        EXPECT_EQ(std::tie(g.dotted, g.heavy, g.x, g.y, g.tint),
                  std::tuple(uint8_t(1), uint8_t(0), int16_t(2), int16_t(3), 0x102030u));
        session_channel* channel = token_start(1, 2);
        ASSERT_NE(channel, nullptr);
        PutToken(line, channel, g);
        EXPECT_EQ(Bytes(channel), (std::vector<unsigned char>{0x01, 0x2D, 0, 0, 0, 0, 0, 18, 1, 0, 0, 2, 0, 3, 0,
                                                               0x10, 0x20, 0x30}));
        token_end(channel);
        session_dispose(channel);
    }
}

// A first line past the longest is left out; its continuation is still
// written.
TEST_F(TokenDescriptorTest, AContinuationLineIsHeldToTheLongestLineByItself) {
    const std::vector<unsigned char> token = {0x01, 0x2D, 0, 0, 0, 0, 0, 18, 1, 0, 0, 2, 0, 3, 0, 0x10, 0x20, 0x30};
    session_channel* channel = session_init(1, token.data(), token.size());
    token_header header{};
    EXPECT_EQ(session_get_header(channel, &header), 0);
    script_writer().ochan = std::tmpfile();
    script_writer().line_too_long = false;
    EXPECT_TRUE(HandleToken<Grid>(GridLine("%-300d"), nullptr, kRequestWrite, channel, &header, nullptr));
    session_dispose(channel);
    std::rewind(script_writer().ochan);
    char written[400] = {};
    const size_t n = std::fread(written, 1, sizeof written - 1, script_writer().ochan);
    std::fclose(script_writer().ochan);
    script_writer().ochan = nullptr;
    EXPECT_EQ(std::string(written, n), "grid2 color red 16 green 32 blue 48\n");
    EXPECT_TRUE(script_writer().line_too_long);
    script_writer().line_too_long = false;
}

// A stored value outside its stored range refuses the token, or is taken to
// the nearer end where the field holds it.
TEST_F(TokenDescriptorTest, AHeldStoredValueIsTakenToTheNearerEndOfItsRange) {
    struct Case {
        int16_t stored;
        bool holds;
        bool read;
        int16_t value;
    } cases[] = {
        {1, false, true, 1}, {7, false, false, 0}, {7, true, true, 2}, {-3, true, true, 0}, {2, true, true, 2},
    };
    for (const Case& c : cases) {
        TokenField<Mode> f{"", &Mode::mode, {0, 2}, {0, 2}};
        f.holds_stored = c.holds;
        const TokenDescriptor<Mode> line{301, "mode", {f}};
        const std::vector<unsigned char> token = {0x01, 0x2D, 0, 0, 0, 0, 0, 10, uint8_t(uint16_t(c.stored) >> 8),
                                                  uint8_t(c.stored)};
        session_channel* channel = session_init(1, token.data(), token.size());
        token_header header{};
        EXPECT_EQ(session_get_header(channel, &header), 0);
        Mode m;
        EXPECT_EQ(ReadToken(line, channel, &header, m), c.read) << c.stored << ' ' << c.holds;
        if (c.read) EXPECT_EQ(m.mode, c.value) << c.stored << ' ' << c.holds;
        session_dispose(channel);
    }
}

// A fixed-point real held to its range before it is made 16.16 takes any
// number; made 16.16 first, a number past 32 bits is refused.
TEST_F(TokenDescriptorTest, AHeldRealIsTakenToItsRangeBeforeItIsMadeFixedPoint) {
    struct Case {
        const char* text;
        bool held;
        bool taken;
        int32_t width;
    } cases[] = {
        {" width 2.5\n", true, true, 163840},    {" width 1e9\n", true, true, 100 * 65536},
        {" width -1\n", true, true, 0},          {" width 0.00001\n", true, true, 1},
        {" width 1e9\n", false, false, 0},       {" width 2.5\n", false, true, 163840},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.held ? "held" : "fixed"));
        TokenField<Width> f{"width", &Width::width, {0, 100}, kAnyValue, "%7.3f"};
        f.fixed_point = true;
        f.real_held = c.held;
        const TokenDescriptor<Width> line{303, "width", {f}};
        err_code = 0;
        err_abort = false;
        std::vector<char> buffer(c.text, c.text + std::strlen(c.text) + 1);
        char* cursor = buffer.data();
        Width w;
        EXPECT_EQ(ParseLine(line, &cursor, w), c.taken);
        if (c.taken) EXPECT_EQ(w.width, c.width);
    }
}

// A number the line may quote reads the same with its quotes or without; a
// quote left open is an incomplete string, and the text form writes the
// number bare.
TEST_F(TokenDescriptorTest, AQuotedNumberReadsAsItsNumberAndAnOpenQuoteIsRefused) {
    TokenField<Width> nameless{"", &Width::width, kAnyValue, kAnyValue, "%f"};
    TokenField<Width> named{"width", &Width::width, kAnyValue, kAnyValue, "%f"};
    for (TokenField<Width>* f : {&nameless, &named}) {
        f->fixed_point = true;
        f->quotes_allowed = true;
    }
    struct Case {
        const TokenField<Width>* field;
        const char* text;
        short error; // 0: taken
        int32_t width;
    };
    for (const Case& k : std::vector<Case>{{&nameless, " 1.5\n", 0, 98304},
                                           {&nameless, " \"1.5\"\n", 0, 98304},
                                           {&nameless, " \"-0.25 \"\n", 0, -16384},
                                           {&nameless, " \"1.5\n", kErrStringIncomplete, 0},
                                           {&nameless, " \"1.5 2\"\n", kErrStringIncomplete, 0},
                                           {&nameless, " 1.5\"\n", kErrTrailingText, 0},
                                           {&nameless, " \"\"\n", kErrNotANumber, 0},
                                           {&named, " width \"2\"\n", 0, 131072},
                                           {&named, " width 2\n", 0, 131072},
                                           {&named, " \"width 2\"\n", kErrKeywordMissing, 0}}) {
        SCOPED_TRACE(k.text);
        const TokenDescriptor<Width> line{304, "angle", {*k.field}};
        err_code = 0;
        err_abort = false;
        std::vector<char> buffer(k.text, k.text + std::strlen(k.text) + 1);
        char* cursor = buffer.data();
        Width w;
        EXPECT_EQ(ParseLine(line, &cursor, w), k.error == 0);
        if (k.error == 0) EXPECT_EQ(w.width, k.width);
        else EXPECT_EQ(err_code, k.error);
    }
    EXPECT_EQ(TextLine(TokenDescriptor<Width>{304, "angle", {nameless}}, Width{98304}), "angle 1.500000\n");
    EXPECT_EQ(TextLine(TokenDescriptor<Width>{304, "angle", {named}}, Width{98304}), "angle width 1.500000\n");
}

struct Named {
    std::string library, item;
};

// "named "library" "item"": two quoted texts, each a padded string in the
// token, which they must fill exactly; a longer text refuses the line.
TokenDescriptor<Named> NamedLine() {
    TokenDescriptor<Named> d{305,
                             "named",
                             {{"", &Named::library, {0, 255}, kAnyValue, "%d", PascalString(20), false, true},
                              {"", &Named::item, {0, 255}, kAnyValue, "%d", PascalString(21), false, true}}};
    d.length_check = LengthCheck::kAtLeast;
    d.lists_read = true;
    d.values_fill = true;
    return d;
}

std::vector<unsigned char> NamedToken(uint32_t length, std::vector<unsigned char> body) {
    std::vector<unsigned char> b = {0x01, 0x31, 0, 0, uint8_t(length >> 24), uint8_t(length >> 16),
                                    uint8_t(length >> 8), uint8_t(length)};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A text's length is checked once the line has ended, so trailing text keeps
// its own code; the recorded form of the line is what the token keeps.
TEST_F(TokenDescriptorTest, QuotedTextsBecomePaddedStringsOfTheirLengths) {
    const std::string longest(255, 'x'), longer(256, 'x');
    struct Case {
        std::string line;
        short error; // 0: taken
        std::vector<unsigned char> token;
    };
    const std::vector<Case> cases = {
        {" \"ab\" \"\"\n", 0, NamedToken(14, {2, 'a', 'b', 0, 0, 0})},
        {" \"abc\" \"d\"\n", 0, NamedToken(14, {3, 'a', 'b', 'c', 1, 'd'})},
        {" \"" + longer + "\" \"d\"\n", kErrOutOfRange, {}},
        {" \"" + longer + "\" \"d\" more\n", kErrTrailingText, {}},
        {" \"ab\"\n", kErrStringMissing, {}},
        {" \"ab\" \"d\n", kErrStringIncomplete, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line.substr(0, 40));
        err_code = 0;
        err_abort = false;
        std::vector<char> buffer(k.line.begin(), k.line.end());
        buffer.push_back('\0');
        char* cursor = buffer.data();
        session_channel* channel = token_start(1, 2);
        EXPECT_EQ(HandleToken<Named>(NamedLine(), nullptr, kRequestParse, channel, nullptr, &cursor), k.error == 0);
        if (k.error == 0) EXPECT_EQ(Bytes(channel), k.token);
        else EXPECT_EQ(err_code, k.error);
        token_end(channel);
        session_dispose(channel);
    }
    // The longest text fills its 256 bytes; the recorded form is put.
    auto recorded = NamedLine();
    recorded.recorded = [](Named& n) { n.library = "kept"; };
    const std::string line = " \"" + longest + "\" \"d\"\n";
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    char* cursor = buffer.data();
    session_channel* channel = token_start(1, 2);
    ASSERT_TRUE(HandleToken<Named>(recorded, nullptr, kRequestParse, channel, nullptr, &cursor));
    EXPECT_EQ(Bytes(channel), NamedToken(16, {4, 'k', 'e', 'p', 't', 0, 1, 'd'}));
    token_end(channel);
    session_dispose(channel);
    Named n{longest, "d"};
    EXPECT_EQ(RecordLength(NamedLine(), n), 8u + 256u + 2u);
    // A text the field does not refuse is cut to its longest; a token need
    // not end with its texts then.
    auto held = NamedLine();
    for (auto& f : held.fields) f.refuses_outside = false;
    held.values_fill = false;
    const std::string cut = " \"" + std::string(300, 'y') + "\" \"d\"\n";
    buffer.assign(cut.begin(), cut.end());
    buffer.push_back('\0');
    cursor = buffer.data();
    Named parsed;
    ASSERT_TRUE(ParseLine(held, &cursor, parsed));
    EXPECT_EQ(parsed.library, std::string(255, 'y'));
    // The cut never splits a character: one that would not fit whole goes.
    for (const char* character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xA8"}) {
        SCOPED_TRACE(character);
        const std::string split = " \"" + std::string(254, 'y') + character + "z\" \"d\"\n";
        buffer.assign(split.begin(), split.end());
        buffer.push_back('\0');
        cursor = buffer.data();
        ASSERT_TRUE(ParseLine(held, &cursor, parsed));
        EXPECT_EQ(parsed.library, std::string(254, 'y'));
    }
    // A character that ends at the limit stays.
    const std::string whole = " \"" + std::string(253, 'y') + "\xC3\xA9z\" \"d\"\n";
    buffer.assign(whole.begin(), whole.end());
    buffer.push_back('\0');
    cursor = buffer.data();
    ASSERT_TRUE(ParseLine(held, &cursor, parsed));
    EXPECT_EQ(parsed.library, std::string(253, 'y') + "\xC3\xA9");
    const std::vector<unsigned char> longer_token = NamedToken(16, {3, 'a', 'b', 'c', 1, 'd', 0, 0});
    channel = session_init(1, longer_token.data(), longer_token.size());
    token_header header{};
    ASSERT_EQ(session_get_header(channel, &header), 0);
    Named read;
    EXPECT_TRUE(ReadToken(held, channel, &header, read));
    EXPECT_EQ(read.library, "abc");
    session_dispose(channel);
}

// A token is read only when its texts fill it exactly (a text is read to its
// first zero byte); the list then shows each text's control over its padded
// string, and a damaged token shows nothing.
TEST_F(TokenDescriptorTest, ATokenOfTextsIsReadAndListedOnlyWhenTheyFillIt) {
    struct Case {
        std::vector<unsigned char> token;
        const char* text; // null: refused
    } cases[] = {
        {NamedToken(14, {3, 'a', 'b', 'c', 1, 'd'}), "named \"abc\" \"d\"\n"},
        {NamedToken(12, {0, 0, 0, 0}), "named \"\" \"\"\n"},
        {NamedToken(16, {3, 'a', 'b', 'c', 1, 'd', 0, 0}), nullptr},        // bytes past the texts
        {NamedToken(14, {3, 'a', 0, 'c', 1, 'd'}), nullptr},                // a zero byte inside a text
        {NamedToken(10, {0, 0}), nullptr},                                  // shorter than two texts
        {NamedToken(14, {5, 'a', 'b', 'c', 1, 'd'}), nullptr},              // a text past the token
    };
    std::vector<std::tuple<uint16_t, int32_t, int32_t>> listed;
    script_list().sl_elt_proc = [&](const script_list_element& e, short, short) {
        listed.emplace_back(e.element_kind, e.value_offset, e.value_size);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.size());
        for (short request : {kRequestWrite, kRequestList}) {
            session_channel* channel = session_init(1, c.token.data(), c.token.size());
            token_header header{};
            ASSERT_EQ(session_get_header(channel, &header), 0);
            script_writer().ochan = std::tmpfile();
            listed.clear();
            EXPECT_EQ(HandleToken<Named>(NamedLine(), nullptr, request, channel, &header, nullptr), c.text != nullptr);
            std::rewind(script_writer().ochan);
            char written[600] = {};
            const size_t n = std::fread(written, 1, sizeof written - 1, script_writer().ochan);
            std::fclose(script_writer().ochan);
            script_writer().ochan = nullptr;
            session_dispose(channel);
            if (request == kRequestWrite) {
                EXPECT_EQ(std::string(written, n), c.text ? c.text : "");
            } else if (c.text && c.token[8] == 3) {
                const decltype(listed) expected = {{kElementPascalString, 8, 4}, {kElementPascalString, 12, 2}};
                EXPECT_EQ(listed, expected);
            } else if (!c.text) {
                EXPECT_TRUE(listed.empty());
            }
        }
    }
    script_list().sl_elt_proc = nullptr;
}

// A line that ends with its values takes what follows them unread; any other
// refuses it as trailing text.
TEST_F(TokenDescriptorTest, ALineThatEndsWithItsValuesLeavesTheRestUnread) {
    auto unread = ModeLine(LengthCheck::kNone, false);
    unread.rest_unread = true;
    const auto whole = ModeLine(LengthCheck::kNone, false);
    for (const auto& [line, text, taken] : std::vector<std::tuple<const TokenDescriptor<Mode>*, const char*, bool>>{
             {&unread, " 2 and more\n", true}, {&unread, " 2\n", true}, {&whole, " 2 and more\n", false},
             {&unread, " more\n", false}}) {
        SCOPED_TRACE(text);
        err_code = 0;
        err_abort = false;
        std::vector<char> buffer(text, text + std::strlen(text) + 1);
        char* cursor = buffer.data();
        Mode m;
        EXPECT_EQ(ParseLine(*line, &cursor, m), taken);
        if (taken) EXPECT_EQ(m.mode, 2);
        if (line == &whole) EXPECT_EQ(err_code, kErrTrailingText);
    }
    auto bare = BareLine(306, "save");
    bare.rest_unread = true;
    char text[] = " as well\n";
    char* cursor = text;
    session_channel* channel = token_start(1, 2);
    EXPECT_TRUE(HandleBareToken(bare, nullptr, kRequestParse, channel, nullptr, &cursor));
    EXPECT_EQ(Bytes(channel), (std::vector<unsigned char>{0x01, 0x32, 0, 0, 0, 0, 0, 8}));
    token_end(channel);
    session_dispose(channel);
}

// Word fields of their own two words after a keyword of several words, and a
// field that belongs to the line only while an earlier one holds a value.
struct WordChoice {
    int16_t kind = 0;
    int16_t extra = 5; // only while kind is 1
    double at = 0;
};

constexpr const char* kWordChoiceKinds[] = {"Plain", "Fancy"};

const TokenDescriptor<WordChoice> kWordChoiceLine = [] {
    TokenDescriptor<WordChoice> d{301, "choice", {}};
    TokenField<WordChoice> kindField{"kind of thing", &WordChoice::kind, {0, 1}, {0, 1}};
    kindField.check_word = true;
    kindField.words = kWordChoiceKinds;
    d.fields.push_back(kindField);
    TokenField<WordChoice> extraField{"extra", &WordChoice::extra, {0, 9}, {0, 9}};
    extraField.when_field = 0;
    extraField.when_value = 1;
    d.fields.push_back(extraField);
    d.fields.push_back({"place at", &WordChoice::at, {0, 10}, {0, 10}, "%g"});
    return d;
}();

TEST_F(TokenDescriptorTest, WordsOfTheirOwnAndFieldsOfOneKindReadAndWriteTheirLine) {
    struct Case {
        const char* line;
        bool taken;
        const char* written;
        int16_t extra;
    } cases[] = {
        {" kind of thing Fancy extra 7 place at 2", true, "choice kind of thing Fancy extra 7 place at 2\n", 7},
        {" kind of thing Plain place at 12", true, "choice kind of thing Plain place at 10\n", 5},
        {" kind of thing Plain extra 7 place at 2", false, nullptr, 0}, // not of this kind
        {" kind of thing Fancy place at 2", false, nullptr, 0},         // missing
        {" kind of thing Odd place at 2", false, nullptr, 0},           // not one of the words
        {" kind thing Plain place at 2", false, nullptr, 0},            // a keyword's word missing
        {" kind of thing Plain place 2", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        err_code = 0;
        err_abort = false;
        std::string line = std::string(c.line) + "\n";
        char* cursor = line.data();
        WordChoice r;
        EXPECT_EQ(ParseLine(kWordChoiceLine, &cursor, r), c.taken);
        if (!c.taken) continue;
        EXPECT_EQ(r.extra, c.extra);
        EXPECT_EQ(TextLine(kWordChoiceLine, r), c.written);
    }
}

// What reading a line does besides making its token runs only for a line that
// is taken, before the token, and may write into the channel first.
std::vector<std::string>& ReadEffects() {
    static std::vector<std::string> seen;
    return seen;
}

TEST_F(TokenDescriptorTest, AReadingEffectRunsForATakenLineBeforeItsToken) {
    auto line = ModeLine(LengthCheck::kNone, false);
    line.on_read = [](const Mode& m, session_channel* c) {
        ReadEffects().push_back(std::to_string(m.mode) + (c ? " into a channel" : " checked"));
        if (c) PutToken(BareLine(307, "held"), c, NoValues{});
    };
    for (const auto& [text, taken, effects] : std::vector<std::tuple<const char*, bool, std::vector<std::string>>>{
             {" 2\n", true, {"2 into a channel"}}, {" 2 more\n", false, {}}, {" 9\n", false, {}}}) {
        SCOPED_TRACE(text);
        err_code = 0;
        err_abort = false;
        ReadEffects().clear();
        std::vector<char> buffer(text, text + std::strlen(text) + 1);
        char* cursor = buffer.data();
        session_channel* channel = token_start(1, 2);
        EXPECT_EQ(HandleToken<Mode>(line, nullptr, kRequestParse, channel, nullptr, &cursor), taken);
        EXPECT_EQ(ReadEffects(), effects);
        if (taken) {
            std::vector<unsigned char> expected = {0x01, 0x33, 0, 0, 0, 0, 0, 8};
            Mode m;
            m.mode = 2;
            session_channel* alone = token_start(1, 2);
            PutToken(line, alone, m);
            const std::vector<unsigned char> token = Bytes(alone);
            token_end(alone);
            session_dispose(alone);
            expected.insert(expected.end(), token.begin(), token.end());
            EXPECT_EQ(Bytes(channel), expected);
        }
        token_end(channel);
        session_dispose(channel);
    }
    // A line only checked runs it with no channel.
    err_code = 0;
    err_abort = false;
    ReadEffects().clear();
    char text[] = " 1\n";
    char* cursor = text;
    EXPECT_TRUE(HandleToken<Mode>(line, nullptr, kRequestParse, nullptr, nullptr, &cursor));
    EXPECT_EQ(ReadEffects(), std::vector<std::string>{"1 checked"});
}

// A line that may also be its keyword alone: the bare form's token is its
// header alone, which passes the length check, lists nothing and plays with
// the fields' defaults; the full form stays as it is.
struct Spot {
    bool alone = false;
    int16_t x = 5;
};

TEST_F(TokenDescriptorTest, ABareFormIsTheKeywordAloneAndItsHeaderAlone) {
    TokenDescriptor<Spot> line{308, "spot", {{"x", &Spot::x, {0, 10}, {0, 10}, "%d", ShortValue(9, 0, 10)}}};
    line.length_check = LengthCheck::kAllExact;
    line.bare = &Spot::alone;
    struct Case {
        const char* text;
        bool taken;
        std::vector<unsigned char> bytes;
        const char* written;
    } cases[] = {
        {"\n", true, {0x01, 0x34, 0, 0, 0, 0, 0, 8}, "spot\n"},
        {"  \n", true, {0x01, 0x34, 0, 0, 0, 0, 0, 8}, "spot\n"},
        {" x 3\n", true, {0x01, 0x34, 0, 0, 0, 0, 0, 10, 0, 3}, "spot x 3\n"},
        {" 3\n", false, {}, nullptr},    // no keyword: neither form
        {" x\n", false, {}, nullptr},    // its value missing
        {" x 3 y\n", false, {}, nullptr}, // trailing text
    };
    std::vector<uint16_t> listed;
    script_list().sl_elt_proc = [&](const script_list_element& e, short, short) { listed.push_back(e.element_kind); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        err_code = 0;
        err_abort = false;
        std::vector<char> buffer(c.text, c.text + std::strlen(c.text) + 1);
        char* cursor = buffer.data();
        session_channel* channel = token_start(1, 2);
        EXPECT_EQ(HandleToken<Spot>(line, nullptr, kRequestParse, channel, nullptr, &cursor), c.taken);
        const std::vector<unsigned char> bytes = Bytes(channel);
        token_end(channel);
        session_dispose(channel);
        if (!c.taken) continue;
        EXPECT_EQ(bytes, c.bytes);
        // Read back: its text form, its list and what it plays.
        channel = session_init(1, bytes.data(), bytes.size());
        token_header header{};
        ASSERT_EQ(session_get_header(channel, &header), 0);
        Spot s;
        ASSERT_TRUE(ReadToken(line, channel, &header, s));
        EXPECT_EQ(s.alone, bytes.size() == 8);
        EXPECT_EQ(TextLine(line, s), c.written);
        session_dispose(channel);
        listed.clear();
        channel = session_init(1, bytes.data(), bytes.size());
        ASSERT_EQ(session_get_header(channel, &header), 0);
        EXPECT_TRUE(HandleToken<Spot>(line, nullptr, kRequestList, channel, &header, nullptr));
        EXPECT_EQ(listed.size(), bytes.size() == 8 ? 0u : 1u);
        session_dispose(channel);
        static Spot played;
        channel = session_init(1, bytes.data(), bytes.size());
        ASSERT_EQ(session_get_header(channel, &header), 0);
        EXPECT_TRUE(HandleToken<Spot>(line, [](const Spot& p) { return (played = p), true; }, kRequestReplay, channel,
                                      &header, nullptr));
        EXPECT_EQ(played.alone, bytes.size() == 8);
        EXPECT_EQ(played.x, bytes.size() == 8 ? 5 : 3);
        session_dispose(channel);
    }
    script_list().sl_elt_proc = nullptr;
    // A token of another length than either form's is refused.
    const std::vector<unsigned char> longer = {0x01, 0x34, 0, 0, 0, 0, 0, 12, 0, 3, 0, 0};
    session_channel* channel = session_init(1, longer.data(), longer.size());
    token_header header{};
    ASSERT_EQ(session_get_header(channel, &header), 0);
    EXPECT_FALSE(HandleToken<Spot>(line, [](const Spot&) { return true; }, kRequestReplay, channel, &header, nullptr));
    session_dispose(channel);
    // Without a length check a token too short for the full form is the bare
    // one: written as the keyword alone.
    line.length_check = LengthCheck::kNone;
    const token_header cut{308, 0, 9};
    Spot s;
    ASSERT_TRUE(ReadToken(line, nullptr, &cut, s));
    EXPECT_TRUE(s.alone);
    EXPECT_EQ(TextLine(line, s), "spot\n");
}

// A token read from its bytes through a descriptor: whether it was taken,
// its text form and where the script list shows its values ("offset+size").
template <class Record> struct ReadBack {
    bool taken = false;
    std::string text;
    std::string listed;
};
template <class Record>
ReadBack<Record> ReadBytes(const TokenDescriptor<Record>& d, const std::vector<unsigned char>& bytes) {
    ReadBack<Record> out;
    Record r{};
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    EXPECT_EQ(session_get_header(channel, &header), 0);
    out.taken = LengthAccepted(d, kRequestReplay, &header) && ReadToken(d, channel, &header, r);
    if (out.taken) out.text = TextLine(d, r);
    session_dispose(channel);
    script_list().sl_elt_proc = [&out](const script_list_element& e, short, short) {
        out.listed += std::to_string(e.value_offset) + "+" + std::to_string(e.value_size) + ";";
    };
    channel = session_init(1, bytes.data(), bytes.size());
    EXPECT_EQ(session_get_header(channel, &header), 0);
    if (!HandleToken<Record>(d, nullptr, kRequestList, channel, &header, nullptr)) out.listed += "refused";
    session_dispose(channel);
    script_list().sl_elt_proc = nullptr;
    return out;
}

struct Versioned {
    int16_t a = 0, b = 7, c = 9;
    uint8_t form = 0;
};

// "versioned a A b B c C", whose older tokens lack b (12 bytes), or b and c
// (10 bytes).
TokenDescriptor<Versioned> VersionedLine() {
    TokenDescriptor<Versioned> d{306,
                                 "versioned",
                                 {{"a", &Versioned::a, kAnyValue, kAnyValue, "%d", ShortValue(1, 1, 0)},
                                  {"b", &Versioned::b, kAnyValue, kAnyValue, "%d", ShortValue(2, 1, 0)},
                                  {"c", &Versioned::c, kAnyValue, kAnyValue, "%d", ShortValue(3, 1, 0)}}};
    d.older_forms = {{12, {0, 2}}, {10, {0}}};
    d.form = &Versioned::form;
    return d;
}

// A shorter token is read in the longest older form it holds: the values it
// lacks keep their defaults and leave the text and the list; a line makes
// the whole form.
TEST_F(TokenDescriptorTest, OlderShorterFormsHoldTheirOwnValues) {
    struct Case {
        std::vector<unsigned char> bytes;
        bool taken;
        const char* text;
        const char* listed;
    };
    const Case cases[] = {
        {{0x01, 0x32, 0, 0, 0, 0, 0, 14, 0, 1, 0, 2, 0, 3}, true, "versioned a 1 b 2 c 3\n", "8+2;10+2;12+2;"},
        {{0x01, 0x32, 0, 0, 0, 0, 0, 12, 0, 1, 0, 3}, true, "versioned a 1 c 3\n", "8+2;10+2;"},
        {{0x01, 0x32, 0, 0, 0, 0, 0, 10, 0, 1}, true, "versioned a 1\n", "8+2;"},
        // Shorter than every form: the oldest, whose value is missing.
        {{0x01, 0x32, 0, 0, 0, 0, 0, 8}, false, "", "8+2;refused"},
    };
    for (const Case& c : cases) {
        const auto got = ReadBytes(VersionedLine(), c.bytes);
        EXPECT_EQ(got.taken, c.taken) << c.text;
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.listed, c.listed) << c.text;
    }
    char line[] = " a 4 b 5 c 6\n";
    char* cursor = line;
    Versioned v;
    ASSERT_TRUE(ParseLine(VersionedLine(), &cursor, v));
    EXPECT_EQ(RecordLength(VersionedLine(), v), 14u);
    EXPECT_EQ(TextLine(VersionedLine(), v), "versioned a 4 b 5 c 6\n");
}

struct Rest {
    int16_t n = 0;
    std::string text;
};

// "rest N "text"": the text takes the rest of the token, at most 6 bytes; the
// token is at most 20 bytes long.
TokenDescriptor<Rest> RestLine(bool fills) {
    TokenField<Rest> text{"", &Rest::text, {0, 255}, {0, 6}, "%d", PascalString(2)};
    text.fills_token = fills;
    text.lists_rest = !fills;
    TokenDescriptor<Rest> d{307, "rest", {{"", &Rest::n, kAnyValue, kAnyValue, "%d", ShortValue(1, 1, 0)}, text}};
    d.lists_read = true;
    d.most_length = 20;
    return d;
}

// A text that fills its token reads its length's bytes (zeros past the
// token's end) and lists over the whole rest, which must lie in the stored
// range; a text listed over the rest reads its padded string alone; a token
// longer than the most is refused.
TEST_F(TokenDescriptorTest, ATextMayTakeOrListTheRestOfItsToken) {
    struct Case {
        bool fills;
        std::vector<unsigned char> bytes;
        bool taken;
        std::string text;
        const char* listed;
    };
    const Case cases[] = {
        {true, {0x01, 0x33, 0, 0, 0, 0, 0, 14, 0, 1, 3, 'a', 'b', 'c'}, true, "rest 1 \"abc\"\n", "8+2;10+4;"},
        {true, {0x01, 0x33, 0, 0, 0, 0, 0, 14, 0, 1, 5, 'a', 'b', 'c'}, true,
         std::string("rest 1 \"abc\0\0\"\n", 15), "8+2;10+4;"},
        {true, {0x01, 0x33, 0, 0, 0, 0, 0, 10, 0, 1}, true, "rest 1 \"\"\n", "8+2;10+0;"},
        // Eight bytes of rest: more than the text may take.
        {true, {0x01, 0x33, 0, 0, 0, 0, 0, 18, 0, 1, 1, 'a', 0, 0, 0, 0, 0, 0}, false, "", "refused"},
        {false, {0x01, 0x33, 0, 0, 0, 0, 0, 16, 0, 1, 1, 'a', 0, 0, 0, 0}, true, "rest 1 \"a\"\n", "8+2;10+6;"},
        // Longer than the most.
        {false, {0x01, 0x33, 0, 0, 0, 0, 0, 22, 0, 1, 1, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, "", "refused"},
    };
    for (const Case& c : cases) {
        const auto got = ReadBytes(RestLine(c.fills), c.bytes);
        EXPECT_EQ(got.taken, c.taken) << c.text;
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.listed, c.listed) << c.text;
    }
}


// Reads a line's values from `first` (the line after its keyword) into `r`,
// its further lines from `next`; whether it was read.
template <class Record>
bool ParseWithLines(const TokenDescriptor<Record>& d, const char* first, const char* next, Record& r) {
    err_code = 0;
    err_abort = false;
    std::FILE* rest = std::tmpfile();
    std::fputs(next, rest);
    std::rewind(rest);
    init_scriptin_stream(rest);
    std::vector<char> buffer(first, first + std::strlen(first) + 1);
    char* cursor = buffer.data();
    const bool read = ParseLine(d, &cursor, r);
    term_scriptin_stream();
    std::fclose(rest);
    return read;
}

struct Strict {
    int32_t size = 0;
    std::string text;
    bool marked = false;
};

// "strict [marked] size N" and its text in "piece" lines read strictly; the
// token ends with the text, which the script list shows in blocks: once its
// size's control is shown and checked, or (`read_first`) once the token is
// read whole and only for a token of at most 20 bytes.
TokenDescriptor<Strict> StrictLine(bool read_first) {
    TokenField<Strict> text = SizedTextLines(&Strict::text, 0, "piece", kErrOutOfRange);
    text.strict_lines = true;
    text.list = StringBlocks(5);
    TokenDescriptor<Strict> d{309,
                              "strict",
                              {{"size", &Strict::size, {0, 100}, {0, 100}, "%d", LongValue(4, 0, 100)}, text},
                              false,
                              nullptr,
                              LengthCheck::kAtLeast};
    d.values_fill = true;
    d.alternate = &Strict::marked;
    d.alternate_word = "marked";
    d.lists_read = read_first;
    d.lists_checked = !read_first;
    d.lists_most_length = read_first ? 20 : 0;
    return d;
}

std::vector<unsigned char> StrictToken(uint16_t flags, uint32_t size, const std::string& text) {
    const uint32_t length = 12 + uint32_t(text.size());
    std::vector<unsigned char> b = {0x01, 0x35, uint8_t(flags >> 8), uint8_t(flags), uint8_t(length >> 24),
                                    uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    for (int i = 3; i >= 0; --i) b.push_back(uint8_t(size >> (8 * i)));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// Strict text lines take each character at once after the keyword and after
// the blanks that follow the one before, refuse control characters and bytes
// of 128 or more, and end with the text; an optional word after the keyword
// is bit 0 of the header; a stored text the lines cannot carry is not
// written; the list shows the text in blocks of 20.
TEST_F(TokenDescriptorTest, StrictTextLinesAndTheirBlocksInTheList) {
    struct Case {
        const char* first;
        const char* next;
        bool read;
        const char* text;
    };
    const Case cases[] = {
        {" size 3\n", "piece a b  c\n", true, "strict size 3\n  piece  abc\n"},
        {" marked size 2\n", "piece ab\n", true, "strict marked size 2\n  piece  ab\n"},
        {" size 0\n", "", true, "strict size 0\n"},
        {" size 2\n", "piece a\npiece b\n", true, "strict size 2\n  piece  ab\n"},
        {" size 2\n", "piece\npiece ab\n", false, ""},
        {" size 2\n", "piece a\xC3\n", false, ""},
        {" size 2\n", "piece a\x01\n", false, ""},
        {" size 2\n", "piece abc\n", false, ""},
        {" marks size 2\n", "piece ab\n", false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.first) + k.next);
        Strict r;
        const bool read = ParseWithLines(StrictLine(false), k.first, k.next, r);
        EXPECT_EQ(read, k.read);
        if (!read) continue;
        EXPECT_EQ(TextLine(StrictLine(false), r), k.text);
        session_channel* channel = token_start(1, 2);
        ASSERT_NE(channel, nullptr);
        PutToken(StrictLine(false), channel, r);
        EXPECT_EQ(Bytes(channel), StrictToken(r.marked ? 1 : 0, uint32_t(r.size), r.text));
        token_end(channel);
        session_dispose(channel);
    }

    // Writing: a text of a control character is refused.
    for (const auto& [text, written] : {std::pair<std::string, bool>{"ab", true}, {"a\x01", false}, {"\xC3\xA9", false}}) {
        const std::vector<unsigned char> token = StrictToken(0, uint32_t(text.size()), text);
        session_channel* channel = session_init(1, token.data(), token.size());
        token_header header{};
        ASSERT_EQ(session_get_header(channel, &header), 0);
        script_writer().ochan = std::tmpfile();
        EXPECT_EQ(HandleToken<Strict>(StrictLine(false), nullptr, kRequestWrite, channel, &header, nullptr), written)
            << text;
        std::fclose(script_writer().ochan);
        script_writer().ochan = nullptr;
        session_dispose(channel);
    }

    const std::string long_text(24, 'x');
    struct Listed {
        bool read_first;
        std::vector<unsigned char> bytes;
        const char* listed;
    };
    const Listed listed[] = {
        {false, StrictToken(0, 24, long_text), "8+4;12+20;32+4;"},
        {false, StrictToken(0, 0, ""), "8+4;"},
        {false, StrictToken(0, 3, "abcd"), "8+4;refused"},
        {false, StrictToken(0, 102, std::string(102, 'x')), "8+4;refused"},
        {true, StrictToken(0, 6, "abcdef"), "8+4;12+6;"},
        {true, StrictToken(0, 24, long_text), ""},
        {true, StrictToken(0, 3, "abcd"), "refused"},
    };
    for (const Listed& l : listed)
        EXPECT_EQ(ReadBytes(StrictLine(l.read_first), l.bytes).listed, l.listed) << l.listed;
}


struct Optional {
    int16_t has_a = 0, has_b = 0, a = 0;
    std::string b;
};

// "optional list A B", then "a_line N" while A is 1 and "b_line "text""
// while B is 1, then "end_optional"; the token holds the flags, then the
// values they name.
TokenDescriptor<Optional> OptionalLine() {
    TokenField<Optional> a{"", &Optional::a, {0, 9}, {0, 9}, "%d", ShortValue(3, 0, 9)};
    TokenField<Optional> b{"", &Optional::b, {0, 255}, kAnyValue, "%d", PascalString(4)};
    a.continued = "a_line";
    b.continued = "b_line";
    a.when_field = 0;
    b.when_field = 1;
    a.when_value = b.when_value = 1;
    a.when_in_token = b.when_in_token = true;
    a.list_checked = true;
    b.breaks_blanked = true;
    TokenField<Optional> has_a{"", &Optional::has_a, {0, 1}, {0, 1}};
    TokenField<Optional> has_b{"", &Optional::has_b, {0, 1}, {0, 1}};
    has_a.group = has_b.group = "list";
    TokenDescriptor<Optional> d{310, "optional", {has_a, has_b, a, b}, false, nullptr, LengthCheck::kAtLeast};
    d.values_fill = true;
    d.closing = "end_optional";
    return d;
}

// A value kept only while its flag is 1 is left out of the line and the
// token otherwise, its continuation line too; a closing line ends the line;
// a text is written with its quotes and line ends as blanks; a value the
// list checks is refused outside its range or past the token's end.
TEST_F(TokenDescriptorTest, ValuesKeptWhileTheirFlagsAreOnAndAClosingLine) {
    EXPECT_EQ(TokenLength(OptionalLine()), 12u);
    struct Case {
        const char* first;
        const char* next;
        const char* text; // empty: refused
        std::vector<unsigned char> token;
    };
    const Case cases[] = {
        {" list 1 1\n", "a_line 3\nb_line \"x\"\nend_optional\n", "optional list 1 1\na_line 3\nb_line \"x\"\nend_optional\n",
         {0x01, 0x36, 0, 0, 0, 0, 0, 16, 0, 1, 0, 1, 0, 3, 1, 'x'}},
        {" list 0 1\n", "b_line \"x\"\nend_optional\n", "optional list 0 1\nb_line \"x\"\nend_optional\n",
         {0x01, 0x36, 0, 0, 0, 0, 0, 14, 0, 0, 0, 1, 1, 'x'}},
        {" list 0 0\n", "end_optional\n", "optional list 0 0\nend_optional\n", {0x01, 0x36, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0}},
        {" list 0 0\n", "end_optional x\n", "", {}},
        {" list 1 0\n", "end_optional\n", "", {}},
        {" list 0 0\n", "", "", {}},
        {" list 0 0\n", "a_line 3\nend_optional\n", "", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.first) + k.next);
        Optional r;
        const bool read = ParseWithLines(OptionalLine(), k.first, k.next, r);
        EXPECT_EQ(read, *k.text != 0);
        if (!read) continue;
        EXPECT_EQ(TextLine(OptionalLine(), r), k.text);
        session_channel* channel = token_start(1, 2);
        ASSERT_NE(channel, nullptr);
        PutToken(OptionalLine(), channel, r);
        EXPECT_EQ(Bytes(channel), k.token);
        token_end(channel);
        session_dispose(channel);
        EXPECT_EQ(ReadBytes(OptionalLine(), k.token).text, k.text);
    }
    Optional quoted;
    quoted.has_b = 1;
    quoted.b = std::string("a\"b\nc\0d", 7);
    EXPECT_EQ(TextLine(OptionalLine(), quoted), "optional list 0 1\nb_line \"a b c d\"\nend_optional\n");

    struct Listed {
        std::vector<unsigned char> bytes;
        bool taken;
        const char* listed;
    };
    const Listed listed[] = {
        {{0x01, 0x36, 0, 0, 0, 0, 0, 16, 0, 1, 0, 1, 0, 3, 1, 'x'}, true, "12+2;14+2;"},
        {{0x01, 0x36, 0, 0, 0, 0, 0, 14, 0, 1, 0, 0, 0, 12}, false, "12+2;refused"},
        // The value's flag is on, but the token ends before it.
        {{0x01, 0x36, 0, 0, 0, 0, 0, 12, 0, 1, 0, 0, 0, 3}, false, "12+2;refused"},
        // A flag beyond 1 names nothing in the list and refuses the token.
        {{0x01, 0x36, 0, 0, 0, 0, 0, 12, 0, 2, 0, 0}, false, ""},
    };
    for (const Listed& l : listed) {
        const auto got = ReadBytes(OptionalLine(), l.bytes);
        EXPECT_EQ(got.taken, l.taken) << l.listed;
        EXPECT_EQ(got.listed, l.listed);
    }
}

// The token of record `r`.
template <class Record> std::vector<unsigned char> TokenOf(const TokenDescriptor<Record>& d, const Record& r) {
    session_channel* channel = token_start(1, 2);
    if (!channel) return {};
    PutToken(d, channel, r);
    std::vector<unsigned char> token = Bytes(channel);
    token_end(channel);
    session_dispose(channel);
    return token;
}

struct Carried {
    int16_t n = 0;
    std::string name, bytes;
};

// "carried N "name" size S" and its hex_data lines: a number and a name,
// then at most 6 bytes, each whole group of four reversed in the stream;
// `padded`: bytes kept as they are, odd ones followed by a zero byte, else
// an odd count is refused.
TokenDescriptor<Carried> CarriedLine(bool padded) {
    TokenDescriptor<Carried> d{309,
                               "carried",
                               {{"", &Carried::n, kAnyValue, kAnyValue, "%d", ShortValue(1, 1, 0)},
                                {"", &Carried::name, {0, 255}, kAnyValue, "%d", PascalString(2), false, true}}};
    d.body = &Carried::bytes;
    d.body_form.most = 6;
    d.body_form.kind = padded ? 0 : 3;
    d.body_form.even = !padded;
    d.body_form.padded = padded;
    return d;
}

// A line's body is its size and its data lines after the fields; the token
// holds the fields' size, the fields and the bytes, each size checked
// against the token before the bytes are read.
TEST_F(TokenDescriptorTest, ABodyFollowsTheFieldsAndTheirSize) {
    struct LineCase {
        bool padded;
        const char* first;
        const char* next;
        short error; // 0: read; -1: refused, whatever the code
        std::vector<unsigned char> token;
        const char* written;
    };
    const LineCase lines[] = {
        {false, " 5 \"ab\" size 4\n", "  hex_data  0102 0304\n", 0,
         {0x01, 0x35, 0, 0, 0, 0, 0, 20, 0, 6, 0, 5, 2, 'a', 'b', 0, 4, 3, 2, 1},
         "carried 5 \"ab\" size 4\n  hex_data  01020304\n"},
        {false, " 5 \"\" size 0\n", "", 0, {0x01, 0x35, 0, 0, 0, 0, 0, 14, 0, 4, 0, 5, 0, 0}, "carried 5 \"\" size 0\n"},
        {true, " 1 \"a\" size 3\n", "  hex_data  0A0B0C\n", 0,
         {0x01, 0x35, 0, 0, 0, 0, 0, 18, 0, 4, 0, 1, 1, 'a', 0x0A, 0x0B, 0x0C, 0},
         "carried 1 \"a\" size 3\n  hex_data  0A0B0C\n"},
        {false, " 1 \"a\" size 3\n", "  hex_data  0A0B0C\n", kErrOutOfRange, {}, ""},
        {false, " 1 \"a\" size 8\n", "  hex_data  0102030405060708\n", kErrOutOfRange, {}, ""},
        {false, " 1 \"a\" size -2\n", "", kErrOutOfRange, {}, ""},
        {false, " 1 \"a\" size 2 more\n", "  hex_data  0102\n", -1, {}, ""},
        {false, " 1 \"a\" 2\n", "  hex_data  0102\n", -1, {}, ""},
        {false, " 1 \"a\" size 4\n", "  hex_data  0102\n", -1, {}, ""},
        {false, " 1 \"a\" size 2\n", "  other  0102\n", -1, {}, ""},
    };
    for (const LineCase& c : lines) {
        SCOPED_TRACE(std::string(c.first) + c.next);
        Carried r;
        EXPECT_EQ(ParseWithLines(CarriedLine(c.padded), c.first, c.next, r), c.error == 0);
        if (c.error != 0) {
            if (c.error > 0) EXPECT_EQ(err_code, c.error);
            continue;
        }
        const std::vector<unsigned char> token = TokenOf(CarriedLine(c.padded), r);
        EXPECT_EQ(token, c.token);
        const auto back = ReadBytes(CarriedLine(c.padded), token);
        EXPECT_TRUE(back.taken);
        EXPECT_EQ(back.text, c.written);
        EXPECT_EQ(back.listed, std::string("10+2;12+") + (r.name.empty() ? "2;" : r.name.size() == 1 ? "2;" : "4;"));
    }
    struct TokenCase {
        std::vector<unsigned char> bytes;
        bool taken;
    };
    const TokenCase tokens[] = {
        // The fields' size says 6 where they take 4.
        {{0x01, 0x35, 0, 0, 0, 0, 0, 16, 0, 6, 0, 1, 1, 'a', 0, 0}, false},
        // A negative fields' size, and a token shorter than its size word.
        {{0x01, 0x35, 0, 0, 0, 0, 0, 16, 0xFF, 0xFC, 0, 1, 1, 'a', 0, 0}, false},
        {{0x01, 0x35, 0, 0, 0, 0, 0, 8}, false},
        // More bytes than the body may carry.
        {{0x01, 0x35, 0, 0, 0, 0, 0, 22, 0, 4, 0, 1, 1, 'a', 1, 2, 3, 4, 5, 6, 7, 8}, false},
        {{0x01, 0x35, 0, 0, 0, 0, 0, 20, 0, 4, 0, 1, 1, 'a', 1, 2, 3, 4, 5, 6}, true},
    };
    for (const TokenCase& c : tokens) EXPECT_EQ(ReadBytes(CarriedLine(false), c.bytes).taken, c.taken);
    // Bytes the stream does not hold are refused, with an alert where the
    // line asks for one.
    const std::vector<unsigned char> cut = {0, 4, 0, 1, 1, 'a', 1, 2};
    for (bool alerting : {false, true}) {
        auto line = CarriedLine(false);
        line.body_form.alerts_unread = alerting;
        alerts.shown.clear();
        session_channel* channel = session_init(1, cut.data(), cut.size());
        const token_header header{309, 0, 18};
        Carried r;
        EXPECT_FALSE(ReadToken(line, channel, &header, r));
        session_dispose(channel);
        EXPECT_EQ(alerts.shown.size(), alerting ? 1u : 0u);
    }
}

// A descriptor made from a table row refuses or changes a parsed line
// through `taken`, which is given the row; a line that must hold its least
// length only on playback is written and listed whatever its length.
TEST_F(TokenDescriptorTest, ATakenLineIsCheckedWithItsRowAndAShortTokenIsOnlyRefusedOnPlayback) {
    struct Row {
        int16_t most;
    };
    const Row rows[] = {{4}, {9}};
    for (const Row& row : rows) {
        TokenDescriptor<Sample> d{310, "taken", {{"level", &Sample::level, kAnyValue}}};
        d.context = &row;
        d.taken = [](Sample& s, const void* context) {
            if (s.level > static_cast<const Row*>(context)->most) return script_parse_fail(kErrOutOfRange);
            s.level = int16_t(s.level * 2);
            return true;
        };
        char line[] = " level 6\n";
        char* cursor = line;
        session_channel* channel = token_start(1, 2);
        ASSERT_NE(channel, nullptr);
        err_code = 0;
        EXPECT_EQ(HandleToken<Sample>(d, nullptr, kRequestParse, channel, nullptr, &cursor), row.most == 9);
        EXPECT_EQ(Bytes(channel), row.most == 9 ? (std::vector<unsigned char>{0x01, 0x36, 0, 0, 0, 0, 0, 10, 0, 12})
                                                : std::vector<unsigned char>{});
        if (row.most == 4) EXPECT_EQ(err_code, kErrOutOfRange);
        token_end(channel);
        session_dispose(channel);
    }
    TokenDescriptor<Sample> d{310, "taken", {{"level", &Sample::level, kAnyValue}}};
    d.length_check = LengthCheck::kAtLeastReplayed;
    const token_header shorter{310, 0, 8}, whole{310, 0, 10};
    for (short request : {kRequestWrite, kRequestList, kRequestParse})
        EXPECT_TRUE(LengthAccepted(d, request, &shorter)) << request;
    EXPECT_FALSE(LengthAccepted(d, kRequestReplay, &shorter));
    EXPECT_TRUE(LengthAccepted(d, kRequestReplay, &whole));
}

struct Drafted {
    std::string text, table;
};

// "drafted", then "pattern "T"" on a line of its own, two rows of the
// 8-byte table ("  row R: v v v", 4 bytes to a row) and "end_drafted"; the
// text stands in the token behind its 16-bit count (at most 6 bytes), and
// the values fill the token.
TokenDescriptor<Drafted> DraftedLine() {
    TokenField<Drafted> text{"", &Drafted::text, {0, 4}, {0, 6}, "%d", WordString(5), false, true};
    text.worded = true;
    text.continued = "pattern";
    auto table = RowsField(&Drafted::table, 8, "row", 2, 3, 4, {0, 1}, 6);
    table.row_indent = "  ";
    TokenDescriptor<Drafted> d{311, "drafted", {text, table}};
    d.closing = "end_drafted";
    d.lists_read = true;
    d.values_fill = true;
    // The line's text is kept with a zero byte after it and padded even.
    d.recorded = [](Drafted& r) {
        r.text.push_back('\0');
        if (r.text.size() % 2) r.text.push_back('\0');
    };
    return d;
}

// A counted text and a table of rows each stand on their own lines, in any
// row order, ended by the closing line; the token keeps the text's count and
// bytes and the table's bytes, each count checked against the token's
// bytes left before any is read.
TEST_F(TokenDescriptorTest, CountedTextsAndTableRowsStandOnLinesOfTheirOwn) {
    struct LineCase {
        const char* next; // the lines after "drafted"
        short error;      // 0: read; -1: refused, whatever the code
        std::vector<unsigned char> token;
        const char* written;
        const char* listed;
    };
    const LineCase lines[] = {
        {"pattern \"abc\"\n  row 1: 0 1 1\n  row 0: 1 0 0\nend_drafted\n", 0,
         {0x01, 0x37, 0, 0, 0, 0, 0, 22, 0, 4, 'a', 'b', 'c', 0, 1, 0, 0, 0, 0, 1, 1, 0},
         "drafted\npattern \"abc\"\n  row 0: 1 0 0\n  row 1: 0 1 1\nend_drafted\n",
         "8+6;14+1;15+1;16+1;18+1;19+1;20+1;"},
        // A row given twice keeps its last; the one left out stays zero.
        {"pattern \"\"\nrow 0: 1 1 1\nrow 0:0 -0 1\nend_drafted\n", 0,
         {0x01, 0x37, 0, 0, 0, 0, 0, 20, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
         "drafted\npattern \"\"\n  row 0: 0 0 1\n  row 1: 0 0 0\nend_drafted\n",
         "8+4;12+1;13+1;14+1;16+1;17+1;18+1;"},
        {"pattern \"abcde\"\n  row 0: 0 0 0\n  row 1: 0 0 0\nend_drafted\n", kErrOutOfRange, {}, "", ""},
        {"pattern \"a\"\n  row 2: 0 0 0\n  row 1: 0 0 0\nend_drafted\n", kErrOutOfRange, {}, "", ""},
        {"pattern \"a\"\n  row 0: 0 0 2\n  row 1: 0 0 0\nend_drafted\n", kErrOutOfRange, {}, "", ""},
        {"pattern \"a\"\n  row 0 : 0 0 0\n  row 1: 0 0 0\nend_drafted\n", kErrKeywordMissing, {}, "", ""},
        {"pattern \"a\"\n  row 0: 0 0\n  row 1: 0 0 0\nend_drafted\n", kErrNumberMissing, {}, "", ""},
        {"pattern \"a\"\n  row 0: 0 0 0 0\n  row 1: 0 0 0\nend_drafted\n", -1, {}, "", ""},
        {"pattern \"a\"\n  row 0: 0 0 0\n  row 1: 0 0 0\n", -1, {}, "", ""},
        {"pattern \"a\"\n  row 0: 0 0 0\n  row 1: 0 0 0\nend_drafted now\n", -1, {}, "", ""},
        {"pattern \"a\"\n  row 0: 0 0 0\nend_drafted\n", -1, {}, "", ""},
    };
    for (const LineCase& c : lines) {
        SCOPED_TRACE(c.next);
        Drafted r;
        EXPECT_EQ(ParseWithLines(DraftedLine(), "\n", c.next, r), c.error == 0);
        if (c.error != 0) {
            if (c.error > 0) EXPECT_EQ(err_code, c.error);
            continue;
        }
        DraftedLine().recorded(r);
        const std::vector<unsigned char> token = TokenOf(DraftedLine(), r);
        EXPECT_EQ(token, c.token);
        const auto back = ReadBytes(DraftedLine(), token);
        EXPECT_TRUE(back.taken);
        EXPECT_EQ(back.text, c.written);
        // The text's control covers its count; a check box for each row value.
        EXPECT_EQ(back.listed, c.listed);
    }
    struct TokenCase {
        std::vector<unsigned char> bytes;
        bool taken;
    };
    const TokenCase tokens[] = {
        {{0x01, 0x37, 0, 0, 0, 0, 0, 20, 0, 2, 'a', 0, 1, 0, 0, 0, 0, 0, 0, 0}, true},
        // A count past what the table leaves, or past its stored range.
        {{0x01, 0x37, 0, 0, 0, 0, 0, 20, 0, 4, 'a', 0, 1, 0, 0, 0, 0, 0, 0, 0}, false},
        {{0x01, 0x37, 0, 0, 0, 0, 0, 26, 0, 8, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{0x01, 0x37, 0, 0, 0, 0, 0, 20, 0x80, 0, 'a', 0, 1, 0, 0, 0, 0, 0, 0, 0}, false},
        // Values that do not fill the token.
        {{0x01, 0x37, 0, 0, 0, 0, 0, 22, 0, 2, 'a', 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const TokenCase& c : tokens) EXPECT_EQ(ReadBytes(DraftedLine(), c.bytes).taken, c.taken);
}

// A name held only while its code is 1, read and written in its own form
// (here: upper case kept, lower case written).
struct Coded {
    int16_t code = 0;
    std::string name;
};

bool UpperName(char** text, std::string& kept) {
    if (!input_qstring(text, kept)) return false;
    for (char& c : kept) c = char(std::toupper(static_cast<unsigned char>(c)));
    return kept.find('!') == std::string::npos || script_parse_fail(kErrOutOfRange);
}

std::string LowerName(const std::string& kept) {
    std::string out = "'";
    for (char c : kept) out += char(std::tolower(static_cast<unsigned char>(c)));
    return out + "'";
}

TokenDescriptor<Coded> CodedLine() {
    TokenDescriptor<Coded> d{310, "coded", {{"code", &Coded::code, {0, 1}, {0, 1}, "%d", ShortValue(5, 0, 1)}}};
    TokenField<Coded> name{"", &Coded::name};
    name.when_field = 0;
    name.when_value = 1;
    name.when_in_token = true;
    name.text_read = UpperName;
    name.text_written = LowerName;
    d.fields.push_back(name);
    d.values_fill = true;
    return d;
}

TEST_F(TokenDescriptorTest, AFieldHeldOnlyWhileAnotherSaysSoAndATextInItsOwnForm) {
    struct Case {
        const char* line;
        short error; // 0: taken
        std::vector<unsigned char> token;
    };
    const Case cases[] = {
        {" code 1 \"Ab\"\n", 0, {0x01, 0x36, 0, 0, 0, 0, 0, 14, 0, 1, 2, 'A', 'B', 0}},
        {" code 0\n", 0, {0x01, 0x36, 0, 0, 0, 0, 0, 10, 0, 0}},
        {" code 0 \"Ab\"\n", kErrTrailingText, {}},
        {" code 1\n", kErrStringMissing, {}},
        {" code 1 \"a!\"\n", kErrOutOfRange, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        err_code = 0;
        err_abort = false;
        std::string line = k.line;
        char* cursor = line.data();
        session_channel* channel = token_start(1, 2);
        EXPECT_EQ(HandleToken<Coded>(CodedLine(), nullptr, kRequestParse, channel, nullptr, &cursor), k.error == 0);
        if (k.error == 0) EXPECT_EQ(Bytes(channel), k.token);
        else EXPECT_EQ(err_code, k.error);
        token_end(channel);
        session_dispose(channel);
    }
    // Stored: the name is read (and must fill the token) only after a 1.
    const auto named = ReadBytes(CodedLine(), {0x01, 0x36, 0, 0, 0, 0, 0, 14, 0, 1, 2, 'A', 'B', 0});
    EXPECT_TRUE(named.taken);
    EXPECT_EQ(named.text, "coded code 1 'ab'\n");
    EXPECT_EQ(named.listed, "8+2;");
    const auto bare = ReadBytes(CodedLine(), {0x01, 0x36, 0, 0, 0, 0, 0, 10, 0, 0});
    EXPECT_TRUE(bare.taken);
    EXPECT_EQ(bare.text, "coded code 0\n");
    EXPECT_FALSE(ReadBytes(CodedLine(), {0x01, 0x36, 0, 0, 0, 0, 0, 14, 0, 0, 2, 'A', 'B', 0}).taken);
    EXPECT_EQ(RecordLength(CodedLine(), Coded{0, "ABC"}), 10u);
    EXPECT_EQ(RecordLength(CodedLine(), Coded{1, "ABC"}), 14u);
    EXPECT_EQ(TokenLength(CodedLine()), 10u); // the least: without the name
}

// Reads a line's values from `first` with `next` as the lines after it, the
// reader's failure cleared first; into `channel` as its token when given.
template <class Record>
bool ParseWithLinesAfter(const TokenDescriptor<Record>& d, std::string first, const char* next, Record& r,
                         session_channel* channel = nullptr) {
    err_code = 0;
    err_abort = false;
    std::FILE* rest = std::tmpfile();
    std::fputs(next, rest);
    std::rewind(rest);
    init_scriptin_stream(rest);
    char* cursor = first.data();
    const bool read = channel ? HandleToken<Record>(d, nullptr, kRequestParse, channel, nullptr, &cursor)
                              : ParseLine(d, &cursor, r);
    term_scriptin_stream();
    std::fclose(rest);
    return read;
}

// A line closed by a keyword alone on the next line: read after the line,
// written after it, and its lines written each on its own.
TEST_F(TokenDescriptorTest, AClosingLineFollowsTheLineItCloses) {
    auto line = GridLine("%d");
    line.closing = "end_grid";
    EXPECT_EQ(TextLine(line, Grid{1, 0, 2, 3, 0x102030}),
              "grid offset x 2 y 3 dotted\ngrid2 color red 16 green 32 blue 48\nend_grid\n");
    struct Case {
        const char* next;
        bool read;
    };
    for (const Case& k : {Case{"grid2 color red 16 green 32 blue 48\nend_grid\n", true},
                          Case{"grid2 color red 16 green 32 blue 48\n", false},
                          Case{"grid2 color red 16 green 32 blue 48\nend_grid 1\n", false},
                          Case{"grid2 color red 16 green 32 blue 48\nend_grids\n", false}}) {
        SCOPED_TRACE(k.next);
        Grid g;
        EXPECT_EQ(ParseWithLinesAfter(line, " offset x 2 y 3 dotted\n", k.next, g), k.read);
    }
}

// A sized text in hexadecimal lines: read two digits a byte after the line,
// written 64 bytes to a line, its bytes as they stand in the token.
struct Blob {
    int32_t size = 0;
    std::string bytes;
};

TEST_F(TokenDescriptorTest, ASizedTextMayStandInHexadecimalLines) {
    TokenDescriptor<Blob> d{311,
                            "blob",
                            {{"size", &Blob::size, {0, 1000}, {0, 1000}},
                             SizedTextLines(&Blob::bytes, 0, "hex_data", kErrBadHexPair)}};
    d.fields[1].hex_text = true;
    d.values_fill = true;
    d.padded_even = true;
    EXPECT_EQ(TextLine(d, Blob{3, "\x0A\xFF\x01"}), "blob size 3\n  hex_data  0AFF01\n");
    EXPECT_EQ(TextLine(d, Blob{0, ""}), "blob size 0\n");
    const std::string seventy(70, '\x5A');
    std::string full;
    for (int i = 0; i < 64; ++i) full += "5A";
    EXPECT_EQ(TextLine(d, Blob{70, seventy}), "blob size 70\n  hex_data  " + full + "\n  hex_data  5A5A5A5A5A5A\n");
    struct Case {
        const char* next;
        bool read;
    };
    for (const Case& k : {Case{"  hex_data  0a ff\n  hex_data 01\n", true}, Case{"  hex_data  0aff\n", false},
                          Case{"  hex_data  0aXf01\n", false}, Case{"  hex_bytes  0aff01\n", false}}) {
        SCOPED_TRACE(k.next);
        Blob b;
        EXPECT_EQ(ParseWithLinesAfter(d, " size 3\n", k.next, b), k.read);
        if (!k.read) continue;
        EXPECT_EQ(b.bytes, std::string("\x0A\xFF\x01"));
        session_channel* channel = token_start(1, 2);
        PutToken(d, channel, b);
        EXPECT_EQ(Bytes(channel), (std::vector<unsigned char>{0x01, 0x37, 0, 0, 0, 0, 0, 16, 0, 0, 0, 3, 0x0A, 0xFF,
                                                               0x01, 0}));
        token_end(channel);
        session_dispose(channel);
    }
}

// A value the line's own reader takes (written as any field is), and a
// line whose reading keeps its record instead of putting a token.
struct Held {
    int16_t first = 0, second = 7;
};

std::vector<int16_t>& HeldRecords() {
    static std::vector<int16_t> kept; // what the line's reading kept, for the test to see
    return kept;
}

TEST_F(TokenDescriptorTest, ALineMayReadAValueItselfAndKeepItsRecordWithoutAToken) {
    TokenDescriptor<Held> d{312, "held", {{"first", &Held::first, {0, 9}}, {"second", &Held::second, {0, 9}}}};
    d.fields[1].read_by_line = true;
    // The second value only after "then", as "then second N".
    d.parse_text = [](char** text, Held& h) { return !kw_optional(text, "then") || kw_short(text, "second", &h.second, 0, 9); };
    d.on_read = [](const Held& h, session_channel*) { HeldRecords().assign({h.first, h.second}); };
    d.puts_no_token = true;
    EXPECT_EQ(TextLine(d, Held{1, 2}), "held first 1 second 2\n");
    for (const auto& [line, first, second] : {std::tuple<const char*, int16_t, int16_t>{" first 3\n", 3, 7},
                                              std::tuple<const char*, int16_t, int16_t>{" first 3 then second 4\n", 3, 4}}) {
        SCOPED_TRACE(line);
        HeldRecords().clear();
        std::string text = line;
        char* cursor = text.data();
        session_channel* channel = token_start(1, 2);
        ASSERT_TRUE(HandleToken<Held>(d, nullptr, kRequestParse, channel, nullptr, &cursor));
        EXPECT_EQ(HeldRecords(), (std::vector<int16_t>{first, second}));
        EXPECT_TRUE(Bytes(channel).empty());
        token_end(channel);
        session_dispose(channel);
    }
    std::string text = " first 3 second 4\n";
    char* cursor = text.data();
    EXPECT_FALSE(HandleToken<Held>(d, nullptr, kRequestParse, nullptr, nullptr, &cursor));
}

// A switch in the header's flags, the rest of the token's bytes kept as they
// stand, and the lines after the line that give and show them.
struct Packed {
    int16_t level = 0;
    int16_t undo = 0;
    std::string bytes;
};

bool ReadPackedLines(Packed& p) {
    char buffer[260];
    char* cursor = nullptr;
    if (!continuation_line(&cursor, buffer, "bytes")) return false;
    std::string word;
    if (!input_qstring(&cursor, word) || !assure_eol(&cursor)) return false;
    p.bytes = word;
    return !p.bytes.empty() || script_parse_fail(kErrOutOfRange);
}

std::string PackedLinesText(const Packed& p) { return "bytes \"" + p.bytes + "\"\n"; }

TokenDescriptor<Packed> PackedLine() {
    TokenDescriptor<Packed> d{313,
                              "packed",
                              {{"level", &Packed::level, {0, 9}},
                               HeaderFlagWord("undo", &Packed::undo, 0x100),
                               RestBytes(&Packed::bytes, 4)}};
    d.length_check = LengthCheck::kAtLeast;
    d.lists_read = true;
    d.parse_lines = ReadPackedLines;
    d.lines_text = PackedLinesText;
    return d;
}

TEST_F(TokenDescriptorTest, ASwitchInTheHeaderAndTheRestOfTheTokensBytesInLinesOfTheirOwn) {
    EXPECT_EQ(TokenLength(PackedLine()), 10u);
    EXPECT_EQ(TextLine(PackedLine(), Packed{2, 1, "ab"}), "packed level 2 undo\nbytes \"ab\"\n");
    struct Case {
        const char* first;
        const char* next;
        short error; // 0: taken
        std::vector<unsigned char> token;
    };
    const Case cases[] = {
        {" level 2 undo\n", "bytes \"abcd\"\n", 0, {0x01, 0x39, 0x01, 0x00, 0, 0, 0, 14, 0, 2, 'a', 'b', 'c', 'd'}},
        {" level 2\n", "bytes \"ab\"\n", 0, {0x01, 0x39, 0, 0, 0, 0, 0, 12, 0, 2, 'a', 'b'}},
        {" level 2\n", "bytes \"\"\n", kErrOutOfRange, {}},
        {" level 2\n", "other \"abc\"\n", -1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first);
        session_channel* channel = token_start(1, 2);
        Packed p;
        EXPECT_EQ(ParseWithLinesAfter(PackedLine(), k.first, k.next, p, channel), k.error == 0);
        if (k.error == 0) EXPECT_EQ(Bytes(channel), k.token);
        else if (k.error > 0) EXPECT_EQ(err_code, k.error);
        token_end(channel);
        session_dispose(channel);
    }
    // Stored: the switch from the header, the bytes as many as are left and
    // no more than the most.
    const auto taken = ReadBytes(PackedLine(), {0x01, 0x39, 0x01, 0x00, 0, 0, 0, 12, 0, 3, 'x', 'y'});
    EXPECT_TRUE(taken.taken);
    EXPECT_EQ(taken.text, "packed level 3 undo\nbytes \"xy\"\n");
    EXPECT_EQ(taken.listed, "");
    EXPECT_FALSE(ReadBytes(PackedLine(), {0x01, 0x39, 0, 0, 0, 0, 0, 16, 0, 3, 'u', 'v', 'w', 'x', 'y', 'z'}).taken);
    EXPECT_FALSE(ReadBytes(PackedLine(), {0x01, 0x39, 0, 0, 0, 0, 0, 8}).taken);
}

// A value only the line gives, worked out of the stored bytes for the text
// form, and a list that goes on only past tokens that hold some.
struct Counted {
    int16_t n = 0;
    std::string bytes;
};

TokenDescriptor<Counted> CountedLine() {
    TokenField<Counted> n{"n", &Counted::n, {0, 8}};
    n.line_only = true;
    TokenDescriptor<Counted> d{314, "counted", {n, RestBytes(&Counted::bytes, 8)}};
    d.recorded = [](Counted& c) { c.bytes.assign(size_t(c.n), 'z'); };
    d.before_text = [](Counted& c) {
        c.n = int16_t(c.bytes.size());
        return c.bytes.find('!') == std::string::npos;
    };
    d.lists_read = true;
    d.list_goes_on = [](const Counted& c) { return !c.bytes.empty(); };
    return d;
}

TEST_F(TokenDescriptorTest, AValueOnlyTheLineGivesIsWorkedOutOfTheStoredBytes) {
    EXPECT_EQ(TokenLength(CountedLine()), 8u);
    std::string line = " n 2\n";
    char* cursor = line.data();
    session_channel* channel = token_start(1, 2);
    ASSERT_TRUE(HandleToken<Counted>(CountedLine(), nullptr, kRequestParse, channel, nullptr, &cursor));
    EXPECT_EQ(Bytes(channel), (std::vector<unsigned char>{0x01, 0x3A, 0, 0, 0, 0, 0, 10, 'z', 'z'}));
    token_end(channel);
    session_dispose(channel);
    struct Case {
        std::vector<unsigned char> bytes;
        const char* written; // null: not written
        const char* listed;
    };
    const Case cases[] = {
        {{0x01, 0x3A, 0, 0, 0, 0, 0, 12, 'a', 'b', 'c', 'd'}, "counted n 4\n", ""},
        {{0x01, 0x3A, 0, 0, 0, 0, 0, 8}, "counted n 0\n", "refused"},
        {{0x01, 0x3A, 0, 0, 0, 0, 0, 10, 'a', '!'}, nullptr, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.listed);
        EXPECT_EQ(ReadBytes(CountedLine(), k.bytes).listed, k.listed);
        char* text = nullptr;
        size_t size = 0;
        script_writer().ochan = open_memstream(&text, &size);
        session_channel* stored = session_init(1, k.bytes.data(), k.bytes.size());
        token_header header{};
        ASSERT_EQ(session_get_header(stored, &header), 0);
        EXPECT_EQ(HandleToken<Counted>(CountedLine(), nullptr, kRequestWrite, stored, &header, nullptr),
                  k.written != nullptr);
        session_dispose(stored);
        std::fclose(script_writer().ochan);
        script_writer().ochan = nullptr;
        EXPECT_EQ(std::string(text, size), k.written ? k.written : "");
        std::free(text);
    }
}


// Repeated records that hold repeated records of their own: each pair's line
// is followed by its two lists of dots, each list counted by one of the
// pair's values.
struct Dot {
    int16_t x = 0;
};
struct Pair {
    int16_t a = 0, b = 0;
    std::vector<Dot> first, second;
};
struct Pairs {
    int16_t n = 0;
    std::vector<Pair> pairs;
};

TokenDescriptor<Pairs> PairsLine() {
    const TokenDescriptor<Dot> dot{0, "dot", {{"x", &Dot::x, {-9, 9}, {-9, 9}, "%d", ShortValue(3, -9, 9)}}};
    TokenDescriptor<Pair> pair{0,
                               "pair",
                               {{"a", &Pair::a, {0, 4}, {0, 4}, "%d", ShortValue(1, 0, 4)},
                                {"b", &Pair::b, {0, 4}, {0, 4}, "%d", ShortValue(2, 0, 4)}}};
    const RepeatedForm dots{.counts = {0, 4}, .indent = "    "};
    pair.repeated = RepeatedInTurn<Pair>(
        {RepeatedLines(&Pair::first, &Pair::a, dot, dots), RepeatedLines(&Pair::second, &Pair::b, dot, dots)});
    TokenDescriptor<Pairs> d{315, "pairs", {{"n", &Pairs::n, {0, 100}, {0, 100}, "%d", ShortValue(4, 0, 100)}}};
    d.values_fill = true;
    d.lists_checked = true;
    d.repeated = RepeatedLines(&Pairs::pairs, &Pairs::n, std::move(pair),
                               {.closing = "end_pairs", .counts = {0, 100}, .indent = "  "});
    return d;
}

TEST_F(TokenDescriptorTest, RepeatedRecordsMayHoldListsOfTheirOwn) {
    const std::string lines = "  pair a 1 b 2\n    dot x 1\n    dot x 2\n    dot x 3\n  pair a 0 b 1\n    dot x -4\n"
                              "end_pairs\n";
    const std::vector<unsigned char> token = {0x01, 0x3B, 0, 0, 0, 0, 0, 26, 0, 2, 0, 1, 0, 2,    0,   1,
                                              0,    2,    0, 3, 0, 0, 0, 1,  0xFF, 0xFC};
    const Pairs pairs{2, {{1, 2, {{1}}, {{2}, {3}}}, {0, 1, {}, {{-4}}}}};
    EXPECT_EQ(TextLine(PairsLine(), pairs), "pairs n 2\n" + lines);
    EXPECT_EQ(RecordLength(PairsLine(), pairs), 26u);
    struct Case {
        std::string next;
        bool read;
    };
    const Case cases[] = {
        {lines, true},
        // A pair's second list one dot short, text after a dot, a dot line
        // where a pair's is due.
        {"  pair a 1 b 2\n    dot x 1\n    dot x 2\n  pair a 0 b 1\n    dot x -4\nend_pairs\n", false},
        {"  pair a 1 b 2\n    dot x 1\n    dot x 2\n    dot x 3 more\n  pair a 0 b 1\n    dot x -4\nend_pairs\n", false},
        {"  pair a 1 b 1\n    dot x 1\n    dot x 2\n    dot x 3\n  pair a 0 b 1\n    dot x -4\nend_pairs\n", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.next);
        session_channel* channel = token_start(1, 2);
        Pairs r;
        EXPECT_EQ(ParseWithLinesAfter(PairsLine(), " n 2\n", k.next.c_str(), r, channel), k.read);
        EXPECT_EQ(Bytes(channel), k.read ? token : std::vector<unsigned char>{});
        token_end(channel);
        session_dispose(channel);
    }
    // Stored: read back to the same lines, each value listed where it
    // stands.
    const auto back = ReadBytes(PairsLine(), token);
    EXPECT_TRUE(back.taken);
    EXPECT_EQ(back.text, "pairs n 2\n" + lines);
    EXPECT_EQ(back.listed, "8+2;10+2;12+2;14+2;16+2;18+2;20+2;22+2;24+2;");

    // Counts that claim more than their token holds (a third pair, four dots
    // in a pair's second list): reading and the list stop at the token's end,
    // though another token follows.
    struct Damage {
        size_t at;
        unsigned char count;
        const char* listed;
    };
    for (const Damage& k : {Damage{9, 3, "8+2;10+2;12+2;14+2;16+2;18+2;20+2;22+2;24+2;refused"},
                            Damage{13, 4, "8+2;10+2;12+2;14+2;16+2;18+2;20+2;22+2;refused"}}) {
        SCOPED_TRACE(k.listed);
        std::vector<unsigned char> damaged = token;
        damaged[k.at] = k.count;
        damaged.insert(damaged.end(), token.begin(), token.end());
        session_channel* stored = session_init(1, damaged.data(), damaged.size());
        token_header header{};
        ASSERT_EQ(session_get_header(stored, &header), 0);
        Pairs r;
        EXPECT_FALSE(ReadToken(PairsLine(), stored, &header, r));
        EXPECT_LE(get_session_offset(stored), int(token.size()));
        session_dispose(stored);
        const auto refused = ReadBytes(PairsLine(), damaged);
        EXPECT_FALSE(refused.taken);
        EXPECT_EQ(refused.listed, k.listed);
    }
}

// Values a record keeps in other forms than its token's: a radius kept as a
// float that the token holds in 16.16, and a channel kept in 32 bits that the
// token holds in 16.
struct Kept {
    float radius = 2.5f;
    int32_t channel = 70000;
};
int32_t KeptFixed(float v) { return int32_t(std::floor(double(v) * 65536.0 + 0.5)); }
float KeptReal(int32_t v) { return float(double(v) / 65536.0); }
int16_t KeptLow(int32_t v) { return int16_t(v & 0xFFFF); }
int32_t KeptWide(int16_t v) { return v; }
int16_t KeptWhole(float v) { return int16_t(v); }
float KeptFloat(int16_t v) { return v; }

TokenDescriptor<Kept> KeptLine() {
    TokenField<Kept> radius{"radius", &Kept::radius, {-100, 100}, {0, 100 << 16}, "%8.3f",
                            SliderFixed(5, 0, 100 << 16, 0, 2), true};
    radius.fixed_point = true;
    radius.held = HeldAs<float, int32_t, KeptFixed, KeptReal>();
    TokenField<Kept> channel{"channel", &Kept::channel, {-9, 9}, {-9, 9}, "%d", ShortValue(6, -9, 9), true};
    channel.held = HeldAs<int32_t, int16_t, KeptLow, KeptWide>();
    TokenDescriptor<Kept> d{316, "kept", {radius, channel}};
    d.length_check = LengthCheck::kExact;
    return d;
}

TEST_F(TokenDescriptorTest, AHeldValueStandsInTheTokensFormAndIsConvertedIntoItsMember) {
    EXPECT_EQ(TokenLength(KeptLine()), 14u);
    // A line: the token's form read, the member given its conversion.
    struct Parsed {
        const char* line;
        bool read;
        std::vector<unsigned char> bytes;
        float radius;
        int32_t channel;
    };
    const Parsed parsed[] = {
        {" radius 1.5 channel -2\n", true, {0x01, 0x3C, 0, 0, 0, 0, 0, 14, 0, 1, 0x80, 0, 0xFF, 0xFE}, 1.5f, -2},
        // Both left out: the defaults, in the token's form (70000's low bits).
        {"\n", true, {0x01, 0x3C, 0, 0, 0, 0, 0, 14, 0, 2, 0x80, 0, 0x11, 0x70}, 2.5f, 4464},
        // Held to the line's ranges.
        {" radius 300 channel 12\n", true, {0x01, 0x3C, 0, 0, 0, 0, 0, 14, 0, 0x64, 0, 0, 0, 9}, 100.0f, 9},
        {" radius x\n", false, {}, 2.5f, 70000},
    };
    for (const Parsed& k : parsed) {
        SCOPED_TRACE(k.line);
        std::string line = k.line;
        char* cursor = line.data();
        session_channel* channel = token_start(1, 2);
        Kept r;
        const bool read = ParseLine(KeptLine(), &cursor, r);
        EXPECT_EQ(read, k.read);
        if (read) PutToken(KeptLine(), channel, r);
        EXPECT_EQ(Bytes(channel), k.bytes);
        EXPECT_EQ(r.radius, k.radius);
        EXPECT_EQ(r.channel, k.channel);
        token_end(channel);
        session_dispose(channel);
    }
    // A stored token: its stored ranges checked in the token's form, its text
    // and list in that form too.
    const auto back = ReadBytes(KeptLine(), {0x01, 0x3C, 0, 0, 0, 0, 0, 14, 0, 0x0C, 0x40, 0, 0xFF, 0xF7});
    EXPECT_TRUE(back.taken);
    EXPECT_EQ(back.text, "kept radius   12.250 channel -9\n");
    EXPECT_EQ(back.listed, "8+4;12+2;");
    EXPECT_FALSE(ReadBytes(KeptLine(), {0x01, 0x3C, 0, 0, 0, 0, 0, 14, 0, 0x65, 0, 0, 0, 0}).taken);
    EXPECT_FALSE(ReadBytes(KeptLine(), {0x01, 0x3C, 0, 0, 0, 0, 0, 14, 0, 1, 0, 0, 0, 10}).taken);
    Kept r;
    const std::vector<unsigned char> values = {0, 0x0C, 0x40, 0, 0xFF, 0xF7};
    session_channel* stored = session_init(1, values.data(), values.size());
    ASSERT_TRUE(descriptor_detail::ReadField(KeptLine().fields[0], stored, r, true));
    ASSERT_TRUE(descriptor_detail::ReadField(KeptLine().fields[1], stored, r, true));
    session_dispose(stored);
    EXPECT_EQ(r.radius, 12.25f);
    EXPECT_EQ(r.channel, -9);

    // A playback may take the record it was read into as its own.
    const std::vector<unsigned char> token = {0x01, 0x3C, 0, 0, 0, 0, 0, 14, 0, 0x0C, 0x40, 0, 0xFF, 0xF7};
    session_channel* played = session_init(1, token.data(), token.size());
    token_header header{};
    ASSERT_EQ(session_get_header(played, &header), 0);
    EXPECT_TRUE(HandleTokenTaking<Kept>(
        KeptLine(),
        [](Kept& k) {
            k.radius *= 2;
            return k.radius == 24.5f && k.channel == -9;
        },
        kRequestReplay, played, &header, nullptr));
    session_dispose(played);

    // A form made for another member type converts nothing: the line is
    // refused and the token holds nothing of the value.
    TokenDescriptor<Kept> wrong = KeptLine();
    wrong.fields[1].held = HeldAs<float, int16_t, KeptWhole, KeptFloat>();
    std::string line = " channel 1\n";
    char* cursor = line.data();
    EXPECT_FALSE(ParseLine(wrong, &cursor, r));
    EXPECT_EQ(r.channel, -9);
}
// A line's fields at their ends: a refusing real, a real and a 16-bit number
// held and told, a 16-bit number written unsigned, a refusing byte and a
// factor that must lie above 0.
struct Ends {
    double ratio = 0;
    float gain = 0;
    int16_t count = 0;
    int16_t offset = 0;
    uint8_t step = 0;
    double factor = 1;
};

TokenDescriptor<Ends> EndsLine() {
    TokenDescriptor<Ends> d{301,
                            "ends",
                            {{"ratio", &Ends::ratio, {0.25004, 1.23456}, kAnyValue, "%8.4f"},
                             {"gain", &Ends::gain, {1, 100}, kAnyValue, "%10.5f"},
                             {"count", &Ends::count, {-5, 5}, kAnyValue, "%d"},
                             {"offset", &Ends::offset, {0, 65535}, kAnyValue, "%d"},
                             {"step", &Ends::step, {0, 100}, kAnyValue, "%d"},
                             {"factor", &Ends::factor, {0, 8}, kAnyValue, "%8.5f"}}};
    d.fields[0].refuses_outside = true;
    // The gain and the count hold and tell, as every field that does not
    // refuse does.
    d.fields[3].wide_number = d.fields[3].refuses_outside = d.fields[3].unsigned_text = true;
    d.fields[4].refuses_outside = true;
    d.fields[5].within = Above(0, 8);
    return d;
}

struct EndsRead {
    bool read = false;
    Ends values;
    std::vector<std::string> told;
    std::string failing;
};

EndsRead ReadEnds(const std::string& rest) {
    script_reader().held.clear();
    script_reader().failing_field.clear();
    err_code = 0;
    err_abort = false;
    std::vector<char> buffer(rest.begin(), rest.end());
    buffer.push_back('\0');
    char* cursor = buffer.data();
    EndsRead r;
    r.read = ParseLine(EndsLine(), &cursor, r.values);
    r.told = script_reader().held;
    r.failing = script_reader().failing_field;
    script_reader().held.clear();
    err_code = 0;
    err_abort = false;
    return r;
}

TEST_F(TokenDescriptorTest, AFieldsEndsAreHeldToldOrRefusedAsItSays) {
    const struct {
        const char* rest;
        bool read;
        double ratio;
        float gain;
        int16_t count, offset;
        uint8_t step;
        const char* told;    // the note of a held value, or ""
        const char* failing; // the field a refusal names, or ""
    } cases[] = {
        {" ratio 1.2346 gain 100 count 5 offset 0 step 100 factor 1", true, 1.23456, 100, 5, 0, 100, "", ""},
        // Written at an end and rounded past it in the last decimal: held.
        {" ratio 0.2500 gain 100 count 5 offset 0 step 0 factor 1", true, 0.25004, 100, 5, 0, 0, "", ""},
        // Further out: refused, or held and told.
        {" ratio 1.2347 gain 1 count 0 offset 0 step 0 factor 1", false, 0, 0, 0, 0, 0, "", "ends ratio"},
        {" ratio 0.24 gain 1 count 0 offset 0 step 0 factor 1", false, 0, 0, 0, 0, 0, "", "ends ratio"},
        {" ratio 1 gain 101 count 0 offset 0 step 0 factor 1", true, 1, 100, 0, 0, 0, "ends gain 101 is held at 100",
         ""},
        {" ratio 1 gain 0.5 count 0 offset 0 step 0 factor 1", true, 1, 1, 0, 0, 0, "ends gain 0.5 is held at 1", ""},
        {" ratio 1 gain 1 count -6 offset 0 step 0 factor 1", true, 1, 1, -5, 0, 0, "ends count -6 is held at -5", ""},
        // A 16-bit number written unsigned reads as its 16 bits; past them,
        // or below 0, it is refused.
        {" ratio 1 gain 1 count 5 offset 40000 step 0 factor 1", true, 1, 1, 5, -25536, 0, "", ""},
        {" ratio 1 gain 1 count 5 offset 32768 step 0 factor 1", true, 1, 1, 5, -32768, 0, "", ""},
        {" ratio 1 gain 1 count 5 offset 65535 step 0 factor 1", true, 1, 1, 5, -1, 0, "", ""},
        {" ratio 1 gain 1 count 0 offset 65536 step 0 factor 1", false, 0, 0, 0, 0, 0, "", "ends offset"},
        {" ratio 1 gain 1 count 0 offset -1 step 0 factor 1", false, 0, 0, 0, 0, 0, "", "ends offset"},
        // A number no signed 16 bits hold, in a field that is not written
        // unsigned, is too large.
        {" ratio 1 gain 1 count 40000 offset 0 step 0 factor 1", false, 0, 0, 0, 0, 0, "", "ends count"},
        // A refusing byte checks the number before it is cut to 8 bits.
        {" ratio 1 gain 1 count 0 offset 0 step 300 factor 1", false, 0, 0, 0, 0, 0, "", "ends step"},
        {" ratio 1 gain 1 count 0 offset 0 step 101 factor 1", false, 0, 0, 0, 0, 0, "", "ends step"},
        // A factor of 0 (or one held to 0) lies outside a range open at 0.
        {" ratio 1 gain 1 count 0 offset 0 step 0 factor 0", false, 0, 0, 0, 0, 0, "", "ends factor"},
        {" ratio 1 gain 1 count 0 offset 0 step 0 factor -1", false, 0, 0, 0, 0, 0, "", "ends factor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        const EndsRead r = ReadEnds(std::string(c.rest) + "\n");
        EXPECT_EQ(r.read, c.read);
        if (!r.read) {
            EXPECT_EQ(r.failing, c.failing);
            EXPECT_TRUE(r.told.empty()) << "a refused line tells only its refusal";
            continue;
        }
        EXPECT_DOUBLE_EQ(r.values.ratio, c.ratio);
        EXPECT_EQ(r.values.gain, c.gain);
        EXPECT_EQ(r.values.count, c.count);
        EXPECT_EQ(r.values.offset, c.offset);
        EXPECT_EQ(r.values.step, c.step);
        // What it read writes back as the line gave it.
        if (c.offset < 0) EXPECT_NE(TextLine(EndsLine(), r.values).find(std::string(" offset ") +
                                                                         std::to_string(uint16_t(c.offset)) + " "),
                                    std::string::npos);
        if (*c.told) {
            ASSERT_EQ(r.told.size(), 1u);
            EXPECT_NE(r.told[0].find(c.told), std::string::npos) << r.told[0];
        } else {
            EXPECT_TRUE(r.told.empty()) << r.told.front();
        }
    }
}

// A processor that flushes tiny numbers to zero and takes them as zero (as
// the program's start-up sets it) checks a range open at 0 as any other: a
// factor held to 0 is refused, the least double above 0 taken.
TEST_F(TokenDescriptorTest, ARangeOpenAtZeroHoldsTheSameWhenTinyNumbersAreFlushed) {
    const unsigned int saved = _mm_getcsr();
    for (const unsigned int mode : {saved & ~0x8040u, saved | 0x8040u}) {
        SCOPED_TRACE(mode);
        _mm_setcsr(mode);
        const FieldRange above = Above(0, 8);
        const bool zeroHeld = above.holds(0.0), tinyHeld = above.holds(std::numeric_limits<double>::denorm_min());
        const bool leastHeld = above.holds(above.least_held());
        const EndsRead refused = ReadEnds(" ratio 1 gain 1 count 0 offset 0 step 0 factor -1\n");
        _mm_setcsr(saved);
        EXPECT_FALSE(zeroHeld);
        // Where tiny numbers are taken as they are, the least above 0 is held.
        if ((mode & 0x0040u) == 0) {
            EXPECT_TRUE(tinyHeld);
            EXPECT_TRUE(leastHeld);
        }
        EXPECT_FALSE(refused.read);
        EXPECT_EQ(refused.failing, "ends factor");
    }
}

// A refusing real written at an end of its range with any number of
// decimals reads back at that end: the text form rounds it by at most half a
// unit of its last decimal, which the reader allows; a unit further out is
// refused.
struct Written {
    double real = 0;
};

TEST_F(TokenDescriptorTest, ARealWrittenAtItsEndsWithAnyNumberOfDecimalsReadsBackThere) {
    const struct {
        int digits;
        const char* format;
    } forms[] = {{1, "%.1f"},    {2, "%6.2f"},    {4, "%8.4f"},     {5, "%10.5f"},    {7, "%12.7f"},
                 {8, "%12.8f"}, {9, "%13.9f"}, {10, "%14.10f"}, {11, "%15.11f"}, {12, "%16.12f"}};
    for (const auto& [digits, format] : forms) {
        SCOPED_TRACE(format);
        // Ends that lie off the decimals the form writes, less than half a unit in.
        const double unit = std::pow(10.0, -digits);
        const FieldRange range{0.2 + 0.4 * unit, 0.8 - 0.4 * unit};
        TokenDescriptor<Written> line{302, "written", {{"real", &Written::real, range, kAnyValue, format}}};
        line.fields[0].refuses_outside = true;
        for (const double end : {range.least, range.most}) {
            SCOPED_TRACE(end);
            const std::string text = TextLine(line, Written{end});
            const auto read = [&](const std::string& rest) {
                err_code = 0;
                err_abort = false;
                std::vector<char> buffer(rest.begin(), rest.end());
                buffer.push_back('\0');
                char* cursor = buffer.data();
                Written w{-1};
                const bool taken = ParseLine(line, &cursor, w);
                err_code = 0;
                err_abort = false;
                return std::make_pair(taken, w.real);
            };
            const std::size_t at = text.find("real ");
            ASSERT_TRUE(at != std::string::npos && at > 0) << text;
            const auto [taken, value] = read(text.substr(at - 1));
            EXPECT_TRUE(taken) << text;
            EXPECT_EQ(value, end) << text;
            // A unit of the last decimal further out is no rounding.
            const double beyond = end < 0.5 ? end - unit : end + unit;
            char number[64];
            std::snprintf(number, sizeof number, format, beyond);
            EXPECT_FALSE(read(std::string(" real ") + number + "\n").first) << number;
        }
    }
}

// A plain 16-bit field takes a number its 16 bits hold, signed or unsigned
// (-32768 to 65535), and checks it against its range: a refusing one names
// its own refusal for any of them, and only a number beyond 16 bits is too
// large.
struct Plain16 {
    int16_t level = 0;
};

TEST_F(TokenDescriptorTest, APlainSixteenBitFieldRefusesOutsideItsRangeUpToSixteenBits) {
    TokenDescriptor<Plain16> line{303, "plain", {{"level", &Plain16::level, {0, 100}, kAnyValue, "%d"}}};
    line.fields[0].refuses_outside = true;
    line.fields[0].refusal = kErrOutOfRange;
    const struct {
        const char* rest;
        bool taken;
        short code; // the failure's code when refused
    } cases[] = {
        {" level 100\n", true, 0},
        {" level 101\n", false, kErrOutOfRange},
        {" level 32767\n", false, kErrOutOfRange},
        {" level 32768\n", false, kErrOutOfRange},
        {" level 65535\n", false, kErrOutOfRange},
        {" level 65536\n", false, kErrNumberTooLarge},
        {" level -1\n", false, kErrOutOfRange},
        {" level -32768\n", false, kErrOutOfRange},
        {" level -32769\n", false, kErrNumberTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        err_code = 0;
        err_abort = false;
        std::vector<char> buffer(c.rest, c.rest + std::strlen(c.rest) + 1);
        char* cursor = buffer.data();
        Plain16 p;
        EXPECT_EQ(ParseLine(line, &cursor, p), c.taken);
        EXPECT_EQ(err_code, c.code);
        err_code = 0;
        err_abort = false;
    }
}

} // namespace
} // namespace token_descriptor_test
