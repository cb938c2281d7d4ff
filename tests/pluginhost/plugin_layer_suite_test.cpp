// The plug-in layer suite: kinds filed in menu order, layers made and placed,
// layer references and arguments checked before use, pixels in and out, undo
// names, stored defaults, and the sample module's lens following the paint
// beneath it through the program's redraws.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "layers/layers_fixture.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "platform/classic/quickdraw.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/plugin_startup.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

const XqzFloaterSuite& S() { return floater_suite_functions(); }

std::vector<std::u32string> kinds_to_register;

int32_t kinds_entry(const char* selector, void*) {
    if (std::string(selector) != kXqzStartupSelector) return kXqzNoError;
    for (const std::u32string& name : kinds_to_register) {
        XqzAddFloaterData data{};
        for (size_t i = 0; i < name.size(); ++i) data.name[i] = static_cast<int32_t>(name[i]);
        const std::string id = "id-" + std::to_string(registry().floater_kinds.size());
        data.identifier[0] = static_cast<uint8_t>(id.size());
        std::memcpy(data.identifier + 1, id.data(), id.size());
        EXPECT_EQ(S().AddMenuItem(nullptr, &data, 0), kXqzNoError);
    }
    return kXqzNoError;
}

class PluginLayerSuiteTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        before_install_plugins();
    }
    void TearDown() override {
        LayersTest::TearDown();
        before_install_plugins();
    }
    void Kinds(std::vector<std::u32string> names) {
        kinds_to_register = std::move(names);
        auto module = std::make_unique<AI_code_module>();
        module->entry = kinds_entry;
        ASSERT_TRUE(start_module(std::move(module)));
    }
    int Layers() {
        int n = 0;
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
            ++n;
        return n;
    }
    Picture::cruiser_plugin* Make(uint32_t flags, int16_t height, int16_t width, int32_t expected = kXqzNoError) {
        void* made = reinterpret_cast<void*>(1);
        EXPECT_EQ(S().NewFloater(nullptr, &made, "Test", flags, height, width, nullptr), expected);
        return static_cast<Picture::cruiser_plugin*>(made);
    }
};

TEST_F(PluginLayerSuiteTest, KindsAreFiledByNameAndFoundByIdentifier) {
    Document(20, 20);
    // No kind registered: a new layer would belong to no plug-in.
    EXPECT_EQ(Make(kXqzFloaterLens, 0, 0, kXqzCannot), nullptr);
    EXPECT_EQ(Layers(), 0);

    Kinds({U"b", U"a", U"a"});
    const auto& kinds = registry().floater_kinds;
    ASSERT_EQ(kinds.size(), 3u);
    struct Case {
        const char* identifier;
        int menu;
    } cases[] = {{"id-1", 0}, {"id-2", 1}, {"id-0", 2}, {"unknown", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(getMenuIdByIdentifier(c.identifier), c.menu) << c.identifier;
        EXPECT_EQ(lookup_plugin_floater(c.identifier), c.menu < 0 ? nullptr : kinds[size_t(c.menu)]);
    }

    // An identifier whose length byte claims more than the record holds is
    // refused before anything is read past it.
    XqzAddFloaterData data{};
    data.identifier[0] = 200;
    EXPECT_EQ(S().AddMenuItem(nullptr, &data, 0), kXqzBadParameter);
    EXPECT_EQ(S().AddMenuItem(nullptr, nullptr, 0), kXqzBadParameter);
}

TEST_F(PluginLayerSuiteTest, NewLayersArePlacedAndRecordedOrRefusedWhole) {
    Picture::canvas* c = Document(400, 600);
    Kinds({U"k"});
    c->picture_centre[0] = 300 * 65536 + 32768; // x = 300.5
    c->picture_centre[1] = 200 * 65536 + 16384; // y = 200.25
    struct Case {
        uint32_t flags;
        int16_t height, width;
        int32_t result;
        Rect bounds;
    } cases[] = {
        {0, 0, 0, kXqzNoError, {0, 0, 400, 600}},
        {kXqzFloaterLens, 100, 60, kXqzNoError, {150, 271, 250, 331}},
        // On the current layer, here the lens just made: it is no image
        // layer, and nobody agrees to make it one.
        {kXqzFloaterOnSelection, 0, 0, kXqzUserCancelled, {}},
        {0, -1, 10, kXqzBadParameter, {}},
        {0, 0, 10, kXqzBadParameter, {}},
    };
    int layers = 0;
    const int made_before = npfloaters(); // a count of the whole run
    for (const Case& k : cases) {
        Picture::cruiser_plugin* made = Make(k.flags, k.height, k.width, k.result);
        if (k.result != kXqzNoError) {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(Layers(), layers);
            continue;
        }
        ++layers;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Layers(), layers);
        EXPECT_TRUE(EqualRect(&made->bounds, &k.bounds)) << made->bounds.top << "," << made->bounds.left;
        EXPECT_EQ(made->kind, Picture::kCruiserPlugin);
        EXPECT_EQ(kind_record_of(made), registry().floater_kinds[0]);
        EXPECT_EQ(c->selected_cruiser, made);
        XqzRect interest{};
        EXPECT_EQ(S().GetInterestRect(made, &interest), kXqzNoError);
        // A lens depends on all of itself; another layer on nothing.
        const bool lens = (k.flags & kXqzFloaterLens) != 0;
        EXPECT_EQ(interest.bottom, lens ? k.height : 0);
        EXPECT_EQ(interest.right, lens ? k.width : 0);
    }
    EXPECT_EQ(lens_count(), 1);
    EXPECT_EQ(npfloaters(), made_before + 2);
    EXPECT_NE(newest_undo_entry(c), nullptr);
}

