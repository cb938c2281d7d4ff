#include "fileio/scanline_coding.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zantiq::Orvella::FileIO {

namespace {

constexpr int kTreeNodes = 512;
constexpr int kMostCodeLength = 31;

struct TreeNode {
    int left = -1, right = -1;
    uint64_t weight = 0;
    bool taken = false;
};

// Undoes a line's two differences in one pass: each byte first gets the byte above it added
// (when `add_above`), and that sum is kept in `above` for the next line; then each byte becomes
// the running sum (mod 256) of the bytes up to it. The sums of 16 bytes are formed in four
// shifted adds and carried on from the last byte of the group before.
void UndoLineDifferences(uint8_t* bytes, uint8_t* above, bool add_above, int n) {
    int i = 0;
    uint8_t carry = 0;
#if defined(__SSE2__)
    __m128i before = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        auto* up = reinterpret_cast<__m128i*>(above + i);
        if (add_above) v = _mm_add_epi8(v, _mm_loadu_si128(up));
        _mm_storeu_si128(up, v);
        v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi8(v, before);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), v);
        // The group's last byte in every lane.
        before = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_unpackhi_epi8(v, v), 0xFF), 0xFF);
    }
    if (i > 0) carry = bytes[i - 1];
#endif
    for (; i < n; ++i) {
        const uint8_t value = add_above ? uint8_t(bytes[i] + above[i]) : bytes[i];
        above[i] = value;
        carry = uint8_t(carry + value);
        bytes[i] = carry;
    }
}

void putBig16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

} // namespace

// ---------------------------------------------------------------- the code

bool HuffmanCode::buildOnce(const ByteCounts& counts) {
    std::vector<TreeNode> nodes(kTreeNodes);
    for (int i = 0; i < 256; ++i) {
        uint64_t weight = counts[size_t(i)];
        if (i < 2 && weight == 0) weight = 1;
        nodes[size_t(i)].weight = weight;
        nodes[size_t(i)].taken = weight == 0;
    }
    // Joins the two lightest free nodes until one is left; ties go to the
    // lower index, the lighter node becomes the left child.
    auto lightest = [&](int below) {
        int best = -1;
        for (int i = 0; i < below; ++i)
            if (!nodes[size_t(i)].taken && (best < 0 || nodes[size_t(i)].weight < nodes[size_t(best)].weight))
                best = i;
        if (best >= 0) nodes[size_t(best)].taken = true;
        return best;
    };
    int root = -1;
    for (int next = 256; next < kTreeNodes; ++next) {
        const int first = lightest(next);
        const int second = lightest(next);
        if (second < 0) {
            root = first;
            break;
        }
        nodes[size_t(next)].left = first;
        nodes[size_t(next)].right = second;
        nodes[size_t(next)].weight = nodes[size_t(first)].weight + nodes[size_t(second)].weight;
    }
    if (root < 256) return false; // cannot happen: two leaves at least

    // Codes by path (left 0, right 1), depth first; pre-order numbering of
    // the joined nodes gives the dictionary.
    mCode.fill(0);
    mLength.fill(0);
    mDictionary.clear();
    struct Visit {
        int node;
        uint32_t code;
        int depth;
        int entry;  // dictionary entry of the parent, -1 for the root
        int side;   // 0 left, 1 right
    };
    std::vector<Visit> stack{{root, 0, 0, -1, 0}};
    while (!stack.empty()) {
        const Visit v = stack.back();
        stack.pop_back();
        const TreeNode& n = nodes[size_t(v.node)];
        if (v.node < 256) {
            if (v.depth > kMostCodeLength) return false;
            mCode[size_t(v.node)] = v.code;
            mLength[size_t(v.node)] = uint8_t(v.depth);
            if (v.entry >= 0) mDictionary[size_t(v.entry)][size_t(v.side)] = uint16_t(0x8000 | v.node);
            continue;
        }
        const int entry = int(mDictionary.size());
        mDictionary.push_back({0, 0});
        if (v.entry >= 0) mDictionary[size_t(v.entry)][size_t(v.side)] = uint16_t(entry);
        // Right pushed first so the left subtree is numbered first.
        stack.push_back({n.right, (v.code << 1) | 1u, v.depth + 1, entry, 1});
        stack.push_back({n.left, v.code << 1, v.depth + 1, entry, 0});
    }
    return true;
}

