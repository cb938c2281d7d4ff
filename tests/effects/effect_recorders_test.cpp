// The recorders of the lines "pop_art", "blobs" and "woodcut": each token's
// header and values read back from the recorded session bytes, the woodcut's
// length with its colours, the blobs seed text as its leading number, and
// nothing written without a recording.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "effects/esoterica/blobs_effect.h"
#include "effects/esoterica/pop_art_fill_effect.h"
#include "effects/surface/woodcut_effect.h"
#include "script/session.h"
#include "support/session_text.h"

namespace effect_recorders_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;

// Reads values back out of recorded bytes as the replaying procedures do.
class TokenReader {
public:
    // The channel reads the bytes where they are: the reader keeps them.
    explicit TokenReader(std::vector<unsigned char> bytes)
        : mBytes(std::move(bytes)), mChannel(session_init(1, mBytes.data(), mBytes.size())) {}
    // The body runs before the members are destroyed, so the channel is disposed while the bytes
    // it reads from still exist.
    ~TokenReader() { session_dispose(mChannel); }
    token_header header() {
        token_header h{};
        EXPECT_EQ(session_get_header(mChannel, &h), 0);
        return h;
    }
    int16_t i16() { return value<int16_t>(1); }
    int32_t i32() { return value<int32_t>(3); }
    uint32_t colour() { return value<uint32_t>(2); }
    float f32() { return value<float>(4); }
    // This reads a header to find out, so it moves the channel on and belongs after the last
    // value. A failed read and a header with token 0 both count as the end.
    bool ended() {
        token_header h{};
        return session_get_header(mChannel, &h) != 0 || h.token == 0;
    }

private:
    // The kind passed with each read goes with the type: 1 for int16_t, 2 for a colour, 3 for
    // int32_t, 4 for float. A failed read is reported but does not stop the test, as gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    template <class T> T value(short kind) {
        T v{};
        EXPECT_EQ(session_get_bytes(mChannel, reinterpret_cast<char*>(&v), short(sizeof v), kind), 0);
        return v;
    }
    // Declared before mChannel because members are initialised in declaration order, and the
    // channel is opened on this vector's data.
    std::vector<unsigned char> mBytes;
    session_channel* mChannel;
};

// The recording is open only while this function runs, so whatever the callback records falls
// inside it and the bytes are fetched before the channel goes away.
std::vector<unsigned char> Recorded(const std::function<void()>& record) {
    orvella_test::RecordingChannel channel;
    record();
    return channel.bytes();
}

TEST(EffectRecorders, EachTokenCarriesItsValuesInOrder) {
    {
        Fx::PopArtValues a;
        a.using_ = 1;
        a.scale = 2.0f;
        a.first_colour = 0x00FF8000u;
        a.second_colour = 0x000080FFu;
        a.inverted = true;
        a.contrast = 0.5f;
        TokenReader r(Recorded([&] { Fx::rec_pop_art_line(a); }));
        const token_header h = r.header();
        EXPECT_EQ(h.token, 275);
        // The values take 2 + 4 + 4 + 4 + 2 + 4 = 20 bytes, and the length counts 8 more.
        EXPECT_EQ(h.length, 28u);
        EXPECT_EQ(r.i16(), 1);
        EXPECT_EQ(r.f32(), 2.0f);
        EXPECT_EQ(r.colour(), 0x00FF8000u);
        EXPECT_EQ(r.colour(), 0x000080FFu);
        EXPECT_EQ(r.i16(), 1);
        EXPECT_EQ(r.f32(), 0.5f);
    }
}

