// TIFF through libtiff: the first picture of a file, in any layout libtiff's
// RGBA interface reads, as 8-bit RGBA (CMYK inks through the reader's colour
// conversion when one is given, CIELab through LittleCMS's Lab profile into
// sRGB); written as 8-bit RGB or RGBA (unassociated alpha), LZW-compressed
// with a horizontal predictor by default.
#include "formats/format_support.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <lcms2.h>
#include <memory>
#include <utility>
#include <tiffio.h>

namespace Zantiq::Orvella::Formats {

namespace {

// The bytes libtiff reads from or writes to, with its position.
struct TiffMemory {
    const uint8_t* data = nullptr;
    size_t size = 0;
    ByteSink* out = nullptr;
    uint64_t position = 0;
    std::string error;
};

tmsize_t tiffRead(thandle_t handle, void* to, tmsize_t count) {
    auto* m = static_cast<TiffMemory*>(handle);
    if (count < 0 || m->position >= m->size) return 0;
    const size_t n = size_t(std::min<uint64_t>(uint64_t(count), m->size - m->position));
    std::memcpy(to, m->data + m->position, n);
    m->position += n;
    return tmsize_t(n);
}

tmsize_t tiffWrite(thandle_t handle, void* from, tmsize_t count) {
    auto* m = static_cast<TiffMemory*>(handle);
    if (!m->out || count < 0) return -1;
    if (!m->out->writeAt(m->position, from, size_t(count))) {
        if (m->error.empty()) m->error = "the file cannot be written";
        return -1;
    }
    m->position += uint64_t(count);
    return count;
}

uint64_t tiffSize(thandle_t handle) {
    auto* m = static_cast<TiffMemory*>(handle);
    return m->out ? m->out->size() : m->size;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* m = static_cast<TiffMemory*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = m->position;
    if (whence == SEEK_END) base = tiffSize(handle);
    const uint64_t to = base + offset;
    if (!m->out && to > m->size) return toff_t(-1);
    m->position = to;
    return to;
}

int tiffClose(thandle_t) {
    return 0;
}

toff_t tiffSizeProc(thandle_t handle) {
    return tiffSize(handle);
}

int tiffMap(thandle_t, void**, toff_t*) {
    return 0;
}

void tiffUnmap(thandle_t, void*, toff_t) {}

int tiffOnError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* m = static_cast<TiffMemory*>(user);
    if (m && m->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        m->error = text;
    }
    return 1;
}

int tiffOnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

TIFF* tiffOpen(TiffMemory& memory, const char* mode, uint64_t mostBytes) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffOnError, &memory);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffOnWarning, &memory);
    if (mostBytes) TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min<uint64_t>(mostBytes, INT64_MAX)));
    TIFF* tiff = TIFFClientOpenExt("picture", mode, &memory, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                   tiffSizeProc, tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

// CIELab samples into sRGB through LittleCMS's Lab profile, whose white is
// D50. The samples are relative to the file's white point, D50 when it gives
// none (as libtiff and Adobe's TIFF notes take it); another one (ImageMagick
// writes D65) is adapted to D50 first, by LittleCMS's Bradford adaptation.
// A file whose samples are marked signed (SampleFormat 2, as libvips writes
// its 16-bit "labs" pictures, L* still over the unsigned range) and names no
// white is D65, the white libvips's Lab and the TIFF 6.0 notes use.
class TiffLabToRgb {
public:
    explicit TiffLabToRgb(const float* whitePoint) {
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        if (lab && srgb)
            mTransform = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGBA_8, INTENT_RELATIVE_COLORIMETRIC, 0);
        if (lab) cmsCloseProfile(lab);
        if (srgb) cmsCloseProfile(srgb);
        // A white point that is no chromaticity, or D50 itself, is D50.
        const double x = whitePoint ? whitePoint[0] : 0, y = whitePoint ? whitePoint[1] : 0;
        cmsCIExyY d50;
        cmsXYZ2xyY(&d50, cmsD50_XYZ());
        if (!(x > 0 && y > 0 && x + y < 1) || (std::fabs(x - d50.x) < 1e-3 && std::fabs(y - d50.y) < 1e-3)) return;
        const cmsCIExyY white = {x, y, 1.0};
        cmsxyY2XYZ(&mWhite, &white);
        // The adaptation is linear: its matrix's columns are the adapted axes.
        const cmsCIEXYZ axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int c = 0; c < 3; ++c) {
            cmsCIEXYZ adapted;
            if (!cmsAdaptToIlluminant(&adapted, &mWhite, cmsD50_XYZ(), &axes[c])) return;
            mAdaptation[0][c] = adapted.X, mAdaptation[1][c] = adapted.Y, mAdaptation[2][c] = adapted.Z;
        }
        mAdapts = true;
    }
    ~TiffLabToRgb() {
        if (mTransform) cmsDeleteTransform(mTransform);
    }
    TiffLabToRgb(const TiffLabToRgb&) = delete;
    TiffLabToRgb& operator=(const TiffLabToRgb&) = delete;
    bool made() const { return mTransform != nullptr; }
    // One row as stored, `samples` of `bits` (8 or 16) a pixel, L* then a*
    // and b*: L* over the whole unsigned range for 0 to 100, a* and b*
    // signed, whole units at 8 bits and 1/256 of one at 16. The colour bytes
    // of `rgba` are written, its alpha bytes left as they are.
    void convert(const uint8_t* row, uint16_t bits, size_t samples, size_t width, uint8_t* rgba) {
        mLab.resize(width);
        for (size_t x = 0; x < width; ++x) {
            const uint8_t* s = row + x * samples * (bits / 8);
            cmsCIELab& lab = mLab[x];
            if (bits == 8) {
                lab = {s[0] * 100.0 / 255.0, double(int8_t(s[1])), double(int8_t(s[2]))};
            } else {
                // libtiff hands 16-bit samples over in the machine's byte order.
                uint16_t l;
                int16_t a, b;
                std::memcpy(&l, s, 2);
                std::memcpy(&a, s + 2, 2);
                std::memcpy(&b, s + 4, 2);
                lab = {l * 100.0 / 65535.0, a / 256.0, b / 256.0};
            }
            if (mAdapts) {
                cmsCIEXYZ seen, adapted;
                cmsLab2XYZ(&mWhite, &seen, &lab);
                const double v[3] = {seen.X, seen.Y, seen.Z};
                double* to[3] = {&adapted.X, &adapted.Y, &adapted.Z};
                for (int r = 0; r < 3; ++r)
                    *to[r] = mAdaptation[r][0] * v[0] + mAdaptation[r][1] * v[1] + mAdaptation[r][2] * v[2];
                cmsXYZ2Lab(cmsD50_XYZ(), &lab, &adapted);
            }
        }
        cmsDoTransform(mTransform, mLab.data(), rgba, cmsUInt32Number(width));
    }

