// A white Cairo image surface with a drawing context over it, and pixel
// reads for checking what landed where.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "document/neutral/neutral_cairo.h"

namespace neutral_test {

using namespace Zantiq::Neutral;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

// Rectangles compare field by field, exactly.
inline bool SameRect(const CNRect& a, const CNRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

class Surface {
public:
    Surface(int width, int height, uint32_t fill = kWhite)
        : mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          mTarget(mSurface), mWidth(width), mHeight(height) {
        Fill(fill);
        mCtx = std::make_unique<CNDrawingContext_Cairo>(&mTarget);
    }
    ~Surface() {
        mCtx.reset();
        cairo_surface_destroy(mSurface);
    }
    CNDrawingContext_Cairo& ctx() { return *mCtx; }
    cairo_surface_t* surface() { return mSurface; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    void Fill(uint32_t colour) {
        cairo_surface_flush(mSurface);
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x) row(y)[x] = colour;
        cairo_surface_mark_dirty(mSurface);
    }
    // The premultiplied word at (x, y).
    uint32_t At(int x, int y) {
        cairo_surface_flush(mSurface);
        return row(y)[x];
    }
    // The rows of the surface as text: '#' where the pixel is `ink`, '.'
    // where it is `paper`, '?' elsewhere.
    std::string Picture(uint32_t ink = kBlack, uint32_t paper = kWhite) {
        std::string out;
        for (int y = 0; y < mHeight; ++y) {
            for (int x = 0; x < mWidth; ++x) {
                const uint32_t p = At(x, y);
                out += p == ink ? '#' : p == paper ? '.' : '?';
            }
            out += '\n';
        }
        return out;
    }
    // The bounds of the pixels that differ from `paper`; width 0 when none.
    CNRect InkBounds(uint32_t paper = kWhite) {
        int x0 = mWidth, y0 = mHeight, x1 = -1, y1 = -1;
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                if (At(x, y) != paper) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        if (x1 < 0) return CNRect(0, 0, 0, 0);
        return CNRect(float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1));
    }

private:
    uint32_t* row(int y) {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(mSurface) +
                                           y * cairo_image_surface_get_stride(mSurface));
    }
    cairo_surface_t* mSurface;
    CNDrawingSurface_Cairo mTarget;
    int mWidth, mHeight;
    std::unique_ptr<CNDrawingContext_Cairo> mCtx;
};

} // namespace neutral_test
