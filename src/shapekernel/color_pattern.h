// What fills the letters of a text layer: one solid colour, or a block of
// pixels tiled from the pattern's origin or stretched over the text's
// rectangle; a view of it positioned on one destination row; its packed
// big-endian form stored in documents; and the named solid patterns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/classic/mac_types.h"
#include "platform/core/pixel_word.h"
#include "utility/rects.h"
#include "utility/utility_forward.h"

namespace Zantiq::Orvella::ShapeKernel {

class CColorPattern {
public:
    static constexpr int16_t kSolid = 0;
    static constexpr int16_t kTiled = 1; // any other mode stretches

    CColorPattern() = default;
    CColorPattern(unsigned char mask, unsigned char red, unsigned char green, unsigned char blue);
    ~CColorPattern();
    CColorPattern(const CColorPattern&) = delete;
    CColorPattern& operator=(const CColorPattern&) = delete;

    // A copy of the source's mode, colour, bounds and pixels (not its text
    // rectangle); when the pixels cannot be had, a solid pattern of the
    // source's colour and false.
    bool Clone(const CColorPattern& source);
    // The colour at pattern point (h, v); always a pixel of the block (or the
    // colour when the block is empty).
    void GetColor(short h, short v, CPixel& colour) const;
    // Releases the old pixels, sets the bounds and allocates the block.
    bool AllocPattern(short height, short width);
    bool AllocPattern(const Rect& bounds);
    // Centres a block that starts at the origin on it.
    void CenterBounds();
    void SetTextRect(const Utility::CRect& r) { text_rect = r; }
    void FreePattern();

    short Width() const { return short(bounds.right - bounds.left); }
    short Height() const { return short(bounds.bottom - bounds.top); }
    // Pixels in the block; 0 when an extent is not positive.
    int32_t PixelCount() const;

    // 5 bytes for a solid pattern, else 9 plus 4 per pixel.
    long GetPackedSize() const;
    void PackData(char*& out) const;
    // Reads one packed pattern from at most available bytes and moves in past
    // it. False with in unmoved when the bytes end before the pixels they
    // name (the pattern is unchanged) or the block cannot be allocated (the
    // pattern is left without pixels).
    bool UnpackData(const char*& in, size_t available);

    int16_t mode = kSolid;
    CPixel colour = 0;
    Rect bounds{0, 0, 0, 0};
    CPixel* pixels = nullptr; // Width() x Height(), row by row; owned
    Utility::CRect text_rect;

private:
    bool Allocate();
};

// A read-only view of a pattern on one destination row: position i of the
// row reads the pattern at (i + column offset, row).
class CColorPatternWithOffset {
public:
    explicit CColorPatternWithOffset(const CColorPattern& pattern) : pattern_(&pattern) {}
    void SetOffset(short column, short row) { column_ = column, row_ = row; }
    void SetOffset(const Utility::TKvoPixelBucket&, short column, short row) { SetOffset(column, row); }
    void GetColor(short i, CPixel& colour) const { pattern_->GetColor(short(i + column_), row_, colour); }

private:
    const CColorPattern* pattern_;
    int16_t column_ = 0;
    int16_t row_ = 0;
};

// The named solid patterns.
const CColorPattern& kSelectionDisplayColor();
const CColorPattern& kBlackColor();
const CColorPattern& kLightRed();
const CColorPattern& kDarkRed();
const CColorPattern& kLightGreen();
const CColorPattern& kDarkGreen();
const CColorPattern& kLightBlue();
const CColorPattern& kDarkBlue();
const CColorPattern& kPatBlack();
const CColorPattern& kPatWhite();
const CColorPattern& kPatRed();
const CColorPattern& kPatGreen();
const CColorPattern& kPatLightGray();

} // namespace Zantiq::Orvella::ShapeKernel