private:
    cmsHTRANSFORM mTransform = nullptr;
    bool mAdapts = false;
    cmsCIEXYZ mWhite{};
    double mAdaptation[3][3] = {};
    std::vector<cmsCIELab> mLab;
};

// The common layouts read row by row exactly as stored: 8 or 16-bit chunky
// grey, RGB or CIELab, with or without one extra (alpha) sample, in strips;
// 16-bit samples rounded to 8 bits. Other layouts are read whole through
// libtiff's RGBA interface.
struct TiffRowLayout {
    uint16_t bits = 0;
    uint16_t samples = 0;
    bool grey = false;
    // Four CMYK inks, converted through `inks` (0 no ink, 255 full).
    bool cmyk = false;
    std::function<void(const uint8_t* cmyk, size_t count, uint8_t* rgba)> inks;
    // CIELab, converted through `lab`.
    bool cielab = false;
    std::unique_ptr<TiffLabToRgb> lab;
};

// Whether the picture holds CIELab colours.
bool tiffIsLab(TIFF* tiff) {
    uint16_t photometric = 0;
    return TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_CIELAB;
}

// Whether the picture holds four CMYK inks a pixel, 8 or 16 bits each.
bool tiffIsCmyk(TIFF* tiff) {
    uint16_t bits = 0, samples = 0, photometric = 0, inkset = INKSET_CMYK;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inkset);
    return TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) && photometric == PHOTOMETRIC_SEPARATED &&
           inkset == INKSET_CMYK && samples == 4 && (bits == 8 || bits == 16);
}

bool tiffRowLayout(TIFF* tiff, uint32_t width, TiffRowLayout& layout) {
    uint16_t bits = 0, samples = 0, planar = 0, photometric = 0, orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK && (samples == 1 || samples == 2);
    const bool rgb = photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4);
    const bool cmyk = layout.inks && tiffIsCmyk(tiff);
    const bool cielab = layout.lab && photometric == PHOTOMETRIC_CIELAB && (samples == 3 || samples == 4);
    if ((bits != 8 && bits != 16) || planar != PLANARCONFIG_CONTIG || TIFFIsTiled(tiff) ||
        orientation != ORIENTATION_TOPLEFT || !(grey || rgb || cmyk || cielab))
        return false;
    if (TIFFScanlineSize64(tiff) != uint64_t(width) * samples * (bits / 8)) return false;
    layout.bits = bits;
    layout.samples = samples;
    layout.grey = grey;
    layout.cmyk = cmyk;
    layout.cielab = cielab;
    return true;
}

