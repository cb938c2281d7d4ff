// The text layer record: its size, a round trip of every parameter (with
// text beyond ASCII), the older layouts, refusing records that do not fit
// their bytes or limits, missing fonts, legacy-encoded text, and making,
// copying and moving text layers.
#include "text/text_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "platform/font/kvo_font.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/outline_font_list.h"
#include "text/text_placement.h"
#include "support/test_support.h"
#include "text_layer_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Text = Zantiq::Orvella::Text;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_record_cases {

using text_fixture::Layer;
using text_fixture::OwnFontList;

// A handle owned by the test.
struct Record {
    // Takes over the handle passed in, usually straight from PackData_v11, and the destructor
    // disposes of it. A null handle is accepted here and skipped at destruction, so a test can
    // assert on h after construction.
    explicit Record(Handle h_) : h(h_) {}
    // Copies the bytes into a new handle of exactly their number, so a record cut to 20 bytes
    // reaches the reader as a 20-byte handle and not as a longer block with padding. An empty
    // vector gives a handle of size zero and skips the copy.
    explicit Record(const std::vector<char>& bytes) : h(NewHandle(Size(bytes.size()))) {
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    }
    ~Record() {
        if (h) DisposeHandle(h);
    }
    // Copies the whole handle out, so the result stays valid after the Record is gone. It
    // dereferences h and therefore needs a handle that is not null.
    std::vector<char> Bytes() const { return std::vector<char>(*h, *h + GetHandleSize(h)); }
    Handle h;
};

// The record's 16-bit words are big-endian: bytes 04 00 read as 1024. Each byte goes through
// uint8_t first, because a signed char such as 0xE9 would otherwise widen to a negative int and
// fill the high byte with ones. The result is unsigned, so callers that expect negative values
// cast it to int16_t.
uint16_t Get16(const std::vector<char>& b, size_t at) {
    return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1]));
}
void Put16(std::vector<char>& b, size_t at, uint16_t v) {
    b[at] = char(v >> 8), b[at + 1] = char(v);
}
// Copies the float's bit pattern into an integer and stores it high byte first, whatever the
// host's byte order: 1.0f is 0x3F800000 and becomes 3F 80 00 00. NaN and the infinities pass
// through unchanged, which the range tests below need.
void PutFloat(std::vector<char>& b, size_t at, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    b[at] = char(w >> 24), b[at + 1] = char(w >> 16), b[at + 2] = char(w >> 8), b[at + 3] = char(w);
}

TKvoStringUTF8 U8(const char* utf8) {
    TKvoStringUTF8 s;
    s.FromUTF8(utf8);
    return s;
}

// Returns a std::string, so the characters are copied before the local name is destroyed.
std::string FontName(const Text::CText& t) {
    TKvoStringUTF8 name;
    t.GetFontName(name);
    return name.GetUTF8();
}

// A text with every stored parameter away from its default.
void Dress(Text::CText& t) {
    // The text mixes one-, two- and three-byte UTF-8 sequences in 8 characters. Decomposed for
    // storage, it takes 14 bytes, because the accented letter becomes a base letter and a two-byte
    // mark.
    t.ChangeText(U8("Caf\xC3\xA9 \xE2\x82\xAC \xE6\x96\x87"));
    t.SetPointSize(36.5f);
    t.SetRatio(0.4f);
    t.SetAngle(0.25f);
    t.SetSlant(0.125f);
    t.SetTracking(0.05f);
    t.SetLeading(1.5f);
    t.SetJustification(2);
    t.SetOpacity(0.75f);
    t.SetBlurMethod(1);
    t.SetBlurAmplitude(3.0f);
    t.SetMotionDirection(0.5f);
    t.SetColorMethod(5);
    t.SetCompositeMethod(7);
    t.SetShadowMethod(2);
    t.SetShadowOpacity(0.5f);
    t.SetShadowBlurAmplitude(2.0f);
    t.SetShadowMotionDirection(1.25f);
    t.SetShadowBlurMethod(1);
    t.SetShadowColorMethod(3);
    t.SetShadowCompositeMethod(-2);
    // Point lists v before h, so this is 3 up and 6 across; the round trip checks shadowOffsetV
    // against -3 and shadowOffsetH against 6. The different values and signs would show a swap of
    // the two axes.
    t.SetShadowPosition(Point{-3, 6});
    t.ColorChange(CPixel(0xFF123456u));
    t.ShadowColorChange(CPixel(0x80654321u));
    t.SetPosition(Point{70, 130});
    // The two flags get opposite values, so a writer or reader that exchanged them would fail the
    // round trip.
    t.recordFlagA = false;
    t.recordFlagB = true;
}

TEST(TextRecord, ItsSizeIsTheFixedPartWithTheTextNameAndCurve) {
    Layer l;
    Text::CText& t = l.text();
    t.ChangeText(TKvoStringUTF8("Hello"));
    Record r(t.PackData_v11());
    ASSERT_NE(r.h, nullptr);
    TKvoStringUTF8 name;
    t.GetFontName(name);
    // The name's length word counts the bytes of its GetFileSystemUTF8 form, so that form is
    // measured here and not the one GetUTF8 gives.
    const size_t lf = std::strlen(name.GetFileSystemUTF8());
    const std::vector<char> b = r.Bytes();
    // The 112 is the 76 bytes before the text, 10 of colours, 2 of curve mode, the curve's own
    // 12-byte head and the 12-byte tail. Each curve piece adds 28, so with the single piece of the
    // default arch this record is 145 bytes plus the font name.
    EXPECT_EQ(b.size(), 112 + 5 + lf + 28 * t.curve.Pieces().size());
    // The head holds four words: the version at 0, the whole record's size at 2, the text's length
    // in bytes at 4 and the font name's length at 6. The text starts at 76 and the name follows it
    // directly, with no terminator between them.
    EXPECT_EQ(Get16(b, 0), 4);
    EXPECT_EQ(Get16(b, 2), b.size());
    EXPECT_EQ(Get16(b, 4), 5);
    EXPECT_EQ(Get16(b, 6), lf);
    EXPECT_EQ(std::string(&b[76], 5), "Hello");
}

