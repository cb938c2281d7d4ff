/*
 * Turns the encoded bytes of one clipboard flavour into a decoded RGBA picture, or into a sentence
 * saying why it was refused. The bytes must first sniff as the type the flavour promises; only
 * then does the size reader for that format look into the header. The declared size is held
 * against the side, pixel and memory limits before the decoder runs, and the decoder calls the
 * same check again with the size it finds itself.
 */
#include "canvasedit/clipboard_import.h"

#include <algorithm>
#include <cstring>

#include "formats/file_types.h"
#include "formats/foreign_files.h"
#include "picture/memory_info.h"
#include "picture/picture_create.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace Formats = Zantiq::Orvella::Formats;

namespace {

struct FlavourType {
    PasteboardFlavour flavour;
    Formats::FileType type;
};
// A flavour without a row here maps to FileType::None, which the decoder refuses before it looks
// at the bytes.
constexpr FlavourType kPictureFlavours[] = {
    {PasteboardFlavour::png, Formats::FileType::PNG},
    {PasteboardFlavour::tiff, Formats::FileType::TIFF},
    {PasteboardFlavour::jpeg, Formats::FileType::JPEG},
    {PasteboardFlavour::bmp, Formats::FileType::BMP},
};

Formats::FileType type_of(PasteboardFlavour flavour) {
    for (const FlavourType& entry : kPictureFlavours)
        if (entry.flavour == flavour) return entry.type;
    return Formats::FileType::None;
}

std::string with_commas(uint64_t n) {
    std::string digits = std::to_string(n);
    // Works from the right, so an insertion never shifts a position still to come: 1234567 becomes
    // 1234,567 at 4, then 1,234,567 at 1. Stopping at 0 keeps a comma from leading a number such
    // as 123456.
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(digits.begin() + at, ',');
    return digits;
}

// The size a picture's header declares, read before anything is decoded, in
// full: other applications' pictures may be wider than 16 bits hold.
struct DeclaredSize {
    // Width and height mean nothing while this is false. A found size may still be zero or
    // negative; size_allowed refuses those.
    bool found = false;
    int64_t width = 0;
    int64_t height = 0;
};

// These four read without a bounds check, so the caller must have tested the length first.
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t le32(const uint8_t* p) { return le16(p + 2) << 16 | le16(p); }

DeclaredSize png_size(const std::vector<uint8_t>& b) {
    // Signature, then the header chunk: length, "IHDR", width, height.
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return {};
    return {true, int64_t(be32(b.data() + 16)), int64_t(be32(b.data() + 20))};
}

DeclaredSize bmp_size(const std::vector<uint8_t>& b) {
    if (b.size() < 18) return {};
    const uint32_t header = le32(b.data() + 14);
    // The 12-byte header stores its sides as unsigned 16-bit numbers at 18 and 20; the longer ones
    // use signed 32-bit numbers at 18 and 22.
    if (header == 12) {
        if (b.size() < 22) return {};
        return {true, int64_t(le16(b.data() + 18)), int64_t(le16(b.data() + 20))};
    }
    if (b.size() < 26) return {};
    // Read as signed 32 bits and then widened, so negating even the lowest height below cannot
    // overflow. A negative width stays negative and is refused later.
    const int64_t width = int32_t(le32(b.data() + 18));
    const int64_t height = int32_t(le32(b.data() + 22));
    // A negative height is stored top row first.
    return {true, width, height < 0 ? -height : height};
}

DeclaredSize jpeg_size(const std::vector<uint8_t>& b) {
    // The markers after the start of image, each segment skipped by its
    // length, until a frame header.
    size_t at = 2;
    while (at + 1 < b.size()) {
        if (b[at] != 0xFF) return {};
        const uint8_t marker = b[at + 1];
        // A marker may be preceded by any number of 0xFF fill bytes; stepping by one keeps the
        // last of them as the marker's prefix.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // These markers stand alone: no length follows, so reading one would take the next
        // marker's bytes for it.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        // The end of the image or the start of its scan data before any frame header means that no
        // size was declared.
        if (marker == 0xD9 || marker == 0xDA || at + 4 > b.size()) return {};
        const size_t length = be16(b.data() + at + 2);
        // C4, C8 and CC lie inside the frame header range but are not frame headers, so they are
        // skipped like other segments.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Marker, length and a precision byte come first, then height at 5 and width at 7,
            // nine bytes in all.
            if (at + 9 > b.size()) return {};
            return {true, int64_t(be16(b.data() + at + 7)), int64_t(be16(b.data() + at + 5))};
        }
        // The length counts its own two bytes but not the marker. With a segment at 2 and a length
        // of 16, the next marker is at 20.
        if (length < 2) return {};
        at += 2 + length;
    }
    return {};
}

