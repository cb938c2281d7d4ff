// A layered PSD written by another painting program opens with its layers:
// names, places, opacity, composite methods, visibility, masks and groups,
// and the document shows what the writer's own flattened picture shows.
// What the program cannot hold is said in one message; a file whose layers
// cannot be placed is refused and opens nothing.
#include "app/feature.h"
#include "app/file_commands.h"
#include "app/file_layers_open.h"
#include "app/headless_documents.h"
#include "app/missing_services.h"
#include "app/shell.h"
#include "formats/format_test_pictures.h"
#include "layers/layer_tree.h"
#include "masks/channel_list.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "program_fixture.h"
#include "rip/combine_methods.h"
#include "rip/orvella_rip.h"
#include "rip/tile.h"
#include "rip/tile_manager.h"
#include "rip/tile_store_probe.h"
#include "support/allocation_count.h"
#include "support/test_support.h"
#include "picture/tile_store.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace app_test {
namespace {

using namespace Zantiq::Orvella;
namespace MM = Umbral::MergeModes;

using LayeredPsdOpen = ShellProgramTest;

// The layer tree, bottom first, one line an item: its depth, name,
// rectangle, opacity (0 to 255), method, and whether hidden, masked (with
// the value outside the mask) or an open or closed group.
void DescribeTree(Utility::queue* list, int depth, std::string& out) {
    for (Utility::queue* link = list->next; link != list; link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        out += std::string(size_t(depth) * 2, ' ') + item->name.GetUTF8();
        if (item->kind == Picture::kCruiserGroup) {
            out += item->is_open ? " group open" : " group closed";
        } else {
            const Rect& b = item->bounds;
            out += " " + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
                   std::to_string(b.bottom);
            if (auto* l = dynamic_cast<Picture::layer*>(item)) {
                out += " " + std::to_string(l->opacity / 257);
                out += std::string(" ") + (MM::LayerCombineText(l->composite_method) ? MM::LayerCombineText(l->composite_method) : "?");
            }
        }
        if (item->flags & Picture::kCruiserHidden) out += " hidden";
        if (item->mask != nullptr)
            out += " mask" + std::string(item->mask->enabled ? "" : " off") + " outside " +
                   std::to_string(item->mask->outside_value);
        out += "\n";
        if (Utility::queue* members = Layers::members_of(item); members != nullptr && item->kind == Picture::kCruiserGroup)
            DescribeTree(members, depth + 1, out);
    }
}

// A PNG's pixels over white, three bytes a pixel.
bool ReadPngOverWhite(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
    width = int(image.width);
    height = int(image.height);
    rgb.clear();
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k) rgb.push_back(uint8_t((rgba[i + k] * rgba[i + 3] + 255 * (255 - rgba[i + 3]) + 127) / 255));
    return true;
}

const char* const kGimpTree =
    "Backdrop 0,0,64,48 255 alg_normal\n"
    "Multiplied 4,4,44,34 255 alg_multiply\n"
    "Screened é 30,14,60,44 204 alg_screen\n"
    "Difference 40,2,60,42 255 alg_difference\n"
    "Hidden 0,0,64,48 255 alg_normal hidden\n"
    "Masked 6,26,56,46 255 alg_normal mask outside 0\n"
    "Group group open\n"
    "  In group darken 36,20,60,44 255 alg_darken\n"
    "  In group half 2,2,18,18 128 alg_normal\n"
    "  In group lighten 20,34,40,46 255 alg_lighten\n";

TEST_F(LayeredPsdOpen, FilesOfOtherProgramsOpenWithTheirLayersAndLookAsTheirWritersShowThem) {
    const struct {
        const char* file;
        const char* tree;
    } table[] = {
        {"gimp_layers", kGimpTree},
        {"gimp_grey_layers", kGimpTree},
        {"krita_layers",
         "Paper 0,0,64,48 255 alg_normal\n"
         "Ink 60% 4,6,40,26 153 alg_normal\n"
         "Glow 28,8,52,32 255 alg_screen\n"
         "Shade 40,4,60,18 255 alg_multiply\n"
         "Edge 0,0,16,14 255 alg_normal\n"
         "Sketch (hidden) 8,8,56,40 255 alg_normal hidden\n"
         "Fade 12,32,52,46 255 alg_normal mask outside 0\n"
         "Outer group open\n"
         "  Outer dot 46,30,58,42 255 alg_difference\n"
         "  Ünïcode ✓ inner group open\n"
         "    Inner darken 2,34,18,44 255 alg_darken\n"
         "    Inner lighten 50,2,60,18 255 alg_lighten\n"
         "Hidden group group open hidden\n"
         "  Under hidden group 0,19,64,29 255 alg_normal\n"},
    };
    bool launched = false;
    for (const auto& row : table) {
        SCOPED_TRACE(row.file);
        const std::string psd = orvella_test::test_data_path(std::string("layered_psd/") + row.file + ".psd");
        if (!launched) ASSERT_TRUE(shell->launch({{"open", psd}}));
        else ASSERT_EQ(shell->handle({"open", psd}), "");
        launched = true;
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(document, nullptr);
        std::string tree;
        DescribeTree(&document->children, 0, tree);
        EXPECT_EQ(tree, row.tree);
        for (const std::string& line : reporter.lines) EXPECT_EQ(line.find(row.file), std::string::npos) << line;

        // The composite against the writer's own flattened picture.
        int width = 0, height = 0;
        std::vector<uint8_t> want;
        ASSERT_TRUE(ReadPngOverWhite(orvella_test::test_data_path(std::string("layered_psd/") + row.file + ".png"),
                                     width, height, want));
        ASSERT_EQ(width, document->width);
        ASSERT_EQ(height, document->height);
        const std::vector<uint32_t> shown = CompositeOf(document);
        int worst = 0, over = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            int far = 0;
            for (int k = 0; k < 3; ++k)
                far = std::max(far, std::abs(int((shown[i] >> (16 - 8 * k)) & 0xFF) - int(want[i * 3 + size_t(k)])));
            worst = std::max(worst, far);
            over += far > 1;
        }
        EXPECT_LE(worst, 1) << over << " pixels differ by more than 1";
    }
}