TEST(EffectRecorders, BlobsRecordTheSeedTextsLeadingNumber) {
    struct Case {
        const wchar_t* seed;
        // Only digits at the very start count: a space, a sign or a letter before them gives 0,
        // and a number too large for int32_t stops at 2147483647.
        int32_t number;
    } cases[] = {{L"123abc", 123}, {L"42", 42}, {L"abc12", 0}, {L"", 0}, {L" 7", 0}, {L"-5", 0},
                 {L"99999999999", 2147483647}, {L"\u00e97", 0}};
    for (const Case& c : cases) {
        Fx::BlobsValues a;
        a.numberOfBlobs = 10.0f;
        a.minSize = 1.0f;
        a.maxSize = 8.0f;
        a.subsample = 0.5f;
        a.usingCurrent = 1;
        a.blobSeed = c.seed;
        a.randSeed = 200;
        TokenReader r(Recorded([&] { Fx::rec_blobs(a); }));
        const token_header h = r.header();
        EXPECT_EQ(h.token, 60);
        // Four floats, two 16-bit values and one 32-bit value make 24 bytes, plus 8.
        EXPECT_EQ(h.length, 32u);
        EXPECT_EQ(r.f32(), 10.0f);
        EXPECT_EQ(r.f32(), 1.0f);
        EXPECT_EQ(r.f32(), 8.0f);
        EXPECT_EQ(r.f32(), 0.5f);
        EXPECT_EQ(r.i16(), 1);
        EXPECT_EQ(r.i32(), c.number);
        // Read as a signed 8-bit value, 200 would come back as -56.
        EXPECT_EQ(r.i16(), 200) << "the 8-bit seed widened, not sign-extended";
        EXPECT_TRUE(r.ended());
    }
}

TEST(EffectRecorders, WoodcutCarriesItsColoursAndItsLengthSaysSo) {
    // A count past the tables carries them whole; a negative one none.
    struct Case {
        int16_t colours;
        int n;
    } cases[] = {{0, 0}, {2, 2}, {256, 256}, {1000, 256}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colours);
        Fx::WoodcutValues a;
        a.black_edge = 1.0f;
        a.erosion_edge = 2.0f;
        a.heaviness = 3.0f;
        a.color_edge = 4.0f;
        a.erosion_time = 7;
        a.n_colors = c.colours;
        a.output_black = 1;
        // Both tables are filled whatever the count, and the fill colours start at 0x10000 so that
        // no entry of one table can pass for an entry of the other.
        for (int i = 0; i < Fx::kWoodcutColourTableSize; ++i) {
            a.match_colors[i] = uint32_t(i);
            a.fill_colors[i] = uint32_t(0x10000 + i);
        }
        TokenReader r(Recorded([&] { Fx::rec_woodcut(a); }));
        const token_header h = r.header();
        EXPECT_EQ(h.token, 303);
        // The fixed values take 26 bytes, plus 8 gives 34; each colour adds 4 bytes in each table.
        // A count of 2 gives 50, and 1000, held to 256, gives 2082.
        EXPECT_EQ(h.length, uint32_t(34 + 8 * c.n));
        EXPECT_EQ(r.f32(), 1.0f);
        EXPECT_EQ(r.f32(), 2.0f);
        EXPECT_EQ(r.f32(), 3.0f);
        EXPECT_EQ(r.f32(), 4.0f);
        EXPECT_EQ(r.i16(), 7);
        // The count read back is the limited one, so it agrees with the number of colours that
        // follow: 1000 reads as 256 and -3 as 0.
        EXPECT_EQ(r.i16(), c.n);
        EXPECT_EQ(r.i16(), 2) << "the colour source";
        EXPECT_EQ(r.i16(), 1);
        EXPECT_EQ(r.i16(), 0);
        // The match table comes whole before the fill table, not in pairs. ASSERT stops at the
        // first mismatch, since later reads would likely fail as well.
        for (int i = 0; i < c.n; ++i) ASSERT_EQ(r.colour(), uint32_t(i));
        for (int i = 0; i < c.n; ++i) ASSERT_EQ(r.colour(), uint32_t(0x10000 + i));
        EXPECT_TRUE(r.ended());
    }
}

TEST(EffectRecorders, NothingIsWrittenWithoutARecording) {
    // No recording runs: every recorder writes nothing (a recording opened
    // afterwards holds only its own end).
    Fx::rec_blobs({});
    Fx::rec_pop_art_line({});
    Fx::WoodcutValues w;
    // A count above zero gives the recorder colour tables to write as well as its fixed values.
    w.n_colors = 4;
    Fx::rec_woodcut(w);
    // Opened after the three calls, so that anything they had left behind for a later recording
    // would show up here as a token.
    const std::vector<unsigned char> empty = Recorded([] {});
    TokenReader r(empty);
    EXPECT_TRUE(r.ended());
}

} // namespace
} // namespace effect_recorders_test
