// The platform-neutral parts of the drawing context: fonts' fields, circles
// through ovals, and colour words split into channels.
#include "document/neutral/neutral_draw.h"

#include <cmath>
#include <cwchar>

namespace Zantiq::Neutral {

// Holds the members of the font and drawing context that need no platform code. Circle calls end
// in the virtual oval calls of the derived context: the two-point form takes the distance between
// its points as radius, and the radius form passes on the bounding square.
CNFont::CNFont(const wchar_t* name, float size, bool bold, bool italic)
    : mSize(size), mBold(bold), mItalic(italic) {
    mName[0] = 0;
    if (name != nullptr) {
        // wcsncpy writes no terminator when the name has 127 or more characters, so the last
        // element is set by hand and longer names are cut.
        std::wcsncpy(mName, name, 127);
        mName[127] = 0;
    }
}

void CNDrawingContext::DrawCircle(const CNPoint& centre, const CNPoint& pointOnCircle) {
    DrawCircle(centre, std::hypot(pointOnCircle.x - centre.x, pointOnCircle.y - centre.y));
}

void CNDrawingContext::DrawCircle(const CNPoint& centre, float radius) {
    DrawOval(CNRect(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius));
}

void CNDrawingContext::FillCircle(const CNPoint& centre, const CNPoint& pointOnCircle) {
    FillCircle(centre, std::hypot(pointOnCircle.x - centre.x, pointOnCircle.y - centre.y));
}

void CNDrawingContext::FillCircle(const CNPoint& centre, float radius) {
    FillOval(CNRect(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius));
}

void CNDrawingContext::PixelToARGBf(uint32_t word, float& a, float& r, float& g, float& b) {
    a = float((word >> 24) & 0xFF) / 255.0f;
    r = float((word >> 16) & 0xFF) / 255.0f;
    g = float((word >> 8) & 0xFF) / 255.0f;
    b = float(word & 0xFF) / 255.0f;
}

} // namespace Zantiq::Neutral