// A document the program saved as a PSD opens as it was: its canvas comes
// back as the canvas, each layer as a layer, in its group.
TEST_F(LayeredPsdOpen, TheProgramsOwnPsdOpensWithItsCanvasAndLayers) {
    ASSERT_TRUE(shell->launch({{"open", orvella_test::test_data_path("layered_psd/gimp_layers.psd")}}));
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    const std::vector<uint32_t> before = CompositeOf(document);
    const std::string saved = scratch.path() + "/again.psd";
    ASSERT_EQ(shell->handle({"save", saved}), "");
    ASSERT_EQ(shell->handle({"open", saved}), "");
    Picture::canvas* again = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(again, document);
    std::string tree;
    DescribeTree(&again->children, 0, tree);
    EXPECT_EQ(tree, kGimpTree);
    EXPECT_EQ(CompositeOf(again), before);
}

using format_tests::LayeredPsd;
using format_tests::PsdRecord;

std::string Written(const orvella_test::ScratchFolder& scratch, const std::string& name, const std::vector<uint8_t>& bytes) {
    return scratch.write(name, std::string(bytes.begin(), bytes.end()));
}

PsdRecord Layer(const std::string& name, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    PsdRecord r;
    r.name = name;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    const size_t count = size_t(right - left) * size_t(bottom - top);
    for (int id : {-1, 0, 1, 2}) r.channels.push_back({id, std::vector<uint8_t>(count, id < 0 ? 255 : 40)});
    return r;
}

TEST_F(LayeredPsdOpen, WhatCannotBeHeldIsSaidOnceAndTheRestOpens) {
    PsdRecord adjustment;
    adjustment.name = "Curves 1";
    adjustment.blocks.push_back({"curv", std::vector<uint8_t>(4, 0)});
    PsdRecord shadowed = Layer("Shadowed", 1, 1, 3, 3);
    shadowed.blocks.push_back({"lfx2", std::vector<uint8_t>(8, 0)});
    const std::string path = Written(scratch,
        "effects.psd", LayeredPsd(6, 4, 3, 3, {Layer("Base", 0, 0, 6, 4), adjustment, shadowed}));
    ASSERT_TRUE(shell->launch({{"open", path}}));
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    std::string tree;
    DescribeTree(&document->children, 0, tree);
    EXPECT_EQ(tree, "Base 0,0,6,4 255 alg_normal\nShadowed 1,1,3,3 255 alg_normal\n");
    int told = 0;
    for (const std::string& line : reporter.lines) {
        if (line.find(path) == std::string::npos) continue;
        ++told;
        EXPECT_NE(line.find("\"Curves 1\": a curves adjustment layer (left out)"), std::string::npos) << line;
        EXPECT_NE(line.find("\"Shadowed\": its layer effects (left out)"), std::string::npos) << line;
    }
    EXPECT_EQ(told, 1);
}

// A CMYK file's layers open through the colour conversion; the edition's
// features decide whether CMYK files and layer groups are read.
TEST_F(LayeredPsdOpen, TheEditionsFeaturesDecideOnCmykFilesAndGroups) {
    PsdRecord ink;
    ink.name = "Cyan ink";
    ink.right = 2;
    ink.bottom = 2;
    // Planes hold 255 for no ink: full cyan, no other ink.
    for (int id : {-1, 0, 1, 2, 3}) ink.channels.push_back({id, std::vector<uint8_t>(4, id == 0 ? 0 : 255)});
    PsdRecord begin;
    begin.blocks.push_back({"lsct", format_tests::PsdSectionBlock(3)});
    PsdRecord group;
    group.name = "Inks";
    group.blocks.push_back({"lsct", format_tests::PsdSectionBlock(1, "pass")});
    const std::string path = Written(scratch, "cmyk.psd", LayeredPsd(4, 4, 4, 4, {begin, ink, group}));
    const struct {
        const char* off;
        const char* tree; // null: refused
    } table[] = {
        {"", "Inks group open\n  Cyan ink 0,0,2,2 255 alg_normal\n"},
        {"ft_PhotoShop_Group", "Cyan ink 0,0,2,2 255 alg_normal\n"},
        {"ft_PhotoShop_CMYK", nullptr},
    };
    ASSERT_TRUE(shell->launch({}));
    for (const auto& row : table) {
        SCOPED_TRACE(row.off);
        std::set<std::string> names;
        staticFeaturesInitialize(names);
        names.erase(row.off);
        App::setFeaturesEnabled(names);
        reporter.lines.clear();
        Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
        const std::string answer = shell->handle({"open", path});
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        if (row.tree == nullptr) {
            EXPECT_NE(answer, "");
            EXPECT_EQ(document, before);
            ASSERT_EQ(reporter.lines.size(), 1u);
            EXPECT_NE(reporter.lines[0].find("CMYK PSD file, which this edition does not read"), std::string::npos)
                << reporter.lines[0];
            continue;
        }
        ASSERT_EQ(answer, "");
        std::string tree;
        DescribeTree(&document->children, 0, tree);
        ASSERT_EQ(tree, row.tree);
        const Picture::layer* l = dynamic_cast<Picture::layer*>(
            Picture::cruiser::FromLink(std::string(row.off).empty() ? Layers::members_of(Picture::cruiser::FromLink(document->children.next))->next
                                                                    : document->children.next));
        ASSERT_NE(l, nullptr);
        unsigned int word = 0;
        ASSERT_TRUE(Picture::tile_store::get_row(l->pixel_db.get(), 0, 0, 1, &word));
        EXPECT_EQ(word >> 24, 0u) << "opaque";
        EXPECT_LT((word >> 16) & 0xFF, 128u) << "cyan has little red";
        EXPECT_GT(word & 0xFF, 128u) << "and much blue";
        const bool groupsTold = std::any_of(reporter.lines.begin(), reporter.lines.end(), [](const std::string& line) {
            return line.find("layer groups were left out") != std::string::npos;
        });
        EXPECT_EQ(groupsTold, std::string(row.off) == "ft_PhotoShop_Group");
    }
}

