// Interface-layer points and rectangles, monitor rectangles from the
// application services, and the angle, 16.16 and byte conversions.
#include "platform/ui/ui_geometry.h"

#include "platform/services/app_services.h"
#include "platform/core/float_to_int.h"

namespace Zantiq::Orvella::Platform {

// Point sums and differences wrap at 32 bits, monitor rectangles are turned from edges into origin
// and extent, and numbers are scaled between floating point, 16.16 and bytes. The sums go through
// unsigned arithmetic because signed overflow is undefined in C++: 2147483647 + 1 becomes
// -2147483648.
Point& Point::operator+=(const Size& s) {
    x = int32_t(uint32_t(x) + uint32_t(s.width));
    y = int32_t(uint32_t(y) + uint32_t(s.height));
    return *this;
}

Point operator+(const Point& a, const Point& b) {
    return Point{int32_t(uint32_t(a.x) + uint32_t(b.x)), int32_t(uint32_t(a.y) + uint32_t(b.y))};
}

Point operator-(const Point& a, const Point& b) {
    return Point{int32_t(uint32_t(a.x) - uint32_t(b.x)), int32_t(uint32_t(a.y) - uint32_t(b.y))};
}

::Rect Rect::getMacRect() const {
    // Far edges summed in 32-bit unsigned so that overflow wraps.
    return ::Rect{static_cast<int16_t>(y), static_cast<int16_t>(x),
                  static_cast<int16_t>(uint32_t(y) + uint32_t(height)),
                  static_cast<int16_t>(uint32_t(x) + uint32_t(width))};
}

void Rect::getScreenRect() {
    // The classic rectangle holds edges, so the extents are differences: left 100 and right 1700
    // give a width of 1600.
    const ::Rect m = _AppServices()->getMainMonitorRect(false);
    x = m.left;
    y = m.top;
    width = m.right - m.left;
    height = m.bottom - m.top;
}

void Rect::getApplicationRect() {
    *this = Rect{};
    getScreenRect();
}

void Rect::getMainWindowRect() {
    *this = Rect{};
    // The rectangle must be filled first, since the scroll bar adjustment works on the values
    // already in it.
    getScreenRect();
    _AppServices()->adjustRectForScrollBars(*this);
}

namespace Math {

namespace {
constexpr float kPiF = 3.1415927f;
// A more exact pi here would make the double conversions drift from the float ones.
constexpr double kPiD = 3.1415927410125732; // the single-precision pi
} // namespace

float deg2rad(float degrees) { return degrees * kPiF / 180.0f; }
float deg2rad(int degrees) { return deg2rad(float(degrees)); }
double deg2rad(double degrees) { return degrees * kPiD / 180.0; }
float rad2deg(float radians) { return radians * 180.0f / kPiF; }
double rad2deg(double radians) { return radians * 180.0 / kPiD; }

int Float2Fixed(float x) {
    const float v = x * 65536.0f;
    // The half is added away from zero because the truncation goes towards it: a scaled -1.5
    // becomes -2.0 and gives -2.
    return TruncateToInt32(v >= 0 ? v + 0.5f : v - 0.5f);
}

int Double2Fixed(double x) {
    const double v = x * 65536.0;
    return TruncateToInt32(v >= 0 ? v + 0.5 : v - 0.5);
}

// A float holds 24 significant bits, so beyond 256.0 low bits can be lost: 16777217 gives exactly
// 256.0. The double version is exact.
float Fixed2Float(int x) { return float(x) * (1.0f / 65536.0f); }
double Fixed2Double(int x) { return double(x) * (1.0 / 65536.0); }

double Clamp2Fixed(double x) { return Fixed2Double(Double2Fixed(x)); }
float Clamp2Fixed(float x) { return Fixed2Float(Float2Fixed(x)); }

} // namespace Math

} // namespace Zantiq::Orvella::Platform

namespace util {

unsigned char scaleFloat2Byte(float v) {
    if (v > 1.0f) v = 1.0f;
    if (v < 0.0f) v = 0.0f;
    // 0.5 scales to 127.5, becomes 128.0 with the half added, and gives 128.
    return static_cast<unsigned char>(TruncateToInt32(v * 255.0f + 0.5f));
}

float scaleByte2Float(unsigned char b) { return float(b) / 255.0f; }

unsigned long gcd(unsigned long a, unsigned long b) {
    while (b != 0) {
        // When a is the smaller, the first round only swaps the two: (12, 18) goes to (18, 12),
        // (12, 6), (6, 0) and answers 6.
        const unsigned long r = a % b;
        a = b;
        b = r;
    }
    return a;
}

} // namespace util
