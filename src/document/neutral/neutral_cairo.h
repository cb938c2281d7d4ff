// The drawing layer on Linux: pens, brushes, fonts, images and the drawing
// context over Cairo image surfaces, text through cairo-ft with fontconfig
// and FreeType. Cairo surfaces are top-down, so the context maps the layer's
// top-down coordinates directly (stroked geometry shifted to pixel centres).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "document/neutral/neutral_draw.h"

namespace Zantiq::Neutral {

// A straight-alpha colour word as Cairo's premultiplied ARGB32 word.
inline uint32_t CairoPremultiplied(uint32_t w) {
    const uint32_t a = w >> 24;
    if (a == 255) return w;
    if (a == 0) return 0;
    auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | ch((w >> 16) & 0xFF) << 16 | ch((w >> 8) & 0xFF) << 8 | ch(w & 0xFF);
}

// A pen whose colour is a Cairo source: a solid colour or a repeating 8 x 8
// pattern. Owns one reference to the source.
class CNPen_Cairo : public CNPen {
public:
    CNPen_Cairo(uint32_t colour, float width, cairo_pattern_t* source);
    ~CNPen_Cairo() override;
    cairo_pattern_t* Source() const { return mSource; }

private:
    cairo_pattern_t* mSource;
};

class CNBrush_Cairo : public CNBrush {
public:
    CNBrush_Cairo(uint32_t colour, cairo_pattern_t* source);
    CNBrush_Cairo(CNBrushPattern& pattern, cairo_pattern_t* source);
    ~CNBrush_Cairo() override;
    cairo_pattern_t* Source() const { return mSource; }

private:
    cairo_pattern_t* mSource;
};

// Owns one reference to the font face, which draws with a FreeType face of
// the platform's font registry: draw with it only while the registry is up
// (until the application shuts its fonts down).
class CNFont_Cairo : public CNFont {
public:
    CNFont_Cairo(const wchar_t* name, float size, bool bold, bool italic, cairo_font_face_t* face);
    ~CNFont_Cairo() override;
    cairo_font_face_t* Face() const { return mFace; }

private:
    cairo_font_face_t* mFace;
};

// A Cairo surface to draw into (not owned; null with the default
// constructor). Its size is that of the image surface.
class CNDrawingSurface_Cairo : public CNDrawingSurface {
public:
    CNDrawingSurface_Cairo() = default;
    explicit CNDrawingSurface_Cairo(cairo_surface_t* surface) : mSurface(surface) {}
    cairo_surface_t* Target() const { return mSurface; }

private:
    cairo_surface_t* mSurface = nullptr;
};

class CNImage_Cairo;

class CNDrawingContext_Cairo : public CNDrawingContext {
public:
    // Draws with `cr` when given (not owned; the owner may have set a clip or
    // transform), else with a Cairo context of its own on the surface. With
    // a surface of another kind, or none, nothing is drawn.
    explicit CNDrawingContext_Cairo(CNDrawingSurface* surface, cairo_t* cr = nullptr);
    ~CNDrawingContext_Cairo() override;
    CNDrawingContext_Cairo(const CNDrawingContext_Cairo&) = delete;
    CNDrawingContext_Cairo& operator=(const CNDrawingContext_Cairo&) = delete;

    void SetRenderingModeHighQuality() override;
    void SetRenderingModeHighSpeed() override;
    CNFont* CreateFont(const wchar_t* name, float size, bool bold, bool italic) override;
    void SetPen(const CNPen* pen) override;
    void SetBrush(const CNBrush* brush) override;
    CNImage* CreateImage(bool unused) override;
    void DrawImage(CNImage* image, const CNPoint& at, bool blend) override;
    void DrawLine(const CNPoint& a, const CNPoint& b) override;
    void DrawRect(const CNRect& r) override;
    void DrawOval(const CNRect& r) override;
    void FillRect(const CNRect& r) override;
    void FillOval(const CNRect& r) override;
    void DrawPoly(const CNPoint* points, int count, bool closed, bool stroke, bool fill) override;
    void DrawCurve(const CNCurve& c) override;
    void SetFont(CNFont* font) override;
    void DrawText(const wchar_t* text, const CNPoint& at, float angle) override;
    CNRect MeasureText(const wchar_t* text) override;
    void UseColorManagement(CNColorSpace* space, CNRenderingIntent intent) override;

    // Clipping and placement for the owner of the pass, in top-down pixels.
    void SetClipRect(const CNRect& r);
    void ResetClip();
    void Translate(float dx, float dy);
    void ResetTransform();
    // The Cairo context drawn with; null when the context cannot draw.
    cairo_t* Port() const { return mCr; }
    CNFont* CurrentFont() const { return mFont; }

private:
    bool applySource(cairo_pattern_t* source);
    bool applyPen(bool withDashes);
    cairo_pattern_t* fillSource() const;
    cairo_t* mCr = nullptr;
    bool mOwnsCr = false;
    CNFont* mFont = nullptr;
    CNColorSpace* mColorSpace = nullptr;
    CNRenderingIntent mIntent = 0;
    cairo_operator_t mOperator = CAIRO_OPERATOR_OVER;
};

// Pixels in memory of its own; the platform image is a Cairo surface over
// them (type 1 shares the memory; types 2 and 3 keep a converted copy, since
// Cairo wants premultiplied alpha and has no black-and-white format).
class CNImage_Cairo : public CNImage {
public:
    CNImage_Cairo() = default;
    ~CNImage_Cairo() override;
    CNImage_Cairo(const CNImage_Cairo&) = delete;
    CNImage_Cairo& operator=(const CNImage_Cairo&) = delete;

    CNImage* CreateOfSameType() override;
    bool Allocate(CNDrawingContext* ctx, const CNSize& size, CNImageType type) override;
    bool Allocate(CNDrawingContext* ctx, const CNSize& size, CNImageType type, const void* data,
                  size_t rowBytes) override;
    bool UpdateRect(CNDrawingContext* ctx, const CNRect& rect, const void* data,
                    size_t rowBytes) override;
    bool CopyRect(CNDrawingContext* ctx, CNImage* source, const CNRect& sourceRect,
                  const CNPoint& destPoint) override;
    bool CanCopyRect() override { return mType == kImageRGB || mType == kImageARGB; }
    bool Lock(CNImageData32& view, bool write, void** token) override;
    void Unlock(CNImageData32& view, void** token) override;
    void Free() override;
    bool Scroll(int dx, int dy) override;
    bool DoDeferedCreate(CNDrawingContext* ctx) override;
    void UseColorSpace(CNColorSpace* space) override { mAssignedSpace = space; }

    // The surface drawn; null until built (and while deferred).
    cairo_surface_t* PlatformImage() const { return mImage; }
    uint8_t* Pixels() const { return mPixels; }
    size_t RowBytes() const { return mRowBytes; }
    CNColorSpace* AssignedColorSpace() const { return mAssignedSpace; }

private:
    void rebuild();
    uint8_t* mPixels = nullptr;
    size_t mRowBytes = 0;
    cairo_surface_t* mImage = nullptr;
    std::vector<uint32_t> mConverted; // types 2 and 3: the surface's own pixels
    CNColorSpace* mAssignedSpace = nullptr;
};

} // namespace Zantiq::Neutral
