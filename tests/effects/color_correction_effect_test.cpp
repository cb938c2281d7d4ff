// Correct Colours: the record's validity, the runs that reshape the curves
// and preview their tables, the record step with an applied, a cancelled
// and a missing application, and the "correct_colors" line: its text form,
// a curve's last line with pairs past the curve, damaged text, and playback;
// the canvas channel shown alone during a run; and the image-wide brightness
// and contrast step of the underpainting.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effects/tonal/color_correction_effect.h"
#include "effects/tonal/transfer_correction.h"
#include "imaging/transfer_tables.h"
#include "masks/channel_list.h"
#include "masks/channel_view.h"
#include "picture/canvas.h"
#include "resources/common_routines.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;
constexpr const char* kCorrectionScriptHead = "is_orvella_3\nscript_version_number version 15\n";

// An application that answers as told and keeps what it was given.
struct TellingTransfer : Fx::ICorrectionTransfer {
    void preview(const Im::CorrectionTables& t) override {
        previewed.push_back(t);
    }
    Applied apply(const Im::CorrectionTables& t, short code) override {
        applied.push_back(t);
        undoCode = code;
        if (answer == Applied::cancelled) aborted = true;
        return answer;
    }
    void reset() override { ++resets; }

    Applied answer = Applied::applied;
    std::vector<Im::CorrectionTables> previewed, applied;
    short undoCode = 0;
    int resets = 0;
};

// Tables whose every byte tells its table and place.
Im::CorrectionTables PatternedCorrectionTables() {
    Im::CorrectionTables t;
    for (size_t k = 0; k < 4; ++k)
        for (size_t i = 0; i < 256; ++i) t.table[k][i] = uint8_t(i * 7 + k * 61);
    return t;
}

// The text of a table: eight lines of 32 bytes.
std::string CorrectionHexLines(const std::array<uint8_t, 256>& table) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t at = 0; at < 256; at += 32) {
        text += "  hex_data  ";
        for (size_t i = at; i < at + 32; ++i) {
            text += kDigits[table[i] >> 4];
            text += kDigits[table[i] & 15];
        }
        text += "\n";
    }
    return text;
}

std::string CorrectColorsText(const Im::CorrectionTables& t) {
    std::string text = "correct_colors\n";
    for (const auto& table : t.table) text += CorrectionHexLines(table);
    return text;
}

// The tables of the first token of a session.
bool CorrectionTablesOf(const std::vector<unsigned char>& bytes, Im::CorrectionTables& t, uint32_t& length) {
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    bool ok = false;
    while (session_get_header(channel, &header) == 0 && header.token != 0) {
        if (header.token != Fx::kColorCorrectionToken) {
            if (!skip_token(channel, &header)) break;
            continue;
        }
        length = header.length;
        ok = true;
        for (auto& table : t.table)
            ok = ok && session_get_bytes(channel, reinterpret_cast<char*>(table.data()), 256, 0) == 0;
        break;
    }
    session_dispose(channel);
    return ok;
}

class ColorCorrectionTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::CorrectColorsLine>();
        previousTransfer = Fx::CorrectionTransfer::set(&transfer);
    }
    void TearDown() override {
        Fx::CorrectionTransfer::set(previousTransfer);
        aborted = false;
        EffectsTest::TearDown();
    }
    TellingTransfer transfer;
    Fx::ICorrectionTransfer* previousTransfer = nullptr;
};

TEST_F(ColorCorrectionTest, OnlyAContrastValueWithinOneRuns) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double contrast, brightness;
        bool runs;
    } cases[] = {{1.0, 0, true},      {-1.0, 0, true},  {std::nextafter(1.0, 2.0), 0, false},
                 {-1.0000001, 0, false}, {nan, 0, false}, {0.5, 40.0, true}, {0.0, nan, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.contrast << " / " << k.brightness);
        Fx::ColorCorrectionEffect effect;
        Fx::ColorCorrectionArguments a;
        EXPECT_TRUE(effect.create(&a));
        a.contrastValue = k.contrast;
        a.brightnessValue = k.brightness;
        a.request = Fx::kCorrectionBrightness;
        a.curves[3].brightness = 100;
        transfer.previewed.clear();
        EXPECT_EQ(effect.execute(&a, nullptr, false, false, false), k.runs);
        EXPECT_EQ(Fx::ParamsIsValid(&a), k.runs);
        EXPECT_EQ(a.curves[3].levels[128] != 128, k.runs) << "the curve changes only when it runs";
        EXPECT_EQ(transfer.previewed.size(), k.runs ? 1u : 0u);
    }
}

