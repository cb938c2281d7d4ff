// Woodcut in the started program: the "woodcut" line cuts the document in
// one undo step, the same every run, and a line out of range changes
// nothing; Effects > Surface Control > Woodcut opens its semi-modal dialog,
// which previews each change, cancels, applies one step whose recorded line
// replays to the same pixels, keeps its values for the next opening (those
// the effect would refuse put back), lists the fill colours for the current
// colour to replace, switches the colour source and resets.
#include "content/types/color_set_library.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/edit_area.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "effects/semi_modal_effects_dialog.h"
#include "effects/surface/woodcut_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "answering_dialogs.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"
#include "tools/dropper_tool.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_woodcut_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

class ProgramWoodcut : public app_test::DocumentProgramTest {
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
    // Dark on the left, a light orange on the right.
    void Halves() {
        Pixels row(size_t(doc->width), 0x00F0A060u);
        for (int x = 0; x < doc->width / 2; ++x) row[size_t(x)] = 0x00202040u;
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    // Red across, blue down: many colours and few edges.
    void Gradient() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = uint32_t(x * 255 / (doc->width - 1)) << 16 | 0x8000u |
                                 uint32_t(y * 255 / (doc->height - 1));
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    void Undo() { ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), ""); }
    // The pixels a played script gives, taken back afterwards.
    Pixels Played(const std::string& lines) {
        EXPECT_EQ(Play(lines), "") << lines;
        const Pixels out = Read(doc);
        Undo();
        return out;
    }
    static auto* Float(const char* name) { return app_test::RegisteredSource<float>(name); }
    static auto* Switch(const char* name) { return app_test::RegisteredSource<bool>(name); }
    static auto* ColourSource() {
        return app_test::RegisteredSource<std::wstring>(Orvella::Effects::WoodcutArguments::kColorOptionsName);
    }
    static DB::ListDataSource<short>* Colours() {
        return dynamic_cast<DB::ListDataSource<short>*>(DB::DataSourceRegistry::instance()->find(
            std::string(Orvella::Effects::WoodcutDialog::kColourListName), false));
    }
    static Orvella::Effects::WoodcutDialog* Dialog() {
        auto* open = dynamic_cast<Orvella::Effects::SemiModalEffectsDialog<Orvella::Effects::WoodcutDialog>*>(
            Orvella::Effects::SemiModalDialog::current());
        return open == nullptr ? nullptr : &open->hosted();
    }
    static uint32_t Current() { return Orvella::Tools::DropperColors::get().ActiveColorValue() & 0xFFFFFFu; }
    // The current colour changed, and the open dialog told as the window's
    // colour palette tells it.
    static void CurrentColour(uint32_t rgb) {
        Orvella::Tools::DropperColors::get().SetRGB(rgb, 0);
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onColorSelectChanged();
    }
    static void Reset() {
        auto* handler = DB::EventResponderRegistry::instance()->find("onResetEffect");
        ASSERT_NE(handler, nullptr);
        handler->onEvent(nullptr, nullptr, nullptr);
    }
    // The list's texts, in order.
    static std::vector<std::wstring> Entries() {
        std::vector<std::wstring> out;
        if (DB::ListDataSource<short>* list = Colours())
            for (unsigned long i = 0; i < list->count(); ++i) out.push_back(list->getValueAtIndex(i));
        return out;
    }
    // Opens the dialog, runs `work` while it is open and presses OK or
    // Cancel; the line recorded meanwhile.
    std::string Open(const std::function<void()>& work, bool ok) {
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Woodcut"}), "");
        EXPECT_NE(Dialog(), nullptr) << "the dialog stays open beside the document";
        if (Dialog() == nullptr || Colours() == nullptr || ColourSource() == nullptr ||
            Float("woodcut-heaviness") == nullptr || Switch("woodcut-output-color") == nullptr) {
            ADD_FAILURE() << "the dialog's sources are registered while it is open";
        } else {
            work();
        }
        if (host.last != nullptr) app_test::PressAnswer(ok ? host.last->ok : host.last->cancel);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
        return channel.text();
    }

    app_test::SemiModalAnswers host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
};

// Two colours, the dark one filled with blue and the light one with white.
std::string WoodcutLine(const char* blackEdge) {
    return std::string("woodcut black_edge ") + blackEdge +
           " erosion_time 2 erosion_edge 2 heaviness 0.5 color_source 2 n_colors 2 color_edge 3 "
           "output_black 1 output_color 1\n"
           "  match_color red 32 green 32 blue 64\n  match_color red 240 green 160 blue 96\n"
           "  fill_color red 0 green 0 blue 255\n  fill_color red 255 green 255 blue 255\n"
           "end_woodcut\n";
}