void HuffmanCode::build(const ByteCounts& counts) {
    ByteCounts scaled = counts;
    // Deep trees need counts growing like a Fibonacci series; halving them
    // flattens the tree and keeps every counted byte.
    while (!buildOnce(scaled))
        for (uint64_t& c : scaled)
            if (c > 1) c = (c + 1) / 2;
    mShortest = 0;
    for (const uint8_t length : mLength)
        if (length > 0 && (mShortest == 0 || length < mShortest)) mShortest = length;
    makeDecodeTable();
}

bool HuffmanCode::load(const uint8_t* bytes, int count, std::string& error) {
    mDictionary.clear();
    mTable.clear();
    mLength.fill(0);
    mShortest = 0;
    if (count < 1 || count > kMostEntries) {
        error = "its Huffman dictionary has " + std::to_string(count) + " entries (1 to 511 are possible)";
        return false;
    }
    std::vector<Entry> d(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 2; ++k)
            d[size_t(i)][size_t(k)] = uint16_t((bytes[4 * i + 2 * k] << 8) | bytes[4 * i + 2 * k + 1]);
    auto bad = [&]() {
        error = "its Huffman dictionary holds a code that names no entry";
        return false;
    };
    // Entries {0xFFFF, b} stand for the leaf b: references to them become leaves.
    for (Entry& e : d) {
        if (int16_t(e[0]) < 0) continue;
        for (int k = 0; k < 2; ++k) {
            if (int16_t(e[size_t(k)]) < 0) continue;
            if (e[size_t(k)] % 4 != 0 || e[size_t(k)] / 4 >= count) return bad();
            const Entry& target = d[e[size_t(k)] / 4];
            if (target[0] == 0xFFFF) e[size_t(k)] = uint16_t(0x8000 | (target[1] & 0xFF));
        }
    }
    for (Entry& e : d) {
        // A leaf entry reached directly decodes as its byte too.
        if (e[0] == 0xFFFF) {
            e[1] = uint16_t(0x8000 | (e[1] & 0xFF));
            continue;
        }
        for (uint16_t& v : e) {
            if (int16_t(v) <= 0) continue;
            if (v % 4 != 0 || v / 4 >= count) return bad();
            v = uint16_t(v / 4);
        }
    }
    mDictionary = std::move(d);
    makeDecodeTable();
    return true;
}

std::vector<uint8_t> HuffmanCode::dictionary_bytes() const {
    std::vector<uint8_t> out(mDictionary.size() * 4);
    for (size_t i = 0; i < mDictionary.size(); ++i)
        for (size_t k = 0; k < 2; ++k) {
            const uint16_t v = mDictionary[i][k];
            putBig16(&out[4 * i + 2 * k], (v & 0x8000) ? v : uint16_t(v * 4));
        }
    return out;
}

namespace {

// Fills the look-aheads of one table row that begin with `prefix` (its `used`
// bits, read from entry `at`): each bit more takes one step down the
// dictionary, until a leaf or the eighth bit; every look-ahead sharing the
// bits taken so far gets that step. At most eight bits deep, so a dictionary
// that loops back on itself ends too.
void fillLookAheads(const HuffmanCode::Entry* dictionary, HuffmanCode::Step* row, uint16_t at, int used,
                    int prefix) {
    for (int bit = 0; bit < 2; ++bit) {
        const uint16_t next = dictionary[at][size_t(bit)];
        const int taken = used + 1, bits = (prefix << 1) | bit;
        if ((next & 0x8000) || taken == 8) {
            const int first = bits << (8 - taken), end = (bits + 1) << (8 - taken);
            for (int look = first; look < end; ++look) row[look] = {next, uint8_t(taken)};
        } else {
            fillLookAheads(dictionary, row, next, taken, bits);
        }
    }
}

} // namespace

void HuffmanCode::makeDecodeTable() {
    mTable.assign(mDictionary.size(), {});
    for (size_t entry = 0; entry < mDictionary.size(); ++entry)
        fillLookAheads(mDictionary.data(), mTable[entry].data(), uint16_t(entry), 0, 0);
}

