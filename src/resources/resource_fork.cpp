// Bounds-checked reading and writing of the classic resource-map layout. Every
// offset, count and length taken from the file is checked against the area it
// points into before anything is read there.
#include "resources/resource_fork.h"

#include <algorithm>
#include <cstring>

namespace Zantiq::Orvella::Resources {
namespace {

constexpr size_t kHeaderSize = 16;
// Data starts after the header and the system and application areas.
constexpr size_t kDataStart = 256;
// Header copy, next-map handle, file reference, attributes, two offsets.
constexpr size_t kMapHeaderSize = 28;
constexpr size_t kTypeEntrySize = 8;
constexpr size_t kReferenceSize = 12;
constexpr size_t kMaxDataOffset = 0xFFFFFF; // 24-bit offsets in the reference list
// The map bytes that reference lists can reach: a list starts at most two
// 16-bit offsets into the map and holds at most 0x10000 references.
constexpr size_t kReferenceReach = 2 * size_t(0xFFFF) + 0x10000 * kReferenceSize;

// Reads big-endian numbers from a fixed span; every read is checked.
class Reader {
public:
    Reader(const unsigned char* bytes, size_t size) : mBytes(bytes), mSize(size) {}
    bool has(size_t offset, size_t count) const {
        return offset <= mSize && count <= mSize - offset;
    }
    bool u8(size_t at, UInt32& v) const {
        if (!has(at, 1)) return false;
        v = mBytes[at];
        return true;
    }
    bool u16(size_t at, UInt32& v) const {
        if (!has(at, 2)) return false;
        v = UInt32(mBytes[at]) << 8 | mBytes[at + 1];
        return true;
    }
    bool u24(size_t at, UInt32& v) const {
        if (!has(at, 3)) return false;
        v = UInt32(mBytes[at]) << 16 | UInt32(mBytes[at + 1]) << 8 | mBytes[at + 2];
        return true;
    }
    bool u32(size_t at, UInt32& v) const {
        if (!has(at, 4)) return false;
        v = UInt32(mBytes[at]) << 24 | UInt32(mBytes[at + 1]) << 16 | UInt32(mBytes[at + 2]) << 8 |
            mBytes[at + 3];
        return true;
    }
    const unsigned char* at(size_t offset) const { return mBytes + offset; }

private:
    const unsigned char* mBytes;
    size_t mSize;
};

void put16(std::string& out, size_t at, UInt32 v) {
    out[at] = char(v >> 8);
    out[at + 1] = char(v);
}
void put24(std::string& out, size_t at, UInt32 v) {
    out[at] = char(v >> 16);
    put16(out, at + 1, v & 0xFFFF);
}
void put32(std::string& out, size_t at, UInt32 v) {
    put16(out, at, v >> 16);
    put16(out, at + 2, v & 0xFFFF);
}

} // namespace

bool ParseResourceMap(const unsigned char* bytes, size_t size, StoredResourceMap& map) {
    map = StoredResourceMap{};
    if (!bytes) return false;
    const Reader file(bytes, size);
    UInt32 dataOffset, mapOffset, dataLength, mapLength;
    if (!file.u32(0, dataOffset) || !file.u32(4, mapOffset) || !file.u32(8, dataLength) ||
        !file.u32(12, mapLength))
        return false;
    if (!file.has(dataOffset, dataLength) || !file.has(mapOffset, mapLength)) return false;
    if (mapLength < kMapHeaderSize) return false;

    const Reader data(file.at(dataOffset), dataLength);
    const Reader rmap(file.at(mapOffset), mapLength);
    UInt32 attributes, typeListOffset, nameListOffset, typeCountMinusOne;
    if (!rmap.u16(22, attributes) || !rmap.u16(24, typeListOffset) ||
        !rmap.u16(26, nameListOffset) || !rmap.u16(typeListOffset, typeCountMinusOne))
        return false;
    map.fileAttributes = UInt16(attributes);
    // 0xFFFF is the count of an empty map (number of types minus one).
    const size_t typeCount = (typeCountMinusOne + 1) & 0xFFFF;
    if (!rmap.has(typeListOffset + 2, typeCount * kTypeEntrySize)) return false;

    // Type entries may share reference lists and references may share data
    // and names, so a small file could ask for a vast map. Whatever a file
    // written without sharing holds is accepted: no more references than the
    // map's reachable bytes can hold, no more bytes copied than the file has.
    const size_t referenceBudget = std::min<size_t>(mapLength, kReferenceReach) / kReferenceSize;
    size_t references = 0;
    size_t copied = 0;
    for (size_t t = 0; t < typeCount; ++t) {
        const size_t entry = typeListOffset + 2 + t * kTypeEntrySize;
        UInt32 type, refCountMinusOne, refListOffset;
        if (!rmap.u32(entry, type) || !rmap.u16(entry + 4, refCountMinusOne) ||
            !rmap.u16(entry + 6, refListOffset))
            return false;
        const size_t refCount = refCountMinusOne + 1;
        const size_t refList = size_t(typeListOffset) + refListOffset;
        if (!rmap.has(refList, refCount * kReferenceSize)) return false;
        references += refCount;
        if (references > referenceBudget) return false;

        for (size_t r = 0; r < refCount; ++r) {
            const size_t ref = refList + r * kReferenceSize;
            UInt32 id, nameOffset, resAttributes, resDataOffset, resLength;
            if (!rmap.u16(ref, id) || !rmap.u16(ref + 2, nameOffset) ||
                !rmap.u8(ref + 4, resAttributes) || !rmap.u24(ref + 5, resDataOffset))
                return false;
            if (!data.u32(resDataOffset, resLength) || !data.has(resDataOffset + 4, resLength))
                return false;
            copied += resLength;
            if (copied > size) return false;

            StoredResource resource;
            resource.type = type;
            resource.id = SInt16(UInt16(id));
            resource.attributes = UInt8(resAttributes);
            if (nameOffset != 0xFFFF) {
                const size_t name = size_t(nameListOffset) + nameOffset;
                UInt32 nameLength;
                if (!rmap.u8(name, nameLength) || !rmap.has(name + 1, nameLength)) return false;
                copied += nameLength;
                if (copied > size) return false;
                resource.hasName = true;
                resource.name.assign(reinterpret_cast<const char*>(rmap.at(name + 1)), nameLength);
            }
            const char* first = reinterpret_cast<const char*>(data.at(resDataOffset + 4));
            resource.data.assign(first, first + resLength);
            map.resources.push_back(std::move(resource));
        }
    }
    return true;
}

bool SerializeResourceMap(const StoredResourceMap& map, std::string& bytes) {
    // Group the resources by type, keeping the first appearance order.
    std::vector<ResType> types;
    std::vector<std::vector<const StoredResource*>> byType;
    for (const StoredResource& resource : map.resources) {
        if (resource.hasName && resource.name.size() > 255) return false;
        size_t t = 0;
        while (t < types.size() && types[t] != resource.type)
            ++t;
        if (t == types.size()) {
            types.push_back(resource.type);
            byType.emplace_back();
        }
        byType[t].push_back(&resource);
    }
    if (types.size() > 0x10000) return false;

    // Data area.
    std::string data;
    std::vector<const StoredResource*> order;
    for (const auto& group : byType)
        order.insert(order.end(), group.begin(), group.end());
    std::vector<UInt32> offsetOf;
    offsetOf.reserve(order.size());
    for (const StoredResource* resource : order) {
        if (data.size() > kMaxDataOffset || resource->data.size() > 0xFFFFFFFFu) return false;
        offsetOf.push_back(UInt32(data.size()));
        std::string length(4, '\0');
        put32(length, 0, UInt32(resource->data.size()));
        data += length;
        data.append(resource->data.data(), resource->data.size());
    }

    // Map: header, type list, reference lists, name list.
    const size_t typeListOffset = kMapHeaderSize;
    const size_t refListsStart = typeListOffset + 2 + types.size() * kTypeEntrySize;
    const size_t nameListOffset = refListsStart + order.size() * kReferenceSize;
    if (nameListOffset > 0xFFFF) return false;
    std::string rmap(nameListOffset, '\0');
    std::string names;
    put16(rmap, 22, map.fileAttributes);
    put16(rmap, 24, UInt32(typeListOffset));
    put16(rmap, 26, UInt32(nameListOffset));
    put16(rmap, typeListOffset, UInt32(types.size() - 1) & 0xFFFF);
    size_t ref = refListsStart;
    size_t index = 0;
    for (size_t t = 0; t < types.size(); ++t) {
        const size_t entry = typeListOffset + 2 + t * kTypeEntrySize;
        const size_t refListOffset = ref - typeListOffset;
        if (refListOffset > 0xFFFF || byType[t].size() > 0x10000) return false;
        put32(rmap, entry, types[t]);
        put16(rmap, entry + 4, UInt32(byType[t].size() - 1));
        put16(rmap, entry + 6, UInt32(refListOffset));
        for (const StoredResource* resource : byType[t]) {
            put16(rmap, ref, UInt16(resource->id));
            if (resource->hasName) {
                if (names.size() >= 0xFFFF) return false;
                put16(rmap, ref + 2, UInt32(names.size()));
                names += char(resource->name.size());
                names += resource->name;
            } else {
                put16(rmap, ref + 2, 0xFFFF);
            }
            rmap[ref + 4] = char(resource->attributes);
            put24(rmap, ref + 5, offsetOf[index++]);
            ref += kReferenceSize;
        }
    }
    rmap += names;

    const size_t mapOffset = kDataStart + data.size();
    if (mapOffset + rmap.size() > 0xFFFFFFFFu) return false;
    bytes.assign(kDataStart, '\0');
    put32(bytes, 0, UInt32(kDataStart));
    put32(bytes, 4, UInt32(mapOffset));
    put32(bytes, 8, UInt32(data.size()));
    put32(bytes, 12, UInt32(rmap.size()));
    // The map starts with a copy of the header.
    std::memcpy(rmap.data(), bytes.data(), kHeaderSize);
    bytes += data;
    bytes += rmap;
    return true;
}

} // namespace Zantiq::Orvella::Resources
