// CIELab TIFF pictures, 8 and 16 bits a sample, with alpha or without, read
// as sRGB through LittleCMS's Lab profile (D50, the white point libtiff and
// Adobe's TIFF notes give a Lab file without one): each pixel as LittleCMS
// turns the stored Lab into sRGB, close to the sRGB picture the Lab was made
// from. Lab relative to another white point the file names (ImageMagick
// writes D65) reads as close, and so does libvips's signed 16-bit Lab, which
// names no white and is relative to D65.
#include "format_test_pictures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>

using namespace format_tests;

namespace {

// A sweep of sRGB colours: hues across, lightness down, a grey column.
std::vector<uint8_t> SourceColours(uint32_t w, uint32_t h) {
    std::vector<uint8_t> rgb;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double hue = 6.0 * x / w, light = 1.0 - double(y) / (h - 1);
            double c[3];
            for (int k = 0; k < 3; ++k) {
                const double d = std::fabs(std::fmod(hue + 4.0 - 2.0 * k, 6.0) - 3.0);
                c[k] = std::clamp(d - 1.0, 0.0, 1.0);
            }
            for (int k = 0; k < 3; ++k) {
                const double v = x == 0 ? light : light * (0.25 + 0.75 * c[k]);
                rgb.push_back(uint8_t(std::lround(v * 255)));
            }
        }
    return rgb;
}

// `count` pixels from one profile to the other (both closed after).
void Transformed(const void* from, cmsHPROFILE source, cmsUInt32Number inFormat, cmsHPROFILE target,
                 cmsUInt32Number outFormat, void* to, size_t count) {
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, inFormat, target, outFormat, INTENT_RELATIVE_COLORIMETRIC, 0);
    EXPECT_NE(transform, nullptr);
    if (transform) cmsDoTransform(transform, from, to, cmsUInt32Number(count));
    cmsDeleteTransform(transform);
    cmsCloseProfile(source);
    cmsCloseProfile(target);
}

// The picture's Lab stored as a CIELab TIFF stores it: L* over 0 to 255
// (or 65535), a* and b* signed (in 1/256 steps at 16 bits); the stored Lab
// read back, and the file.
struct LabFile {
    std::vector<cmsCIELab> stored;
    std::vector<uint8_t> bytes;
};

LabFile MakeLabTiff(const std::vector<cmsCIELab>& lab, uint32_t w, uint32_t h, uint16_t bits, bool alpha,
                    const cmsCIExyY* white) {
    LabFile file;
    orvella_test::ScratchFolder folder;
    const std::string path = folder / "lab.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff) return file;
    const uint16_t samples = alpha ? 4 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CIELAB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 5);
    if (alpha) {
        const uint16_t kind[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, kind);
    }
    if (white) {
        float chromaticity[2] = {float(white->x), float(white->y)};
        TIFFSetField(tiff, TIFFTAG_WHITEPOINT, chromaticity);
    }
    const double top = bits == 8 ? 255 : 65535, step = bits == 8 ? 1 : 256;
    std::vector<uint8_t> row(size_t(w) * samples * bits / 8);
    bool written = true;
    for (uint32_t y = 0; y < h && written; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const cmsCIELab& c = lab[size_t(y) * w + x];
            const long l = std::lround(std::clamp(c.L / 100 * top, 0.0, top));
            const long a = std::lround(std::clamp(c.a * step, -128 * step, 127 * step));
            const long b = std::lround(std::clamp(c.b * step, -128 * step, 127 * step));
            const long opacity = long((x * 37 + y * 11) % 256 * (bits == 8 ? 1 : 257));
            const long values[4] = {l, a, b, opacity};
            for (int s = 0; s < samples; ++s) {
                const size_t at = (size_t(x) * samples + size_t(s)) * (bits / 8);
                if (bits == 8) {
                    row[at] = uint8_t(values[s] & 0xFF);
                } else {
                    const uint16_t v = uint16_t(values[s] & 0xFFFF);
                    std::memcpy(&row[at], &v, 2);
                }
            }
            file.stored.push_back({double(l) / top * 100, double(a) / step, double(b) / step});
        }
        written = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
    }
    written = written && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    const std::string bytes = orvella_test::ScratchFolder::read(path);
    if (written) file.bytes.assign(bytes.begin(), bytes.end());
    return file;
}

