// The separations: records read with every field checked, the tables built
// from them, conversions refused before a set-up, the grid, ink limit,
// transfer and monitor rules, and the shipped printing devices.
#include "colormgmt/separations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/alert_recorder.h"
#include "resources/common_routines.h"
#include "support/test_support.h"

namespace {

using namespace Zantiq::Orvella::ColorMgmt;

// The identity on 0 to 1: sample i stands at x = i / (kMaxTransferSamples - 1) and has that same
// value. With it in place, a conversion's result shows the grid, the limits and the black rule
// alone.
TransferTable linearTable() {
    TransferTable table;
    table.count = kMaxTransferSamples;
    table.origin = 0;
    table.step = 1.0 / (kMaxTransferSamples - 1);
    for (int i = 0; i < kMaxTransferSamples; ++i)
        table.samples[size_t(i)] = double(i) / (kMaxTransferSamples - 1);
    return table;
}

// A device that changes as little as possible: limits of 0 to 100 %, linear transfer, and a
// density ramp that takes byte 0 to 0, 128 to 16447 and 255 to 32767. The product is computed as
// int, since 32767 * 255 would not fit the table's int16_t.
DeviceRecord testDevice(bool fourInks) {
    DeviceRecord device;
    device.flags = uint8_t((fourInks ? kDeviceFourInks : 0) | kDevicePerInkTables);
    for (auto& limit : device.limits)
        limit = {0, 100};
    device.matrixName = "grid";
    device.transfer.fill(linearTable());
    for (auto& table : device.density)
        for (int k = 0; k < 256; ++k)
            table[size_t(k)] = int16_t(32767 * k / 255);
    return device;
}

// A grid whose cyan follows red down, magenta green and yellow blue; black
// is the amount all three share.
MatrixRecord testMatrix(int points) {
    // Needs at least two points an axis, because the grid steps divide by points - 1.
    MatrixRecord matrix;
    matrix.flags = int16_t(kMatrixClipPrimaries);
    matrix.points = points;
    // Four triples of Y, x and y: red, green, blue and white. The MonitorModel test expects this
    // same white from the default calibration.
    const double defaultMonitor[12] = {0.24146, 0.607, 0.348, 0.65814, 0.278, 0.598,
                                       0.11966, 0.144, 0.063, 1.02568, 0.313, 0.329};
    std::copy(defaultMonitor, defaultMonitor + 12, matrix.calibration.begin());
    // Each bit of i is one ink of the overprint, bit 0 being cyan; bit 3 counts double. All share
    // one chromaticity and only Y falls: 0.9 for paper (i = 0), 0.9 / 5 = 0.18 for cyan alone, 0.9
    // / 21 = 0.043 for all four. Paper is therefore the brightest and 15 the darkest.
    for (size_t i = 0; i < 16; ++i) {
        const double inks = double((i & 1) + (i >> 1 & 1) + (i >> 2 & 1) + 2 * (i >> 3 & 1));
        matrix.primaries[i] = {0.9 / (1 + 4 * inks), 0.313, 0.329};
    }
    // Red varies slowest and blue fastest, with four amounts a point, so 3 points an axis give 27
    // * 4 = 108 amounts. On that grid the middle red has cyan 4096 - 4096 * 1 / 2 = 2048.
    for (int r = 0; r < points; ++r)
        for (int g = 0; g < points; ++g)
            for (int b = 0; b < points; ++b) {
                const int c = kFullInk - kFullInk * r / (points - 1), m = kFullInk - kFullInk * g / (points - 1),
                          y = kFullInk - kFullInk * b / (points - 1);
                // The order within a point is cyan, magenta, yellow, black, the same as in a
                // separated word from its high byte down.
                for (int amount : {c, m, y, std::min({c, m, y})})
                    matrix.grid.push_back(int16_t(amount));
            }
    return matrix;
}

TEST(SeparationRecords, StoredNumbersKeepTheirLayoutAndValue) {
    uint8_t bytes[kStoredNumberBytes];
    writeStoredNumber(1.0, bytes);
    // Reversed, 1.0 is exponent 0x3FFF in the first little-endian word and
    // the significand's top bit in the word at 4.
    EXPECT_EQ(bytes[11], 0xFF);
    // Bytes 10 and 11 together hold the exponent with its high byte first, 0x3F then 0xFF; bytes 6
    // and 7 hold the top of the significand in the same way, 0x80 then 0x00.
    EXPECT_EQ(bytes[10], 0x3F);
    EXPECT_EQ(bytes[7], 0x00);
    EXPECT_EQ(bytes[6], 0x80);
    // Exact equality is right here: the stored significand is wider than a double's, so even 1/3
    // must come back bit for bit. The comma makes sure the write is done before the read.
    for (double value : {0.0, 1.0, -2.5, 0.001, 1.0 / 3, 65536.0, -1e-9})
        EXPECT_EQ((writeStoredNumber(value, bytes), readStoredNumber(bytes)), value) << value;
    // NaN is unequal to itself, so it cannot join the loop above.
    writeStoredNumber(NAN, bytes);
    EXPECT_TRUE(std::isnan(readStoredNumber(bytes)));
}

TEST(SeparationRecords, EveryCountNameAndRangeIsChecked) {
    const std::vector<uint8_t> device = writeDeviceRecord(testDevice(true));
    const std::vector<uint8_t> matrix = writeMatrixRecord(testMatrix(3));
    DeviceRecord readDevice;
    MatrixRecord readMatrix;
    std::string error;
    // The undamaged records must read first; otherwise a refusal below would say nothing about the
    // damage.
    ASSERT_TRUE(readDeviceRecord(device.data(), device.size(), readDevice, &error)) << error;
    ASSERT_TRUE(readMatrixRecord(matrix.data(), matrix.size(), readMatrix, &error)) << error;
    EXPECT_EQ(readDevice.matrixName, "grid");
    EXPECT_EQ(readMatrix.grid, testMatrix(3).grid);

    struct Case {
        const char* what;
        bool isDevice;
        void (*damage)(std::vector<uint8_t>&);
        const char* says;
    };
    // Each damage changes one thing at its place in the record. A transfer table starts with its
    // 2-byte sample count and has its step 26 bytes from its start; tables 0 and 2 are cyan and
    // yellow. In a matrix record the flags are at 0 and the grid points at 2, and each ink amount
    // takes 2 bytes.
    const Case cases[] = {
        {"a device record one byte short", true, [](std::vector<uint8_t>& b) { b.pop_back(); }, "fewer than"},
        {"22 transfer samples", true,
         [](std::vector<uint8_t>& b) { int16_t n = 22; std::memcpy(&b[kDeviceTransferAt + kTransferTableBytes], &n, 2); },
         "22 samples"},
        {"1 transfer sample", true,
         [](std::vector<uint8_t>& b) { int16_t n = 1; std::memcpy(&b[kDeviceTransferAt], &n, 2); }, "1 samples"},
        {"a negative sample count", true,
         [](std::vector<uint8_t>& b) { int16_t n = -5; std::memcpy(&b[kDeviceTransferAt + 3 * kTransferTableBytes], &n, 2); },
         "-5 samples"},
        {"a matrix name without its end", true,
         [](std::vector<uint8_t>& b) { std::memset(&b[kDeviceMatrixNameAt], 'a', kDeviceMatrixNameBytes); },
         "within 255 bytes"},
        {"a transfer step of 0", true,
         [](std::vector<uint8_t>& b) { writeStoredNumber(0, &b[kDeviceTransferAt + 2 * kTransferTableBytes + 2 + 24]); },
         "yellow transfer table has a step of 0"},
        {"a transfer step of -0", true,
         [](std::vector<uint8_t>& b) { writeStoredNumber(-0.0, &b[kDeviceTransferAt + 2 + 24]); },
         "cyan transfer table has a step of 0"},
        {"a sample that is not a number", true,
         [](std::vector<uint8_t>& b) { writeStoredNumber(NAN, &b[kDeviceTransferAt + 42 + 12]); }, "not finite"},
        {"a negative coverage", true,
         [](std::vector<uint8_t>& b) { int16_t v = -1; std::memcpy(&b[kDeviceDensityAt + 600], &v, 2); }, "negative"},
        {"a matrix record without its header", false, [](std::vector<uint8_t>& b) { b.resize(kMatrixGridAt - 1); },
         "fewer than"},
        {"one grid point", false, [](std::vector<uint8_t>& b) { int16_t n = 1; std::memcpy(&b[2], &n, 2); }, "1 grid"},
        {"65 grid points", false, [](std::vector<uint8_t>& b) { int16_t n = 65; std::memcpy(&b[2], &n, 2); }, "65 grid"},
        {"a grid cut short", false, [](std::vector<uint8_t>& b) { b.pop_back(); }, "runs past"},
        {"an ink amount past full", false,
         [](std::vector<uint8_t>& b) { int16_t v = 4097; std::memcpy(&b[kMatrixGridAt + 40], &v, 2); }, "4097"},
        {"a gamma of 0", false,
         [](std::vector<uint8_t>& b) {
             // The sound record does not ask for a gamma map, so the flag is set along with the
             // zero gamma.
             int16_t f = int16_t(kMatrixGammaMap);
             std::memcpy(&b[0], &f, 2);
             writeStoredNumber(0, &b[kMatrixGammaAt]);
         },
         "gamma"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that damages do not add up.
        std::vector<uint8_t> bytes = c.isDevice ? device : matrix;
        c.damage(bytes);
        // Cleared so that a message left by the case before cannot satisfy the search below.
        error.clear();
        const bool read = c.isDevice ? readDeviceRecord(bytes.data(), bytes.size(), readDevice, &error)
                                     : readMatrixRecord(bytes.data(), bytes.size(), readMatrix, &error);
        EXPECT_FALSE(read) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

TEST(Separations, ConversionsWithoutASetUpAreRefused) {
    Separations seps;
    // The outputs start as 7, a value to be found again if a refused call writes nothing.
    const uint32_t rgb[2] = {0x00FF0000u, 0x0000FF00u};
    uint32_t out[2] = {7, 7};
    uint8_t plate[2] = {7, 7};
    EXPECT_FALSE(seps.colorconvert(rgb, out, 2));
    EXPECT_FALSE(seps.colorunconvert(rgb, out, 2));
    EXPECT_FALSE(seps.colorconvertcomponent(rgb, plate, 2, 0));
    // printable() takes the pixel by reference and may change it, so a refusal must also leave it
    // alone.
    uint32_t pixel = 0x123456;
    EXPECT_FALSE(seps.printable(pixel));
    EXPECT_EQ(pixel, 0x123456u);
    EXPECT_EQ(out[0], 7u);
    EXPECT_EQ(plate[0], 7u);
    // Set up and terminated again: refused once more.
    ASSERT_TRUE(seps.setup_seps(testDevice(true), testMatrix(3)));
    // This success shows that the refusal after terminate() comes from the termination and not
    // from the records.
    EXPECT_TRUE(seps.colorconvert(rgb, out, 2));
    seps.terminate();
    EXPECT_FALSE(seps.colorconvert(rgb, out, 2));
}

TEST(Separations, GridInterpolationAndTheBlackRule) {
    Separations seps;
    // Two points an axis: every byte lies in cell 0.
    ASSERT_TRUE(seps.setup_seps(testDevice(true), testMatrix(2)));
    // Fractions are in units of 1/32768, so byte 255 stops just short of the next grid point. For
    // white, cyan becomes 4096 + (-4096 * 32735 >> 15) = 4, and 4 >> 4 is 0, so no ink is left
    // over.
    EXPECT_EQ(seps.matFrac()[255], 32735);
    EXPECT_EQ(seps.matFrac()[0], 0);
    struct Case {
        uint32_t rgb, separated;
    };
    // White needs no ink; pure red needs magenta and yellow; full cyan at
    // 0 red interpolates to 4096 >> 4, clamped to 255.
    const Case cases[] = {
        {0x00FFFFFFu, 0x00000000u}, {0x00FF0000u, 0x00FFFF00u}, {0x0000FFFFu, 0xFF000000u},
        {0x00000000u, 0xFFFFFFFFu}, {0xAB000000u, 0xFFFFFFFFu},
    };
    // The separated word has cyan in its top byte, then magenta, yellow and black. The last case
    // differs from black only in the unused top byte of the RGB word, which must not affect the
    // result.
    for (const Case& c : cases) {
        uint32_t out = 0;
        ASSERT_TRUE(seps.colorconvert(&c.rgb, &out, 1));
        EXPECT_EQ(out, c.separated) << std::hex << c.rgb;
    }
    // Half way along red: the fraction of byte 128 of the one cell.
    uint32_t mid = 0x0080FFFFu, out = 0;
    seps.colorconvert(&mid, &out, 1);
    // The product is negative and the shift rounds it down, so a fraction of an ink unit is lost,
    // not gained. Dividing by 32768 instead would round towards zero and could differ by one.
    const int expected = (kFullInk + ((0 - kFullInk) * seps.matFrac()[128] >> 15)) >> 4;
    EXPECT_EQ(int(out >> 24), expected);

    // Without undercolour, black is black ink alone, in rows and plates.
    ASSERT_TRUE(seps.setup_seps(testDevice(true), testMatrix(2), false, true));
    // Black comes twice and then white, so the row has both a repeated colour and a change after
    // it; white must not be given black's answer.
    const uint32_t row[3] = {0, 0, 0x00FFFFFFu};
    uint32_t separated[3];
    ASSERT_TRUE(seps.colorconvert(row, separated, 3));
    EXPECT_EQ(separated[0], 0x000000FFu);
    EXPECT_EQ(separated[2], 0u);
    uint8_t black[3], cyan[3];
    // A single plate must follow the same black rule as the whole row: full on the black plate,
    // empty on the cyan one.
    ASSERT_TRUE(seps.colorconvertcomponent(row, black, 3, kBlack));
    ASSERT_TRUE(seps.colorconvertcomponent(row, cyan, 3, kCyan));
    EXPECT_EQ(black[0], 255);
    EXPECT_EQ(cyan[0], 0);
    // Plates are numbered 0 to 3, so 4 is refused even though a set-up is in place.
    EXPECT_FALSE(seps.colorconvertcomponent(row, cyan, 3, 4));

    // Three inks leave the low byte empty.
    ASSERT_TRUE(seps.setup_seps(testDevice(false), testMatrix(2)));
    // The grid still carries a black amount for this pixel, but a device without that ink must not
    // pass it on.
    ASSERT_TRUE(seps.colorconvert(row, separated, 1));
    EXPECT_EQ(separated[0], 0xFFFFFF00u);
}

TEST(Separations, ANewSetUpForgetsTheLastColour) {
    Separations seps;
    ASSERT_TRUE(seps.setup_seps(testDevice(true), testMatrix(3)));
    // The same grey goes through both set-ups. Were the last colour's answer kept across
    // setup_seps, the second result would simply repeat the first.
    const uint32_t grey = 0x00404040u;
    uint32_t first = 0, second = 0;
    seps.colorconvert(&grey, &first, 1);
    DeviceRecord lighter = testDevice(true);
    for (auto& limit : lighter.limits)
        limit = {0, 50};
    ASSERT_TRUE(seps.setup_seps(lighter, testMatrix(3)));
    seps.colorconvert(&grey, &second, 1);
    EXPECT_NE(first, second);
    // A limit of 50 % is 2048 of 4096, and 2048 >> 4 = 128 = 0x80. Without the limit this grey
    // takes about three quarters of full cyan.
    EXPECT_LE(second >> 24, 0x80u);
}

TEST(Separations, InkLimitsHoldOnlyWhenEverySoundRangeHolds) {
    struct Case {
        int16_t low, high;
        int16_t wantLow, wantHigh;
    };
    // A low above its high (10 and 5) resets every ink to 0 and 100.
    const Case cases[] = {{10, 90, 409, 3686}, {10, 5, 0, 4096}, {-1, 50, 0, 4096}, {0, 101, 0, 4096}, {20, 20, 0, 4096}};
    for (const Case& c : cases) {
        DeviceRecord device = testDevice(true);
        device.limits[kMagenta] = {c.low, c.high};
        Separations seps;
        ASSERT_TRUE(seps.setup_seps(device, testMatrix(2)));
        EXPECT_EQ(seps.inkLimits()[kMagenta][0], c.wantLow) << c.low << " " << c.high;
        EXPECT_EQ(seps.inkLimits()[kMagenta][1], c.wantHigh) << c.low << " " << c.high;
        EXPECT_EQ(seps.inkLimits()[kCyan][1], 4096);
    }
    // The limits clamp the grid: 90 % magenta at most.
    DeviceRecord device = testDevice(true);
    device.limits[kMagenta] = {0, 90};
    Separations seps;
    ASSERT_TRUE(seps.setup_seps(device, testMatrix(2)));
    const uint32_t black = 0;
    uint32_t out = 0;
    seps.colorconvert(&black, &out, 1);
    // Black asks for full magenta, 4096, which would print as 255; the limit holds it at 3686 >> 4
    // = 230.
    EXPECT_EQ(out >> 16 & 0xFF, uint32_t(3686 >> 4));
}

TEST(Separations, TransferTablesAreSplinesExtrapolatedPastTheirEnds) {
    const TransferTable table = linearTable();
    // A spline through samples on a straight line is that line, so points between the samples,
    // such as 0.73, must come out as themselves too.
    for (double x : {0.0, 0.25, 0.5, 0.73, 1.0})
        EXPECT_NEAR(table_func(table, x), x, 1e-6) << x;
    // Before the origin the line through the first two samples goes on.
    TransferTable bent = table;
    // Moving the origin to 0.5 puts x = 0 half a unit before the first sample. The first two
    // samples have a slope of 1, so the value is 0 - 0.5 = -0.5.
    bent.origin = 0.5;
    EXPECT_NEAR(table_func(bent, 0.0), -0.5, 1e-6);
    // A step far below the samples' spacing stays bounded.
    bent.step = 1e-300;
    // The square of 1e-300 is too small for a double and becomes 0, so a formula dividing by the
    // squared step would give an infinity or NaN here.
    EXPECT_TRUE(std::isfinite(table_func(bent, 1.0)));
}

TEST(Separations, MonitorModel) {
    MonitorModel model;
    // A null calibration selects the built-in one, whose white is checked below.
    model.cie_init(nullptr);
    // RGB to CIE and back is the identity, and white is the calibration's.
    const double rgb[3] = {0.2, 0.5, 0.9};
    double Yxy[3], back[3];
    model.rgbtocie(rgb, Yxy);
    model.cietorgb(Yxy, back);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i], rgb[i], 1e-9);
    const double white[3] = {1, 1, 1};
    model.rgbtocie(white, Yxy);
    EXPECT_NEAR(Yxy[0], 1.02568, 1e-9);
    EXPECT_NEAR(Yxy[1], 0.313, 1e-9);
    EXPECT_NEAR(Yxy[2], 0.329, 1e-9);
    const double black[3] = {0, 0, 0};
    model.rgbtocie(black, Yxy);
    // Black has no chromaticity: x is a quotient whose divisor is 0 here, and it must come out as
    // 0, not NaN.
    EXPECT_EQ(Yxy[1], 0);

    // A calibration whose matrix has a determinant of 0.00005 keeps the
    // inverse it had: scale the white's Y until it is that small.
    const auto before = model.C2R;
    double calibration[12] = {0, 0.607, 0.348, 0, 0.278, 0.598, 0, 0.144, 0.063, 1, 0.313, 0.329};
    // The probe has a white Y of 1 and serves only to show its R2C matrix, whose determinant is
    // worked out below.
    MonitorModel probe;
    probe.cie_init(calibration);
    const auto& m = probe.R2C;
    const double unitDet = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // The matrix grows in proportion to the white's Y, so its determinant grows with the cube,
    // hence the cube root. If unitDet were 0.4, Y would be 0.05, as 0.05 * 0.05 * 0.05 * 0.4 =
    // 0.00005.
    calibration[9] = std::cbrt(0.00005 / unitDet);
    model.cie_init(calibration);
    EXPECT_EQ(model.C2R, before);

    struct Clip {
        double in[3], out[3];
    };
    // Colours in range stay. Values above 1 are divided by the largest: 2, 1, 0 becomes 1, 0.5, 0.
    // With a negative value the range is stretched so that the smallest becomes 0 and the largest
    // stays: 0.25 becomes (0.25 + 0.5) / (0.5 + 0.5) * 0.5 = 0.375.
    const Clip clips[] = {
        {{0.2, 0.4, 0.6}, {0.2, 0.4, 0.6}},
        {{2, 1, 0}, {1, 0.5, 0}},
        {{-0.5, 0.5, 0.25}, {0, 0.5, 0.375}},
    };
    for (const Clip& c : clips) {
        double v[3] = {c.in[0], c.in[1], c.in[2]};
        clip_rgb_space(v);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], c.out[i], 1e-9) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    }
}

