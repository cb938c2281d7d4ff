// ABR brush files' sampled dabs (see the header).
#include "brushlib/abr_dabs.h"

#include "platform/image/pack_bits.h"

#include <cstring>

namespace Zantiq::Orvella::BrushLib {
namespace {

// Big-endian reads that never pass the end; a failed read sets `bad`.
class AbrCursor {
public:
    // The cursor borrows the bytes and neither copies nor frees them, so they must outlive it and
    // any cursor made over a part of them.
    AbrCursor(const uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    std::size_t at() const { return mAt; }
    std::size_t left() const { return mSize - mAt; }
    bool bad() const { return mBad; }
    const uint8_t* here() const { return mData + mAt; }
    bool skip(std::size_t count) {
        if (count > left()) return fail();
        mAt += count;
        return true;
    }
    // Moves to an offset counted from this cursor's first byte, forward or back. Seeking to mSize
    // is allowed and leaves nothing to read. A seek that works does not clear `bad`.
    bool seek(std::size_t to) {
        if (to > mSize) return fail();
        mAt = to;
        return true;
    }
    uint32_t u32() { return uint32_t(bytes(4)); }
    uint16_t u16() { return uint16_t(bytes(2)); }
    uint8_t u8() { return uint8_t(bytes(1)); }
    int32_t s32() { return int32_t(u32()); }

private:
    // Builds the number with the first byte highest: 0x01 0x02 gives (1 << 8) | 2 = 258. Too few
    // bytes give 0, so a caller can read several fields and test bad() once after them.
    uint64_t bytes(int count) {
        if (std::size_t(count) > left()) {
            fail();
            return 0;
        }
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 8) | mData[mAt++];
        return value;
    }
    // Going to the end leaves nothing to read, so the reads that follow fail as well unless a seek
    // moves back. Returns false so that skip and seek can return its result directly.
    bool fail() {
        mBad = true;
        mAt = mSize;
        return false;
    }
    const uint8_t* mData;
    std::size_t mSize;
    std::size_t mAt = 0;
    bool mBad = false;
};

// The picture of one dab: its bounds, depth and compression, then its rows.
bool ReadAbrPicture(AbrCursor& in, std::vector<AbrDab>& dabs, std::string& error) {
    // The declarators are evaluated from left to right, so their order here is the order of the
    // fields in the file.
    const int32_t top = in.s32(), left = in.s32(), bottom = in.s32(), right = in.s32();
    const uint16_t depth = in.u16();
    const uint8_t compression = in.u8();
    if (in.bad()) {
        error = "a dab is cut short";
        return false;
    }
    // Subtracted in 64 bits, since the corners can be any 32-bit numbers. With both sides at most
    // 2500 the area is at most 6,250,000, and the casts to int and short below lose nothing.
    const int64_t width = int64_t(right) - left, height = int64_t(bottom) - top;
    if (width <= 0 || height <= 0 || width > kLargestAbrDab || height > kLargestAbrDab) {
        error = "a dab has a size of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        return false;
    }
    if (depth != 8) {
        error = "a dab has " + std::to_string(depth) + " bits per pixel; only 8 are read";
        return false;
    }
    AbrDab dab;
    dab.width = int(width);
    dab.height = int(height);
    dab.grey.assign(std::size_t(width * height), 0);
    if (compression == 0) {
        if (dab.grey.size() > in.left()) {
            error = "a dab's pixels are cut short";
            return false;
        }
        std::memcpy(dab.grey.data(), in.here(), dab.grey.size());
        in.skip(dab.grey.size());
    } else if (compression == 1) {
        // The byte count of each row, then the rows in PackBits.
        std::vector<uint16_t> counts(static_cast<std::size_t>(height));
        for (uint16_t& count : counts) count = in.u16();
        if (in.bad()) {
            error = "a dab's row counts are cut short";
            return false;
        }
        // Each row is unpacked from its own stated byte count. UnpackBits gets local pointers, so
        // the cursor does not move with them; skip(count) alone decides where the next row starts.
        for (int64_t row = 0; row < height; ++row) {
            const std::size_t count = counts[std::size_t(row)];
            if (count > in.left()) {
                error = "a dab's rows are cut short";
                return false;
            }
            char* source = reinterpret_cast<char*>(const_cast<uint8_t*>(in.here()));
            char* target = reinterpret_cast<char*>(dab.grey.data() + row * width);
            if (!Platform::rle::UnpackBits(&source, long(count), &target, short(width))) {
                error = "a dab's row " + std::to_string(row) + " does not unpack";
                return false;
            }
            in.skip(count);
        }
    } else {
        error = "a dab has the unknown compression " + std::to_string(compression);
        return false;
    }
    dabs.push_back(std::move(dab));
    return true;
}

// Walks the list by the size each brush states. A type other than 2 adds nothing and is passed by
// the seek to `next`. The picture of a type 2 brush gets its own cursor ending at `next`, so its
// rows cannot run into the following brush. A brush count that cannot be read is 0, which skips
// the loop and ends in the error after it.
bool ReadAbrVersion1Or2(AbrCursor& in, uint16_t version, std::vector<AbrDab>& dabs, std::string& error) {
    const uint16_t count = in.u16();
    for (uint16_t i = 0; i < count && !in.bad(); ++i) {
        const uint16_t type = in.u16();
        const uint32_t size = in.u32();
        if (in.bad() || size > in.left()) {
            error = "brush " + std::to_string(i + 1) + " is cut short";
            return false;
        }
        const std::size_t next = in.at() + size;
        if (type == 2) {
            in.skip(4); // misc
            in.skip(2); // spacing
            if (version == 2) {
                const uint32_t characters = in.u32();
                // Compared with half of what is left, so the doubling below stays within the bytes
                // there are; a character takes two bytes.
                if (characters > in.left() / 2) {
                    error = "brush " + std::to_string(i + 1) + " has a name longer than the file";
                    return false;
                }
                in.skip(std::size_t(characters) * 2);
            }
            in.skip(1); // anti-aliasing
            in.skip(8); // the bounds as 16-bit numbers, repeated below as 32-bit ones
            // A brush's fields before its picture must lie within the size it states.
            if (in.bad() || in.at() > next) {
                error = "brush " + std::to_string(i + 1) + " is cut short";
                return false;
            }
            AbrCursor picture(in.here(), next - in.at());
            if (!ReadAbrPicture(picture, dabs, error)) {
                if (error.empty()) error = "brush " + std::to_string(i + 1) + " is cut short";
                return false;
            }
        }
        in.seek(next);
    }
    if (in.bad()) {
        error = "the brush list is cut short";
        return false;
    }
    return true;
}

// Goes from section to section, each with a 12-byte header of signature, key and size. The loop
// ends without an error when fewer than 12 bytes are left.
bool ReadAbrVersion6(AbrCursor& in, uint16_t subversion, std::vector<AbrDab>& dabs, std::string& error) {
    if (subversion != 1 && subversion != 2) {
        error = "the sub-version " + std::to_string(subversion) + " is not read";
        return false;
    }
    while (in.left() >= 12) {
        char signature[4], key[4];
        for (char& c : signature) c = char(in.u8());
        for (char& c : key) c = char(in.u8());
        const uint32_t size = in.u32();
        if (std::memcmp(signature, "8BIM", 4) != 0 || size > in.left()) {
            error = "a section of the file is damaged";
            return false;
        }
        const std::size_t end = in.at() + size;
        if (std::memcmp(key, "samp", 4) == 0) {
            while (in.at() + 4 <= end) {
                const uint32_t brushSize = in.u32();
                // Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8. The next dab starts
                // after the padding, while the cursor of this dab covers only its brushSize bytes.
                const std::size_t padded = (std::size_t(brushSize) + 3) & ~std::size_t(3);
                if (padded > end - in.at()) {
                    error = "a sampled dab is cut short";
                    return false;
                }
                const std::size_t next = in.at() + padded;
                AbrCursor brush(in.here(), brushSize);
                brush.skip(subversion == 1 ? 47 : 301); // the dab's identifier and its options
                if (brush.bad() || !ReadAbrPicture(brush, dabs, error)) {
                    if (error.empty()) error = "a sampled dab is cut short";
                    return false;
                }
                in.seek(next);
            }
        }
        // Passes a section with another key, and up to 3 bytes left over at the end of "samp".
        in.seek(end);
    }
    return true;
}

} // namespace

// `dabs` is emptied at the start and again on failure, so a caller never gets the dabs read before
// a damaged one. `error` is written only on failure.
bool ReadAbrDabs(const uint8_t* data, std::size_t size, std::vector<AbrDab>& dabs, std::string& error) {
    dabs.clear();
    AbrCursor in(data, size);
    const uint16_t version = in.u16();
    const uint16_t second = in.u16();
    if (in.bad()) {
        error = "the file is too short for a brush file";
        return false;
    }
    bool read = false;
    if (version == 1 || version == 2) {
        // Here the second number is the brush count, which ReadAbrVersion1Or2 reads itself, so a
        // new cursor starts right after the version. For versions 6 to 10 the same number is the
        // sub-version.
        AbrCursor list(data, size);
        list.skip(2);
        read = ReadAbrVersion1Or2(list, version, dabs, error);
    } else if (version >= 6 && version <= 10) {
        read = ReadAbrVersion6(in, second, dabs, error);
    } else {
        error = "the brush file version " + std::to_string(version) + " is not read";
    }
    if (!read) dabs.clear();
    return read;
}

} // namespace Zantiq::Orvella::BrushLib
