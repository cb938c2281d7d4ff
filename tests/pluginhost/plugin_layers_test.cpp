// Lens layers: a change beneath them asks each visible lens above it, bottom
// to top, which part to render again, the area growing by each answer; the
// pending parts then render bottom to top; destroyed lenses are forgotten.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "brushdef/brush_definition_neighbours.h"
#include "brush/engine/engine_host.h"
#include "fileio/native_content.h"
#include "layers/duplicate_layers.h"
#include "layers/layers_fixture.h"
#include "layers/vector_layers.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "plugins/host/lens_display.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/plugin_startup.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "script/stroke_driver.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace Layers = Zantiq::Orvella::Layers;

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// One send heard by lens_entry. What area means follows the selector: the changed part for an
// update question, the part to draw for a render, the four message fields for a resize, and zeros
// for options and locks. The layer pointer is kept to compare addresses, not to read through.
struct LensCall {
    std::string selector;
    void* layer;
    Rect area;
};
// Filled in the order of the sends, which the order checks rely on. SetUp empties it, and a test
// clears it again before a step whose sends it wants to count alone.
std::vector<LensCall> lens_calls;
void* grows_by_three = nullptr; // the lens that answers a larger area
// SetUp does not reset this, so a test that sets it has to put it back or later renders fail too.
bool render_fails = false;

// Entry point of the test module. Selectors it does not know, such as reload and unload, get no
// error and leave no record, so lens_calls holds the layer sends without the loading around them.
int32_t lens_entry(const char* selector, void* message) {
    const std::string s = selector;
    if (s == kXqzStartupSelector) {
        add_AIplugin(kPluginLayerKind, U"Lens", "lens", 6, 0, nullptr, Picture::kPluginLens);
    } else if (s == kXqzFloaterUpdateRectSelector) {
        auto* m = static_cast<XqzFloaterUpdateMessage*>(message);
        // A copy, so that growing it leaves the sender's rectangle alone; the answer travels back
        // through m->result.
        Rect changed = *static_cast<const Rect*>(m->changed);
        lens_calls.push_back({s, m->layer, changed});
        // Negative distances move each side outward: {2, 2, 4, 4} becomes {-1, -1, 7, 7}.
        if (m->layer == grows_by_three) InsetRect(&changed, -3, -3);
        *static_cast<Rect*>(m->result) = changed;
    } else if (s == kXqzFloaterRenderSelector) {
        auto* m = static_cast<XqzFloaterMessage*>(message);
        // Recorded before the failure below, so a test can tell a render that failed from one that
        // was never sent.
        lens_calls.push_back({s, m->layer, *static_cast<Rect*>(m->data)});
        if (render_fails) {
            // Half done, then the plug-in gives up.
            auto* layer = static_cast<Picture::cruiser_plugin*>(m->layer);
            // Differs from the fill colour of the failure test, so if this one pixel at the corner
            // stayed in the layer, reading that corner would show it.
            const uint32_t scribble = 0x00ABCDEFu;
            (void)tile_store::put_row(layer->pixel_db.get(), 0, 0, 1, &scribble);
            return XQZ_CODE('F', 'A', 'I', 'L');
        }
    } else if (s == kXqzFloaterResizeSelector) {
        auto* m = static_cast<XqzFloaterResizeMessage*>(message);
        lens_calls.push_back({s, m->layer, Rect{m->top, m->left, m->bottom, m->right}});
    } else if (s == kXqzFloaterOptionsSelector || s == kXqzLockSelector || s == kXqzUnlockSelector) {
        lens_calls.push_back({s, static_cast<XqzFloaterMessage*>(message)->layer, Rect{}});
    }
    return kXqzNoError;
}

bool same_rect(const Rect& a, const Rect& b) { return EqualRect(&a, &b) != 0; }

