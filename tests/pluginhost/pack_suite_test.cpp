// The pack suite: parts below a plug-in layer written as picture files with
// their pixels, the type written when a format is not in the edition, bad
// arguments refused before anything is made, the export options, and a GIF
// colour table shared by several parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/riff_document.h"
#include "formats/foreign_files.h"
#include "layers/layers_fixture.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/ui_neighbour.h"
#include "plugins/host/pack_suite.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_file_formats.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/suite_table.h"
#include "support/test_support.h"
#include "utility/tile_memory.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Plugins::Host;

// An edition in which the named formats are on.
struct Edition : Picture::IUserInterface {
    // A test switches one feature off by putting its name in off; every other name stays on.
    bool feature_enabled(const std::string& name) override { return name != off; }
    std::string off;
};

// Each test starts with a canvas of 6 rows and 8 columns under a plug-in layer of the same size,
// default pack state and a scratch folder of its own. Files are named through name() and checked
// through read() and rgb().
class PackSuiteTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        Registered<Picture::IUserInterface>::set(&edition);
        // The pack state is shared by the whole process, so it is reset here and in TearDown;
        // otherwise one test's export options or colour table would reach the next.
        pack_state() = PackState();
        // A canvas red on the left half, blue on the right, below a plug-in layer.
        Picture::canvas* c = Document(6, 8, 0xFFFF0000u);
        // Four opaque blue words, put at column 4 of every row, cover columns 4 to 7 and leave the
        // document's red in columns 0 to 3.
        const uint32_t blue[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
        for (int v = 0; v < 6; ++v) EXPECT_TRUE(tile_store::put_row(c->pixel_db.get(), v, 4, 4, blue));
        layer = new Picture::cruiser_plugin;
        layer->kind = Picture::kCruiserPlugin;
        layer->opacity = 0xFFFF;
        layer->height = 6;
        layer->width = 8;
        layer->bounds = Rect{0, 0, 6, 8};
        // The layer is filled with green, a colour the canvas lacks, so an export that read the
        // layer itself instead of what lies below it would fail the pixel checks.
        Picture::picture_database::new_database(layer->pixel_db, layer, 6, 8, 0xFF00FF00u, RIP::tile_data_pixels, true, 0, 0);
        append_cruiser(&c->children, layer);
    }
    void TearDown() override {
        // The registration points at this fixture's own edition member, so it has to be withdrawn
        // before the fixture is destroyed.
        Registered<Picture::IUserInterface>::set(nullptr);
        pack_state() = PackState();
        LayersTest::TearDown();
    }
    // The length-prefixed name of a file in the scratch folder.
    std::vector<unsigned char> name(const std::string& file) const {
        const std::string path = scratch.path() + "/" + file;
        // The count is a single byte, so the whole path, folder included, has to fit in 255 bytes.
        // No ending is given, as the suite adds one for the type.
        std::vector<unsigned char> out{static_cast<unsigned char>(path.size())};
        out.insert(out.end(), path.begin(), path.end());
        return out;
    }
    Formats::ReadResult read(const std::string& file) const {
        return Formats::ReadPictureFile(scratch.path() + "/" + file);
    }
    static uint32_t rgb(const Formats::PictureDescription& p, int x, int y) {
        // Four bytes a pixel, row after row: in a picture 4 wide, pixel (2, 1) starts at byte (1 *
        // 4 + 2) * 4 = 24. The fourth byte is left out of the result.
        const uint8_t* at = &p.rgba[(size_t(y) * p.width + size_t(x)) * 4];
        return uint32_t(at[0]) << 16 | uint32_t(at[1]) << 8 | at[2];
    }

    const XqzPackSuite& pack = pack_suite_functions();
    Edition edition;
    Picture::cruiser_plugin* layer = nullptr;
    orvella_test::ScratchFolder scratch;
};