TEST(Separations, NeugebauerSplitsTheAreaByInk) {
    Separations seps;
    ASSERT_TRUE(seps.setup_seps(testDevice(true), testMatrix(2)));
    // The brightest overprint (paper) became white, the darkest black.
    EXPECT_EQ(seps.matchSet()[0][0], 4096);
    EXPECT_EQ(seps.matchSet()[15][1], 0);
    // No ink: all paper, (32767 * 4096 >> 15) = 4095 into the linear map.
    const uint8_t paper = seps.gammaMap()[size_t((4095 * 255) >> 10)];
    // Multiplying by 0x010101 repeats the byte in red, green and blue; paper has the same match
    // value in each.
    EXPECT_EQ(seps.Neugebauer4(0, 0, 0, 0), uint32_t(paper) * 0x010101u);
    // With every ink at full coverage only overprint 15, the darkest, has any area.
    EXPECT_EQ(seps.Neugebauer4(kFullCoverage, kFullCoverage, kFullCoverage, kFullCoverage), 0u);
    // Full cyan alone shows the cyan overprint.
    const int16_t* cyan = seps.matchSet()[1].data();
    // Does for one overprint at full area what was worked out for paper above. A match of 4096
    // gives index 1019, and the cap at 1023 keeps the index inside the map.
    auto mapped = [&](int match) { return uint32_t(seps.gammaMap()[size_t(std::min(((32767 * match >> 15) * 255) >> 10, 1023))]); };
    EXPECT_EQ(seps.Neugebauer4(kFullCoverage, 0, 0, 0), mapped(cyan[0]) << 16 | mapped(cyan[1]) << 8 | mapped(cyan[2]));
    // Back from separated words through the density tables.
    const uint32_t separated[2] = {0, 0xFFFFFFFFu};
    uint32_t rgb[2];
    ASSERT_TRUE(seps.colorunconvert(separated, rgb, 2));
    EXPECT_EQ(rgb[0], uint32_t(paper) * 0x010101u);
    EXPECT_EQ(rgb[1], 0u);
}

