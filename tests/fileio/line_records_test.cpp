// The scan-line coder against a plain rendering of its rules: every record
// of lines of one value, of full lines and of mixes byte for byte the same;
// and documents with constant tiles, gradients and noise reopening bit for
// bit, an empty document's file staying small.
#include "fileio_fixture.h"

#include <algorithm>
#include <limits>
#include <random>

#include "fileio/riff_container.h"
#include "fileio/scanline_coding.h"
#include "rip/tile.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

using Bytes = std::vector<uint8_t>;

// The coder's rules spelt out plainly, one byte at a time.
class PlainCoder {
public:
    PlainCoder(int kind, int columns) : mKind(kind), mColumns(columns) {}

    Bytes transform(const Bytes& line) {
        const int n = FileIO::line_bytes(mKind, mColumns);
        Bytes t(static_cast<size_t>(n));
        if (FileIO::is_word_kind(mKind)) {
            for (int p = 0; p < 4; ++p)
                for (int i = 0; i < mColumns; ++i)
                    t[size_t(p * mColumns + i)] = line[size_t(4 * i + 3 - p)];
        } else {
            t.assign(line.begin(), line.begin() + n);
        }
        for (int i = n - 1; i > 0; --i)
            t[size_t(i)] = uint8_t(t[size_t(i)] - t[size_t(i - 1)]);
        if (mLine++ == 0) {
            mAbove = t;
        } else {
            for (int i = 0; i < n; ++i) {
                const uint8_t h = t[size_t(i)];
                t[size_t(i)] = uint8_t(h - mAbove[size_t(i)]);
                mAbove[size_t(i)] = h;
            }
        }
        return t;
    }

    static Bytes huffman(const Bytes& t, const FileIO::HuffmanCode& code) {
        if (!code.has_dictionary()) return {};
        Bytes out{FileIO::kMethodHuffman, t[0], 0, 0};
        int acc = 0, used = 0;
        for (size_t i = 1; i < t.size(); ++i) {
            const int len = code.length(t[i]);
            if (len == 0) return {};
            for (int b = len - 1; b >= 0; --b) {
                acc = (acc << 1) | int((code.code(t[i]) >> b) & 1u);
                if (++used == 8) {
                    out.push_back(uint8_t(acc));
                    acc = used = 0;
                }
            }
        }
        if (used > 0) out.push_back(uint8_t(acc << (8 - used)));
        if (out.size() % 2) out.push_back(0);
        if (out.size() > 65535) return {};
        FileIO::put_be16(&out[2], uint16_t(out.size()));
        return out;
    }

    static Bytes runLength(const Bytes& t) {
        Bytes out{FileIO::kMethodRunLength, t[0], 0, 0};
        const int n = int(t.size());
        auto runAt = [&](int p) {
            return n - p >= 4 && t[size_t(p)] == t[size_t(p + 1)] &&
                   t[size_t(p)] == t[size_t(p + 2)] && t[size_t(p)] == t[size_t(p + 3)];
        };
        auto put = [&](uint8_t op, int from, int count, bool repeat) {
            for (int done = 0; done < count;) {
                const int take = std::min(count - done, 256);
                out.push_back(op);
                out.push_back(uint8_t(take - 1));
                if (repeat)
                    out.push_back(t[size_t(from)]);
                else
                    out.insert(out.end(), t.begin() + from + done, t.begin() + from + done + take);
                done += take;
            }
        };
        int pos = 1;
        while (pos < n) {
            if (n - pos < 4) {
                put(0, pos, n - pos, false);
                break;
            }
            int len = 4;
            if (runAt(pos)) {
                while (pos + len < n && t[size_t(pos + len)] == t[size_t(pos)])
                    ++len;
                put(1, pos, len, true);
            } else {
                while (pos + len < n && !runAt(pos + len))
                    ++len;
                put(0, pos, len, false);
            }
            pos += len;
        }
        if (out.size() % 2) out.push_back(0);
        FileIO::put_be16(&out[2], uint16_t(std::min<size_t>(out.size(), 65535)));
        return out;
    }

