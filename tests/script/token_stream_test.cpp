// The recorders' byte layouts, broadcasting and its suspension, memory
// channels that grow or fail to grow, and the extended real converter.
#include "script_fixture.h"

#include "script/extended_real.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace script_test {
namespace {

using Stream = ScriptTest;

TEST_F(Stream, RecordersWriteExactBytes) {
    session_channel* c = recordingMemoryChannel();
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. They cannot
        // name the channel, and their bytes reach it only through broadcasting.
        void (*record)();
        std::vector<unsigned char> bytes;
    };
    // Each record is a two-byte token, a two-byte flags word and a four-byte size, high byte
    // first, then the data. The size counts the eight header bytes: "abc" and its terminating zero
    // make 4 bytes, so 12. "ab" needs a pad byte after its zero to stay even and comes to 12 as
    // well.
    const Case cases[] = {
        {"bare token", [] { rec_token(42); }, hex({0x00, 0x2A, 0, 0, 0, 0, 0, 8})},
        {"token and flags", [] { rec_token_and_flags(7, 0x1234); }, hex({0, 7, 0x12, 0x34, 0, 0, 0, 8})},
        {"short parameter 304", [] { rec_short_parameter_change(304, 7); },
         hex({0x00, 0x06, 0x02, 0x30, 0, 0, 0, 0x0A, 0x00, 0x07})},
        {"long parameter", [] { rec_long_parameter_change(1, -1); },
         hex({0x00, 0x05, 0x00, 0x01, 0, 0, 0, 0x0C, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"odd text", [] { rec_c_string(9, "abc"); }, hex({0, 9, 0, 0, 0, 0, 0, 12, 'a', 'b', 'c', 0})},
        {"even text", [] { rec_c_string(9, "ab"); }, hex({0, 9, 0, 0, 0, 0, 0, 12, 'a', 'b', 0, 0})},
        {"string parameter", [] { rec_string(2, ""); }, hex({0x01, 0x5D, 0, 2, 0, 0, 0, 10, 0, 0})},
    };
    for (const auto& k : cases) {
        session_address(c, 0);
        const int before = channel_bytes_written(c);
        k.record();
        const auto all = written(c);
        std::vector<unsigned char> got(all.begin() + before, all.end());
        EXPECT_EQ(got, k.bytes) << k.what;
        // Position and room describe the same spot in the block, so they are reset together. The
        // next case then starts at the block's first byte.
        c->position = reinterpret_cast<unsigned char*>(*c->buffer);
        c->room = c->capacity;
    }
}

TEST_F(Stream, PascalStringsArePaddedInTheCallersBuffer) {
    session_channel* c = recordingMemoryChannel();
    unsigned char empty[256] = {0, 0x77};
    // A length byte of 0 is one byte of data, so a pad byte follows it and the size is 8 + 2 = 10.
    rec_pascal_string(3, empty);
    EXPECT_EQ(written(c), hex({0, 3, 0, 0, 0, 0, 0, 10, 0, 0}));
    EXPECT_EQ(empty[1], 0); // the pad byte lands in the caller's buffer

    c->position = reinterpret_cast<unsigned char*>(*c->buffer);
    c->room = c->capacity;
    // The length byte and three characters already make an even 4 bytes, so no pad is written and
    // the 0x55 after them must survive.
    unsigned char odd[256] = {3, 'x', 'y', 'z', 0x55};
    rec_pascal_string(3, odd);
    EXPECT_EQ(written(c), hex({0, 3, 0, 0, 0, 0, 0, 12, 3, 'x', 'y', 'z'}));
    EXPECT_EQ(odd[4], 0x55);
}

TEST_F(Stream, SuspensionStopsBroadcastButNotDirectWrites) {
    session_channel* c = recordingMemoryChannel();
    const bool was = temp_suspend_broadcasting();
    EXPECT_FALSE(was);
    rec_token(10);
    rec_long_parameter_change(3, 5);
    EXPECT_EQ(channel_bytes_written(c), 0);
    rec_token_direct(c, 10);
    rec_long_parameter_change_direct(c, 3, 5);
    // The direct calls ignore the suspension: 8 bytes for the bare token and 12 for the long
    // parameter.
    EXPECT_EQ(channel_bytes_written(c), 20);
    // Nested brackets restore what each level found.
    const bool inner = temp_suspend_broadcasting();
    EXPECT_TRUE(inner);
    temp_resume_broadcasting(inner);
    EXPECT_TRUE(script_sessions().broadcasting_suspended);
    temp_resume_broadcasting(was);
    rec_token(10);
    EXPECT_EQ(channel_bytes_written(c), 28);
}

TEST_F(Stream, LongTextsAreRecordedWhole) {
    session_channel* c = recordingMemoryChannel();
    const std::string text(40000, 't');
    rec_c_string(9, text);
    const auto b = written(c);
    // 40000 characters, the terminating zero and one pad byte follow the 8-byte header. The
    // recorded size of 40010 does not fit a signed 16-bit number, so the test rebuilds it from all
    // four bytes.
    ASSERT_EQ(b.size(), 8u + 40002);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 8 + 40000), text);
    EXPECT_EQ((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7], 40010);
}