TEST_F(PluginLayerSuiteTest, LayerReferencesAndArgumentsAreCheckedFirst) {
    Document(30, 30);
    Kinds({U"k"});
    Picture::cruiser_plugin* made = Make(0, 10, 10);
    ASSERT_NE(made, nullptr);
    int not_a_layer = 0;
    XqzRect rect{0, 0, 4, 4};
    const XqzRect upside_down{5, 0, 1, 4};
    XqzHandle handle = nullptr;
    void* parent = nullptr;
    // Each call with a stranger's pointer, with no layer, and with a missing
    // or bad argument: 'PARM', and the layer is left as it was.
    struct Case {
        const char* name;
        std::function<int32_t(void*)> call;
    } cases[] = {
        {"GetPackData", [&](void* l) { return S().GetPackData(l, &handle); }},
        {"SetInterestRect", [&](void* l) { return S().SetInterestRect(l, &rect); }},
        {"GetSize", [&](void* l) { return S().GetSize(l, &rect); }},
        {"GetGlobalRect", [&](void* l) { return S().GetGlobalRect(l, &rect); }},
        {"Redraw", [&](void* l) { return S().Redraw(l, &rect); }},
        {"GetParentCanvas", [&](void* l) { return S().GetParentCanvas(l, &parent); }},
        {"SetPrivateData", [&](void* l) { return S().SetPrivateData(l, nullptr); }},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.call(&not_a_layer), kXqzBadParameter) << k.name;
        EXPECT_EQ(k.call(nullptr), kXqzBadParameter) << k.name;
        EXPECT_EQ(k.call(made), kXqzNoError) << k.name;
    }
    EXPECT_EQ(parent, Picture::canvas::GetCanvasMainBuffer());
    EXPECT_EQ(S().GetSize(made, nullptr), kXqzBadParameter);
    EXPECT_EQ(S().SetInterestRect(made, &upside_down), kXqzBadParameter);
    EXPECT_EQ(S().Redraw(made, &upside_down), kXqzBadParameter);
    EXPECT_EQ(is_valid_pfloater(made), kXqzNoError);
    EXPECT_EQ(is_valid_pfloater(&not_a_layer), kXqzBadParameter);
    // Only a plug-in layer of this kind makes the current layer "mine".
    const uint8_t mine[] = {4, 'i', 'd', '-', '0', 0};
    const uint8_t other[] = {4, 'i', 'd', '-', '9', 0};
    EXPECT_EQ(S().CurrentFloaterIsMine(mine), 1);
    EXPECT_EQ(S().CurrentFloaterIsMine(other), 0);
    EXPECT_EQ(S().CurrentFloaterIsMine(nullptr), 0);
}

