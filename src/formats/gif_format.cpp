// GIF read from the format's public description and written through giflib.
// Reading gives the file's first picture on its screen: its image blocks
// drawn in order until a delay (or a wait for the user) or an animation's
// looping block makes the next one a frame of its own (later frames are
// noted and left), each block's transparent index as alpha. Writing gives
// one picture, or an animation of frames, with an exact colour table when
// the pictures have few enough colours, else one that keeps colours covering
// a large share of the pixels exact and median-cuts the rest, and a
// transparent index for pixels less than half opaque.
#include "formats/foreign_files.h"
#include "formats/format_support.h"
#include "formats/quantizer.h"

#include <algorithm>
#include <array>
#include <gif_lib.h>
#include <memory>
#include <unordered_map>

namespace Zantiq::Orvella::Formats {

namespace {

int gifWrite(GifFileType* gif, const GifByteType* from, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), from, from + count);
    return count;
}

std::string gifReason(int error) {
    const char* text = GifErrorString(error);
    return text ? text : "unknown error";
}

constexpr int kInterlaceStart[4] = {0, 4, 2, 1};
constexpr int kInterlaceStep[4] = {8, 8, 4, 2};

// An LZW code of at most 12 bits stands for at most 4,096 pixels, so a
// picture needs a byte of data for every 2,731 of its pixels.
constexpr uint64_t kMostGifPixelsPerByte = 2731;

// The codes of a table: 12 bits at most.
constexpr unsigned kGifCodes = 4096;

std::string gifDamaged(const std::string& why) { return "the GIF file is damaged: " + why; }

// What a graphic control block says of the image block after it.
struct GifControl {
    int transparent = -1;
    unsigned disposal = 0;
    // A delay, or a wait for the user's input, comes after the image.
    bool waits = false;
};

// An image block: its rectangle on the screen, its colour table and where
// its LZW data lies (sub-blocks from `data` up to `dataEnd`, past their
// terminator), with the control block that came before it.
struct GifImage {
    unsigned left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    const uint8_t* colors = nullptr; // RGB triples
    int colorCount = 0;
    unsigned codeSize = 0;
    size_t data = 0, dataEnd = 0;
    uint64_t dataBytes = 0;
    GifControl control;
};

// The records after the screen's header, in order: extensions are read
// for what they say of the image blocks, image blocks are found with the
// extent of their data, without decoding it.
class GifRecords {
public:
    enum class Next { Image, End, Damaged };

    GifRecords(const uint8_t* data, size_t size, size_t from, const uint8_t* colors, int colorCount)
        : mFile(data, size), mColors(colors), mColorCount(colorCount) {
        mFile.seek(from);
    }

    // The next image block; at the trailer End; otherwise Damaged with the reason.
    Next next(GifImage& image, std::string& error) {
        for (;;) {
            const uint8_t introducer = mFile.u8();
            if (!mFile.ok()) return cut(error);
            if (introducer == 0x3B) return Next::End;
            if (introducer == 0x21) {
                if (!extension(error)) return Next::Damaged;
                continue;
            }
            if (introducer == 0x2C) return imageBlock(image, error);
            error = gifDamaged("it holds a block of an unknown kind");
            return Next::Damaged;
        }
    }

    // An animation's looping block has been read: every image block is a frame.
    bool looping() const { return mLooping; }

private:
    Next cut(std::string& error) {
        error = Truncated("GIF");
        return Next::Damaged;
    }

    // Walks sub-blocks up to their terminator, handing each to `take`.
    template <typename Take>
    bool subBlocks(const Take& take) {
        for (;;) {
            const uint8_t length = mFile.u8();
            if (!mFile.ok()) return false;
            if (length == 0) return true;
            const uint8_t* block = mFile.here();
            if (!mFile.skip(length)) return false;
            take(block, length);
        }
    }

