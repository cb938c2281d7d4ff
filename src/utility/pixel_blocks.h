// Rectangular pixel arrays of the drawing core: the descriptor every block
// shares, and the mask (8-bit), picture (32-bit CPixel) and 16-bit picture
// blocks that own their memory or view memory owned elsewhere.
#pragma once

#include "utility/pixel.h"
#include "utility/rects.h"

#include <cstddef>
#include <cstdint>

namespace Zantiq::Orvella::Utility {

// Describes a rectangular pixel array. Code that views memory of its own
// fills these fields by hand, keeping the relations noted here.
struct TKvoPixelBucket {
    void* pixels;             // lowest-addressed byte of the rows
    int32_t rowBytes;         // start of one row to the next in memory; positive
    int32_t width;            // pixels per row
    int32_t height;           // rows, non-negative
    uint32_t bitsPerPixel;    // 8, 32 or 16
    uint32_t depth;           // = bitsPerPixel; 0 makes every row alias row 0
    int32_t bytesPerPixel;    // 1, 4 or 2
    uint8_t topDown;          // 1: top row first in memory; 0: bottom row first
    int32_t rowSlack;         // rowBytes - rowContentBytes
    int32_t rowContentBytes;  // bytesPerPixel x width
    int32_t rowStep;          // row to the row below: +rowBytes, -rowBytes or 0
    int32_t rowSkip;          // rowStep - rowContentBytes
    uint32_t reserved;
    uint8_t valid;            // 1 when the fields describe usable memory
    uint64_t reserved64;      // carried over from a wrapped descriptor
};

// The construction, viewing, copying and tiled fetches the three block
// classes share. Block is the derived class, Element its pixel type.
template <class Block, class Element, unsigned kBitsPerPixel>
class CPixelBlock : public TKvoPixelBucket {
public:
    using element_type = Element;

    uint8_t ownsPixels; // 1 when the block frees its memory on destruction

    // An empty block: not valid, no pixels, every size 0.
    CPixelBlock();
    // An owning block covering the rectangle; not valid when no memory is
    // obtained (or the width is negative or the size too large).
    explicit CPixelBlock(CRect* rect);
    // A view of a descriptor's memory; empty for a null or invalid descriptor.
    explicit CPixelBlock(TKvoPixelBucket* descriptor);
    ~CPixelBlock();

    CPixelBlock(const CPixelBlock&) = delete;
    CPixelBlock& operator=(const CPixelBlock&) = delete;

    // Makes out a view of the part of this block under area, where
    // blockBounds is the rectangle this block covers. An area outside the
    // block leaves out not valid.
    void SubSlice(CRect* blockBounds, CRect* area, Block* out);
    // True when both blocks have the same row step and their memory spans meet.
    bool Overlap(Block* other);
    // Copies this block's pixels to the destination's top-left corner, safely
    // when the two share memory.
    void Copy(Block* destination);
    // count elements of row `row` of the block tiled endlessly, from `column`.
    void PatternFetch(short row, short column, short count, Element* out);

    // Start of row r (row 0 is the top row), walking by rowStep.
    Element* Row(int r) const {
        auto* base = static_cast<unsigned char*>(pixels);
        const ptrdiff_t first = topDown ? 0 : ptrdiff_t(1 - height) * rowStep;
        return reinterpret_cast<Element*>(base + first + ptrdiff_t(r) * rowStep);
    }

protected:
    // The tiled fetch with every other tile mirrored, both ways.
    void MirrorFetch(short row, short column, short count, Element* out);

private:
    void Clear();
    // Recomputes the derived row fields from rowBytes, width, depth, topDown.
    void DeriveRowFields();
};

class CPicture;

// 8-bit mask values: 0 no coverage, 255 full coverage.
class CMask8 : public CPixelBlock<CMask8, unsigned char, 8> {
public:
    using CPixelBlock::CPixelBlock;

    // Sets every value of the mask.
    void Fill(unsigned char value);
    // Composites colour through the mask into the picture.
    void Composite(CPicture* picture, CPixel colour, short method, int opacity);
    // Composites colour through the mask under what the picture holds; method unused.
    void FrontToBackComposite(CPicture* picture, CPixel colour, short method, int opacity);
    // Unites the other mask's coverage into this one (over the other's size).
    void UnionProc(CMask8* other);
    // Writes 255 minus each mask value into the picture's mask bytes.
    void InsertAlpha(CPicture* picture);