TEST(TextRecord, ARoundTripReproducesEveryParameter) {
    Layer from;
    Dress(from.text());
    Record r(from.text().PackData_v11());
    Layer to;
    Text::CText& a = from.text();
    Text::CText& b = to.text();
    std::string error;
    ASSERT_TRUE(b.UnpackData_v11(r.h, false, &error)) << error;
    EXPECT_TRUE(b.text == a.placedText) << "text beyond ASCII reads back as written";
    EXPECT_TRUE(b.placedText == a.placedText);
    EXPECT_EQ(b.GetCharCount(), a.GetCharCount());
    EXPECT_EQ(FontName(b), FontName(a));
    EXPECT_EQ(b.pointSize, a.pointSize);
    EXPECT_EQ(b.pixelSize, a.pixelSize);
    // Tables of pointers to members let one loop compare many fields of the same type. A new
    // stored float or byte parameter belongs in one of these tables, and in Dress with a value
    // that is not its default.
    const float Text::CText::*floats[] = {&Text::CText::ratio,
                                    &Text::CText::angle,
                                    &Text::CText::slant,
                                    &Text::CText::tracking,
                                    &Text::CText::leading,
                                    &Text::CText::opacity,
                                    &Text::CText::blurAmount,
                                    &Text::CText::motionDirection,
                                    &Text::CText::shadowOpacity,
                                    &Text::CText::shadowBlurAmount,
                                    &Text::CText::shadowMotionDirection};
    for (auto f : floats)
        EXPECT_EQ(b.*f, a.*f);
    const uint8_t Text::CText::*bytes[] = {
        &Text::CText::justification,    &Text::CText::blurMethod,
        &Text::CText::colorMethod,      &Text::CText::shadowMethod,
        &Text::CText::shadowBlurMethod, &Text::CText::shadowColorMethod,
        &Text::CText::curveMode};
    for (auto f : bytes)
        EXPECT_EQ(b.*f, a.*f);
    EXPECT_EQ(b.compositeMethod, 7);
    EXPECT_EQ(b.shadowCompositeMethod, -2);
    EXPECT_EQ(b.shadowOffsetV, -3);
    EXPECT_EQ(b.shadowOffsetH, 6);
    EXPECT_EQ(b.color.value, 0xFF123456u);
    EXPECT_EQ(b.shadowColor.value, 0x80654321u);
    EXPECT_EQ(b.recordFlagA, false);
    EXPECT_EQ(b.recordFlagB, true);
    Point pa, pb;
    a.GetCenter(pa);
    b.GetCenter(pb);
    EXPECT_EQ(pb.h, pa.h);
    EXPECT_EQ(pb.v, pa.v);
    // These three live in the placement and not in CText's own fields, so they show that reading
    // also carries the parameters on to the object that lays the text out: justification 2 arrives
    // as hJust, and shadow method 2 turns shadowOn on.
    EXPECT_EQ(b.placement->master.scale, a.placement->master.scale);
    EXPECT_EQ(b.placement->hJust, 2);
    EXPECT_TRUE(b.placement->shadowOn);
    // Packing the text that was read covers stored values the comparisons above don't name, since
    // a difference in one of them would show up in the bytes.
    Record again(b.PackData_v11());
    EXPECT_EQ(again.Bytes(), r.Bytes()) << "and packs to the same bytes";
}

// Bytes 44 and 46 hold the curve centre's y and x truncated toward zero:
// neither a fraction of a half or more nor a negative one rounds.
TEST(TextRecord, TheStoredOriginIsTheCurveCentreTruncatedTowardZero) {
    // The values separate truncation from its neighbours: 10.75 would round to 11, and -3.5 and
    // -7.75 would floor to -4 and -8, while truncation gives 10, -3 and -7. The last row has no
    // fraction in y, which must come through as it is.
    const struct {
        float x, y;
        int16_t h, v;
    } cases[] = {{10.75f, 20.5f, 10, 20}, {-3.5f, -7.75f, -3, -7}, {4.25f, 6.0f, 4, 6}};
    for (const auto& k : cases) {
        Layer l;
        Text::CText& t = l.text();
        t.ChangeText(TKvoStringUTF8("T"));
        t.SetCenter(Utility::Vector2D{k.x, k.y});
        Utility::Vector2D centre;
        t.GetCenter(centre);
        // Makes sure the text itself still holds the fraction. Otherwise the whole numbers found
        // in the record could come from SetCenter and would say nothing about the writer.
        ASSERT_EQ(centre.x, k.x);
        ASSERT_EQ(centre.y, k.y);
        Record r(t.PackData_v11());
        ASSERT_NE(r.h, nullptr);
        const std::vector<char> b = r.Bytes();
        // Get16 gives an unsigned word, so the cast brings the sign back: -7 is stored as 0xFFF9,
        // which would otherwise compare as 65529.
        EXPECT_EQ(int16_t(Get16(b, 44)), k.v) << k.y;
        EXPECT_EQ(int16_t(Get16(b, 46)), k.h) << k.x;
    }
}