class PluginLayersTest : public LayersTest {
protected:
    // The registry is emptied before the module starts, so the lens kind becomes layer kind 0, the
    // one Lens looks up. The document comes last, once a plug-in is there for its layers.
    void SetUp() override {
        LayersTest::SetUp();
        before_install_plugins();
        lens_calls.clear();
        auto module = std::make_unique<AI_code_module>();
        module->entry = lens_entry;
        // The module is kept because its entry registers a kind. Without it Lens would have no
        // instance to give its layers, so the set-up stops here on failure.
        ASSERT_TRUE(start_module(std::move(module)));
        lens_calls.clear();
        Document(60, 60);
    }
    // Layers go before the registry, because each lens's plugin_instance points at a record the
    // registry holds.
    void TearDown() override {
        LayersTest::TearDown();
        before_install_plugins();
    }
    // Puts a square lens on top of the layers made so far, h from the left and v from the top.
    // With adopt false the layer has the lens flag but is not counted as a lens, so changes
    // beneath do not ask it anything.
    Picture::cruiser_plugin* Lens(int size, int h, int v, bool adopt = true) {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        auto* p = new Picture::cruiser_plugin;
        p->kind = Picture::kCruiserPlugin;
        p->plugin_flags = Picture::kPluginLens;
        p->plugin_instance = find_PCP_for_floater(0);
        p->h = static_cast<int16_t>(h);
        p->v = static_cast<int16_t>(v);
        p->height = p->width = static_cast<int16_t>(size);
        // Rect takes top, left, bottom, right, so v comes before h: Lens(10, 4, 6) gives {6, 4,
        // 16, 14}.
        p->bounds = Rect{int16_t(v), int16_t(h), int16_t(v + size), int16_t(h + size)};
        append_cruiser(&c->children, p);
        // Adoption comes after the instance is set, since it also makes the lens hold that
        // instance's module.
        if (adopt) adopt_lens_layer(p);
        return p;
    }
};

TEST_F(PluginLayersTest, StackedLensesAreAskedBottomUpAboutTheGrowingAreaAndRenderInTheSameOrder) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    const Rect change{12, 12, 14, 14};
    // No lens yet: nothing is sent and the area comes back as given.
    Lens(5, 0, 0, false);
    EXPECT_TRUE(same_rect(inval_back(c, nullptr, &change, false), change));
    EXPECT_TRUE(lens_calls.empty());

    Picture::cruiser_plugin* lower = Lens(20, 10, 10);
    Picture::cruiser_plugin* upper = Lens(40, 0, 0);
    grows_by_three = lower;
    EXPECT_EQ(lens_count(), 2);
    // Without a call to set_lens_interest the interest is the whole layer, in the lens's own
    // coordinates.
    EXPECT_TRUE(same_rect(lens_interest(lower), Rect{0, 0, 20, 20}));

    // A null layer means the change lies beneath every layer. The lower lens sits at (10, 10), so
    // it hears {2, 2, 4, 4}, answers {-1, -1, 7, 7}, and that is {9, 9, 17, 17} on the canvas. The
    // upper lens at (0, 0) hears this and returns it unchanged.
    const Rect grown = inval_back(c, nullptr, &change, false);
    EXPECT_TRUE(same_rect(grown, Rect{9, 9, 17, 17}));
    ASSERT_EQ(lens_calls.size(), 2u);
    EXPECT_EQ(lens_calls[0].layer, lower);
    EXPECT_TRUE(same_rect(lens_calls[0].area, Rect{2, 2, 4, 4}));  // in the lower lens's coordinates
    EXPECT_EQ(lens_calls[1].layer, upper);
    EXPECT_TRUE(same_rect(lens_calls[1].area, Rect{9, 9, 17, 17})); // the grown area
    // The answer is stored in the lens's coordinates and is not clipped to the layer, hence the
    // -1.
    EXPECT_TRUE(same_rect(lens_pending(lower), Rect{-1, -1, 7, 7}));

    lens_calls.clear();
    Rect area{0, 0, 0, 0};
    // Renders each pending part, clears it, and reports in area what was drawn in canvas
    // coordinates. Both lenses drew the same canvas part here, so area equals the grown area.
    pf_update_lens(c, &area, false);
    ASSERT_EQ(lens_calls.size(), 2u);
    EXPECT_EQ(lens_calls[0].selector, kXqzFloaterRenderSelector);
    EXPECT_EQ(lens_calls[0].layer, lower);
    EXPECT_TRUE(same_rect(lens_calls[0].area, Rect{-1, -1, 7, 7}));
    EXPECT_EQ(lens_calls[1].layer, upper);
    EXPECT_TRUE(same_rect(area, Rect{9, 9, 17, 17}));
    const Rect left_over = lens_pending(upper);
    EXPECT_TRUE(EmptyRect(&left_over));

    // Nothing pending any more: nothing renders.
    lens_calls.clear();
    pf_update_lens(c, &area, false);
    EXPECT_TRUE(lens_calls.empty());
}

