// Reading typed values back out of sessions: byte order per kind, damaged
// headers, short data, strings, and sessions paged through the script store.
#include "script_fixture.h"

#include <algorithm>
#include <sys/stat.h>

#include "script/extended_real.h"

#include <cstring>

namespace script_test {
namespace {

using Session = ScriptTest;

std::vector<unsigned char> bytesOf(std::initializer_list<int> b) { return hex(b); }

// Each value is put through token_put with a kind number as the last argument, then read back from
// the recorded bytes. The kind selects how the bytes are converted, and the reads must follow the
// order of the writes because the stored bytes carry no markers between values.
TEST_F(Session, ValuesReadBackInHostOrder) {
    session_channel* w = recordingMemoryChannel();
    const short s16[2] = {0x0102, -2};
    const int s32 = 0x0A0B0C0D;
    const float f = 2.5f;
    const double d = -1.25;
    double quad[34];
    // Steps of one half are exact in binary, so the comparisons below need no tolerance. Element 0
    // is 1, not 0, so reading back 0.0 there shows that its value was dropped.
    for (int i = 0; i < 34; ++i) quad[i] = i * 0.5 + 1;
    token_put(reinterpret_cast<const char*>(s16), 4, 1);
    token_put(reinterpret_cast<const char*>(&s32), 4, 2);
    token_put(reinterpret_cast<const char*>(&f), 4, 4);
    token_put(reinterpret_cast<const char*>(&d), 8, 5);
    token_put(reinterpret_cast<const char*>(quad), 272, 7);
    const auto bytes = written(w);
    // Kinds 1, 2 and 4 keep their host size. A kind 5 double grows from 8 to 12 bytes, and kind 7
    // takes 34 * 12 = 408 for its 272 host bytes, so element 0 still has its slot. The total is
    // 432.
    ASSERT_EQ(bytes.size(), 4u + 4 + 4 + 12 + 408);
    // Stored values are high byte first: 0x0102 becomes 01 02 whatever the host order. The int
    // starts at offset 4, after the two shorts, with its top byte 0x0A.
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[4], 0x0A);

    session_channel* r = session_init(1, bytes.data(), bytes.size());
    short g16[2];
    int g32;
    float gf;
    double gd, gq[34];
    EXPECT_EQ(session_get_bytes(r, reinterpret_cast<char*>(g16), 4, 1), 0);
    // Written as kind 2 and read as kind 3: both treat four bytes as one value with the same byte
    // order.
    EXPECT_EQ(session_get_bytes(r, reinterpret_cast<char*>(&g32), 4, 3), 0);
    EXPECT_EQ(session_get_bytes(r, reinterpret_cast<char*>(&gf), 4, 4), 0);
    EXPECT_EQ(session_get_bytes(r, reinterpret_cast<char*>(&gd), 8, 5), 0);
    EXPECT_EQ(session_get_bytes(r, reinterpret_cast<char*>(gq), 272, 7), 0);
    EXPECT_EQ(g16[0], 0x0102);
    EXPECT_EQ(g16[1], -2);
    EXPECT_EQ(g32, s32);
    EXPECT_EQ(gf, f);
    EXPECT_EQ(gd, d);
    EXPECT_EQ(gq[0], 0.0); // element 0 is not stored
    for (int i = 1; i < 34; ++i) EXPECT_EQ(gq[i], quad[i]);
    // Counts passed to session_get_bytes are host sizes, but the offset moves by stored sizes, so
    // it ends at 432 and not at the 292 bytes asked for.
    EXPECT_EQ(get_session_offset(r), int(bytes.size()));
    session_dispose(r);
}

// Kind 1 swaps whole pairs only: of 12 34 56, the first two bytes trade places and the third is
// copied as it is.
TEST_F(Session, OddCountsConvertOnlyWholeValues) {
    const auto bytes = bytesOf({0x12, 0x34, 0x56});
    session_channel* r = session_init(1, bytes.data(), bytes.size());
    unsigned char out[3];
    EXPECT_EQ(session_get_bytes(r, reinterpret_cast<char*>(out), 3, 1), 0);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x12);
    EXPECT_EQ(out[2], 0x56);
    session_dispose(r);
}

TEST_F(Session, ShortDataReportsOneAndStaysPut) {
    const auto bytes = bytesOf({0xAA, 0xBB});
    session_channel* r = session_init(1, bytes.data(), bytes.size());
    unsigned char out[4] = {};
    // Asking for 4 bytes when 2 remain returns 1. The bytes that exist are still copied out, but
    // the offset does not move, so a caller can ask again from the same place.
    EXPECT_EQ(session_get_bytes(r, reinterpret_cast<char*>(out), 4, 0), 1);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[1], 0xBB);
    EXPECT_EQ(get_session_offset(r), 0);
    session_dispose(r);
}

