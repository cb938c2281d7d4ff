// The one interface through which the edit area draws the canvas and tools,
// ghosts, rulers, guides and dialogs draw their overlays: lines, rectangles,
// ovals, polygons, curves, images and text with a current pen, brush and
// font. Callers give top-down pixel coordinates of the surface: a stroked
// path passes through pixel centres, a filled rectangle covers exactly its
// pixels, and a one-pixel frame DrawRect(x, y, w, h) covers rows y - 1 and
// y + h - 1 and columns x and x + w. A context lives for one drawing pass.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "document/neutral/neutral_image.h"
#include "document/neutral/neutral_pens.h"
#include "document/neutral/neutral_types.h"

namespace Zantiq::Neutral {

// What a context draws into.
class CNDrawingSurface {
public:
    virtual ~CNDrawingSurface() = default;
};

class CNFont {
public:
    CNFont(const wchar_t* name, float size, bool bold, bool italic);
    virtual ~CNFont() = default;
    const wchar_t* Name() const { return mName; }
    float Size() const { return mSize; }
    bool Bold() const { return mBold; }
    bool Italic() const { return mItalic; }

protected:
    wchar_t mName[128];
    float mSize;
    bool mBold;
    bool mItalic;
};

// Rendering intents for colour-managed image drawing (0 is the default).
using CNRenderingIntent = int;

class CNDrawingContext {
public:
    virtual ~CNDrawingContext() = default;
    // Source-over compositing, or plain copying.
    virtual void SetRenderingModeHighQuality() = 0;
    virtual void SetRenderingModeHighSpeed() = 0;
    // Null when the platform has no such font; owned by the caller.
    virtual CNFont* CreateFont(const wchar_t* name, float size, bool bold, bool italic) = 0;
    // Null selects the black stock pen (brush); a pen or brush of another
    // platform is ignored.
    virtual void SetPen(const CNPen* pen) = 0;
    virtual void SetBrush(const CNBrush* brush) = 0;
    // A new empty image, owned by the caller.
    virtual CNImage* CreateImage(bool unused) = 0;
    // Top-left corner at `at`; blend composites source-over, else copies.
    virtual void DrawImage(CNImage* image, const CNPoint& at, bool blend) = 0;
    virtual void DrawLine(const CNPoint& a, const CNPoint& b) = 0;
    virtual void DrawRect(const CNRect& r) = 0;
    virtual void DrawOval(const CNRect& r) = 0;
    virtual void FillRect(const CNRect& r) = 0;
    virtual void FillOval(const CNRect& r) = 0;
    // Fill wins over stroke; a polygon is stroked one pixel wide and solid.
    virtual void DrawPoly(const CNPoint* points, int count, bool closed, bool stroke, bool fill) = 0;
    virtual void DrawCurve(const CNCurve& c) = 0;
    virtual void SetFont(CNFont* font) = 0;
    // The text's box has its top-left corner at `at`, turned by angle degrees
    // (clockwise on screen) about it; drawn in the brush's colour.
    virtual void DrawText(const wchar_t* text, const CNPoint& at, float angle) = 0;
    // (0, 0, width, height) of the text; zero without a font or brush.
    virtual CNRect MeasureText(const wchar_t* text) = 0;
    virtual void UseColorManagement(CNColorSpace* space, CNRenderingIntent intent) = 0;

    void DrawCircle(const CNPoint& centre, const CNPoint& pointOnCircle);
    void DrawCircle(const CNPoint& centre, float radius);
    void FillCircle(const CNPoint& centre, const CNPoint& pointOnCircle);
    void FillCircle(const CNPoint& centre, float radius);

    // Splits a colour word into channels in 0 ... 1.
    static void PixelToARGBf(uint32_t word, float& a, float& r, float& g, float& b);

    // Objects shared by drawing routines for one pass; never freed here.
    void SetUserData(const std::string& key, void* value) { mUserData[key] = value; }
    void* QueryUserData(const std::string& key) const {
        auto it = mUserData.find(key);
        return it == mUserData.end() ? nullptr : it->second;
    }
    void RemoveUserData(const std::string& key) { mUserData.erase(key); }

    CNDrawingSurface* Surface() const { return mSurface; }
    const CNSize& Size() const { return mSize; }
    // The part of the surface redrawn in this pass; routines may skip what
    // lies outside it.
    const CNRect& UpdateRect() const { return mUpdateRect; }
    void SetUpdateRect(const CNRect& r) { mUpdateRect = r; }
    const CNPen* CurrentPen() const { return mPen; }
    const CNBrush* CurrentBrush() const { return mBrush; }

protected:
    CNDrawingSurface* mSurface = nullptr;
    CNSize mSize{0, 0};
    CNRect mUpdateRect{0, 0, 0, 0};
    const CNPen* mPen = nullptr;
    const CNBrush* mBrush = nullptr;
    std::map<std::string, void*> mUserData;
};

} // namespace Zantiq::Neutral