TEST_F(LayeredPsdOpen, LayersBeyondADocumentsCoordinatesRefuseTheFile) {
    ASSERT_TRUE(shell->launch({}));
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    PsdRecord far;
    far.name = "Far away";
    far.left = 40000;
    far.top = 0;
    far.right = 40001;
    far.bottom = 1;
    far.channels.push_back({0, {9}});
    const std::string path = Written(scratch, "far.psd", LayeredPsd(4, 4, 3, 3, {Layer("Base", 0, 0, 4, 4), far}));
    EXPECT_NE(shell->handle({"open", path}), "");
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), before) << "nothing opened";
    bool said = false;
    for (const std::string& line : reporter.lines)
        said = said || line.find("\"Far away\" lies beyond the largest coordinates") != std::string::npos;
    EXPECT_TRUE(said);
}

// A layer larger than a patch takes whole tiles: layers whose tiles need
// more than the memory the program may use are refused before any is made.
TEST_F(LayeredPsdOpen, LayersNeedingMoreTilesThanTheMemoryAllowsAreRefused) {
    ASSERT_TRUE(shell->launch({}));
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    Formats::PictureDescription picture;
    picture.width = uint32_t(document->width);
    picture.height = uint32_t(document->height);
    // Each a little more than a quarter of a tile: four tiles apiece, as a
    // layer that may fall across the corner of four.
    Formats::LayerDescription dot;
    dot.name = "dot";
    dot.width = dot.height = 121;
    dot.rgba.assign(size_t(121) * 121 * 4, 255);
    picture.layers.assign(5, dot);
    const uint64_t tile = uint64_t(RIP::kTileSize) * RIP::kTileSize * 4;
    std::vector<std::string> notes;
    std::string error;
    EXPECT_FALSE(App::PlaceFileLayers(document, picture, 19 * tile, notes, error));
    EXPECT_NE(error.find("its 5 layers need more memory than the program may use"), std::string::npos) << error;
    EXPECT_EQ(document->children.next, &document->children) << "no layer made";
    error.clear();
    EXPECT_TRUE(App::PlaceFileLayers(document, picture, 20 * tile, notes, error)) << error;
    EXPECT_EQ(countqueue(&document->children), 5);
}

PsdRecord Section(const std::string& name, uint32_t type) {
    PsdRecord r;
    r.name = name;
    r.blocks.push_back({"lsct", format_tests::PsdSectionBlock(type, "pass")});
    return r;
}

// Whether each item stands in a group, one letter an item in tree order.
void DescribeNesting(Utility::queue* list, std::string& out) {
    for (Utility::queue* link = list->next; link != list; link = link->next) {
        Picture::cruiser* item = Picture::cruiser::FromLink(link);
        out += item->name.GetUTF8() + std::string(item->in_group ? ":in " : ":top ");
        if (item->kind == Picture::kCruiserGroup) DescribeNesting(Layers::members_of(item), out);
    }
}

// A closed group around an open one opens so, each group and layer knowing
// whether it stands in a group; a native save and reopen keeps all of it.
TEST_F(LayeredPsdOpen, GroupsKeepWhetherTheyAreOpenAndNestedThroughANativeSave) {
    const std::string path = Written(scratch, "groups.psd",
        LayeredPsd(6, 4, 3, 3, {Layer("Base", 0, 0, 6, 4), Section("", 3), Layer("Outer member", 0, 0, 2, 2),
                                Section("", 3), Layer("Deep", 1, 1, 3, 3), Section("Inner", 1), Section("Outer", 2),
                                Section("", 3), Layer("Lone", 2, 2, 4, 4), Section("Open", 1), Layer("Top", 4, 0, 6, 2)}));
    ASSERT_TRUE(shell->launch({{"open", path}}));
    const char* const tree =
        "Base 0,0,6,4 255 alg_normal\n"
        "Outer group closed\n"
        "  Outer member 0,0,2,2 255 alg_normal\n"
        "  Inner group open\n"
        "    Deep 1,1,3,3 255 alg_normal\n"
        "Open group open\n"
        "  Lone 2,2,4,4 255 alg_normal\n"
        "Top 4,0,6,2 255 alg_normal\n";
    const char* const nesting = "Base:top Outer:top Outer member:in Inner:in Deep:in Open:top Lone:in Top:top ";
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    std::string opened, nested;
    DescribeTree(&document->children, 0, opened);
    DescribeNesting(&document->children, nested);
    EXPECT_EQ(opened, tree);
    EXPECT_EQ(nested, nesting);
    const std::string native = scratch.path() + "/groups.rif";
    ASSERT_EQ(shell->handle({"save", native}), "");
    ASSERT_EQ(shell->handle({"open", native}), "");
    Picture::canvas* again = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(again, document);
    std::string reopened, renested;
    DescribeTree(&again->children, 0, reopened);
    DescribeNesting(&again->children, renested);
    EXPECT_EQ(reopened, tree);
    EXPECT_EQ(renested, nesting);
}