TEST_F(ColorCorrectionTest, RunsReshapeTheCurvesAndPreviewTheirTables) {
    Fx::ColorCorrectionEffect effect;
    Fx::ColorCorrectionArguments a;
    // Brightness of the red curve goes through the master into the red table only.
    a.channel = Im::kCurveRed;
    a.curves[0].brightness = 100;
    a.request = Fx::kCorrectionBrightness;
    ASSERT_TRUE(effect.execute(&a, nullptr, false, false, false));
    ASSERT_EQ(transfer.previewed.size(), 1u);
    EXPECT_EQ(transfer.previewed[0].table[0][128], 215);
    EXPECT_EQ(transfer.previewed[0].table[1][128], 128);
    // A curve drag: the press writes the level there, the step moves it.
    a.channel = Im::kCurveMaster;
    a.request = Fx::kCorrectionPointer;
    a.method = Fx::kCorrectByCurve;
    a.pressed = true;
    a.radius = 128;
    a.pointX = 128;
    a.pointY = 255 - 128;
    a.dragPhase = 0;
    ASSERT_TRUE(effect.execute(&a, nullptr, false, false, false));
    EXPECT_EQ(a.pressLevel, 128);
    a.dragPhase = 1;
    a.pointY = 255 - 179;
    ASSERT_TRUE(effect.execute(&a, nullptr, false, false, false));
    EXPECT_EQ(a.curves[3].levels[128], 179);
    EXPECT_EQ(effect.window().tables().table[3][128], 179);
    // A spline press that misses every handle ends the press.
    a.method = Fx::kCorrectBySpline;
    a.dragPhase = 0;
    a.pointX = 100;
    ASSERT_TRUE(effect.execute(&a, nullptr, false, false, false));
    EXPECT_FALSE(a.pressed);
    // A freehand step above the control sets the top level, never past it.
    a.method = Fx::kCorrectFreehand;
    a.dragPhase = 0;
    a.pointX = 30;
    a.pointY = -500;
    ASSERT_TRUE(effect.execute(&a, nullptr, false, false, false));
    EXPECT_EQ(a.curves[3].levels[30], 255);
    // The white point from the current colour; with Option the point becomes the colour.
    a.request = Fx::kCorrectionWhitePoint;
    a.currentColour = 0x00C08040u;
    ASSERT_TRUE(effect.execute(&a, nullptr, false, false, false));
    EXPECT_EQ(a.curves[1].levels[0x80], 255);
    EXPECT_EQ(a.curves[2].levels[0x20], 128);
    a.optionKey = true;
    a.currentColour = 0;
    ASSERT_TRUE(effect.execute(&a, nullptr, false, false, false));
    EXPECT_TRUE(a.takeCurrentColour);
    EXPECT_EQ(a.currentColour, 0x00C08040u);
    // Cancel: all four back to the identity and the display's tables reset.
    a.request = Fx::kCorrectionCancel;
    ASSERT_TRUE(effect.execute(&a, nullptr, false, false, false));
    for (const auto& c : a.curves) EXPECT_EQ(c.levels[128], 128);
    EXPECT_EQ(effect.window().tables(), Im::CorrectionTables::identity());
    EXPECT_EQ(transfer.resets, 1);
}

