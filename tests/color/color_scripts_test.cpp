#include "color_fixture.h"

#include "color/color_area.h"
#include "script/playback.h"
#include "script/recording.h"
#include "script/script_list.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "support/current_brush.h"

using namespace color_test;

class ColorScripts : public ColorTest {};

namespace {

// The bytes of one token as the session stores them (big-endian).
std::vector<unsigned char> ColorToken(uint16_t token, uint16_t flags, uint32_t rgb) {
    return {uint8_t(token >> 8), uint8_t(token), uint8_t(flags >> 8), uint8_t(flags), 0, 0, 0, 12,
            uint8_t(rgb >> 24),  uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)};
}

} // namespace

// Lines become tokens and tokens the same lines again; damaged lines make
// no token.
TEST_F(ColorScripts, LinesTurnIntoTokensAndBack) {
    struct Case {
        const char* line;
        std::vector<unsigned char> token;
    };
    const Case cases[] = {
        {"color red 255 green 0 blue 0\n", ColorToken(7, 1, 0xFF0000u)},
        {"background_color red 0 green 0 blue 255\n", ColorToken(7, 0, 0x0000FFu)},
        {"set_paper_color red 1 green 2 blue 3\n", ColorToken(294, 0, 0x010203u)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(k.line, &ok);
        ASSERT_TRUE(ok);
        ASSERT_GE(bytes.size(), k.token.size());
        EXPECT_TRUE(std::equal(k.token.begin(), k.token.end(), bytes.begin()));
        EXPECT_EQ(orvella_test::session_to_text(bytes), k.line);
    }
    const char* refused[] = {
        "color red 256 green 0 blue 0\n",          // out of range: refused, not clamped
        "color red -1 green 0 blue 0\n",
        "color red 1 green 2\n",                   // a channel missing
        "color red 1 green 2 blue 3 alpha 4\n",    // trailing text
        "background_color green 1 red 2 blue 3\n", // channels out of order
        "color red x green 0 blue 0\n",
        "set_paper_color red 1 green 2 blue 999\n",
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        bool ok = true;
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok);
    }
}

// Played back, a run of changes of one colour sets its last value; a change
// of the other colour splits the run. Each applied run is recorded again.
TEST_F(ColorScripts, RunsOfOneColourPlayAsTheirLast) {
    std::string text;
    for (int i = 1; i <= 10; ++i) text += "color red " + std::to_string(i) + " green 0 blue 0\n";
    text += "background_color red 0 green 9 blue 0\n";
    text += "color red 0 green 0 blue 77\n";
    bool ok = false;
    std::vector<unsigned char> bytes = orvella_test::session_from_text(text, &ok);
    ASSERT_TRUE(ok);
    Recording recording;
    ASSERT_TRUE(playback_session(bytes.data(), bytes.size(), "colours", false));
    EXPECT_EQ(recording.text(), "color red 10 green 0 blue 0\nbackground_color red 0 green 9 blue 0\n"
                                "color red 0 green 0 blue 77\n");
    CurrentColor& c = CurrentColor::instance();
    EXPECT_EQ(c.foreRGB, 0x00004Du);
    EXPECT_EQ(c.backRGB, 0x000900u);
    EXPECT_EQ(active_brush().BSR.cur_color, 0x00004Du);
    EXPECT_EQ(active_brush().BSR.bkg_color, 0x000900u);
    EXPECT_EQ(c.changed_mask, 3u);
}

// A colour token followed by a damaged header applies nothing of its run
// and says so; the colours keep their state.
TEST_F(ColorScripts, DamagedSessionAppliesNothing) {
    std::vector<unsigned char> bytes = ColorToken(7, 1, 0x123456u);
    const std::vector<unsigned char> damaged = {0, 7, 0, 1, 0, 0, 0, 4}; // a length below a header's
    bytes.insert(bytes.end(), damaged.begin(), damaged.end());
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    ASSERT_NE(channel, nullptr);
    token_header header{};
    const short read = session_get_header(channel, &header);
    EXPECT_EQ(read, 0);
    if (read == 0) {
        EXPECT_FALSE(proc_color_change(kRequestReplay, channel, &header, nullptr, false));
    }
    session_dispose(channel);
    EXPECT_EQ(CurrentColor::instance().foreRGB, 0xFF0000u);
    EXPECT_EQ(active_brush().BSR.cur_color, 0u);
}

// A full recording opens with the current main and background colours, so
// its replay paints in the colours the recording started with.
TEST_F(ColorScripts, AFullRecordingOpensWithTheCurrentColours) {
    Zantiq::Orvella::Color::RegisterColorArea();
    CurrentColor& c = CurrentColor::instance();
    c.foreRGB = 0x102030u;
    c.backRGB = 0xF0E0D0u;
    const short storage = script_sessions().session_storage_type;
    script_sessions().session_storage_type = 1; // in memory
    session_channel* channel = start_recording_session(true);
    script_sessions().session_storage_type = storage;
    ASSERT_NE(channel, nullptr);
    token_end(channel);
    const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
    const std::vector<unsigned char> bytes(start, start + channel_bytes_written(channel));
    session_dispose(channel);
    const std::string text = orvella_test::session_to_text(bytes);
    EXPECT_NE(text.find("color red 16 green 32 blue 48\nbackground_color red 240 green 224 blue 208\n"),
              std::string::npos)
        << text;
}

// A recording started without the opening state still records the first
// colour picked, though an earlier recording already knew it.
TEST_F(ColorScripts, ANewRecordingRecordsTheNextColourPicked) {
    Zantiq::Orvella::Color::RegisterColorArea();
    CurrentColor& c = CurrentColor::instance();
    {
        Recording earlier;
        c.setRGB(0x0A0B0Cu, Zantiq::Orvella::Color::kActiveColor);
        ASSERT_EQ(earlier.text(), "color red 10 green 11 blue 12\n");
    }
    const short storage = script_sessions().session_storage_type;
    script_sessions().session_storage_type = 1; // in memory
    session_channel* channel = start_recording_session(false);
    script_sessions().session_storage_type = storage;
    ASSERT_NE(channel, nullptr);
    c.setRGB(0x0A0B0Cu, Zantiq::Orvella::Color::kActiveColor);
    token_end(channel);
    const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
    const std::vector<unsigned char> bytes(start, start + channel_bytes_written(channel));
    session_dispose(channel);
    const std::string text = orvella_test::session_to_text(bytes);
    EXPECT_NE(text.find("color red 10 green 11 blue 12\n"), std::string::npos) << text;
}

// The script editor shows a colour as a colour, and edits it as one.
TEST_F(ColorScripts, AColourListsAsAColour) {
    std::vector<script_list_element> listed;
    script_list().sl_elt_proc = [&](const script_list_element& e, short, short) { listed.push_back(e); };
    script_list().display_element[0] = true;
    script_list().script_group_level = 0;
    bool ok = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text("color red 1 green 2 blue 3\n", &ok);
    ASSERT_TRUE(ok);
    session_channel* r = session_init(1, bytes.data(), bytes.size());
    token_header h;
    ASSERT_EQ(session_get_header(r, &h), 0);
    EXPECT_TRUE(script_vocabulary().to_table[h.token].handler(kRequestList, r, &h, nullptr, false));
    session_dispose(r);
    script_list().sl_elt_proc = nullptr;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].element_kind, kElementPixel);
    EXPECT_EQ(listed[0].value_offset, 8);
}