// A layer mask's flags as the file has them (disabled; relative, which is a
// mask that does not move with its layer) open in the document and go out
// again in a saved PSD.
TEST_F(LayeredPsdOpen, MaskFlagsOpenAndSaveAsTheFileHasThem) {
    ASSERT_TRUE(shell->launch({}));
    for (const unsigned flags : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        PsdRecord masked = Layer("Masked", 1, 1, 4, 3);
        format_tests::Bytes mask;
        mask.be32(1).be32(1).be32(3).be32(4).u8(255).u8(flags).be16(0);
        masked.mask = mask.data;
        masked.channels.push_back({-2, {0, 50, 100, 150, 200, 250}});
        const std::string path = Written(scratch, "mask" + std::to_string(flags) + ".psd",
                                         LayeredPsd(6, 4, 3, 3, {Layer("Base", 0, 0, 6, 4), masked}));
        ASSERT_EQ(shell->handle({"open", path}), "");
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        Picture::cruiser* layer = Picture::cruiser::FromLink(document->children.prev);
        ASSERT_EQ(layer->name.GetUTF8(), std::string("Masked"));
        ASSERT_NE(layer->mask, nullptr);
        EXPECT_EQ(layer->mask->enabled, (flags & 2) == 0);
        EXPECT_EQ(layer->mask->position_flag, (flags & 1) == 0 ? 1 : 0);
        const std::string saved = scratch.path() + "/saved" + std::to_string(flags) + ".psd";
        ASSERT_EQ(shell->handle({"save", saved}), "");
        const std::string bytes = orvella_test::ScratchFolder::read(saved);
        const Formats::ReadResult read =
            Formats::ReadPicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), Formats::FileType::PSD);
        ASSERT_TRUE(read.ok) << read.error;
        ASSERT_FALSE(read.picture.layers.empty());
        const Formats::LayerDescription& back = read.picture.layers.back();
        ASSERT_TRUE(back.hasMask);
        EXPECT_EQ(back.mask.disabled, (flags & 2) != 0);
        EXPECT_EQ(back.mask.relative, (flags & 1) != 0);
    }
}

// The largest coordinates a document has are -32767 and 32767: a layer that
// reaches them opens, one a pixel beyond is refused.
TEST_F(LayeredPsdOpen, LayersReachingTheLargestCoordinatesOpen) {
    ASSERT_TRUE(shell->launch({}));
    const struct {
        const char* label;
        int32_t left, top, right, bottom;
        bool opens;
    } table[] = {
        {"left and top at -32767", -32767, -32767, -32765, -32766, true},
        {"right edge at 32767", 32765, 0, 32767, 1, true},
        {"bottom edge at 32767", 0, 32766, 2, 32767, true},
        {"left at -32768", -32768, 0, -32766, 1, false},
        {"right edge at 32768", 32766, 0, 32768, 1, false},
        {"top at -32768", 0, -32768, 1, -32767, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
        const std::string path = Written(scratch, "edge.psd",
            LayeredPsd(4, 4, 3, 3, {Layer("Base", 0, 0, 4, 4), Layer("Edge", row.left, row.top, row.right, row.bottom)}));
        const std::string answer = shell->handle({"open", path});
        Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        if (!row.opens) {
            EXPECT_NE(answer, "");
            EXPECT_EQ(document, before);
            continue;
        }
        ASSERT_EQ(answer, "");
        ASSERT_NE(document, before);
        const Picture::cruiser* edge = Picture::cruiser::FromLink(document->children.prev);
        EXPECT_EQ(edge->bounds.left, row.left);
        EXPECT_EQ(edge->bounds.top, row.top);
        EXPECT_EQ(edge->bounds.right, row.right);
        EXPECT_EQ(edge->bounds.bottom, row.bottom);
    }
}

// The memory a file's layers need counts every tile a layer touches, the
// partly filled ones at its edges too, and the tiles of its mask, which may
// reach past the layer; a layer kept as a patch counts its pixels.
TEST_F(LayeredPsdOpen, TheMemoryLayersNeedCountsEdgeTilesAndMasks) {
    ASSERT_TRUE(shell->launch({}));
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    const uint32_t side = RIP::kTileSize;
    const uint64_t tile = uint64_t(side) * side * 4;
    // A layer within a tile whose pixels fill at most a quarter of it costs
    // its pixels and a little more (at most a kilobyte); so does a mask
    // within a cell whose values fill at most a quarter of its words (four
    // to a word); other masks cost tiles.
    const uint64_t little = 1024;
    const struct {
        const char* label;
        uint32_t width, height, maskWidth, maskHeight;
        uint64_t refusedAt, openedAt;
    } table[] = {
        {"one tile's width and a pixel", side + 1, 1, 0, 0, 2 * tile - 1, 2 * tile},
        {"one tile's height and a pixel", 1, side + 1, 0, 0, 2 * tile - 1, 2 * tile},
        {"a pixel", 1, 1, 0, 0, 3, little},
        {"a quarter of a tile", side / 2, side / 2, 0, 0, tile / 4 - 1, tile / 4 + little},
        {"a little more than a quarter of a tile, across four", side / 2 + 1, side / 2 + 1, 0, 0, 4 * tile - 1, 4 * tile},
        {"a row a tile wide", side, 1, 0, 0, side * 4 - 1, side * 4 + little},
        {"a pixel with a mask as large", 1, 1, 1, 1, 7, 2 * little},
        {"a pixel with a mask a quarter of a cell's words", 1, 1, 2 * side, side / 2, tile / 4 + 3, tile / 4 + 2 * little},
        {"a pixel with a mask a little more than a quarter of a cell's words", 1, 1, 2 * side + 4, side / 2,
         4 * tile - 1, 4 * tile + little},
        {"a pixel with a mask a tile and a pixel high", 1, 1, 1, side + 1, 2 * tile + 3, 2 * tile + little},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.label);
        Formats::PictureDescription picture;
        picture.width = uint32_t(document->width);
        picture.height = uint32_t(document->height);
        Formats::LayerDescription layer;
        layer.name = "layer";
        layer.width = row.width;
        layer.height = row.height;
        layer.rgba.assign(size_t(row.width) * row.height * 4, 200);
        if (row.maskWidth > 0) {
            layer.hasMask = true;
            layer.mask.width = row.maskWidth;
            layer.mask.height = row.maskHeight;
            layer.mask.gray.assign(size_t(row.maskWidth) * row.maskHeight, 128);
        }
        picture.layers = {layer};
        std::vector<std::string> notes;
        std::string error;
        const int before = countqueue(&document->children);
        EXPECT_FALSE(App::PlaceFileLayers(document, picture, row.refusedAt, notes, error));
        EXPECT_NE(error.find("need more memory than the program may use"), std::string::npos) << error;
        EXPECT_EQ(countqueue(&document->children), before) << "no layer made";
        error.clear();
        EXPECT_TRUE(App::PlaceFileLayers(document, picture, row.openedAt, notes, error)) << error;
        EXPECT_EQ(countqueue(&document->children), before + 1);
    }
}

