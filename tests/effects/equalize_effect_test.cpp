// Equalize: a played line maps the target through its table in one undo step
// and records itself again, the tables back to identity after; the menu's run
// takes its points from the histogram; lines out of range and a token of a
// length of neither form change nothing; an older token without its gamma
// width plays and prints with a width of 256; the effect's record is written
// as its token's bytes, and a line of another width plays at its own width
// and records again at 256.
#include "effects_fixture.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "effects/tonal/equalize_effect.h"
#include "imaging/transfer_tables.h"
#include "script/session.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

class EqualizeEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::EqualizeArgs>();
    }
    static Image Equalized(Image image, float black, float white, float gamma) {
        Im::TransferTables t;
        t.set_all(Im::equalize_table(black, white, gamma));
        Im::transfer_pixels(t, image.data(), image.data(), int(image.size()));
        return image;
    }
    // The session of `line` with its token cut to the older form of 16 bytes
    // (no gamma width), or given another length.
    static std::vector<unsigned char> Retold(const std::string& line, uint8_t length) {
        std::vector<unsigned char> bytes = orvella_test::session_from_text(line);
        const unsigned char head[] = {0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12};
        const auto at = std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head));
        EXPECT_NE(at, bytes.end());
        at[7] = length;
        if (length == 16) bytes.erase(at + 16, at + 18);
        return bytes;
    }
    static bool Handle(std::vector<unsigned char>& bytes, short request) {
        session_channel* channel = session_init(1, bytes.data(), bytes.size());
        token_header header{};
        // The session may refuse the header itself.
        const bool answered = session_get_header(channel, &header) == 0 &&
                              Fx::proc_equalize(request, channel, &header, nullptr, false);
        session_dispose(channel);
        return answered;
    }
};

TEST_F(EqualizeEffectTest, APlayedLineEqualizesInOneStepAndRecordsItselfAgain) {
    Picture::canvas* c = Shown(18, 26);
    Image before = Noise(26, 18, 5);
    for (size_t i = 0; i < before.size(); ++i) before[i] |= uint32_t(i % 200) << 24;
    Write(c, before);
    const int steps = Steps(c);
    const std::string line = "equalize black_point 40 white_point 210 gamma 100 gamma_width 256\n";
    std::string recorded;
    ASSERT_TRUE(Play(line, &recorded));
    const Image equalized = Read(c);
    EXPECT_EQ(equalized, Equalized(before, 40.0f / 255, 210.0f / 255, 100.0f / 255)) << "mask bytes kept";
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_EQ(recorded, line);
    EXPECT_TRUE(Im::transfer_tables().is_unity());
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);

    // The menu's run: the noise spans nearly every level, so its points are
    // the histogram's own and one undo step takes it back.
    Image narrow = before;
    for (uint32_t& v : narrow) v = (v & 0xFF000000u) | ((v & 0x003F3F3Fu) + 0x00404040u); // levels 64..127
    Write(c, narrow);
    std::array<uint64_t, 256> counts{};
    for (uint32_t v : narrow) ++counts[Im::histogram_luminance(v)];
    const Im::EqualizePoints points = Im::equalize_automatic_points(counts);
    EXPECT_GT(points.black, 64.0f / 255);
    EXPECT_LT(points.white, 128.0f / 255);
    orvella_test::RecordingChannel channel;
    ASSERT_TRUE(Fx::run_equalize_automatic());
    EXPECT_EQ(Read(c), Equalized(narrow, points.black, points.white, 0.5f));
    EXPECT_NE(channel.text().find("equalize black_point "), std::string::npos);
}