    // Sampling (block coordinates, (0, 0) the top-left value); 0 outside the mask.
    // The value at (x, y).
    unsigned char GetMPixelDirect(short x, short y);
    // The value at (floor x, floor y).
    unsigned char GetMPixel(float x, float y);
    // Bilinear value between the four neighbours, the last column and row repeated.
    unsigned char GetMPixelInterpolated(float x, float y);

    // Defocus and motion blur. Sizes are 16.16 pixel counts, angles 16.16 radians.
    // Border in pixels a defocus of radius needs around the content.
    static int DefocusSidebearing(int radius);
    // Borders a motion blur needs left and right, and above and below.
    static void MotionBlurSidebearing(int length, int angle, short* horizontal, short* vertical);
    // Defocuses the mask in place; unchanged when no scratch memory is obtained.
    void Defocus(int radius);
    // One [1 2 1] / 4 pass with taps step apart: vertically into scratch (at least this
    // mask's size), then horizontally back.
    void DefocusConvolution(CMask8* scratch, short step);
    // The same pass, its result mixed into the mask by fraction / 65536.
    void InterpolatedDefocusConvolution(CMask8* scratch, short step, int fraction);
    // Motion-blurs the mask in place. An owning, tightly packed, top-down mask may come
    // back with a different buffer of the same size; others keep their memory.
    void MotionBlur(int length, int angle);
    // One directional pass from this mask into destination (at least this mask's size).
    void MotionBlurConvolution(CMask8* destination, short step, int angle);
    // The same pass mixed into destination by fraction / 65536.
    void InterpolatedMotionBlurConvolution(CMask8* destination, short step, int angle, int fraction);
    // Sum (0-510) of the bilinear samples at (x + dx, y + dy) and (x - dx, y - dy), dx and
    // dy in 16.16; what lies outside the mask reads 0.
    int GetSymmetricSumInterpolated(short x, short y, int dx, int dy);
};

// 32-bit CPixel words; the mask byte is a transparency (0 opaque).
class CPicture : public CPixelBlock<CPicture, CPixel, 32> {
public:
    using CPixelBlock::CPixelBlock;

    void MirrorPatternFetch(short row, short column, short count, CPixel* out) {
        MirrorFetch(row, column, count, out);
    }

    // Sets every pixel.
    void Fill(CPixel pixel);
    // Inverts the colour bytes, keeping the mask bytes.
    void Invert();
    // Sets every mask byte to the low 8 bits of value.
    void FillMask(short value);
    // Mixes colour into every pixel; the mask bytes become colour's.
    void Overlay(CPixel colour, int opacity);
    // Composites colour under every pixel.
    void FrontToBackOverlay(CPixel colour, int opacity);

    // Scan-kernel composites of this picture (or a colour through its mask
    // bytes) into destination, row by row over this picture's size.
    void Composite8(CMask8* mask, CPicture* destination, short method, int opacity);
    void Composite32(CPicture* destination, short method, int opacity);
    void Composite32FlatColor(CPicture* destination, short method, int opacity, CPixel colour);
    void FrontToBackComposite8(CMask8* mask, CPicture* destination, short method, int opacity);
    void FrontToBackComposite32(CPicture* destination, short method, int opacity);

    // Lays source over this picture through mask (this picture's size).
    void CollapseProc(CPicture* source, CMask8* mask, int opacity);
    // Lays colour over this picture through mask (the mask's size).
    void CollapseShadow(CMask8* mask, int opacity, CPixel colour);
    // Writes each pixel's coverage (255 - mask byte) into mask.
    void ExtractMask(CMask8* mask);

    // The gradient curve: 0 linear, 1 smooth step, 2 ease-in, 3 ease-out.
    static double InterpolationFunction(short curve, double t);
    // Overlays colour with an opacity ramp from start to end over the picture.
    void OverlayGradation(CPixel colour, short direction, double start, double end, short curve);
    // The same ramp spanning gradient, drawn where this picture (covering area) lies.
    void OverlayGradation(CPixel colour, short direction, double start, double end, short curve,
                          CRect& area, CRect& gradient);

