// Geometry of the user-interface layer: 32-bit points, sizes and origin-and-
// extent rectangles beside the classic 16-bit ones, angle and 16.16
// conversions, and a few numeric helpers.
#pragma once

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Platform {

struct Size {
    int32_t width = 0;
    int32_t height = 0;
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    Point& operator+=(const Size& s);
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

Point operator+(const Point& a, const Point& b);
Point operator-(const Point& a, const Point& b);

struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    // The classic rectangle, each edge cut to 16 bits.
    ::Rect getMacRect() const;
    // This rectangle becomes the main monitor's rectangle.
    void getScreenRect();
    void getApplicationRect();
    // The main monitor's rectangle less the scroll bars when they are shown.
    void getMainWindowRect();
};

namespace Math {

float deg2rad(float degrees);
float deg2rad(int degrees);
double deg2rad(double degrees);
float rad2deg(float radians);
double rad2deg(double radians);

// To 16.16, halves rounded away from zero.
int Float2Fixed(float x);
int Double2Fixed(double x);
float Fixed2Float(int x);
double Fixed2Double(int x);
// Snaps the value to the nearest 16.16 step (no range clamping).
double Clamp2Fixed(double x);
float Clamp2Fixed(float x);

} // namespace Math

} // namespace Zantiq::Orvella::Platform

namespace util {

// 0..1 to a byte (values outside limited to the range).
unsigned char scaleFloat2Byte(float v);
float scaleByte2Float(unsigned char b);
// Greatest common divisor; gcd(a, 0) = a.
unsigned long gcd(unsigned long a, unsigned long b);

} // namespace util
