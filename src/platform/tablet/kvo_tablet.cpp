// Scaling of raw pen packets: positions, pressure, wheel and rotation as plain
// ratios, tilt and bearing by bilinear interpolation in a 31 x 31 grid built
// once so that no packet needs trigonometry.
#include "platform/tablet/kvo_tablet.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::Platform::Kvo {

namespace {

constexpr int kGrid = TKvoTablet::kTiltGridSize;
constexpr double kPi = 3.14159265358979323846;

inline int TiltByte(uint16_t entry) { return entry >> 8; }
inline int BearingByte(uint16_t entry) { return entry & 0xFF; }

// A neighbour in the next row whose bearing byte is 0 counts as a full turn
// (256) when the entry above it lies past half a turn: this carries the
// bearing across the line where it wraps to 0.
inline int WrappedBearing(uint16_t neighbour, uint16_t above) {
    int b = BearingByte(neighbour);
    if (b == 0 && BearingByte(above) > 128) b = 256;
    return b;
}

} // namespace

TKvoTablet::TKvoTablet() {
    // Grid over tilt angles -75..+75 degrees in 5 degree steps on both axes.
    // The products are formed in this order: the (75, 0) entry depends on it
    // (its tilt falls just short of 255 and truncates to 254).
    for (int i = 0; i < kGrid; ++i) {
        const double ty = (i - 15) * kPi / 36.0;
        for (int j = 0; j < kGrid; ++j) {
            const double tx = (j - 15) * kPi / 36.0;
            double b = std::atan2(ty, tx);
            if (b < 0) b += 2 * kPi;
            if (b >= 2 * kPi) b -= 2 * kPi;
            const int bearing = std::clamp(int(b * 255.0 / (2 * kPi)), 0, 255);
            const int tilt = std::clamp(int(std::sqrt(tx * tx + ty * ty) * 3060.0 / (5 * kPi)), 0, 255);
            mTiltGrid[i * kGrid + j] = uint16_t(tilt * 256 + bearing);
        }
    }
    // Seven units of a tilt component make one grid step.
    for (int v = -kTiltRange; v <= kTiltRange; ++v) {
        int r = ((v % 7) + 7) % 7;
        int q = (v - r) / 7;
        if (q < -15) {
            q = -15;
            r = 0;
        } else if (q > 15) {
            q = 15;
            r = 0;
        }
        const int k = v + kTiltRange;
        mTiltColumn[k] = uint16_t(q + 15);
        mTiltRowOffset[k] = uint16_t(31 * q + 465);
        mTiltFraction[k] = uint16_t((r * 65536) / 7);
    }
}

TKvoTablet::~TKvoTablet() = default;

TKvoTablet* TKvoTablet::Create(int packetRate, int bufferPoints) {
    TKvoTablet* tablet = nullptr;
    Create(&tablet, packetRate, bufferPoints);
    return tablet;
}

void TKvoTablet::ConvertTiltBearing(TKvoScaledTabletPacket& packet) {
    // Components beyond the tables' range saturate at the range's ends.
    const int tx = std::clamp(packet.tiltX, -kTiltRange, kTiltRange) + kTiltRange;
    const int ty = std::clamp(packet.tiltY, -kTiltRange, kTiltRange) + kTiltRange;
    const int cell = mTiltColumn[tx] + mTiltRowOffset[ty];
    const int32_t fx = mTiltFraction[tx];
    const int32_t fy = mTiltFraction[ty];

    const uint16_t e = mTiltGrid[cell];
    const int h = BearingByte(e);
    int32_t t = TiltByte(e) * 65536;
    int32_t b = h * 65536;

    if (fx != 0 && fy != 0) {
        const uint16_t m = mTiltGrid[cell + 31];
        const uint16_t o = mTiltGrid[cell + 1];
        const uint16_t u = mTiltGrid[cell + 32];
        b += fy * (WrappedBearing(m, e) - h);
        const int32_t v = fy * (WrappedBearing(u, o) - BearingByte(o)) + BearingByte(o) * 65536 - b;
        t += (TiltByte(m) - TiltByte(e)) * fy;
        t += int32_t(double((TiltByte(u) - TiltByte(o)) * fy + TiltByte(o) * 65536 - t) * fx / 65536.0);
        b += int32_t(double(v) * fx / 65536.0);
    } else if (fx != 0) {
        const uint16_t o = mTiltGrid[cell + 1];
        t += (TiltByte(o) - TiltByte(e)) * fx;
        b += fx * (BearingByte(o) - h);
    } else if (fy != 0) {
        const uint16_t m = mTiltGrid[cell + 31];
        t += (TiltByte(m) - TiltByte(e)) * fy;
        b += fy * (WrappedBearing(m, e) - h);
    }

    packet.scaledTilt = std::clamp(double(t) / 16777216.0, 0.0, 1.0);
    double bearing = double(b) / 16777216.0;
    if (bearing < 0) bearing += 1.0;
    if (bearing >= 1.0) bearing -= 1.0;
    packet.scaledBearing = bearing;
}

bool TKvoTablet::ReadScaledPacket(TKvoScaledTabletPacket& packet) {
    if (!ReadPacket(packet)) return false;
    ScalePacket(packet);
    return true;
}

bool TKvoTablet::ReadScaledHoverPacket(TKvoScaledTabletPacket& packet) {
    if (!ReadHoverPacket(packet)) return false;
    ScalePacket(packet);
    return true;
}

void TKvoTablet::ScalePacket(TKvoScaledTabletPacket& packet) {
    if (packet.deviceKind == kKvoTabletDeviceMouse) {
        packet.scaledX = packet.x;
        packet.scaledY = packet.y;
        packet.scaledHeight = 0;
        packet.scaledPressure = 1.0;
        packet.scaledWheel = 0;
        packet.scaledTilt = 0;
        packet.scaledBearing = 0;
        packet.scaledRotation = 0;
        return;
    }
    if (packet.fractionalPositionValid) {
        packet.scaledX = packet.fractionalX;
        packet.scaledY = packet.fractionalY;
    } else {
        packet.scaledX = packet.x;
        packet.scaledY = packet.y;
    }
    packet.scaledHeight = packet.heightValid ? packet.height : 0;
    packet.scaledPressure = packet.pressureValid ? std::min(1.0, packet.pressure / 4095.0) : 1.0;
    // No lower clamp: -4096 gives slightly below -1.
    packet.scaledWheel = packet.wheelValid ? std::min(1.0, packet.wheel / 4095.0) : 1.0;
    if (packet.tiltValid) {
        ConvertTiltBearing(packet);
    } else {
        packet.scaledTilt = 0;
        packet.scaledBearing = 0;
    }
    packet.scaledRotation = packet.rotationValid ? std::min(1.0, packet.rotation / 23040.0) : 0;
}

} // namespace Zantiq::Orvella::Platform::Kvo