TEST_F(ProgramWoodcut, TheLineCutsTheDocumentInOneStepTheSameEveryRun) {
    auto* manager = Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("Woodcut"), nullptr) << "registered by the started program";
    Halves();
    const Pixels before = Read(doc);

    int steps = Steps();
    ASSERT_EQ(Play("woodcut.txt", WoodcutLine("20")), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    // Every pixel is a shade of the two fills under the grey cut: blue ones
    // have no red or green, white ones are grey.
    std::set<uint32_t> kinds;
    for (uint32_t p : first) {
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        ASSERT_TRUE((r == 0 && g == 0) || (r == g && g == b)) << std::hex << p;
        kinds.insert(r == 0 && g == 0 && b > 0 ? 1u : 2u);
    }
    EXPECT_EQ(kinds.size(), 2u) << "both fills are used";
    Undo();
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("woodcut.txt", WoodcutLine("20")), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    Undo();

    // A black edge below 1 is refused by the effect: nothing changes.
    steps = Steps();
    (void)Play("refused.txt", WoodcutLine("0.5"));
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramWoodcut, TheDialogPreviewsCancelsAppliesWhatReplaysAndKeepsItsValues) {
    Halves();
    const Pixels before = Read(doc);
    const int steps = Steps();
    Pixels opening, heavier;
    std::vector<std::wstring> listed;
    std::string recorded = Open(
        [&] {
            EXPECT_EQ(host.asked.back(), L"EffectsManager/FX Woodcut Dialog");
            EXPECT_EQ(Float("woodcut-heaviness")->getValue(), 0.5f);
            EXPECT_EQ(ColourSource()->getValue(), L"1");
            EXPECT_TRUE(Switch("enabled-ncolors-slider")->getValue()) << "the colours are computed";
            opening = Read(doc);
            EXPECT_NE(opening, before) << "the first preview";
            // The computed colours are listed, and the runs after keep them.
            listed = Entries();
            EXPECT_FALSE(listed.empty());
            EXPECT_LE(listed.size(), 16u);
            EXPECT_EQ(Dialog()->arguments().colorOptions, L"2");
            Float("woodcut-heaviness")->setValue(0.9f, nullptr);
            heavier = Read(doc);
            EXPECT_NE(heavier, opening) << "a slider move previews";
            EXPECT_EQ(Entries(), listed);
        },
        false);
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");

    // The heaviness of the last opening comes back; OK is one step whose
    // line replays to the same pixels.
    recorded = Open(
        [&] {
            EXPECT_EQ(Float("woodcut-heaviness")->getValue(), 0.9f);
            EXPECT_EQ(Read(doc), heavier);
            EXPECT_EQ(Entries(), listed);
        },
        true);
    const Pixels applied = Read(doc);
    EXPECT_EQ(applied, heavier);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_NE(recorded.find("woodcut"), std::string::npos);
    Undo();
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    EXPECT_EQ(Played(recorded), applied) << recorded;

    // Kept values the effect would refuse go back to their defaults at the
    // next opening.
    (void)Open(
        [&] {
            Float("woodcut-heaviness")->setValue(5.0f, nullptr);
            Float("woodcut-black-edge")->setValue(0.0f, nullptr);
            ColourSource()->setValue(L"7", nullptr);
        },
        false);
    (void)Open(
        [&] {
            EXPECT_EQ(Float("woodcut-heaviness")->getValue(), 0.5f);
            EXPECT_EQ(Float("woodcut-black-edge")->getValue(), 40.0f);
            EXPECT_EQ(ColourSource()->getValue(), L"1");
            EXPECT_EQ(Read(doc), opening);
        },
        false);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramWoodcut, APickedFillColourTakesTheCurrentColourAndReplays) {
    Gradient();
    const Pixels before = Read(doc);
    CurrentColour(0x123456u);
    Pixels opening, recoloured;
    std::string recorded = Open(
        [&] {
            opening = Read(doc);
            const Orvella::Effects::WoodcutArguments& a = Dialog()->arguments();
            const int count = int(Colours()->count());
            ASSERT_GE(count, 2);
            // A change of the current colour with nothing picked edits nothing.
            CurrentColour(0x00FF00u);
            EXPECT_EQ(Read(doc), opening);
            // Entry 1 takes entry 0's colour, then entry 1 is edited: the
            // entry picked changes, not the first of that colour.
            const uint32_t first = a.fillColors[0];
            ASSERT_TRUE(Colours()->setSelectedIndex(1));
            EXPECT_EQ(Dialog()->pickedEntry(), 1);
            EXPECT_EQ(Current(), a.fillColors[1]) << "picking makes the fill colour current";
            CurrentColour(first);
            EXPECT_EQ(a.fillColors[1], first);
            CurrentColour(0x0000FFu);
            EXPECT_EQ(a.fillColors[0], first);
            EXPECT_EQ(a.fillColors[1], 0x0000FFu);
            EXPECT_EQ(Colours()->getValueAtIndex(1), L"#0000FF");
            recoloured = Read(doc);
            EXPECT_NE(recoloured, opening) << "the edit previews";
            // The dialog's own colour button does the same.
            auto* button = app_test::RegisteredSource<unsigned int>("Woodcut-SelectedColor");
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getValue(), 0x0000FFu) << "the button follows the current colour";
            ASSERT_TRUE(Colours()->setSelectedIndex(0));
            button->setValue(0xFF0000u, nullptr);
            EXPECT_EQ(a.fillColors[0], 0xFF0000u);
            EXPECT_EQ(Current(), 0xFF0000u);
            EXPECT_NE(Read(doc), recoloured) << "the edit previews";
            recoloured = Read(doc);
        },
        true);
    EXPECT_EQ(Read(doc), recoloured);
    Undo();
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Played(recorded), recoloured) << "the line carries the edited fills";
}

