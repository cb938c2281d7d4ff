// The property-list readers of image plug-ins: the first property of a key
// wins, each reader's length limit, the published value rules, and lists
// whose counts and lengths lie about the bytes they have.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugins/host/image_plugin_properties.h"
#include "plugins/host/image_plugin_registry.h"

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// A stored list turned to host order in a heap block of exactly its size, so
// that any read past the end shows under the address sanitizer.
class HostList {
public:
    explicit HostList(const std::vector<uint8_t>& stored) : size_(stored.size()), bytes_(new uint8_t[size_ ? size_ : 1]) {
        if (size_) std::memcpy(bytes_.get(), stored.data(), size_);
        convert_property_list_to_host(bytes_.get(), size_);
    }
    PIPropertyList list() const { return {bytes_.get(), size_}; }

private:
    size_t size_;
    std::unique_ptr<uint8_t[]> bytes_;
};

std::vector<uint8_t> chars(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

TEST(ImagePluginProperties, ReadersFollowTheValueRulesAndTakeTheFirstOfAKey) {
    PropertyListWriter writer;
    writer.add_u32(OIP_PROP_KIND, OIP_KIND_FILTER)
        .add_u32(OIP_PROP_KIND, OIP_KIND_EXPORT)
        .add_u16(OIP_PROP_MODES, 0x1000)
        .add_u32(OIP_PROP_FORMAT_FLAGS, OIP_FORMAT_CAN_READ)
        .add_text(OIP_PROP_NAME, "Blur More")
        .add_text(OIP_PROP_CODE, "Entry")
        .add(OIP_PROP_READ_TYPES, chars("TIFFcre8JPEGcre8XX"))
        .add(OIP_PROP_READ_EXTENSIONS, chars("TIF jPgPNGtgaBMPgifpsdrawexrhdrpcxicoxx"))
        .add(OIP_PROP_WRITE_TYPE, chars("TIFF"))
        .add(OIP_PROP_WRITE_EXTENSION, chars("TiF "))
        .add(OIP_PROP_MAX_CHANNELS, {0, 1, 0, 2, 0, 3, 0x01, 0x02});
    HostList host(writer.bytes());
    const PIPropertyList list = host.list();

    uint32_t kind = 0;
    EXPECT_EQ(PiPL_Access_GetKinD(list, kind), 0);
    EXPECT_EQ(kind, OIP_KIND_FILTER);
    uint32_t modes = 0;
    EXPECT_EQ(PiPL_Access_GetImageModesSupported(list, &modes), 0);
    EXPECT_EQ(modes, OIP_MODE_RGB);
    uint32_t flags = 0;
    EXPECT_EQ(PiPL_Access_GetFormatFlags(list, &flags), 0);
    EXPECT_EQ(flags, OIP_FORMAT_CAN_READ);

    std::string name, category = "kept";
    EXPECT_EQ(PiPL_Access_GetMenuNameCstring(list, name, category), 0);
    EXPECT_EQ(name, "Blur More");
    EXPECT_EQ(category, "kept");

    sPluginInfo info;
    info.codeResourceID = 7;
    EXPECT_EQ(PiPL_Access_GetCodeLocatioN(list, &info), 0);
    EXPECT_EQ(info.entryPointName, "Entry");
    EXPECT_TRUE(info.hasBundleCode);
    EXPECT_EQ(info.codeResourceID, 0);

    // Whole 8-byte entries only; the type is the first 4 bytes as stored.
    int count = 0;
    uint32_t types[8] = {};
    EXPECT_EQ(PiPL_Access_GetReadFiletypes(list, count, types, 8), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::memcmp(&types[1], "JPEG", 4), 0);

    // Twelve extensions and room for 8; lower-cased four-character codes.
    count = 0;
    uint32_t exts[8] = {};
    EXPECT_EQ(PiPL_Access_GetReadExtensions(list, count, exts, 8), 0);
    ASSERT_EQ(count, 8);
    EXPECT_EQ(exts[0], OIP_CODE('t', 'i', 'f', ' '));
    EXPECT_EQ(exts[1], OIP_CODE('j', 'p', 'g', 'p'));

    // A 4-byte write type is too short and leaves the value; the extension keeps its case.
    uint32_t write_type = 5, write_ext = 0;
    EXPECT_EQ(PiPL_Access_GetWriteFiletype(list, &write_type), 0);
    EXPECT_EQ(write_type, 5u);
    EXPECT_EQ(PiPL_Access_GetWriteExtension(list, &write_ext), 0);
    EXPECT_EQ(write_ext, OIP_CODE('T', 'i', 'F', ' '));

    // The 16-bit entries come out in host order; the capacity bounds the copy.
    int16_t table[8] = {};
    EXPECT_EQ(PiPL_Access_GetMaxNumberOfChannelsSupportedForEachMode(list, table, 16), 0);
    EXPECT_EQ(table[1], 2);
    EXPECT_EQ(table[3], 0x0102);
    EXPECT_EQ(PiPL_Access_GetMaxNumberOfChannelsSupportedForEachMode(list, table, 6), kImagePluginMissing);

    OrvellaFilterCaseInfo cases[7] = {};
    EXPECT_EQ(PiPL_Access_GetFilterCaseInfo(list, cases, sizeof cases), kImagePluginMissing);
}

TEST(ImagePluginProperties, KindAndModeLengths) {
    struct Case {
        const char* what;
        uint32_t key;
        std::vector<uint8_t> data;
        int32_t result;
        uint32_t value; // as the reader leaves it, starting from 0
    };
    uint32_t three_bytes = 0;
    std::memcpy(&three_bytes, "8BF", 3);
    const Case cases[] = {
        {"a 5-byte kind", OIP_PROP_KIND, chars("8BFMx"), kImagePluginMissing, 0},
        {"a 3-byte kind fills three bytes", OIP_PROP_KIND, chars("8BF"), 0, three_bytes},
        {"a 4-byte mode as it is", OIP_PROP_MODES, {0x48, 0, 0, 1}, 0, 0x48000001u},
        {"a 2-byte mode in the top half", OIP_PROP_MODES, {0x50, 0x00}, 0, 0x50000000u},
        {"a 6-byte mode", OIP_PROP_MODES, {1, 2, 3, 4, 5, 6}, kImagePluginMissing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostList host(PropertyListWriter().add(c.key, c.data).bytes());
        uint32_t value = 0;
        const int32_t result = c.key == OIP_PROP_KIND ? PiPL_Access_GetKinD(host.list(), value)
                                                      : PiPL_Access_GetImageModesSupported(host.list(), &value);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(value, c.value);
    }
}

// Headers that are not valid, and properties whose lengths are negative or
// run past the bytes: such a property and every one after it are absent, and
// nothing is read outside the list.
TEST(ImagePluginProperties, BadHeadersAndLyingLengthsReadNothing) {
    const std::vector<uint8_t> kind = chars("8BFM");
    struct Case {
        const char* what;
        std::vector<uint8_t> stored;
    };
    std::vector<uint8_t> cut = PropertyListWriter().add(OIP_PROP_NAME, chars("xx")).add(OIP_PROP_KIND, kind).bytes();
    cut.resize(cut.size() - 1);
    const Case cases[] = {
        {"version 1", PropertyListWriter().add(OIP_PROP_KIND, kind).bytes(1)},
        {"count 0", PropertyListWriter().add(OIP_PROP_KIND, kind).bytes(0, 0)},
        {"count -1", PropertyListWriter().add(OIP_PROP_KIND, kind).bytes(0, -1)},
        {"header cut short", {0, 0, 0, 0, 0, 0}},
        {"empty", {}},
        {"negative length before", PropertyListWriter().add_with_length(OIP_PROP_NAME, {}, -8).add(OIP_PROP_KIND, kind).bytes()},
        {"length past the end before", PropertyListWriter().add_with_length(OIP_PROP_NAME, {}, 0x7FFFFFF0).add(OIP_PROP_KIND, kind).bytes()},
        {"the property itself cut", cut},
        {"count beyond the properties", PropertyListWriter().add(OIP_PROP_NAME, chars("n")).bytes(0, 0x7FFFFFFF)},
        {"a huge length of the wanted key", PropertyListWriter().add_with_length(OIP_PROP_KIND, kind, int32_t(0x80000004u)).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostList host(c.stored);
        const PIPropertyList list = host.list();
        uint32_t value = 77;
        EXPECT_EQ(PiPL_Access_GetKinD(list, value), kImagePluginMissing);
        EXPECT_EQ(PiPL_Access_GetImageModesSupported(list, &value), kImagePluginMissing);
        EXPECT_EQ(PiPL_Access_GetWriteExtension(list, &value), kImagePluginMissing);
        EXPECT_EQ(value, 77u);
        std::string name = "before", category = "before";
        EXPECT_EQ(PiPL_Access_GetMenuNameCstring(list, name, category), 0);
        EXPECT_EQ(category, "before");
        sPluginInfo info;
        info.entryPointName = "old";
        info.hasBundleCode = true;
        EXPECT_EQ(PiPL_Access_GetCodeLocatioN(list, &info), kImagePluginMissing);
        EXPECT_EQ(info.entryPointName, "");
        EXPECT_FALSE(info.hasBundleCode);
    }
}

// A property whose length lies past the bytes left after its 16-byte header
// is no property, even where the length fits in what is left before the
// header: the list holds one name property of 4 bytes, the last in the list.
TEST(ImagePluginProperties, ALengthPastTheBytesAfterItsHeaderReadsNothing) {
    const std::vector<uint8_t> name = {3, 'a', 'b', 'c'};
    for (int32_t past : {0, 1, 8, 15, 16}) {
        SCOPED_TRACE(past);
        HostList host(PropertyListWriter().add_with_length(OIP_PROP_NAME, name, int32_t(name.size()) + past).bytes());
        std::string read = "kept", category;
        (void)PiPL_Access_GetMenuNameCstring(host.list(), read, category);
        EXPECT_EQ(read, past == 0 ? "abc" : "kept");
        EXPECT_EQ(property_length(host.list(), OIP_PROP_NAME), past == 0 ? name.size() : 0u);
    }
}

// A string's length byte counts the characters after it: one that equals
// the whole data length (one byte more than follow it) leaves the name as it
// was, even with more bytes of the list right after it.
TEST(ImagePluginProperties, AStringsLengthByteCountsOnlyTheBytesAfterIt) {
    const struct {
        std::vector<uint8_t> data;
        const char* read; // null: left as it was
    } cases[] = {
        {{3, 'a', 'b', 'c'}, "abc"},
        {{4, 'a', 'b', 'c'}, nullptr},
        {{1, 'x'}, "x"},
        {{2, 'x'}, nullptr},
        {{0}, ""},
        {{1}, nullptr},
        {{7, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}, "abcdefg"},
        {{8, 'a', 'b', 'c', 'd', 'e', 'f', 'g'}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.size());
        HostList host(
            PropertyListWriter().add(OIP_PROP_NAME, c.data).add(OIP_PROP_CODE, c.data).add(OIP_PROP_KIND, chars("8BFM")).bytes());
        std::string name = "kept", category;
        (void)PiPL_Access_GetMenuNameCstring(host.list(), name, category);
        EXPECT_EQ(name, c.read ? c.read : "kept");
        sPluginInfo info;
        EXPECT_EQ(PiPL_Access_GetCodeLocatioN(host.list(), &info) == 0, c.read != nullptr);
        EXPECT_EQ(info.entryPointName, c.read ? c.read : "");
    }
}

// A length byte beyond the property, text that is not UTF-8 or holds a NUL
// leaves the name as it was and names no code.
TEST(ImagePluginProperties, UnreadableStringsLeaveTheirTarget) {
    const std::vector<std::vector<uint8_t>> bad = {{9, 'a', 'b'}, {2, 0xC3, 0x28}, {3, 'a', 0, 'b'}, {}};
    for (const auto& data : bad) {
        HostList host(PropertyListWriter().add(OIP_PROP_NAME, data).add(OIP_PROP_CODE, data).bytes());
        std::string name = "kept", category;
        (void)PiPL_Access_GetMenuNameCstring(host.list(), name, category);
        EXPECT_EQ(name, "kept");
        sPluginInfo info;
        EXPECT_EQ(PiPL_Access_GetCodeLocatioN(host.list(), &info), kImagePluginMissing);
    }
    HostList good(PropertyListWriter().add(OIP_PROP_NAME, {4, 'C', 0xC3, 0xA9, 'l'}).bytes());
    std::string name, category;
    (void)PiPL_Access_GetMenuNameCstring(good.list(), name, category);
    EXPECT_EQ(name, "C\xC3\xA9l");
}

} // namespace