// ---------------------------------------------------------------- lines

namespace {

// The first position from `from` on where four equal bytes begin (with all
// four inside the line), or `length` when there is none.
int firstRunOfFour(const uint8_t* s, int from, int length) {
    int q = from;
#if defined(__SSE2__)
    for (; q + 19 <= length; q += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + q));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + q + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + q + 2));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + q + 3));
        const __m128i same = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(a, c)), _mm_cmpeq_epi8(a, d));
        if (const unsigned mask = unsigned(_mm_movemask_epi8(same)); mask != 0)
            return q + std::countr_zero(mask);
    }
#endif
    for (; q + 4 <= length; ++q)
        if (s[q] == s[q + 1] && s[q] == s[q + 2] && s[q] == s[q + 3]) return q;
    return length;
}

// The first position after `pos` whose byte differs from the byte at `pos`,
// or `length`.
int runEnd(const uint8_t* s, int pos, int length) {
    const uint8_t value = s[pos];
    int k = pos + 1;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi8(char(value));
    for (; k + 16 <= length; k += 16) {
        const unsigned same = unsigned(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k)), v)));
        if (same != 0xFFFFu) return k + std::countr_zero(~same);
    }
#endif
    while (k < length && s[k] == value)
        ++k;
    return k;
}

uint8_t* putRepeats(uint8_t* o, uint8_t value, int n) {
    for (int left = n; left > 0;) {
        const int take = std::min(left, 256);
        *o++ = 1;
        *o++ = uint8_t(take - 1);
        *o++ = value;
        left -= take;
    }
    return o;
}

uint8_t* putLiterals(uint8_t* o, const uint8_t* bytes, int n) {
    for (int done = 0; done < n;) {
        const int take = std::min(n - done, 256);
        *o++ = 0;
        *o++ = uint8_t(take - 1);
        std::memcpy(o, bytes + done, size_t(take));
        o += take;
        done += take;
    }
    return o;
}

int finishRunLength(uint8_t* out, int o) {
    if (o & 1) out[o++] = 0;
    putBig16(out + 2, uint16_t(std::min(o, 65535)));
    return o;
}

// The run-length record of a line; coding stops, returning a length above
// `limit`, once the record grows beyond it (it would not be chosen).
int runLengthRecord(const uint8_t* line, int length, uint8_t* out, int limit) {
    out[0] = kMethodRunLength;
    out[1] = length > 0 ? line[0] : 0;
    uint8_t* o = out + 4;
    int pos = 1;
    while (pos < length) {
        const int remaining = length - pos;
        if (remaining < 4) {
            o = putLiterals(o, line + pos, remaining);
            break;
        }
        if (o - out > limit) return int(o - out);
        const uint8_t* p = line + pos;
        if (p[0] == p[1] && p[0] == p[2] && p[0] == p[3]) {
            const int end = runEnd(line, pos, length);
            o = putRepeats(o, p[0], end - pos);
            pos = end;
            continue;
        }
        // A literal takes its first four bytes as they are and ends where a
        // run of four begins.
        const int end = firstRunOfFour(line, pos + 4, length);
        o = putLiterals(o, p, end - pos);
        pos = end;
    }
    return finishRunLength(out, int(o - out));
}

// A stretch of equal bytes of a line.
struct ByteRun {
    uint8_t value;
    int length;
};