    Bytes encode(const Bytes& line, const FileIO::HuffmanCode& code) {
        const Bytes t = transform(line);
        const size_t most = size_t(FileIO::max_record_size(int(t.size())));
        const Bytes h = huffman(t, code), r = runLength(t);
        const size_t n = h.empty() ? std::numeric_limits<size_t>::max() : h.size();
        if (n <= most) return r.size() < n ? r : h;
        if (r.size() <= most) return r;
        Bytes stored(most, 0);
        stored[0] = FileIO::kMethodStored;
        stored[1] = t[0];
        FileIO::put_be16(&stored[2], uint16_t(most));
        std::copy(t.begin() + 1, t.end(), stored.begin() + 4);
        return stored;
    }

    void count(const Bytes& line, FileIO::ByteCounts& counts) {
        for (uint8_t b : transform(line))
            ++counts[b];
    }

    void restart() { mLine = 0; }

private:
    int mKind, mColumns, mLine = 0;
    Bytes mAbove;
};

// A line of `columns` pixels: one value, one value with a pixel changed
// (first, middle or last), a gradient or noise.
struct LineShape {
    enum Kind { Constant, OneOff, Gradient, Noise } kind;
    uint32_t value;
};

Bytes makeLine(int kind, int columns, const LineShape& shape, std::mt19937& random) {
    const int n = FileIO::line_bytes(kind, columns);
    Bytes line(static_cast<size_t>(n));
    const bool words = FileIO::is_word_kind(kind);
    auto set = [&](int pixel, uint32_t v) {
        if (words)
            for (int k = 0; k < 4; ++k)
                line[size_t(4 * pixel + k)] = uint8_t(v >> (8 * k));
        else
            line[size_t(pixel)] = uint8_t(v);
    };
    for (int x = 0; x < columns; ++x) {
        switch (shape.kind) {
        case LineShape::Constant:
        case LineShape::OneOff:
            set(x, shape.value);
            break;
        case LineShape::Gradient:
            set(x, shape.value + uint32_t(x) * 0x01020301u);
            break;
        case LineShape::Noise:
            set(x, uint32_t(random()));
            break;
        }
    }
    if (shape.kind == LineShape::OneOff)
        set(int(shape.value % 3) * (columns - 1) / 2, shape.value ^ 0x01000080u);
    return line;
}

bool constantShape(const LineShape& s) {
    return s.kind == LineShape::Constant;
}

} // namespace

