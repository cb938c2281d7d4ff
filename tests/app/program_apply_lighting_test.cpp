// Apply Lighting in the started program: the menu item opens the dialog,
// whose OK lights the document with the default lights and the
// "apply_lighting" line with its own, each in one undo step and the same
// every run; a line with a light line missing changes nothing. The dialog
// relights its own preview after every change, moves lights by drags on it,
// keeps the last good light list when a text does not read, and remembers
// its values.
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "document/edit_area.h"
#include "effects/surface/apply_lighting_effect.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/binding/data_binding_events.h"
#include "platform/image/image_buffer.h"
#include "platform/ui/mouse_event_arguments.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_apply_lighting_test {

using Pixels = std::vector<uint32_t>;
namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;

// Each test starts the program anew: a running program would keep
// the lights a test stores from the test before.
class ProgramApplyLighting : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Orvella::Effects::SemiModalHost::set(&host);
        area = new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Orvella::Effects::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    bool Open() {
        const size_t asked = host.asked.size();
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Apply_Lighting"}), "");
        if (host.asked.size() != asked + 1) return false;
        EXPECT_EQ(host.asked.back(), L"EffectsManager/FX Apply Lighting Dialog");
        return Orvella::Effects::SemiModalDialog::current() != nullptr;
    }
    static void Fire(const char* name, const DB::IEventArguments* arguments = nullptr) {
        DB::Event fired;
        ASSERT_TRUE(DB::EventResponderRegistry::instance()->bind(name, &fired)) << name;
        fired.fireEvent(nullptr, arguments);
    }
    // The published preview's pixels.
    static Pixels Preview() {
        auto* source = Source<Orvella::Platform::ImageBuffer*>("lightning-preview");
        EXPECT_NE(source, nullptr);
        if (source == nullptr || source->getValue() == nullptr || source->getValue()->pixels == nullptr) return {};
        const Orvella::Platform::ImageBuffer& b = *source->getValue();
        return Pixels(b.pixels, b.pixels + b.width * b.height);
    }
    void Press(DB::IEventResponder* button) {
        ASSERT_NE(button, nullptr);
        app_test::PressAnswer(button);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog closes";
    }
    // A picture with a gradient, so a light moved shows.
    void Gradient() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = 0x00808080u | uint32_t((x * 255) / std::max(1, doc->width - 1));
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    void Grey() {
        const Pixels row(size_t(doc->width), 0x00A0A0A0u);
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    uint32_t At(const Pixels& p, int x, int y) const { return p[size_t(y) * size_t(doc->width) + size_t(x)]; }

    app_test::SemiModalAnswers host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
};