// A PSD whose layer records are damaged opens as the merged picture it
// keeps, named as that and with no file, so that no save writes over the
// file; the note says why.
TEST_F(LayeredPsdOpen, DamagedLayerRecordsOpenTheMergedPictureWithoutItsFile) {
    std::vector<uint8_t> bytes = LayeredPsd(3, 2, 3, 3, {Layer("Base", 0, 0, 3, 2)});
    // The first record's channel count, past what any file has.
    bytes[26 + 4 + 4 + 4 + 4 + 2 + 16 + 1] = 99;
    const std::string path = Written(scratch, "damaged.psd", bytes);
    ASSERT_TRUE(shell->launch({{"open", path}}));
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->width, 3);
    EXPECT_EQ(document->children.next, &document->children) << "no layers";
    EXPECT_EQ(App::DocumentName(document), "damaged (merged picture)");
    EXPECT_EQ(App::DocumentFilePath(document), "");
    bool told = false;
    for (const std::string& line : reporter.lines)
        told = told || (line.find(path) != std::string::npos &&
                        line.find("its layers cannot be read (the PSD file's layer 1 has a damaged channel count): "
                                  "only the merged picture") != std::string::npos);
    EXPECT_TRUE(told);
}

// Damaged channel data of a layer, found once the layers below it went
// into their tiles, opens the merged picture the same way: those layers go,
// the picture is the merged one, named as that, and the note says why.
TEST_F(LayeredPsdOpen, DamagedLayerDataOpensTheMergedPictureWithoutItsFile) {
    PsdRecord damaged = Layer("Top", 0, 0, 3, 2);
    damaged.compression = 2;
    for (auto& channel : damaged.channels) channel.second = std::vector<uint8_t>(12, 0x80);
    std::vector<uint8_t> bytes = LayeredPsd(3, 2, 3, 3, {Layer("Base", 0, 0, 3, 2), damaged});
    // The merged picture's red plane: 10 a pixel.
    std::fill(bytes.end() - 18, bytes.end() - 12, uint8_t(10));
    const std::string path = Written(scratch, "damaged data.psd", bytes);
    ASSERT_TRUE(shell->launch({{"open", path}}));
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->width, 3);
    EXPECT_EQ(document->children.next, &document->children) << "no layers";
    EXPECT_EQ(App::DocumentName(document), "damaged data (merged picture)");
    EXPECT_EQ(App::DocumentFilePath(document), "");
    unsigned int word = 0;
    ASSERT_TRUE(Picture::tile_store::get_row(document->pixel_db.get(), 1, 2, 1, &word));
    EXPECT_EQ(word & 0xFFFFFFu, 0x0AFFFFu);
    bool told = false;
    for (const std::string& line : reporter.lines)
        told = told || (line.find(path) != std::string::npos &&
                        line.find("its layers cannot be read (the PSD file's layer \"Top\" has damaged ZIP-coded "
                                  "channel data): only the merged picture") != std::string::npos);
    EXPECT_TRUE(told);
}

} // namespace
} // namespace app_test

namespace app_test {
namespace {

// Masks that cannot be had: their attachment throws as an allocation or a
// thread start that the system refuses does.
class FailingMasks final : public FileIO::INativeMasks {
public:
    explicit FailingMasks(bool memory) : mMemory(memory) {}
    bool attach_layer_mask(Picture::canvas&, Picture::cruiser&, FileIO::LayerMaskData&&, std::string&) override {
        if (mMemory) throw std::bad_alloc();
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }

private:
    bool mMemory;
};

// Memory or a thread that cannot be had while a file opens refuses it with a
// word: what was made of it goes, the documents open stay, and the program
// goes on answering.
TEST_F(LayeredPsdOpen, AnOpenThatCannotHaveMemoryOrAThreadIsRefusedAndTheProgramGoesOn) {
    ASSERT_TRUE(shell->launch({}));
    PsdRecord masked = Layer("Masked", 0, 0, 4, 4);
    format_tests::Bytes mask;
    mask.be32(0).be32(0).be32(4).be32(4).u8(0).u8(0).be16(0);
    masked.mask = mask.data;
    const std::string path = Written(scratch, "masked.psd", LayeredPsd(4, 4, 3, 3, {Layer("Base", 0, 0, 4, 4), masked}));
    const struct {
        bool memory;
        const char* says;
    } cases[] = {{true, "there is not enough memory to open"}, {false, "the system has no resources for it"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
        const size_t documents = TrackedDocuments().size();
        FailingMasks failing(c.memory);
        FileIO::INativeMasks* registered = Registered<FileIO::INativeMasks>::set(&failing);
        reporter.lines.clear();
        const std::string reply = shell->handle({"open", path});
        Registered<FileIO::INativeMasks>::set(registered);
        EXPECT_NE(reply, "");
        EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), before) << "nothing opened";
        EXPECT_EQ(TrackedDocuments().size(), documents);
        bool said = false;
        for (const std::string& line : reporter.lines) said = said || line.find(c.says) != std::string::npos;
        EXPECT_TRUE(said) << (reporter.lines.empty() ? std::string() : reporter.lines.front());
    }
    // With its masks back, the same file opens.
    EXPECT_EQ(shell->handle({"open", path}), "");
    EXPECT_NE(countqueue(&Picture::canvas::GetCanvasMainBuffer()->children), 0);
}

} // namespace
} // namespace app_test

