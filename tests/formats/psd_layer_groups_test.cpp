// Layered PSD files as other programs write them: groups come as their
// beginnings and the groups themselves around their members, always paired
// and nested within bounds; masks keep their flags and names and fill fall
// back past damaged blocks; what the program cannot hold is named in one
// note and the rest kept; damaged files are refused.
#include "format_test_pictures.h"
#include "formats/psd_blend_modes.h"
#include "rip/combine_methods.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <functional>
#include <iterator>

using namespace format_tests;

namespace MM = Umbral::MergeModes;

namespace {

PsdRecord PixelRecord(const std::string& name, int32_t left, int32_t top, uint8_t grey) {
    PsdRecord r;
    r.name = name;
    r.left = left;
    r.top = top;
    r.right = left + 2;
    r.bottom = top + 2;
    for (int id : {-1, 0, 1, 2}) r.channels.push_back({id, std::vector<uint8_t>(4, id < 0 ? 255 : grey)});
    return r;
}

PsdRecord SectionRecord(const std::string& name, uint32_t type, const std::string& mode = "pass") {
    PsdRecord r;
    r.name = name;
    r.blocks.push_back({"lsct", PsdSectionBlock(type, mode)});
    return r;
}

std::string Roles(const PictureDescription& picture) {
    std::string text;
    for (const LayerDescription& layer : picture.layers)
        text += layer.role == LayerRole::groupBegin ? "[" : layer.role == LayerRole::group ? "]" + layer.name + " "
                                                                                             : layer.name + " ";
    return text;
}

std::vector<uint8_t> FixtureBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PsdLayerGroups, GroupsStandAroundTheirMembersWithTheirSettings) {
    PsdRecord closed = SectionRecord("Folder", 2);
    closed.flags = 0x02; // hidden
    PsdRecord inner = SectionRecord("Inside", 1, "norm");
    const ReadResult read = Read(LayeredPsd(
        8, 6, 3, 3,
        {PixelRecord("below", 0, 0, 10), SectionRecord("</Layer group>", 3), PixelRecord("member", 1, 1, 20),
         SectionRecord("</Layer group>", 3), PixelRecord("deeper", 2, 2, 30), inner, closed, PixelRecord("above", 3, 3, 40)}));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.picture.notes.empty()) << read.picture.notes.front();
    EXPECT_EQ(Roles(read.picture), "below [member [deeper ]Inside ]Folder above ");
    const LayerDescription& folder = read.picture.layers[6];
    EXPECT_FALSE(folder.visible);
    EXPECT_FALSE(folder.expanded);
    EXPECT_TRUE(read.picture.layers[5].visible);
    EXPECT_TRUE(read.picture.layers[5].expanded);
    const LayerDescription& member = read.picture.layers[2];
    EXPECT_EQ(member.left, 1);
    EXPECT_EQ(member.width, 2u);
    EXPECT_EQ(member.rgba[0], 20);
}

// Groups written come back as they were: their order around their members,
// their names, visibility and whether they are open.
TEST(PsdLayerGroups, WrittenGroupsReadBack) {
    PictureDescription picture = Pattern(6, 4, false);
    const auto entry = [](LayerRole role, const std::string& name, bool visible, bool expanded) {
        LayerDescription layer;
        layer.role = role;
        layer.name = name;
        layer.visible = visible;
        layer.expanded = expanded;
        if (role == LayerRole::pixels) {
            layer.width = 2;
            layer.height = 2;
            layer.rgba = Pattern(2, 2, true).rgba;
        }
        return layer;
    };
    picture.layers = {entry(LayerRole::pixels, "below", true, false), entry(LayerRole::groupBegin, "", true, false),
                      entry(LayerRole::pixels, "inside", false, false), entry(LayerRole::groupBegin, "", true, false),
                      entry(LayerRole::group, "Closed ✓", false, false), entry(LayerRole::group, "Open", true, true)};
    const ReadResult read = Read(Encode(picture, FileType::PSD));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_TRUE(read.picture.notes.empty()) << read.picture.notes.front();
    EXPECT_EQ(Roles(read.picture), "below [inside []Closed ✓ ]Open ");
    ASSERT_EQ(read.picture.layers.size(), picture.layers.size());
    for (size_t i = 0; i < picture.layers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.picture.layers[i].visible, picture.layers[i].visible);
        if (picture.layers[i].role == LayerRole::group)
            EXPECT_EQ(read.picture.layers[i].expanded, picture.layers[i].expanded);
    }
    EXPECT_EQ(read.picture.layers[2].rgba, picture.layers[2].rgba);
}