TEST_F(ProgramApplyLighting, TheMenuItemsDialogAndTheLineLightTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("ApplyLighting"), nullptr) << "registered by the started program";
    Grey();
    const Pixels before = Read(doc);
    int steps = Steps();
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Open());
        EXPECT_EQ(Read(doc), before) << "the document is previewed only with the preview on";
        EXPECT_EQ(Source<float>("apply-lighting-exposure")->getValue(), 0.89f);
        EXPECT_EQ(Source<float>("apply-lighting-ambient")->getValue(), 0.56f);
        EXPECT_EQ(Source<std::string>("apply-lighting-fireflies-list")->getValue(),
                  Zantiq::Orvella::Effects::default_apply_lighting().lights.text())
            << "the default surface lighting's lights";
        const Pixels preview = Preview();
        ASSERT_EQ(doc->width, 640);
        ASSERT_EQ(doc->height, 480);
        ASSERT_EQ(preview.size(), size_t(400 * 300)) << "reduced to fit 400 x 300";
        EXPECT_TRUE(std::all_of(preview.begin(), preview.end(), [](uint32_t p) { return p >> 24 == 0xFFu; }));
        Press(host.last->ok);
        recorded = channel.text();
    }
    const Pixels menu = Read(doc);
    EXPECT_NE(menu, before);
    EXPECT_EQ(Steps(), steps + 1);
    // The middle is lit above the ambient light alone (0.89 x 0.56 of 160 = 80).
    EXPECT_GT(At(menu, doc->width / 2, doc->height / 2) & 0xFF, 80u);
    EXPECT_EQ(recorded.rfind("apply_lighting exposure", 0), 0u) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    // OK applied the first opening's lights exactly once.
    ASSERT_TRUE(Zantiq::Orvella::Effects::run_apply_lighting(Zantiq::Orvella::Effects::default_apply_lighting()));
    EXPECT_EQ(Read(doc), menu);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    // The printed line (two decimals a value) plays back.
    ASSERT_EQ(Play("dialog.txt", recorded), "");
    EXPECT_NE(Read(doc), before);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // A red light straight above the middle over no ambient light: the
    // middle turns red, the corners dark.
    const std::string line = "apply_lighting exposure 1.00 ambient red 0.00 green 0.00 blue 0.00 lights 1\n"
                             "  light x 0.50 y 0.50 dist 0.50 vx 0.00 vy 0.00 vz 1.00 spread 0.50 brightness 1.00 "
                             "color red 255 green 0 blue 0\nend_lighting\n";
    steps = Steps();
    ASSERT_EQ(Play("lighting.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    const uint32_t middle = At(first, doc->width / 2, doc->height / 2);
    EXPECT_NEAR(int((middle >> 16) & 0xFF), 0xA0, 6) << "about its colour once at the lit spot";
    EXPECT_EQ(middle & 0xFFFF, 0u);
    EXPECT_EQ(At(first, 0, 0) & 0xFFFFFF, 0u);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("lighting.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // Two lights counted, one given: the line does not read and nothing changes.
    steps = Steps();
    (void)Play("short.txt", "apply_lighting exposure 1 ambient red 0 green 0 blue 0 lights 2\n"
                            "  light x 0.5 y 0.5 dist 0.5 vx 0 vy 0 vz 1 spread 0.5 brightness 1 "
                            "color red 255 green 0 blue 0\nend_lighting\n");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

// One red light over no ambient light, at the middle, straight above it.
const char* const kRedLight = "0.5;0.5;0.5;0;0;1;0.5;1;16711680";

// A light list that does not read, or holds a light out of range, is told in
// the list's state line;
// the preview, the lights and what OK applies stay those of the last good
// list, and a good text after it is taken.
TEST_F(ProgramApplyLighting, ALightTextThatDoesNotReadIsToldAndTheLastGoodListStays) {
    Grey();
    const Pixels before = Read(doc);
    ASSERT_TRUE(Open());
    auto* lights = Source<std::string>("apply-lighting-fireflies-list");
    ASSERT_NE(lights, nullptr);
    Source<float>("apply-lighting-ambient")->setValue(0.0f, nullptr);
    Source<float>("apply-lighting-exposure")->setValue(1.0f, nullptr);
    lights->setValue(kRedLight, nullptr);
    const Pixels red = Preview();
    ASSERT_FALSE(red.empty());
    auto* state = Source<std::string>("apply-lighting-lights-state");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getValue(), "1 light");
    const char* const bad[] = {
        "0.5;0.5;0.5;0;0;1;0.5;1",            // eight numbers
        "0.5;0.5;0,5;0;0;1;0.5;1;16711680",   // a comma
        "0.5;0.5;0.5;0;0;1;0.5;7;16711680",   // brightness past 2
        "0.5;0.5;0.5;0;0;1;0.5;1;-1",         // no colour word
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        lights->setValue(text, nullptr);
        EXPECT_EQ(state->getValue().rfind("Not read: ", 0), 0u) << "the user is told";
        EXPECT_NE(state->getValue().find("; 1 light kept."), std::string::npos) << state->getValue();
        EXPECT_EQ(Preview(), red) << "the last good lights stay";
        EXPECT_EQ(lights->getValue(), text) << "what was typed stays to be mended";
    }
    EXPECT_TRUE(alerts.texts.empty()) << "typing is not interrupted";
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        Press(host.last->ok);
        recorded = channel.text();
    }
    EXPECT_NE(recorded.find("color red 255 green 0 blue 0"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("lights 2"), std::string::npos) << recorded;
    const uint32_t middle = At(Read(doc), doc->width / 2, doc->height / 2);
    EXPECT_NEAR(int((middle >> 16) & 0xFF), 0xA0, 6);
    EXPECT_EQ(middle & 0xFFFF, 0u);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
}

// A drag on the preview moves the picked light and relights the preview (the
// document only with the preview on); Cancel leaves nothing; the exposure
// comes back at the next opening, and Reset takes everything back; a
// remembered light text that does not read is told and kept.
TEST_F(ProgramApplyLighting, ADragMovesTheLightCancelLeavesNothingAndValuesAreRemembered) {
    Gradient();
    const Pixels before = Read(doc);
    const int steps = Steps();
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Open());
        auto* lights = Source<std::string>("apply-lighting-fireflies-list");
        lights->setValue(kRedLight, nullptr);
        const Pixels middle = Preview();
        // The 640 x 480 picture's preview is 400 x 300.
        const Orvella::Framework::MouseEventArguments far(50, 75);
        Fire("lightning-preview-onMouseDown", &far);
        const Pixels moved = Preview();
        EXPECT_NE(moved, middle) << "the light moved";
        EXPECT_NE(lights->getValue(), kRedLight);
        EXPECT_EQ(lights->getValue().rfind("0.125;0.25;", 0), 0u) << lights->getValue();
        const Orvella::Framework::MouseEventArguments back(200, 150);
        Fire("lightning-preview-onDrag", &back);
        EXPECT_EQ(Preview(), middle) << "dragged back";
        EXPECT_EQ(Read(doc), before);
        // The picked light's brightness control relights it.
        Source<float>("apply-lighting-brightness")->setValue(0.5f, nullptr);
        EXPECT_NE(Preview(), middle);
        Source<float>("apply-lighting-exposure")->setValue(1.5f, nullptr);
        // With the preview on the document shows the effect.
        Source<bool>("preview")->setValue(true, nullptr);
        EXPECT_NE(Read(doc), before);
        Press(host.last->cancel);
        EXPECT_EQ(channel.text(), "");
    }
    EXPECT_EQ(Read(doc), before) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Source<float>("apply-lighting-exposure")->getValue(), 1.5f) << "remembered";
    EXPECT_EQ(Source<float>("apply-lighting-brightness")->getValue(), 0.5f) << "remembered";
    Fire("onResetEffect");
    EXPECT_EQ(Source<float>("apply-lighting-exposure")->getValue(), 0.89f);
    EXPECT_EQ(Source<std::string>("apply-lighting-fireflies-list")->getValue(),
              Zantiq::Orvella::Effects::default_apply_lighting().lights.text());
    const Pixels reset = Preview();
    // A remembered text that does not read is told at the next opening and
    // kept to be mended; the first opening's lights are lit meanwhile.
    Source<std::string>("apply-lighting-fireflies-list")->setValue("0.5;0.5|x", nullptr);
    Press(host.last->cancel);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Source<std::string>("apply-lighting-fireflies-list")->getValue(), "0.5;0.5|x");
    EXPECT_EQ(Source<std::string>("apply-lighting-lights-state")->getValue().rfind("Not read: ", 0), 0u);
    EXPECT_EQ(Preview(), reset);
    Press(host.last->cancel);
    EXPECT_EQ(Read(doc), before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_apply_lighting_test
