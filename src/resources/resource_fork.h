// The classic resource-map file format, read and written by a small bounds-
// checked codec. On this system a "resource fork" is an ordinary file holding
// that layout: a 16-byte header, the data area (each resource a 4-byte length
// and its bytes), then the map with its type list, reference lists and name
// list, all big-endian.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Resources {

// One resource as stored: its data bytes are exactly those of the file.
struct StoredResource {
    ResType type = 0;
    SInt16 id = 0;
    UInt8 attributes = 0;
    bool hasName = false;
    std::string name; // at most 255 bytes, system encoding
    std::vector<char> data;
};

struct StoredResourceMap {
    UInt16 fileAttributes = 0;
    // In file order: types in type-list order, each type's references in
    // reference-list order.
    std::vector<StoredResource> resources;
};

// Decodes a whole resource file. False, with map left unspecified, when the
// bytes are truncated or inconsistent (any offset, count or length that points
// outside its area), and when the map asks for more than the file can hold
// without sharing: more references than the map has room for, or more data
// and name bytes in all than the file's size. Nothing is ever read outside
// [bytes, bytes + size).
bool ParseResourceMap(const unsigned char* bytes, size_t size, StoredResourceMap& map);

// Encodes a map; false when it cannot be expressed in the format (data area
// beyond 16 MB, map beyond its 16-bit offsets, a name over 255 bytes).
bool SerializeResourceMap(const StoredResourceMap& map, std::string& bytes);

} // namespace Zantiq::Orvella::Resources
