// Apply Surface Texture in the started program: both script lines give the
// document relief in one undo step and the same pixels every run; Effects >
// Surface Control > Apply Surface Texture opens its semi-modal dialog, which
// previews every change on the document, edits the lights on its sphere
// (picked, added, dragged and deleted), follows the current colour, resets
// to the lights and colour of its opening, cancels to the document exactly
// as it was and applies one step whose recorded line replays to the same
// pixels (with the amount its slider shows), keeping its values for the next
// opening.
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/edit_area.h"
#include "effects/dialog_memory.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "effects/semi_modal_effects_dialog.h"
#include "effects/surface/apply_surface_texture_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/binding/data_binding_events.h"
#include "platform/image/image_buffer.h"
#include "platform/ui/mouse_event_arguments.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"
#include "tools/dropper_tool.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_surface_texture_test {

using Pixels = std::vector<uint32_t>;
namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
namespace Fx = Zantiq::Orvella::Effects;
using Dialog = Fx::ApplySurfaceTextureDialog;

// Each test starts the program anew: a running program would keep
// the dialog's kept lights from the test before.
class ProgramSurfaceTexture : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Fx::SemiModalHost::set(&host);
        Fx::DialogMemoryOfProgram().surfaceTextureDialog.get().selectedUsing = 0;
        area = new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Fx::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    void Speckle() {
        std::mt19937 random(12);
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (uint32_t& p : row) p = uint32_t(random()) & 0x00FFFFFFu;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }

    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    static DB::ListDataSource<short>* Using() {
        return dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(std::string(Dialog::kUsingName), false));
    }
    // The open dialog, as the semi-modal host holds it.
    static Dialog* Open() {
        auto* host = dynamic_cast<Fx::SemiModalEffectsDialog<Dialog>*>(Orvella::Effects::SemiModalDialog::current());
        return host != nullptr ? &host->hosted() : nullptr;
    }
    static const emap_impasto& Lights() { return Open()->arguments().lighting; }
    static void Fire(const char* name, const DB::IEventArguments* arguments) {
        DB::Event fired;
        ASSERT_TRUE(DB::EventResponderRegistry::instance()->bind(name, &fired)) << name;
        fired.fireEvent(nullptr, arguments);
    }
    static void Click(int x, int y) {
        const Orvella::Framework::MouseEventArguments at(x, y);
        Fire(Dialog::kSphereDownEvent, &at);
    }
    static void Drag(int x, int y) {
        const Orvella::Framework::MouseEventArguments at(x, y);
        Fire(Dialog::kSphereDragEvent, &at);
    }
    static void Key(int code) { Orvella::Effects::SemiModalDialog::current()->onSemiModalKeyDownOnDialog(code); }
    static uint32_t CurrentColour() { return Orvella::Tools::DropperColors::get().ActiveColorValue() & 0xFFFFFFu; }
    // The current colour changed, and the open dialog told as the window's
    // colour palette tells it.
    static void SetCurrentColour(uint32_t rgb) {
        Orvella::Tools::DropperColors::get().SetRGB(rgb, 0);
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onColorSelectChanged();
    }
    static Pixels Sphere() {
        auto* source = Source<Orvella::Platform::ImageBuffer*>(Dialog::kSphereName);
        if (source == nullptr || source->getValue() == nullptr || source->getValue()->pixels == nullptr) return {};
        const Orvella::Platform::ImageBuffer& b = *source->getValue();
        return Pixels(b.pixels, b.pixels + b.width * b.height);
    }
    // The pixels a played line gives, taken back afterwards.
    Pixels Played(const std::string& line) {
        EXPECT_EQ(Play(line), "") << line;
        const Pixels out = Read(doc);
        EXPECT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        return out;
    }
    // Opens the dialog from its menu item, runs `work` while it is open and
    // presses OK or Cancel; the lines recorded meanwhile.
    std::string Session(const std::function<void()>& work, bool ok) {
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Apply_Surface_Tex"}), "");
        if (Open() == nullptr) {
            ADD_FAILURE() << "the menu item opens the dialog beside the document";
            return channel.text();
        }
        EXPECT_EQ(host.asked.back(), Fx::kApplySurfaceTextureLayout);
        work();
        if (host.last != nullptr) app_test::PressAnswer(ok ? host.last->ok : host.last->cancel);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
        return channel.text();
    }

    app_test::SemiModalAnswers host;
    Fx::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
};