double Psnr(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& rgb) {
    double squares = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
        const double d = double(rgba[i / 3 * 4 + i % 3]) - rgb[i];
        squares += d * d;
    }
    return squares == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(rgb.size()) / squares);
}

TEST(LabTiff, ReadsThroughLittleCmsLabProfile) {
    const uint32_t w = 24, h = 16;
    const std::vector<uint8_t> source = SourceColours(w, h);
    std::vector<cmsCIELab> lab(size_t(w) * h);
    Transformed(source.data(), cmsCreate_sRGBProfile(), TYPE_RGB_8, cmsCreateLab4Profile(nullptr), TYPE_Lab_DBL,
                lab.data(), lab.size());
    // The same Lab relative to D65, adapted there as LittleCMS adapts.
    cmsCIExyY d65xyY;
    cmsWhitePointFromTemp(&d65xyY, 6504);
    cmsCIEXYZ d65;
    cmsxyY2XYZ(&d65, &d65xyY);
    std::vector<cmsCIELab> lab65;
    for (const cmsCIELab& c : lab) {
        cmsCIEXYZ seen, adapted;
        cmsLab2XYZ(cmsD50_XYZ(), &seen, &c);
        cmsAdaptToIlluminant(&adapted, cmsD50_XYZ(), &d65, &seen);
        lab65.emplace_back();
        cmsXYZ2Lab(&d65, &lab65.back(), &adapted);
    }
    // The least PSNR from the source: libtiff's own conversion gives about
    // 24 dB for this picture, and reading D65 Lab as D50 about 30.
    const struct {
        uint16_t bits;
        bool alpha;
        bool d65;
        double least;
    } cases[] = {{8, false, false, 45}, {16, false, false, 60}, {8, true, false, 45},
                 {16, true, false, 60}, {8, false, true, 45},  {16, false, true, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits" + (c.alpha ? " with alpha" : "") + (c.d65 ? ", D65" : ""));
        const LabFile file = MakeLabTiff(c.d65 ? lab65 : lab, w, h, c.bits, c.alpha, c.d65 ? &d65xyY : nullptr);
        ASSERT_FALSE(file.bytes.empty());
        const ReadResult read = Read(file.bytes);
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.picture.width, w);
        ASSERT_EQ(read.picture.height, h);
        EXPECT_GE(Psnr(read.picture.rgba, source), c.least);
        if (c.d65) continue;
        std::vector<uint8_t> expected(source.size());
        Transformed(file.stored.data(), cmsCreateLab4Profile(nullptr), TYPE_Lab_DBL, cmsCreate_sRGBProfile(),
                    TYPE_RGB_8, expected.data(), file.stored.size());
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            const uint32_t x = uint32_t(i % w), y = uint32_t(i / w);
            const unsigned opacity = c.alpha ? (x * 37 + y * 11) % 256 : 255;
            ASSERT_EQ(Pixel(read.picture, x, y),
                      (std::vector<unsigned>{expected[i * 3], expected[i * 3 + 1], expected[i * 3 + 2], opacity}))
                << x << "," << y;
        }
        EXPECT_EQ(read.picture.hasAlpha, c.alpha);
    }
}

// A picture libvips made ("vips colourspace source.png labs.tif labs": samples
// marked signed, no white point named) reads as the sRGB picture it was made
// from.
TEST(LabTiff, LibvipsSignedLabReadsAsItsSource) {
    const ReadResult source = ReadPictureFile(orvella_test::test_data_path("pictures/vips_labs_source.png"));
    const ReadResult lab = ReadPictureFile(orvella_test::test_data_path("pictures/vips_labs_16.tif"));
    ASSERT_TRUE(source.ok) << source.error;
    ASSERT_TRUE(lab.ok) << lab.error;
    ASSERT_EQ(lab.picture.width, source.picture.width);
    ASSERT_EQ(lab.picture.height, source.picture.height);
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < source.picture.rgba.size(); ++i)
        if (i % 4 != 3) rgb.push_back(source.picture.rgba[i]);
    EXPECT_GE(Psnr(lab.picture.rgba, rgb), 60.0);
    int most = 0;
    for (size_t i = 0; i < lab.picture.rgba.size(); ++i)
        most = std::max(most, std::abs(int(lab.picture.rgba[i]) - int(source.picture.rgba[i])));
    EXPECT_LE(most, 1);
}

} // namespace
