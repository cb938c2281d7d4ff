// Layered PSD files as other programs write them: groups come as their
// beginnings and the groups themselves around their members, always paired
// and nested within bounds; what the program cannot hold is named in one
// note and the rest kept; damaged files are refused.
#include "format_test_pictures.h"
#include "formats/psd_blend_modes.h"
#include "rip/combine_methods.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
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

} // namespace
