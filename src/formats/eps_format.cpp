// Encapsulated PostScript, written only: the flattened picture as one 8-bit
// RGB image of PostScript level 2 in ASCII hex, sized by the picture's
// resolution, with the comments page-layout programs read (bounding boxes
// in points). Transparent parts are laid over white, as EPS has no alpha.
#include "formats/format_support.h"

#include <cmath>
#include <cstdio>

namespace Zantiq::Orvella::Formats {

namespace {

// Bytes of picture data a hex line carries (two characters each).
constexpr size_t kEpsBytesPerLine = 40;

void epsLine(std::vector<uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

} // namespace

// An EPS file starts as PostScript text or with the binary header of one
// carrying a preview.
bool SniffEPS(const uint8_t* head, size_t size, const uint8_t*, size_t) {
    return StartsWith(head, size, "%!PS", 4) || StartsWith(head, size, "\xC5\xD0\xD3\xC6", 4);
}

WriteResult WriteEPS(const PictureDescription& picture, std::vector<uint8_t>& out, const WriteOptions&) {
    WriteResult result;
    const double resolution = picture.resolution > 0.0 && std::isfinite(picture.resolution) ? picture.resolution : 72.0;
    const double width = picture.width * 72.0 / resolution, height = picture.height * 72.0 / resolution;
    char text[160];
    epsLine(out, "%!PS-Adobe-3.0 EPSF-3.0");
    epsLine(out, "%%Creator: Orvella");
    std::snprintf(text, sizeof text, "%%%%BoundingBox: 0 0 %ld %ld", long(std::ceil(width)), long(std::ceil(height)));
    epsLine(out, text);
    std::snprintf(text, sizeof text, "%%%%HiResBoundingBox: 0 0 %.4f %.4f", width, height);
    epsLine(out, text);
    epsLine(out, "%%LanguageLevel: 2");
    epsLine(out, "%%Pages: 1");
    epsLine(out, "%%EndComments");
    epsLine(out, "%%Page: 1 1");
    epsLine(out, "gsave");
    std::snprintf(text, sizeof text, "%.4f %.4f scale", width, height);
    epsLine(out, text);
    epsLine(out, "/DeviceRGB setcolorspace");
    // The image dictionary is longer than a line buffer; it is built whole.
    const std::string w = std::to_string(picture.width), h = std::to_string(picture.height);
    epsLine(out, "<< /ImageType 1 /Width " + w + " /Height " + h + " /BitsPerComponent 8 /Decode [0 1 0 1 0 1]");
    epsLine(out, "   /ImageMatrix [" + w + " 0 0 -" + h + " 0 " + h +
                     "] /DataSource currentfile /ASCIIHexDecode filter >> image");
    static const char kHex[] = "0123456789abcdef";
    std::string line;
    const size_t count = size_t(picture.width) * picture.height;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = &picture.rgba[i * 4];
        for (int c = 0; c < 3; ++c) {
            // Over white: c·a + 255·(255 − a), / 255 rounded.
            const unsigned v = (p[c] * p[3] + 255u * (255u - p[3]) + 127u) / 255u;
            line += kHex[v >> 4];
            line += kHex[v & 15];
        }
        if (line.size() >= kEpsBytesPerLine * 2) {
            epsLine(out, line);
            line.clear();
        }
    }
    epsLine(out, line + ">");
    epsLine(out, "grestore");
    epsLine(out, "showpage");
    epsLine(out, "%%Trailer");
    epsLine(out, "%%EOF");
    result.ok = true;
    return result;
}

} // namespace Zantiq::Orvella::Formats
