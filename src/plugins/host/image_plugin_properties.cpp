// The readers of an image plug-in's property list, its conversion to host
// order and the writer of stored lists.
#include "plugins/host/image_plugin_properties.h"

#include <cctype>
#include <cstring>

#include "plugins/host/image_plugin_registry.h"
#include "plugins/host/property_lists.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// Reads single values out of a property list in host order, turns a stored big-endian list into
// that order in place, and builds stored lists. A stored list must go through
// convert_property_list_to_host once before the PiPL_Access readers see it; on a little-endian
// machine a second pass would swap the numbers back. Each reader looks its key up through
// find_property and copies the value out, so no state is kept between calls. PropertyListWriter
// gathers properties as big-endian bytes and puts the list header in front when bytes() is called.
uint32_t load_u32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}
void store_u32(uint8_t* p, uint32_t value) { std::memcpy(p, &value, 4); }
int32_t load_i32(const uint8_t* p) { return int32_t(load_u32(p)); }

// Rounds up to a multiple of 4: 5 gives (5 + 3) & ~3 = 8, and 4 stays 4.
size_t padded(size_t length) { return (length + 3) & ~size_t(3); }

// find_property asks this first, so a null list, one shorter than its header, a version other than
// 0 or a count below 1 reads as a list without properties.
bool header_valid(const PIPropertyList& list) {
    return list.bytes != nullptr && list.size >= kPropertyListHeaderSize && load_i32(list.bytes) == 0 &&
           load_i32(list.bytes + 4) > 0;
}

// Points into the list's own bytes, so it must not outlive them.
struct Found {
    const uint8_t* data = nullptr;
    size_t length = 0;
};

// The first property of `key`, or nothing.
bool find_property(const PIPropertyList& list, uint32_t key, Found& found) {
    if (!header_valid(list)) return false;
    PropertyWalk walk(list.bytes, list.size);
    ListProperty property;
    while (walk.next(property))
        if (property.key == key) {
            found = {property.data, property.length};
            return true;
        }
    return false;
}

// Copies a value of at most `limit` bytes.
int32_t copy_property(const PIPropertyList& list, uint32_t key, void* to, size_t limit) {
    Found found;
    // A value over the limit is refused whole, not cut short. A shorter one fills only the front
    // of the destination, and the rest keeps what the caller put there; an empty one returns 0 and
    // changes nothing.
    if (!find_property(list, key, found) || found.length > limit) return kImagePluginMissing;
    if (found.length > 0) std::memcpy(to, found.data, found.length);
    return 0;
}