TEST_F(Stream, StandAloneChannelsGetNoBroadcasts) {
    session_channel* lone = token_start(1, 2);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->flags, 0x0016);
    session_channel* rec = recordingMemoryChannel();
    rec_token(11);
    EXPECT_EQ(channel_bytes_written(lone), 0);
    EXPECT_EQ(channel_bytes_written(rec), 8);
}

TEST_F(Stream, CallersBytesAreRestoredAfterConversion) {
    session_channel* c = recordingMemoryChannel();
    int values[2] = {0x01020304, -7};
    int copy[2];
    std::memcpy(copy, values, sizeof values);
    // Kind 3 stores each four-byte integer high byte first, so -7 becomes FF FF FF F9. The
    // caller's array must read the same after the call as before it.
    token_put_inner(c, reinterpret_cast<const char*>(values), 8, 3);
    EXPECT_EQ(std::memcmp(values, copy, sizeof values), 0);
    EXPECT_EQ(written(c), hex({1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xF9}));
}

TEST_F(Stream, PieceCrossingTheBlockEndIsStoredWithoutGap) {
    session_channel* c = token_start(1, 0);
    std::vector<char> filler(65530, 'a');
    // The count is a short, so 65530 bytes cannot go in one call. Two writes of 32765 leave 6
    // bytes free in the 65536-byte block, and the 12-byte piece then straddles its end.
    token_put_inner(c, filler.data(), short(32765), 0);
    token_put_inner(c, filler.data(), short(32765), 0);
    const char piece[12] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B'};
    token_put_inner(c, piece, 12, 0);
    EXPECT_EQ(c->capacity, 131072);
    const auto bytes = written(c);
    ASSERT_EQ(bytes.size(), 65542u);
    EXPECT_EQ(std::string(bytes.begin() + 65530, bytes.end()), "0123456789AB");
    token_end(c);
    // Ending the channel trims the block from 131072 to the 65542 bytes in use.
    EXPECT_EQ(c->capacity, 65542);
    session_dispose(c);
}

TEST_F(Stream, FailedGrowthClosesOnlyThatChannel) {
    session_channel* small = recordingMemoryChannel();
    session_channel* other = recordingMemoryChannel();
    std::vector<char> filler(30000, 'b');
    // Broadcasting puts 60000 bytes in both channels, leaving 5536 free in each. The 10000 bytes
    // sent to one of them below therefore need a growth that the limit refuses.
    for (int i = 0; i < 2; ++i) token_put(filler.data(), 30000, 0);
    set_session_block_limit(65536); // no block may grow now
    token_put_inner(small, filler.data(), 10000, 0);
    EXPECT_EQ(small->flags & (kChannelClosed | kChannelOutOfMemory), kChannelClosed | kChannelOutOfMemory);
    EXPECT_EQ(channel_bytes_written(small), 65536); // the part that fitted
    set_session_block_limit(0);
    rec_token(12);
    EXPECT_EQ(channel_bytes_written(small), 65536); // nothing further reaches it
    EXPECT_EQ(channel_bytes_written(other), 60008);
}

TEST_F(Stream, ParameterNumbersRoundTripThroughTheFlagsWord) {
    // 304 is 0x130. Its low byte stays in place and its 256 bit moves up to bit 9 of the word,
    // giving 0x0230.
    EXPECT_EQ(encode_parameter_number(304), 0x0230);
    for (short p = 0; p <= 304; ++p) EXPECT_EQ(decode_parameter_number(encode_parameter_number(p)), p);
    EXPECT_EQ(decode_parameter_number(0x0305), 0x0105); // bit 8 of the word is not part of it
}