// A session read from borrowed bytes goes back to an offset already read
// (a player that looked one token ahead); an offset past its end is refused.
// It stayed where it was before, so the look-ahead's token was lost.
TEST_F(Session, BorrowedBytesGoBackToAnOffset) {
    const unsigned char bytes[] = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
    session_channel* c = session_init(1, bytes, sizeof bytes);
    ASSERT_NE(c, nullptr);
    int32_t value = 0;
    ASSERT_EQ(session_get_bytes(c, reinterpret_cast<char*>(&value), 4, 2), 0);
    // The offset here is 4, just after the first value. The next read takes it to 8, and
    // addressing 4 again must yield the value 2 a second time.
    const int after = get_session_offset(c);
    ASSERT_EQ(session_get_bytes(c, reinterpret_cast<char*>(&value), 4, 2), 0);
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(session_address(c, after));
    ASSERT_EQ(session_get_bytes(c, reinterpret_cast<char*>(&value), 4, 2), 0);
    EXPECT_EQ(value, 2);
    // Offset 13 lies past the 12 bytes. The refusal must leave the offset at 8, which is why the
    // next read gives 3.
    EXPECT_FALSE(session_address(c, int(sizeof bytes) + 1));
    ASSERT_EQ(session_get_bytes(c, reinterpret_cast<char*>(&value), 4, 2), 0);
    EXPECT_EQ(value, 3);
    session_dispose(c);
}

TEST_F(Session, DamagedHeadersEndReading) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* message; // null: no message
    };
    // Rows are stored high byte first: a 16-bit type, then the length in the last four bytes of
    // the 8-byte header. The length counts the header itself, so 8 means no data, 2 and 0 are too
    // small, and 20 overruns a session of 10 bytes. Type bytes 01 A4 make 420. Type 0 ends the
    // session quietly.
    const Case cases[] = {
        {"end of session", bytesOf({0, 0, 0, 0, 0, 0, 0, 8}), nullptr},
        {"type 420", bytesOf({0x01, 0xA4, 0, 0, 0, 0, 0, 8}), "session_get_bytes: bad token type"},
        {"type 354", bytesOf({0x01, 0x62, 0, 0, 0, 0, 0, 8}), "session_get_bytes: bad token type"},
        {"type 400", bytesOf({0x01, 0x90, 0, 0, 0, 0, 0, 8}), "session_get_bytes: bad token type"},
        {"odd length", bytesOf({0, 1, 0, 0, 0, 0, 0, 9}), "session_get_bytes: bad token length"},
        {"length 2^24", bytesOf({0, 1, 0, 0, 1, 0, 0, 0}), "session_get_bytes: bad token length"},
        {"shorter than a header", bytesOf({0, 1, 0, 0, 0, 0, 0, 2}), "session_get_bytes: bad token length"},
        {"length zero", bytesOf({0, 1, 0, 0, 0, 0, 0, 0}), "session_get_bytes: bad token length"},
        {"past the end", bytesOf({0, 1, 0, 0, 0, 0, 0, 20, 1, 2}), "session_get_bytes: bad token length"},
    };
    for (const auto& k : cases) {
        // Alerts pile up across rows, so they are cleared to make the count of one below belong to
        // this row alone.
        alerts.shown.clear();
        session_channel* r = session_init(1, k.bytes.data(), k.bytes.size());
        token_header h;
        EXPECT_EQ(session_get_header(r, &h), -1) << k.what;
        if (k.message) {
            // This must be an ASSERT, since the next line indexes the first alert.
            ASSERT_EQ(alerts.shown.size(), 1u) << k.what;
            EXPECT_EQ(alerts.shown[0], k.message) << k.what;
        } else {
            EXPECT_TRUE(alerts.shown.empty()) << k.what;
        }
        session_dispose(r);
    }
}

// A string is a length byte and its characters, padded to an even total. Four characters make 5
// bytes plus one of padding; five make 6 and need none. Both end at offset 6, with 0xEE behind as
// a byte that must stay unread.
TEST_F(Session, TextStringsOccupyAnEvenNumberOfBytes) {
    const auto four = bytesOf({4, 'a', 'b', 'c', 'd', 0, 0xEE});
    session_channel* r = session_init(1, four.data(), four.size());
    std::string s;
    EXPECT_EQ(session_get_pstring2(r, s), 0);
    EXPECT_EQ(s, "abcd");
    EXPECT_EQ(get_session_offset(r), 6);
    session_dispose(r);

    const auto five = bytesOf({5, 'a', 'b', 'c', 'd', 'e', 0xEE});
    r = session_init(1, five.data(), five.size());
    // Room for the length byte and the 255 characters it can count at most. This overload keeps
    // the length in p[0] and the text from p[1].
    unsigned char p[256];
    EXPECT_EQ(session_get_pstring2(r, p), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "abcde");
    EXPECT_EQ(get_session_offset(r), 6);
    session_dispose(r);
}