// The run-length record of a line given as maximal runs of equal bytes
// (bytes 1 on; neighbouring runs differ), the same bytes runLengthRecord
// writes for the line spelt out, in time of the runs and the literal bytes.
int runLengthOfRuns(uint8_t first, const ByteRun* runs, int count, uint8_t* out) {
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += runs[i].length;
    out[0] = kMethodRunLength;
    out[1] = first;
    uint8_t* o = out + 4;
    // The byte at a position, from run `r` (starting at `start`) on.
    auto byteAt = [&](int position, int r, int start) {
        while (start + runs[r].length <= position)
            start += runs[r++].length;
        return runs[r].value;
    };
    auto literal = [&](int from, int n, int r, int start) {
        uint8_t bytes[256];
        for (int done = 0; done < n;) {
            const int take = std::min(n - done, 256);
            for (int k = 0; k < take; ++k)
                bytes[k] = byteAt(from + done + k, r, start);
            o = putLiterals(o, bytes, take);
            done += take;
        }
    };
    int pos = 0, r = 0, start = 0; // position, the run holding it and that run's start
    while (pos < total) {
        while (start + runs[r].length <= pos)
            start += runs[r++].length;
        const int remaining = total - pos;
        if (remaining < 4) {
            literal(pos, remaining, r, start);
            break;
        }
        const int end = start + runs[r].length;
        if (end - pos >= 4) {
            o = putRepeats(o, runs[r].value, end - pos);
            pos = end;
            continue;
        }
        // The literal ends at the first position from pos + 4 on with four
        // equal bytes ahead: within some run, at least four from its end.
        int stop = total;
        for (int k = r, kStart = start; k < count; kStart += runs[k++].length) {
            const int at = std::max(pos + 4, kStart);
            if (kStart + runs[k].length - at >= 4) {
                stop = at;
                break;
            }
        }
        literal(pos, stop - pos, r, start);
        pos = stop;
    }
    return finishRunLength(out, int(o - out));
}

// A record's size for a payload of `bits` bits: header, whole bytes, even.
int64_t recordSizeOfBits(int64_t bits) {
    const int64_t size = 4 + (bits + 7) / 8;
    return size + (size & 1);
}

// Splits a line of little-endian pixel words into its four byte planes,
// the fourth byte of every pixel first.
void splitPlanes(const uint8_t* __restrict line, int columns, uint8_t* __restrict planes) {
    uint8_t* __restrict p0 = planes;
    uint8_t* __restrict p1 = planes + columns;
    uint8_t* __restrict p2 = planes + 2 * columns;
    uint8_t* __restrict p3 = planes + 3 * columns;
    int i = 0;
#if defined(__SSE2__)
    // Sixteen pixels at a time: each byte of the words shifted down, masked
    // and packed (the values fit the signed packing).
    const __m128i low = _mm_set1_epi32(0xFF);
    auto pack = [](__m128i a, __m128i b, __m128i c, __m128i d) {
        return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
    };
    for (; i + 16 <= columns; i += 16) {
        const __m128i* in = reinterpret_cast<const __m128i*>(line + 4 * i);
        const __m128i w0 = _mm_loadu_si128(in), w1 = _mm_loadu_si128(in + 1),
                      w2 = _mm_loadu_si128(in + 2), w3 = _mm_loadu_si128(in + 3);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p0 + i),
                         pack(_mm_srli_epi32(w0, 24), _mm_srli_epi32(w1, 24),
                              _mm_srli_epi32(w2, 24), _mm_srli_epi32(w3, 24)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p1 + i),
                         pack(_mm_and_si128(_mm_srli_epi32(w0, 16), low),
                              _mm_and_si128(_mm_srli_epi32(w1, 16), low),
                              _mm_and_si128(_mm_srli_epi32(w2, 16), low),
                              _mm_and_si128(_mm_srli_epi32(w3, 16), low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p2 + i),
                         pack(_mm_and_si128(_mm_srli_epi32(w0, 8), low),
                              _mm_and_si128(_mm_srli_epi32(w1, 8), low),
                              _mm_and_si128(_mm_srli_epi32(w2, 8), low),
                              _mm_and_si128(_mm_srli_epi32(w3, 8), low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p3 + i),
                         pack(_mm_and_si128(w0, low), _mm_and_si128(w1, low),
                              _mm_and_si128(w2, low), _mm_and_si128(w3, low)));
    }
#endif
    for (; i < columns; ++i) {
        p0[i] = line[4 * i + 3];
        p1[i] = line[4 * i + 2];
        p2[i] = line[4 * i + 1];
        p3[i] = line[4 * i];
    }
}

// Horizontal then vertical differences of a line: `out` the line coded,
// `above` the horizontal differences kept for the next line.
void differenceLine(const uint8_t* __restrict in, int n, bool first, uint8_t* __restrict above,
                    uint8_t* __restrict out) {
    if (n <= 0) return;
    if (first) {
        out[0] = above[0] = in[0];
        for (int i = 1; i < n; ++i)
            out[i] = above[i] = uint8_t(in[i] - in[i - 1]);
        return;
    }
    {
        const uint8_t h = in[0];
        out[0] = uint8_t(h - above[0]);
        above[0] = h;
    }
    for (int i = 1; i < n; ++i) {
        const uint8_t h = uint8_t(in[i] - in[i - 1]);
        out[i] = uint8_t(h - above[i]);
        above[i] = h;
    }
}

} // namespace