namespace app_test {
namespace {

// A layered file opens holding its layers' tiles, never their pixels beside
// them: each layer's rows go into its tiles as they decode, and the file's
// flattened copy (which the layers replace) is not decoded. What is asked of
// operator new while it opens is the file itself and little more, not the
// layers' 11 MB of pixels nor the flattened picture's.
TEST_F(LayeredPsdOpen, ALayeredFileOpensHoldingItsLayersTilesNotTheirPixels) {
    ASSERT_TRUE(shell->launch({}));
    PsdRecord red = Layer("Red", 0, 0, 1200, 1200), half = Layer("Half", 100, 50, 1100, 1250);
    for (auto& channel : half.channels)
        for (size_t i = 0; i < channel.second.size(); ++i)
            channel.second[i] = uint8_t(channel.first < 0 ? (i % 2 ? 255 : 0) : i * 7);
    const std::vector<uint8_t> bytes = LayeredPsd(1200, 1200, 3, 3, {red, half});
    const std::string path = Written(scratch, "two.psd", bytes);
    const Formats::ReadResult whole = Formats::ReadPictureFile(path, {});
    ASSERT_TRUE(whole.ok) << whole.error;
    size_t allocated = 0;
    {
        orvella_test::AllocationCount count;
        ASSERT_EQ(shell->handle({"open", path}), "") << (reporter.lines.empty() ? "" : reporter.lines.front());
        allocated = count.bytes();
    }
    EXPECT_LT(allocated, bytes.size() + (size_t(4) << 20));
    // The layers hold what the file's layers hold.
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(countqueue(&document->children), 2);
    Picture::layer* top = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(document->children.prev));
    ASSERT_NE(top, nullptr);
    const Formats::LayerDescription& d = whole.picture.layers[1];
    std::vector<unsigned int> row(d.width);
    for (uint32_t y = 0; y < d.height; y += 97) {
        ASSERT_TRUE(Picture::tile_store::get_row(top->pixel_db.get(), int(y), 0, int(d.width), row.data()));
        for (uint32_t x = 0; x < d.width; ++x) {
            const uint8_t* p = d.rgba.data() + (size_t(y) * d.width + x) * 4;
            const unsigned int word = p[3] == 0 ? 0xFF000000u
                                                : uint32_t(255 - p[3]) << 24 | uint32_t(p[0]) << 16 |
                                                      uint32_t(p[1]) << 8 | p[2];
            ASSERT_EQ(row[x], word) << x << "," << y;
        }
    }
}

} // namespace
} // namespace app_test

namespace app_test {
namespace {

// Layers whose tiles exceed the memory the program may use are refused from
// their places and sizes, before any layer's pixels decode or any layer is
// made: 300 one-pixel layers with masks take 300 tiles for their masks,
// past a budget of 72.
TEST_F(LayeredPsdOpen, LayersPastTheBudgetAreRefusedBeforeAnyIsMade) {
    ASSERT_TRUE(shell->launch({}));
    // One-pixel layers whose masks, a pixel wide and more than a tile high,
    // cost two tiles each.
    std::vector<PsdRecord> dots;
    const int tall = RIP::kTileSize + 1;
    for (int i = 0; i < 300; ++i) {
        const int x = i % 16, y = i / 16 % 16;
        PsdRecord dot = Layer("dot " + std::to_string(i), x, y, x + 1, y + 1);
        format_tests::Bytes mask;
        mask.be32(0).be32(uint32_t(x)).be32(uint32_t(tall)).be32(uint32_t(x + 1)).u8(255).u8(0).be16(0);
        dot.mask = mask.data;
        dot.channels.push_back({-2, std::vector<uint8_t>(size_t(tall), 128)});
        dots.push_back(dot);
    }
    const std::string path = Written(scratch, "dots.psd", LayeredPsd(16, tall, 3, 3, dots));
    RIP::TileStoreProbe tiles = RIP::IRIP::GetTileManager();
    const int percent = tiles->GetMemoryPercent();
    tiles->SetPhysicalMemoryUsage(1);
    tiles->SetupMaximumTiles();
    ASSERT_LT(tiles->GetTotalMemForApp(), uint64_t(300) * RIP::kTileBytes);
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    const unsigned pool = tiles->get_n_tiles();
    reporter.lines.clear();
    size_t allocated = 0;
    {
        orvella_test::AllocationCount count;
        EXPECT_NE(shell->handle({"open", path}), "");
        allocated = count.bytes();
    }
    const unsigned after = tiles->get_n_tiles();
    tiles->SetPhysicalMemoryUsage(percent);
    tiles->SetupMaximumTiles();
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), before) << "nothing opened";
    EXPECT_LT(after, pool + 100) << "the layers' tiles were not made";
    // Nor the layers themselves (1.1 MB of records for these 300), nor
    // their pixels in the reader: what was asked is the file's records.
    EXPECT_LT(allocated, size_t(800) << 10);
    bool said = false;
    for (const std::string& line : reporter.lines)
        said = said || line.find("its 300 layers need more memory than the program may use") != std::string::npos;
    EXPECT_TRUE(said) << (reporter.lines.empty() ? std::string() : reporter.lines.front());
}

} // namespace
} // namespace app_test

namespace app_test {
namespace {

// One-pixel layers open as one-pixel layers holding their pixel, show it at
// their place over the layers below (the later one on top where two share a
// place), and come back the same through a native save; places at the first
// and last pixels of the picture and on both sides of a tile's edge.
TEST_F(LayeredPsdOpen, OnePixelLayersHoldAndShowTheirPixelThroughANativeSave) {
    const struct {
        int x, y;
        uint8_t red, green, blue;
    } dots[] = {
        {0, 0, 250, 0, 0},     {239, 0, 0, 250, 0},  {240, 0, 0, 0, 250},    {239, 239, 10, 20, 30},
        {240, 240, 1, 2, 3},   {499, 299, 99, 0, 1}, {250, 10, 5, 5, 5},     {250, 10, 200, 100, 50},
        {0, 299, 17, 34, 51},  {499, 0, 255, 255, 0},
    };
    const int width = 500, height = 300;
    PsdRecord base = Layer("Base", 0, 0, width, height);
    std::vector<PsdRecord> records{base};
    for (const auto& d : dots) {
        PsdRecord r = Layer("dot", d.x, d.y, d.x + 1, d.y + 1);
        r.channels = {{-1, {255}}, {0, {d.red}}, {1, {d.green}}, {2, {d.blue}}};
        records.push_back(r);
    }
    const std::string path = Written(scratch, "dots.psd", LayeredPsd(width, height, 3, 3, records));
    ASSERT_TRUE(shell->launch({{"open", path}}));
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->width, width);

