// The metal (dodovi varud) layer's dialog in the started program: open
// beside the document for a new layer and from Layers > Options, its
// circle, brush, select and move tools dragged on the document, Clear,
// Delete, Rain and the size slider; OK one undo step that undo takes back,
// Cancel putting the block, the field and the pixels back.
#include "app/metaball_dialog.h"
#include "document/doc_event.h"
#include "document/pointer_entry.h"
#include "effects/semi_modal_dialog.h"
#include "platform/classic/memory.h"
#include "plugins/builtin/metaball_field.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_layers.h"
#include "picture/layers_neighbour.h"
#include "answering_dialogs.h"
#include "program_reference_layers_fixture.h"
#include "semi_modal_answers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_reference_layers_test {
namespace metal_tools {

namespace App = Zantiq::Orvella::App;
namespace Doc = Zantiq::Orvella::Document;
namespace Fx = Zantiq::Orvella::Effects;

std::vector<uint8_t> BlockOf(Picture::cruiser_plugin* l) {
    if (l == nullptr || l->plugin_data == nullptr) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(*l->plugin_data);
    return {bytes, bytes + GetHandleSize(l->plugin_data)};
}

// The metaballs a stored block holds: centre, radius, selected.
struct Ball {
    float x, y, radius;
    bool selected;
};
std::vector<Ball> BallsOf(const std::vector<uint8_t>& block) {
    std::vector<Ball> out;
    if (metaball_block_fault(block.data(), block.size()) != nullptr) return out;
    for (int32_t i = 0; i < metaball_block_count(block.data()); ++i) {
        Metaball b{};
        metaball_read_record(block.data(), i, &b);
        out.push_back({b.center_x, b.center_y, b.radius, b.selected != 0});
    }
    return out;
}

// A drag on the document through the open dialog.
void Drag(const std::vector<std::pair<int, int>>& points, uint32_t modifiers = 0) {
    Doc::ISemiModalPointer& pointer = Doc::SemiModalPointer::get();
    Doc::DocEvent event;
    event.modifiers = modifiers;
    event.picturePoint = {points.front().first, points.front().second};
    EXPECT_TRUE(pointer.mouseDown(event));
    for (size_t i = 1; i < points.size(); ++i) {
        event.picturePoint = {points[i].first, points[i].second};
        EXPECT_TRUE(pointer.mouseMove(event));
    }
    EXPECT_TRUE(pointer.mouseUp(event));
}

void Fire(const char* name) {
    Zantiq::Orvella::DataBinding::IEventResponder* responder = _AppServices()->findEvent(name);
    ASSERT_NE(responder, nullptr) << name;
    app_test::PressAnswer(responder);
}

// The tool radio's values.
constexpr short kBrush = 1, kEraser = 2, kCircle = 3, kSelect = 4, kMove = 5;
void Tool(short radio) { app_test::RegisteredSource<short>(App::kMetalToolName)->setValue(radio, nullptr); }

App::MetalLayerDialog* OpenDialog() {
    using Shell = Zantiq::Orvella::Effects::SemiModalFloaterBasedPluginDialog<App::MetalLayerDialog>;
    auto* shell = dynamic_cast<Shell*>(Zantiq::Orvella::Effects::SemiModalDialog::current());
    return shell != nullptr ? &shell->getPluginDialog() : nullptr;
}

} // namespace metal_tools

