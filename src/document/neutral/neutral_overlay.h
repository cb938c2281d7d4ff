// The overlay drawing operations (marquee, guides, rulers, grid, ghosts)
// carried out through a drawing context, so everything that draws overlays
// draws through the real drawing layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "document/neutral/neutral_draw.h"
#include "document/overlay.h"

namespace Zantiq::Neutral {

class CNOverlayContext : public Orvella::Document::IOverlayContext {
public:
    // `fontName` and `fontSize` (pixels) choose the font of DrawText; text
    // takes the pen's colour, its box's top-left corner at (x, y).
    explicit CNOverlayContext(CNDrawingContext& ctx, const wchar_t* fontName = L"Sans",
                              float fontSize = 9.0f);
    ~CNOverlayContext() override;

    void SetPen(uint32_t argb, int width) override;
    void SetBrush(uint32_t argb) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void FillRect(const Rect& r) override;
    void DrawPoly(const int* xy, int count, bool closed) override;
    void DrawText(const std::wstring& text, int x, int y) override;
    // The block as one image drawn over what is there.
    void DrawPixels(const uint32_t* argb, int width, int height, int x, int y) override;

private:
    CNDrawingContext& mCtx;
    std::unique_ptr<CNPen> mPen;
    std::unique_ptr<CNBrush> mBrush;
    std::unique_ptr<CNFont> mFont;
    std::unique_ptr<CNBrush> mTextBrush;
    bool mFontTried = false;
    uint32_t mPenColour = 0xFF000000u;
    int mPenWidth = 1;
    uint32_t mBrushColour = 0xFF000000u;
    std::wstring mFontName;
    float mFontSize;
};

} // namespace Zantiq::Neutral