// Reads row `y` into `to` (width RGBA pixels) through the scratch rows;
// false when the file is damaged there.
bool tiffReadRow(TIFF* tiff, const TiffRowLayout& layout, uint32_t width, uint32_t y, uint8_t* to,
                 std::vector<uint8_t>& row, std::vector<uint8_t>& samples8) {
    const size_t samples = layout.samples;
    row.resize(size_t(width) * samples * (layout.bits / 8));
    samples8.resize(size_t(width) * samples);
    if (TIFFReadScanline(tiff, row.data(), y, 0) != 1) return false;
    if (layout.cielab) {
        // The colours from the samples as stored, alpha below with the others'.
        layout.lab->convert(row.data(), layout.bits, samples, width, to);
        for (size_t x = 0; x < width; ++x) {
            unsigned alpha = 255;
            if (samples == 4 && layout.bits == 8) alpha = row[x * 4 + 3];
            if (samples == 4 && layout.bits == 16) {
                uint16_t v;
                std::memcpy(&v, &row[(x * 4 + 3) * 2], 2);
                alpha = Sample16To8(v);
            }
            to[x * 4 + 3] = uint8_t(alpha);
        }
        return true;
    }
    if (layout.bits == 16) {
        // libtiff hands 16-bit samples over in the machine's byte order.
        for (size_t i = 0; i < samples8.size(); ++i) {
            uint16_t v;
            std::memcpy(&v, &row[i * 2], 2);
            samples8[i] = Sample16To8(v);
        }
    } else {
        std::copy(row.begin(), row.end(), samples8.begin());
    }
    if (layout.cmyk) {
        layout.inks(samples8.data(), width, to);
        for (size_t x = 0; x < width; ++x) to[x * 4 + 3] = 255;
        return true;
    }
    for (size_t x = 0; x < width; ++x, to += 4) {
        const uint8_t* s = samples8.data() + x * samples;
        if (layout.grey) {
            to[0] = to[1] = to[2] = s[0];
            to[3] = samples == 2 ? s[1] : 255;
        } else {
            to[0] = s[0];
            to[1] = s[1];
            to[2] = s[2];
            to[3] = samples == 4 ? s[3] : 255;
        }
    }
    return true;
}

// Whether every strip or tile lies whole within the file and, under a
// coding whose output per byte has a bound (none, PackBits, LZW, Deflate),
// can decode to its size, all of them together: a file too short for what
// it declares is refused before its pixels are allocated. A strip or tile
// of no bytes is left to libtiff, which refuses it if it is read.
bool tiffStripsPresent(TIFF* tiff, uint32_t height, uint64_t fileSize) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    uint64_t most = 0; // decoded bytes a coded byte gives at most
    switch (compression) {
    case COMPRESSION_NONE: most = 1; break;
    case COMPRESSION_PACKBITS: most = 64; break; // 128 bytes from a run of two
    case COMPRESSION_LZW: most = 2731; break;    // 4,096 bytes from a 12-bit code
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: most = 1032; break;
    default: break;
    }
    const bool tiled = TIFFIsTiled(tiff);
    const uint32_t strips = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, std::max<uint32_t>(height, 1));
    const uint32_t stripsDown = (height + rowsPerStrip - 1) / rowsPerStrip;
    const uint64_t row = uint64_t(TIFFScanlineSize64(tiff));
    uint64_t coded = 0, decoded = 0, used = 0;
    for (uint32_t i = 0; i < strips; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tiff, i), count = TIFFGetStrileByteCount(tiff, i);
        if (count == 0) continue;
        if (offset > fileSize || count > fileSize - offset) return false;
        coded += count;
        ++used;
        if (tiled) {
            decoded += uint64_t(TIFFTileSize64(tiff));
        } else {
            // The last strip of each plane may hold fewer rows.
            const uint32_t top = (i % std::max<uint32_t>(stripsDown, 1)) * rowsPerStrip;
            decoded += row * std::min<uint64_t>(rowsPerStrip, height > top ? height - top : 0);
        }
    }
    // A byte of slack a strip for the rounding of its last code.
    return most == 0 || decoded / most <= coded + used;
}

// Whether the first strip or tile decodes: tried before a picture read whole
// through the RGBA interface is allocated, so that data failing at once costs
// a strip (counted with the others), not the picture.
bool tiffFirstStripDecodes(TIFF* tiff) {
    const bool tiled = TIFFIsTiled(tiff);
    const tmsize_t size = tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
    if (size <= 0) return false;
    std::vector<uint8_t> strip(static_cast<size_t>(size));
    return (tiled ? TIFFReadEncodedTile(tiff, 0, strip.data(), size)
                  : TIFFReadEncodedStrip(tiff, 0, strip.data(), size)) >= 0;
}