// Lines of one value are coded without being spelt out; their records, and
// those of the full lines around them, are the records the rules give.
TEST(LineRecords, EveryRecordIsTheOneTheRulesGive) {
    std::mt19937 random(11);
    const uint32_t values[] = {0x01020304u, 0x00FFFFFFu, 0x00000000u, 0xFFFFFFFFu,
                               0x80808080u, 0x00FFFFFEu, 0xFF000000u};
    for (int kind : {7, 8}) {
        for (int columns : {1, 2, 3, 4, 5, 6, 8, 17, 65, 300, 1000}) {
            for (int trial = 0; trial < 4; ++trial) {
                // Runs of constant lines with changes of value, full lines
                // between them, and a constant chunk start.
                std::vector<LineShape> shapes;
                for (int y = 0; y < 14; ++y) {
                    const unsigned pick = random() % 10;
                    const uint32_t value = values[random() % std::size(values)];
                    shapes.push_back(pick < 6   ? LineShape{LineShape::Constant, value}
                                     : pick < 7 ? LineShape{LineShape::OneOff, value}
                                     : pick < 9 ? LineShape{LineShape::Gradient, value}
                                                : LineShape{LineShape::Noise, value});
                }
                // Chunks starting with a constant line, and a constant line
                // of another value below it (its differences not all zero).
                if (trial % 2 == 0) {
                    shapes[0] = {LineShape::Constant, values[size_t(trial)]};
                    shapes[1] = {LineShape::Constant, values[size_t(trial + 1)] + 0x01010101u};
                }
                std::vector<Bytes> lines;
                for (const LineShape& s : shapes)
                    lines.push_back(makeLine(kind, columns, s, random));

                // Statistics of the coder and of the plain rules agree.
                FileIO::LineCoder coder(kind, columns, false);
                PlainCoder plain(kind, columns);
                FileIO::ByteCounts counts{}, plainCounts{};
                for (size_t y = 0; y < lines.size(); ++y) {
                    uint32_t v = 0;
                    if (constantShape(shapes[y]) && y % 2 == 0) {
                        ASSERT_TRUE(coder.constant_value(lines[y].data(), v));
                        coder.count_constant(v, counts);
                    } else {
                        coder.count(lines[y].data(), counts);
                    }
                    plain.count(lines[y], plainCounts);
                }
                const std::string where = "kind " + std::to_string(kind) + " columns " +
                                          std::to_string(columns) + " trial " +
                                          std::to_string(trial);
                ASSERT_EQ(counts, plainCounts) << where;

                // No dictionary; the lines' own; one where most bytes have no code.
                FileIO::ByteCounts few{};
                few[0] = 50;
                few[1] = 3;
                few[255] = 2;
                for (int dictionary = 0; dictionary < 3; ++dictionary) {
                    FileIO::HuffmanCode code;
                    if (dictionary == 1) code.build(counts);
                    if (dictionary == 2) code.build(few);
                    coder.restart();
                    plain.restart();
                    for (size_t y = 0; y < lines.size(); ++y) {
                        const Bytes want = plain.encode(lines[y], code);
                        FileIO::LineCoder::Record got{};
                        uint32_t v = 0;
                        if (constantShape(shapes[y]) && y % 3 == 1) {
                            ASSERT_TRUE(coder.constant_value(lines[y].data(), v));
                            got = coder.encode_constant(v, code);
                        } else {
                            got = coder.encode(lines[y].data(), code);
                        }
                        ASSERT_EQ(Bytes(got.data, got.data + got.size), want)
                            << where << " dictionary " << dictionary << " line " << y;
                    }
                }
            }
        }
    }
}

// Runs begin and end anywhere, across the blocks the coder scans at once.
TEST(LineRecords, RunLengthRecordsMatchTheRulesForAnyRuns) {
    std::mt19937 random(17);
    for (int length = 1; length <= 90; ++length)
        for (int trial = 0; trial < 20; ++trial) {
            // Stretches of 1 to 6 (or up to 300) equal bytes from a small alphabet.
            Bytes line;
            while (int(line.size()) < length) {
                const int n = 1 + int(random() % (trial % 4 == 0 ? 300 : 6));
                line.insert(line.end(), size_t(n), uint8_t(random() % 3));
            }
            line.resize(size_t(length));
            Bytes out(2 * line.size() + 32);
            out.resize(size_t(FileIO::rlescan(line.data(), length, out.data())));
            ASSERT_EQ(out, PlainCoder::runLength(line))
                << "length " << length << " trial " << trial;
        }
}

TEST(LineRecords, ConstantValueOnlyForLinesOfOneValue) {
    std::mt19937 random(3);
    for (int kind : {7, 8})
        for (int columns : {1, 2, 63, 64, 65, 129, 500}) {
            FileIO::LineCoder coder(kind, columns, false);
            const Bytes line = makeLine(kind, columns, {LineShape::Constant, 0x11223344u}, random);
            uint32_t v = 0;
            ASSERT_TRUE(coder.constant_value(line.data(), v));
            EXPECT_EQ(v, FileIO::is_word_kind(kind) ? 0x11223344u : 0x44u);
            if (columns == 1) continue;
            for (int at : {0, 1, columns / 2, columns - 1}) {
                Bytes changed = line;
                changed[size_t(FileIO::is_word_kind(kind) ? 4 * at + 3 : at)] ^= 0x10;
                EXPECT_FALSE(coder.constant_value(changed.data(), v)) << columns << " at " << at;
            }
        }
}

class ConstantDocumentTest : public FileIOTest {};