TEST(PsdLayerGroups, GroupsArePairedAndNestedWithinBounds) {
    const struct {
        const char* label;
        std::vector<PsdRecord> records;
        const char* roles;
        bool noted;
    } table[] = {
        {"a group without its beginning is an empty group",
         {PixelRecord("a", 0, 0, 1), SectionRecord("G", 1), PixelRecord("b", 0, 0, 2)}, "a []G b ", false},
        {"a beginning without its group is closed at the top",
         {PixelRecord("a", 0, 0, 1), SectionRecord("", 3), PixelRecord("b", 0, 0, 2)}, "a [b ]Group ", false},
        {"a section of an unknown type is a plain layer",
         {SectionRecord("odd", 7)}, "odd ", false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        const ReadResult read = Read(LayeredPsd(4, 4, 3, 3, row.records));
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_EQ(Roles(read.picture), row.roles);
        EXPECT_EQ(read.picture.notes.empty(), !row.noted);
    }
    // A thousand groups, one inside the other: 64 are kept, the rest give
    // their members to the group around them, and the note says so.
    std::vector<PsdRecord> records;
    for (int i = 0; i < 1000; ++i) records.push_back(SectionRecord("", 3));
    records.push_back(PixelRecord("core", 0, 0, 9));
    for (int i = 0; i < 1000; ++i) records.push_back(SectionRecord("g" + std::to_string(i), 1));
    const ReadResult deep = Read(LayeredPsd(4, 4, 3, 3, records));
    ASSERT_TRUE(deep.ok) << deep.error;
    int depth = 0, deepest = 0, groups = 0;
    for (const LayerDescription& layer : deep.picture.layers) {
        if (layer.role == LayerRole::groupBegin) deepest = std::max(deepest, ++depth);
        if (layer.role == LayerRole::group) {
            --depth;
            ++groups;
        }
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(deepest, 64);
    EXPECT_EQ(groups, 64);
    ASSERT_EQ(deep.picture.notes.size(), 1u);
    EXPECT_NE(deep.picture.notes[0].find("nested more than 64"), std::string::npos) << deep.picture.notes[0];
}

// Groups side by side are kept however many there are; only groups nested
// deeper than 64 are joined to the group around them, and only they are noted.
TEST(PsdLayerGroups, OnlyDepthLimitsTheGroupsKept) {
    const auto nested = [](int depth) {
        std::vector<PsdRecord> records;
        for (int i = 0; i < depth; ++i) records.push_back(SectionRecord("", 3));
        records.push_back(PixelRecord("core", 0, 0, 9));
        for (int i = 0; i < depth; ++i) records.push_back(SectionRecord("g" + std::to_string(i), 1));
        return records;
    };
    const auto sideBySide = [](int count, int depth) {
        std::vector<PsdRecord> records;
        for (int g = 0; g < count; ++g) {
            for (int i = 0; i < depth; ++i) records.push_back(SectionRecord("", 3));
            records.push_back(PixelRecord("m" + std::to_string(g), 0, 0, 9));
            for (int i = 0; i < depth; ++i) records.push_back(SectionRecord("g" + std::to_string(g), 1));
        }
        return records;
    };
    const struct {
        const char* label;
        std::vector<PsdRecord> records;
        int groups, deepest;
        bool noted;
    } table[] = {
        {"200 groups side by side", sideBySide(200, 1), 200, 1, false},
        {"100 pairs of nested groups side by side", sideBySide(100, 2), 200, 2, false},
        {"40 stacks of 64 groups", sideBySide(40, 64), 40 * 64, 64, false},
        {"64 deep", nested(64), 64, 64, false},
        {"65 deep", nested(65), 64, 64, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        const ReadResult read = Read(LayeredPsd(4, 4, 3, 3, row.records));
        ASSERT_TRUE(read.ok) << read.error;
        int depth = 0, deepest = 0, groups = 0, members = 0;
        for (const LayerDescription& layer : read.picture.layers) {
            if (layer.role == LayerRole::groupBegin) deepest = std::max(deepest, ++depth);
            if (layer.role == LayerRole::group) {
                --depth;
                ++groups;
            }
            if (layer.role == LayerRole::pixels) {
                ++members;
                EXPECT_EQ(depth, row.deepest) << layer.name << " stands in every group around it";
            }
        }
        EXPECT_EQ(depth, 0);
        EXPECT_EQ(groups, row.groups);
        EXPECT_EQ(deepest, row.deepest);
        EXPECT_EQ(members, row.groups / row.deepest);
        EXPECT_EQ(read.picture.notes.empty(), !row.noted) << (read.picture.notes.empty() ? "" : read.picture.notes[0]);
        if (row.noted) EXPECT_NE(read.picture.notes[0].find("nested more than 64"), std::string::npos);
    }
}

// The flags of a layer mask as a PSD stores them: the mask's byte 17 after
// its rectangle and default, read here from the first layer record.
unsigned FirstMaskFlags(const std::vector<uint8_t>& bytes) {
    const auto be32 = [&](size_t at) {
        return at + 4 <= bytes.size() ? uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                            uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]
                                      : 0u;
    };
    size_t at = 26;
    at += 4 + be32(at); // colour mode data
    at += 4 + be32(at); // image resources
    at += 4 + 4 + 2;    // the layer section's length, the layer information's, the layer count
    const size_t channels = at + 18 <= bytes.size() ? size_t(bytes[at + 16]) << 8 | bytes[at + 17] : 0;
    at += 18 + 6 * channels + 12; // the rectangle, channels, signature, mode, opacity and flags
    at += 4;                      // the extra data's length
    if (be32(at) < 18 || at + 4 + 18 > bytes.size()) return 0x100;
    return bytes[at + 4 + 17];
}

// A layer mask's two flags, that it is disabled and that it moves with its
// layer (the relative bit clear), are read and written as the file has them.
TEST(PsdLayerGroups, MaskFlagsAreReadAndWrittenAsTheFileHasThem) {
    for (const unsigned flags : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        PsdRecord masked = PixelRecord("masked", 0, 0, 7);
        Bytes mask;
        mask.be32(1).be32(1).be32(3).be32(4).u8(0).u8(flags).be16(0);
        masked.mask = mask.data;
        masked.channels.push_back({-2, {10, 20, 30, 40, 50, 60}});
        const ReadResult read = Read(LayeredPsd(4, 4, 3, 3, {masked}));
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.picture.layers.size(), 1u);
        const LayerDescription& layer = read.picture.layers[0];
        ASSERT_TRUE(layer.hasMask);
        EXPECT_EQ(layer.mask.disabled, (flags & 2) != 0);
        EXPECT_EQ(layer.mask.relative, (flags & 1) != 0);
        EXPECT_EQ(layer.mask.gray, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
        PictureDescription again = read.picture;
        again.rgba.assign(size_t(again.width) * again.height * 4, 255);
        EXPECT_EQ(FirstMaskFlags(Encode(again, FileType::PSD)), flags);
    }
}

// A Unicode name ends at its first NUL; a Unicode name or fill opacity block
// too short for what it says leaves the Pascal name and the full fill.
TEST(PsdLayerGroups, NamesAndFillFromDamagedBlocksFallBack) {
    const auto units = [](uint32_t count, std::initializer_list<unsigned> values) {
        Bytes b;
        b.be32(count);
        for (unsigned v : values) b.be16(v);
        return b.data;
    };
    const struct {
        const char* label;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> blocks;
        const char* name;
        uint8_t opacity;
    } table[] = {
        {"a NUL ends the name", {{"luni", units(5, {'a', 'b', 0, 'c', 'd', 0})}}, "ab", 200},
        {"a NUL first gives an empty name", {{"luni", units(2, {0, 'z'})}}, "", 200},
        {"a count past the block", {{"luni", units(3, {'a', 'b'})}}, "Pascal", 200},
        {"no count at all", {{"luni", {0, 0}}}, "Pascal", 200},
        {"an empty fill block", {{"iOpa", {}}}, "Pascal", 200},
        {"a fill of half", {{"iOpa", {128, 0, 0, 0}}}, "Pascal", uint8_t((200 * 128 + 127) / 255)},
        {"an empty fill block after a good name", {{"luni", units(1, {'u', 0})}, {"iOpa", {}}}, "u", 200},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        PsdRecord layer = PixelRecord("Pascal", 0, 0, 5);
        layer.opacity = 200;
        layer.blocks = row.blocks;
        const ReadResult read = Read(LayeredPsd(4, 4, 3, 3, {layer}));
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.picture.layers.size(), 1u);
        EXPECT_EQ(read.picture.layers[0].name, row.name);
        EXPECT_EQ(read.picture.layers[0].opacity, row.opacity);
        EXPECT_EQ(read.picture.layers[0].rgba.at(0), 5) << "the pixels are read";
    }
}

TEST(PsdLayerGroups, WhatCannotBeHeldIsNamedInOneNoteAndTheRestKept) {
    PsdRecord levels;
    levels.name = "Levels 1";
    levels.blocks.push_back({"levl", std::vector<uint8_t>(4, 0)});
    levels.channels.push_back({-2, {}});
    PsdRecord title = PixelRecord("Title", 0, 0, 50);
    title.blocks.push_back({"TySh", std::vector<uint8_t>(8, 0)});
    title.blocks.push_back({"lfx2", std::vector<uint8_t>(8, 0)});
    PsdRecord clipped = PixelRecord("Clipped", 1, 1, 60);
    clipped.clipping = 1;
    PsdRecord burn = PixelRecord("Burn", 2, 2, 70);
    burn.blend = "lbrn";
    PsdRecord faded = PixelRecord("Faded", 0, 0, 80);
    faded.opacity = 200;
    faded.blocks.push_back({"iOpa", {128, 0, 0, 0}});
    PsdRecord group = SectionRecord("Isolated", 1, "mul ");
    group.opacity = 128;
    // A normal group blends its members as one picture first: the same as
    // passing them through while they are all normal.
    PsdRecord darken = PixelRecord("Darker", 0, 0, 90);
    darken.blend = "dark";
    const ReadResult read = Read(LayeredPsd(
        8, 6, 3, 3,
        {PixelRecord("Paper", 0, 0, 200), levels, title, clipped, burn, faded, SectionRecord("", 3), group,
         SectionRecord("", 3), PixelRecord("Plain", 0, 0, 1), SectionRecord("Normal", 1, "norm"), SectionRecord("", 3),
         darken, SectionRecord("Normal with darken", 1, "norm")}));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Roles(read.picture), "Paper Title Clipped Burn Faded []Isolated [Plain ]Normal [Darker ]Normal with darken ");
    ASSERT_EQ(read.picture.notes.size(), 1u);
    const std::string& note = read.picture.notes[0];
    for (const char* named :
         {"layer \"Levels 1\": a levels adjustment layer (left out)", "layer \"Title\": a text layer (kept as its pixels), its layer effects (left out)",
          "layer \"Clipped\": its clipping to the layer below (left out)", "layer \"Burn\": its blend mode Linear Burn ('lbrn', opened as Multiply, the nearest method)",
          "layer \"Isolated\": its group mode 'mul ' (its layers pass through), its group opacity of 50% (kept at full)",
          "layer \"Normal with darken\": its group mode 'norm' (its layers pass through)"})
        EXPECT_NE(note.find(named), std::string::npos) << named << "\n" << note;
    EXPECT_EQ(note.find("Paper"), std::string::npos);
    EXPECT_EQ(note.find("Faded"), std::string::npos);
    EXPECT_EQ(note.find("\"Normal\""), std::string::npos);
    // The fill opacity scales the layer as its opacity does.
    EXPECT_EQ(read.picture.layers[4].opacity, (200 * 128 + 127) / 255);
    EXPECT_EQ(read.picture.layers[3].compositeMethod, MM::alg_multiply);
    EXPECT_EQ(read.picture.layers[1].rgba[0], 50) << "a text layer keeps its pixels";
}

