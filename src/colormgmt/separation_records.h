// The two stored records of a printing device that the separations work
// from: the device record ('FSEP': ink set, ink limits, transfer curves and
// density tables) and the matrix record ('FSMX': the RGB to ink grid, the
// colours of the ink overprints, the monitor calibration and a gamma). Their
// bytes come from a record store file, so every size, count and value is
// checked here before any table is built from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "colormgmt/icc_data.h"

namespace Zantiq::Orvella::ColorMgmt {

inline constexpr uint32_t kDeviceRecordType = iccSignature('F', 'S', 'E', 'P');
inline constexpr uint32_t kMatrixRecordType = iccSignature('F', 'S', 'M', 'X');

// Record layouts (byte offsets, fixed).
inline constexpr size_t kStoredNumberBytes = 12;
inline constexpr size_t kDeviceLimitsAt = 104;
inline constexpr size_t kDeviceMatrixNameAt = 350;
inline constexpr size_t kDeviceMatrixNameBytes = 255;
inline constexpr size_t kDeviceTransferAt = 1174;
inline constexpr size_t kTransferTableBytes = 294;
inline constexpr size_t kDeviceDensityAt = 2350;
inline constexpr size_t kDeviceRecordBytes = kDeviceDensityAt + 4 * 256 * 2;
inline constexpr size_t kMatrixPrimariesAt = 204;
inline constexpr size_t kMatrixCalibrationAt = 780;
inline constexpr size_t kMatrixGammaAt = 932;
inline constexpr size_t kMatrixGridAt = 1436;
inline constexpr int kMaxTransferSamples = 21;
// Grid points per axis: two at least (one cell), and a bound that keeps the
// grid a few megabytes at most.
inline constexpr int kMinGridPoints = 2, kMaxGridPoints = 64;
inline constexpr int16_t kFullInk = 4096;
inline constexpr int16_t kFullCoverage = 32767;

// Device flags (byte 0) and matrix flags (word 0), as bit values.
inline constexpr unsigned kDeviceSeparatePrintStep = 1u << 1;
inline constexpr unsigned kDeviceFourInks = 1u << 3;
inline constexpr unsigned kDevicePerInkTables = 1u << 4;
inline constexpr unsigned kMatrixNoWhitePrimary = 1u << 1;
inline constexpr unsigned kMatrixClipPrimaries = 1u << 2;
inline constexpr unsigned kMatrixGammaMap = 1u << 4;

// A stored number: 12 bytes of extended precision. Reversed, the block holds
// the sign and biased exponent in its first little-endian word and the
// 64-bit significand (explicit integer bit) in the words at 4, 6, 8 and 10,
// most significant first. Infinities and NaNs come back as they are.
double readStoredNumber(const uint8_t* bytes);
void writeStoredNumber(double value, uint8_t* bytes);

struct TransferTable {
    int count = 0;
    double origin = 0, middle = 0, step = 1;
    std::array<double, kMaxTransferSamples> samples{};
};

enum Ink { kCyan = 0, kMagenta = 1, kYellow = 2, kBlack = 3 };

struct DeviceRecord {
    uint8_t flags = 0;
    // Per ink, the lowest and highest percent.
    std::array<std::array<int16_t, 2>, 4> limits{};
    std::string matrixName;
    std::array<TransferTable, 4> transfer{};
    // Per ink, separation value 0 to 255 to ink coverage 0 to 32767.
    std::array<std::array<int16_t, 256>, 4> density{};
};

struct MatrixRecord {
    int16_t flags = 0;
    int points = 0;
    // Y, x, y of each overprint: primary i has the inks of the bits of i.
    std::array<std::array<double, 3>, 16> primaries{};
    // Y, x, y of the monitor's red, green, blue and white.
    std::array<double, 12> calibration{};
    double gamma = 1;
    // points³ cells of cyan, magenta, yellow and black (0 to 4096), blue
    // varying fastest, then green, then red.
    std::vector<int16_t> grid;
};

// Reads a record's bytes; false with the reason in `error` when the record
// is too short, a count or name runs past its field, a number is not finite,
// or an ink amount or coverage lies outside its range.
bool readDeviceRecord(const uint8_t* data, size_t size, DeviceRecord& out, std::string* error);
bool readMatrixRecord(const uint8_t* data, size_t size, MatrixRecord& out, std::string* error);

// The record bytes of decoded records (the shipped device store and tests
// are made from them).
std::vector<uint8_t> writeDeviceRecord(const DeviceRecord& record);
std::vector<uint8_t> writeMatrixRecord(const MatrixRecord& record);

}  // namespace Zantiq::Orvella::ColorMgmt
