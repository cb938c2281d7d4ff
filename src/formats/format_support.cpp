/*
 * Gives the readers and writers of picture files their shared groundwork: judging a declared size
 * before memory is taken, passing decoded rows on, checking a picture before it is written, and
 * packing bytes. A size goes first through the limits, then the caller's memory hook, then the
 * fixed side cap, and only then are pixels allocated. Rows decoded in order alternate between
 * `row` and `finish`, which either fill the whole picture or pass full bands to `limits.takeRows`;
 * a false from that hook travels back as the signal to stop. Refusals are reported through an
 * error text and a false result, not by exceptions.
 */
#include "formats/format_support.h"

#include "platform/core/registered.h"
#include "platform/linux/lnx_image_io.h"

#include <algorithm>

namespace Zantiq::Orvella::Formats {

// Changing either constant alone stops the build, so the cap applied below cannot drift from the
// decoder's.
static_assert(kMostPictureSide == kKvoMaxDecodedSide, "the readers and the picture decoder stop at one side");

bool CheckPictureSize(uint64_t width, uint64_t height, uint64_t extraBytes,
                      const ReadLimits& limits, const char* format, std::string& error) {
    // Zero held rows means that the full height is counted.
    return CheckPictureHolding(width, height, 0, extraBytes, limits, format, error);
}

bool CheckPictureHolding(uint64_t width, uint64_t height, uint64_t heldRows, uint64_t extraBytes,
                         const ReadLimits& limits, const char* format, std::string& error) {
    if (!FitsReadLimits(width, height, heldRows, extraBytes, limits, format, error)) return false;
    // Held rows beyond the height count only as the height: 1000 x 800 with 64 rows held needs
    // 1000 * 64 * 4 = 256,000 bytes. Adding `extraBytes` below cannot wrap, since FitsReadLimits
    // has shown the sum to be within `limits.maxBytes`.
    const uint64_t bytes = width * (heldRows == 0 ? height : std::min(heldRows, height)) * 4;
    // An unset hook counts as consent. The hook runs only after the limits have passed, and it is
    // told the held bytes, not those of the full picture.
    if (limits.makeRoom && !limits.makeRoom(width, height, bytes + extraBytes)) {
        error = std::string("there is not enough memory to open the ") + format + " picture (" +
                std::to_string(width) + " x " + std::to_string(height) + " pixels)";
        return false;
    }
    // Past the caller's own judgement (which may word the refusal), no
    // reader allocates a picture beyond the largest document side.
    if (width > kMostPictureSide || height > kMostPictureSide) {
        if (limits.sideRefusal) {
            error = limits.sideRefusal(width, height);
            return false;
        }
        error = std::string("the ") + format + " picture (" + std::to_string(width) + " x " + std::to_string(height) +
                " pixels) is larger than " + std::to_string(kMostPictureSide) + " pixels a side";
        return false;
    }
    return true;
}

bool FitsReadLimits(uint64_t width, uint64_t height, uint64_t heldRows, uint64_t extraBytes,
                    const ReadLimits& limits, const char* format, std::string& error) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width == 0 || height == 0) {
        error = std::string("the ") + format + " file declares an empty picture (" + size + ")";
        return false;
    }
    if (width > limits.maxSide || height > limits.maxSide) {
        if (limits.sideRefusal) {
            error = limits.sideRefusal(width, height);
            return false;
        }
        error = std::string("the ") + format + " picture (" + size + " pixels) is larger than " +
                std::to_string(limits.maxSide) + " pixels a side";
        return false;
    }
    // Both sides are at most 2^32, so the product cannot overflow 64 bits
    // once one of them is below 2^30; maxSide keeps them far below that.
    const uint64_t bytes = width * (heldRows == 0 ? height : std::min(heldRows, height)) * 4;
    // Subtracting instead of adding keeps a huge `extraBytes` from wrapping round to a small sum;
    // the first test ensures that the subtraction cannot go below zero. With a limit of 1000 and
    // 400 bytes of pixels, an extra 700 is refused because only 600 remain.
    if (bytes > limits.maxBytes || extraBytes > limits.maxBytes - bytes) {
        error = std::string("the ") + format + " picture (" + size +
                " pixels) needs more memory than the program may use to open it";
        return false;
    }
    return true;
}