// Bottom and right belong to the part: {1, 2, 3, 5} takes rows 1 to 3 and columns 2 to 5, so the
// file has 3 rows and 4 columns, and {0, 0, 0, 0} is one pixel.
TEST_F(PackSuiteTest, PartsAreWrittenInclusiveOnEverySideWithThePixelsBelowTheLayer) {
    struct Case {
        int8_t code;
        const char* file;
        XqzRect part;  // top, left, bottom, right
        uint32_t rows, columns;
    };
    // The last case hangs two rows and two columns off the canvas. The three "edge" files do not
    // overwrite each other because their endings differ.
    for (const Case c : {Case{kXqzPackTIFF, "one", {0, 0, 0, 0}, 1, 1}, Case{kXqzPackTIFF, "edge", {1, 2, 3, 5}, 3, 4},
                         Case{kXqzPackGIF, "edge", {1, 2, 3, 5}, 3, 4}, Case{kXqzPackJPEG, "edge", {0, 0, 5, 7}, 6, 8},
                         Case{kXqzPackTIFF, "off", {4, 6, 7, 9}, 4, 4}}) {
        const std::vector<unsigned char> file = name(c.file);
        ASSERT_EQ(pack.ExportPicture(layer, file.data(), c.code, &c.part), kXqzNoError) << c.file;
        const char* ending = c.code == kXqzPackTIFF ? ".tif" : c.code == kXqzPackGIF ? ".gif" : ".jpg";
        const Formats::ReadResult got = read(std::string(c.file) + ending);
        ASSERT_TRUE(got.ok) << c.file << ending << ": " << got.error;
        EXPECT_EQ(got.picture.height, c.rows);
        EXPECT_EQ(got.picture.width, c.columns);
        if (c.code == kXqzPackJPEG) continue; // lossy
        for (uint32_t y = 0; y < c.rows; ++y)
            for (uint32_t x = 0; x < c.columns; ++x) {
                // Back from the file's pixel to the canvas's: pixel (2, 0) of "off" is column 8,
                // row 4.
                const int h = c.part.left + int(x), v = c.part.top + int(y);
                // The test for lying off the canvas must come first, since column 8 would also
                // pass h >= 4 and be expected blue instead of white.
                const uint32_t expected = h >= 8 || v >= 6 ? 0xFFFFFFu : h >= 4 ? 0x0000FFu : 0xFF0000u;
                EXPECT_EQ(rgb(got.picture, int(x), int(y)), expected) << c.file << " " << h << "," << v;
            }
    }
}