TEST_F(PluginLayersTest, OnlyVisibleLensesAboveTheLayerWhoseInterestMeetsTheAreaAreAsked) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser_plugin* below = Lens(40, 0, 0);
    Picture::cruiser_plugin* self = Lens(40, 0, 0);
    Picture::cruiser_plugin* hidden = Lens(40, 0, 0);
    // Set after adoption: a hidden lens is still counted, as the count of 5 below shows, but it is
    // not asked.
    hidden->flags |= Picture::kCruiserHidden;
    Picture::cruiser_plugin* elsewhere = Lens(40, 0, 0);
    // The change ends at 5 and this interest starts at 30, so the two do not meet and the lens is
    // skipped although it covers the change.
    set_lens_interest(elsewhere, Rect{30, 30, 40, 40});
    Picture::cruiser_plugin* above = Lens(40, 0, 0);
    // The test before this one leaves the pointer at a lens of its own. A new lens could be
    // allocated at that address and would then answer a larger area.
    grows_by_three = nullptr;
    const Rect change{1, 1, 5, 5};

    struct Case {
        bool include_layer;
        std::vector<void*> asked;
    } cases[] = {{false, {above}}, {true, {self, above}}};
    // Both runs leave out the lens below self, the hidden one and the one with its interest
    // elsewhere; the flag only decides whether self is asked too. Comparing vectors checks the
    // order as well.
    for (const Case& k : cases) {
        lens_calls.clear();
        inval_back(c, self, &change, k.include_layer);
        std::vector<void*> asked;
        for (const LensCall& h : lens_calls) asked.push_back(h.layer);
        EXPECT_EQ(asked, k.asked) << "include layer " << k.include_layer;
    }
    (void)below;

    // A destroyed lens is forgotten.
    EXPECT_EQ(lens_count(), 5);
    // Unlinked before deletion, or the canvas's list of children would keep a pointer to a freed
    // layer.
    remqueue(&above->link);
    delete above;
    EXPECT_EQ(lens_count(), 4);
}

TEST_F(PluginLayersTest, ADraggedLensRendersWholeAtItsDraggedPlace) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser_plugin* lens = Lens(10, 4, 6);
    lens->selected = true;
    // Moves the lens from h 4, v 6 to h 7, v 4 for the render. Its bounds {6, 4, 16, 14} taken
    // relative to that place are {2, -3, 12, 7}.
    set_drag_delta(3, -2);
    Rect area{0, 0, 0, 0};
    // No change was marked with inval_back before this, so it is the drag that makes the lens
    // render.
    pf_update_lens(c, &area, false);
    // The drag delta is shared state outside the lens, so it is put back before the checks can end
    // the test.
    set_drag_delta(0, 0);
    ASSERT_EQ(lens_calls.size(), 1u);
    EXPECT_TRUE(same_rect(lens_calls[0].area, Rect{2, -3, 12, 7})); // bounds relative to the dragged place
    EXPECT_TRUE(same_rect(area, Rect{6, 4, 16, 14}));
    EXPECT_EQ(lens->h, 4); // put back after the render
    EXPECT_EQ(lens->v, 6);
}