int rlescan(const uint8_t* line, int length, uint8_t* out) {
    return runLengthRecord(line, length, out, std::numeric_limits<int>::max());
}

LineCoder::LineCoder(int kind, int columns, bool raw)
    : mKind(kind), mColumns(columns), mLength(line_bytes(kind, columns)),
      mMaxRecord(max_record_size(line_bytes(kind, columns))), mRaw(raw) {
    // Word kinds may change per chunk: room for four bytes a pixel.
    const size_t most = size_t(4 * std::max(columns, 1));
    mCurrent.resize(most + 16);
    mPrevious.resize(most + 16);
    mPlanes.resize(most + 16);
    mRecord.resize(4 * most + 16);
    mRun.resize(2 * size_t(max_record_size(int(most))) + 16);
}

void LineCoder::setLength() {
    mLength = line_bytes(mKind, mColumns);
    mMaxRecord = max_record_size(mLength);
}

void LineCoder::materializePrevious() {
    // The line above was constant: spelt out where a full line follows it.
    if (!mAboveSparse) return;
    const int plane = mAbove.planes == 4 ? mColumns : mLength;
    std::memset(mPrevious.data(), 0, size_t(mLength));
    for (int p = 0; p < mAbove.planes; ++p)
        mPrevious[size_t(p * plane)] = mAbove.values[size_t(p)];
    mAboveSparse = false;
}

void LineCoder::fillSparse(const Sparse& line) {
    const int plane = line.planes == 4 ? mColumns : mLength;
    std::memset(mCurrent.data(), 0, size_t(mLength));
    for (int p = 0; p < line.planes; ++p)
        mCurrent[size_t(p * plane)] = line.values[size_t(p)];
}

void LineCoder::transform(const uint8_t* line) {
    setLength();
    const int n = mLength;
    const uint8_t* in = line;
    if (is_word_kind(mKind)) {
        // Plane 0 the fourth byte of every pixel, plane 3 the first.
        splitPlanes(line, mColumns, mPlanes.data());
        in = mPlanes.data();
    }
    if (mLine > 0) materializePrevious();
    mAboveSparse = false;
    differenceLine(in, n, mLine == 0, mPrevious.data(), mCurrent.data());
}

bool LineCoder::transformConstant(uint32_t value, Sparse& out) {
    setLength();
    // The differenced line is zero but for the first byte of each plane,
    // which holds that plane's byte less the byte of the plane before.
    Sparse line;
    if (is_word_kind(mKind)) {
        line.planes = 4;
        const uint8_t b0 = uint8_t(value), b1 = uint8_t(value >> 8), b2 = uint8_t(value >> 16),
                      b3 = uint8_t(value >> 24);
        line.values = {b3, uint8_t(b2 - b3), uint8_t(b1 - b2), uint8_t(b0 - b1)};
    } else {
        line.planes = 1;
        line.values = {uint8_t(value), 0, 0, 0};
    }
    if (mLine == 0 || mAboveSparse) {
        out = line;
        if (mLine > 0)
            for (int p = 0; p < line.planes; ++p)
                out.values[size_t(p)] = uint8_t(line.values[size_t(p)] - mAbove.values[size_t(p)]);
        mAbove = line;
        mAboveSparse = true;
        return true;
    }
    // Below a full line: the vertical differences cover the whole line.
    fillSparse(line);
    uint8_t* cur = mCurrent.data();
    uint8_t* prev = mPrevious.data();
    for (int i = 0; i < mLength; ++i) {
        const uint8_t h = cur[i];
        cur[i] = uint8_t(h - prev[i]);
        prev[i] = h;
    }
    return false;
}