// With TIFF off the export still succeeds and the file keeps its .tif ending; only the bytes
// inside tell that the picture's own type was written.
TEST_F(PackSuiteTest, AFormatOutsideTheEditionIsWrittenInThePicturesOwnType) {
    edition.off = "ft_TIFF";
    const std::vector<unsigned char> file = name("native");
    const XqzRect part{0, 0, 1, 1};
    ASSERT_EQ(pack.ExportPicture(layer, file.data(), kXqzPackTIFF, &part), kXqzNoError);
    const std::string bytes = orvella_test::ScratchFolder::read(scratch.path() + "/native.tif");
    EXPECT_TRUE(FileIO::looks_like_RIFF(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// The refused calls run while the table of cases is being built, and the folder is looked at once
// at the end, so a file left by any of them fails the test.
TEST_F(PackSuiteTest, BadArgumentsAreRefusedBeforeAnythingIsMadeOrWritten) {
    const std::vector<unsigned char> file = name("bad");
    const unsigned char empty[1] = {0};
    // The wide part runs from column -32768 to 32767, both included, which makes 65536 columns;
    // the upside-down one has its top, 3, below its bottom, 1.
    const XqzRect ok{0, 0, 1, 1}, upside{3, 0, 1, 1}, wide{0, -32768, 0, 32767};
    Picture::layer stray;
    struct Case {
        const char* what;
        int32_t result;
    } cases[] = {
        {"no layer", pack.ExportPicture(nullptr, file.data(), kXqzPackTIFF, &ok)},
        {"a layer of no document", pack.ExportPicture(&stray, file.data(), kXqzPackTIFF, &ok)},
        {"code 5", pack.ExportPicture(layer, file.data(), 5, &ok)},
        {"no name", pack.ExportPicture(layer, nullptr, kXqzPackTIFF, &ok)},
        {"empty name", pack.ExportPicture(layer, empty, kXqzPackTIFF, &ok)},
        {"no part", pack.ExportPicture(layer, file.data(), kXqzPackTIFF, nullptr)},
        {"upside-down part", pack.ExportPicture(layer, file.data(), kXqzPackTIFF, &upside)},
        {"part wider than a picture", pack.ExportPicture(layer, file.data(), kXqzPackTIFF, &wide)},
        {"count without layer", pack.AddOnePartToPopularity(nullptr, &ok)},
        {"count upside down", pack.AddOnePartToPopularity(layer, &upside)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, kXqzBadParameter) << c.what;
    // No room for the part's picture: nothing is made.
    struct NoRoom : Utility::IMemoryPreparer {
        bool memory_prep(unsigned long long) override { return false; }
    } no_room;
    // The preparer is global and no_room is local, so the former one is put back before the test
    // ends. The check between is an EXPECT, which lets the restoring line run even when it fails.
    Utility::IMemoryPreparer* before = Utility::TileMemoryPreparer::set(&no_room);
    EXPECT_EQ(pack.ExportPicture(layer, file.data(), kXqzPackTIFF, &ok), kXqzCannot);
    Utility::TileMemoryPreparer::set(before);
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
    EXPECT_EQ(pack.unused2, nullptr);
}

TEST_F(PackSuiteTest, ExportOptionsAreCheckedAndKept) {
    // A quality of 1.5 is held to 1.0, while a smoothing of 0.25 is kept as given.
    const XqzJPEGExportOptions jpeg{1.5f, 0.25f, 1, {}};
    EXPECT_EQ(pack.SetExportOptions(kXqzPackJPEG, &jpeg), kXqzNoError);
    EXPECT_EQ(pack_state().options.jpegQuality, 1.0f);
    EXPECT_EQ(pack_state().options.jpegSmoothing, 0.25f);
    EXPECT_TRUE(pack_state().options.jpegProgressive);
    // NaN compares false with both ends of a range, so it needs a refusal of its own; the quality
    // set before must survive it.
    const XqzJPEGExportOptions nan{std::nanf(""), 0, 0, {}};
    EXPECT_EQ(pack.SetExportOptions(kXqzPackJPEG, &nan), kXqzBadParameter);
    EXPECT_EQ(pack_state().options.jpegQuality, 1.0f);
    EXPECT_EQ(pack.SetExportOptions(kXqzPackJPEG, nullptr), kXqzBadParameter);

    // The first field acts as a power of two: 4 gives 16 colours. The 9 further down gives 256,
    // not 512.
    const XqzGIFExportOptions gif{4, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(pack.SetExportOptions(kXqzPackGIF, &gif), kXqzNoError);
    EXPECT_EQ(pack_state().options.gifColors, 16);
    EXPECT_TRUE(pack_state().options.gifInterlaced);
    const XqzGIFExportOptions special{9, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(pack.SetExportOptions(kXqzPackGIF, &special), kXqzNoError);
    EXPECT_EQ(pack_state().options.gifColors, 256);

    // TIFF takes no options, so null is accepted here though it is refused for JPEG. The unknown
    // code 5 answers kXqzNotImplemented, where ExportPicture calls it a bad parameter.
    EXPECT_EQ(pack.SetExportOptions(kXqzPackTIFF, nullptr), kXqzNoError);
    EXPECT_EQ(pack.SetExportOptions(5, &jpeg), kXqzNotImplemented);
    EXPECT_EQ(pack_state().options.gifColors, 256);

    // Pointing control at itself gives it a value that is not null, so the later check shows that
    // the refused preview calls left it untouched.
    void* control = &control;
    const XqzRect part{0, 0, 0, 0};
    EXPECT_EQ(pack.GetGIFPreviewCtrl(layer, &part, nullptr, 1, &control), kXqzNotImplemented);
    EXPECT_EQ(pack.GetJPEGPreviewCtrl(layer, &part, nullptr, 1, &control), kXqzNotImplemented);
    EXPECT_EQ(control, &control);
    EXPECT_NE(pack.GetContentsManager(), nullptr);
}

// The order matters: a part can be counted only after InitGlobalColorTable, the shared export must
// come before ClearGlobalColorTable, and the export after it builds a table from its own pixels.
TEST_F(PackSuiteTest, GifPartsShareTheColourTableCountedFromOtherParts) {
    const XqzRect red{0, 0, 1, 1}, blue{0, 4, 5, 7};
    EXPECT_EQ(pack.AddOnePartToPopularity(layer, &blue), kXqzCannot); // no table started
    ASSERT_EQ(pack.InitGlobalColorTable(), kXqzNoError);
    ASSERT_EQ(pack.AddOnePartToPopularity(layer, &blue), kXqzNoError);
    const std::vector<unsigned char> shared = name("shared");
    ASSERT_EQ(pack.ExportPicture(layer, shared.data(), kXqzPackGIF, &red), kXqzNoError);
    ASSERT_EQ(pack.ClearGlobalColorTable(), kXqzNoError);
    const std::vector<unsigned char> own = name("own");
    ASSERT_EQ(pack.ExportPicture(layer, own.data(), kXqzPackGIF, &red), kXqzNoError);

    const Formats::ReadResult with_shared = read("shared.gif"), with_own = read("own.gif");
    ASSERT_TRUE(with_shared.ok && with_own.ok);
    // The shared table holds only the blue part's colour; the red part's
    // own table holds red.
    const uint32_t shown = rgb(with_shared.picture, 0, 0);
    // The red part can only be drawn in the table's blue. The limits, red under 16 and blue over
    // 240, leave room for a table entry that is not exactly 0x0000FF.
    EXPECT_LT(shown >> 16, 0x10u) << std::hex << shown;
    EXPECT_GT(shown & 0xFFu, 0xF0u) << std::hex << shown;
    EXPECT_EQ(rgb(with_own.picture, 0, 0), 0xFF0000u);
}

TEST_F(PackSuiteTest, ALoadedModuleWritesThePartBelowTheSelectedLayer) {
    before_install_plugins();
    ASSERT_EQ(load_plugin_folders({ORVELLA_TEST_PACK_PLUGIN_FOLDER}), 1);
    AI_plugin_instance* format = plugin_export_for("x.lprt");
    ASSERT_NE(format, nullptr);
    // The module works on the selected layer, which is why the selection is set before the export
    // and cleared for the refused one.
    Picture::canvas::GetCanvasMainBuffer()->selected_cruiser = layer;
    EXPECT_EQ(invoke_AIexport_to(format, scratch.path() + "/part.lprt"), kXqzNoError);
    // The host passes part.lprt, but the picture lands in part.tif, where the pack suite wrote it.
    const Formats::ReadResult got = read("part.tif");
    ASSERT_TRUE(got.ok) << got.error;
    ASSERT_EQ(got.picture.width, 8u);
    // Columns 3 and 4 lie on either side of the colour change, so a part shifted by a single
    // column would fail.
    EXPECT_EQ(rgb(got.picture, 3, 5), 0xFF0000u);
    EXPECT_EQ(rgb(got.picture, 4, 0), 0x0000FFu);
    Picture::canvas::GetCanvasMainBuffer()->selected_cruiser = nullptr;
    // The canvas itself is no plug-in layer: the module's call is refused.
    EXPECT_EQ(invoke_AIexport_to(format, scratch.path() + "/canvas.lprt"), kXqzBadParameter);
    before_install_plugins();
}

TEST(PackSuiteTable, TheSuiteTableHandsOutThePackSuite) {
    const void* plain = nullptr;
    const void* bridged = nullptr;
    ASSERT_EQ(xqzAcquireSuite(kXqzPackSuite, kXqzPackSuiteVersion, &plain), kXqzNoError);
    ASSERT_EQ(xqzAcquireSuiteCFM(kXqzPackSuite, kXqzPackSuiteVersion, &bridged), kXqzNoError);
    // The two calls hand out separate tables for the same suite, and only the plain one is
    // compared byte for byte with the host's own.
    EXPECT_NE(plain, bridged);
    EXPECT_EQ(std::memcmp(plain, &pack_suite_functions(), sizeof(XqzPackSuite)), 0);
    // A known name is not enough: a version the host does not have is refused.
    EXPECT_EQ(xqzAcquireSuite(kXqzPackSuite, 2, &plain), kXqzNoSuchSuite);
}

} // namespace