TEST_F(PluginLayerSuiteTest, PixelsGoInWholeAndTheBaseComesOutByRectangle) {
    Document(40, 40);
    Kinds({U"k"});
    Picture::cruiser_plugin* made = Make(kXqzFloaterBlankBase, 30, 30);
    ASSERT_NE(made, nullptr);
    std::vector<uint32_t> pixels(30 * 30);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i);
    XqzFloaterPicture given{1, 0, 29, 30, pixels.data()};
    // One row short: refused, nothing written.
    EXPECT_EQ(S().Render(made, &given), kXqzCannot);
    uint32_t word = 0;
    ASSERT_TRUE(tile_store::get_row(made->pixel_db.get(), 5, 7, 1, &word));
    EXPECT_EQ(word, 0xFF000000u);
    given.rows = 30;
    EXPECT_EQ(S().Render(made, &given), kXqzNoError);
    ASSERT_TRUE(tile_store::get_row(made->pixel_db.get(), 5, 7, 1, &word));
    EXPECT_EQ(word, 5u * 30 + 7);

    // The base: rows and columns 10 to 19 fill the whole 10 x 10 buffer.
    Picture::picture* base = floater_base_picture(made);
    ASSERT_NE(base, nullptr);
    for (int v = 0; v < 30; ++v) {
        std::vector<uint32_t> row(30);
        for (int h = 0; h < 30; ++h) row[size_t(h)] = uint32_t(v * 100 + h);
        ASSERT_TRUE(tile_store::put_row(base->pixel_db.get(), v, 0, 30, row.data()));
    }
    std::vector<uint32_t> out(100, 7);
    XqzFloaterPicture into{0, 0, 10, 10, out.data()};
    const XqzRect area{10, 10, 20, 20};
    EXPECT_EQ(S().GetBaseFloaterRect(made, &area, &into), kXqzNoError);
    EXPECT_EQ(into.valid, 1);
    EXPECT_EQ(out[0], 1010u);
    EXPECT_EQ(out[99], 1919u);
    // A buffer that is not the rectangle's size is refused; a rectangle off
    // the base leaves the buffer's outside words alone.
    into.rows = 9;
    EXPECT_EQ(S().GetBaseFloaterRect(made, &area, &into), kXqzBadParameter);
    into.rows = 10;
    const XqzRect hanging{25, 25, 35, 35};
    std::fill(out.begin(), out.end(), 7u);
    EXPECT_EQ(S().GetBaseFloaterRect(made, &hanging, &into), kXqzNoError);
    EXPECT_EQ(out[0], 2525u);
    EXPECT_EQ(out[5 * 10 + 5], 7u);
}

TEST_F(PluginLayerSuiteTest, UndoNamesAreBoundedAndDefaultsMissingAreSaid) {
    Picture::canvas* c = Document(20, 20);
    Kinds({U"k"});
    Picture::cruiser_plugin* made = Make(0, 10, 10);
    ASSERT_NE(made, nullptr);
    Picture::base_undo_stack_entry* before = c->get_latest_undo();
    const std::string long_name(256, 'n');
    XqzFloaterControlUndo step{};
    step.layer = made;
    step.name = long_name.c_str();
    EXPECT_EQ(S().InitUndo(&step), kXqzBadParameter);
    EXPECT_EQ(S().Pack(made, nullptr, long_name.c_str()), kXqzBadParameter);
    EXPECT_EQ(c->get_latest_undo(), before);
    // The layer's own settings as the ones to exchange would be freed twice.
    made->plugin_data = NewHandle(4);
    step.name = "Step";
    step.pack_data = reinterpret_cast<XqzHandle>(made->plugin_data);
    EXPECT_EQ(S().InitUndo(&step), kXqzBadParameter);
    step.pack_data = nullptr;
    EXPECT_EQ(S().InitUndo(&step), kXqzNoError);
    EXPECT_NE(c->get_latest_undo(), before);

    // Undoable new settings: the old ones live on in the undo record.
    Handle fresh = NewHandle(8);
    EXPECT_EQ(S().Pack(made, reinterpret_cast<XqzHandle>(fresh), "Settings"), kXqzNoError);
    EXPECT_EQ(made->plugin_data, fresh);

    XqzHandle out = reinterpret_cast<XqzHandle>(fresh);
    const uint8_t never[] = {5, 'n', 'e', 'v', 'e', 'r'};
    EXPECT_EQ(S().GetDefaults(never, &out), kXqzNoSuchSelector);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(S().GetDefaults(never, nullptr), kXqzNoError);
}