    // What the document shows: the base's grey, each dot's colour at its place.
    std::vector<uint32_t> want(size_t(width) * height, 0x282828u);
    for (const auto& d : dots) want[size_t(d.y) * width + size_t(d.x)] = uint32_t(d.red) << 16 | uint32_t(d.green) << 8 | d.blue;
    const auto check = [&](Picture::canvas* c) {
        // The base layer first, then the dots in the file's order.
        ASSERT_EQ(countqueue(&c->children), int(std::size(dots)) + 1);
        size_t k = 0;
        for (Utility::queue* link = c->children.next->next; link != &c->children; link = link->next, ++k) {
            auto* l = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(link));
            ASSERT_NE(l, nullptr);
            const Rect& b = l->bounds;
            EXPECT_EQ(b.left, dots[k].x);
            EXPECT_EQ(b.top, dots[k].y);
            EXPECT_EQ(b.right - b.left, 1);
            EXPECT_EQ(b.bottom - b.top, 1);
            unsigned int word = 0;
            ASSERT_TRUE(Picture::tile_store::get_row(l->pixel_db.get(), 0, 0, 1, &word));
            EXPECT_EQ(word, uint32_t(dots[k].red) << 16 | uint32_t(dots[k].green) << 8 | dots[k].blue) << k;
        }
        const std::vector<uint32_t> shown = CompositeOf(c);
        size_t wrong = 0, first = shown.size();
        for (size_t i = 0; i < shown.size(); ++i)
            if ((shown[i] & 0xFFFFFFu) != want[i]) {
                ++wrong;
                first = std::min(first, i);
            }
        EXPECT_EQ(wrong, 0u) << "first at " << first % width << "," << first / width;
    };
    check(document);
    const std::string native = scratch.path() + "/dots.rif";
    ASSERT_EQ(shell->handle({"save", native}), "");
    ASSERT_EQ(shell->handle({"open", native}), "");
    Picture::canvas* again = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(again, document);
    check(again);
}

} // namespace
} // namespace app_test

namespace app_test {
namespace {

// A file of many one-pixel layers opens with each layer holding its pixel
// alone, no tile: its cell is a patch. Showing the document fills tiles from
// the patches, of which the pool keeps a bounded number; a layer painted on
// holds its tile again, and shows what was painted.
TEST_F(LayeredPsdOpen, OnePixelLayersCostTheirPixelsNotATileEach) {
    const int count = 2000;
    std::vector<PsdRecord> dots;
    std::vector<uint32_t> want(16 * 16, 0);
    const auto colour = [](int i) { return uint32_t(i * 37 % 256) << 16 | uint32_t(i * 11 % 256) << 8 | uint32_t(i % 251); };
    for (int i = 0; i < count; ++i) {
        const int x = i % 16, y = i / 16 % 16;
        PsdRecord r = Layer("dot " + std::to_string(i), x, y, x + 1, y + 1);
        const uint32_t c = colour(i);
        r.channels = {{-1, {255}}, {0, {uint8_t(c >> 16)}}, {1, {uint8_t(c >> 8)}}, {2, {uint8_t(c)}}};
        dots.push_back(r);
        want[size_t(y) * 16 + size_t(x)] = c;
    }
    const std::string path = Written(scratch, "dots.psd", LayeredPsd(16, 16, 3, 3, dots));
    ASSERT_TRUE(shell->launch({{"open", path}})) << (reporter.lines.empty() ? "" : reporter.lines.front());
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(countqueue(&document->children), count);
    std::vector<Picture::layer*> layers;
    for (Utility::queue* link = document->children.next; link != &document->children; link = link->next)
        layers.push_back(dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(link)));
    const auto withTiles = [&] {
        size_t n = 0;
        for (Picture::layer* l : layers) n += l->pixel_db.get()->Cell(0).Tile() != nullptr;
        return n;
    };
    size_t patched = 0;
    for (Picture::layer* l : layers) {
        ASSERT_NE(l, nullptr);
        patched += (l->pixel_db.get()->Cell(0).Flags() & RIP::CTL_PATCH) != 0;
    }
    EXPECT_EQ(patched, size_t(count));
    EXPECT_EQ(withTiles(), 0u);

    // Shown twice: the second time fills the tiles given back again.
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<uint32_t> shown = CompositeOf(document);
        for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i] & 0xFFFFFFu, want[i]) << pass << ": " << i;
        EXPECT_LE(withTiles(), size_t(RIP::kMostPatchTiles + RIP::kPatchFillsBetweenCounts)) << pass;
    }

    // Painted on: the top layer at 5,0 holds its tile and the new colour.
    Picture::layer* top = layers[size_t((count - 1 - 5) / 256 * 256 + 5)];
    ASSERT_EQ(top->bounds.left, 5);
    ASSERT_EQ(top->bounds.top, 0);
    const unsigned int paint = 0x00123456u;
    ASSERT_TRUE(Picture::tile_store::put_row(top->pixel_db.get(), 0, 0, 1, &paint));
    EXPECT_EQ(top->pixel_db.get()->Cell(0).Flags() & RIP::CTL_PATCH, 0u);
    want[5] = paint;
    const std::vector<uint32_t> shown = CompositeOf(document);
    for (size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i] & 0xFFFFFFu, want[i]) << i;
    unsigned int word = 0;
    ASSERT_TRUE(Picture::tile_store::get_row(top->pixel_db.get(), 0, 0, 1, &word));
    EXPECT_EQ(word, paint);

    // Saved as a native document and opened again, each layer is its patch
    // again, the painted one too.
    const std::string native = scratch.path() + "/dots.rif";
    ASSERT_EQ(shell->handle({"save", native}), "");
    ASSERT_EQ(shell->handle({"open", native}), "");
    Picture::canvas* again = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(again, document);
    ASSERT_EQ(countqueue(&again->children), count);
    layers.clear();
    patched = 0;
    for (Utility::queue* link = again->children.next; link != &again->children; link = link->next) {
        auto* l = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(link));
        ASSERT_NE(l, nullptr);
        layers.push_back(l);
        patched += (l->pixel_db.get()->Cell(0).Flags() & RIP::CTL_PATCH) != 0;
    }
    EXPECT_EQ(patched, size_t(count));
    EXPECT_EQ(withTiles(), 0u);
    const std::vector<uint32_t> reopened = CompositeOf(again);
    for (size_t i = 0; i < reopened.size(); ++i) ASSERT_EQ(reopened[i] & 0xFFFFFFu, want[i]) << i;
}

