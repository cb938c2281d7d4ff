// Running the sample image plug-ins on real documents: the filter's negative
// reaches the canvas and a layer only when its run succeeds, a failing or
// cancelled run leaves the pixels as they were, the acquisition opens a
// document, the export writes the current one; and the run frame's lookups.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "layers/layers_fixture.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "plugins/host/image_plugin_install.h"
#include "plugins/host/image_plugin_run.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// Each test starts with the sample plug-ins freshly installed and a 40 by 150 canvas of known
// pixels, so expected results can be worked out from coordinates.
class ImagePluginRunTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        // The plug-in registry and menus are emptied first, so only what the next call installs
        // can be found.
        clear_image_plugins();
        clear_image_plugin_menus();
        (void)install_image_plugins({ORVELLA_TEST_IMAGE_PLUGIN_FOLDER});
        // Document takes the height before the width.
        doc = Document(kHeight, kWidth);
        Fill(doc);
    }
    void TearDown() override {
        clear_image_plugins();
        clear_image_plugin_menus();
        LayersTest::TearDown();
    }
    // Pixel (x, y): mask 0xFF, red x, green 3 * y, blue 200.
    static void Fill(Picture::picture* p) {
        for (int y = 0; y < p->height; ++y) {
            std::vector<unsigned> row(size_t(p->width));
            for (int x = 0; x < p->width; ++x) row[size_t(x)] = 0xFF000000u | unsigned(x) << 16 | unsigned(3 * y) << 8 | 200u;
            // A failed assertion leaves only Fill, not the test that called it.
            ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, 0, p->width, row.data()));
        }
    }
    // Returns the pixels row by row without gaps, (x, y) at y * width + x. It returns a value, so
    // a failed read can only be an EXPECT here.
    static std::vector<unsigned> Pixels(Picture::picture* p) {
        std::vector<unsigned> all(size_t(p->width * p->height));
        for (int y = 0; y < p->height; ++y)
            EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, all.data() + y * p->width));
        return all;
    }
    static std::vector<unsigned> Negative(std::vector<unsigned> v) {
        // Flips red, green and blue and leaves the top mask byte alone: a red of 5 becomes 250.
        // Doing it twice restores the pixel.
        for (unsigned& p : v) p ^= 0x00FFFFFFu;
        return v;
    }
    // Subtype 0 is passed for every kind. A failed lookup is reported here but does not stop the
    // test, so callers check the pointer before using it.
    static sPluginInfo* Named(const char* name, ePlugintype kind) {
        sPluginInfo* found = nullptr;
        EXPECT_EQ(Get_PluginInfo_Given_Pluginname(name, kind, 0, found), 0) << name;
        return found;
    }
    // 150 rows: the filter's bands of 64 rows end inside the image.
    static constexpr int kWidth = 40, kHeight = 150;
    Picture::canvas* doc = nullptr;
};

TEST_F(ImagePluginRunTest, FilterChangesTheTargetOnlyWhenItsRunSucceeds) {
    // Written in lower case on purpose or not, this finds the plug-in that other tests ask for as
    // "Sample Negative", so the lookup ignores case.
    sPluginInfo* filter = Named("sample negative", OIP_KIND_FILTER);
    ASSERT_NE(filter, nullptr);
    struct Case {
        // The parameter block decides how the sample filter's run ends, and the expected status
        // goes with it.
        const char* what;
        std::vector<uint8_t> parameters;
        int32_t status;
    } const cases[] = {
        {"fails after its first band", {0xEE}, -1},
        {"cancels in its own dialog", {0xCC}, 128},
        {"succeeds", {0x01}, 0},
    };
    for (const bool onLayer : {false, true}) {
        Picture::picture* target = doc;
        if (onLayer) {
            Picture::layer* l = Layer(doc);
            Fill(l);
            // DoFilter is handed the canvas in both rounds; selecting the layer is what turns the
            // run towards it.
            doc->set_selected_cruiser(l);
            target = l;
        }
        for (const Case& c : cases) {
            // Taken anew for each case, since the canvas stays negative after the first round's
            // success.
            const std::vector<unsigned> before = Pixels(target);
            const std::vector<unsigned> canvasBefore = Pixels(doc);
            EXPECT_EQ(DoFilter(filter, doc, &c.parameters), c.status) << c.what;
            EXPECT_EQ(Pixels(target), c.status == 0 ? Negative(before) : before) << c.what << " layer " << onLayer;
            if (onLayer) EXPECT_EQ(Pixels(doc), canvasBefore) << "the canvas under the layer";
        }
    }
    // Six runs were made, three on each target, and one on each succeeded, which gives the 2.
    EXPECT_EQ(filter->cleanReleaseCount, 2);
    EXPECT_EQ(filter->bundle, nullptr) << "the code is closed after each run";
}