bool LineCoder::constant_value(const uint8_t* line, uint32_t& value) const {
    const int n = line_bytes(mKind, mColumns);
    if (n <= 0) return false;
    if (is_word_kind(mKind)) {
        uint32_t first;
        std::memcpy(&first, line, 4);
        uint32_t differ = 0;
        // Blocks of 64 pixels without a branch, then a test.
        int i = 0;
        for (; i + 64 <= mColumns; i += 64) {
            for (int k = 0; k < 64; ++k) {
                uint32_t w;
                std::memcpy(&w, line + 4 * (i + k), 4);
                differ |= w ^ first;
            }
            if (differ != 0) return false;
        }
        for (; i < mColumns; ++i) {
            uint32_t w;
            std::memcpy(&w, line + 4 * i, 4);
            differ |= w ^ first;
        }
        if (differ != 0) return false;
        value = uint32_t(line[0]) | uint32_t(line[1]) << 8 | uint32_t(line[2]) << 16 |
                uint32_t(line[3]) << 24;
        return true;
    }
    uint8_t differ = 0;
    int i = 0;
    for (; i + 64 <= n; i += 64) {
        for (int k = 0; k < 64; ++k)
            differ |= uint8_t(line[i + k] ^ line[0]);
        if (differ != 0) return false;
    }
    for (; i < n; ++i)
        differ |= uint8_t(line[i] ^ line[0]);
    if (differ != 0) return false;
    value = line[0];
    return true;
}

int LineCoder::huffman(const HuffmanCode& code, uint8_t* out) const {
    constexpr int kFailed = std::numeric_limits<int>::max();
    if (!code.has_dictionary()) return kFailed;
    const uint8_t* cur = mCurrent.data();
    out[0] = kMethodHuffman;
    out[1] = cur[0];
    uint8_t* o = out + 4;
    // Beyond the stored record's size a Huffman record is never chosen.
    const uint8_t* const limit = out + mMaxRecord;
    uint64_t bits = 0;
    int pending = 0;
    unsigned missing = 0;
    for (int i = 1; i < mLength; ++i) {
        const int len = code.length(cur[i]);
        missing |= unsigned(len == 0);
        bits = (bits << len) | code.code(cur[i]);
        pending += len;
        // Codes are at most 31 bits: 32 bits out at a time keeps the
        // pending ones within the 64-bit register.
        if (pending >= 32) {
            pending -= 32;
            const uint32_t word = uint32_t(bits >> pending);
            o[0] = uint8_t(word >> 24);
            o[1] = uint8_t(word >> 16);
            o[2] = uint8_t(word >> 8);
            o[3] = uint8_t(word);
            o += 4;
            if (o > limit) return kFailed;
        }
    }
    if (missing) return kFailed;
    while (pending >= 8) {
        pending -= 8;
        *o++ = uint8_t(bits >> pending);
    }
    if (pending > 0) *o++ = uint8_t(bits << (8 - pending));
    int size = int(o - out);
    if (size & 1) out[size++] = 0;
    if (size > 65535) return kFailed;
    putBig16(out + 2, uint16_t(size));
    return size;
}

LineCoder::Record LineCoder::choose(int huffmanSize, int runSize) {
    // Huffman when it fits and run-length is not smaller; then run-length
    // when it fits; then the line stored.
    if (huffmanSize <= mMaxRecord)
        return runSize < huffmanSize ? Record{mRun.data(), runSize}
                                     : Record{mRecord.data(), huffmanSize};
    if (runSize <= mMaxRecord) return {mRun.data(), runSize};
    std::memset(mRecord.data(), 0, size_t(mMaxRecord));
    mRecord[0] = kMethodStored;
    mRecord[1] = mCurrent[0];
    putBig16(&mRecord[2], uint16_t(mMaxRecord));
    std::memcpy(&mRecord[4], &mCurrent[1], size_t(mLength - 1));
    return {mRecord.data(), mMaxRecord};
}

LineCoder::Record LineCoder::encodeCurrent(const HuffmanCode& code) {
    constexpr int kNone = std::numeric_limits<int>::max();
    const int runSize = runLengthRecord(mCurrent.data(), mLength, mRun.data(), mMaxRecord);
    // Every code is one bit long at least: a run-length record below that
    // bound wins without the Huffman record being built.
    if (code.has_dictionary() && runSize <= mMaxRecord &&
        runSize < recordSizeOfBits(int64_t(mLength - 1) * std::max(code.shortest(), 1)))
        return {mRun.data(), runSize};
    return choose(code.has_dictionary() ? huffman(code, mRecord.data()) : kNone, runSize);
}