// Registering the host again (each start does) keeps each of its parts where
// it was, once: in front of what came before it, never in front of itself,
// so that calls handed on through the chains end.
TEST_F(PluginLayersTest, RegisteringTheHostAgainKeepsEachPartOnce) {
    // The first round builds the chains and the addresses are taken after it. The second round
    // must leave the same objects in front, which is why the checks compare addresses.
    register_plugin_host();
    watch_display();
    Picture::IPluginHost* host = &Registered<Picture::IPluginHost>::get();
    Layers::ILayerCopies* copies = &Layers::LayerCopies::get();
    Layers::IVectorLayers* vectors = &Layers::VectorLayers::get();
    FileIO::INativePlugins* save = &Registered<FileIO::INativePlugins>::get();
    BrushDef::IPluginBrushes* brushes = &Registered<BrushDef::IPluginBrushes>::get();
    Picture::IDocumentWindows* windows = &Registered<Picture::IDocumentWindows>::get();
    IStrokeDisplay* strokes = &Registered<IStrokeDisplay>::get();
    Brush::IEngineDisplayHost* engine = &Registered<Brush::IEngineDisplayHost>::get();
    EXPECT_TRUE(Registered<Picture::IPluginHost>::isRegistered());
    EXPECT_TRUE(Registered<FileIO::INativePlugins>::isRegistered());
    EXPECT_TRUE(Registered<BrushDef::IPluginBrushes>::isRegistered());

    register_plugin_host();
    watch_display();
    EXPECT_EQ(&Registered<Picture::IPluginHost>::get(), host);
    EXPECT_EQ(&Layers::LayerCopies::get(), copies);
    EXPECT_EQ(&Layers::VectorLayers::get(), vectors);
    EXPECT_EQ(&Registered<FileIO::INativePlugins>::get(), save);
    EXPECT_EQ(&Registered<BrushDef::IPluginBrushes>::get(), brushes);
    EXPECT_EQ(&Registered<Picture::IDocumentWindows>::get(), windows);
    EXPECT_EQ(&Registered<IStrokeDisplay>::get(), strokes);
    EXPECT_EQ(&Registered<Brush::IEngineDisplayHost>::get(), engine);

    // These calls are handed along the chains. A part registered in front of itself would pass the
    // call to itself and not return.
    EXPECT_EQ(copies->copy_text(nullptr), nullptr);
    EXPECT_FALSE(strokes->cancelled());
    (void)strokes->ticks();
    engine->set_wait_cursor();
}