// Documents of constant tiles (aligned with the tiles and not), gradients,
// noise and five layers, some reaching past the canvas, reopen bit for bit,
// coded or raw.
TEST_F(ConstantDocumentTest, VariedDocumentsReopenBitForBit) {
    const int rows = 500, columns = 530;
    Picture::canvas* c =
        Picture::make_picture(short(rows), short(columns), TKvoStringUTF8(), 0x00FFFFFFu, false, false);
    ASSERT_NE(c, nullptr);
    Keep(c);
    Picture::canvas::SetCanvasMainBuffer(c);
    // Canvas: white tiles left alone, a flat block across tile edges, a
    // gradient band and a noisy band.
    std::vector<unsigned int> row(static_cast<size_t>(columns));
    for (int y = 0; y < rows; ++y) {
        if (y < 240) continue; // the first tile row stays constant
        for (int x = 0; x < columns; ++x) {
            const unsigned noise = (unsigned(y) * 2654435761u ^ unsigned(x) * 40503u) >> 7;
            row[size_t(x)] = y < 300   ? 0x00336699u
                             : y < 400 ? 0x00010203u * unsigned(x / 3 + y)
                                       : (x < 250 ? 0x00FFFFFFu : noise);
        }
        ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, columns, row.data()));
    }
    const Rect rects[] = {{0, 0, rows, columns},
                          {-40, -30, 200, 260},
                          {100, 300, 520, 560},
                          {250, 10, 260, 500},
                          {0, 0, 480, 240}};
    for (int i = 0; i < 5; ++i) {
        Rect r = rects[i];
        Picture::layer* l = Picture::make_floating_picture(c, &r, 0xFF000000u, true, 0, 0, false);
        ASSERT_NE(l, nullptr);
        l->bounds = r;
        l->h = r.left;
        l->v = r.top;
        l->opacity = 0xFFFF;
        append_cruiser(&c->children, l);
        // Layer 0 left transparent; the others partly painted.
        if (i == 0) continue;
        const int h = r.bottom - r.top, w = r.right - r.left;
        std::vector<unsigned int> lrow(static_cast<size_t>(w));
        for (int y = 0; y < h; y += (i == 4 ? 1 : 2)) {
            for (int x = 0; x < w; ++x)
                lrow[size_t(x)] = i == 1   ? 0xFF000000u | unsigned(x * 0x010101)
                                  : i == 2 ? 0x80FF8000u
                                  : i == 3 ? (unsigned(x * 7919 + y * 104729) * 2654435761u)
                                           : (x < 100 ? 0u : 0xFF102030u + unsigned(y));
            ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, w, lrow.data()));
        }
    }
    for (bool raw : {false, true}) {
        const std::string bytes = Save(c, raw);
        FileIO::RiffReadResult back = Open(bytes);
        ASSERT_NE(back.document, nullptr) << back.error;
        EXPECT_TRUE(Pixels(c, Rect{0, 0, short(rows), short(columns)}) ==
                    Pixels(back.document, Rect{0, 0, short(rows), short(columns)}));
        ExpectSameTree(&c->children, &back.document->children, raw ? "raw" : "coded");
    }
}