// A filter on a layer placed away from the canvas's corner runs through:
// the layer's pixel (x, y) is the image's (x + h, y + v), and the pixels the
// image reaches turn negative; those past the image's far edges stay.
TEST_F(ImagePluginRunTest, AFilterOnAPlacedLayerChangesThePixelsItsImageReaches) {
    sPluginInfo* filter = Named("sample negative", OIP_KIND_FILTER);
    ASSERT_NE(filter, nullptr);
    const int h = 5, v = 70;
    Picture::layer* l = Layer(doc);
    Fill(l);
    l->h = int16_t(h), l->v = int16_t(v);
    // The bounds, in the order top, left, bottom, right, have to agree with h and v: a layer of 40
    // by 150 gets 70, 5, 220, 45.
    l->bounds = Rect{int16_t(v), int16_t(h), int16_t(v + l->height), int16_t(h + l->width)};
    doc->set_selected_cruiser(l);
    const std::vector<unsigned> before = Pixels(l);
    const std::vector<uint8_t> parameters{0x01};
    ASSERT_EQ(DoFilter(filter, doc, &parameters), 0);
    std::vector<unsigned> expected = before;
    // The image is as large as the layer, so with the offsets 5 and 70 a layer of 40 by 150
    // changes in columns 0 to 34 and rows 0 to 79.
    for (int y = 0; y + v < l->height; ++y)
        for (int x = 0; x + h < l->width; ++x) expected[size_t(y * l->width + x)] ^= 0x00FFFFFFu;
    EXPECT_EQ(Pixels(l), expected);
}

TEST_F(ImagePluginRunTest, MenuRunAsksForParametersAndKeepsThem) {
    sPluginInfo* filter = Named("Sample Negative", OIP_KIND_FILTER);
    ASSERT_NE(filter, nullptr);
    const std::vector<unsigned> before = Pixels(doc);
    // A null block makes the plug-in ask for its parameters instead of taking them from the
    // caller.
    ASSERT_EQ(DoFilter(filter, doc, nullptr), 0);
    ASSERT_EQ(DoFilter(filter, doc, nullptr), 0);
    // Two negatives cancel out, so this would also hold if neither run touched a pixel; the kept
    // block below shows that the plug-in did run.
    EXPECT_EQ(Pixels(doc), before) << "twice the negative";
    EXPECT_EQ(filter->parameters, std::vector<uint8_t>{2}) << "the block the plug-in keeps between runs";
}