DeclaredSize tiff_size(const std::vector<uint8_t>& b) {
    if (b.size() < 8) return {};
    const bool little = b[0] == 'I';
    auto u16 = [&](size_t at) { return little ? le16(b.data() + at) : be16(b.data() + at); };
    auto u32 = [&](size_t at) { return little ? le32(b.data() + at) : be32(b.data() + at); };
    // The first directory: its entries are 12 bytes (tag, type, count, value).
    const uint64_t directory = u32(4);
    // Offsets are kept in 64 bits, so one near 2^32 cannot wrap round and pass this test.
    if (directory + 2 > b.size()) return {};
    const uint64_t entries = u16(size_t(directory));
    DeclaredSize size;
    bool width = false, height = false;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t entry = directory + 2 + i * 12;
        if (entry + 12 > b.size()) return {};
        const uint32_t tag = u16(size_t(entry));
        // Tags 256 and 257 are the image's width and height; other entries are passed over
        // whatever their type.
        if (tag != 256 && tag != 257) continue;
        const uint32_t type = u16(size_t(entry) + 2);
        int64_t value;
        // Type 3 is a 16-bit value and type 4 a 32-bit one. A short sits in the first two bytes of
        // the value field in either byte order, so both are read at 8.
        if (type == 3)
            value = u16(size_t(entry) + 8);
        else if (type == 4)
            value = u32(size_t(entry) + 8);
        else
            return {};
        (tag == 256 ? size.width : size.height) = value;
        (tag == 256 ? width : height) = true;
    }
    size.found = width && height;
    return size;
}

DeclaredSize declared_size(const std::vector<uint8_t>& bytes, Formats::FileType type) {
    switch (type) {
        case Formats::FileType::PNG: return png_size(bytes);
        case Formats::FileType::BMP: return bmp_size(bytes);
        case Formats::FileType::JPEG: return jpeg_size(bytes);
        case Formats::FileType::TIFF: return tiff_size(bytes);
        default: return {};
    }
}

// Whether a picture of this size may become the clip; else why not.
bool size_allowed(int64_t width, int64_t height, uint64_t encodedBytes, const ClipboardPictureLimits& limits,
                  uint64_t budget, std::string& refusal) {
    const std::string size = with_commas(uint64_t(std::max<int64_t>(width, 0))) + " x " +
                             with_commas(uint64_t(std::max<int64_t>(height, 0))) + " pixels";
    // Must come before the conversions to unsigned below, where a negative side would turn into a
    // huge one.
    if (width < 1 || height < 1) {
        refusal = "the picture on the clipboard is empty (" + size + ")";
        return false;
    }
    if (width > int64_t(limits.maxSide) || height > int64_t(limits.maxSide)) {
        refusal = "the picture on the clipboard is " + size + ", larger than a picture can be (" +
                  with_commas(limits.maxSide) + " pixels a side)";
        return false;
    }
    // Both sides are at most 2^32 here.
    if (uint64_t(width) * uint64_t(height) > limits.maxPixels) {
        refusal = "the picture on the clipboard is " + size + ", more than " + with_commas(limits.maxPixels) +
                  " pixels";
        return false;
    }
    const uint64_t needed = clipboard_picture_bytes(uint64_t(width), uint64_t(height), encodedBytes);
    if (needed > budget) {
        refusal = "the picture on the clipboard (" + size +
                  ") is too large for the memory the program may use (it needs " + std::to_string(needed >> 20) +
                  " MB of " + std::to_string(budget >> 20) + " MB)";
        return false;
    }
    return true;
}

} // namespace