TEST_F(ProgramReferenceLayers, TheMetalLayerToolsDrawMetaballsOnTheDocumentAndOkIsOneUndoStep) {
    using namespace metal_tools;
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, false);
    app_test::SemiModalAnswers answers;
    auto* before = Fx::SemiModalHost::set(&answers);
    auto press = [&](bool ok) {
        ASSERT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
        app_test::PressAnswer(ok ? answers.last->ok : answers.last->cancel);
        ASSERT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    };
    auto size = [] { return app_test::RegisteredSource<float>(App::kMetalSizeName); };
    const int steps = Steps();

    // A new layer opens its dialog; Clear leaves no metal.
    ASSERT_EQ(Command("Plugins|Rorora_Revaz"), "");
    auto* metal = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(metal, nullptr);
    ASSERT_NE(OpenDialog(), nullptr);
    ASSERT_GE(metal->width, 240);
    ASSERT_GE(metal->height, 160);
    const std::vector<uint8_t> made = BlockOf(metal);
    Fire(App::kMetalClearName);
    const std::vector<uint32_t> clear(Read(metal).size(), kClear);
    EXPECT_EQ(Read(metal), clear);

    // The circle: a press alone makes nothing; a drag shows its circle over
    // the document and makes one selected metaball of the dragged radius.
    Tool(kCircle);
    Drag({{60, 60}});
    EXPECT_EQ(Read(metal), clear) << "a click makes no metaball";
    Doc::ISemiModalPointer& pointer = Doc::SemiModalPointer::get();
    Doc::DocEvent event;
    event.picturePoint = {60, 60};
    ASSERT_TRUE(pointer.mouseDown(event));
    event.picturePoint = {80, 60};
    ASSERT_TRUE(pointer.mouseMove(event));
    EXPECT_EQ(OpenDialog()->overlayShape(), 1) << "the circle is drawn while dragged";
    ASSERT_TRUE(pointer.mouseUp(event));
    EXPECT_EQ(OpenDialog()->overlayShape(), 0);
    EXPECT_EQ(At(metal, 60, 60) >> 24, 0u) << "opaque metal at the centre";
    EXPECT_EQ(At(metal, 60, 85), kClear) << "nothing past the radius";
    EXPECT_FLOAT_EQ(size()->getValue(), 20.0f) << "the size shows the selected metaball";
    app_test::RegisteredSource<short>(App::kMetalTypeName)->setValue(short(2), nullptr);
    EXPECT_EQ(BlockOf(metal), made) << "the map applies on OK";
    app_test::RegisteredSource<float>(App::kMetalReliefName)->setValue(500.0f, nullptr); // outside -100..100
    EXPECT_EQ(BlockOf(metal), made) << "the layer's block until OK";
    ASSERT_NO_FATAL_FAILURE(press(true));
    EXPECT_EQ(Steps(), steps + 1) << "the making is the one step";
    std::vector<Ball> balls = BallsOf(BlockOf(metal));
    ASSERT_EQ(balls.size(), 1u);
    MetaballSettings stored = metaball_initial_settings();
    metaball_read_settings(BlockOf(metal).data(), BlockOf(metal).size(), &stored);
    EXPECT_EQ(stored.metal_type, 3) << "the map list's third item";
    EXPECT_EQ(stored.global_scale, 65536) << "a relief outside its range is not taken";
    EXPECT_FLOAT_EQ(balls[0].x, 60.0f);
    EXPECT_FLOAT_EQ(balls[0].radius, 20.0f);
    const std::vector<uint8_t> one = BlockOf(metal);
    const std::vector<uint32_t> circle = Read(metal);
    Picture::picture* base = Zantiq::Orvella::Plugins::Host::floater_base_picture(metal);
    ASSERT_NE(base, nullptr);
    const std::vector<uint32_t> field = Read(base);

    // Options: a brush trail, then a rectangle selecting it and Delete;
    // out-of-range sizes are not taken; Cancel puts everything back.
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    ASSERT_NE(OpenDialog(), nullptr);
    EXPECT_EQ(app_test::RegisteredSource<short>(App::kMetalTypeName)->getValue(), 2) << "the stored map shown";
    EXPECT_EQ(app_test::RegisteredSource<short>(App::kMetalToolName)->getValue(), kCircle) << "the stored tool";
    app_test::RegisteredSource<float>(App::kMetalSpacingName)->setValue(0.5f, nullptr);
    size()->setValue(6.0f, nullptr);
    size()->setValue(5000.0f, nullptr);
    Tool(kBrush);
    Drag({{30, 130}, {80, 130}, {130, 130}, {200, 130}});
    EXPECT_EQ(At(metal, 100, 130) >> 24, 0u) << "the trail";
    EXPECT_EQ(At(metal, 100, 150), kClear);
    Tool(kSelect);
    Drag({{20, 110}, {120, 140}, {220, 150}});
    EXPECT_EQ(OpenDialog()->overlayShape(), 0);
    Fire(App::kMetalDeleteName);
    EXPECT_EQ(At(metal, 100, 130), kClear) << "the selected trail deleted";
    EXPECT_EQ(At(metal, 60, 60) >> 24, 0u) << "the circle outside the rectangle stays";
    Tool(kEraser);
    Drag({{20, 40}, {40, 40}});
    ASSERT_NO_FATAL_FAILURE(press(false));
    EXPECT_EQ(BlockOf(metal), one);
    EXPECT_EQ(Read(metal), circle);
    EXPECT_EQ(Read(base), field);
    EXPECT_EQ(Steps(), steps + 1) << "Cancel leaves no step";

    // Options: select the circle, halve it with the size slider, move it
    // by a drag; OK is one step and undo gives the circle back.
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    Tool(kSelect);
    Drag({{40, 40}, {70, 70}, {90, 90}});
    EXPECT_FLOAT_EQ(size()->getValue(), 20.0f);
    size()->setValue(10.0f, nullptr);
    EXPECT_EQ(At(metal, 60, 75), kClear) << "scaled to half its radius";
    Tool(kMove);
    std::vector<std::pair<int, int>> path;
    for (int x = 60; x <= 180; x += 10) path.push_back({x, 60});
    Drag(path);
    EXPECT_EQ(At(metal, 60, 60), kClear) << "moved away";
    EXPECT_EQ(At(metal, 180, 60) >> 24, 0u) << "to where the drag ended";
    ASSERT_NO_FATAL_FAILURE(press(true));
    EXPECT_EQ(Steps(), steps + 2) << "OK is one step";
    balls = BallsOf(BlockOf(metal));
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_FLOAT_EQ(balls[0].x, 180.0f);
    EXPECT_FLOAT_EQ(balls[0].radius, 10.0f);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(BlockOf(metal), one) << "undo gives the metaballs back";
    EXPECT_EQ(Read(metal), circle);
    EXPECT_EQ(Read(base), field);
    ASSERT_EQ(Command("MenuEdit|Redo"), "");
    EXPECT_EQ(BallsOf(BlockOf(metal)).size(), 1u);

    // Rain: the same presses rain alike, with no clock; Option-free drops
    // are not selected.
    std::vector<uint32_t> rained[2];
    for (auto& rain : rained) {
        ASSERT_EQ(Command("MenuLayers|Options"), "");
        Fire(App::kMetalClearName);
        Fire(App::kMetalRainName);
        rain = Read(metal);
        EXPECT_NE(rain, clear);
        ASSERT_NO_FATAL_FAILURE(press(false));
    }
    EXPECT_EQ(rained[0], rained[1]);

    Fx::SemiModalHost::set(before);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_reference_layers_test