// The record step writes the token only when the tables were applied, and
// answers so; a cancel keeps the preview and clears the cancel.
TEST_F(ColorCorrectionTest, RecordAnswersWhetherTheTokenWasWritten) {
    using Applied = Fx::ICorrectionTransfer::Applied;
    for (const Applied answer : {Applied::applied, Applied::cancelled, Applied::unavailable}) {
        SCOPED_TRACE(int(answer));
        transfer.answer = answer;
        transfer.resets = 0;
        Fx::ColorCorrectionEffect effect;
        Fx::ColorCorrectionArguments a;
        a.channel = Im::kCurveGreen;
        a.curves[1].contrast = 100;
        a.request = Fx::kCorrectionContrast;
        ASSERT_TRUE(effect.execute(&a, nullptr, false, false, false));
        std::vector<unsigned char> recorded;
        bool answered = false;
        {
            orvella_test::RecordingChannel channel;
            answered = effect.record(&a);
            recorded = channel.bytes();
        }
        const bool applied = answer == Applied::applied;
        EXPECT_EQ(answered, applied);
        EXPECT_FALSE(aborted);
        Im::CorrectionTables t;
        uint32_t length = 0;
        EXPECT_EQ(CorrectionTablesOf(recorded, t, length), applied);
        if (applied) {
            EXPECT_EQ(length, 1032u);
            EXPECT_EQ(t, effect.window().tables());
            EXPECT_EQ(t.table[1][64], 8);
            EXPECT_EQ(transfer.undoCode, 220);
        }
        EXPECT_EQ(transfer.resets, applied ? 1 : 0) << "a cancel keeps the previewed tables";
    }
}

TEST_F(ColorCorrectionTest, TheLinePrintsAsThirtyTwoDataLinesAndReadsBackByteForByte) {
    const Im::CorrectionTables tables = PatternedCorrectionTables();
    std::vector<unsigned char> recorded;
    {
        orvella_test::RecordingChannel channel;
        Fx::put_correct_colors_token(nullptr, tables);
        recorded = channel.bytes();
    }
    const std::string text = orvella_test::session_to_text(recorded);
    EXPECT_NE(text.find(CorrectColorsText(tables)), std::string::npos) << text;
    bool read = false;
    const std::vector<unsigned char> again = orvella_test::session_from_text(text, &read);
    EXPECT_TRUE(read);
    EXPECT_EQ(again, recorded);
}

// Text that does not give exactly four whole tables never becomes a token,
// and pairs past a table on its last line never reach the next table.
TEST_F(ColorCorrectionTest, CurveTextIsBoundedByEachTable) {
    const Im::CorrectionTables tables = PatternedCorrectionTables();
    std::string longer = CorrectColorsText(tables);
    // Red's eighth line carries two pairs more.
    size_t at = 0;
    for (int line = 0; line < 9; ++line) at = longer.find('\n', at) + 1;
    longer.insert(at - 1, "EEFF");
    bool read = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(kCorrectionScriptHead + longer, &read);
    EXPECT_TRUE(read) << longer;
    Im::CorrectionTables t;
    uint32_t length = 0;
    ASSERT_TRUE(CorrectionTablesOf(bytes, t, length));
    EXPECT_EQ(length, 1032u);
    EXPECT_EQ(t, tables) << "the extra pairs are ignored";

    std::string badPair = CorrectColorsText(tables);
    badPair.replace(badPair.rfind("hex_data") + 10, 2, "G1");
    std::string missingLine = CorrectColorsText(tables);
    missingLine.erase(missingLine.rfind("  hex_data"));
    std::string wordAfterKeyword = CorrectColorsText(tables);
    wordAfterKeyword.insert(std::string("correct_colors").size(), " red");
    for (const std::string& damaged : {badPair, missingLine, wordAfterKeyword}) {
        const std::vector<unsigned char> none = orvella_test::session_from_text(kCorrectionScriptHead + damaged, &read);
        EXPECT_FALSE(CorrectionTablesOf(none, t, length) && read) << damaged;
    }
}

TEST_F(ColorCorrectionTest, APlayedLineAppliesItsTablesAndIsRecordedAgain) {
    Shown(8, 8);
    const Im::CorrectionTables tables = PatternedCorrectionTables();
    const std::string line = CorrectColorsText(tables);
    std::string recorded;
    EXPECT_TRUE(Play(kCorrectionScriptHead + line, &recorded));
    ASSERT_EQ(transfer.applied.size(), 1u);
    EXPECT_EQ(transfer.applied[0], tables);
    EXPECT_NE(recorded.find(line), std::string::npos) << recorded;
    // Without the tables' module the line stops the script and records nothing.
    Fx::CorrectionTransfer::set(previousTransfer);
    EXPECT_FALSE(Play(kCorrectionScriptHead + line, &recorded));
    EXPECT_EQ(recorded.find("correct_colors"), std::string::npos) << recorded;
    Fx::CorrectionTransfer::set(&transfer);
}

} // namespace
} // namespace effects_test