TEST_F(ProgramWoodcut, TheColourSourceAndTheCountAndResetRecomputeTheColours) {
    Gradient();
    CurrentColour(0x336699u);
    (void)Open(
        [&] {
            const Orvella::Effects::WoodcutArguments& a = Dialog()->arguments();
            const Pixels opening = Read(doc);
            const std::vector<std::wstring> listed = Entries();
            auto* count = Float("woodcut-number-of-colors");
            auto* enabled = Switch("enabled-ncolors-slider");
            // Fewer computed colours: computed again and listed again.
            count->setValue(2.0f, nullptr);
            EXPECT_LE(Colours()->count(), 2u);
            EXPECT_GE(Colours()->count(), 1u);
            EXPECT_NE(Read(doc), opening);
            EXPECT_EQ(a.colorOptions, L"2");
            // The colour set: the count slider is off and moving it changes
            // nothing; back to computed colours, the count of the slider.
            ColourSource()->setValue(L"0", nullptr);
            EXPECT_FALSE(enabled->getValue());
            // The list holds the colours the run used: the set's.
            const Orvella::Content::ColorSetLibrary* set = Orvella::Content::ColorSetLibrary::Current();
            EXPECT_EQ(Colours()->count(), set == nullptr ? 0u : set->ItemCount());
            const Pixels fromSet = Read(doc);
            const float setCount = a.numberOfColors;
            count->setValue(7.0f, nullptr);
            EXPECT_EQ(Read(doc), fromSet) << "no preview";
            EXPECT_EQ(a.numberOfColors, setCount);
            // Another preview there and back takes the set's colours again.
            Float("woodcut-heaviness")->setValue(0.6f, nullptr);
            Float("woodcut-heaviness")->setValue(0.5f, nullptr);
            EXPECT_EQ(Read(doc), fromSet);
            ColourSource()->setValue(L"1", nullptr);
            EXPECT_TRUE(enabled->getValue());
            EXPECT_LE(a.numberOfColors, 7.0f);
            EXPECT_LE(Colours()->count(), 7u);
            // Colour output off disables the count; on again, the tables
            // kept are used.
            Switch("woodcut-output-color")->setValue(false, nullptr);
            EXPECT_FALSE(enabled->getValue());
            Switch("woodcut-output-color")->setValue(true, nullptr);
            EXPECT_TRUE(enabled->getValue());
            // Reset: a picked and edited colour, another heaviness, then
            // every value back, the colours computed again, the colour at
            // opening current again and the opening's preview.
            ASSERT_TRUE(Colours()->setSelectedIndex(0));
            CurrentColour(0xFF00FFu);
            Float("woodcut-heaviness")->setValue(0.1f, nullptr);
            Reset();
            EXPECT_EQ(count->getValue(), 16.0f);
            EXPECT_EQ(Float("woodcut-heaviness")->getValue(), 0.5f);
            EXPECT_EQ(ColourSource()->getValue(), L"1");
            EXPECT_TRUE(enabled->getValue());
            EXPECT_EQ(Entries(), listed);
            EXPECT_EQ(Dialog()->pickedEntry(), -1);
            EXPECT_EQ(Current(), 0x336699u);
            EXPECT_EQ(Read(doc), opening);
        },
        false);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_woodcut_test
