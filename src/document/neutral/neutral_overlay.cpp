// Overlay drawing carried out through a drawing context.
#include "document/neutral/neutral_overlay.h"

#include <memory>
#include <new>
#include <vector>

#include "document/neutral/neutral_image.h"

namespace Zantiq::Neutral {

// Turns overlay calls in integer pixels into calls on a drawing context, and owns the pen, brushes
// and font that the context points at meanwhile. A pen or brush is made anew only when its colour
// or width changes, but is selected on each call. Text borrows the context's brush and then puts
// the fill brush back. The context must outlive this object, whose destructor deselects what it
// owns.
CNOverlayContext::CNOverlayContext(CNDrawingContext& ctx, const wchar_t* fontName, float fontSize)
    : mCtx(ctx), mFontName(fontName != nullptr ? fontName : L""), mFontSize(fontSize) {
    SetPen(mPenColour, mPenWidth);
    SetBrush(mBrushColour);
}

CNOverlayContext::~CNOverlayContext() {
    // The context must not keep pointers to the objects going away.
    if (mCtx.CurrentPen() == mPen.get()) mCtx.SetPen(nullptr);
    if (mCtx.CurrentBrush() == mBrush.get() || mCtx.CurrentBrush() == mTextBrush.get())
        mCtx.SetBrush(nullptr);
    // The context offers no way to ask for its current font, so the font is deselected whenever
    // one was made here.
    if (mFont != nullptr) mCtx.SetFont(nullptr);
}

void CNOverlayContext::SetPen(uint32_t argb, int width) {
    if (mPen == nullptr || argb != mPenColour || width != mPenWidth) {
        // A width of 0 or less still yields a one-pixel pen, but mPenWidth keeps the given value,
        // by which DrawLine and DrawPoly know to draw no line.
        mPen.reset(CNPen::Create(argb, float(width > 0 ? width : 1)));
        mPenColour = argb;
        mPenWidth = width;
    }
    mCtx.SetPen(mPen.get());
}

void CNOverlayContext::SetBrush(uint32_t argb) {
    if (mBrush == nullptr || argb != mBrushColour) {
        // The context may hold the old brush: select the new one first.
        std::unique_ptr<CNBrush> fresh(CNBrush::Create(argb));
        mCtx.SetBrush(fresh.get());
        mBrush = std::move(fresh);
        mBrushColour = argb;
    }
    mCtx.SetBrush(mBrush.get());
}

void CNOverlayContext::DrawLine(int x1, int y1, int x2, int y2) {
    if (mPenWidth <= 0) return;
    mCtx.DrawLine(CNPoint(float(x1), float(y1)), CNPoint(float(x2), float(y2)));
}

void CNOverlayContext::FillRect(const Rect& r) {
    mCtx.FillRect(CNRect(r));
}

void CNOverlayContext::DrawPoly(const int* xy, int count, bool closed) {
    if (xy == nullptr || count <= 0) return;
    std::vector<CNPoint> points(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) points[size_t(i)] = CNPoint(float(xy[2 * i]), float(xy[2 * i + 1]));
    // The fill comes first so that the outline lies on top of it; a brush with alpha 0 skips it.
    if (closed && (mBrushColour >> 24) != 0) mCtx.DrawPoly(points.data(), count, true, false, true);
    if (mPenWidth <= 0) return;
    if (mPenWidth == 1) {
        mCtx.DrawPoly(points.data(), count, closed, true, false);
        return;
    }
    // Wider outlines go segment by segment, which applies the pen's width.
    for (int i = 1; i < count; ++i) mCtx.DrawLine(points[size_t(i - 1)], points[size_t(i)]);
    // With two points the closing segment would only repeat the line already drawn.
    if (closed && count > 2) mCtx.DrawLine(points[size_t(count - 1)], points[0]);
}

void CNOverlayContext::DrawText(const std::wstring& text, int x, int y) {
    if (!mFontTried) {
        // Set before the attempt, so a font the platform lacks is asked for once and later calls
        // just draw nothing.
        mFontTried = true;
        mFont.reset(mCtx.CreateFont(mFontName.c_str(), mFontSize, false, false));
    }
    if (mFont == nullptr) return;
    mTextBrush.reset(CNBrush::Create(mPenColour));
    mCtx.SetFont(mFont.get());
    mCtx.SetBrush(mTextBrush.get());
    mCtx.DrawText(text.c_str(), CNPoint(float(x), float(y)), 0.0f);
    // Puts the fill brush back for later FillRect calls, and leaves mTextBrush unselected so that
    // the next call can replace it.
    mCtx.SetBrush(mBrush.get());
}

void CNOverlayContext::DrawPixels(const uint32_t* argb, int width, int height, int x, int y) {
    if (argb == nullptr || width <= 0 || height <= 0) return;
    std::unique_ptr<CNImage> image(mCtx.CreateImage(false));
    bool made = false;
    try {
        made = image != nullptr && image->Allocate(&mCtx, CNSize(float(width), float(height)), kImageARGB, argb,
                                                   size_t(width) * sizeof(uint32_t));
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) {
        // No image to be had: pixel by pixel.
        IOverlayContext::DrawPixels(argb, width, height, x, y);
        return;
    }
    mCtx.DrawImage(image.get(), CNPoint(float(x), float(y)), true);
}

} // namespace Zantiq::Neutral