TEST(TextRecord, OlderVersionsReadTheirOwnLayouts) {
    Layer from;
    Text::CText& a = from.text();
    a.SetShadowMethod(1);
    Record r(a.PackData_v11());
    std::vector<char> b = r.Bytes();

    std::vector<char> v2 = b;
    // Only the version word and the size are changed; the rest of the bytes keep the layout the
    // writer produced. The 20 is then taken as pixels, and the point size follows by dividing it
    // by SizeFactor().
    Put16(v2, 0, 2);
    PutFloat(v2, 8, 20.0f);
    Layer two;
    Record r2(v2);
    ASSERT_TRUE(two.text().UnpackData_v11(r2.h, false));
    EXPECT_EQ(two.text().pixelSize, 20.0f) << "version 2 stores the pixel size";
    EXPECT_NEAR(two.text().pointSize, 20.0f / two.text().SizeFactor(), 1e-5f);

    // Version 11 is read with the version-1 layout: flags in byte 64, the text at 68.
    std::vector<char> v1(68 + 2 + 10, 0);
    // A record built by hand: 68 fixed bytes, 2 of text and 10 of colours. The name length at 6
    // stays zero, so no font name follows the text, and the size word at 2 also stays zero and is
    // still accepted. The floats set below are those whose zero would be refused or would differ
    // from an ordinary text.
    Put16(v1, 0, 11);
    Put16(v1, 4, 2);
    PutFloat(v1, 8, 12.0f);
    PutFloat(v1, 12, 0.5f);
    PutFloat(v1, 28, 1.0f);
    PutFloat(v1, 32, 1.0f);
    PutFloat(v1, 48, 1.0f);
    v1[64] = char(0x08 | 0x20); // shadow kind 1, first record flag
    // The justification sits in the top two bits of byte 65, above the six bits of the colour
    // methods: 0x40 shifted down by 6 is 1.
    v1[65] = char(1 << 6);      // centred
    v1[68] = 'O', v1[69] = 'k';
    Layer one;
    Record r1(v1);
    std::string error;
    ASSERT_TRUE(one.text().UnpackData_v11(r1.h, false, &error)) << error;
    EXPECT_EQ(one.text().pixelSize, 12.0f);
    EXPECT_EQ(one.text().shadowMethod, 1);
    EXPECT_TRUE(one.text().recordFlagA);
    EXPECT_EQ(one.text().justification, 1);
    EXPECT_TRUE(one.text().text == TKvoStringUTF8("Ok"));

    // Versions 3 to 10 are the layout of version 2 with the size in points;
    // every other version is the layout of version 1.
    a.ChangeText(TKvoStringUTF8("Layout"));
    // Packed again after the text changed, so the loop looks for the new text at 76. The shadow
    // kind 1 set at the start of the test is still in the text and is what byte 70 must give.
    Record current(a.PackData_v11());
    for (int16_t version : {3, 4, 10}) {
        std::vector<char> bytes = current.Bytes();
        Put16(bytes, 0, uint16_t(version));
        Layer to;
        Record record(bytes);
        ASSERT_TRUE(to.text().UnpackData_v11(record.h, false, &error)) << version << ": " << error;
        EXPECT_TRUE(to.text().text == TKvoStringUTF8("Layout")) << version << ": the text at 76";
        EXPECT_EQ(to.text().shadowMethod, 1) << version << ": the shadow kind in byte 70";
        EXPECT_EQ(to.text().pointSize, a.pointSize) << version;
    }
    // The list holds versions below and above those with the newer layout. Version -1 is written
    // as 0xFFFF and must also end up with the version-1 layout, so the reader may not reject a
    // number merely because it is unknown.
    for (int16_t version : {-1, 0, 1, 11, 12}) {
        std::vector<char> bytes = v1;
        Put16(bytes, 0, uint16_t(version));
        Layer to;
        Record record(bytes);
        ASSERT_TRUE(to.text().UnpackData_v11(record.h, false, &error)) << version << ": " << error;
        EXPECT_TRUE(to.text().text == TKvoStringUTF8("Ok")) << version << ": the text at 68";
        EXPECT_EQ(to.text().shadowMethod, 1) << version << ": the shadow kind in byte 64";
        EXPECT_EQ(to.text().pixelSize, 12.0f) << version;
    }
}

TEST(TextRecord, RecordsThatDoNotFitTheirBytesOrLimitsAreRefused) {
    Layer from;
    Dress(from.text());
    Record r(from.text().PackData_v11());
    const std::vector<char> good = r.Bytes();
    struct Case {
        const char* what;
        std::vector<char> bytes;
    };
    std::vector<Case> cases;
    // The cuts fall in different places: 0 and 20 inside the fixed part, 67 and 75 one byte short
    // of the two fixed sizes (68 and 76), and 80 inside the 14-byte text. Counted from the end, 60
    // falls inside the colours, 13 leaves the curve one byte short and 1 cuts the tail.
    for (size_t n : {size_t(0), size_t(20), size_t(67), size_t(75), size_t(80), good.size() - 60,
                     good.size() - 13, good.size() - 1})
        cases.push_back({"cut short", std::vector<char>(good.begin(), good.begin() + long(n))});
    std::vector<char> long_text = good;
    Put16(long_text, 4, 1024);
    cases.push_back({"a text of 1024 bytes", long_text});
    std::vector<char> long_name = good;
    Put16(long_name, 6, 64);
    cases.push_back({"a font name of 64 bytes", long_name});
    std::vector<char> negative = good;
    Put16(negative, 4, 0xFFFF);
    cases.push_back({"a negative text length", negative});
    std::vector<char> past = good;
    // 1000 is within the 1023-byte limit, so the limit check lets it pass. Only the comparison
    // with the bytes the record really has can refuse it.
    Put16(past, 4, 1000);
    cases.push_back({"a text past the end", past});
    for (const Case& c : cases) {
        Layer to;
        to.text().ChangeText(TKvoStringUTF8("kept"));
        Record bad(c.bytes);
        std::string error;
        EXPECT_FALSE(to.text().UnpackData_v11(bad.h, false, &error))
            << c.what << " " << c.bytes.size();
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(to.text().text == TKvoStringUTF8("kept")) << c.what << ": nothing changes";
        // The record carries 36.5, so a size still at the default 24 shows that nothing was
        // applied before the refusal.
        EXPECT_EQ(to.text().pointSize, 24.0f) << c.what;
    }
}

