// Pens, brushes and 8 x 8 patterns of the portable drawing layer, and the
// stock set every tool, overlay and ghost shares. Colours are 0xAARRGGBB
// words; a pen or brush is a solid colour or a repeating pattern. Objects
// are made only through the Create factories (owned by the caller) or taken
// from the stock functions (owned by the layer, never deleted by callers).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/registered.h"

namespace Zantiq::Neutral {

// The alternating drawn and skipped lengths of a stroke; empty is solid.
class CNDashStyle {
public:
    CNDashStyle() = default;
    CNDashStyle(const double* dashes, int count, int offset);
    CNDashStyle(const CNDashStyle&) = default;
    CNDashStyle& operator=(const CNDashStyle&) = default;

    bool IsSolid() const { return mDashes.empty(); }
    bool IsDashed() const { return !mDashes.empty(); }
    const std::vector<double>& Dashes() const { return mDashes; }
    int DashOffset() const { return mOffset; }

private:
    std::vector<double> mDashes;
    int32_t mOffset = 0;
};

// 64 colour words, row-major (index = row * 8 + column); not initialised.
class CNBrushPattern {
public:
    uint32_t words[64];

    void WipeTo(uint32_t colour);
    // Squares of n x n pixels, c0 at the top-left.
    void Checkered(uint32_t c0, uint32_t c1, int n);
    // Row i shows the byte rot(bits, phase + step * i), most significant bit
    // left-most: c1 where a bit is set, else c0.
    void Pattern(uint32_t c0, uint32_t c1, uint8_t bits, int phase, int step);
    // Rotates left by n modulo 8 (a negative n rotates right).
    static uint8_t rot(uint8_t byte, int n);
    // Ignored outside 0 ... 7.
    void Set(int x, int y, uint32_t colour);
    // Coordinates wrap, so picture coordinates may be passed.
    uint32_t Fetch(int x, int y) const { return words[(y & 7) * 8 + (x & 7)]; }
};

class CNBrush;

class CNPen {
public:
    CNPen(uint32_t colour, float width) : mColour(colour), mWidth(width) {}
    virtual void SetDashStyle(const CNDashStyle& style) { mDash = style; }
    virtual ~CNPen() = default;

    const CNDashStyle& GetDashStyle() const { return mDash; }
    uint32_t Colour() const { return mColour; }
    float Width() const { return mWidth; }

    // A solid pen of this colour and width.
    static CNPen* Create(uint32_t colour, float width);
    // A pen that strokes with the brush's colour or pattern (its colour word
    // is 0); null when the brush is null or not of this platform.
    static CNPen* Create(const CNBrush* brush, float width);

    // Stock pens, width 1, made on first use.
    static const CNPen* BlackPen();
    static const CNPen* WhitePen();
    static const CNPen* TransparentPen();
    static const CNPen* ZebraPen();
    static const CNPen* TightZebraPen();
    static const CNPen* Checkered1Pen();
    static const CNPen* Checkered2Pen();
    static const CNPen* Checkered4Pen();
    static const CNPen* OddPen();
    // Follow the shape preferences: ask again on every draw.
    static const CNPen* ShapeWingPen();
    static const CNPen* ShapePathPen();

protected:
    uint32_t mColour;
    float mWidth;
    CNDashStyle mDash;
};

class CNBrush {
public:
    explicit CNBrush(uint32_t colour) : mPattern(false), mColour(colour) {}
    explicit CNBrush(CNBrushPattern&) : mPattern(true), mColour(0) {}
    virtual ~CNBrush() = default;

    bool IsPattern() const { return mPattern; }
    uint32_t Colour() const { return mColour; }

    static CNBrush* Create(uint32_t colour);
    static CNBrush* Create(CNBrushPattern& pattern);

    static const CNBrush* BlackBrush();
    static const CNBrush* WhiteBrush();
    static const CNBrush* TransparentBrush();
    // Black at alpha 64: a translucent darkening.
    static const CNBrush* MidGrayBrush();
    static const CNBrush* ShapeControlPointSelectedBrush();
    static const CNBrush* ZebraBrush();
    static const CNBrush* TightZebraBrush();
    static const CNBrush* Checkered1Brush();
    static const CNBrush* Checkered2Brush();
    static const CNBrush* Checkered4Brush();
    static const CNBrush* OddBrush();

protected:
    bool mPattern;
    uint32_t mColour;
};

// What the stock objects read from other subsystems: the marquee animation
// phase (0 ... 7, read once when the zebra patterns are made) and the shape
// display colours as 24-bit RGB. Headless: phase 0 and fixed colours.
class INeutralDrawHost {
public:
    virtual ~INeutralDrawHost() = default;
    virtual int marqueePhase() { return 0; }
    virtual uint32_t shapeOutlinePathColour() { return 0x0000FF; }
    virtual uint32_t shapeSelectedAnchorColour() { return 0xFF0000; }
    virtual uint32_t shapeWingColour() { return 0x808080; }
};
using NeutralDrawHost = Registered<INeutralDrawHost>;

} // namespace Zantiq::Neutral
