// The three image-map forms written line by line, each text escaped for
// where it goes, and their files beside the exported picture.
#include "formats/image_maps.h"

#include "platform/linux/lnx_replace_file.h"
#include "utility/markup_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Zantiq::Orvella::Formats {

namespace {

// A text kept on its line: control characters become spaces.
std::string oneLine(const std::string& text) {
    // Works on a copy and swaps byte for byte, so the length stays the same and the caller's text
    // is untouched.
    std::string out = text;
    // The cast in the test matters where char is signed: without it, bytes from 0x80 up, as in
    // UTF-8 letters, would compare as negative and be blanked too.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

// A URL as one word: spaces and control characters percent-encoded.
std::string urlWord(const std::string& url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Reading as unsigned char keeps bytes above 0x7F out of the test below and makes the shift
    // and mask valid table indexes. A percent sign passes through, so a URL that is already
    // encoded is not encoded twice.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) {
            out += '%';
            // The high four bits pick the first digit and the low four the second: a space, 0x20,
            // becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

// A text inside an HTML comment: escaped, and no "--" that could end it.
std::string commentText(const std::string& text) {
    std::string out = EscapeHtml(oneLine(text));
    // The search resumes at the replaced spot, not after it, because the new second dash can pair
    // with the next one: "---" becomes "- --" and then "- - -".
    for (std::size_t at = out.find("--"); at != std::string::npos; at = out.find("--", at)) out.replace(at, 2, "- -");
    return out;
}

std::string num(int value) {
    return std::to_string(value);
}

struct Circle {
    int x, y, radius;
};
// The centre is the middle of the bounds, and the radius is the smaller half side, so the circle
// stays within them. Halves are whole numbers: left 10, right 50, top 20, bottom 50 give centre
// 30,35 and radius min(15, 20) = 15. Only the height goes through abs, so a top greater than the
// bottom still gives a usable radius.
Circle circleOf(const MapRegion& r) {
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    return {x, y, std::min(std::abs((r.bottom - r.top) / 2), (r.right - r.left) / 2)};
}

// The lines both server-side forms start with.
std::string serverHeader(const ImageMap& map, const char* form) {
    // Lines end in a bare carriage return. A line break left in either name would end the "#"
    // comment early and turn the rest into a map entry, hence oneLine on both.
    return std::string("#\r# WWW ") + form + " Image Map file for '" + oneLine(map.imageName) + "'\r#\r# Created by " +
           oneLine(map.productName) + "\r#\r#\r";
}

std::string counts(const ImageMap& map) {
    return num(short(map.total)) + " total floaters, " + num(short(map.withUrls)) + " have URLs";
}

} // namespace

std::string EscapeHtml(const std::string& text) {
    return Utility::EscapeMarkup(text, {{'\'', "&#39;"}});
}

std::string NcsaMapText(const ImageMap& map) {
    std::string out = serverHeader(map, "NCSA");
    for (const MapRegion& r : map.regions) {
        // Written before the kind is looked at, so a region of kind None still leaves its name as
        // a comment.
        out += "# " + oneLine(r.name) + "\r";
        // Spaces separate the fields of an entry, so the URL has to be a single word.
        const std::string url = urlWord(r.url);
        switch (r.kind) {
        case MapRegion::Kind::Rectangle:
            out += "rect " + url + " " + num(r.left) + "," + num(r.top) + " " + num(r.right) + "," + num(r.bottom) + "\r";
            break;
        case MapRegion::Kind::Circle: {
            const Circle c = circleOf(r);
            // This form gives a circle as its centre and a point on its edge, here straight to the
            // right: centre 30,35 with radius 15 is written "30,35 45,35".
            out += "circle " + url + " " + num(c.x) + "," + num(c.y) + " " + num(c.x + c.radius) + "," + num(c.y) + "\r";
            break;
        }
        case MapRegion::Kind::Polygon:
            if (r.points.empty()) {
                out += "\r";
                break;
            }
            out += "poly " + url + " ";
            for (const auto& [x, y] : r.points) out += num(x) + "," + num(y) + " ";
            out += "\r";
            break;
        case MapRegion::Kind::None: break;
        }
    }
    if (!map.defaultUrl.empty()) out += "default " + urlWord(map.defaultUrl) + "\r";
    out += "\r# " + counts(map) + "\r\r";
    return out;
}

std::string CernMapText(const ImageMap& map) {
    std::string out = serverHeader(map, "CERN") + "\rdefault\r";
    for (const MapRegion& r : map.regions) {
        out += "# " + oneLine(r.name) + "\r";
        // The URL closes the entry in this form, where the NCSA one puts it before the
        // coordinates.
        const std::string url = urlWord(r.url);
        switch (r.kind) {
        case MapRegion::Kind::Rectangle:
            out += "rectangle (" + num(r.left) + "," + num(r.top) + ") (" + num(r.right) + "," + num(r.bottom) + ") " +
                   url + "\r";
            break;
        case MapRegion::Kind::Circle: {
            const Circle c = circleOf(r);
            // The radius is written as a number of its own, not as a point on the edge.
            out += "circle (" + num(c.x) + "," + num(c.y) + ") " + num(c.radius) + " " + url + "\r";
            break;
        }
        case MapRegion::Kind::Polygon:
            if (r.points.empty()) {
                out += url + "\r";
                break;
            }
            out += "polygon ";
            for (const auto& [x, y] : r.points) {
                out += '(';
                out += num(x);
                out += ',';
                out += num(y);
                out += ") ";
            }
            out += url + "\r";
            break;
        case MapRegion::Kind::None: break;
        }
    }
    if (!map.defaultUrl.empty()) out += "default " + urlWord(map.defaultUrl) + "\r";
    out += "# " + counts(map) + "\r\r";
    return out;
}

std::string ClientSideMapText(const ImageMap& map) {
    // The same escaped name serves as src, usemap and map name; the last two must match for the
    // picture to find its map.
    const std::string image = EscapeHtml(oneLine(map.imageName));
    // commentText does its own escaping, so it gets the raw names; passing the escaped one would
    // escape its ampersands again.
    std::string out = "<!--\r WWW Client Side Image Map file for '" + commentText(map.imageName) + "'\r\r Created by " +
                      commentText(map.productName) + "\r\r-->\r";
    out += "<img src=\"" + image + "\" usemap=\"#" + image + "\">\r\r\r";
    out += "<map name=\"" + image + "\">\r";
    for (const MapRegion& r : map.clientSideRegions) {
        // The address sits inside quotes, so spaces may stay and markup escaping takes the place
        // of urlWord.
        const std::string href = EscapeHtml(oneLine(r.url));
        // Shared by true rectangles and by circles whose bounds are too uneven.
        auto rectangle = [&] {
            out += "<area shape=\"rect\" href=\"" + href + "\" coords=\"" + num(r.left) + "," + num(r.top) + "," +
                   num(r.right) + "," + num(r.bottom) + "\">\r";
        };
        switch (r.kind) {
        case MapRegion::Kind::Rectangle: rectangle(); break;
        case MapRegion::Kind::Circle: {
            // A circle only for bounds close to square.
            const int w = (r.right - r.left) / 2, h = std::abs((r.bottom - r.top) / 2);
            // A height that halves to zero would divide by zero; it gets 0 here and is turned away
            // by the h test below.
            const float ratio = h == 0 ? 0.0f : float(w) / float(h);
            // Half sides 20 and 18 give about 1.11 and a circle of radius 18, while 20 and 15 give
            // about 1.33 and a rectangle. The limits are settled by float rounding: 8 to 10 still
            // makes a circle, 12 to 10 does not.
            if (h != 0 && std::abs(1.0 - double(ratio)) < double(0.2f)) {
                const Circle c = circleOf(r);
                out += "<area shape=\"circle\" href=\"" + href + "\" coords=\"" + num(c.x) + "," + num(c.y) + "," +
                       num(c.radius) + "\">\r";
            } else {
                rectangle();
            }
            break;
        }
        case MapRegion::Kind::Polygon:
            // A layer without an outline gives no area: only the end of one.
            if (r.points.empty()) {
                out += "\">\r\r";
                break;
            }
            out += "<area shape=\"poly\" href=\"" + href + "\" coords=\"";
            for (const auto& [x, y] : r.points) out += num(x) + "," + num(y) + ",";
            out += "\">\r\r";
            break;
        case MapRegion::Kind::None: break;
        }
    }
    if (!map.defaultUrl.empty()) out += "<area shape=\"default\" href=\"" + EscapeHtml(oneLine(map.defaultUrl)) + "\">\r";
    // The counts are digits and fixed words, so they need no escaping inside the comment.
    out += "</map>\r\r<!-- " + counts(map) + " -->\r\r";
    return out;
}

// Expects a single kind, not a combination of them: any other value falls through to the bare
// image name, without a suffix.
std::string MapFileName(const std::string& imageName, MapKinds kind) {
    switch (kind) {
    case kNcsaMap: return imageName + ".NCSA.map";
    case kCernMap: return imageName + ".CERN.map";
    case kClientSideMap: return imageName + ".CS.htm";
    }
    return imageName;
}

// Treats kinds as a set of bits and tries the chosen forms in a fixed order. With none chosen it
// writes nothing and reports success. Files written before a failure stay in place.
WriteResult WriteImageMaps(const ImageMap& map, const std::string& folder, unsigned kinds, bool stopAtFirst) {
    WriteResult result;
    result.ok = true;
    // The image's name is a file name: a folder part could write elsewhere.
    if (map.imageName.empty() || map.imageName.find('/') != std::string::npos || map.imageName == "." ||
        map.imageName == "..") {
        // Returned before any file is touched; oneLine keeps control characters in the name out of
        // the message.
        return {false, "the image name \"" + oneLine(map.imageName) + "\" is not a file name"};
    }
    for (MapKinds kind : {kNcsaMap, kCernMap, kClientSideMap}) {
        if ((kinds & kind) == 0) continue;
        const std::string text =
            kind == kNcsaMap ? NcsaMapText(map) : kind == kCernMap ? CernMapText(map) : ClientSideMapText(map);
        const std::string path = folder + "/" + MapFileName(map.imageName, kind);
        // A nonzero return is an error number, which strerror turns into words for the message.
        if (const int error = Platform::Linux::ReplaceFileContents(path, text)) {
            // Only the first failure is kept. Without stopAtFirst the remaining kinds are still
            // tried, but a later success does not clear the error.
            if (result.ok) result = {false, "the image map " + path + " cannot be written (" + std::strerror(error) + ")"};
            if (stopAtFirst) break;
        }
    }
    return result;
}

} // namespace Zantiq::Orvella::Formats