LineCoder::Record LineCoder::encode(const uint8_t* line, const HuffmanCode& code) {
    uint32_t value;
    if (constant_value(line, value)) return encode_constant(value, code);
    transform(line);
    ++mLine;
    return encodeCurrent(code);
}

LineCoder::Record LineCoder::encode_constant(uint32_t value, const HuffmanCode& code) {
    Sparse line;
    const bool sparse = transformConstant(value, line);
    ++mLine;
    if (!sparse) return encodeCurrent(code);
    // The coded bytes 1 on as runs: zeros up to each plane's first byte.
    const int plane = line.planes == 4 ? mColumns : mLength;
    ByteRun runs[8];
    int count = 0;
    auto add = [&](uint8_t v, int n) {
        if (n <= 0) return;
        if (count > 0 && runs[count - 1].value == v)
            runs[count - 1].length += n;
        else
            runs[count++] = {v, n};
    };
    for (int p = 1; p < line.planes; ++p) {
        add(0, plane - 1);
        add(line.values[size_t(p)], 1);
    }
    add(0, mLength - 1 - (line.planes - 1) * plane);
    const int runSize = runLengthOfRuns(line.values[0], runs, count, mRun.data());
    constexpr int kNone = std::numeric_limits<int>::max();
    int huffmanSize = kNone;
    if (code.has_dictionary()) {
        int64_t bits = 0;
        bool coded = true;
        for (int i = 0; i < count; ++i) {
            coded = coded && code.length(runs[i].value) > 0;
            bits += int64_t(code.length(runs[i].value)) * runs[i].length;
        }
        const int64_t size = recordSizeOfBits(bits);
        if (coded && size <= mMaxRecord && size <= 65535 && runSize >= size) {
            // Huffman wins (short lines only): spelt out and coded.
            fillSparse(line);
            huffmanSize = huffman(code, mRecord.data());
        }
    }
    if (huffmanSize == kNone && runSize > mMaxRecord) fillSparse(line);
    return choose(huffmanSize, runSize);
}

void LineCoder::countCurrent(ByteCounts& counts) const {
    // Four tables side by side keep neighbouring bytes off one counter.
    uint32_t tables[4][256] = {};
    const uint8_t* cur = mCurrent.data();
    int i = 0;
    for (; i + 4 <= mLength; i += 4) {
        ++tables[0][cur[i]];
        ++tables[1][cur[i + 1]];
        ++tables[2][cur[i + 2]];
        ++tables[3][cur[i + 3]];
    }
    for (; i < mLength; ++i)
        ++tables[0][cur[i]];
    for (int v = 0; v < 256; ++v)
        counts[size_t(v)] += uint64_t(tables[0][v]) + tables[1][v] + tables[2][v] + tables[3][v];
}

void LineCoder::count(const uint8_t* line, ByteCounts& counts) {
    uint32_t value;
    if (constant_value(line, value)) return count_constant(value, counts);
    transform(line);
    ++mLine;
    countCurrent(counts);
}

void LineCoder::count_constant(uint32_t value, ByteCounts& counts) {
    Sparse line;
    const bool sparse = transformConstant(value, line);
    ++mLine;
    if (!sparse) return countCurrent(counts);
    counts[0] += uint64_t(mLength - line.planes);
    for (int p = 0; p < line.planes; ++p)
        ++counts[line.values[size_t(p)]];
}