// Layer duplication copies a plug-in layer through the host: pixels, a base
// picture and settings of its own, the same kind, and a lens with its whole
// area pending; the source is untouched. A layer read from a document keeps
// its saved record in the copy.
TEST_F(PluginLayersTest, DuplicatingAPluginLayerGivesAnOwnCopyWithAWholeRenderPending) {
    register_plugin_host();
    Picture::cruiser_plugin* lens = Lens(10, 4, 6);
    Picture::picture_database::new_database(lens->pixel_db, lens, 10, 10, 0xFF123456u, RIP::tile_data_pixels, true, 0, 0);
    lens->plugin_object = Picture::make_picture_scrap(10, 10, 0xFF654321u, false);
    // Three bytes with no terminator, so the contents are compared with memcmp over exactly 3. A
    // Handle points to a pointer, hence the extra dereference.
    lens->plugin_data = NewHandle(3);
    std::memcpy(*lens->plugin_data, "abc", 3);
    set_lens_interest(lens, Rect{1, 1, 5, 5});

    // The cast also checks the type: a copy made as a plain layer would give null here.
    auto* copy = dynamic_cast<Picture::cruiser_plugin*>(Layers::duplicate_cruiser(nullptr, lens, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->kind, Picture::kCruiserPlugin);
    EXPECT_EQ(lens->kind, Picture::kCruiserPlugin);
    EXPECT_EQ(copy->plugin_instance, lens->plugin_instance);
    EXPECT_EQ(lens_count(), 2);
    EXPECT_TRUE(same_rect(lens_interest(copy), Rect{1, 1, 5, 5}));
    // The far sides match the source's bounds: 6 + 10 is 16 and 4 + 10 is 14. The interest is
    // copied as it was, but the pending part is not limited to it.
    EXPECT_TRUE(same_rect(lens_pending(copy), Rect{0, 0, 16, 14}));
    ASSERT_NE(copy->plugin_data, nullptr);
    // The contents must match while the handle differs; with a shared one, a change to either
    // layer's settings would reach the other.
    EXPECT_NE(copy->plugin_data, lens->plugin_data);
    EXPECT_EQ(std::memcmp(*copy->plugin_data, "abc", 3), 0);
    ASSERT_NE(copy->plugin_object, nullptr);
    EXPECT_NE(copy->plugin_object, lens->plugin_object);
    EXPECT_EQ(PixelAt(copy, 6, 9), 0xFF123456u); // a canvas point on the layer
    // Each lens holds its module loaded.
    AI_code_module* module = find_PCP_for_floater(0)->module;
    EXPECT_EQ(module->layer_count, 2);
    // Deleting the copy gives back one lens count and one hold on the module, and the source keeps
    // its own.
    delete copy;
    EXPECT_EQ(lens_count(), 1);
    EXPECT_EQ(module->layer_count, 1);

    // A layer read from a document copies the record it saves with.
    auto* read = new FileIO::kept_plugin;
    read->kind = Picture::kCruiserPlugin;
    read->height = read->width = 4;
    read->bounds = Rect{0, 0, 4, 4};
    Picture::picture_database::new_database(read->pixel_db, read, 4, 4, 0xFF000000u, RIP::tile_data_pixels, true, 0, 0);
    read->record = FileIO::make_plugin_record("missing", 0, Rect{}, {1, 2, 3}, false);
    append_cruiser(&Picture::canvas::GetCanvasMainBuffer()->children, read);
    auto* kept = dynamic_cast<FileIO::kept_plugin*>(Layers::duplicate_cruiser(nullptr, read, nullptr));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->record.kind(), "missing");
    EXPECT_EQ(kept->record.save, read->record.save);
    delete kept;
    // Registrations outlast the test, so these two are removed before another test runs with them.
    Layers::LayerCopies::set(nullptr);
    Registered<Picture::IPluginHost>::set(nullptr);
}

// The host's other sends for a layer reach its plug-in with the layer and
// their fields in place; a layer of another kind gets no options.
TEST_F(PluginLayersTest, OptionsResizeAndLocksReachTheLayersPlugin) {
    Picture::cruiser_plugin* lens = Lens(10, 0, 0);
    Picture::layer* plain = Picture::make_picture_scrap(4, 4, 0xFF000000u, false);
    append_cruiser(&Picture::canvas::GetCanvasMainBuffer()->children, plain);
    AI_code_module* module = find_PCP_for_floater(0)->module;
    lens_calls.clear();
    pf_options(plain);
    EXPECT_TRUE(lens_calls.empty());
    pf_options(lens);
    // Four different numbers, two of them negative, so that swapped fields would show. They arrive
    // as top 1, left -2, bottom 3, right -4.
    EXPECT_EQ(pf_resize(lens, 1, -2, 3, -4), 1);
    pf_lock(lens);
    // Read between the two calls because the lens itself may already hold the module loaded; only
    // the step of one is checked.
    const int locked = module->lock_count;
    pf_unlock(lens);
    EXPECT_EQ(module->lock_count, locked - 1);
    const std::vector<std::string> sent{kXqzFloaterOptionsSelector, kXqzFloaterResizeSelector, kXqzLockSelector,
                                        kXqzUnlockSelector};
    ASSERT_EQ(lens_calls.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(lens_calls[i].selector, sent[i]);
        EXPECT_EQ(lens_calls[i].layer, lens);
    }
    EXPECT_TRUE(same_rect(lens_calls[1].area, Rect{1, -2, 3, -4}));

    // A layer that stops being a lens gives its count and its hold back.
    EXPECT_EQ(module->layer_count, 1);
    // The layer stays in the canvas and is not deleted; only its part as a lens ends.
    forget_plugin_layer(lens);
    EXPECT_EQ(lens_count(), 0);
    EXPECT_EQ(module->layer_count, 0);
}