// A record cut short is refused with the part it ends in: the text and the
// font name together, the colours, the curve mode (two bytes), the curve and
// the tail, each at the first byte it lacks and at its last.
TEST(TextRecord, ARecordCutShortNamesThePartItEndsIn) {
    Layer from;
    from.text().ChangeText(TKvoStringUTF8("Cut"));
    Record r(from.text().PackData_v11());
    const std::vector<char> good = r.Bytes();
    // The offset just past the text and the font name. The colours take the next 10 bytes, the
    // curve mode 2 more, and the curve starts after that.
    const size_t names = Text::CText::kFixedPart + Get16(good, 4) + Get16(good, 6);
    const size_t curveMode = names + 10;
    // With an empty font name the cut "names - Get16(good, 6)" would equal names and would test
    // the colours instead of the missing name.
    ASSERT_GT(Get16(good, 6), 0) << "the record names its font";
    // A cut of n keeps bytes 0 to n - 1, so the row for names has both strings whole and no byte
    // of the colours. The full stop in "ends before its curve." tells a missing curve mode from a
    // curve block that itself cannot be read, which is matched by "curve " alone.
    const struct {
        size_t bytes;
        const char* says;
    } cases[] = {
        {Text::CText::kFixedPart, "text runs past its end"},
        {names - Get16(good, 6), "text runs past its end"}, // the text whole, no font name
        {names - 1, "text runs past its end"},              // the font name one byte short
        {names, "colours cannot be read"},
        {curveMode - 1, "colours cannot be read"},
        {curveMode, "ends before its curve."},
        {curveMode + 1, "ends before its curve."},
        {curveMode + 2, "curve "},
        {good.size() - 12, "ends before its composite methods"},
        {good.size() - 1, "ends before its composite methods"},
    };
    for (const auto& c : cases) {
        Layer to;
        to.text().ChangeText(TKvoStringUTF8("kept"));
        Record bad(std::vector<char>(good.begin(), good.begin() + long(c.bytes)));
        std::string error;
        EXPECT_FALSE(to.text().UnpackData_v11(bad.h, false, &error)) << c.bytes;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.bytes << " bytes: " << error;
        EXPECT_TRUE(to.text().text == TKvoStringUTF8("kept")) << c.bytes;
    }
}

// Every float of the record has the finite range the text keeps to: a
// value beyond it, or no number, refuses the record before anything is
// applied, and the reason names the parameter; the ends of each range read.
TEST(TextRecord, FloatsBeyondTheirRangesAreRefusedWithTheParameterNamed) {
    Layer from;
    Dress(from.text());
    Record r(from.text().PackData_v11());
    const std::vector<char> good = r.Bytes();
    // The last 12 bytes are the two 16-bit composite methods followed by the shadow offset's two
    // floats, which puts the floats at tail + 4 and tail + 8. The tail moves with the lengths of
    // text, name and curve, so it is counted from the end.
    const size_t tail = good.size() - 12;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* named; // in the reason; null: the record reads
        size_t offset;
        float value;
        // Rows use the current layout unless they name a version. For version 2 the value is in
        // pixels and the range is held by the points it converts to, so 30000 is refused although
        // the same number would fit as a point size.
        int16_t version = 4;
    };
    const Case cases[] = {
        {"point size", 8, nan},
        {"point size", 8, 1e30f},
        {"point size", 8, -inf},
        {"point size", 8, 0.0f},
        {"point size", 8, 32768.0f},
        {nullptr, 8, 32767.0f},
        {nullptr, 8, -24.0f}, // mirrored by a handle drag
        {"point size", 8, 30000.0f, 2}, // pixels: beyond 32767 points at 72 dpi
        {nullptr, 8, 20000.0f, 2},
        {"ratio", 12, nan},
        {"angle", 16, 1e30f},
        {"slant", 20, -inf},
        {"tracking", 24, 1e30f},
        {"tracking", 24, nan},
        {"tracking", 24, 911.0f},
        {nullptr, 24, 910.0f},
        {nullptr, 24, -910.0f},
        {"leading", 28, 1e30f},
        {"opacity", 32, 2.0f},
        {"opacity", 32, -0.5f},
        {nullptr, 32, 0.0f},
        {"blur", 36, 1e30f},
        {"blur", 36, -1.0f},
        // A blur as far as the property bar's control goes; one past it costs
        // seconds to draw.
        {nullptr, 36, 100.0f},
        {"blur", 36, 100.01f},
        {"blur", 36, 900.0f},
        {"blur direction", 40, nan},
        // Each blur and each direction keeps to its own range: a direction
        // may be negative or beyond the widest blur, a blur may not.
        {nullptr, 40, -1.0f},
        {nullptr, 40, 20000.0f},
        {"blur direction", 40, 32768.0f},
        {"blur", 36, 20000.0f},
        {"shadow opacity", 48, nan},
        {"shadow blur", 52, 1e30f},
        {"shadow blur", 52, -1.0f},
        {"shadow blur", 52, 20000.0f},
        {"shadow blur", 52, 900.0f},
        {nullptr, 52, 100.0f},
        {"shadow blur direction", 56, -1e30f},
        {nullptr, 56, -1.0f},
        {nullptr, 56, 20000.0f},
        {"shadow blur direction", 56, 32768.0f},
        {"shadow offset", tail + 4, 1e30f},
        {"shadow offset", tail + 8, nan},
        {nullptr, tail + 4, -32767.0f},
    };
    for (const Case& c : cases) {
        // Each row starts from the good bytes and changes one float, so a refusal can only come
        // from that field.
        std::vector<char> bytes = good;
        Put16(bytes, 0, uint16_t(c.version));
        PutFloat(bytes, c.offset, c.value);
        Layer to;
        to.text().ChangeText(TKvoStringUTF8("kept"));
        Record record(bytes);
        std::string error;
        const bool read = to.text().UnpackData_v11(record.h, false, &error);
        const std::string what = std::to_string(c.offset) + " = " + std::to_string(c.value);
        if (c.named == nullptr) {
            EXPECT_TRUE(read) << what << ": " << error;
            continue;
        }
        EXPECT_FALSE(read) << what;
        // The words "record's " in front pin the start of the parameter's name. Without them, a
        // reason about the shadow blur would satisfy a row that expects "blur".
        EXPECT_NE(error.find(std::string("record's ") + c.named + " "), std::string::npos) << what << ": " << error;
        EXPECT_TRUE(to.text().text == TKvoStringUTF8("kept")) << what << ": nothing changes";
        EXPECT_EQ(to.text().pointSize, 24.0f) << what;
        EXPECT_EQ(to.text().tracking, 0.0f) << what;
    }
}