TEST_F(Session, PutBytesLeavesMemorySessionsAlone) {
    const auto bytes = bytesOf({1, 2, 3, 4});
    session_channel* r = session_init(1, bytes.data(), bytes.size());
    char v[4] = {9, 9, 9, 9};
    // The call reports success although nothing is stored: the borrowed bytes must come out
    // unchanged.
    EXPECT_EQ(session_put_bytes(r, v, 4, 0), 0);
    EXPECT_EQ(bytes, bytesOf({1, 2, 3, 4}));
    session_dispose(r);
}

TEST_F(Session, KillAllSessionsForgetsReaders) {
    session_channel* a = recordingMemoryChannel();
    session_channel* b = recordingMemoryChannel();
    a->reader = b;
    kill_all_sessions();
    // The list is circular, so it is empty when the head's next and prev both point back at the
    // head.
    EXPECT_EQ(script_sessions().session_channels.next, &script_sessions().session_channels);
    EXPECT_EQ(script_sessions().session_channels.prev, &script_sessions().session_channels);
}

// ---- library sessions ----

class LibrarySession : public ScriptTest {
protected:
    session_channel* record() {
        session_channel* c = token_start(0, 1);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_NE(c, nullptr);
        return c;
    }
    static void fill(session_channel* c, int count, char value = 'x') {
        // The count goes to token_put_inner as a short, which ends at 32767, so larger fills are
        // split. 65536 becomes 32000, 32000 and 1536.
        std::vector<char> chunk(32000, value);
        while (count > 0) {
            const int n = std::min(count, 32000);
            token_put_inner(c, chunk.data(), short(n), 0);
            count -= n;
        }
    }
};

TEST_F(LibrarySession, AddressingTheEndOfAFullPage) {
    session_channel* c = record();
    fill(c, 65536);
    // A page holds 65536 bytes, so this offset is both the end of page 0 and the start of a page
    // that does not exist yet. The channel stays on page 0 with no room left, and the next write
    // opens page 1.
    ASSERT_TRUE(script_session_address(c, 65536));
    EXPECT_EQ(c->page_ordinal, 0);
    EXPECT_EQ(c->room, 0);
    EXPECT_EQ(c->position - reinterpret_cast<unsigned char*>(*c->buffer), 65536);
    const char two[2] = {'y', 'z'};
    token_put_inner(c, two, 2, 0);
    EXPECT_EQ(library->GetScriptSize(c->script_number), 65538);
    EXPECT_EQ(c->page_ordinal, 1);
    token_end(c);
    const auto bytes = library->ReadScriptBytes(c->script_number);
    EXPECT_EQ(bytes[65536], 'y');
    EXPECT_EQ(bytes[65537], 'z');
    session_dispose(c);
}

TEST_F(LibrarySession, WriteAcrossAPageEnd) {
    session_channel* c = record();
    // Leaves 4 bytes on the first page, so the ten characters split into 0123 there and 456789 on
    // the next.
    fill(c, 65532);
    const char ten[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    token_put_inner(c, ten, 10, 0);
    token_end(c);
    const auto bytes = library->ReadScriptBytes(c->script_number);
    ASSERT_EQ(bytes.size(), 65542u);
    EXPECT_EQ(std::string(bytes.end() - 10, bytes.end()), "0123456789");
    session_dispose(c);
}

TEST_F(LibrarySession, TruncateFreesLaterPages) {
    session_channel* c = record();
    // 200000 bytes need four pages. The cut at 131072 is exactly two pages, so no empty third page
    // may remain: the second entry ends the chain with next 0, and last_page moves back to it.
    fill(c, 200000);
    ASSERT_TRUE(script_session_address(c, 131072));
    script_session_truncate(c);
    Zantiq::Orvella::Content::dsf_script_header h;
    ASSERT_TRUE(library->GetScriptHeader(c->script_number, h));
    EXPECT_EQ(h.size, 131072);
    EXPECT_EQ(c->offset, 131072);
    Zantiq::Orvella::Content::dsf_data_map_entry first, second, third;
    ASSERT_TRUE(library->GetDataMapEntry(c->script_number, h.first_page, first));
    ASSERT_TRUE(library->GetDataMapEntry(c->script_number, first.next, second));
    EXPECT_EQ(second.next, 0);
    EXPECT_EQ(h.last_page, first.next);
    EXPECT_FALSE(library->GetDataMapEntry(c->script_number, 3, third)) << "the cut page is freed";
    token_end(c);
    session_dispose(c);
}

// A script cut short and written on past its old end keeps every byte in
// its chain: the new pages follow the cut, not the freed ones behind it.
TEST_F(LibrarySession, WritingOnAfterACutKeepsTheChain) {
    session_channel* c = record();
    fill(c, 200000, 'a');
    // 70000 falls 4464 bytes into the second page. Adding 130000 brings the size back to 200000,
    // so the size alone would not show a broken chain; the counts of a and b on each side of the
    // cut do.
    ASSERT_TRUE(script_session_address(c, 70000));
    script_session_truncate(c);
    fill(c, 130000, 'b');
    token_end(c);
    const auto bytes = library->ReadScriptBytes(c->script_number);
    ASSERT_EQ(bytes.size(), 200000u);
    EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 70000, 'a'), 70000);
    EXPECT_EQ(std::count(bytes.begin() + 70000, bytes.end(), 'b'), 130000);
    session_dispose(c);
}