// A refused size leaves `picture` untouched, as its sides are set only after the check.
bool AllocatePicture(PictureDescription& picture, uint64_t width, uint64_t height,
                     uint64_t extraBytes, const ReadLimits& limits, const char* format,
                     std::string& error, bool opaque) {
    if (!CheckPictureSize(width, height, extraBytes, limits, format, error)) return false;
    picture.width = uint32_t(width);
    picture.height = uint32_t(height);
    picture.rgba.assign(size_t(width * height * 4), 0);
    // Alpha is the fourth byte of each pixel, so this visits offsets 3, 7, 11 and so on; without
    // `opaque` it ends at its first test.
    for (size_t i = 3; opaque && i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return true;
}

ReadLimits::CmykConversion CmykConversionOf(const ReadLimits& limits, const std::vector<uint8_t>& icc) {
    // A hook set by the caller has the last word: its answer is returned as it is, with no fall
    // back to the registered conversion.
    if (limits.cmykConversion) return limits.cmykConversion(icc);
    ReadLimits::CmykConversion conversion;
    conversion.rows = Registered<KvoCmykConversion>::get().rowsFor(icc);
    return conversion;
}

uint32_t BandRows(const ReadLimits& limits) {
    // At least 1, because 0 already means "hold the whole picture" and would also keep a loop
    // stepping by bands from advancing.
    return limits.takeRows ? std::max<uint32_t>(limits.bandRows, 1) : 0;
}

// The pointer holds only until the next call of `row` or `finish`, since both may reallocate or
// free the memory behind it.
uint8_t* RowsInOrder::row(uint32_t y) {
    if (mBandRows == 0) {
        if (mPicture.rgba.empty()) {
            // The first row, before the picture is allocated.
            mBand.resize(stride());
            return mBand.data();
        }
        return mPicture.rgba.data() + y * stride();
    }
    // With bands of 16, row 37 is the sixth row of its band (37 % 16 = 5), so the band must hold
    // six rows by then.
    const size_t inBand = y % mBandRows;
    if (mBand.size() < stride() * (inBand + 1)) mBand.resize(stride() * (inBand + 1));
    return mBand.data() + inBand * stride();
}

bool RowsInOrder::finish(uint32_t y) {
    if (mBandRows == 0) {
        if (mPicture.rgba.empty()) {
            // The row kept in `mBand` becomes the top of the picture, so the first row finished
            // must be row 0. From here on `rgba` is not empty, which is how `row` knows to decode
            // straight into the picture.
            mPicture.rgba.assign(stride() * mPicture.height, 0);
            std::memcpy(mPicture.rgba.data(), mBand.data(), stride());
            std::vector<uint8_t>().swap(mBand);
        }
        return true;
    }
    const uint32_t done = y + 1;
    // The last band may be short: at height 100 with bands of 32, row 31 hands over rows 0 to 31,
    // and row 99 hands over the 4 rows from 96.
    if (done % mBandRows != 0 && done != mPicture.height) return true;
    const uint32_t top = y / mBandRows * mBandRows;
    return HandOverRows(mPicture, mLimits, top, done - top, mBand.data());
}

bool HandOverRows(PictureDescription& picture, const ReadLimits& limits, uint32_t top, uint32_t rows,
                  const uint8_t* rgba) {
    // Once `hasAlpha` is true it stays so, and later bands are not scanned; the answer thus builds
    // up over the calls.
    for (size_t i = 3; !picture.hasAlpha && i < size_t(picture.width) * rows * 4; i += 4)
        picture.hasAlpha = rgba[i] != 255;
    return limits.takeRows(top, rows, picture.width, rgba);
}

// Needs `limits.takeRows` set, as BandRows gives 0 without it. Alpha is not noted here, so
// NoteAlpha has to run before the pixels are released.
bool HandOverBands(PictureDescription& picture, const ReadLimits& limits) {
    const uint32_t band = BandRows(limits);
    const size_t stride = size_t(picture.width) * 4;
    bool ok = true;
    for (uint32_t top = 0; ok && top < picture.height; top += band)
        ok = limits.takeRows(top, std::min(band, picture.height - top), picture.width, picture.rgba.data() + top * stride);
    // Swapping with an empty vector gives the memory back, which `clear` need not do; it happens
    // even when the hook stopped.
    std::vector<uint8_t>().swap(picture.rgba);
    return ok;
}

ReadResult Refused(const std::string& error) {
    ReadResult result;
    result.error = error;
    return result;
}

std::string Truncated(const char* format) {
    return std::string("the ") + format + " file is truncated";
}

void NoteAlpha(PictureDescription& picture) {
    picture.hasAlpha = false;
    for (size_t i = 3; i < picture.rgba.size(); i += 4)
        if (picture.rgba[i] != 255) {
            picture.hasAlpha = true;
            return;
        }
}

std::vector<uint8_t> RgbRows(const PictureDescription& picture) {
    const size_t count = size_t(picture.width) * picture.height;
    std::vector<uint8_t> rgb(count * 3);
    const uint8_t* from = picture.rgba.data();
    uint8_t* to = rgb.data();
    for (size_t i = 0; i < count; ++i, from += 4, to += 3) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }
    return rgb;
}

bool FitsSides(const PictureDescription& picture, uint64_t most, const char* format, WriteResult& result) {
    if (picture.width <= most && picture.height <= most) return true;
    result.error = std::string("the picture is too large for a ") + format + " file (" + std::to_string(most) +
                   " pixels a side at most)";
    return false;
}