// The inverse of PutFloat. Each byte is made unsigned before it is widened, so a byte of 0x80 or
// more doesn't spread its sign over the others, and the widening to 32 bits comes before the shift
// by 24 so that it never reaches an int's sign bit.
float GetFloat(const std::vector<char>& b, size_t at) {
    const uint32_t w = uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
                       uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Every value a record's fields can hold at the ends of their ranges, in
// the current layout and the version-1 one, is read, written again, and
// read again: the written record keeps the value and reads to the same
// bytes, so a document saved with the text opens with it.
TEST(TextRecord, EveryFieldAtTheEndsOfItsRangeIsWrittenAsReadAndReadAgain) {
    Layer from;
    Dress(from.text());
    Record r(from.text().PackData_v11());
    const std::vector<char> current = r.Bytes();
    const size_t tail = current.size() - 12;
    // The version-1 layout: the text at 68, no curve, no tail.
    std::vector<char> layout1(68 + 2 + 10, 0);
    Put16(layout1, 0, 1);
    Put16(layout1, 4, 2);
    PutFloat(layout1, 8, 12.0f);
    PutFloat(layout1, 12, 0.5f);
    PutFloat(layout1, 28, 1.0f);
    PutFloat(layout1, 32, 1.0f);
    PutFloat(layout1, 48, 1.0f);
    layout1[64] = char(0x08);
    layout1[68] = 'O', layout1[69] = 'k';
    enum Kind { kInt16, kFloat, kByte };
    struct Field {
        const char* name;
        size_t offset;
        Kind kind;
        std::vector<double> values;
    };
    // A point size of zero is refused, so the smallest magnitudes tried are one step of 1/65536 on
    // either side of it. That is a power of two and is held exactly in a float.
    const float tiny = 1.0f / 65536.0f;
    // Two kinds of range: float parameters stop at 32767 either way, while 16-bit words also hold
    // -32768. The shadow offset's two floats use the 16-bit range, so -32768 must read there too.
    const std::vector<double> fixed = {-32767.0, 32767.0}, int16 = {-32768.0, 32767.0};
    const Field fields[] = {
        {"point size", 8, kFloat, {tiny, -tiny, 32767.0, -32767.0}},
        {"ratio", 12, kFloat, fixed},
        {"angle", 16, kFloat, fixed},
        {"slant", 20, kFloat, fixed},
        {"tracking", 24, kFloat, {-910.0, 910.0}},
        {"leading", 28, kFloat, fixed},
        {"opacity", 32, kFloat, {0.0, 1.0}},
        {"blur", 36, kFloat, {0.0, 100.0}},
        {"blur direction", 40, kFloat, fixed},
        {"origin v", 44, kInt16, int16},
        {"origin h", 46, kInt16, int16},
        {"shadow opacity", 48, kFloat, {0.0, 1.0}},
        {"shadow blur", 52, kFloat, {0.0, 100.0}},
        {"shadow blur direction", 56, kFloat, fixed},
        {"shadow offset v", 60, kInt16, int16},
        {"shadow offset h", 62, kInt16, int16},
        // Bits 6 and 7 of byte 65 repeat byte 74's justification.
        {"colour methods", 65, kByte, {0.0, 63.0}},
        {"second record flag", 69, kByte, {0.0, 1.0}},
        {"shadow kind", 70, kByte, {0.0, 255.0}},
        {"blur kind", 71, kByte, {0.0, 255.0}},
        {"shadow blur kind", 72, kByte, {0.0, 255.0}},
        {"first record flag", 73, kByte, {0.0, 1.0}},
        {"justification", 74, kByte, {0.0, 255.0}},
        {"composite method", tail, kInt16, int16},
        {"shadow composite method", tail + 2, kInt16, int16},
        {"float shadow offset x", tail + 4, kFloat, int16},
        {"float shadow offset y", tail + 8, kFloat, int16},
    };
    // The step through int16_t keeps negative values defined: -32768 becomes 0x8000, whereas
    // converting a negative double straight to an unsigned type is undefined.
    const auto put = [](std::vector<char>& b, const Field& f, double v) {
        if (f.kind == kInt16) Put16(b, f.offset, uint16_t(int16_t(v)));
        if (f.kind == kFloat) PutFloat(b, f.offset, float(v));
        if (f.kind == kByte) b[f.offset] = char(uint8_t(v));
    };
    // Byte 65 is compared in its low six bits only, because the writer fills the top two from the
    // justification. With Dress's justification of 2, a 63 put in comes back as 63 + 128 = 191,
    // and the mask gives 63 again.
    const auto get = [](const std::vector<char>& b, const Field& f) {
        if (f.kind == kInt16) return double(int16_t(Get16(b, f.offset)));
        if (f.kind == kFloat) return double(GetFloat(b, f.offset));
        return double(uint8_t(b[f.offset]) & (f.offset == 65 ? 63 : 255));
    };
    for (const bool old : {false, true}) {
        for (const Field& f : fields) {
            // The version-1 layout holds the fixed floats and the 16-bit
            // offsets before its flag byte, and nothing after the text; its
            // size is in pixels (read in its own test).
            if (old && (f.offset >= 64 || f.offset == 8)) continue;
            for (const double v : f.values) {
                const std::string what =
                    std::string(old ? "version 1, " : "") + f.name + " " + std::to_string(v);
                std::vector<char> bytes = old ? layout1 : current;
                put(bytes, f, v);
                Layer first;
                Record in(bytes);
                std::string error;
                ASSERT_TRUE(first.text().UnpackData_v11(in.h, false, &error)) << what << ": " << error;
                Record saved(first.text().PackData_v11());
                const std::vector<char> written = saved.Bytes();
                // The same offset serves for both layouts, because the fields tried for version 1
                // lie below byte 64, where the two agree. For the current layout the tail stays in
                // place, since text, font name and curve come back with the same lengths.
                EXPECT_EQ(get(written, f), v) << what << ": written as read";
                Layer second;
                ASSERT_TRUE(second.text().UnpackData_v11(saved.h, false, &error))
                    << what << ": the written record reads again: " << error;
                Record again(second.text().PackData_v11());
                // The first written record is compared with the second and not with the input,
                // which may differ: a version-1 record is saved in the current layout. From the
                // first save on, the bytes must stay the same.
                EXPECT_EQ(again.Bytes(), written) << what << ": and writes the same bytes";
            }
        }
    }
}

TEST(TextRecord, ADamagedCurveIsRefusedWithItsReasonAndChangesNothing) {
    Layer from;
    from.text().ChangeText(TKvoStringUTF8("Curve"));
    Record r(from.text().PackData_v11());
    const std::vector<char> good = r.Bytes();
    // The packed default arch inside the record: count 1, angle and position 0.
    ShapeKernel::DTCurveTransformation arch;
    std::vector<char> packed(arch.GetPackedSize());
    // PackData advances the pointer it is given, so it gets a separate one and packed itself stays
    // usable for the search.
    char* out = packed.data();
    arch.PackData(out);
    const auto at = std::search(good.begin(), good.end(), packed.begin(), packed.end());
    ASSERT_NE(at, good.end());
    // The curve's place depends on the lengths of the text and the font name, so it is found by
    // searching for the default arch's bytes. This holds only while the text still has that
    // untouched curve, which the assertion above checks.
    const size_t curve = size_t(at - good.begin());
    struct Case {
        const char* what;
        size_t offset;
        float value;
    };
    // Offsets count from the start of the curve block: the angle is at 4 and the first piece's
    // c1.x at 12. The record's length doesn't change, so only the value itself can be the reason
    // for refusal.
    const Case cases[] = {
        {"a NaN control point", 12, std::numeric_limits<float>::quiet_NaN()},
        {"an infinite end point", 28, std::numeric_limits<float>::infinity()},
        {"a point far beyond any document", 16, -1e30f},
        {"a NaN angle", 4, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes = good;
        PutFloat(bytes, curve + c.offset, c.value);
        Layer to;
        to.text().ChangeText(TKvoStringUTF8("kept"));
        Record bad(bytes);
        std::string error;
        EXPECT_FALSE(to.text().UnpackData_v11(bad.h, false, &error)) << c.what;
        EXPECT_NE(error.find("curve"), std::string::npos) << c.what << ": " << error;
        // The block is complete, so a reason about running past the end would mean that the
        // damaged value was mistaken for a missing one.
        EXPECT_EQ(error.find("past its end"), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(to.text().text == TKvoStringUTF8("kept")) << c.what;
        ASSERT_EQ(to.text().curve.Pieces().size(), 1u) << c.what;
        // 70 is c1.x of the default arch, so the text still has the curve it was made with.
        EXPECT_EQ(to.text().curve.Pieces()[0].c1.x, 70.0f) << c.what;
    }
}

// A face that outlines every character as a box, under the name it is given.
class NamedBoxFace final : public TKvoFont {
public:
    explicit NamedBoxFace(const TKvoStringUTF8& name) {
        SetName(name);
        SetSize(10.0f);
    }
    // Ignores the character code and returns 0, which counts as success, so any text can be laid
    // out in this face. The advance of 5 at size 10 is half an em.
    UInt32 BuildOutline(KvoOutlineMoveToProc moveTo, KvoOutlineLineToProc lineTo,
                        KvoOutlineQuadToProc, KvoOutlineCubicToProc, KvoOutlineCloseProc closePath,
                        unsigned short, TKvoCharacterMetrics& metrics, void* data) override {
        moveTo({0, 0}, false, data);
        lineTo({4, 0}, data);
        lineTo({4, 6}, data);
        closePath(data);
        metrics.advanceWidth = 5.0f;
        return 0;
    }
};

TEST(TextRecord, AFontNameBeyondASCIIFindsItsFontAgain) {
    NamedBoxFace face(U8("Schrift \xC3\x84rger \xE6\x98\x8E"));
    Layer from;
    ASSERT_EQ(from.text().ChangeFont(from.fonts.List().GetFont(&face)), 1);
    from.text().ChangeText(TKvoStringUTF8("ab"));
    Record r(from.text().PackData_v11());
    Layer to;
    // The face has to be in the second layer's own list before the record is read, because the
    // record carries only the name and the reader looks it up there. Comparing the font pointers
    // then proves that this entry was found and not a default.
    ShapeKernel::CFont* there = to.fonts.List().GetFont(&face);
    ASSERT_NE(there, nullptr);
    ASSERT_TRUE(to.text().UnpackData_v11(r.h, false));
    EXPECT_EQ(to.text().font, there) << FontName(to.text());
}

// A length outside the record's limits is refused with the length it gives;
// a font name of 63 bytes, the longest the writer stores, finds its font.
TEST(TextRecord, TextAndFontNameLengthsBeyondTheLimitsAreRefusedWithTheLength) {
    Layer from;
    from.text().ChangeText(TKvoStringUTF8("ab"));
    Record r(from.text().PackData_v11());
    const std::vector<char> good = r.Bytes();
    struct Case {
        size_t offset;
        uint16_t length;
        const char* said;
    };
    // Offset 6 is the name's length word and offset 4 the text's. 0xFFFF is read as signed and
    // must be reported as -1, not as 65535; 64 and 1024 are the first lengths past the limits of
    // 63 and 1023.
    const Case cases[] = {{6, 0xFFFF, "font name of -1 bytes"},
                          {6, 64, "font name of 64 bytes"},
                          {4, 0xFFFF, "text of -1 bytes"},
                          {4, 1024, "text of 1024 bytes"}};
    for (const Case& c : cases) {
        std::vector<char> bytes = good;
        Put16(bytes, c.offset, c.length);
        Layer to;
        Record bad(bytes);
        std::string error;
        EXPECT_FALSE(to.text().UnpackData_v11(bad.h, false, &error)) << c.said;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }

    // 63 bytes is the last length allowed, so the name must be stored whole and found again. Were
    // it shortened by even one byte, the lookup by name would miss this face.
    const std::string name(63, 'N');
    NamedBoxFace face(U8(name.c_str()));
    Layer longest;
    ASSERT_EQ(longest.text().ChangeFont(longest.fonts.List().GetFont(&face)), 1);
    Record stored(longest.text().PackData_v11());
    EXPECT_EQ(Get16(stored.Bytes(), 6), 63);
    Layer to;
    ShapeKernel::CFont* there = to.fonts.List().GetFont(&face);
    std::string error;
    ASSERT_TRUE(to.text().UnpackData_v11(stored.h, false, &error)) << error;
    EXPECT_EQ(to.text().font, there);
}

TEST(TextRecord, AMissingFontGetsTheDefaultFont) {
    Layer from;
    Text::CText& a = from.text();
    a.ChangeText(TKvoStringUTF8("x"));
    Record r(a.PackData_v11());
    std::vector<char> b = r.Bytes();
    const uint16_t lf = Get16(b, 6);
    // The next line overwrites four bytes of the name, so a shorter name would let it run into the
    // colours.
    ASSERT_GT(lf, 3);
    std::memcpy(&b[76 + 1], "Zq\xC3\xA9", 4); // a name no face has, beyond ASCII
    Layer to;
    // The receiving text is first given another face. If reading simply kept the font already
    // there, the name would stay DejaVu Sans Mono and the last two checks would fail.
    ShapeKernel::CFont* dejavu = to.fonts.List().LoadFont(TKvoStringUTF8("DejaVu Sans Mono"));
    ASSERT_EQ(to.text().ChangeFont(dejavu) >= 0, true);
    Record missing(b);
    ASSERT_TRUE(to.text().UnpackData_v11(missing.h, false));
    EXPECT_EQ(FontName(to.text()), FontName(a)) << "the font list's default face";
    EXPECT_NE(FontName(to.text()), "DejaVu Sans Mono");
}

TEST(TextRecord, TextInTheLegacyEncodingStillReads) {
    Layer from;
    from.text().ChangeText(TKvoStringUTF8("ab"));
    Record r(from.text().PackData_v11());
    std::vector<char> b = r.Bytes();
    // A lone 0x8E cannot start a UTF-8 sequence, so the text as a whole fails to decode as UTF-8
    // and is read in the older encoding. The length stays 2, since one byte replaces another.
    b[76] = char(0x8E); // Mac Roman e acute; not UTF-8
    Layer to;
    Record legacy(b);
    ASSERT_TRUE(to.text().UnpackData_v11(legacy.h, false));
    // The literal is split because a hexadecimal escape takes in as many hex digits as follow it:
    // written together, the b would become part of the escape.
    EXPECT_TRUE(to.text().text == U8("\xC3\xA9"
                                     "b"))
        << to.text().text.GetUTF8();
}

// A record's stored text: its bytes at offset 76, as many as its length says.
std::string StoredText(const std::vector<char>& b) { return std::string(&b[76], Get16(b, 4)); }

// The text is stored decomposed: an accented letter as its base letter and
// combining mark, a Hangul syllable as its jamo; reading composes it again,
// so the text, its character count and its caret positions come back as typed.
TEST(TextRecord, TextIsStoredDecomposedAndReadsBackAsTyped) {
    struct Case {
        const char* typed;  // composed, as the text tool holds it
        const char* stored; // the record's bytes
        unsigned units;     // characters (UTF-16 units) typed and read back
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", "Cafe\xCC\x81", 4},
        {"\xC3\x85ngstr\xC3\xB6m \xE1\xBA\xA0", "A\xCC\x8Angstro\xCC\x88m A\xCC\xA3", 10},
        {"\xED\x95\x9C\xEA\xB8\x80", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xB3\xE1\x86\xAF", 2},
        // Nothing to decompose: CJK, the euro sign, an emoji with its skin tone, a ZWJ family.
        {"\xE6\x96\x87 \xE2\x82\xAC \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9",
         "\xE6\x96\x87 \xE2\x82\xAC \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9", 14},
        {"Plain ASCII", "Plain ASCII", 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Layer from;
        from.text().ChangeText(U8(c.typed));
        ASSERT_EQ(from.text().text.Length(), c.units);
        Record r(from.text().PackData_v11());
        const std::vector<char> b = r.Bytes();
        EXPECT_EQ(StoredText(b), c.stored);
        // The size word must count the decomposed bytes: the first case grows from 5 bytes as
        // typed to 6 as stored.
        EXPECT_EQ(Get16(b, 2), b.size());
        Layer to;
        std::string error;
        ASSERT_TRUE(to.text().UnpackData_v11(r.h, false, &error)) << error;
        EXPECT_STREQ(to.text().text.GetUTF8(), c.typed);
        EXPECT_TRUE(to.text().text == from.text().text);
        EXPECT_EQ(to.text().text.Length(), c.units);
        EXPECT_EQ(to.text().GetCharCount(), from.text().GetCharCount());
        // Puts the caret at the end, counted in composed characters. If the text had stayed
        // decomposed after reading, the first case would have 5 units, and position 4 would fall
        // between the e and its accent.
        to.text().SetCaretPos(c.units);
        uint32_t start = 0, end = 0;
        to.text().GetSelection(start, end);
        EXPECT_EQ(start, c.units) << "the caret goes after the last character typed";
    }
}

// A record the writer stored before it decomposed the text (the composed
// "Café Å 한") reads back as it did then.
TEST(TextRecord, ARecordWithComposedTextReadsAsBefore) {
    std::ifstream in(orvella_test::test_data_path("text/composed_text_record.bin"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 76u);
    const char* typed = "Caf\xC3\xA9 \xC3\x85 \xED\x95\x9C";
    // Guards the test's own premise: with a fixture that was already decomposed, the checks below
    // would pass without ever reading a composed record.
    ASSERT_EQ(StoredText(bytes), typed) << "the fixture holds the composed bytes";
    Layer to;
    Record old(bytes);
    std::string error;
    ASSERT_TRUE(to.text().UnpackData_v11(old.h, false, &error)) << error;
    EXPECT_STREQ(to.text().text.GetUTF8(), typed);
    EXPECT_EQ(to.text().text.Length(), 8u);
    Record again(to.text().PackData_v11());
    EXPECT_EQ(StoredText(again.Bytes()), "Cafe\xCC\x81 A\xCC\x8A \xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB")
        << "and is stored decomposed when saved again";
}

TEST(TextRecord, ALongTextKeepsTheWholeCharactersThatFit) {
    struct Case {
        int count;    // of e acute, 2 bytes composed and 3 decomposed
        int expected; // characters read back
    };
    // The limit is 1023 bytes. 300 letters take 900 bytes decomposed and fit. 400 would need 1200
    // decomposed but only 800 composed, and all come back. 600 exceed the limit either way, and
    // the 511 expected are the whole letters that fit composed, at 1022 bytes; decomposed, only
    // 341 would fit.
    const Case cases[] = {{300, 300}, {400, 400}, {600, 511}};
    for (const Case& c : cases) {
        Layer from;
        std::string utf8;
        for (int i = 0; i < c.count; ++i)
            utf8 += "\xC3\xA9";
        from.text().ChangeText(U8(utf8.c_str()));
        Record r(from.text().PackData_v11());
        EXPECT_LE(Get16(r.Bytes(), 4), 1023) << c.count;
        Layer to;
        ASSERT_TRUE(to.text().UnpackData_v11(r.h, false)) << c.count;
        EXPECT_EQ(int(to.text().text.Length()), c.expected) << c.count;
        EXPECT_EQ(to.text().text.GetChar(0), 0xE9) << c.count;
    }
}

TEST(TextRecord, TheCurveBlockCarriesItsPiecesInEitherByteOrder) {
    ShapeKernel::DTCurveTransformation curve;
    ASSERT_EQ(curve.GetPackedSize(), 40u) << "the default arch";
    std::vector<char> b(curve.GetPackedSize());
    char* out = b.data();
    curve.PackData(out);
    EXPECT_EQ(size_t(out - b.data()), b.size());
    // The count is a big-endian 32-bit word at the start of the block, so one piece shows as 1 in
    // its fourth byte.
    EXPECT_EQ(b[3], 1);
    const char* in = b.data();
    ShapeKernel::DTCurveTransformation read;
    // The last argument says whether the floats are in the host's byte order; false means
    // big-endian, as PackData writes them. The pointer is passed by reference and moves on as the
    // block is read, so it is set again before each later call.
    ASSERT_TRUE(read.UnpackData(in, b.size(), false));
    ASSERT_EQ(read.Pieces().size(), 1u);
    EXPECT_EQ(read.Pieces()[0].c1.y, -70.0f);
    EXPECT_EQ(read.Pieces()[0].end.x, 200.0f);
    // Host-order floats: the count and kinds stay big-endian.
    std::vector<char> native = b;
    const float c1x = 70.0f;
    // Rewrites only c1.x in host order, so it is the only value checked after this read. The count
    // in front of it is untouched and must still be read as 1.
    std::memcpy(&native[12], &c1x, 4);
    in = native.data();
    ASSERT_TRUE(read.UnpackData(in, native.size(), true));
    EXPECT_EQ(read.Pieces()[0].c1.x, 70.0f);
    std::vector<char> many = b;
    many[0] = 0x10; // 268 million pieces in 40 bytes
    in = many.data();
    EXPECT_FALSE(read.UnpackData(in, many.size(), false));
    // A refused block leaves the pointer where it was, so the caller doesn't go on from a position
    // in the middle of the bad data.
    EXPECT_EQ(in, many.data());
}

TEST(TextLayers, NewTextRoundsItsPointToWholePixels) {
    OwnFontList fonts;
    // The point is in 16.16 fixed point, h first: 10.5 is 688128 and rounds up to 11, while 3.49
    // rounds down to 3.
    const int point[2] = {int(10.5 * 65536), int(3.49 * 65536)};
    Picture::text_cruiser* layer = Text::new_text(point, nullptr, nullptr);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->kind, Picture::kCruiserText);
    EXPECT_EQ(layer->h, 11);
    EXPECT_EQ(layer->v, 3);
    // The new layer has no characters yet, so its bounds are empty, with both edges of each axis
    // on the rounded point.
    EXPECT_EQ(layer->bounds.left, 11);
    EXPECT_EQ(layer->bounds.right, 11);
    EXPECT_EQ(layer->bounds.top, 3);
    EXPECT_EQ(layer->bounds.bottom, 3);
    Point origin;
    layer->text->GetCenter(origin);
    EXPECT_EQ(origin.h, 11);
    EXPECT_EQ(origin.v, 3);
    layer->Dispose();
}

TEST(TextLayers, TranslateMovesByWholePixelsAndAlwaysUpdatesTheBounds) {
    Layer l;
    Text::CText& t = l.text();
    t.ChangeText(TKvoStringUTF8("T"));
    Point before;
    t.GetCenter(before);
    // Deliberately wrong bounds, so that an update can be seen even when the text itself doesn't
    // move.
    l.layer.bounds = Rect{0, 0, 1, 1};
    // 32767/65536 either way, the largest 16.16 distances still short of half a pixel, so both
    // round to a move of zero.
    const int small[2] = {0x7FFF, -0x8000 + 1};
    Text::translate_text(&l.layer, small);
    Point after;
    t.GetCenter(after);
    EXPECT_EQ(after.h, before.h);
    EXPECT_EQ(after.v, before.v);
    EXPECT_NE(l.layer.bounds.right, 1) << "the bounds follow the text";
    const Rect rest = l.layer.bounds;
    // The minus is applied after the shift, which avoids shifting a negative number. In whole
    // pixels this is 5 to the right and 2 up, and the bounds must move by exactly that from where
    // the first call left them.
    const int move[2] = {5 << 16, -(2 << 16)};
    Text::translate_text(&l.layer, move);
    t.GetCenter(after);
    EXPECT_EQ(after.h, before.h + 5);
    EXPECT_EQ(after.v, before.v - 2);
    EXPECT_EQ(l.layer.bounds.left, rest.left + 5);
    EXPECT_EQ(l.layer.bounds.top, rest.top - 2);
}

TEST(TextLayers, ACopyHoldsTheSameTextAndParameters) {
    Layer from;
    Dress(from.text());
    from.layer.name = TKvoStringUTF8("Title");
    EXPECT_EQ(Text::copytext(nullptr), nullptr);
    Picture::text_cruiser* copy = Text::copytext(&from.layer);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->name == TKvoStringUTF8("Title"));
    EXPECT_TRUE(copy->cache_dirty);
    Record a(from.text().PackData_v11());
    Record b(copy->text->PackData_v11());
    // Equal packed bytes stand for equality of all the stored parameters at once. The name is
    // compared separately because it belongs to the layer and not to the text.
    EXPECT_EQ(b.Bytes(), a.Bytes());
    // The centre is compared as floats as well, since the record's origin words hold it only in
    // whole pixels and would hide a lost fraction.
    Utility::Vector2D ca, cb;
    from.text().GetCenter(ca);
    copy->text->GetCenter(cb);
    EXPECT_EQ(cb.x, ca.x);
    EXPECT_EQ(cb.y, ca.y);
    copy->Dispose();
}

} // namespace text_record_cases