std::string shippedStore() { return std::string(orvella_test::resources_dir()) + "/Orvella Separations.sqlite"; }

TEST(Separations, ShippedDevicesSetUpAndPrintSoundColours) {
    struct Case {
        const char* name;
        int inks;
    };
    for (const Case& c : {Case{"Coated Offset Press", 4}, Case{"Three-Ink Proofer", 3}}) {
        Separations seps;
        std::string error;
        ASSERT_TRUE(setupFromStore(seps, shippedStore(), c.name, &error)) << c.name << ": " << error;
        EXPECT_EQ(seps.inks(), c.inks);
        const uint32_t colours[3] = {0x00FFFFFFu, 0x00000000u, 0x00FF0000u};
        uint32_t separated[3], printed[3];
        ASSERT_TRUE(seps.colorconvert(colours, separated, 3));
        EXPECT_EQ(separated[0], 0u) << c.name;
        // Black is mostly black ink on the press, all three inks without one.
        EXPECT_GE(c.inks == 4 ? separated[1] & 0xFF : separated[1] >> 24, 200u) << c.name;
        // Prints back the inks just computed, so the bounds below test both directions together.
        // They are loose because the shipped tables hold no round numbers to compare with.
        ASSERT_TRUE(seps.colorunconvert(separated, printed, 3));
        // Paper is light, full ink dark, red stays reddest in red.
        EXPECT_GE(printed[0] & 0xFF, 200u) << c.name;
        EXPECT_LE(printed[1] >> 16 & 0xFF, 60u) << c.name;
        EXPECT_GT(printed[2] >> 16 & 0xFF, (printed[2] >> 8 & 0xFF) + 60) << c.name;
    }
    struct Missing {
        const char* name;
        short alert;
    };
    Separations seps;
    std::string error;
    short alert = 0;
    // An unknown device in a store that opens must give alert 158, the same alert the program
    // doors show for an unknown name below.
    EXPECT_FALSE(setupFromStore(seps, shippedStore(), "No Such Press", &error, &alert));
    EXPECT_EQ(alert, 158);
    EXPECT_FALSE(setupFromStore(seps, "/nonexistent/store.sqlite", "Coated Offset Press", &error, &alert));
    // Neither failed attempt may leave the object looking set up.
    EXPECT_FALSE(seps.ready());
}