// A render the plug-in fails leaves the layer as it was before the call.
TEST_F(PluginLayersTest, AFailedRenderKeepsTheLastGoodPixels) {
    Picture::cruiser_plugin* lens = Lens(8, 0, 0);
    Picture::picture_database::new_database(lens->pixel_db, lens, 8, 8, 0xFF112233u, RIP::tile_data_pixels, true, 0, 0);
    Rect whole{0, 0, 8, 8};
    render_fails = true;
    // The plug-in overwrites the corner pixel and then returns an error, so the old colour can
    // only be there if the host put the pixels back.
    pf_render(lens, &whole);
    render_fails = false;
    ASSERT_EQ(lens_calls.size(), 1u);
    EXPECT_EQ(PixelAt(lens, 0, 0), 0xFF112233u);
}

// The screen part of marking a change: the grown area with 4 pixels more on
// every side, 54 for a layer with a layer mask; nothing without asking.
TEST_F(PluginLayersTest, TheInvalidatedScreenAreaHasAMarginOfFourOrFiftyFourWithAMask) {
    // Stands in for the windows and records the last rectangle as left, top, width, height, unlike
    // the top, left, bottom, right of a Rect. The address of marker serves as a window, an edit
    // area and a mask that are tested for presence but not read.
    struct Windows : Picture::IDocumentWindows {
        int marker = 0;
        std::vector<int> got;
        Zantiq::Orvella::Document::EditArea* GetEditArea(Zantiq::Orvella::Document::DocWindow*) override {
            return reinterpret_cast<Zantiq::Orvella::Document::EditArea*>(&marker);
        }
        void invalidate(Zantiq::Orvella::Document::EditArea*, int l, int t, int w, int h) override {
            got = {l, t, w, h};
        }
    } windows;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    Picture::cruiser_plugin* lens = Lens(20, 0, 0);
    // set returns the object registered before, which is put back at the end because windows is a
    // local of this test.
    Picture::IDocumentWindows* before = Registered<Picture::IDocumentWindows>::set(&windows);
    c->window = reinterpret_cast<Zantiq::Orvella::Document::DocWindow*>(&windows.marker);
    // Ten high and twenty wide. With 4 more on each side it is {6, 6, 24, 34}, 28 by 18; with 54
    // it is {-44, -44, 74, 84}, 128 by 118.
    const Rect change{10, 10, 20, 30};
    struct Case {
        bool window, mask;
        std::vector<int> invalidated;
        Rect out;
    } cases[] = {{true, false, {6, 6, 28, 18}, {6, 6, 24, 34}},
                 {true, true, {-44, -44, 128, 118}, {-44, -44, 74, 84}},
                 {false, false, {}, {0, 0, 0, 0}}};
    for (const Case& k : cases) {
        windows.got.clear();
        lens->mask = k.mask ? reinterpret_cast<layer_mask*>(&windows.marker) : nullptr;
        // Starts as ones so that the case without a window shows that out is set to zeros, not
        // left alone.
        Rect out{1, 1, 1, 1};
        // Here the fourth argument asks for the screen part, while in the four-argument calls
        // above it is the include-layer flag.
        inval_back(c, lens, &change, k.window, false, &out);
        EXPECT_EQ(windows.got, k.invalidated);
        EXPECT_TRUE(same_rect(out, k.out)) << out.top << "," << out.left << "," << out.bottom << "," << out.right;
    }
    // The mask and window pointers do not lead to real objects, so both are cleared before the
    // layer and canvas are torn down.
    lens->mask = nullptr;
    c->window = nullptr;
    Registered<Picture::IDocumentWindows>::set(before);
}

} // namespace