// Needs `options.giveRows` set. When the hook stops, the picture keeps its full size with only
// some rows filled.
bool TakeBands(PictureDescription& picture, const WriteOptions& options) {
    const uint32_t band = std::max<uint32_t>(options.bandRows, 1);
    const size_t stride = size_t(picture.width) * 4;
    picture.rgba.resize(stride * picture.height);
    for (uint32_t top = 0; top < picture.height; top += band)
        if (!options.giveRows(top, std::min(band, picture.height - top),
                              picture.rgba.data() + top * stride))
            return false;
    return true;
}

namespace {

// Bytes put aside in memory, for a sink in memory.
class MemorySpill final : public SpillStore {
public:
    bool append(const void* data, size_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        mBytes.insert(mBytes.end(), p, p + size);
        return true;
    }
    uint64_t size() const override { return mBytes.size(); }
    bool copyTo(uint64_t from, uint64_t count, ByteSink& sink) override {
        // Testing `from` first keeps the subtraction from wrapping, and no sum is formed that
        // could overflow.
        if (from > mBytes.size() || count > mBytes.size() - from) return false;
        return sink.append(mBytes.data() + from, size_t(count));
    }

private:
    std::vector<uint8_t> mBytes;
};

} // namespace

bool VectorSink::writeAt(uint64_t at, const void* data, size_t size) {
    const uint64_t end = at + size;
    // Only grows, so rewriting earlier bytes keeps what follows them. Four bytes written at 12
    // into a sink of 10 make it 16 long, with bytes 10 and 11 zero.
    if (end > mOut.size()) mOut.resize(size_t(end));
    // An empty write may come with a null pointer, which memcpy must not be given even for no
    // bytes.
    if (size) std::memcpy(mOut.data() + at, data, size);
    return true;
}

std::unique_ptr<SpillStore> VectorSink::makeSpill() {
    return std::make_unique<MemorySpill>();
}

bool WritesInBands(FileType type) {
    const FormatCodec* codec = CodecOf(type);
    return codec && codec->row->writesBands;
}

const FormatCodec* CodecOf(FileType type) {
    for (const FormatCodec& codec : kFormatCodecs)
        if (codec.type == type) return &codec;
    return nullptr;
}

bool WritablePicture(const PictureDescription& picture, std::string& error, bool banded) {
    if (picture.width == 0 || picture.height == 0) {
        error = "the picture is empty";
        return false;
    }
    // Widening to 64 bits first matters: 65536 x 65536 would wrap to 0 in 32 bits.
    if (!banded && picture.rgba.size() != uint64_t(picture.width) * picture.height * 4) {
        error = "the picture's pixels do not match its size";
        return false;
    }
    // Layers are checked even when `banded` is set, and a layer that has both a row hook and
    // pixels must still match its size.
    for (const LayerDescription& layer : picture.layers)
        if (!(layer.giveRows && layer.rgba.empty()) &&
            layer.rgba.size() != uint64_t(layer.width) * layer.height * 4) {
            error = "the pixels of layer \"" + layer.name + "\" do not match its size";
            return false;
        }
    return true;
}

bool UnpackBitsRow(ByteReader& source, uint8_t* to, size_t size) {
    size_t done = 0;
    while (done < size) {
        // The signed byte picks the packet: 5 copies the next 6 bytes, -2 (0xFE) repeats the next
        // byte 3 times, and -128 is passed over.
        const int n = int8_t(source.u8());
        // A failed read returns 0, which would otherwise pass for a literal packet of one byte.
        if (!source.ok()) return false;
        if (n >= 0) {
            const size_t count = size_t(n) + 1;
            if (count > size - done || !source.bytes(to + done, count)) return false;
            done += count;
        } else if (n != -128) {
            const size_t count = size_t(1 - n);
            const uint8_t value = source.u8();
            if (!source.ok() || count > size - done) return false;
            std::memset(to + done, value, count);
            done += count;
        }
    }
    return true;
}

// Appends to `out` without clearing it. The bytes AA AA AA 01 02 become FE AA, a repeat of 3, then
// 01 01 02, a literal of 2.
void PackBitsRow(const uint8_t* from, size_t size, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < size) {
        // A run of at least three equal bytes is worth a repeat packet.
        size_t run = 1;
        while (i + run < size && run < 128 && from[i + run] == from[i]) ++run;
        if (run >= 3) {
            // The inverse of the count in UnpackBitsRow: a run of 3 gives 254, read back as -2,
            // and 128 gives 129, read back as -127. The cap of 128 keeps the result clear of -128.
            out.push_back(uint8_t(257 - run));
            out.push_back(from[i]);
            i += run;
            continue;
        }
        // Literal bytes up to the next run of three.
        size_t start = i, count = 0;
        // No run of three starts at the first byte here, or the branch above would have taken it,
        // so `count` reaches at least 1 and `count - 1` cannot wrap. A pair of equal bytes stays
        // among the literals.
        while (i < size && count < 128) {
            if (i + 2 < size && from[i] == from[i + 1] && from[i] == from[i + 2]) break;
            ++i;
            ++count;
        }
        out.push_back(uint8_t(count - 1));
        out.insert(out.end(), from + start, from + start + count);
    }
}

} // namespace Zantiq::Orvella::Formats
