#include "canvasedit/clipboard_import.h"

#include <algorithm>

#include "formats/file_types.h"
#include "formats/foreign_files.h"
#include "picture/memory_info.h"
#include "picture/picture_create.h"

namespace canvasedit {

namespace Formats = Zantiq::Orvella::Formats;

namespace {

struct FlavourType {
    PasteboardFlavour flavour;
    Formats::FileType type;
};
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
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return digits;
}

} // namespace

uint64_t clipboard_picture_bytes(uint64_t width, uint64_t height, uint64_t encodedBytes) {
    // Callers pass sizes the readers bounded (below 2^24 a side), so nothing
    // here overflows.
    return width * height * 8 + encodedBytes;
}

bool decode_clipboard_picture(const std::vector<uint8_t>& bytes, PasteboardFlavour flavour,
                              const ClipboardPictureLimits& limits, Formats::PictureDescription& picture,
                              std::string& error) {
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
    const size_t tail = std::min<size_t>(bytes.size(), 26);
    const Formats::FileType shown =
        Formats::SniffType(bytes.data(), bytes.size(), bytes.data() + bytes.size() - tail, tail);
    if (shown != type) {
        error = std::string("the clipboard's ") + name + " data is not a " + name + " picture";
        return false;
    }

    const uint64_t budget = limits.memoryBudget != 0 ? limits.memoryBudget : memory_budget();
    std::string refusal;
    Formats::ReadLimits read;
    // The sides and pixels are judged below on the header's own numbers; the
    // readers' side limit only keeps the products within 64 bits.
    read.maxSide = 1u << 24;
    read.maxBytes = ~uint64_t(0) >> 2;
    read.makeRoom = [&](uint64_t width, uint64_t height, uint64_t) {
        const std::string size = with_commas(width) + " x " + with_commas(height);
        if (width > limits.maxSide || height > limits.maxSide) {
            refusal = "the picture on the clipboard is " + size + " pixels, larger than a picture can be (" +
                      with_commas(limits.maxSide) + " pixels a side)";
            return false;
        }
        if (width * height > limits.maxPixels) {
            refusal = "the picture on the clipboard is " + size + " pixels, more than " +
                      with_commas(limits.maxPixels) + " pixels";
            return false;
        }
        const uint64_t needed = clipboard_picture_bytes(width, height, bytes.size());
        if (needed > budget) {
            refusal = "the picture on the clipboard (" + size +
                      " pixels) is too large for the memory the program may use (it needs " +
                      std::to_string(needed >> 20) + " MB of " + std::to_string(budget >> 20) + " MB)";
            return false;
        }
        return true;
    };
    Formats::ReadResult result = Formats::ReadPicture(bytes.data(), bytes.size(), type, read);
    if (!result.ok) {
        error = !refusal.empty() ? refusal : "the clipboard's " + std::string(name) + " picture cannot be read: " + result.error;
        return false;
    }
    if (result.picture.width == 0 || result.picture.height == 0 ||
        result.picture.rgba.size() != uint64_t(result.picture.width) * result.picture.height * 4) {
        error = std::string("the clipboard's ") + name + " picture cannot be read: it holds no pixels";
        return false;
    }
    picture = std::move(result.picture);
    picture.layers.clear();
    return true;
}

bool decode_clipboard_picture(const std::vector<uint8_t>& bytes, PasteboardFlavour flavour,
                              Formats::PictureDescription& picture, std::string& error) {
    ClipboardPictureLimits limits;
    limits.maxSide = uint32_t(kMaxDocumentSide);
    return decode_clipboard_picture(bytes, flavour, limits, picture, error);
}

} // namespace canvasedit
