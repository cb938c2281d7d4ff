// JPEG through libjpeg: greyscale, YCbCr and CMYK pictures read as RGB (the
// inks of a CMYK one with a profile through the reader's colour conversion
// when one is given) and turned
// as their EXIF orientation says they are shown; written as three-channel
// YCbCr at the options' quality and smoothing.
#include "formats/format_support.h"
#include "platform/linux/lnx_image_io.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <optional>
#include <vector>

namespace Zantiq::Orvella::Formats {

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Whether the rows' taker stopped the reading.
    bool stopped;
    // While the colour profile's pieces are joined, a damaged piece is
    // noted here instead of ending the read: the picture does not need it.
    bool joiningProfile;
    bool profileDamaged;
};

uint32_t be32At(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// Why the ICC profile a JPEG carries cannot be used for a picture of the
// colour space `space` ('RGB ', 'GRAY' or 'CMYK'), judged as libpng judges
// a PNG's: a declared length other than the bytes stored, no profile
// signature, a tag table or a tag reaching past the end, another colour
// space; "" when it can be.
std::string jpegProfileProblem(const std::vector<uint8_t>& profile, uint32_t space) {
    if (profile.size() < 132) return "it is too short to be a profile";
    if (be32At(profile, 0) != profile.size())
        return "its length " + std::to_string(be32At(profile, 0)) + " is not the " + std::to_string(profile.size()) +
               " bytes stored";
    if (be32At(profile, 36) != 0x61637370u) return "it has no profile signature";
    const uint64_t tags = be32At(profile, 128);
    if (132 + tags * 12 > profile.size()) return "its tag table reaches past its end";
    for (uint64_t i = 0; i < tags; ++i) {
        const size_t at = size_t(132 + i * 12);
        if (uint64_t(be32At(profile, at + 4)) + be32At(profile, at + 8) > profile.size())
            return "a tag reaches past its end";
    }
    if (be32At(profile, 16) != space) return "it is a profile of another colour space";
    return {};
}

void jpegFail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings of damaged data end the read: a corrupt picture is refused, not
// opened half grey.
void jpegWarn(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level < 0 && errors->joiningProfile) errors->profileDamaged = true;
    else if (level < 0) jpegFail(info);
}

// The EXIF orientation (1 to 8) of the picture, from the APP1 marker saved
// while reading the header; 1 (as stored) when there is none or it is damaged.
int jpegExifOrientation(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1 || marker->data_length < 14 ||
            std::memcmp(marker->data, "Exif\0\0", 6) != 0)
            continue;
        ByteReader tiff(marker->data + 6, marker->data_length - 6);
        const bool little = tiff.size() >= 2 && tiff.here()[0] == 'I' && tiff.here()[1] == 'I';
        auto u16 = [&](ByteReader& in) -> unsigned { return little ? in.le16() : in.be16(); };
        auto u32 = [&](ByteReader& in) -> uint32_t { return little ? in.le32() : in.be32(); };
        ByteReader head = tiff;
        head.skip(2);
        if (u16(head) != 42) return 1;
        const uint32_t ifd = u32(head);
        if (!head.ok() || ifd >= tiff.size()) return 1;
        ByteReader entries = tiff;
        entries.skip(ifd);
        const unsigned count = u16(entries);
        for (unsigned i = 0; i < count && entries.ok(); ++i) {
            const unsigned tag = u16(entries), type = u16(entries);
            const uint32_t values = u32(entries);
            // The value field holds one value of up to four bytes from its
            // first byte on; cameras type the orientation SHORT, LONG or
            // SLONG, and any integer type is read alike.
            ByteReader field = entries;
            entries.skip(4);
            if (!entries.ok() || tag != 0x0112) continue;
            long long value = 0;
            switch (type) {
            case 1: value = field.u8(); break;                  // BYTE
            case 6: value = int8_t(field.u8()); break;          // SBYTE
            case 3: value = u16(field); break;                  // SHORT
            case 8: value = int16_t(u16(field)); break;         // SSHORT
            case 4: value = u32(field); break;                  // LONG
            case 9: value = int32_t(u32(field)); break;         // SLONG
            default: return 1;
            }
            return values == 1 && value >= 1 && value <= 8 ? int(value) : 1;
        }
        return 1;
    }
    return 1;
}

