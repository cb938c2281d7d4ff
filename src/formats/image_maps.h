// HTML image maps that go with an exported picture: the server-side maps in
// the NCSA and CERN forms and a client-side map as an HTML fragment. Each
// clickable region is a rectangle, a circle inside its bounds or a polygon;
// the texts come from layer names and notes, so they are outside input:
// every text written into the client-side map is escaped for HTML, and in
// every form line breaks and other control characters are kept out of a
// line (URLs percent-encode them and spaces, which would end the URL in a
// server-side map).
#pragma once

#include "formats/picture_description.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::Formats {

struct MapRegion {
    enum class Kind { None, Rectangle, Circle, Polygon };
    Kind kind = Kind::None;
    std::string name; // a comment in the server-side forms
    std::string url;
    int left = 0, top = 0, right = 0, bottom = 0;
    // A polygon's points, in order; empty for a polygon of a layer that has
    // no outline (written as the forms write such a layer).
    std::vector<std::pair<int, int>> points;
};

struct ImageMap {
    std::string imageName;   // the picture's file name, without folder
    std::string productName; // "Created by ..."
    std::string defaultUrl;  // empty: none
    int total = 0;           // layers visited
    int withUrls = 0;        // layers with a note and the clickable flag
    // The regions of the server-side forms, from the first layer on, and of
    // the client-side form, which visits the layers from the last back.
    std::vector<MapRegion> regions;
    std::vector<MapRegion> clientSideRegions;
};

enum MapKinds : unsigned { kNcsaMap = 1, kCernMap = 2, kClientSideMap = 4 };

// The text of each map; every line ends with one carriage return.
std::string NcsaMapText(const ImageMap& map);
std::string CernMapText(const ImageMap& map);
std::string ClientSideMapText(const ImageMap& map);
// The file name of a map of the image ("pic.gif.NCSA.map", ".CERN.map",
// ".CS.htm").
std::string MapFileName(const std::string& imageName, MapKinds kind);

// A 16.16 outline coordinate as a map writes it: to the nearest integer,
// halves up.
inline int MapCoordinate(int32_t fixed) { return int((int64_t(fixed) + 0x8000) >> 16); }

// Writes the chosen maps into the folder, each safely replacing any old
// one; a map that fails leaves no file behind. With stopAtFirst (a JPEG
// picture's maps) the maps after a failed one are not written; otherwise
// (a GIF picture's) each is tried. The first failure's reason is given.
WriteResult WriteImageMaps(const ImageMap& map, const std::string& folder, unsigned kinds, bool stopAtFirst = true);

// Text escaped for HTML text and attribute values (& < > " ').
std::string EscapeHtml(const std::string& text);

} // namespace Zantiq::Orvella::Formats