// 16-bit layers, where the layer section or a block after the global mask
// keeps them, are read as 8 bits, which the note says.
TEST(PsdLayerGroups, SixteenBitLayersOpenAsEightBitsWithANote) {
    PsdRecord deep;
    deep.name = "deep";
    deep.right = 2;
    deep.bottom = 1;
    for (int id : {-1, 0, 1, 2}) {
        // Opaque; the colours 0x8000 and 0x4000 of 0xFFFF.
        const uint8_t first = id < 0 ? 0xFF : 0x80, second = id < 0 ? 0xFF : 0x40, low = id < 0 ? 0xFF : 0x00;
        deep.channels.push_back({id, {first, low, second, low}});
    }
    for (const bool inBlock : {false, true}) {
        SCOPED_TRACE(inBlock ? "in an Lr16 block" : "in the layer section");
        const ReadResult read = Read(LayeredPsd(2, 1, 3, 3, {deep}, 16, inBlock));
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_EQ(read.picture.layers.size(), 1u);
        const LayerDescription& layer = read.picture.layers[0];
        EXPECT_EQ(layer.name, "deep");
        ASSERT_EQ(layer.rgba.size(), 8u);
        EXPECT_EQ(layer.rgba[0], 128);
        EXPECT_EQ(layer.rgba[4], 64);
        EXPECT_EQ(layer.rgba[3], 255);
        ASSERT_EQ(read.picture.notes.size(), 1u);
        EXPECT_NE(read.picture.notes[0].find("16-bit channels (read as 8 bits)"), std::string::npos);
    }
}