// Turns the stored pixels as the EXIF orientation says they are shown:
// 2 mirrored, 3 turned half round, 4 flipped, 5 transposed, 6 turned a
// quarter clockwise, 7 transversed, 8 turned a quarter anticlockwise.
void jpegOrient(PictureDescription& picture, int orientation) {
    if (orientation <= 1) return;
    const size_t w = picture.width, h = picture.height;
    const bool swaps = orientation >= 5;
    const size_t shownWidth = swaps ? h : w, shownHeight = swaps ? w : h;
    std::vector<uint8_t> shown(picture.rgba.size());
    for (size_t y = 0; y < shownHeight; ++y)
        for (size_t x = 0; x < shownWidth; ++x) {
            size_t sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y, sy = x; break;
            case 6: sx = y, sy = h - 1 - x; break;
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;
            case 8: sx = w - 1 - y, sy = x; break;
            }
            std::memcpy(&shown[(y * shownWidth + x) * 4], &picture.rgba[(sy * w + sx) * 4], 4);
        }
    picture.rgba = std::move(shown);
    picture.width = uint32_t(shownWidth);
    picture.height = uint32_t(shownHeight);
}

} // namespace

// A JPEG file starts with its start-of-image marker and another marker.
bool SniffJPEG(const uint8_t* head, size_t size, const uint8_t*, size_t) {
    return StartsWith(head, size, "\xFF\xD8\xFF", 3);
}

ReadResult ReadJPEG(const uint8_t* data, size_t size, const ReadLimits& limits) {
    ReadResult result;
    // The rows decoded so far: the whole picture, or one band when they are
    // handed over as they come. Made before the jump point below, so that
    // an error's jump leaves it whole.
    std::optional<RowsInOrder> rows;
    // A CMYK picture's conversion, and the inks of the row it converts.
    ReadLimits::CmykConversion conversion;
    std::vector<uint8_t> inks;
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.emit_message = jpegWarn;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        result.picture = {};
        result.error = errors.stopped ? std::string("the picture's pixels could not be kept")
                                      : std::string("the JPEG file is damaged: ") + errors.message;
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
    // A stream of tables alone (or nothing between its start and end
    // markers) holds no frame.
    if (jpeg_read_header(&info, FALSE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return Refused("the JPEG file holds no picture");
    }
    {
        // The profile's pieces in APP2 markers, joined by libjpeg; one that
        // cannot be used is left out with a word, as a PNG's is.
        JOCTET* profile = nullptr;
        unsigned int profileBytes = 0;
        std::string problem;
        errors.joiningProfile = true;
        const bool joined = jpeg_read_icc_profile(&info, &profile, &profileBytes) && profile != nullptr;
        errors.joiningProfile = false;
        if (joined && !errors.profileDamaged) {
            result.picture.iccProfile.assign(profile, profile + profileBytes);
            const uint32_t space = info.jpeg_color_space == JCS_GRAYSCALE ? 0x47524159u  // 'GRAY'
                                   : info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK
                                       ? 0x434D594Bu  // 'CMYK'
                                       : 0x52474220u; // 'RGB '
            problem = jpegProfileProblem(result.picture.iccProfile, space);
        } else if (errors.profileDamaged) {
            problem = "its pieces are damaged";
        } else {
            for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr && problem.empty(); m = m->next)
                if (m->marker == JPEG_APP0 + 2 && m->data_length >= 14 &&
                    std::memcmp(m->data, "ICC_PROFILE", 12) == 0)
                    problem = "its pieces are missing or out of order";
        }
        std::free(profile);
        if (!problem.empty()) {
            result.picture.iccProfile.clear();
            result.picture.notes.push_back("its colour profile cannot be used and was left out (ICC profile: " +
                                           problem + ")");
        }
    }
    const int orientation = jpegExifOrientation(info);
    // A turned picture is decoded whole and copied turned; the others may be
    // handed over a band at a time. The size judged is the size shown.
    const bool turned = orientation > 1;
    const uint64_t width = info.image_width, height = info.image_height;
    const uint32_t bandRows = turned ? 0 : BandRows(limits);
    // Progressive and other multi-scan files keep every coefficient until
    // the last scan.
    const uint64_t extra = (turned ? width * height * 4 : 0) + KvoJpegScanBufferBytes(&info);
    std::string error;
    if (!CheckPictureHolding(orientation >= 5 ? height : width, orientation >= 5 ? width : height, bandRows,
                             extra, limits, "JPEG", error)) {
        jpeg_destroy_decompress(&info);
        return Refused(error);
    }
    result.picture.width = uint32_t(width);
    result.picture.height = uint32_t(height);
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // A CMYK picture's colours: asked, with the profile the file carries
    // (none: empty), before any pixel is decoded. Without a conversion the
    // plain one stands, as in the picture decoder.
    if (cmyk) {
        conversion = CmykConversionOf(limits, result.picture.iccProfile);
        if (conversion.refused) {
            jpeg_destroy_decompress(&info);
            return Refused(conversion.why);
        }
    }
    // Colour pictures decode straight into the RGBA rows (libjpeg-turbo's
    // extended colour spaces), CMYK ones into the same four bytes a pixel,
    // turned into RGBA in place, or, to be converted, into a row of inks.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    if (components != 4 || info.output_width != result.picture.width) {
        jpeg_destroy_decompress(&info);
        return Refused("the JPEG file's colour layout is not supported");
    }
    // Memory for the rows is taken as they decode: a file whose data fails
    // at once costs a row, not its declared picture.
    rows.emplace(result.picture, limits, bandRows);
    const bool converted = cmyk && conversion.rows;
    if (converted) inks.resize(size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        const uint32_t y = info.output_scanline;
        uint8_t* to = rows->row(y);
        JSAMPROW row[1] = {converted ? inks.data() : to};
        jpeg_read_scanlines(&info, row, 1);
        if (converted) {
            KvoJpegSamplesToInks(inks.data(), info.output_width, inks.data());
            conversion.rows(inks.data(), info.output_width, to);
            for (size_t x = 0; x < info.output_width; ++x) to[x * 4 + 3] = 255;
        } else if (cmyk) {
            KvoJpegCmykToRgba(to, info.output_width);
        }
        if (!rows->finish(y)) {
            errors.stopped = true;
            std::longjmp(errors.jump, 1);
        }
    }
    jpeg_finish_decompress(&info);
    if (info.density_unit == 1 && info.X_density > 0) result.picture.resolution = info.X_density;
    if (info.density_unit == 2 && info.X_density > 0) result.picture.resolution = info.X_density * 2.54;
    jpeg_destroy_decompress(&info);
    jpegOrient(result.picture, orientation);
    result.ok = true;
    return result;
}

