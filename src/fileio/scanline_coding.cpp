#include "fileio/scanline_coding.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace fileio {

namespace {

constexpr int kTreeNodes = 512;
constexpr int kMostCodeLength = 31;

struct TreeNode {
    int left = -1, right = -1;
    uint64_t weight = 0;
    bool taken = false;
};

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
    makeDecodeTable();
}

bool HuffmanCode::load(const uint8_t* bytes, int count, std::string& error) {
    mDictionary.clear();
    mTable.clear();
    mLength.fill(0);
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

LineCoder::LineCoder(int kind, int columns, bool raw)
    : mKind(kind), mColumns(columns), mLength(line_bytes(kind, columns)),
      mMaxRecord(max_record_size(line_bytes(kind, columns))), mRaw(raw) {
    // Word kinds may change per chunk: room for four bytes a pixel.
    const size_t most = size_t(4 * std::max(columns, 1));
    mCurrent.resize(most + 16);
    mPrevious.resize(most + 16);
    mRecord.resize(4 * most + 16);
    mRun.resize(2 * size_t(max_record_size(int(most))) + 16);
}

void LineCoder::transform(const uint8_t* line) {
    const int n = mLength = line_bytes(mKind, mColumns);
    mMaxRecord = max_record_size(n);
    uint8_t* cur = mCurrent.data();
    if (is_word_kind(mKind)) {
        // Plane 0 the fourth byte of every pixel, plane 3 the first.
        for (int p = 0; p < 4; ++p) {
            uint8_t* plane = cur + p * mColumns;
            const uint8_t* src = line + (3 - p);
            for (int i = 0; i < mColumns; ++i) plane[i] = src[4 * i];
        }
    } else {
        std::memcpy(cur, line, size_t(n));
    }
    for (int i = n - 1; i > 0; --i) cur[i] = uint8_t(cur[i] - cur[i - 1]);
    if (mLine == 0) {
        std::memcpy(mPrevious.data(), cur, size_t(n));
    } else {
        uint8_t* prev = mPrevious.data();
        for (int i = 0; i < n; ++i) {
            const uint8_t before = cur[i];
            cur[i] = uint8_t(cur[i] - prev[i]);
            prev[i] = before;
        }
    }
}

namespace {

bool runAt(const uint8_t* p, int remaining) {
    return remaining >= 4 && p[0] == p[1] && p[0] == p[2] && p[0] == p[3];
}

} // namespace

namespace {

// The run-length record of a line; coding stops, returning a length above
// `limit`, once the record grows beyond it (it would not be chosen).
int runLengthRecord(const uint8_t* line, int length, uint8_t* out, int limit) {
    out[0] = kMethodRunLength;
    out[1] = length > 0 ? line[0] : 0;
    int o = 4;
    int pos = 1;
    while (pos < length) {
        const int remaining = length - pos;
        if (remaining < 4) {
            out[o++] = 0;
            out[o++] = uint8_t(remaining - 1);
            std::memcpy(out + o, line + pos, size_t(remaining));
            o += remaining;
            break;
        }
        if (o > limit) return o;
        if (runAt(line + pos, remaining)) {
            int n = 4;
            while (pos + n < length && line[pos + n] == line[pos]) ++n;
            for (int left = n; left > 0;) {
                const int take = std::min(left, 256);
                out[o++] = 1;
                out[o++] = uint8_t(take - 1);
                out[o++] = line[pos];
                left -= take;
            }
            pos += n;
            continue;
        }
        int n = 4;
        while (pos + n < length && !runAt(line + pos + n, length - pos - n)) ++n;
        for (int done = 0; done < n;) {
            const int take = std::min(n - done, 256);
            out[o++] = 0;
            out[o++] = uint8_t(take - 1);
            std::memcpy(out + o, line + pos + done, size_t(take));
            o += take;
            done += take;
        }
        pos += n;
    }
    if (o & 1) out[o++] = 0;
    putBig16(out + 2, uint16_t(std::min(o, 65535)));
    return o;
}

} // namespace

int rlescan(const uint8_t* line, int length, uint8_t* out) {
    return runLengthRecord(line, length, out, std::numeric_limits<int>::max());
}

int LineCoder::runLength(uint8_t* out, int limit) const {
    return runLengthRecord(mCurrent.data(), mLength, out, limit);
}

int LineCoder::huffman(const HuffmanCode& code, uint8_t* out) const {
    constexpr int kFailed = std::numeric_limits<int>::max();
    if (!code.has_dictionary()) return kFailed;
    const uint8_t* cur = mCurrent.data();
    out[0] = kMethodHuffman;
    out[1] = cur[0];
    int o = 4;
    uint64_t bits = 0;
    int pending = 0;
    for (int i = 1; i < mLength; ++i) {
        const int len = code.length(cur[i]);
        if (len == 0) return kFailed;
        bits = (bits << len) | code.code(cur[i]);
        pending += len;
        while (pending >= 8) {
            pending -= 8;
            out[o++] = uint8_t(bits >> pending);
        }
        // Beyond the stored record's size a Huffman record is never chosen.
        if (o > mMaxRecord) return kFailed;
    }
    if (pending > 0) out[o++] = uint8_t(bits << (8 - pending));
    if (o & 1) out[o++] = 0;
    if (o > 65535) return kFailed;
    putBig16(out + 2, uint16_t(o));
    return o;
}

LineCoder::Record LineCoder::encode(const uint8_t* line, const HuffmanCode& code) {
    transform(line);
    ++mLine;
    const int n = huffman(code, mRecord.data());
    // Run-length coding only matters while it can still win.
    const int h = runLength(mRun.data(), n <= mMaxRecord ? n : mMaxRecord);
    if (n <= mMaxRecord) return h < n ? Record{mRun.data(), h} : Record{mRecord.data(), n};
    if (h <= mMaxRecord) return {mRun.data(), h};
    std::memset(mRecord.data(), 0, size_t(mMaxRecord));
    mRecord[0] = kMethodStored;
    mRecord[1] = mCurrent[0];
    putBig16(&mRecord[2], uint16_t(mMaxRecord));
    std::memcpy(&mRecord[4], &mCurrent[1], size_t(mLength - 1));
    return {mRecord.data(), mMaxRecord};
}

void LineCoder::count(const uint8_t* line, ByteCounts& counts) {
    transform(line);
    ++mLine;
    for (int i = 0; i < mLength; ++i) ++counts[mCurrent[size_t(i)]];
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
    if (mLine > 0) {
        const uint8_t* prev = mPrevious.data();
        for (int i = 0; i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
    }
    std::memcpy(mPrevious.data(), cur, size_t(n));
    ++mLine;
    for (int i = 1; i < n; ++i) cur[i] = uint8_t(cur[i] + cur[i - 1]);
    if (is_word_kind(mKind)) {
        for (int p = 0; p < 4; ++p) {
            const uint8_t* plane = cur + p * mColumns;
            uint8_t* dst = out + (3 - p);
            for (int i = 0; i < mColumns; ++i) dst[4 * i] = plane[i];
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

} // namespace fileio