namespace effects_test {
namespace {

// The underpainting's brightness and contrast step: the colours through the
// master curve of those settings, the mask byte kept, only inside the area,
// and nothing left in the process-wide tables or the dialog's curves.
TEST_F(ColorCorrectionTest, BrightnessAndContrastPassTheAreaThroughTheirOwnMasterCurve) {
    Picture::canvas* doc = Shown(8, 8);
    Image original = Noise(8, 8, 3);
    for (uint32_t& p : original) p |= 0x7F000000u;
    Write(doc, original);
    struct Case {
        int brightness, contrast;
    } cases[] = {{50, 50}, {75, 50}, {50, 20}, {100, 100}, {-40, 400}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.brightness);
        Write(doc, original);
        Im::CorrectionCurves curves;
        for (auto& c : curves) Im::set_unit_curve(c);
        curves[Im::kCurveMaster].brightness = int16_t(std::clamp(k.brightness, 0, 100));
        curves[Im::kCurveMaster].contrast = int16_t(std::clamp(k.contrast, 0, 100));
        Im::set_bc_curve(curves[Im::kCurveMaster]);
        const Im::CorrectionTables t = Im::correction_tables(curves);
        Fx::TransferCorrectionArgs args;
        args.init(doc);
        const Rect area{2, 1, 6, 7}; // rows 2..5, columns 1..6
        ASSERT_TRUE(Fx::do_brightness_contrast(args, area, false, k.brightness, k.contrast));
        const Image after = Read(doc);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint32_t p = original[size_t(y * 8 + x)];
                const bool inside = y >= 2 && y < 6 && x >= 1 && x < 7;
                const uint32_t expected =
                    inside ? (p & 0xFF000000u) | uint32_t(t.table[0][(p >> 16) & 0xFF]) << 16 |
                                 uint32_t(t.table[1][(p >> 8) & 0xFF]) << 8 | t.table[2][p & 0xFF]
                           : p;
                ASSERT_EQ(after[size_t(y * 8 + x)], expected) << x << "," << y;
            }
        EXPECT_TRUE(Im::transfer_tables().is_unity());
    }
    EXPECT_TRUE(transfer.previewed.empty());
}

} // namespace
} // namespace effects_test

namespace effects_test {
namespace {

// What the canvas shows while a run previews its tables.
struct ViewTakingTransfer : Fx::ICorrectionTransfer {
    void preview(const Im::CorrectionTables&) override {
        shownAlone.push_back(Picture::canvas::GetCanvasMainBuffer()->view_mask_only);
    }
    std::vector<bool> shownAlone;
};

TEST_F(ColorCorrectionTest, ARunShowsTheCanvasChannelBeingEditedAloneUntilItEnds) {
    Picture::canvas* doc = Shown(8, 8);
    ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc);
    ViewTakingTransfer viewing;
    Fx::CorrectionTransfer::set(&viewing);
    Fx::ColorCorrectionEffect effect;
    Fx::ColorCorrectionArguments a;
    a.request = Fx::kCorrectionNoChange;
    ASSERT_TRUE(effect.execute(&a, nullptr, false, false, false));
    user_mask* made = new_user_mask(doc, doc, TKvoStringUTF8("A"));
    ASSERT_NE(made, nullptr);
    mask_list_reset();
    mask_entry* channel = find_mask_entry_from_user_mask(made);
    ASSERT_NE(channel, nullptr);
    select_mask(doc, channel, true);
    ASSERT_EQ(Zantiq::Orvella::Masks::edited_mask_kind(doc), 2);
    const bool before = doc->view_mask_only;
    ASSERT_TRUE(effect.execute(&a, nullptr, false, false, false));
    EXPECT_EQ(viewing.shownAlone, (std::vector<bool>{false, true}));
    EXPECT_EQ(doc->view_mask_only, before) << "the usual view once the run has ended";
    Fx::CorrectionTransfer::set(&transfer);
    select_mask(doc, nullptr, true);
    dispose_mask_params(doc);
}

} // namespace
} // namespace effects_test
