// RGB pixels to three-ink (CMY) or four-ink (CMYK) separations for one
// printing device, and ink amounts back to the RGB that device prints, all
// through tables built once from the device's two stored records. One
// device is set up at a time; every conversion is refused until a set-up
// has completed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "colormgmt/separation_records.h"

namespace Zantiq::Orvella::ColorMgmt {

// The monitor's colour model: RGB (0 to 1) to CIE and back, from the
// monitor's calibration.
struct MonitorModel {
    std::array<std::array<double, 3>, 3> R2C{};
    std::array<std::array<double, 3>, 3> C2R{};

    // From Y, x, y of red, green, blue and white (the three Y of the
    // primaries are not used); none gives the default monitor. C2R keeps
    // its values when R2C is too close to singular to invert.
    void cie_init(const double* calibration);
    // rgb to Y, x, y (x and y 0 for black).
    void rgbtocie(const double rgb[3], double Yxy[3]) const;
    void cietorgb(const double Yxy[3], double rgb[3]) const;
    // The Y the brightest RGB (1, 1, 1) has.
    double whiteY() const { return R2C[1][0] + R2C[1][1] + R2C[1][2]; }
    // The overprint colours (count of them) to monitor RGB.
    void color_set_rgb(const std::array<double, 3>* Yxy, std::array<double, 3>* rgb, size_t count, bool white,
                       bool black, bool clip) const;
};
// Brings an RGB triple into 0 to 1, keeping its hue.
void clip_rgb_space(double rgb[3]);

// Value of a transfer table at x (a uniform cubic B-spline through its
// samples, extrapolated linearly past both ends).
double table_func(const TransferTable& table, double x);

class Separations {
public:
    // The program's separations (one device at a time).
    static Separations& instance();
    Separations() = default;
    Separations(const Separations&) = delete;
    Separations& operator=(const Separations&) = delete;

    // Builds every table from the two records; `linearDensity` replaces the
    // device's density tables by straight lines, `noUndercolor` separates
    // black as black ink alone. The records have been read (and checked)
    // by readDeviceRecord and readMatrixRecord.
    bool setup_seps(const DeviceRecord& device, const MatrixRecord& matrix, bool linearDensity = false,
                    bool noUndercolor = false);
    void terminate();
    bool ready() const { return mReady; }
    int inks() const { return mInks; }
    bool separatePrintStep() const { return mSeparatePrintStep; }
    const std::string& deviceName() const { return mDeviceName; }
    void setDeviceName(std::string name) { mDeviceName = std::move(name); }

    // Rows of RGB words (top byte ignored) to separated words: cyan in the
    // top byte, then magenta, yellow and black (0 for three inks); 255 is
    // full ink. False, with nothing written, when no device is set up.
    bool colorconvert(const uint32_t* source, uint32_t* destination, size_t count);
    // One plate (0 cyan, 1 magenta, 2 yellow, 3 black) as bytes.
    bool colorconvertcomponent(const uint32_t* source, uint8_t* destination, size_t count, int plate);
    // Separated words back to the RGB words the device prints.
    bool colorunconvert(const uint32_t* source, uint32_t* destination, size_t count);
    // An RGB word to what the device prints; false (unchanged) without a
    // device.
    bool printable(uint32_t& rgb);

    // One pixel through the grid (no cache, no undercolour rule).
    uint32_t RGB_to_CMYK(uint32_t rgb) const;
    uint32_t RGB_to_CMY(uint32_t rgb) const;
    uint8_t RGB_to_component(uint32_t rgb, int plate) const;
    // Ink coverages (0 to 32767, first argument cyan) to an RGB word.
    uint32_t Neugebauer3(int a1, int a2, int a3) const;
    uint32_t Neugebauer4(int a1, int a2, int a3, int a4) const;

    // The tables, for what is tested against their definitions.
    const std::array<int16_t, 256>& matFrac() const { return mMatFrac; }
    const std::array<uint8_t, 1025>& gammaMap() const { return mGammaMap; }
    const std::array<std::array<int16_t, 3>, 16>& matchSet() const { return mMatch; }
    const std::array<std::array<int16_t, 2>, 4>& inkLimits() const { return mLimits; }
    const MonitorModel& monitor() const { return mMonitor; }

private:
    uint32_t separate(uint32_t rgb) const;
    uint32_t neugebauer(const int* coverages, int inks) const;
    uint32_t unconvert(uint32_t separated) const;

    bool mReady = false;
    int mInks = 3;
    bool mPerInkTables = false;
    bool mSeparatePrintStep = false;
    bool mNoUndercolor = false;
    std::string mDeviceName;
    int mPoints = 0;
    size_t mRStep = 0, mGStep = 0, mBStep = 0;
    // The grid with its ink amounts through the transfer curves.
    std::vector<int16_t> mGrid;
    std::array<std::array<int16_t, 3>, 16> mMatch{};
    std::array<uint32_t, 256> mRedIndex{}, mGreenIndex{}, mBlueIndex{};
    std::array<int16_t, 256> mMatFrac{};
    std::array<uint8_t, 1025> mGammaMap{};
    std::array<std::array<int16_t, 256>, 4> mDensity{};
    std::array<std::array<int16_t, 2>, 4> mLimits{};
    MonitorModel mMonitor;
    // The one-entry caches of whole pixels and of one plate.
    uint32_t mLastRGB = ~0u, mLastCMYK = 0;
    int mLastSep = -1;
    uint32_t mLastComponentRGB = ~0u;
    uint8_t mLastComponent = 0;
};

// The device store shipped with the program: its path (empty when it is not
// there) and the set-up of a device by name from it or another store.
std::string separationStorePath();
// Reads the device record `name` and the matrix record it names from the
// store at `storePath` and sets `separations` up; false with the reason in
// `error` (and `alert` set to 158 for a missing device, 157 for a missing
// matrix, 0 otherwise).
bool setupFromStore(Separations& separations, const std::string& storePath, const std::string& name,
                    std::string* error, short* alert = nullptr);

// The program's doors to its separations. Names are length-prefixed.
bool separation_setup(const unsigned char* name);
bool temp_separation_setup(const unsigned char* name, bool* started);
void temp_separation_terminate(bool started);
void separation_terminate();
bool seps_going();
// The device the printable-colour check sets up (indexed string 190 of
// list 1).
std::string printableDeviceName();
// The printable-colour check's separation: that device set up (an alert
// says why when it cannot be), and a colour (0x00RRGGBB) as it prints,
// unchanged while no device is set up.
bool printable_separation_setup();
uint32_t printable_separation_color(uint32_t rgb);

}  // namespace Zantiq::Orvella::ColorMgmt