    bool extension(std::string& error) {
        const uint8_t label = mFile.u8();
        bool first = true;
        const bool whole = subBlocks([&](const uint8_t* block, uint8_t length) {
            if (!first) return;
            first = false;
            if (label == 0xF9 && length >= 4) {
                mPending.transparent = (block[0] & 1) ? block[3] : -1;
                mPending.disposal = (block[0] >> 2) & 7;
                mPending.waits = (block[0] & 2) != 0 || (block[1] | block[2]) != 0;
            } else if (label == 0xFF && length == 11 &&
                       (std::memcmp(block, "NETSCAPE2.0", 11) == 0 || std::memcmp(block, "ANIMEXTS1.0", 11) == 0)) {
                mLooping = true;
            }
        });
        if (!whole) {
            cut(error);
            return false;
        }
        // A control block before a plain-text block is that block's.
        if (label == 0x01) mPending = {};
        return true;
    }

    Next imageBlock(GifImage& image, std::string& error) {
        image = {};
        image.left = mFile.le16();
        image.top = mFile.le16();
        image.width = mFile.le16();
        image.height = mFile.le16();
        const uint8_t flags = mFile.u8();
        image.interlaced = (flags & 0x40) != 0;
        image.colors = mColors;
        image.colorCount = mColorCount;
        if (flags & 0x80) {
            image.colorCount = 2 << (flags & 7);
            image.colors = mFile.here();
            mFile.skip(uint64_t(image.colorCount) * 3);
        }
        image.codeSize = mFile.u8();
        image.data = mFile.position();
        if (!mFile.ok() || !subBlocks([&](const uint8_t*, uint8_t length) { image.dataBytes += length; }))
            return cut(error);
        image.dataEnd = mFile.position();
        image.control = mPending;
        mPending = {};
        return Next::Image;
    }

    ByteReader mFile;
    const uint8_t* mColors;
    int mColorCount;
    GifControl mPending;
    bool mLooping = false;
};

// The LZW codes of one image block decoded into colour indices, a line at a
// time. The table is kept as it is once it holds 4,096 codes, until a clear
// code comes; the first code (after the start or a clear code) must be a
// colour index.
class GifCodes {
public:
    void start(const uint8_t* file, const GifImage& image) {
        mData = file + image.data;
        mEnd = file + image.dataEnd;
        mBlockLeft = 0;
        mBits = 0;
        mBitCount = 0;
        mStacked = 0;
        mClear = 1u << image.codeSize;
        mMinWidth = image.codeSize + 1;
        clear();
    }

    // The next `count` indices; false, with the reason, when the data ends
    // first or holds a code the table does not have.
    bool read(uint16_t* to, size_t count, std::string& error) {
        size_t done = 0;
        for (;;) {
            while (mStacked > 0 && done < count) to[done++] = mStack[--mStacked];
            if (done == count) return true;
            const int code = next();
            if (code < 0 || unsigned(code) == mClear + 1) {
                error = gifDamaged("its picture data ends before its last pixel");
                return false;
            }
            if (unsigned(code) == mClear) {
                clear();
                continue;
            }
            if (mPrevious < 0) {
                if (unsigned(code) >= mClear) return defective(error);
                mStack[mStacked++] = uint16_t(code);
            } else if (unsigned(code) < mNext) {
                push(unsigned(code));
            } else if (unsigned(code) == mNext && mNext < kGifCodes) {
                // The code being defined: the previous string and its own first index.
                mStack[mStacked++] = mFirst[mPrevious];
                push(unsigned(mPrevious));
            } else {
                return defective(error);
            }
            if (mPrevious >= 0 && mNext < kGifCodes) {
                mPrefix[mNext] = uint16_t(mPrevious);
                mSuffix[mNext] = mStack[mStacked - 1];
                mFirst[mNext] = mFirst[mPrevious];
                ++mNext;
            }
            if (mNext >= (1u << mWidth) && mWidth < 12) ++mWidth;
            mPrevious = code;
        }
    }

private:
    void clear() {
        mNext = mClear + 2;
        mWidth = mMinWidth;
        mPrevious = -1;
        for (unsigned i = 0; i < mClear && i < kGifCodes; ++i) mFirst[i] = uint16_t(i);
    }