// Lines read from constant tiles are coded from the tile's value; the file
// is the one written when the same pixels sit in tiles of their own.
TEST_F(ConstantDocumentTest, ConstantTilesWriteTheSameFileAsSpeltOutPixels) {
    const int rows = 300, columns = 500;
    Picture::canvas* solid =
        Picture::make_picture(short(rows), short(columns), TKvoStringUTF8(), 0x00FFFFFFu, false, false);
    Picture::canvas* spelt =
        Picture::make_picture(short(rows), short(columns), TKvoStringUTF8(), 0x00FFFFFFu, false, false);
    ASSERT_TRUE(solid && spelt);
    Keep(solid);
    Keep(spelt);
    // Rows of one value, the first tile row white; below it the left tile
    // column of the first document written (its other tiles stay constant).
    std::vector<unsigned int> row(static_cast<size_t>(columns));
    for (int y = 0; y < rows; ++y) {
        const unsigned int value =
            y < 240 || (y / 20) % 2 ? 0x00FFFFFFu : 0x00FFFFFFu - unsigned(y / 20);
        std::fill(row.begin(), row.end(), value);
        ASSERT_TRUE(tile_store::put_row(spelt->pixel_db.get(), y, 0, columns, row.data()));
        if (y >= 240)
            ASSERT_TRUE(tile_store::put_row(solid->pixel_db.get(), y, 0,
                                            value == 0x00FFFFFFu ? 240 : columns, row.data()));
    }
    // The top right cell of the first a constant of another value.
    constexpr unsigned int kOther = 0x40302010u;
    unsigned int value = 0;
    ASSERT_TRUE(tile_store::tile_solid(solid->pixel_db.get(), 2, 0, &value));
    tile_store::tile_control(solid->pixel_db.get(), 2, 0)->SetConstant(kOther);
    for (int y = 0; y < 240; ++y) {
        std::fill(row.begin(), row.end(), 0x00FFFFFFu);
        std::fill(row.begin() + 480, row.end(), kOther);
        ASSERT_TRUE(tile_store::put_row(spelt->pixel_db.get(), y, 0, columns, row.data()));
    }
    ASSERT_TRUE(tile_store::tile_solid(solid->pixel_db.get(), 0, 0, &value));
    EXPECT_FALSE(tile_store::tile_solid(spelt->pixel_db.get(), 0, 0, &value));
    // Two layers whose planes start below and right of their corner, so
    // their first rows and columns read outside the planes (as the fill
    // value): one whose first tile row is a constant of another value, one
    // left transparent.
    for (Picture::canvas* c : {solid, spelt})
        for (int k = 0; k < 2; ++k) {
            Rect r{-20, -7, 130, 480};
            Picture::canvas::SetCanvasMainBuffer(c);
            Picture::layer* l = Picture::make_floating_picture(c, &r, 0xFF000000u, true, 0, 0, false);
            ASSERT_NE(l, nullptr);
            l->bounds = r;
            l->h = short(r.left + 10);
            l->v = short(r.top + 5);
            l->opacity = 0xFFFF;
            append_cruiser(&c->children, l);
            const unsigned int fill = tile_store::fill_value(l->pixel_db.get());
            ASSERT_TRUE(tile_store::tile_solid(l->pixel_db.get(), 1, 0, &value));
            ASSERT_EQ(value, fill);
            if (c == solid) {
                if (k == 0)
                    for (int cell = 0; cell < 3; ++cell)
                        tile_store::tile_control(l->pixel_db.get(), cell, 0)->SetConstant(kOther);
                continue;
            }
            const std::vector<unsigned int> pixels(487, k == 0 ? kOther : fill);
            for (int y = 0; y < 240; ++y)
                ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, int(pixels.size()),
                                                pixels.data()));
        }
    EXPECT_TRUE(Save(solid) == Save(spelt));
}

// An empty document's lines are one repeat operation per 256 bytes: the
// file is a small fraction of its pixels and reopens white.
TEST_F(ConstantDocumentTest, EmptyDocumentFileIsSmall) {
    const int rows = 900, columns = 1200;
    Picture::canvas* c =
        Picture::make_picture(short(rows), short(columns), TKvoStringUTF8(), 0x00FFFFFFu, false, false);
    ASSERT_NE(c, nullptr);
    Keep(c);
    const std::string bytes = Save(c);
    // A line of 4800 bytes: a 4-byte header and 19 repeats of 3 bytes, even.
    const size_t line = 4 + 3 * ((4 * columns - 1 + 255) / 256) + 1;
    EXPECT_LT(bytes.size(), size_t(rows) * line + 4096);
    FileIO::RiffReadResult back = Open(bytes);
    ASSERT_NE(back.document, nullptr) << back.error;
    const std::vector<unsigned int> pixels =
        Pixels(back.document, Rect{0, 0, short(rows), short(columns)});
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x00FFFFFFu), ptrdiff_t(pixels.size()));
}