// Made on the current image layer: that layer becomes the base, the new
// layer takes its place and look, and one undo gives the layer back. A
// group, or nothing to build on, is refused with nothing changed.
TEST_F(PluginLayerSuiteTest, ALayerMadeOnTheCurrentLayerTakesItAsItsBase) {
    Picture::canvas* c = Document(40, 40);
    Kinds({U"k"});
    EXPECT_EQ(Make(kXqzFloaterOnSelection, 0, 0, kXqzCannot), nullptr); // the canvas is current, no selection
    Picture::layer* below = Layer(c);
    Picture::layer* current = Layer(c);
    current->name = TKvoStringUTF8("Painted");
    current->composite_method = 3;
    model->set_floating_picture(c, current, true, false);
    current->selected = true;
    Picture::cruiser_plugin* made = Make(kXqzFloaterOnSelection, 0, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(floater_base_picture(made), current);
    EXPECT_EQ(made->plugin_object, current);
    EXPECT_EQ(std::string(made->name.GetUTF8()), "Painted");
    EXPECT_EQ(made->composite_method, 3);
    EXPECT_EQ(c->children.prev, &made->link); // in the base's place, above the layer below
    EXPECT_EQ(made->link.prev, &below->link);
    EXPECT_EQ(Layers(), 2);

    Picture::undo(false);
    EXPECT_EQ(Layers(), 2);
    EXPECT_EQ(c->children.prev, &current->link);

    Picture::cruiser_group* group = Group(c);
    model->set_floating_picture(c, group, true, false);
    group->selected = true;
    EXPECT_EQ(Make(kXqzFloaterOnSelection, 0, 0, kXqzCannot), nullptr);
}

// The sample module's lens: made from its kind, it shows the canvas beneath
// inverted; paint beneath, redrawn through the program's redraw, renders
// again; the layer holds the module loaded while it lives.
TEST_F(PluginLayerSuiteTest, SampleLensFollowsThePaintBeneathIt) {
    Picture::canvas* c = Document(32, 32, 0x00FF0000u);
    ASSERT_EQ(load_plugin_folders({ORVELLA_TEST_PLUGIN_FOLDER}), 2); // the sample and the sample format
    const int index = getMenuIdByIdentifier("sample-lens-module");
    ASSERT_GE(index, 0);
    AI_code_module* module = registry().floater_kinds[size_t(index)]->module;
    EXPECT_EQ(invoke_AIplugin_floater(index), kXqzNoError);
    auto* lens = dynamic_cast<Picture::cruiser_plugin*>(c->selected_cruiser);
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens_count(), 1);
    EXPECT_EQ(module->layer_count, 1);
    auto pixel = [&](int v, int h) {
        uint32_t word = 0;
        EXPECT_TRUE(tile_store::get_row(lens->pixel_db.get(), v, h, 1, &word));
        return word & 0x00FFFFFFu;
    };
    EXPECT_EQ(pixel(3, 3), 0x0000FFFFu);

    // Blue paint beneath, then the redraw the program makes after a change.
    std::vector<uint32_t> blue(8, 0x000000FFu);
    for (int v = 10; v < 14; ++v) ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), v, 10, 8, blue.data()));
    Rect painted{10, 10, 14, 18};
    Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &painted);
    EXPECT_EQ(pixel(11, 12), 0x00FFFF00u);
    EXPECT_EQ(pixel(3, 3), 0x0000FFFFu);

    // Deleting the layer gives its hold on the module back.
    remqueue(&lens->link);
    delete lens;
    EXPECT_EQ(lens_count(), 0);
    EXPECT_EQ(module->layer_count, 0);
}

} // namespace