LineCoder::Decoded LineCoder::decode(const uint8_t* record, int size, const HuffmanCode& code, uint8_t* out) {
    mLength = line_bytes(mKind, mColumns);
    mMaxRecord = max_record_size(mLength);
    if (size < kLeastRecordSize || size > mMaxRecord) return Decoded::BadLength;
    uint8_t* cur = mCurrent.data();
    const int n = mLength;
    cur[0] = record[1];
    const uint8_t* payload = record + 4;
    const int bytes = size - 4;
    switch (record[0]) {
    case kMethodStored:
        if (bytes < n - 1) return Decoded::Damaged;
        std::memcpy(cur + 1, payload, size_t(n - 1));
        break;
    case kMethodRunLength: {
        int o = 1, p = 0;
        while (p < bytes - 1) {
            const uint8_t op = payload[p];
            const int count = payload[p + 1] + 1;
            p += 2;
            if (op == 0) {
                if (p + count > bytes || o + count > n) return Decoded::Damaged;
                std::memcpy(cur + o, payload + p, size_t(count));
                p += count;
            } else if (op == 1) {
                if (p + 1 > bytes || o + count > n) return Decoded::Damaged;
                std::memset(cur + o, payload[p], size_t(count));
                p += 1;
            } else {
                return Decoded::BadMethod;
            }
            o += count;
        }
        if (o != n) return Decoded::Damaged;
        break;
    }
    case kMethodHuffman: {
        if (n > 1 && !code.has_dictionary()) return Decoded::NoDictionary;
        const auto& table = code.decode_table();
        const int64_t totalBits = int64_t(bytes) * 8;
        int64_t bit = 0;
        for (int i = 1; i < n; ++i) {
            uint16_t at = 0;
            for (;;) {
                if (bit >= totalBits) return Decoded::Damaged;
                // Eight bits of look-ahead, zeros past the end.
                const int64_t byte = bit >> 3;
                const int shift = int(bit & 7);
                unsigned window = unsigned(payload[byte]) << 8;
                if (byte + 1 < bytes) window |= payload[byte + 1];
                const uint8_t look = uint8_t(window >> (8 - shift));
                const HuffmanCode::Step step = table[at][look];
                bit += step.bits;
                if (bit > totalBits) return Decoded::Damaged;
                at = step.next;
                if (at & 0x8000) break;
            }
            cur[i] = uint8_t(at);
        }
        break;
    }
    default:
        return Decoded::BadMethod;
    }
    untransform(out);
    return Decoded::Line;
}

void LineCoder::untransform(uint8_t* out) {
    uint8_t* cur = mCurrent.data();
    const int n = mLength;
    UndoLineDifferences(cur, mPrevious.data(), mLine > 0, n);
    ++mLine;
    if (is_word_kind(mKind)) {
        // Plane p is byte 3 - p of each stored word, all four planes in one pass.
        const uint8_t* p0 = cur;
        const uint8_t* p1 = cur + mColumns;
        const uint8_t* p2 = cur + 2 * mColumns;
        const uint8_t* p3 = cur + 3 * mColumns;
        int i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= mColumns; i += 16) {
            const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + i));
            const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + i));
            const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + i));
            const __m128i b3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p3 + i));
            const __m128i low32 = _mm_unpacklo_epi8(b3, b2), high32 = _mm_unpacklo_epi8(b1, b0);
            const __m128i low32b = _mm_unpackhi_epi8(b3, b2), high32b = _mm_unpackhi_epi8(b1, b0);
            auto* at = reinterpret_cast<__m128i*>(out + 4 * i);
            _mm_storeu_si128(at, _mm_unpacklo_epi16(low32, high32));
            _mm_storeu_si128(at + 1, _mm_unpackhi_epi16(low32, high32));
            _mm_storeu_si128(at + 2, _mm_unpacklo_epi16(low32b, high32b));
            _mm_storeu_si128(at + 3, _mm_unpackhi_epi16(low32b, high32b));
        }
#endif
        for (; i < mColumns; ++i) {
            out[4 * i] = p3[i];
            out[4 * i + 1] = p2[i];
            out[4 * i + 2] = p1[i];
            out[4 * i + 3] = p0[i];
        }
    } else {
        std::memcpy(out, cur, size_t(n));
    }
}

void LineCoder::pack_raw(const uint8_t* line, uint8_t* stored) const {
    const int n = line_bytes(mKind, mColumns);
    if (!is_word_kind(mKind)) {
        std::memcpy(stored, line, size_t(n));
        return;
    }
    for (int i = 0; i < n; i += 4) {
        stored[i] = line[i + 3];
        stored[i + 1] = line[i + 2];
        stored[i + 2] = line[i + 1];
        stored[i + 3] = line[i];
    }
}

void LineCoder::unpack_raw(const uint8_t* stored, uint8_t* out) const { pack_raw(stored, out); }

} // namespace Zantiq::Orvella::FileIO