    bool defective(std::string& error) {
        error = gifDamaged("its picture data holds a code its table does not have");
        return false;
    }

    // The string of a code, last index first.
    void push(unsigned code) {
        while (code > mClear + 1) {
            mStack[mStacked++] = mSuffix[code];
            code = mPrefix[code];
        }
        mStack[mStacked++] = uint16_t(code);
    }

    // The next code of the sub-blocks, -1 at their end.
    int next() {
        while (mBitCount < mWidth) {
            if (mBlockLeft == 0) {
                if (mData >= mEnd || *mData == 0) return -1;
                mBlockLeft = *mData++;
            }
            mBits |= uint32_t(*mData++) << mBitCount;
            mBitCount += 8;
            --mBlockLeft;
        }
        const int code = int(mBits & ((1u << mWidth) - 1));
        mBits >>= mWidth;
        mBitCount -= mWidth;
        return code;
    }

    const uint8_t* mData = nullptr;
    const uint8_t* mEnd = nullptr;
    unsigned mBlockLeft = 0;
    uint32_t mBits = 0;
    unsigned mBitCount = 0;
    unsigned mClear = 0, mMinWidth = 0, mNext = 0, mWidth = 0;
    int mPrevious = -1;
    // Each code's string: its prefix code and last index, and its first index.
    std::array<uint16_t, kGifCodes> mPrefix{}, mSuffix{}, mFirst{};
    // A decoded string waiting to be handed out, last index on top; one
    // more than the longest string, for the code being defined.
    std::array<uint16_t, kGifCodes + 1> mStack{};
    size_t mStacked = 0;
};

// Draws the lines of one image block onto the screen (picture.width x
// picture.height, transparent where no block covers it).
class GifPainter {
public:
    GifPainter(PictureDescription& picture, GifCodes& codes) : mPicture(picture), mCodes(codes) {}

    // The screen held whole: the block's lines in their order (interlaced
    // or not) onto it, allocated once the first line has decoded. A block
    // not shown is decoded without being drawn.
    bool whole(const GifImage& image, bool shown, std::string& error) {
        mLine.resize(image.width);
        const int passes = image.interlaced ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const unsigned start = image.interlaced ? unsigned(kInterlaceStart[pass]) : 0;
            const unsigned step = image.interlaced ? unsigned(kInterlaceStep[pass]) : 1;
            for (unsigned y = start; y < image.height; y += step) {
                if (!mCodes.read(mLine.data(), mLine.size(), error)) return false;
                if (!shown) continue;
                if (mPicture.rgba.empty()) mPicture.rgba.assign(stride() * mPicture.height, 0);
                const uint64_t row = uint64_t(image.top) + y;
                if (row < mPicture.height) put(image, mPicture.rgba.data() + size_t(row) * stride());
            }
        }
        return true;
    }

    // The screen's rows from the top down, a band of `bandRows` held at a
    // time, for a picture of this one block, not interlaced. Memory for the
    // rows is taken once the first line has decoded.
    bool inOrder(const GifImage& image, const ReadLimits& limits, uint32_t bandRows, std::string& error) {
        mLine.resize(image.width);
        if (!mCodes.read(mLine.data(), mLine.size(), error)) return false;
        unsigned decoded = 1;
        RowsInOrder rows(mPicture, limits, bandRows);
        for (uint32_t row = 0; row < mPicture.height; ++row) {
            uint8_t* to = rows.row(row);
            std::memset(to, 0, stride());
            if (row >= image.top && row - image.top < image.height) {
                if (row - image.top >= decoded) {
                    if (!mCodes.read(mLine.data(), mLine.size(), error)) return false;
                    ++decoded;
                }
                put(image, to);
            }
            if (!rows.finish(row)) {
                error = "the picture's pixels could not be kept";
                return false;
            }
        }
        // Lines below the screen are decoded too: their data must be whole.
        for (; decoded < image.height; ++decoded)
            if (!mCodes.read(mLine.data(), mLine.size(), error)) return false;
        return true;
    }

    // Clears the block's rectangle back to transparent (its disposal).
    void clear(const GifImage& image) {
        if (mPicture.rgba.empty() || image.left >= mPicture.width) return;
        const size_t columns = std::min<size_t>(image.width, mPicture.width - image.left);
        for (uint64_t row = image.top; row < uint64_t(image.top) + image.height && row < mPicture.height; ++row)
            std::memset(mPicture.rgba.data() + size_t(row) * stride() + size_t(image.left) * 4, 0, columns * 4);
    }