    // Sampling (block coordinates). The direct and fixed-point readers take positions
    // outside the picture to its nearest edge pixel; the float interpolating reader wraps
    // them around, as it does its neighbours. An empty picture reads 0.
    // The word at (x, y).
    CPixel GetPixelDirect(short x, short y);
    // The word at (floor x, floor y).
    CPixel GetPixel(float x, float y);
    // Bilinear word with 15-bit weights; the neighbours wrap around the edges.
    CPixel GetPixelInterpolated(float x, float y);
    // Bilinear word with 8-bit weights from a 16.16 point; edges repeated.
    CPixel GetPixelInterpolated(CFixedPoint2& point);
    // Bilinear word with quarter-pixel weights (every byte at most 252 unless the four
    // neighbours are equal); edges repeated.
    CPixel QuickGetPixelInterpolated(CFixedPoint2& point);

    // Defocus and motion blur, as for CMask8; beyond the edge counts as transparent black.
    static int DefocusSidebearing(int radius);
    static void MotionBlurSidebearing(int length, int angle, short* horizontal, short* vertical);
    void Defocus(int radius);
    void DefocusConvolution(CPicture* scratch, short step);
    void InterpolatedDefocusConvolution(CPicture* scratch, short step, int fraction);
    void MotionBlur(int length, int angle);
    void MotionBlurConvolution(CPicture* destination, short step, int angle);
    void InterpolatedMotionBlurConvolution(CPicture* destination, short step, int angle, int fraction);
    // Average word of the bilinear samples at (x + dx, y + dy) and (x - dx, y - dy).
    CPixel GetSymmetricSumInterpolated(short x, short y, int dx, int dy);
};

// 16-bit Pixel16 words: three 5-bit channels and a presence flag.
class CPicture16 : public CPixelBlock<CPicture16, Pixel16, 16> {
public:
    using CPixelBlock::CPixelBlock;

    void MirrorPatternFetch(short row, short column, short count, Pixel16* out) {
        MirrorFetch(row, column, count, out);
    }

    // Stores the word in every pixel.
    void Fill(Pixel16 pixel);
    // Sets every presence flag to bit 0 of value, keeping the colour fields.
    void FillMask(short value);
    // Mixes colour's fields into every pixel; the flags become colour's.
    void Overlay(Pixel16 colour, int opacity);

    // 16-bit kernel composites into destination, row by row over this picture's size:
    // this picture through mask, this picture where its flags are set, and colour where
    // this picture's flags are set.
    void Composite8(CMask8* mask, CPicture16* destination, short method, int opacity);
    void Composite16(CPicture16* destination, short method, int opacity);
    void Composite16FlatColor(CPicture16* destination, short method, int opacity, Pixel16 colour);

    // Lays source over this picture through mask (this picture's size).
    void CollapseProc(CPicture16* source, CMask8* mask, int opacity);
    // Lays colour over this picture through mask (the mask's size).
    void CollapseShadow(CMask8* mask, int opacity, Pixel16 colour);
    // Writes 255 where a pixel is present and 0 where it is not into mask.
    void ExtractMask(CMask8* mask);

    // The gradient curve of CPicture.
    static double InterpolationFunction(short curve, double t);
    // Gradient overlays of CPicture on the 5-bit fields; the flags are kept.
    void OverlayGradation(Pixel16 colour, short direction, double start, double end, short curve);
    void OverlayGradation(Pixel16 colour, short direction, double start, double end, short curve,
                          CRect& area, CRect& gradient);

    // Sampling, as for CPicture on the presence flag and the three fields.
    Pixel16 GetPixelDirect(short x, short y);
    Pixel16 GetPixel(float x, float y);
    Pixel16 GetPixelInterpolated(float x, float y);

    // Defocus and motion blur, as for CMask8; beyond the edge counts as absent black.
    static int DefocusSidebearing(int radius);
    static void MotionBlurSidebearing(int length, int angle, short* horizontal, short* vertical);
    void Defocus(int radius);
    void DefocusConvolution(CPicture16* scratch, short step);
    void InterpolatedDefocusConvolution(CPicture16* scratch, short step, int fraction);
    void MotionBlur(int length, int angle);
    void MotionBlurConvolution(CPicture16* destination, short step, int angle);
    void InterpolatedMotionBlurConvolution(CPicture16* destination, short step, int angle, int fraction);
    // Average word of the bilinear samples at (x + dx, y + dy) and (x - dx, y - dy).
    Pixel16 GetSymmetricSumInterpolated(short x, short y, int dx, int dy);
};

extern template class CPixelBlock<CMask8, unsigned char, 8>;
extern template class CPixelBlock<CPicture, CPixel, 32>;
extern template class CPixelBlock<CPicture16, Pixel16, 16>;

} // namespace Zantiq::Orvella::Utility