TEST_F(LibrarySession, AddressingPastTheEnd) {
    session_channel* c = record();
    fill(c, 50);
    token_end(c);
    unsigned char name[32];
    session_channel* r = session_init(0, c->script_number, 1, name);
    ASSERT_NE(r, nullptr);
    // Without the writable flag, an offset past the 50 recorded bytes is refused with one alert.
    EXPECT_FALSE(session_address(r, 100));
    ASSERT_EQ(alerts.shown.size(), 1u); // scripting error 15
    session_dispose(r);

    r = session_init(0, c->script_number, 1, name);
    // With the flag set, the same call extends the script to 100 bytes, and bytes 50 to 99 read as
    // zero.
    r->flags |= kChannelWritable;
    EXPECT_TRUE(session_address(r, 100));
    EXPECT_EQ(library->GetScriptSize(c->script_number), 100);
    session_dispose(r);
    const auto bytes = library->ReadScriptBytes(c->script_number);
    EXPECT_EQ(bytes[49], 'x');
    EXPECT_EQ(bytes[50], 0);
    EXPECT_EQ(bytes[99], 0);
    session_dispose(c);
}

TEST_F(LibrarySession, ReadsTokensAcrossPages) {
    session_channel* c = record();
    // A token is an 8-byte header and 4 bytes of data, so 30000 of them fill 360000 bytes over six
    // pages. 65536 is not a multiple of 12: token 5461 starts at 65532 and its header is split
    // between two pages. Parameter numbers up to 299 also exceed what one byte holds.
    for (int i = 0; i < 30000; ++i) rec_long_parameter_change_direct(c, short(i % 300), i);
    token_end(c);
    unsigned char name[32];
    session_channel* r = session_init(0, c->script_number, 1, name);
    int count = 0;
    token_header h;
    while (session_get_header(r, &h) == 0) {
        int v = 0;
        ASSERT_EQ(h.token, 5);
        ASSERT_EQ(session_get_bytes(r, reinterpret_cast<char*>(&v), 4, 3), 0);
        ASSERT_EQ(v, count);
        ASSERT_EQ(decode_parameter_number(h.flags), count % 300);
        ++count;
    }
    // The loop ends on any failed header, so this count is what shows that reading did not stop
    // early.
    EXPECT_EQ(count, 30000);
    session_dispose(r);
    session_dispose(c);
}

TEST_F(LibrarySession, ReaderFollowsTheLiveRecording) {
    session_channel* w = record();
    w->flags |= kChannelReceives;
    script_sessions().always_recording_channel = w;
    // The reader names no script; it attaches to the channel registered as the live recording,
    // which therefore has to be set first.
    session_channel* r = session_init(0, -1, -1, nullptr);
    ASSERT_NE(r, nullptr);
    char out[6];
    // Nothing is recorded yet, so the read reports 1. The reader stays usable, and the same
    // request succeeds once six bytes arrive.
    EXPECT_EQ(session_get_bytes(r, out, 6, 0), 1);
    const char six[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    token_put(six, 6, 0);
    EXPECT_EQ(session_get_bytes(r, out, 6, 0), 0);
    EXPECT_EQ(std::string(out, 6), "abcdef");
    // Following the recording onto a new page.
    fill(w, 70000, 'q');
    std::vector<char> big(32000);
    EXPECT_EQ(session_get_bytes(r, big.data(), 32000, 0), 0);
    EXPECT_EQ(session_get_bytes(r, big.data(), 32000, 0), 0);
    // The reads of 32000, 32000 and 6000 take up the 70000 new bytes. With the six before them,
    // this last one runs from 64006 to 70006 and crosses the page end at 65536.
    EXPECT_EQ(session_get_bytes(r, big.data(), 6000, 0), 0);
    EXPECT_EQ(big[5999], 'q');
    // The reader has caught up with the recording, so it is back to reporting short data.
    EXPECT_EQ(session_get_bytes(r, big.data(), 2, 0), 1);
    session_dispose(r);
    script_sessions().always_recording_channel = nullptr;
}

} // namespace
} // namespace script_test