// The memory a picture is judged to need: 4000 x 3000 pixels from 2,000,000 encoded bytes count as
// 96,000,000 + 2,000,000 = 98,000,000 bytes.
uint64_t clipboard_picture_bytes(uint64_t width, uint64_t height, uint64_t encodedBytes) {
    // Callers pass sizes the readers bounded (below 2^24 a side), so nothing
    // here overflows.
    return width * height * 8 + encodedBytes;
}

bool decode_clipboard_picture(const std::vector<uint8_t>& bytes, PasteboardFlavour flavour,
                              const ClipboardPictureLimits& limits, Formats::PictureDescription& picture,
                              std::string& error) {
    // Both outputs are reset first, so after a failure the picture is empty and the error belongs
    // to this call.
    picture = {};
    error.clear();
    const Formats::FileType type = type_of(flavour);
    if (type == Formats::FileType::None) {
        error = "the clipboard's text is not a picture";
        return false;
    }
    const char* name = Formats::NameOf(type);
    if (bytes.empty()) {
        error = std::string("the clipboard's ") + name + " data is empty";
        return false;
    }
    // Data shorter than 26 bytes is its own tail, which keeps the pointer below from starting
    // before the buffer.
    const size_t tail = std::min<size_t>(bytes.size(), 26);
    const Formats::FileType shown =
        Formats::SniffType(bytes.data(), bytes.size(), bytes.data() + bytes.size() - tail, tail);
    if (shown != type) {
        error = std::string("the clipboard's ") + name + " data is not a " + name + " picture";
        return false;
    }

    // A budget of zero in the limits means the program's own memory budget.
    const uint64_t budget = limits.memoryBudget != 0 ? limits.memoryBudget : Picture::memory_budget();
    const DeclaredSize declared = declared_size(bytes, type);
    if (!declared.found) {
        error = std::string("the clipboard's ") + name + " picture cannot be read: its header is truncated or damaged";
        return false;
    }
    if (!size_allowed(declared.width, declared.height, bytes.size(), limits, budget, error)) return false;

    // Filled only when the size check turns the decoder's size down; that sentence is then
    // preferred to the reader's own error.
    std::string refusal;
    Formats::ReadLimits read;
    // The size was judged above on the header's own numbers; the reader judges
    // the size it decodes again, so a header it reads otherwise changes nothing.
    read.maxSide = 1u << 24;
    // High enough to leave the decision on memory to makeRoom, which counts the encoded bytes too.
    read.maxBytes = ~uint64_t(0) >> 2;
    read.makeRoom = [&](uint64_t width, uint64_t height, uint64_t) {
        return size_allowed(int64_t(width), int64_t(height), bytes.size(), limits, budget, refusal);
    };
    Formats::ReadResult result = Formats::ReadPicture(bytes.data(), bytes.size(), type, read);
    if (!result.ok) {
        error = !refusal.empty() ? refusal : "the clipboard's " + std::string(name) + " picture cannot be read: " + result.error;
        return false;
    }
    // Code that walks the rows relies on exactly four bytes a pixel; the product is taken in 64
    // bits so that it cannot wrap.
    if (result.picture.width == 0 || result.picture.height == 0 ||
        result.picture.rgba.size() != uint64_t(result.picture.width) * result.picture.height * 4) {
        error = std::string("the clipboard's ") + name + " picture cannot be read: it holds no pixels";
        return false;
    }
    picture = std::move(result.picture);
    // The clip is built from the flat pixels alone, so separate layers are not handed on.
    picture.layers.clear();
    return true;
}

// Sets the side limit to the largest document side, so an accepted picture fits a layer; the other
// limits keep their defaults.
bool decode_clipboard_picture(const std::vector<uint8_t>& bytes, PasteboardFlavour flavour,
                              Formats::PictureDescription& picture, std::string& error) {
    ClipboardPictureLimits limits;
    limits.maxSide = uint32_t(Picture::kMaxDocumentSide);
    return decode_clipboard_picture(bytes, flavour, limits, picture, error);
}

} // namespace Zantiq::Orvella::CanvasEdit