// Colours premultiplied by alpha made straight again.
void tiffUnpremultiply(uint8_t* p, size_t count) {
    for (size_t i = 0; i < count; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c)
            p[c] = uint8_t(std::min(255u, (p[c] * 255u + a / 2) / a));
    }
}

} // namespace

// A TIFF file starts with its byte order and the number of a classic or
// a big TIFF.
bool SniffTIFF(const uint8_t* head, size_t size, const uint8_t*, size_t) {
    return StartsWith(head, size, "II*\0", 4) || StartsWith(head, size, "MM\0*", 4) ||
           StartsWith(head, size, "II+\0", 4) || StartsWith(head, size, "MM\0+", 4);
}

ReadResult ReadTIFF(const uint8_t* data, size_t size, const ReadLimits& limits) {
    TiffMemory memory;
    memory.data = data;
    memory.size = size;
    // A header whose first directory is at 0 names no picture.
    if (size >= 8) {
        const bool little = data[0] == 'I', big = data[2] == '+' || data[3] == '+';
        uint64_t first = 0;
        const size_t at = big ? 8 : 4, bytes = big ? 8 : 4;
        for (size_t i = 0; i < bytes && at + bytes <= size; ++i)
            first |= uint64_t(data[at + (little ? i : bytes - 1 - i)]) << (8 * i);
        if (at + bytes <= size && first == 0) return Refused("the TIFF file holds no picture");
    }
    TIFF* tiff = tiffOpen(memory, "rm", limits.maxBytes);
    if (!tiff)
        return Refused("the TIFF file is damaged" + (memory.error.empty() ? std::string() : ": " + memory.error));
    ReadResult result;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::string error;
    // libtiff's RGBA interface reads no CIELab picture with alpha; the row
    // reading below does, and is asked first.
    char why[1024] = "";
    const bool rgbaReadable = TIFFRGBAImageOK(tiff, why);
    const bool cielab = tiffIsLab(tiff);
    if (!rgbaReadable && !cielab) {
        TIFFClose(tiff);
        return Refused(std::string("the TIFF file's layout is not supported: ") + why);
    }
    // The embedded ICC profile, kept as stored.
    uint32_t profileBytes = 0;
    void* profile = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileBytes, &profile) && profile && profileBytes > 0)
        result.picture.iccProfile.assign(static_cast<const uint8_t*>(profile),
                                         static_cast<const uint8_t*>(profile) + profileBytes);
    // A CMYK picture's colours: asked before any pixel is read; without a
    // conversion libtiff's own stands.
    TiffRowLayout layout;
    if (tiffIsCmyk(tiff)) {
        ReadLimits::CmykConversion conversion = CmykConversionOf(limits, result.picture.iccProfile);
        if (conversion.refused) {
            TIFFClose(tiff);
            return Refused(conversion.why);
        }
        layout.inks = std::move(conversion.rows);
    }
    if (cielab) {
        static constexpr float kD65[2] = {0.3127f, 0.3290f};
        uint16_t format = SAMPLEFORMAT_UINT;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
        float* stored = nullptr;
        const float* whitePoint = TIFFGetField(tiff, TIFFTAG_WHITEPOINT, &stored) ? stored
                                  : format == SAMPLEFORMAT_INT                     ? kD65
                                                                                   : nullptr;
        layout.lab = std::make_unique<TiffLabToRgb>(whitePoint);
        if (!layout.lab->made()) layout.lab.reset();
    }
    // The common layouts may be handed over a band of rows at a time.
    const bool rowwise = tiffRowLayout(tiff, width, layout);
    if (!rowwise && !rgbaReadable) {
        TIFFClose(tiff);
        return Refused(std::string("the TIFF file's layout is not supported: ") + why);
    }
    const uint32_t bandRows = rowwise ? BandRows(limits) : 0;
    // libtiff reads a strip or tile at a time, its coded bytes (no more than
    // the file holds) and, through its RGBA interface, its decoded samples.
    const uint64_t piece = uint64_t(TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff));
    const uint64_t pieceBytes = piece + std::min<uint64_t>(piece, size);
    if (!CheckPictureHolding(width, height, bandRows, pieceBytes, limits, "TIFF", error)) {
        TIFFClose(tiff);
        return Refused(error);
    }
    if (!tiffStripsPresent(tiff, height, size)) {
        TIFFClose(tiff);
        return Refused(Truncated("TIFF"));
    }
    result.picture.width = width;
    result.picture.height = height;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    const bool alpha = TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount > 0;
    const bool associated = alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    // libtiff's RGBA interface gives colour premultiplied whenever there is alpha.
    const bool premultiplied = rowwise ? associated : alpha;
    const size_t stride = size_t(width) * 4;
    std::vector<uint8_t> row, samples8;
    bool read = true;
    if (rowwise) {
        // Memory for the rows is taken as they decode: a band, or the whole
        // picture once its first row has.
        RowsInOrder rows(result.picture, limits, bandRows);
        for (uint32_t y = 0; read && y < height; ++y) {
            uint8_t* to = rows.row(y);
            read = tiffReadRow(tiff, layout, width, y, to, row, samples8);
            if (!read) break;
            if (premultiplied) tiffUnpremultiply(to, width);
            if (!rows.finish(y)) {
                TIFFClose(tiff);
                return Refused("the picture's pixels could not be kept");
            }
        }
    } else if ((read = tiffFirstStripDecodes(tiff))) {
        result.picture.rgba.assign(stride * height, 0);
        for (size_t i = 3; i < result.picture.rgba.size(); i += 4)
            result.picture.rgba[i] = 255;
        // libtiff's RGBA words are R, G, B, A in memory order on a
        // little-endian machine.
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "RGBA words are read as bytes");
        auto* raster = reinterpret_cast<uint32_t*>(result.picture.rgba.data());
        read = TIFFReadRGBAImageOriented(tiff, width, height, raster, ORIENTATION_TOPLEFT, 1) != 0;
        if (read && premultiplied)
            tiffUnpremultiply(result.picture.rgba.data(), size_t(width) * height);
    }
    if (!read) {
        TIFFClose(tiff);
        return Refused("the TIFF file is damaged" + (memory.error.empty() ? std::string() : ": " + memory.error));
    }
    float xRes = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xRes) && xRes > 0) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        result.picture.resolution = unit == RESUNIT_CENTIMETER ? xRes * 2.54 : xRes;
    }
    if (TIFFReadDirectory(tiff)) result.picture.notes.push_back("only the first picture of the TIFF file was opened");
    TIFFClose(tiff);
    if (bandRows == 0) NoteAlpha(result.picture);
    result.ok = true;
    return result;
}