TEST(PsdLayerGroups, DamagedLayerFilesAreRefusedOrReadSafely) {
    // Every cut of a file another program wrote is refused with a reason,
    // with nothing partial; none opens.
    const std::vector<uint8_t> whole = FixtureBytes(orvella_test::test_data_path("layered_psd/gimp_layers.psd"));
    ASSERT_GT(whole.size(), 1000u);
    for (size_t length = 1; length < whole.size(); ++length) {
        const ReadResult read = ReadPicture(whole.data(), length, FileType::PSD);
        ASSERT_FALSE(read.ok) << length;
        ASSERT_FALSE(read.error.empty()) << length;
        ASSERT_TRUE(read.picture.layers.empty()) << length;
    }
    // Blocks too short for what they say: a section without its type, a
    // Unicode name counting more units than it holds.
    PsdRecord shortSection = PixelRecord("kept", 0, 0, 5);
    shortSection.blocks.push_back({"lsct", {0, 0}});
    PsdRecord longName = PixelRecord("Pascal", 0, 0, 6);
    longName.blocks.push_back({"luni", {0xFF, 0xFF, 0xFF, 0xFF, 0, 'x'}});
    const ReadResult read = Read(LayeredPsd(4, 4, 3, 3, {shortSection, longName}));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(Roles(read.picture), "kept Pascal ");
}