TEST_F(ProgramSurfaceTexture, BothLinesChangeTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("ApplySurfaceTexture"), nullptr) << "registered by the started program";
    Speckle();
    const Pixels before = Read(doc);
    int steps = Steps();

    const std::string lines[] = {
        "new_apply_surface_texture using 3 amount 120 picture 3000 shine 2000 zscale 0 exposure 1.1 nlights 2 "
        "refl 0 soften 2.5 inv 1\n"
        "light brightness 0.9 conc 12 dir_x -0.5 dir_y 0.5 dir_z 0.707 red 1 green 0.8 blue 0.6\n"
        "light brightness 0.4 conc 30 dir_x 0.6 dir_y -0.2 dir_z 0.775 red 0.5 green 0.5 blue 1\n"
        "end_apply_surface_texture\n",
        "apply_surface_texture amount 80 light_direction 5 using 3 shiny\n",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        steps = Steps();
        ASSERT_EQ(Play("surface.txt", line), "");
        const Pixels first = Read(doc);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_NE(first, before);
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Read(doc), before);
        ASSERT_EQ(Play("surface.txt", line), "");
        EXPECT_EQ(Read(doc), first) << "the same pixels every run";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    }

    // Twenty-one lights are more than the environment holds: the line is
    // held to twenty and twenty light lines must follow, so one light short
    // of that refuses the script and nothing changes.
    std::string many = "new_apply_surface_texture using 3 amount 100 picture 4096 shine 1434 zscale 0 exposure 1 "
                       "nlights 21 refl 0 soften 0 inv 0\n";
    for (int i = 0; i < 19; ++i) many += "light brightness 0.1 conc 5 dir_x 0 dir_y 0.5 dir_z 0.8 red 1 green 1 blue 1\n";
    many += "end_apply_surface_texture\n";
    steps = Steps();
    EXPECT_NE(Play("surface.txt", many), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

// The paper's grain lies at the document's origin whatever was painted
// before in another document: the picture the brush drew into last, a layer
// there whose origin lies 50 pixels beyond the document's corner, moves the
// texture of the next document no more than a program started afresh (as
// the recording's replay is) lays it.
TEST_F(ProgramSurfaceTexture, ThePaperLiesAtTheDocumentsOriginAfterAStrokeOnALayerOfAnotherDocument) {
    const std::string newDocument = "new width 300 height 200 resolution 72.00000 width_unit 1 height_unit 1 "
                                    "resolution_unit 1 paper_color red 255 green 255 blue 255\n";
    const std::string paperTexture =
        "new_apply_surface_texture using 1 amount 100 picture 4096 shine 1434 zscale 0 exposure 1 nlights 1 "
        "refl 0 soften 0 inv 0\n"
        "light brightness 1 conc 4 dir_x -0.543 dir_y 0.543 dir_z 0.64 red 1 green 1 blue 1\n"
        "end_apply_surface_texture\n";
    ASSERT_EQ(Play(newDocument), "");
    doc = Picture::canvas::GetCanvasMainBuffer();
    const Pixels afresh = Played(paperTexture);
    ASSERT_NE(afresh, Pixels(afresh.size(), afresh.front()));

    ASSERT_EQ(Play(newDocument), "");
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    std::string stroke = "variant \"Orvella Brushes\" \"Impasto\" \"Thick Impasto\"\nstroke_start\n";
    for (int i = 0; i < 20; ++i)
        stroke += "pnt x " + std::to_string(40 + 10 * i) + ".0 y " + std::to_string(60 + 4 * i) + ".0 time " +
                  std::to_string(100 + i) + " prs 1.0\n";
    ASSERT_EQ(Play("stroke.txt", stroke + "stroke_end\n"), "");
    ASSERT_EQ(Play(newDocument), "");
    doc = Picture::canvas::GetCanvasMainBuffer();
    EXPECT_EQ(Played(paperTexture), afresh);
}

TEST_F(ProgramSurfaceTexture, TheDialogPreviewsEditsLightsOnItsSphereAndAppliesWhatItsLineReplays) {
    Speckle();
    const Pixels before = Read(doc);
    const int steps = Steps();
    Pixels opening, moved, applied;
    const std::string recorded = Session(
        [&] {
            ASSERT_NE(Using(), nullptr);
            EXPECT_EQ(Using()->getSelectedIndex(), 0u) << "the paper at the first opening";
            EXPECT_EQ(Using()->count(), 4u) << "a single channel entry adds no separator and no channel";
            EXPECT_TRUE(Source<bool>(Dialog::kPaperSelectorShownName)->getValue());
            EXPECT_FALSE(Source<bool>(Dialog::kPatternSelectorShownName)->getValue());
            EXPECT_EQ(Source<float>(Dialog::kExposureName)->getValue(), 1.4142135f)
                << "whatever exposure the lighting holds";
            EXPECT_EQ(Source<float>(Dialog::kLightCountName)->getValue(), 1.0f);
            EXPECT_NE(Sphere(), Pixels(size_t(200) * 200, 0u)) << "the sphere is drawn and published";
            opening = Read(doc);
            EXPECT_NE(opening, before) << "the opening previews on the document";

            // The image's luminance: the paper selector hides.
            ASSERT_TRUE(Using()->setSelectedIndex(2));
            EXPECT_EQ(Open()->arguments().usingCode, 3);
            EXPECT_FALSE(Source<bool>(Dialog::kPaperSelectorShownName)->getValue());
            EXPECT_FALSE(Source<bool>(Dialog::kPatternSelectorShownName)->getValue());
            const Pixels image = Read(doc);
            EXPECT_NE(image, opening);

            // A click away from the light adds one there, white and current;
            // the light count follows and the document shows it.
            const Pixels sphere = Sphere();
            Click(150, 60);
            EXPECT_EQ(Lights().num_illuminants, 2);
            EXPECT_EQ(Lights().curr_illuminant, 1);
            EXPECT_EQ(Source<float>(Dialog::kLightCountName)->getValue(), 2.0f);
            EXPECT_EQ(Lights().get_curr_illuminant_color(), 0xFFFFFFu);
            EXPECT_EQ(Source<float>(Dialog::kBrightnessName)->getValue(), 1.2f);
            EXPECT_EQ(Source<float>(Dialog::kConcentrationName)->getValue(), 4.0f);
            EXPECT_NE(Sphere(), sphere) << "the new light's marker shows";
            EXPECT_NE(Read(doc), image);
            // Dragging turns it.
            const float dirX = Lights().illuminants[1].direction[0];
            Drag(60, 140);
            EXPECT_NE(Lights().illuminants[1].direction[0], dirX);
            Source<float>(Dialog::kAmountName)->setValue(1.5f, nullptr);
            EXPECT_EQ(Lights().amount, 150);
            Source<float>(Dialog::kSoftnessName)->setValue(3.0f, nullptr);
            EXPECT_EQ(Open()->arguments().softness, 3 * 65536);
            moved = Read(doc);
        },
        true);
    applied = Read(doc);
    EXPECT_EQ(Steps(), steps + 1) << "OK is one undo step";
    EXPECT_NE(applied, before);
    EXPECT_NE(recorded.find("new_apply_surface_texture using 3 amount 150"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    EXPECT_EQ(Played(recorded), applied) << "the recorded line replays to the applied pixels\n" << recorded;
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // The row of the OK and the kept values come back; the lights start afresh.
    (void)Session(
        [&] {
            EXPECT_EQ(Using()->getSelectedIndex(), 2u);
            EXPECT_EQ(Source<float>(Dialog::kAmountName)->getValue(), 1.5f);
            EXPECT_EQ(Source<float>(Dialog::kSoftnessName)->getValue(), 3.0f);
            EXPECT_EQ(Lights().num_illuminants, 1);
            EXPECT_EQ(Open()->arguments().softness, 3 * 65536);
        },
        false);
    EXPECT_EQ(Read(doc), before);
}

// The amount the slider shows is the amount applied and recorded: the
// window's slider hands its source hundredths (0.48 as the float
// 0.4799999892), each of which means its own whole amount, so the line a
// window writes replays as strongly as the window painted.
TEST_F(ProgramSurfaceTexture, TheAmountTheSliderShowsIsTheOneAppliedAndRecorded) {
    Speckle();
    Pixels applied;
    const std::string recorded = Session(
        [&] {
            for (int shown = 0; shown <= 200; ++shown) {
                Source<float>(Dialog::kAmountName)->setValue(float(double(shown) / 100.0), nullptr);
                ASSERT_EQ(Lights().amount, shown) << "shown as " << shown / 100.0;
            }
            Source<float>(Dialog::kAmountName)->setValue(float(48 / 100.0), nullptr);
        },
        true);
    applied = Read(doc);
    EXPECT_NE(recorded.find("new_apply_surface_texture using 1 amount 48 "), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Played(recorded), applied) << recorded;
}

TEST_F(ProgramSurfaceTexture, ClicksPickOrAddLightsUpToTheMostAndForwardDeleteRemovesTheCurrentOne) {
    Speckle();
    (void)Session(
        [&] {
            // Three lights, then the first picked by a click on its marker.
            Click(150, 60);
            Click(60, 150);
            ASSERT_EQ(Lights().num_illuminants, 3);
            const Picture::illuminant third = Lights().illuminants[2];
            const Point first = Lights().illum_preview[0].position;
            Click(first.h + 4, first.v - 4);
            EXPECT_EQ(Lights().num_illuminants, 3) << "a click on a marker adds nothing";
            EXPECT_EQ(Lights().curr_illuminant, 0);
            Key(Dialog::kRemoveLightKey);
            ASSERT_EQ(Lights().num_illuminants, 2);
            EXPECT_EQ(Lights().curr_illuminant, 1) << "the former third light is current";
            EXPECT_EQ(Lights().illuminants[1].direction[0], third.direction[0]);
            EXPECT_EQ(Source<float>(Dialog::kLightCountName)->getValue(), 2.0f);
            Key('a');
            EXPECT_EQ(Lights().num_illuminants, 2) << "other keys do nothing";
            Key(Dialog::kRemoveLightKey);
            Key(Dialog::kRemoveLightKey);
            EXPECT_EQ(Lights().num_illuminants, 1) << "the last light stays";

            // Clicks on empty places add lights until the most the lighting takes.
            const int most = Lights().max_illuminants;
            for (int i = 0; i < most + 3; ++i) Click(40 + (i % 6) * 24, 40 + (i / 6) * 24);
            EXPECT_EQ(Lights().num_illuminants, most);

            // Eight fixed directions: the count cannot be set and a click away
            // from them changes nothing.
            Source<bool>(Dialog::kSimpleDirectionName)->setValue(true, nullptr);
            EXPECT_FALSE(Source<bool>(Dialog::kLightCountEnabledName)->getValue());
            EXPECT_EQ(Lights().num_illuminants, 1);
            const Picture::illuminant one = Lights().illuminants[0];
            Click(100, 100);
            EXPECT_EQ(Lights().num_illuminants, 1);
            EXPECT_EQ(Lights().illuminants[0].direction[0], one.direction[0]);
        },
        false);
}

TEST_F(ProgramSurfaceTexture, TheLightFollowsTheColourResetAndCancelPutBackTheOpeningsLightsAndColour) {
    Speckle();
    const Pixels before = Read(doc);
    const int steps = Steps();
    SetCurrentColour(0x00FF00u);
    Pixels opening;
    const std::string recorded = Session(
        [&] {
            opening = Read(doc);
            SetCurrentColour(0x0000FFu);
            EXPECT_EQ(Lights().get_curr_illuminant_color(), 0x0000FFu) << "the current light takes the colour";
            EXPECT_NE(Read(doc), opening);
            Click(150, 60);
            EXPECT_EQ(CurrentColour(), 0xFFFFFFu) << "the new light's white becomes the current colour";
            Source<float>(Dialog::kAmountName)->setValue(0.5f, nullptr);

            auto* reset = DB::EventResponderRegistry::instance()->find("onResetEffect");
            ASSERT_NE(reset, nullptr);
            reset->onEvent(nullptr, nullptr, nullptr);
            EXPECT_EQ(Lights().num_illuminants, 1) << "the lights of the opening";
            EXPECT_EQ(Lights().amount, 100);
            EXPECT_EQ(CurrentColour(), 0x00FF00u) << "the colour of the opening";
            EXPECT_EQ(Read(doc), opening);

            SetCurrentColour(0xFF0000u);
            EXPECT_EQ(Lights().get_curr_illuminant_color(), 0xFF0000u);
        },
        false);
    EXPECT_EQ(Read(doc), before) << "Cancel puts the picture back exactly";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");
    EXPECT_EQ(CurrentColour(), 0x00FF00u) << "Cancel puts the colour of the opening back";
}

TEST_F(ProgramSurfaceTexture, KeptValuesTheEffectWouldRefuseStartFromTheirDefaults) {
    Speckle();
    (void)Session(
        [&] {
            Source<float>(Dialog::kSoftnessName)->setValue(80.0f, nullptr);
            Source<float>(Dialog::kAmountName)->setValue(-1.0f, nullptr);
        },
        false);
    (void)Session(
        [&] {
            EXPECT_EQ(Source<float>(Dialog::kSoftnessName)->getValue(), 0.0f);
            EXPECT_EQ(Source<float>(Dialog::kAmountName)->getValue(), 1.0f);
            EXPECT_EQ(Open()->arguments().softness, 0);
        },
        false);

    // A kept row past the last (a channel of another document) selects
    // nothing: no source, no preview, and OK applies and records nothing.
    const Pixels before = Read(doc);
    const int steps = Steps();
    Fx::DialogMemoryOfProgram().surfaceTextureDialog.get().selectedUsing = 9;
    const std::string recorded = Session(
        [&] {
            EXPECT_EQ(Using()->getSelectedIndex(), DB::NoSelection);
            EXPECT_EQ(Open()->arguments().usingCode, 0);
            EXPECT_EQ(Read(doc), before);
        },
        true);
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");
}

} // namespace program_surface_texture_test