TEST_F(ImagePluginRunTest, AcquireOpensADocumentAndExportWritesTheCurrentOne) {
    // DoAcquire fills this in, and the test has to dispose of the new document itself at the end.
    Picture::canvas* made = nullptr;
    sPluginInfo* acquire = Named("Sample Gradient", OIP_KIND_ACQUIRE);
    ASSERT_NE(acquire, nullptr);
    ASSERT_EQ(DoAcquire(acquire, made), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width, 96);
    EXPECT_EQ(made->height, 64);
    std::vector<unsigned> row(96);
    ASSERT_TRUE(tile_store::get_row(made->pixel_db.get(), 63, 0, 96, row.data()));
    // The last pixel of the 96 by 64 gradient has red and green at their full 255; the mask byte
    // is left out of the comparison.
    EXPECT_EQ(row[95] & 0x00FFFFFFu, 0x00FFFF80u) << "red across, green down, blue 128";

    orvella_test::ScratchFolder scratch("orvella_image_run_");
    const std::string path = scratch.path() + "/out.ppm";
    // The sample exporter takes its target path from the environment, so this must be set before
    // the run; it is unset afterwards to keep it from later tests.
    ASSERT_EQ(setenv("ORVELLA_SAMPLE_EXPORT_FILE", path.c_str(), 1), 0);
    sPluginInfo* exporter = Named("sample_export.oimg", OIP_KIND_EXPORT);
    ASSERT_NE(exporter, nullptr);
    EXPECT_EQ(DoExport(exporter, doc), 0);
    unsetenv("ORVELLA_SAMPLE_EXPORT_FILE");
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header has 14 bytes and the pixels 40 * 150 * 3 = 18000, so the file must hold 18014.
    const std::string header = "P6\n40 150\n255\n";
    ASSERT_EQ(bytes.size(), header.size() + size_t(kWidth * kHeight * 3));
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    // The bottom right pixel starts at 14 + 5999 * 3 = 18011, the file's last three bytes.
    // Checking it shows that rows run from the top down and without padding.
    const size_t last = header.size() + size_t((149 * kWidth + 39) * 3);
    EXPECT_EQ(uint8_t(bytes[last]), 39);
    // 3 * 149 is 447, which leaves 191 in one byte.
    EXPECT_EQ(uint8_t(bytes[last + 1]), uint8_t(3 * 149));
    EXPECT_EQ(uint8_t(bytes[last + 2]), 200);
    dispose_picture(made);
}

TEST_F(ImagePluginRunTest, LookupsMatchKindAndSubtype) {
    sPluginInfo* exporter = Named("Sample Writer", OIP_KIND_EXPORT);
    ASSERT_NE(exporter, nullptr);
    // An unchanged count after the mismatched request shows that the kind is checked before any
    // load is tried.
    const int tried = exporter->loadCount;
    EXPECT_EQ(PreparePluginForExecution(exporter, OIP_KIND_FILTER, 0), kImageRunNotFound);
    EXPECT_EQ(exporter->loadCount, tried) << "a refused record is left untouched";
    // This record is never registered: plugin_matches judges by the record's own fields. Only
    // canRead is set, so reading matches, while saving and an unknown subtype do not.
    sPluginInfo format;
    format.usable = true;
    format.kind = OIP_KIND_FORMAT;
    format.canRead = true;
    EXPECT_TRUE(plugin_matches(format, OIP_KIND_FORMAT, kSubtypeRead));
    EXPECT_FALSE(plugin_matches(format, OIP_KIND_FORMAT, kSubtypeSave));
    EXPECT_FALSE(plugin_matches(format, OIP_KIND_FORMAT, OIP_CODE('x', 'x', 'x', 'x')));
    int index = 0;
    sPluginInfo* first = nullptr;
    sPluginInfo* again = nullptr;
    ASSERT_TRUE(GetNext_PluginInFo(OIP_KIND_FILTER, 0, index, first));
    // A match leaves the index on the entry found, so the same call returns it again; a loop over
    // the plug-ins must add one itself or it never moves on.
    const int at = index;
    ASSERT_TRUE(GetNext_PluginInFo(OIP_KIND_FILTER, 0, index, again));
    EXPECT_EQ(first, again);
    EXPECT_EQ(index, at) << "the caller steps past a match";
    // The record can still be found by name before the run; it is the failed attempt to open its
    // module that clears usable.
    sPluginInfo* wrong = Named("Wrong Header", OIP_KIND_FILTER);
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(DoFilter(wrong, doc, nullptr), kImageRunNotFound);
    EXPECT_FALSE(wrong->usable) << "a module that cannot be opened stays disabled";
}

} // namespace