WriteResult WriteTIFF(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions& options) {
    return WriteIntoVector(out, [&](ByteSink& sink) { return WriteTIFF(picture, sink, options); });
}

WriteResult WriteTIFF(const PictureDescription& picture, ByteSink& out, const WriteOptions& options) {
    WriteResult result;
    TiffMemory memory;
    memory.out = &out;
    TIFF* tiff = tiffOpen(memory, "w", 0);
    if (!tiff) {
        result.error = "the TIFF file cannot be started: " + memory.error;
        return result;
    }
    const bool alpha = options.saveAlpha && picture.hasAlpha;
    const uint16_t samples = alpha ? 4 : 3;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (alpha) {
        const uint16_t kind[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, kind);
    }
    if (options.compress) {
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    } else {
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    }
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(picture.resolution));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(picture.resolution));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (!picture.iccProfile.empty() && picture.iccProfile.size() <= 0xFFFFFFFFu)
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(picture.iccProfile.size()), picture.iccProfile.data());
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    // Rows asked for come a band at a time.
    const size_t stride = size_t(picture.width) * 4;
    const bool banded = options.giveRows && picture.rgba.empty();
    const uint32_t bandRows = banded ? std::max<uint32_t>(options.bandRows, 1) : picture.height;
    std::vector<uint8_t> row(size_t(picture.width) * samples), band;
    if (banded) band.resize(stride * std::min(bandRows, picture.height));
    bool written = true, given = true;
    for (uint32_t y = 0; y < picture.height && written; ++y) {
        if (banded && y % bandRows == 0 &&
            !options.giveRows(y, std::min(bandRows, picture.height - y), band.data())) {
            given = written = false;
            break;
        }
        const uint8_t* from =
            banded ? band.data() + (y % bandRows) * stride : picture.rgba.data() + y * stride;
        if (alpha) {
            std::memcpy(row.data(), from, row.size());
        } else {
            for (size_t x = 0; x < picture.width; ++x) std::memcpy(&row[x * 3], from + x * 4, 3);
        }
        written = TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
    }
    written = written && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    if (!given) {
        result.error = "the picture's pixels could not be had";
        return result;
    }
    if (!written) {
        result.error = "the TIFF file cannot be encoded: " + memory.error;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace Zantiq::Orvella::Formats