// A file whose layer records are damaged still keeps its merged picture
// apart from them: that opens alone, without layers, and the note says what
// it is and why; a file whose merged picture is cut short is refused.
TEST(PsdLayerGroups, DamagedLayerRecordsLeaveTheMergedPicture) {
    PsdRecord masked = PixelRecord("masked", 0, 0, 7);
    Bytes mask;
    mask.be32(2).be32(0).be32(1).be32(1).u8(0).u8(0).be16(0); // bottom above top
    masked.mask = mask.data;
    // The first record starts after the header, the empty colour and resource
    // blocks, the two section lengths and the layer count.
    constexpr size_t kRecord = 26 + 4 + 4 + 4 + 4 + 2, kInfoLength = 26 + 4 + 4 + 4;
    const auto put = [](std::vector<uint8_t> bytes, size_t at, std::initializer_list<uint8_t> values) {
        std::copy(values.begin(), values.end(), bytes.begin() + std::ptrdiff_t(at));
        return bytes;
    };
    const std::vector<uint8_t> plain = LayeredPsd(2, 1, 3, 3, {PixelRecord("a", 0, 0, 5), PixelRecord("b", 0, 0, 6)});
    const struct {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* says;
    } table[] = {
        {"a channel count past any file's", put(plain, kRecord + 16, {0, 57}), "layer 1 has a damaged channel count"},
        {"no signature before the mode", put(plain, kRecord + 18 + 4 * 6, {'X'}), "layer 1 is damaged"},
        {"a bottom above the top", put(plain, kRecord + 3, {5}), "layer 1 has a damaged size"},
        {"a mask's bottom above its top", LayeredPsd(2, 1, 3, 3, {masked}), "layer 1 has a damaged mask size"},
        // The first record takes 70 bytes; the second is cut after 10.
        {"records past their section", put(plain, kInfoLength, {0, 0, 0, 2 + 70 + 10}), "layer 2 runs past the layer information"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        std::vector<uint8_t> bytes = row.bytes;
        // The merged picture's planes: red, green, blue.
        const uint8_t merged[] = {10, 20, 30, 40, 50, 60};
        std::copy(std::begin(merged), std::end(merged), bytes.end() - 6);
        const ReadResult read = Read(bytes);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(read.picture.layers.empty());
        EXPECT_TRUE(read.picture.mergedPictureOnly);
        EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{10, 30, 50, 255}));
        EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{20, 40, 60, 255}));
        ASSERT_EQ(read.picture.notes.size(), 1u);
        EXPECT_NE(read.picture.notes[0].find(std::string("its layers cannot be read (the PSD file's ") + row.says +
                                             "): only the merged picture"),
                  std::string::npos)
            << read.picture.notes[0];
        bytes.pop_back();
        const ReadResult cut = Read(bytes);
        EXPECT_FALSE(cut.ok);
        EXPECT_NE(cut.error.find("truncated"), std::string::npos) << cut.error;
    }
    const ReadResult whole = Read(plain);
    ASSERT_TRUE(whole.ok) << whole.error;
    EXPECT_EQ(whole.picture.layers.size(), 2u);
    EXPECT_FALSE(whole.picture.mergedPictureOnly);
}