private:
    size_t stride() const { return size_t(mPicture.width) * 4; }

    // Puts the line decoded last on a row of the screen.
    void put(const GifImage& image, uint8_t* to) const {
        for (size_t x = 0; x < mLine.size(); ++x) {
            const size_t column = size_t(image.left) + x;
            if (column >= mPicture.width) break;
            const unsigned index = mLine[x];
            if (int(index) == image.control.transparent) continue;
            uint8_t* p = to + column * 4;
            if (index >= unsigned(image.colorCount)) {
                p[0] = p[1] = p[2] = 0;
            } else {
                p[0] = image.colors[index * 3];
                p[1] = image.colors[index * 3 + 1];
                p[2] = image.colors[index * 3 + 2];
            }
            p[3] = 255;
        }
    }

    PictureDescription& mPicture;
    GifCodes& mCodes;
    std::vector<uint16_t> mLine;
};

} // namespace

// A GIF file starts with its signature and version.
bool SniffGIF(const uint8_t* head, size_t size, const uint8_t*, size_t) {
    return StartsWith(head, size, "GIF87a", 6) || StartsWith(head, size, "GIF89a", 6);
}

ReadResult ReadGIF(const uint8_t* data, size_t size, const ReadLimits& limits) {
    ByteReader header(data, size);
    uint8_t signature[6] = {};
    header.bytes(signature, 6);
    if (!header.ok() || std::memcmp(signature, "GIF", 3) != 0)
        return Refused(gifDamaged("it does not begin as a GIF file does"));
    const uint32_t width = header.le16(), height = header.le16();
    const uint8_t flags = header.u8();
    header.skip(2); // background index, pixel aspect
    const int globalCount = (flags & 0x80) ? 2 << (flags & 7) : 0;
    const uint8_t* global = header.here();
    header.skip(uint64_t(globalCount) * 3);
    if (!header.ok()) return Refused(Truncated("GIF"));
    ReadResult result;
    std::string message;
    // The screen's size is judged from the header; the memory hook is asked
    // at the first picture, once it is known how much of the screen is held.
    if (!FitsReadLimits(width, height, 0, 0, limits, "GIF", message)) return Refused(message);
    result.picture.width = width;
    result.picture.height = height;
    GifRecords records(data, size, header.position(), globalCount ? global : nullptr, globalCount);
    auto codes = std::make_unique<GifCodes>();
    GifPainter painter(result.picture, *codes);
    GifImage image;
    bool haveImage = false, banded = false, waited = false;
    for (;;) {
        const GifRecords::Next next = records.next(image, message);
        if (next == GifRecords::Next::End) break;
        if (next == GifRecords::Next::Damaged) return Refused(message);
        // A block after a delay, or in a looping animation, is a frame of its own.
        if (haveImage && (waited || records.looping())) {
            result.picture.notes.push_back("only the first picture of the animated GIF was opened");
            break;
        }
        if (!image.colors || image.colorCount <= 0) return Refused("the GIF file has no colour table");
        if (image.width == 0 || image.height == 0 || uint64_t(image.width) * image.height * 4 > limits.maxBytes)
            return Refused("the GIF file's picture has a damaged size");
        if (image.codeSize > 11)
            return Refused(gifDamaged("its picture's codes start at " + std::to_string(image.codeSize + 1) +
                                      " bits, more than the 12 a code has"));
        // Data far too short for its picture is refused before anything is allocated.
        if (uint64_t(image.width) * image.height > image.dataBytes * kMostGifPixelsPerByte)
            return Refused(Truncated("GIF"));
        // Whether another block of the same picture follows, drawn over this one.
        bool follows = false;
        if (!image.control.waits && !records.looping()) {
            GifRecords ahead = records;
            GifImage after;
            std::string ignored;
            follows = ahead.next(after, ignored) == GifRecords::Next::Image && !ahead.looping();
        }
        codes->start(data, image);
        if (!haveImage) {
            // A picture of one block, not interlaced, is handed over a band at
            // a time when asked; one drawn in passes or in blocks is held whole.
            const uint32_t bandRows = image.interlaced || follows ? 0 : BandRows(limits);
            if (!CheckPictureHolding(width, height, bandRows, uint64_t(image.width) * 2, limits, "GIF", message))
                return Refused(message);
            banded = bandRows != 0;
            if (banded && !painter.inOrder(image, limits, bandRows, message)) return Refused(message);
        }
        // A block that the next one's drawing restores away (disposal 2: to
        // the background, 3: to what was there before) is never seen.
        const bool restored = follows && (image.control.disposal == 2 || image.control.disposal == 3);
        if (!banded && !painter.whole(image, !restored, message)) return Refused(message);
        if (follows && image.control.disposal == 2) painter.clear(image);
        haveImage = true;
        waited = image.control.waits;
    }
    if (!haveImage) return Refused("the GIF file holds no picture");
    if (!banded) {
        if (result.picture.rgba.empty()) result.picture.rgba.assign(size_t(width) * height * 4, 0);
        NoteAlpha(result.picture);
    }
    result.ok = true;
    return result;
}