WriteResult WriteJPEG(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions& options) {
    WriteResult result;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // Rows asked for come a band at a time into `band`. Held in memory, not
    // in registers, across the encoder's error jump.
    const volatile bool banded = options.giveRows && picture.rgba.empty();
    const volatile uint32_t bandRows = banded ? std::max<uint32_t>(options.bandRows, 1) : picture.height;
    std::vector<uint8_t> band;
    if (banded) band.resize(size_t(picture.width) * 4 * std::min(uint32_t(bandRows), picture.height));
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        out.clear();
        result.error = std::string("the JPEG file cannot be encoded: ") + errors.message;
        return result;
    }
    if (!FitsSides(picture, JPEG_MAX_DIMENSION, "JPEG", result)) return result;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = picture.width;
    info.image_height = picture.height;
    // The RGBA rows go in as they are; the encoder skips the fourth byte.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    const int quality = std::clamp(int(options.jpegQuality * 100.0f + 0.5f), 1, 100);
    jpeg_set_quality(&info, quality, TRUE);
    info.smoothing_factor = std::clamp(int(options.jpegSmoothing * 100.0f + 0.5f), 0, 100);
    if (options.jpegProgressive) jpeg_simple_progression(&info);
    info.density_unit = 1;
    info.X_density = info.Y_density = UINT16(std::clamp(picture.resolution + 0.5, 1.0, 65535.0));
    jpeg_start_compress(&info, TRUE);
    if (!picture.iccProfile.empty() && picture.iccProfile.size() <= 0x7FFFFFFFu)
        jpeg_write_icc_profile(&info, picture.iccProfile.data(), unsigned(picture.iccProfile.size()));
    while (info.next_scanline < info.image_height) {
        const uint32_t y = info.next_scanline;
        if (banded && y % bandRows == 0 && !options.giveRows(y, std::min(uint32_t(bandRows), picture.height - y), band.data())) {
            jpeg_destroy_compress(&info);
            std::free(buffer);
            out.clear();
            result.error = "the picture's pixels could not be had";
            return result;
        }
        uint8_t* from = banded ? band.data() + size_t(y % bandRows) * picture.width * 4
                               : const_cast<uint8_t*>(picture.rgba.data()) + size_t(y) * picture.width * 4;
        JSAMPROW rows[1] = {from};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    out.assign(buffer, buffer + length);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    result.ok = true;
    return result;
}

} // namespace Zantiq::Orvella::Formats