// A layer record whose channels are ZIP-coded, each 2 x 2 of `grey` (and
// opaque); `alter` changes the coded bytes of channel `which`.
PsdRecord ZipRecord(const std::string& name, uint8_t grey, size_t which = 0,
                    const std::function<void(std::vector<uint8_t>&)>& alter = {}) {
    PsdRecord r = PixelRecord(name, 0, 0, grey);
    r.compression = 2;
    for (size_t i = 0; i < r.channels.size(); ++i) {
        std::vector<uint8_t>& data = r.channels[i].second;
        uLongf packed = compressBound(uLong(data.size()));
        std::vector<uint8_t> zipped(packed);
        EXPECT_EQ(compress(zipped.data(), &packed, data.data(), uLong(data.size())), Z_OK);
        zipped.resize(packed);
        data = zipped;
        if (i == which && alter) alter(data);
    }
    return r;
}

// Damaged layer channel data leaves the merged picture as damaged records
// do: the layers go, the merged picture opens alone and the note says why,
// whichever layer and whatever the damage.
TEST(PsdLayerGroups, DamagedLayerDataLeavesTheMergedPicture) {
    const auto zeroes = [](std::vector<uint8_t>& data) { std::fill(data.begin() + 2, data.end(), uint8_t(0x80)); };
    const auto cut = [](std::vector<uint8_t>& data) { data.resize(data.size() - 5); };
    PsdRecord packBits = PixelRecord("b", 0, 0, 6);
    packBits.compression = 1;
    for (auto& channel : packBits.channels) channel.second = {0, 40, 0, 2, 1, channel.second[0], 1, channel.second[0]};
    PsdRecord unknown = PixelRecord("b", 0, 0, 6);
    unknown.compression = 7;
    PsdRecord raw = PixelRecord("b", 0, 0, 6);
    raw.channels[2].second.resize(2); // shorter than its samples
    const struct {
        const char* label;
        std::vector<PsdRecord> records;
        const char* says;
    } table[] = {
        {"ZIP bytes set to 0x80", {ZipRecord("a", 5), ZipRecord("b", 6, 1, zeroes)},
         "layer \"b\" has damaged ZIP-coded channel data"},
        {"ZIP stream cut short", {ZipRecord("a", 5), ZipRecord("b", 6, 3, cut)},
         "layer \"b\" has damaged ZIP-coded channel data"},
        {"ZIP stream of the first layer damaged", {ZipRecord("a", 5, 2, zeroes), ZipRecord("b", 6)},
         "layer \"a\" has damaged ZIP-coded channel data"},
        {"PackBits rows past their data", {PixelRecord("a", 0, 0, 5), packBits}, "layer \"b\" has damaged channel data"},
        {"an unknown compression", {PixelRecord("a", 0, 0, 5), unknown},
         "layer \"b\" has a compression (7) that is not supported"},
        {"a raw channel shorter than its samples", {PixelRecord("a", 0, 0, 5), raw}, "truncated"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        std::vector<uint8_t> bytes = LayeredPsd(2, 1, 3, 3, row.records);
        const uint8_t merged[] = {10, 20, 30, 40, 50, 60};
        std::copy(std::begin(merged), std::end(merged), bytes.end() - 6);
        const ReadResult read = Read(bytes);
        ASSERT_TRUE(read.ok) << read.error;
        EXPECT_TRUE(read.picture.layers.empty());
        EXPECT_TRUE(read.picture.mergedPictureOnly);
        EXPECT_EQ(Pixel(read.picture, 0, 0), (std::vector<unsigned>{10, 30, 50, 255}));
        EXPECT_EQ(Pixel(read.picture, 1, 0), (std::vector<unsigned>{20, 40, 60, 255}));
        ASSERT_EQ(read.picture.notes.size(), 1u);
        EXPECT_NE(read.picture.notes[0].find("its layers cannot be read (the PSD file"), std::string::npos)
            << read.picture.notes[0];
        EXPECT_NE(read.picture.notes[0].find(std::string(row.says) + "): only the merged picture"), std::string::npos)
            << read.picture.notes[0];
    }
    // Undamaged, the ZIP-coded layers read.
    const ReadResult whole = Read(LayeredPsd(2, 1, 3, 3, {ZipRecord("a", 5), ZipRecord("b", 6)}));
    ASSERT_TRUE(whole.ok) << whole.error;
    ASSERT_EQ(whole.picture.layers.size(), 2u);
    EXPECT_EQ(whole.picture.layers[1].rgba[0], 6);
}

} // namespace