TEST(Separations, ProgramDoorsSetUpOnceAndTellWhatFailed) {
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    // Declared after the presenter it points to, so it is destroyed first and the slot never
    // refers to a presenter that is gone.
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::AlertPresenterSlot> slot{&alerts};
    // The switch is shared by the whole program: it is turned off so that alerts reach the
    // recorder, and its old value is put back at the end.
    const bool quiet = NoAlerts();
    SetNoAlerts(false);
    const std::string device = printableDeviceName();
    ASSERT_EQ(device, "Coated Offset Press");
    // The doors take a length byte followed by the characters, with no terminator: 19, then
    // "Coated Offset Press".
    std::vector<unsigned char> name{uint8_t(device.size())};
    name.insert(name.end(), device.begin(), device.end());
    ASSERT_TRUE(separation_setup(name.data())) << (alerts.shown.empty() ? "" : alerts.shown[0]);
    EXPECT_TRUE(seps_going());
    // Already set up: nothing started, and the matching end keeps it.
    bool started = true;
    // started goes in as true, so finding it false proves that the call wrote it. Passing that
    // false on to temp_separation_terminate keeps the set-up that was there before.
    EXPECT_TRUE(temp_separation_setup(name.data(), &started));
    EXPECT_FALSE(started);
    temp_separation_terminate(started);
    EXPECT_TRUE(seps_going());
    separation_terminate();
    EXPECT_FALSE(seps_going());

    // The length byte 5 and five characters. The hex escape ends only because N is no hex digit; a
    // name beginning with A to F would be drawn into it.
    const unsigned char unknown[] = "\x05Nopes";
    EXPECT_FALSE(temp_separation_setup(unknown, &started));
    // started tells that no set-up was there beforehand, not that this one succeeded; the return
    // value tells that.
    EXPECT_TRUE(started);
    EXPECT_FALSE(seps_going());
    // Exactly one alert in the whole test, so the successful calls above showed none.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], orvella_test::RecordingAlertPresenter::textOf("1_158"));
    SetNoAlerts(quiet);
}

}  // namespace