namespace {

// The exact colours of the shown pixels of `frames` that each cover at least
// one table entry's share of them (1/`colors`), the most common first, at
// most half the table; each with its index in that order. Only colours of
// cells of the 5-bit colour cube that hold such a share are counted one by
// one, so the count stays small whatever the number of colours.
template <typename Shown>
std::unordered_map<uint32_t, uint8_t> gifDominantColors(const std::vector<const PictureDescription*>& frames,
                                                        size_t count, const Shown& shown, int colors) {
    auto cellOf = [](const uint8_t* p) { return size_t(p[0] >> 3) << 10 | size_t(p[1] >> 3) << 5 | size_t(p[2] >> 3); };
    std::vector<uint64_t> cells(size_t(1) << 15, 0);
    uint64_t total = 0;
    for (const PictureDescription* frame : frames)
        for (size_t i = 0; i < count; ++i)
            if (shown(frame->rgba.data(), i)) {
                ++cells[cellOf(&frame->rgba[i * 4])];
                ++total;
            }
    const uint64_t least = std::max<uint64_t>(1, total / uint64_t(colors));
    std::unordered_map<uint32_t, uint64_t> counted;
    for (const PictureDescription* frame : frames)
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = &frame->rgba[i * 4];
            if (shown(frame->rgba.data(), i) && cells[cellOf(p)] >= least)
                ++counted[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
        }
    std::vector<std::pair<uint64_t, uint32_t>> common;
    for (const auto& [w, n] : counted)
        if (n >= least) common.push_back({n, w});
    // Most pixels first; equal counts in colour order, so the table never
    // depends on the hash order.
    std::sort(common.begin(), common.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    common.resize(std::min(common.size(), size_t(std::max(1, colors / 2))));
    std::unordered_map<uint32_t, uint8_t> dominant;
    for (size_t k = 0; k < common.size(); ++k) dominant.emplace(common[k].second, uint8_t(k));
    return dominant;
}

// Writes frames of one size as a GIF: one colour table for them all (exact
// when their shown pixels have few enough colours, else their dominant
// colours exact and median cut over every frame for the rest), a transparent index for pixels less than half opaque, and,
// for more than one frame, each frame's delay and the loop count.
WriteResult gifEncode(const std::vector<const PictureDescription*>& frames, const WriteOptions& options,
                      const GifAnimation& animation, std::vector<uint8_t>& out) {
    WriteResult result;
    const PictureDescription& first = *frames.front();
    const size_t count = size_t(first.width) * first.height;
    for (const PictureDescription* frame : frames) {
        if (!FitsSides(*frame, 0xFFFF, "GIF", result)) return result;
        if (frame->width != first.width || frame->height != first.height) {
            result.error = "the frames of a GIF animation must all be " + std::to_string(first.width) + " x " +
                           std::to_string(first.height) + " pixels";
            return result;
        }
    }
    bool transparency = false;
    for (const PictureDescription* frame : frames) transparency = transparency || (options.saveAlpha && frame->hasAlpha);
    const int colors = std::clamp(options.gifColors, 2, 256) - (transparency ? 1 : 0);
    auto shown = [&](const uint8_t* px, size_t i) { return !transparency || px[i * 4 + 3] >= 128; };
    auto word = [](const uint8_t* px, size_t i) {
        return uint32_t(px[i * 4]) << 16 | uint32_t(px[i * 4 + 1]) << 8 | px[i * 4 + 2];
    };

    // An exact table when the shown pixels have few enough colours.
    std::unordered_map<uint32_t, uint8_t> exact;
    std::vector<PaletteColor> palette;
    bool isExact = true;
    for (const PictureDescription* frame : frames) {
        const uint8_t* px = frame->rgba.data();
        for (size_t i = 0; i < count && isExact; ++i) {
            if (!shown(px, i)) continue;
            const uint32_t w = word(px, i);
            if (exact.count(w)) continue;
            if (int(exact.size()) == colors) {
                isExact = false;
                break;
            }
            exact.emplace(w, uint8_t(palette.size()));
            palette.push_back({uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)});
        }
    }
    std::unique_ptr<PaletteMapper> mapper;
    if (!options.gifPalette.empty()) {
        // A table shared with other pictures: every pixel takes its nearest entry.
        exact.clear();
        palette.assign(options.gifPalette.begin(),
                       options.gifPalette.begin() + std::min<long>(long(options.gifPalette.size()), colors));
        mapper = std::make_unique<PaletteMapper>(palette);
    } else if (!isExact) {
        // Colours that cover a large share of the pixels (the paper, a flat
        // ground) keep their exact value; median cut shares out the rest.
        exact = gifDominantColors(frames, count, shown, colors);
        palette.assign(exact.size(), PaletteColor{});
        for (const auto& [w, index] : exact) palette[index] = {uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
        ColorQuantizer quantizer;
        for (const PictureDescription* frame : frames) {
            const uint8_t* px = frame->rgba.data();
            for (size_t i = 0; i < count; ++i)
                if (shown(px, i) && !exact.count(word(px, i))) quantizer.addRGBA(px + i * 4, 1);
        }
        const std::vector<PaletteColor> cut = quantizer.medianCut(colors - int(palette.size()));
        palette.insert(palette.end(), cut.begin(), cut.end());
        mapper = std::make_unique<PaletteMapper>(palette);
    }
    if (palette.empty()) palette.push_back({0, 0, 0});
    const int transparentIndex = transparency ? int(palette.size()) : -1;
    if (transparency) palette.push_back({0, 0, 0});
    int tableSize = 2;
    while (tableSize < int(palette.size())) tableSize *= 2;
    std::vector<GifColorType> table(size_t(tableSize), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i) table[i] = GifColorType{palette[i][0], palette[i][1], palette[i][2]};

    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    if (!gif) {
        result.error = "the GIF file cannot be started: " + gifReason(error);
        return result;
    }
    ColorMapObject* map = GifMakeMapObject(tableSize, table.data());
    bool ok = map != nullptr;
    const bool animated = frames.size() > 1;
    EGifSetGifVersion(gif, true);
    ok = ok && EGifPutScreenDesc(gif, int(first.width), int(first.height), tableSize, 0, map) != GIF_ERROR;
    if (ok && animated) {
        // The application block browsers read the loop count from (0: for ever).
        const GifByteType loops[3] = {1, GifByteType(animation.loops & 0xFF), GifByteType(animation.loops >> 8)};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_ERROR &&
             EGifPutExtensionBlock(gif, 3, loops) != GIF_ERROR && EGifPutExtensionTrailer(gif) != GIF_ERROR;
    }
    std::vector<uint8_t> indices(count);
    for (const PictureDescription* frame : frames) {
        if (!ok) break;
        const uint8_t* px = frame->rgba.data();
        for (size_t i = 0; i < count; ++i) {
            if (!shown(px, i))
                indices[i] = uint8_t(transparentIndex);
            else if (const auto found = exact.find(word(px, i)); found != exact.end())
                indices[i] = found->second;
            else
                indices[i] = mapper->indexOf(px[i * 4], px[i * 4 + 1], px[i * 4 + 2]);
        }
        if (transparency || animated) {
            // Each frame replaces the one before it: disposal "restore to
            // background" when frames have transparent parts, else "leave".
            const unsigned disposal = animated ? (transparency ? 2u : 1u) : 0u;
            const GifByteType control[4] = {GifByteType(disposal << 2 | (transparency ? 1u : 0u)),
                                            GifByteType(animation.delay & 0xFF), GifByteType(animation.delay >> 8),
                                            GifByteType(transparency ? transparentIndex : 0)};
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_ERROR;
        }
        ok = ok && EGifPutImageDesc(gif, 0, 0, int(first.width), int(first.height), options.gifInterlaced, nullptr) !=
                       GIF_ERROR;
        auto putRow = [&](uint32_t y) {
            return EGifPutLine(gif, indices.data() + size_t(y) * first.width, int(first.width)) != GIF_ERROR;
        };
        if (options.gifInterlaced) {
            for (int pass = 0; pass < 4 && ok; ++pass)
                for (uint32_t y = uint32_t(kInterlaceStart[pass]); y < first.height && ok; y += uint32_t(kInterlaceStep[pass]))
                    ok = putRow(y);
        } else {
            for (uint32_t y = 0; y < first.height && ok; ++y) ok = putRow(y);
        }
    }
    const int lastError = gif->Error;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) ok = false;
    GifFreeMapObject(map);
    if (!ok) {
        out.clear();
        result.error = "the GIF file cannot be encoded: " + gifReason(lastError ? lastError : error);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

WriteResult WriteGIF(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions& options) {
    return gifEncode({&picture}, options, {}, out);
}

WriteResult WriteGifAnimation(const std::vector<PictureDescription>& frames, const GifAnimation& animation,
                              std::vector<uint8_t>& out, const WriteOptions& options) {
    out.clear();
    WriteResult result;
    if (frames.empty()) {
        result.error = "a GIF animation needs at least one frame";
        return result;
    }
    if (animation.delay > 0xFFFF || animation.loops > 0xFFFF) {
        result.error = "a GIF animation's delay and loop count are at most 65535";
        return result;
    }
    std::vector<const PictureDescription*> pointers;
    for (const PictureDescription& frame : frames) {
        if (!WritablePicture(frame, result.error)) return result;
        pointers.push_back(&frame);
    }
    return gifEncode(pointers, options, animation, out);
}

} // namespace Zantiq::Orvella::Formats
