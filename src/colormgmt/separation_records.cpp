// Reading and writing the device and matrix records of the separations, each
// field checked against its record's size and its own range.
#include "colormgmt/separation_records.h"

#include <cmath>
#include <cstring>

namespace Zantiq::Orvella::ColorMgmt {

namespace {

constexpr int kExponentBias = 16383;
// The count takes 2 bytes and the three header numbers 36, so bytes 38 to 41 are skipped. From 42,
// 21 samples of 12 bytes end exactly at the table's 294.
constexpr size_t kTransferSamplesAt = 42;

// The 16-bit word at offset `at` of the reversed block, little-endian.
uint16_t reversedWord(const uint8_t* bytes, size_t at) {
    // Offset 0 takes its low byte from bytes[11] and its high byte from bytes[10]; `at` may be 10
    // at most, which reaches bytes[1] and bytes[0].
    return uint16_t(bytes[11 - at] | bytes[11 - (at + 1)] << 8);
}

void putReversedWord(uint8_t* bytes, size_t at, uint16_t word) {
    bytes[11 - at] = uint8_t(word);
    bytes[11 - (at + 1)] = uint8_t(word >> 8);
}

// Copies the word in the machine's own byte order, unlike the stored numbers, whose order is
// fixed. The memcpy allows any alignment, and the caller answers for the bounds.
int16_t machineWord(const uint8_t* data, size_t at) {
    int16_t value;
    std::memcpy(&value, data + at, sizeof value);
    return value;
}

// Writes into bytes that already exist, so `data` must have its full size beforehand.
void putMachineWord(std::vector<uint8_t>& data, size_t at, int16_t value) {
    std::memcpy(data.data() + at, &value, sizeof value);
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// Reads `count` stored numbers from `at`; false when one is not finite.
bool readNumbers(const uint8_t* data, size_t at, double* out, size_t count) {
    // On failure the numbers read so far stay in `out`; the callers read into a local record that
    // they then drop.
    for (size_t i = 0; i < count; ++i) {
        out[i] = readStoredNumber(data + at + i * kStoredNumberBytes);
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

void writeNumbers(std::vector<uint8_t>& data, size_t at, const double* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        writeStoredNumber(values[i], data.data() + at + i * kStoredNumberBytes);
}

const char* const kInkNames[4] = {"cyan", "magenta", "yellow", "black"};

// Relies on readDeviceRecord having checked that the whole 294-byte table is present. The count is
// checked before it is used to read samples, since more than 21 would overrun both the table and
// the array.
bool readTransfer(const uint8_t* table, TransferTable& out, int ink, std::string* error) {
    out.count = machineWord(table, 0);
    const std::string which = std::string("the ") + kInkNames[ink] + " transfer table";
    // Two samples at least: the ends extrapolate from the outer two.
    if (out.count < 2 || out.count > kMaxTransferSamples)
        return fail(error, which + " has " + std::to_string(out.count) + " samples (2 to 21 can be used)");
    double header[3];
    if (!readNumbers(table, 2, header, 3)) return fail(error, which + " has a number that is not finite");
    out.origin = header[0];
    out.middle = header[1];
    out.step = header[2];
    if (out.step == 0) return fail(error, which + " has a step of 0");
    // Samples past the count stay 0, and writeDeviceRecord stores them as such.
    out.samples.fill(0);
    if (!readNumbers(table, kTransferSamplesAt, out.samples.data(), size_t(out.count)))
        return fail(error, which + " has a sample that is not finite");
    return true;
}

}  // namespace

// The value is significand * 2^(exponent - 16383 - 63). For 1.0 the exponent is 16383 and the
// significand 2^63, giving 2^63 * 2^-63. A significand of more than 53 bits is rounded to a
// double, and a magnitude too large for one becomes infinite, which readNumbers refuses.
double readStoredNumber(const uint8_t* bytes) {
    const uint16_t signAndExponent = reversedWord(bytes, 0);
    uint64_t significand = 0;
    // The word at offset 2 is padding and takes no part in the value.
    for (size_t at = 4; at <= 10; at += 2)
        significand = significand << 16 | reversedWord(bytes, at);
    const int exponent = signAndExponent & 0x7FFF;
    const bool negative = (signAndExponent & 0x8000) != 0;
    double value;
    // The shift drops the explicit integer bit, so the fraction bits alone tell infinity from NaN.
    if (exponent == 0x7FFF)
        value = (significand << 1) == 0 ? INFINITY : NAN;
    else
        value = std::ldexp(double(significand), exponent - kExponentBias - 63);
    return negative ? -value : value;
}

void writeStoredNumber(double value, uint8_t* bytes) {
    std::memset(bytes, 0, kStoredNumberBytes);
    // signbit rather than a comparison with 0, so that -0.0 keeps its sign.
    uint16_t signAndExponent = std::signbit(value) ? 0x8000 : 0;
    uint64_t significand = 0;
    if (std::isnan(value)) {
        signAndExponent |= 0x7FFF;
        // Sets the integer bit and the top fraction bit; the latter survives the reader's shift,
        // so the value reads back as NaN.
        significand = uint64_t(3) << 62;
    } else if (std::isinf(value)) {
        signAndExponent |= 0x7FFF;
        significand = uint64_t(1) << 63;
    } else if (value != 0) {
        int power = 0;
        // frexp returns a fraction from 0.5 up to but not including 1, so scaling by 2^64 fits 64
        // bits and sets the integer bit. The format counts from 1 instead, hence power - 1. For 10
        // the fraction is 0.625 and the power 4, giving significand 0xA000000000000000 and
        // exponent 16386.
        const double fraction = std::frexp(std::fabs(value), &power);
        significand = uint64_t(std::ldexp(fraction, 64));
        signAndExponent |= uint16_t(power - 1 + kExponentBias);
    }
    putReversedWord(bytes, 0, signAndExponent);
    // Goes from the least significant word at 10 down to the most significant at 4, the reverse of
    // the reading loop.
    for (size_t at = 10; at >= 4; at -= 2) {
        putReversedWord(bytes, at, uint16_t(significand));
        significand >>= 16;
    }
}

// Everything is decoded into a local record and moved to `out` at the end, so a refused record
// leaves `out` untouched. The one size check covers all the fixed offsets; bytes beyond 4398 are
// ignored.
bool readDeviceRecord(const uint8_t* data, size_t size, DeviceRecord& out, std::string* error) {
    if (data == nullptr || size < kDeviceRecordBytes)
        return fail(error, "the device record holds " + std::to_string(size) + " bytes, fewer than the " +
                               std::to_string(kDeviceRecordBytes) + " it needs");
    DeviceRecord record;
    record.flags = data[0];
    for (int ink = 0; ink < 4; ++ink)
        for (int end = 0; end < 2; ++end)
            record.limits[ink][end] = machineWord(data, kDeviceLimitsAt + size_t(ink * 4 + end * 2));
    const uint8_t* name = data + kDeviceMatrixNameAt;
    // The search is bounded to the field, so a name without a terminator cannot run into the data
    // after it. The longest name accepted is 254 bytes.
    const void* nul = std::memchr(name, 0, kDeviceMatrixNameBytes);
    if (nul == nullptr) return fail(error, "the device record's matrix name does not end within 255 bytes");
    record.matrixName.assign(reinterpret_cast<const char*>(name), size_t(static_cast<const uint8_t*>(nul) - name));
    for (int ink = 0; ink < 4; ++ink)
        if (!readTransfer(data + kDeviceTransferAt + size_t(ink) * kTransferTableBytes, record.transfer[ink], ink,
                          error))
            return false;
    for (int ink = 0; ink < 4; ++ink)
        for (size_t k = 0; k < 256; ++k) {
            // Each ink's table takes 512 bytes, so magenta starts at 2350 + 512 = 2862. The upper
            // limit of 32767 is the largest int16_t, which leaves only negative values to refuse.
            const int16_t coverage = machineWord(data, kDeviceDensityAt + (size_t(ink) * 256 + k) * 2);
            if (coverage < 0)
                return fail(error, std::string("the ") + kInkNames[ink] + " density table holds a negative coverage");
            record.density[ink][k] = coverage;
        }
    out = std::move(record);
    return true;
}

// The size is checked twice: first for the fixed header, then for the grid once its point count is
// known and in range. As with the device record, `out` changes only on success.
bool readMatrixRecord(const uint8_t* data, size_t size, MatrixRecord& out, std::string* error) {
    if (data == nullptr || size < kMatrixGridAt)
        return fail(error, "the matrix record holds " + std::to_string(size) + " bytes, fewer than its header's " +
                               std::to_string(kMatrixGridAt));
    MatrixRecord record;
    record.flags = machineWord(data, 0);
    record.points = machineWord(data, 2);
    if (record.points < kMinGridPoints || record.points > kMaxGridPoints)
        return fail(error, "the matrix record has " + std::to_string(record.points) +
                               " grid points an axis (2 to 64 can be used)");
    const size_t cells = size_t(record.points) * size_t(record.points) * size_t(record.points);
    // A cell is four inks of 2 bytes. Subtracting is sound because the size is already known to
    // reach the grid. Two points an axis make 8 cells and 64 bytes, so the smallest record is 1500
    // bytes.
    if (size - kMatrixGridAt < cells * 8)
        return fail(error, "the matrix record's grid of " + std::to_string(cells) + " cells runs past its " +
                               std::to_string(size) + " bytes");
    // Sixteen primaries of 36 bytes fill 204 to 779, right up to the calibration.
    for (size_t i = 0; i < 16; ++i)
        if (!readNumbers(data, kMatrixPrimariesAt + i * 3 * kStoredNumberBytes, record.primaries[i].data(), 3))
            return fail(error, "the matrix record's primary " + std::to_string(i) + " is not finite");
    if (!readNumbers(data, kMatrixCalibrationAt, record.calibration.data(), 12))
        return fail(error, "the matrix record's monitor calibration is not finite");
    if (!readNumbers(data, kMatrixGammaAt, &record.gamma, 1))
        return fail(error, "the matrix record's gamma is not finite");
    // The gamma map raises to 1 / gamma in 16.16: keep that exponent sound.
    if ((record.flags & kMatrixGammaMap) && !(record.gamma >= 0.05 && record.gamma <= 20))
        return fail(error, "the matrix record's gamma " + std::to_string(record.gamma) + " is outside 0.05 to 20");
    // Allocated only after the size check, so the record must really hold as many cells as it
    // claims.
    record.grid.resize(cells * 4);
    for (size_t i = 0; i < cells * 4; ++i) {
        const int16_t amount = machineWord(data, kMatrixGridAt + i * 2);
        if (amount < 0 || amount > kFullInk)
            return fail(error, "the matrix record's grid holds an ink amount of " + std::to_string(amount) +
                                   " (0 to 4096 can be used)");
        record.grid[i] = amount;
    }
    out = std::move(record);
    return true;
}

// The inverse of readDeviceRecord, but without its checks: values out of range are written as they
// are and refused only when read back.
std::vector<uint8_t> writeDeviceRecord(const DeviceRecord& record) {
    // Starting from zeros gives the matrix name its terminator and leaves the bytes between known
    // fields at 0.
    std::vector<uint8_t> data(kDeviceRecordBytes, 0);
    data[0] = record.flags;
    for (int ink = 0; ink < 4; ++ink)
        for (int end = 0; end < 2; ++end)
            putMachineWord(data, kDeviceLimitsAt + size_t(ink * 4 + end * 2), record.limits[ink][end]);
    // Copies at most 254 bytes, so a longer name is cut and the field still ends in a zero.
    std::memcpy(data.data() + kDeviceMatrixNameAt, record.matrixName.data(),
                std::min(record.matrixName.size(), kDeviceMatrixNameBytes - 1));
    for (size_t ink = 0; ink < 4; ++ink) {
        const TransferTable& table = record.transfer[ink];
        const size_t at = kDeviceTransferAt + ink * kTransferTableBytes;
        putMachineWord(data, at, int16_t(table.count));
        const double header[3] = {table.origin, table.middle, table.step};
        writeNumbers(data, at + 2, header, 3);
        // Writes all 21 samples whatever the count, filling the table to its end.
        writeNumbers(data, at + kTransferSamplesAt, table.samples.data(), size_t(kMaxTransferSamples));
    }
    for (size_t ink = 0; ink < 4; ++ink)
        for (size_t k = 0; k < 256; ++k)
            putMachineWord(data, kDeviceDensityAt + (ink * 256 + k) * 2, record.density[ink][k]);
    return data;
}

std::vector<uint8_t> writeMatrixRecord(const MatrixRecord& record) {
    // The length follows the grid vector, not `points`. The two must agree, with points³ * 4
    // amounts: 2 points need 32, and fewer would make readMatrixRecord refuse the result.
    std::vector<uint8_t> data(kMatrixGridAt + record.grid.size() * 2, 0);
    putMachineWord(data, 0, record.flags);
    putMachineWord(data, 2, int16_t(record.points));
    for (size_t i = 0; i < 16; ++i)
        writeNumbers(data, kMatrixPrimariesAt + i * 3 * kStoredNumberBytes, record.primaries[i].data(), 3);
    writeNumbers(data, kMatrixCalibrationAt, record.calibration.data(), 12);
    writeNumbers(data, kMatrixGammaAt, &record.gamma, 1);
    for (size_t i = 0; i < record.grid.size(); ++i)
        putMachineWord(data, kMatrixGridAt + i * 2, record.grid[i]);
    return data;
}

}  // namespace Zantiq::Orvella::ColorMgmt