TEST_F(EqualizeEffectTest, LinesOutOfRangeAndTokensOfAnotherLengthChangeNothing) {
    Picture::canvas* c = Shown(8, 8);
    const Image before = Noise(8, 8, 9);
    Write(c, before);
    const char* refused[] = {
        "equalize black_point 256 white_point 255 gamma 128 gamma_width 256\n",
        "equalize black_point 0 white_point -1 gamma 128 gamma_width 256\n",
        "equalize black_point 0 white_point 255 gamma 301 gamma_width 256\n",
        "equalize black_point 0 white_point 255 gamma 128 gamma_width 49\n",
        "equalize black_point 0 white_point 255 gamma 128\n",
        "equalize black_point 0 white_point 255 gamma 128 gamma_width 256 whole\n",
    };
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        bool ok = true;
        (void)orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok);
    }
    // A gamma beyond the width's full scale plays as nothing.
    const int steps = Steps(c);
    EXPECT_TRUE(Play("equalize black_point 0 white_point 255 gamma 300 gamma_width 256\n"));
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps);

    const std::string line = "equalize black_point 0 white_point 255 gamma 64 gamma_width 256 entire_image\n";
    std::vector<unsigned char> odd = Retold(line, 17);
    EXPECT_FALSE(Handle(odd, kRequestReplay));
    EXPECT_EQ(Read(c), before);

    // The older token: gamma 64 of 255.
    std::vector<unsigned char> older = Retold(line, 16);
    EXPECT_EQ(orvella_test::session_to_text(older),
              "equalize black_point 0 white_point 255 gamma 64 gamma_width 256 entire_image\n");
    ASSERT_TRUE(Handle(older, kRequestReplay));
    EXPECT_EQ(Read(c), Equalized(before, 0.0f, 1.0f, 64.0f / 255));
    // The script list shows the older token's controls as the line's own
    // but the width, its last, at the same places.
    std::string whole = orvella_test::session_list_text(orvella_test::session_from_text(line));
    const size_t width = whole.rfind(';', whole.size() - 3);
    ASSERT_NE(width, std::string::npos) << whole;
    EXPECT_EQ(orvella_test::session_list_text(older), whole.substr(0, width + 1) + "\n");
}

// The effect's record written as its token, and played lines run with the
// line's values (gamma over the line's width less one) and recorded again at
// a width of 256.
TEST_F(EqualizeEffectTest, TheEffectRecordsItsTokenAndAPlayedLineRunsWithItsValues) {
    Fx::EqualizeEffect effect;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float black, white, gamma;
        const char* hex; // empty: refused, nothing recorded
    } records[] = {
        {0.0f, 1.0f, 0.5f, "00320000000000120000000000FF00800100"},
        {0.3337f, 0.7f, 0.25f, "00320000000000120000005500B200400100"},
        {1.0f, 0.0f, 1.0f, "0032000000000012000000FF000000FF0100"},
        {0.0f, 1.0f, 1.5f, ""},
        {nan, 1.0f, 0.5f, ""},
    };
    for (const auto& k : records) {
        SCOPED_TRACE(k.black);
        Fx::EqualizeArgs args;
        args.black = k.black;
        args.white = k.white;
        args.gamma = k.gamma;
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(effect.record(&args), *k.hex != 0);
        EXPECT_EQ(orvella_test::session_hex(channel.bytes()), k.hex);
    }

    Picture::canvas* c = Shown(12, 14);
    const Image before = Noise(14, 12, 4);
    const struct {
        const char* line;
        float black, white, gamma;
        const char* again; // empty: nothing changes, nothing recorded
    } lines[] = {
        {"equalize black_point 40 white_point 210 gamma 100 gamma_width 256\n", 40.0f / 255, 210.0f / 255,
         100.0f / 255, "equalize black_point 40 white_point 210 gamma 100 gamma_width 256\n"},
        {"equalize black_point 10 white_point 250 gamma 80 gamma_width 100 entire_image\n", 10.0f / 255,
         250.0f / 255, 80.0f / 99, "equalize black_point 10 white_point 250 gamma 206 gamma_width 256\n"},
        {"equalize black_point 0 white_point 255 gamma 300 gamma_width 300\n", 0, 0, 0, ""},
    };
    for (const auto& k : lines) {
        SCOPED_TRACE(k.line);
        Write(c, before);
        std::string again;
        ASSERT_TRUE(Play(k.line, &again));
        EXPECT_EQ(again, k.again);
        EXPECT_EQ(Read(c), *k.again != 0 ? Equalized(before, k.black, k.white, k.gamma) : before);
    }
}

} // namespace
} // namespace effects_test