// A small layer and a small mask cost their pixels: one-pixel layers with
// one-pixel masks read from a PSD and from the native document saved of it
// hold no tile for the layer nor for the mask, and look the same.
TEST_F(LayeredPsdOpen, OnePixelLayersAndTheirMasksCostTheirPixels) {
    const int count = 300;
    std::vector<PsdRecord> dots;
    for (int i = 0; i < count; ++i) {
        const int x = i % 16, y = i / 16 % 16;
        PsdRecord r = Layer("dot " + std::to_string(i), x, y, x + 1, y + 1);
        r.channels = {{-1, {255}}, {0, {uint8_t(i)}}, {1, {uint8_t(i * 7)}}, {2, {uint8_t(i * 13)}}, {-2, {200}}};
        format_tests::Bytes mask;
        mask.be32(uint32_t(y)).be32(uint32_t(x)).be32(uint32_t(y + 1)).be32(uint32_t(x + 1)).u8(0).u8(0).be16(0);
        r.mask = mask.data;
        dots.push_back(r);
    }
    const auto tilesHeld = [](Picture::canvas* document, bool masks) {
        size_t tiles = 0, cells = 0;
        for (Utility::queue* link = document->children.next; link != &document->children; link = link->next) {
            Picture::cruiser* item = Picture::cruiser::FromLink(link);
            RIP::IPictureDatabase* db = nullptr;
            if (masks) {
                EXPECT_NE(item->mask, nullptr);
                if (item->mask != nullptr) db = item->mask->database.get();
            } else if (auto* l = dynamic_cast<Picture::layer*>(item)) {
                db = l->pixel_db.get();
            }
            for (int i = 0; db != nullptr && i < int(db->TilesAcross()) * db->TilesDown(); ++i, ++cells)
                tiles += db->Cell(i).Tile() != nullptr;
        }
        EXPECT_GT(cells, 0u);
        return tiles;
    };
    const std::string path = Written(scratch, "masked dots.psd", LayeredPsd(16, 16, 3, 3, dots));
    ASSERT_TRUE(shell->launch({{"open", path}})) << (reporter.lines.empty() ? "" : reporter.lines.front());
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(countqueue(&document->children), count);
    EXPECT_EQ(tilesHeld(document, false), 0u);
    EXPECT_EQ(tilesHeld(document, true), 0u);
    const std::vector<uint32_t> shown = CompositeOf(document);
    const std::string native = scratch.path() + "/masked dots.rif";
    ASSERT_EQ(shell->handle({"save", native}), "");
    ASSERT_EQ(shell->handle({"open", native}), "");
    Picture::canvas* again = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(again, document);
    ASSERT_EQ(countqueue(&again->children), count);
    EXPECT_EQ(tilesHeld(again, false), 0u);
    EXPECT_EQ(tilesHeld(again, true), 0u);
    EXPECT_EQ(CompositeOf(again), shown);

}

// Naming layers reads no name twice: a native document of N layers opens
// reading at most N names to number them (each layer read is numbered before
// its own name is read), and M layers made by script lines after it read none
// more, each numbered past the highest name the document holds.
TEST_F(LayeredPsdOpen, NamingLayersReadsEachNameOnceHoweverManyThereAre) {
    const int count = 300, made = 60;
    std::vector<PsdRecord> dots;
    for (int i = 0; i < count; ++i) {
        PsdRecord r = Layer("Layer " + std::to_string(i % 7 == 3 ? 5 * i : i), i % 16, i / 16 % 16, i % 16 + 1,
                            i / 16 % 16 + 1);
        dots.push_back(r);
    }
    const std::string path = Written(scratch, "named.psd", LayeredPsd(16, 16, 3, 3, dots));
    ASSERT_TRUE(shell->launch({{"open", path}})) << (reporter.lines.empty() ? "" : reporter.lines.front());
    const std::string native = scratch.path() + "/named.rif";
    ASSERT_EQ(shell->handle({"save", native}), "");
    ASSERT_EQ(shell->handle({"open", native}), "");
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(countqueue(&document->children), count);
    EXPECT_LE(document->names_walked, uint64_t(count));
    const uint64_t afterOpen = document->names_walked;
    std::string lines;
    for (int i = 0; i < made; ++i)
        lines += "rectangle_selection top 1 left 1 bottom 3 right 3\ncreate_floater x 1 y 1 width 2 height 2\n";
    const std::string script = scratch.write("made.txt", "is_orvella_3\nscript_version_number version 15\n" + lines);
    ASSERT_EQ(shell->handle({"play", script}), "");
    ASSERT_EQ(countqueue(&document->children), count + made);
    EXPECT_LE(document->names_walked - afterOpen, uint64_t(count + made)) << "names read to number the new layers";
    // The highest name read is "Layer 1485" (297 x 5); the new layers follow it.
    std::vector<std::string> names;
    for (Utility::queue* link = document->children.next; link != &document->children; link = link->next)
        names.push_back(std::string(Picture::cruiser::FromLink(link)->name));
    std::sort(names.begin(), names.end());
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), std::string("Layer 1486")));
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "Layer " + std::to_string(1485 + made)));
    EXPECT_FALSE(std::binary_search(names.begin(), names.end(), "Layer " + std::to_string(1485 + made + 1)));
}

} // namespace
} // namespace app_test
