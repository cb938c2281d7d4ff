// An outline font at the service of the fixed-point kernel: the platform font
// traces each glyph once into nested contours in em units, kept per character
// with its advance, bounds and area; kerning between pairs; and drawing a glyph
// at a pen position from an 8-bit bitmap cached per scale and sub-pixel phase,
// or straight through the scan converter for the large character sets.
#pragma once

#include <cstdint>

#include "platform/core/pixel_word.h"
#include "shapekernel/kept_glyph_traces.h"
#include "shapekernel/kernel_queue.h"
#include "utility/fixed_vector.h"
#include "utility/pixel_blocks.h"
#include "utility/rects.h"

class TKvoFont;

namespace Zantiq::Orvella::ShapeKernel {

class CFont;
class CFontList;
class CScanConverterBase;
struct CachedGlyphBitmap;

// The advance of a glyph (after two leading values loading sets to 0), 16.16 em units.
struct TCharacterMetrics {
    int32_t values[4] = {0, 0, 0, 0};
    int32_t AdvanceX() const { return values[2]; }
    int32_t AdvanceY() const { return values[3]; }
};

// The glyph bitmaps of one drawing scale, one slot per sub-pixel phase.
class CScaledBitmapCache : public CQueue {
public:
    explicit CScaledBitmapCache(int32_t scale_) : scale(scale_) {}
    int32_t scale;
    CachedGlyphBitmap* phase_slots[8] = {};
};

// One character of a font: its outline and measures once loaded, and its bitmap caches.
struct CCharCacheElement {
    CFont* font = nullptr;
    bool loaded = false;
    CQueue shapes; // outer contours (CShape), each holding its nested contours
    TCharacterMetrics metrics;
    Utility::CBounds bounds;
    Utility::CBounds rep_bounds; // same centre and proportions as bounds, the glyph's area
    float area = 0.0f;
    CQueue scale_caches;

    CCharCacheElement() { Init(); }
    ~CCharCacheElement() { Term(); }
    void Init();
    // Traces the glyph once; always true.
    bool LoadOutline(unsigned short c, CFont* owner);
    // Frees the bitmaps, scale caches and contours; the measures stay.
    void Term();
    // Frees the bitmaps and the scale cache of one scale.
    void Release(int32_t scale);
    void Status(int& characters, int& caches, int& bitmaps, int& bytes) const;
};

// A cached glyph bitmap: 8-bit coverage of the glyph's whole-pixel rectangle
// relative to the pen's whole-pixel position, rows top to bottom.
struct CachedGlyphBitmap : CQueue {
    CScaledBitmapCache* owner = nullptr;
    int16_t phase = 0;
    int16_t capacity = 0; // data bytes, a multiple of 16
    Utility::CRect rect;
    unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
    int32_t Width() const { return rect.right - rect.left; }
    int32_t Height() const { return rect.bottom - rect.top; }
};

class CFont : public CQueue {
public:
    // Bitmaps kept per font before the oldest are reused or freed.
    static constexpr int kBitmapLimit = 1000;
    static constexpr int kTwoLevelBitmapLimit = 8000;
    // The largest bitmap kept: bigger glyphs are drawn through the scan converter.
    static constexpr int kLargestBitmap = 32752;

    CFont(TKvoFont* platform_font, CScanConverterBase* sc, CFontList* owner);
    ~CFont() override;

    // The loaded element of a character; null when memory runs out.
    CCharCacheElement* CharCacheElementPointer(unsigned short c);
    bool ReferenceCharacter(unsigned short c) { return CharCacheElementPointer(c) != nullptr; }
    // True when the glyph has no contour or cannot be loaded.
    bool EmptyCharacter(unsigned short c);
    CQueue* BeginUsingShapes(unsigned short c);
    void EndUsingShapes(unsigned short) {}
    void GetMetrics(unsigned short c, TCharacterMetrics& out);
    void GetBounds(unsigned short c, Utility::CBounds& out);
    void GetRepBounds(unsigned short c, Utility::CBounds& out);
    float GetRepArea(unsigned short c);
    // The kerning of a pair in 16.16 em units; 0 for the large character sets.
    int32_t GetKerningOffset(unsigned short a, unsigned short b);

    // Draws the glyph at the pen (16.16 pixels) at scale (16.16 pixels per
    // em) and advances the pen by its advance.
    void CachedDrawCharacter(Utility::CPicture* picture, int c, int32_t scale, Utility::CFixedPoint2& pen, CPixel colour, int opacity,
                             short kind, Utility::CRect* clip);
    // The bitmap for the pen's sub-pixel phase, built when missing; pixel_x
    // receives the pen's whole-pixel x. Null for a glyph too large to keep.
    CachedGlyphBitmap* GetCharacterBitmap(unsigned short c, int32_t scale, Utility::CFixedPoint2& pen, short& pixel_x);
    CachedGlyphBitmap* BuildCachedBitmap(unsigned short c, int32_t scale, short phase, short shift);

    // Plain references; the last release of both kinds deletes the font.
    int AddRef();
    int Release();
    // References of one drawing scale.
    int AddRef(int32_t scale);
    int Release(int32_t scale);
    void Status(int& refs, int& scales, int& characters, int& caches, int& bitmaps, int& bytes) const;

    TKvoFont* PlatformFont() const { return platform_font_; }
    // The glyphs kept for the text layer's builds, as long as the font lives.
    DTGlyphTraces& TextTraces() { return text_traces_; }
    CFontList* Owner() const { return owner_; }
    bool TwoLevel() const { return two_level_; }
    int BitmapCount() const { return bitmap_count_; }
    // For tests: the large character sets' layout whatever the system language.
    void SetTwoLevelForTesting(bool two_level) { two_level_ = two_level; }

    // Unlinks a bitmap from the font's list and its owner's slot, and frees it.
    void FreeBitmap(CachedGlyphBitmap* bitmap);

private:
    struct SizeReference : CQueue {
        int32_t scale = 0;
        int32_t count = 0;
    };
    SizeReference* FindSize(int32_t scale) const;
    CCharCacheElement* Element(unsigned short c);
    template <class F>
    void ForEachElement(F&& f) const;
    void DeleteSelf();

    TKvoFont* platform_font_;
    CCharCacheElement* single_ = nullptr; // characters 0-255
    bool two_level_;
    CCharCacheElement** blocks_ = nullptr; // 256 blocks of 256, made on first use
    CFontList* owner_;
    CScanConverterBase* sc_;
    CQueue bitmaps_; // oldest first
    int bitmap_count_ = 0;
    int references_ = 0;
    CQueue sizes_;
    DTGlyphTraces text_traces_;
};

} // namespace Zantiq::Orvella::ShapeKernel