TEST_F(Stream, LibraryChannelsNeedACurrentLibraryAndEndOnce) {
    {
        // The store lives only in this inner scope, so the fixture's library is current again for
        // the next token_start.
        orvella_test::ScratchScriptStore none(data.folder("none"), L"");
        EXPECT_EQ(token_start(0, 1), nullptr);
    }
    session_channel* c = token_start(0, 1);
    ASSERT_NE(c, nullptr);
    // Bit 256 marks the script while it is being recorded, and token_end clears it.
    EXPECT_EQ(library->GetScriptFlags(c->script_number) & 256, 256);
    rec_token_direct(c, 20);
    token_end(c);
    EXPECT_EQ(library->GetScriptFlags(c->script_number) & 256, 0);
    EXPECT_EQ(library->GetScriptSize(c->script_number), 8);
    token_end(c); // a second end does nothing
    EXPECT_EQ(library->ReadScriptBytes(c->script_number), hex({0, 20, 0, 0, 0, 0, 0, 8}));
    // This removes the script from the library but leaves the channel, whose script_number is
    // still read below. Disposal therefore comes last.
    delete_last_recording(c);
    EXPECT_FALSE(library->HasScript(c->script_number));
    session_dispose(c);
}

// ---- extended reals ----

TEST(ExtendedReal, OneAndAHalfHasThePinnedBytes) {
    const double v = 1.5;
    SANE_double s;
    double_2_SANE(&v, &s);
    // The sign and exponent word 0x3FFF comes first, low byte first, and is then repeated. The
    // significand follows from its highest word down: 1.5 is binary 1.1 with the leading one
    // stored, hence 0xC000.
    const unsigned char want[12] = {0xFF, 0x3F, 0xFF, 0x3F, 0x00, 0xC0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(s.bytes, want, 12), 0);
    EXPECT_EQ(SANE_2_double(s.bytes), 1.5);
    // The repeated word is not read: old scripts may hold anything there.
    s.bytes[2] = 0x12;
    s.bytes[3] = 0xC4;
    EXPECT_EQ(SANE_2_double(s.bytes), 1.5);
}

TEST(ExtendedReal, EveryKindOfDoubleRoundTrips) {
    const double values[] = {0.0, -0.0, 1.0, -2.75, 3.141592653589793, 1e308, -1e-308,
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 123456789.123456789};
    for (double v : values) {
        SANE_double s;
        double_2_SANE(&v, &s);
        const double back = SANE_2_double(s.bytes);
        // Comparing bytes also catches a lost sign on -0.0, which == would accept as equal to 0.0.
        EXPECT_EQ(std::memcmp(&back, &v, 8), 0) << v;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SANE_double s;
    double_2_SANE(&nan, &s);
    // A NaN never equals itself, so only its being a NaN is checked, not its bits.
    EXPECT_TRUE(std::isnan(SANE_2_double(s.bytes)));
}

TEST(ExtendedReal, ExtendedValuesRoundToTheNearestDouble) {
    // 1 + 2^-53 exactly halfway: ties to even gives 1.0; a bit more rounds up.
    EXPECT_EQ(x80_to_double(0x3FFF, 0x8000000000000400ull), 1.0);
    // A double keeps 53 of the 64 significand bits, so the low 11 are rounded away and 0x400 is
    // exactly half. 0x401 is past half and moves up one step, 2^-52.
    EXPECT_EQ(x80_to_double(0x3FFF, 0x8000000000000401ull), 1.0 + std::ldexp(1.0, -52));
    EXPECT_EQ(x80_to_double(0x3FFF, 0xFFFFFFFFFFFFFFFFull), 2.0);  // carry into the exponent
    EXPECT_EQ(x80_to_double(0x7FFE, 0x8000000000000000ull), std::numeric_limits<double>::infinity());
    EXPECT_EQ(x80_to_double(0x0001, 0x8000000000000000ull), 0.0);   // far below the smallest subnormal
    // The exponent offset gives 2^-1074, the smallest subnormal, which must not be flushed to
    // zero.
    EXPECT_EQ(x80_to_double(0x3FFF - 1074, 0x8000000000000000ull), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(x80_to_double(0x3FFF, 0x4000000000000000ull), 0.5);   // an unnormal reads by its value
}

} // namespace
} // namespace script_test
