// Tests of the PackBits decoder: literal and repeat runs, runs cut by the
// count, no-op headers, and truncated or hostile input held in buffers of
// exactly the stated size so that any stray access trips the sanitizer.
#include "platform/image/pack_bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using Zantiq::Orvella::Platform::rle::UnpackBits;

struct Decoded {
    bool ok;
    long used;                 // source bytes consumed (0 on failure)
    long written;              // destination advance (0 on failure)
    std::vector<uint8_t> out;  // whole destination buffer
};

// Decodes from a heap copy of exactly src.size() bytes into a destination of
// exactly max(count, 0) bytes.
Decoded Decode(const std::vector<uint8_t>& src, short count) {
    const size_t n = src.size();
    std::unique_ptr<char[]> in(new char[n ? n : 1]);
    for (size_t i = 0; i < n; ++i) in[i] = static_cast<char>(src[i]);
    const size_t dn = count > 0 ? static_cast<size_t>(count) : 0;
    std::unique_ptr<char[]> out(new char[dn ? dn : 1]());
    char* s = in.get();
    char* d = out.get();
    Decoded r;
    r.ok = UnpackBits(&s, static_cast<long>(n), &d, count);
    r.used = s - in.get();
    r.written = d - out.get();
    r.out.assign(out.get(), out.get() + dn);
    return r;
}

const std::vector<uint8_t> kSample = {0x02, 0x41, 0x42, 0x43, 0xFE, 0x44};

TEST(UnpackBits, LiteralAndRepeatRuns) {
    Decoded r = Decode(kSample, 6);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, (std::vector<uint8_t>{0x41, 0x42, 0x43, 0x44, 0x44, 0x44}));
    EXPECT_EQ(r.used, 6);
    EXPECT_EQ(r.written, 6);

    // A literal run cut by the count leaves its rest unread.
    r = Decode(kSample, 2);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, (std::vector<uint8_t>{0x41, 0x42}));
    EXPECT_EQ(r.used, 3);
    EXPECT_EQ(r.written, 2);

    // A repeat run cut by the count still consumes its one data byte.
    r = Decode({0x81, 0x7A, 0x00, 0x01}, 5);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, std::vector<uint8_t>(5, 0x7A));
    EXPECT_EQ(r.used, 2);
}

TEST(UnpackBits, NoOpHeadersAreSkipped) {
    Decoded r = Decode({0x80, 0x00, 0x11, 0x80, 0x80, 0xFF, 0x22}, 3);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.out, (std::vector<uint8_t>{0x11, 0x22, 0x22}));
    EXPECT_EQ(r.used, 7);
}

TEST(UnpackBits, NothingToDecode) {
    for (short count : {short(0), short(-1), short(-32768)}) {
        Decoded r = Decode(kSample, count);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.used, 0);
        EXPECT_EQ(r.written, 0);
    }
    EXPECT_TRUE(Decode({}, 0).ok);
}

TEST(UnpackBits, TruncatedOrHostileInputFails) {
    const struct {
        std::vector<uint8_t> src;
        short count;
    } cases[] = {
        {{}, 1},                                   // no data at all
        {{0x02, 0x41, 0x42}, 3},                   // literal cut by the end of the source
        {{0x7F, 0x41}, 128},                       // header claims 128 literal bytes
        {{0x02, 0x41, 0x42, 0x43, 0xFE}, 6},       // repeat header without its byte
        {{0x80, 0x80, 0x80}, 1},                   // only no-op headers
        {{0xFE, 0x44}, 4},                         // source ends before count is reached
        {kSample, 7},
    };
    for (const auto& c : cases) {
        Decoded r = Decode(c.src, c.count);
        EXPECT_FALSE(r.ok) << "count " << c.count;
        EXPECT_EQ(r.used, 0);
        EXPECT_EQ(r.written, 0);
    }

    // A negative source length is no source.
    char buf[2] = {0x00, 0x41};
    char dst[1];
    char* s = buf;
    char* d = dst;
    EXPECT_FALSE(UnpackBits(&s, -5, &d, 1));
    EXPECT_EQ(s, buf);
}

// A straightforward PackBits encoder, for round trips.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < data.size()) {
        size_t run = 1;
        while (i + run < data.size() && run < 128 && data[i + run] == data[i]) ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        size_t lit = 1;
        while (i + lit < data.size() && lit < 128 &&
               !(i + lit + 1 < data.size() && data[i + lit] == data[i + lit + 1]))
            ++lit;
        out.push_back(static_cast<uint8_t>(lit - 1));
        out.insert(out.end(), data.begin() + i, data.begin() + i + lit);
        i += lit;
    }
    return out;
}

TEST(UnpackBits, RoundTripsAndRandomInputStayInBounds) {
    std::mt19937 rng(1234);
    for (int trial = 0; trial < 200; ++trial) {
        const int len = 1 + static_cast<int>(rng() % (trial < 5 ? 32767 : 600));
        std::vector<uint8_t> line(len);
        for (auto& b : line) b = (rng() % 3 == 0) ? uint8_t(rng()) : uint8_t(rng() % 2);
        const std::vector<uint8_t> packed = Pack(line);
        Decoded r = Decode(packed, static_cast<short>(len));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.out, line);
        EXPECT_EQ(r.used, static_cast<long>(packed.size()));

        // Every truncation of the packed line fails without stray access.
        const size_t cut = rng() % packed.size();
        Decoded t = Decode(std::vector<uint8_t>(packed.begin(), packed.begin() + cut), static_cast<short>(len));
        EXPECT_FALSE(t.ok);
    }
    // Random garbage: either a full line or a clean failure.
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<uint8_t> junk(rng() % 64);
        for (auto& b : junk) b = uint8_t(rng());
        const short count = static_cast<short>(rng() % 300);
        Decoded r = Decode(junk, count);
        if (r.ok) {
            EXPECT_EQ(r.written, count);
            EXPECT_LE(r.used, static_cast<long>(junk.size()));
        } else {
            EXPECT_EQ(r.used, 0);
        }
    }
}

} // namespace