// The first byte of a character tells how many continuation bytes follow: none below 0x80, one for
// 0xC3, two for 0xE2. 0x80 to 0xC1 cannot start a character.
bool valid_utf8(const uint8_t* p, size_t size) {
    size_t i = 0;
    while (i < size) {
        const uint8_t c = p[i];
        size_t more = 0;
        if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else if (c >= 0xE0)
            more = 2;
        else if (c >= 0xC2)
            more = 1;
        else if (c >= 0x80)
            return false;
        // Bytes above 0xF4 land in the 0xE0 branch with more = 2, so they need a test of their
        // own. Since i < size, size - i - 1 cannot wrap; for 0xE2 as the last byte it is 0 and the
        // text fails.
        if (c > 0xF4 || more > size - i - 1) return false;
        for (size_t k = 1; k <= more; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

} // namespace

// The bytes are widened before the shift; as a plain int, a first byte of 0x80 or more would reach
// the sign bit.
uint32_t read_u32_be(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t read_u16_be(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

void append_u16_be(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}
void append_u32_be(std::vector<uint8_t>& out, uint32_t value) {
    append_u16_be(out, uint16_t(value >> 16));
    append_u16_be(out, uint16_t(value));
}

void convert_property_list_to_host(uint8_t* bytes, size_t size) {
    if (bytes == nullptr || size < kPropertyListHeaderSize) return;
    const int32_t version = int32_t(read_u32_be(bytes));
    const int32_t count = int32_t(read_u32_be(bytes + 4));
    // Both header words are turned even when the list is then refused, so header_valid later
    // judges the real version and count.
    store_u32(bytes, uint32_t(version));
    store_u32(bytes + 4, uint32_t(count));
    if (version != 0 || count <= 0) return;
    PropertyWalk walk(bytes, size);
    // Each header is turned before the walk reads its key and length.
    while (walk.header() != nullptr) {
        // Taken before next() moves the walk on, because the data pointer below is counted from
        // it.
        uint8_t* property = bytes + walk.offset();
        for (size_t word = 0; word < kPropertyHeaderSize; word += 4)
            store_u32(property + word, read_u32_be(property + word));
        ListProperty read;
        if (!walk.next(read)) return;
        uint8_t* data = property + kPropertyHeaderSize;
        const size_t n = read.length;
        const uint32_t key = read.key;
        // Turns at most `words` whole words and stays inside the property: with words = 2 and n =
        // 6 only the first word is turned.
        auto words32 = [&](size_t words) {
            for (size_t w = 0; w < words && (w + 1) * 4 <= n; ++w) store_u32(data + 4 * w, read_u32_be(data + 4 * w));
        };
        if (key == OIP_PROP_KIND || key == OIP_PROP_FORMAT_FLAGS) {
            words32(1);
        } else if (key == OIP_PROP_MODES) {
            if (n == 2) {
                const uint16_t value = read_u16_be(data);
                std::memcpy(data, &value, 2);
            } else {
                words32(1);
            }
        } else if (key == OIP_CODE('p', 'w', 'p', 'c') || key == OIP_CODE('p', 'p', 'c', 'b')) {
            words32(2);
        } else if (key == OIP_PROP_MAX_CHANNELS) {
            // An odd last byte is left as stored.
            for (size_t e = 0; e + 2 <= n; e += 2) {
                const uint16_t value = read_u16_be(data + e);
                std::memcpy(data + e, &value, 2);
            }
        }
    }
}

int32_t PiPL_Access_GetKinD(const PIPropertyList& list, uint32_t& kind) {
    return copy_property(list, OIP_PROP_KIND, &kind, 4);
}

int32_t PiPL_Access_GetImageModesSupported(const PIPropertyList& list, uint32_t* modes) {
    Found found;
    if (!find_property(list, OIP_PROP_MODES, found) || found.length > 4) return kImagePluginMissing;
    // A 16-bit value becomes the upper half of the set: 0x1000 gives 0x10000000. An empty property
    // returns 0 and leaves *modes as it was.
    if (found.length == 2) {
        uint16_t half;
        std::memcpy(&half, found.data, 2);
        *modes = uint32_t(half) << 16;
    } else if (found.length > 0) {
        std::memcpy(modes, found.data, found.length);
    }
    return 0;
}

int32_t PiPL_Access_GetFormatFlags(const PIPropertyList& list, uint32_t* flags) {
    return copy_property(list, OIP_PROP_FORMAT_FLAGS, flags, 4);
}

int32_t PiPL_Access_GetMaxNumberOfChannelsSupportedForEachMode(const PIPropertyList& list, int16_t* table,
                                                               int capacity) {
    // `capacity` counts bytes, not entries.
    return copy_property(list, OIP_PROP_MAX_CHANNELS, table, capacity > 0 ? size_t(capacity) : 0);
}

size_t property_length(const PIPropertyList& list, uint32_t key) {
    Found found;
    return find_property(list, key, found) ? found.length : 0;
}

bool read_length_prefixed(const uint8_t* data, size_t size, std::string& text) {
    // The length byte may count no more than the bytes after it; bytes beyond the text are
    // ignored. Length 0 is accepted and gives an empty string.
    if (size < 1 || size_t(data[0]) > size - 1) return false;
    const size_t n = data[0];
    if (std::memchr(data + 1, 0, n) != nullptr || !valid_utf8(data + 1, n)) return false;
    text.assign(reinterpret_cast<const char*>(data + 1), n);
    return true;
}

int32_t PiPL_Access_GetMenuNameCstring(const PIPropertyList& list, std::string& name, std::string& category) {
    Found found;
    if (find_property(list, OIP_PROP_CATEGORY, found)) (void)read_length_prefixed(found.data, found.length, category);
    if (find_property(list, OIP_PROP_NAME, found)) (void)read_length_prefixed(found.data, found.length, name);
    return 0;
}

int32_t PiPL_Access_GetCodeLocatioN(const PIPropertyList& list, sPluginInfo* info) {
    // Cleared first, so a failed read leaves no name from an earlier one. An empty but readable
    // name succeeds, and open_image_plugin_code then looks for PluginMain.
    info->codeResourceType = 0;
    info->codeResourceID = 0;
    info->entryPointName.clear();
    info->hasBundleCode = false;
    Found found;
    std::string entry;
    // A name that cannot be read names no code.
    if (!find_property(list, OIP_PROP_CODE, found) || !read_length_prefixed(found.data, found.length, entry))
        return kImagePluginMissing;
    info->entryPointName = entry;
    info->hasBundleCode = true;
    return 0;
}

int32_t PiPL_Access_GetReadFiletypes(const PIPropertyList& list, int& count, uint32_t* types, int max) {
    Found found;
    if (!find_property(list, OIP_PROP_READ_TYPES, found)) return kImagePluginMissing;
    // Entries are 8 bytes and the first 4 are kept, so 20 bytes give two types. The conversion
    // does not touch these data, so a type keeps its stored byte order. Types are added after the
    // `count` already present.
    for (size_t at = 0; at + 8 <= found.length && count < max; at += 8) std::memcpy(&types[count++], found.data + at, 4);
    return 0;
}

int32_t PiPL_Access_GetReadExtensions(const PIPropertyList& list, int& count, uint32_t* exts, int max) {
    Found found;
    if (!find_property(list, OIP_PROP_READ_EXTENSIONS, found)) return kImagePluginMissing;
    for (size_t at = 0; at + 4 <= found.length && count < max; at += 4) {
        uint32_t code = 0;
        // Builds a number from the stored bytes in lower case: "PNG " gives 0x706E6720.
        for (size_t k = 0; k < 4; ++k) code = code << 8 | uint8_t(std::tolower(found.data[at + k]));
        exts[count++] = code;
    }
    return 0;
}

int32_t PiPL_Access_GetWriteFiletype(const PIPropertyList& list, uint32_t* type) {
    Found found;
    if (!find_property(list, OIP_PROP_WRITE_TYPE, found)) return kImagePluginMissing;
    // A shorter property still returns 0 and leaves *type as it was.
    if (found.length >= 8) std::memcpy(type, found.data, 4);
    return 0;
}

int32_t PiPL_Access_GetWriteExtension(const PIPropertyList& list, uint32_t* ext) {
    Found found;
    if (!find_property(list, OIP_PROP_WRITE_EXTENSION, found)) return kImagePluginMissing;
    if (found.length >= 4) *ext = read_u32_be(found.data);
    return 0;
}

int32_t PiPL_Access_GetFilterCaseInfo(const PIPropertyList& list, OrvellaFilterCaseInfo* cases, int capacity) {
    return copy_property(list, OIP_PROP_FILTER_CASES, cases, capacity > 0 ? size_t(capacity) : 0);
}

PropertyListWriter& PropertyListWriter::add(uint32_t key, const std::vector<uint8_t>& data) {
    return add_with_length(key, data, int32_t(data.size()));
}

PropertyListWriter& PropertyListWriter::add_with_length(uint32_t key, const std::vector<uint8_t>& data,
                                                        int32_t length) {
    append_u32_be(properties_, OIP_CODE('o', 'r', 'v', 'l'));
    append_u32_be(properties_, key);
    append_u32_be(properties_, 0);
    append_u32_be(properties_, uint32_t(length));
    properties_.insert(properties_.end(), data.begin(), data.end());
    // Padding follows the real data size, not the `length` argument, so the next property starts
    // on a multiple of 4 whatever length was declared.
    properties_.resize(properties_.size() + (padded(data.size()) - data.size()), 0);
    ++count_;
    return *this;
}

PropertyListWriter& PropertyListWriter::add_u32(uint32_t key, uint32_t value) {
    std::vector<uint8_t> data;
    append_u32_be(data, value);
    return add(key, data);
}

PropertyListWriter& PropertyListWriter::add_u16(uint32_t key, uint16_t value) {
    std::vector<uint8_t> data;
    append_u16_be(data, value);
    return add(key, data);
}

PropertyListWriter& PropertyListWriter::add_text(uint32_t key, std::string_view text) {
    // The length has a single byte, so the text must not exceed 255 bytes. "abcd" makes 5 bytes,
    // which are padded to 8.
    std::vector<uint8_t> data{uint8_t(text.size())};
    data.insert(data.end(), text.begin(), text.end());
    return add(key, data);
}

std::vector<uint8_t> PropertyListWriter::bytes(int32_t version) const { return bytes(version, count_); }

// Works on a copy of the properties, so more can be added afterwards and the bytes asked for
// again.
std::vector<uint8_t> PropertyListWriter::bytes(int32_t version, int32_t count) const {
    std::vector<uint8_t> out;
    append_u32_be(out, uint32_t(version));
    append_u32_be(out, uint32_t(count));
    out.insert(out.end(), properties_.begin(), properties_.end());
    return out;
}

} // namespace Zantiq::Orvella::Plugins::Host
