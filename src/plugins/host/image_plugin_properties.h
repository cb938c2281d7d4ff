// The readers of an image plug-in's property list: each finds the first
// property of its key, checks its length against the reader's limit and the
// bytes the list has, and copies the value out. Also the conversion of a
// stored (big-endian) list to host order and a writer that makes stored lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/host/orvella_image_plugin.h"

namespace Zantiq::Orvella::Plugins::Host {

struct sPluginInfo;

// A property missing, a list header not valid or a value too long.
inline constexpr int32_t kImagePluginMissing = int32_t(0x80010001u);
// A plug-in without any image mode this program can give it.
inline constexpr int32_t kImagePluginNoModes = int32_t(0x80010006u);

// A property list already in host order, and how many bytes it has. Nothing
// is read past `size`; a property whose length is negative or runs past the
// end is absent, and so is everything after it.
struct PIPropertyList {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

// Converts a stored list to host order in place: the header, and when it is
// valid each property's header and the data of the keys whose data are
// numbers ('kind', 'fmtf', 'mode', 'mxch', 'pwpc', 'ppcb'). Stops at the
// first property that does not fit.
void convert_property_list_to_host(uint8_t* bytes, size_t size);

int32_t PiPL_Access_GetKinD(const PIPropertyList& list, uint32_t& kind);
int32_t PiPL_Access_GetImageModesSupported(const PIPropertyList& list, uint32_t* modes);
int32_t PiPL_Access_GetFormatFlags(const PIPropertyList& list, uint32_t* flags);
// The 16-bit entries are in host order (the conversion turned them).
int32_t PiPL_Access_GetMaxNumberOfChannelsSupportedForEachMode(const PIPropertyList& list, int16_t* table,
                                                               int capacity);
// Always 0; a missing or unreadable string leaves its destination as it was.
int32_t PiPL_Access_GetMenuNameCstring(const PIPropertyList& list, std::string& name, std::string& category);
int32_t PiPL_Access_GetCodeLocatioN(const PIPropertyList& list, sPluginInfo* info);
int32_t PiPL_Access_GetReadFiletypes(const PIPropertyList& list, int& count, uint32_t* types, int max);
int32_t PiPL_Access_GetReadExtensions(const PIPropertyList& list, int& count, uint32_t* exts, int max);
int32_t PiPL_Access_GetWriteFiletype(const PIPropertyList& list, uint32_t* type);
int32_t PiPL_Access_GetWriteExtension(const PIPropertyList& list, uint32_t* ext);
int32_t PiPL_Access_GetFilterCaseInfo(const PIPropertyList& list, OrvellaFilterCaseInfo* cases, int capacity);

// The length of the first property of `key`; 0 when there is none.
size_t property_length(const PIPropertyList& list, uint32_t key);

// Reads a length-prefixed UTF-8 string of `size` bytes; false when the
// length byte runs past them, the text is not UTF-8 or holds a NUL.
bool read_length_prefixed(const uint8_t* data, size_t size, std::string& text);

// Makes a stored property list (big-endian), as a plug-in maker's tool or a
// test writes one. The version and count may be set to anything.
class PropertyListWriter {
public:
    PropertyListWriter& add(uint32_t key, const std::vector<uint8_t>& data);
    // Writes `length` as the property's length, whatever the data hold.
    PropertyListWriter& add_with_length(uint32_t key, const std::vector<uint8_t>& data, int32_t length);
    PropertyListWriter& add_u32(uint32_t key, uint32_t value);
    PropertyListWriter& add_u16(uint32_t key, uint16_t value);
    PropertyListWriter& add_text(uint32_t key, std::string_view text);
    std::vector<uint8_t> bytes(int32_t version = 0) const;
    std::vector<uint8_t> bytes(int32_t version, int32_t count) const;

private:
    std::vector<uint8_t> properties_;
    int32_t count_ = 0;
};

void append_u16_be(std::vector<uint8_t>& out, uint16_t value);
void append_u32_be(std::vector<uint8_t>& out, uint32_t value);
uint32_t read_u32_be(const uint8_t* p);
uint16_t read_u16_be(const uint8_t* p);

} // namespace Zantiq::Orvella::Plugins::Host
