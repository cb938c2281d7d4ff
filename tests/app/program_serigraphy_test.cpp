// Effects > Surface Control > Serigraphy in the started program, its
// semi-modal dialog answered as a user would: the record's first values, a
// click on the document picking both colours and the current colour, the
// preview, Create Layer making an ink layer, OK ending the layers' undo step
// (so undo takes them back and the next step is a step of its own), the
// questions on OK and before a second layer of a colour, Cancel taking every
// layer back in one undo, and the "spot_color" line making one layer.
#include "app/shell.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "effects/semi_modal_dialog.h"
#include "effects/serigraphy_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/binding/data_binding_events.h"
#include "platform/services/user_experience_facets.h"
#include "platform/ui/ui_geometry.h"
#include "program_fixture.h"
#include "resources/alerts.h"
#include "tools/dropper_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace program_serigraphy_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Dlg = Orvella::Effects::SerigraphyDialog;
using Pixels = std::vector<uint32_t>;

constexpr uint32_t kBlue = 0x0000FFu, kYellow = 0xFFFF00u;

class SerigraphyWindow final : public Orvella::Framework::IDialog {
public:
    int run() override { return 0; }
    void release() override { delete this; }
    bool isReady() override { return true; }
    bool openSemiModal(DB::IEventResponder* okResponder, DB::IEventResponder* cancelResponder) override {
        ok = okResponder;
        cancel = cancelResponder;
        return true;
    }
    DB::IEventResponder* ok = nullptr;
    DB::IEventResponder* cancel = nullptr;
};
class SerigraphyHost final : public Orvella::Effects::ISemiModalHost {
public:
    Orvella::Framework::IDialog* loadDialog(const std::wstring& name) override {
        asked.push_back(name);
        last = new SerigraphyWindow;
        return last;
    }
    SerigraphyWindow* last = nullptr;
    std::vector<std::wstring> asked;
};

// Answers the alerts in turn (then 1) and keeps their keys.
class AnsweringAlerts final : public Orvella::Framework::IAlertPresenter {
public:
    signed char showMessage(const std::wstring& text, int) override {
        shown.push_back(::w_to_utf8(text));
        return next();
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        shown.push_back(key);
        return next();
    }
    signed char next() {
        if (answers.empty()) return 1;
        const signed char a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<signed char> answers;
    std::vector<std::string> shown;
};

class ProgramSerigraphy : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Orvella::Document::new_file(40, 60, 72.0, 0, 0, 0xFFFFFFFFu, nullptr));
        ASSERT_NE(Orvella::Document::EditArea::GetCurrent(), nullptr);
        doc = canvas::GetCanvasMainBuffer();
        beforeHost = Orvella::Effects::SemiModalHost::set(&host);
        Orvella::Framework::AlertPresenterSlot::set(&answering);
        // The left half blue, the right half yellow.
        Pixels row(size_t(doc->width));
        for (int x = 0; x < doc->width; ++x) row[size_t(x)] = x < doc->width / 2 ? kBlue : kYellow;
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        original = Read(doc);
        Orvella::Tools::DropperColors::get().SetRGB(0xFF0000u, 0);
    }
    void TearDown() override {
        if (Orvella::SemiModalDialog* open = Orvella::SemiModalDialog::current()) open->onCancel();
        Orvella::Framework::AlertPresenterSlot::set(&alerts);
        Orvella::Effects::SemiModalHost::set(beforeHost);
        DocumentProgramTest::TearDown();
    }
    Dlg* Open() {
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Serigraphy"}), "");
        auto* open = dynamic_cast<Dlg*>(Orvella::SemiModalDialog::current());
        EXPECT_NE(open, nullptr) << "the menu item opens the dialog beside the document";
        return open;
    }
    static void Fire(const char* name) {
        DB::EventClick click;
        ASSERT_TRUE(DB::EventResponderRegistry::instance()->bind(name, &click)) << name;
        click.fireEvent(nullptr);
    }
    static void Press(DB::IEventResponder* button) {
        ASSERT_NE(button, nullptr);
        DB::EventClick click;
        click.registerForEvent(button);
        click.fireEvent(nullptr);
    }
    // A click on the document at a picture point, as the document hands it on.
    void ClickDocument(int h, int v) {
        Orvella::Document::DocEvent event(Orvella::Document::EditArea::GetCurrent());
        event.picturePoint = Orvella::Document::DocPoint{h, v};
        EXPECT_TRUE(Orvella::Document::SemiModalPointer::get().mouseDown(event)) << "the dialog takes the click";
    }
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    // A colour chosen with the colour controls: the current colour, then the
    // open dialog told, as the window's colour controls do.
    static void ChoosePaletteColour(uint32_t rgb) {
        Orvella::Tools::DropperColors::get().SetRGB(rgb, 0);
        if (Orvella::SemiModalDialog* open = Orvella::SemiModalDialog::current()) open->onColorSelectChanged();
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    int Layers() { return countqueue(&doc->children); }
    // The newest layer's pixels over the canvas, row by row.
    Pixels TopLayer() {
        if (emptyqueue(&doc->children)) return {};
        auto* l = dynamic_cast<layer*>(cruiser::FromLink(doc->children.prev));
        if (l == nullptr) return {};
        Pixels out(original.size(), 0xDEADBEEFu);
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            const int ly = y - l->v;
            if (ly < 0 || ly >= l->height) continue;
            EXPECT_TRUE(tile_store::get_row_extended(l->pixel_db.get(), ly, 0 - l->h, doc->width, row.data()));
            std::copy(row.begin(), row.end(), out.begin() + std::ptrdiff_t(y) * doc->width);
        }
        return out;
    }
    bool NewestStepOpen() {
        undo_stack_entry* newest = newest_undo_entry(doc);
        return newest != nullptr && newest->building;
    }

    SerigraphyHost host;
    AnsweringAlerts answering;
    Orvella::Effects::ISemiModalHost* beforeHost = nullptr;
    Pixels original;
};

TEST_F(ProgramSerigraphy, AClickPicksTheColoursAndOkEndsTheStepOfTheLayersItMade) {
    const int steps = Steps(), layers = Layers();
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0], L"Serigraphy");
    // The record's first values: the current colour for both colours.
    const Orvella::Effects::SerigraphyArguments& a = dialog->arguments();
    EXPECT_EQ(a.matchColor, 0xFF0000u);
    EXPECT_EQ(a.fillColor, 0xFF0000u);
    EXPECT_EQ(a.smoothing, 1.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(a.threshold), 0x3E8F5C29u);
    EXPECT_EQ(a.distanceWeighting, 1.0f);
    EXPECT_EQ(a.hueWeighting + a.satWeighting + a.lumWeighting, 0.0f);
    EXPECT_TRUE(dialog->active());
    EXPECT_FALSE(dialog->changed());

    // A click on the blue half: both colours and the current colour blue.
    ClickDocument(5, 20);
    EXPECT_EQ(a.matchColor, kBlue);
    EXPECT_EQ(a.fillColor, kBlue);
    EXPECT_EQ(Orvella::Tools::DropperColors::get().ActiveColorValue() & 0xFFFFFFu, kBlue);
    EXPECT_TRUE(dialog->changed());
    // The preview: the pane's words with alpha 255, the blue half inked blue
    // (red in the pane's lowest byte is 0, blue in its third byte 255).
    const auto& image = dialog->previewImage();
    ASSERT_NE(image.pixels, nullptr);
    ASSERT_GT(image.width, 0u);
    for (unsigned long i = 0; i < image.width * image.height; ++i) ASSERT_EQ(image.pixels[i] >> 24, 0xFFu) << i;
    EXPECT_EQ(image.getSinglePixel(2, 2), 0xFFFF0000u) << "blue under blue ink";
    EXPECT_EQ(image.getSinglePixel(unsigned(doc->width) - 3, 2), 0xFF00FFFFu) << "yellow stays";

    Fire(Dlg::kCreateLayerName);
    EXPECT_EQ(Layers(), layers + 1);
    const Pixels ink = TopLayer();
    ASSERT_EQ(ink.size(), original.size());
    EXPECT_EQ(ink[2], kBlue) << "full ink on the blue half";
    EXPECT_EQ(ink[size_t(doc->width) - 3] >> 24, 0xFFu) << "no ink on the yellow half";
    EXPECT_FALSE(dialog->changed());
    EXPECT_EQ(Read(doc), original) << "the canvas itself is not changed";

    // OK right after a layer: no question, one finished step.
    Press(host.last->ok);
    EXPECT_EQ(Orvella::SemiModalDialog::current(), nullptr);
    EXPECT_TRUE(answering.shown.empty()) << answering.shown.front();
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(NewestStepOpen()) << "OK ends the undo step of the layers";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Layers(), layers) << "undo takes the layer back";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Redo"}), "");
    EXPECT_EQ(Layers(), layers + 1);
}

TEST_F(ProgramSerigraphy, OkAfterAChangeAsksAndItsAnswerDecides) {
    struct Case {
        signed char answer;
        bool staysOpen;
        int layersMade;
    } cases[] = {{3, true, 0}, {2, false, 1}, {1, false, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.answer));
        const int steps = Steps(), layers = Layers();
        Dlg* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ClickDocument(5, 20);
        // A setting changes (the click may pick the colours they have already).
        Source<float>(Dlg::kThresholdName)->setValue(0.2f + 0.1f * float(k.answer), nullptr);
        EXPECT_TRUE(dialog->changed());
        answering.shown.clear();
        answering.answers = {k.answer};
        Press(host.last->ok);
        ASSERT_EQ(answering.shown.size(), 1u);
        EXPECT_EQ(answering.shown[0], "111_537");
        EXPECT_EQ(Orvella::SemiModalDialog::current() == dialog, k.staysOpen);
        EXPECT_EQ(Layers(), layers + k.layersMade);
        if (k.staysOpen) {
            Press(host.last->cancel);
            EXPECT_EQ(Orvella::SemiModalDialog::current(), nullptr);
        }
        EXPECT_EQ(Steps(), steps + k.layersMade);
        if (k.layersMade > 0) {
            EXPECT_FALSE(NewestStepOpen());
            ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
            EXPECT_EQ(Layers(), layers);
        }
    }
}

TEST_F(ProgramSerigraphy, CancelTakesBackEveryLayerAndASecondLayerOfAColourIsAsked) {
    const int steps = Steps(), layers = Layers();
    // Cancel with nothing made changes nothing.
    ASSERT_NE(Open(), nullptr);
    Press(host.last->cancel);
    EXPECT_EQ(Orvella::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Layers(), layers);

    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ClickDocument(5, 20);
    Fire(Dlg::kCreateLayerName);
    // The same colour again: asked; any answer but 1 makes no layer.
    answering.answers = {2};
    Fire(Dlg::kCreateLayerName);
    ASSERT_EQ(answering.shown.size(), 1u);
    EXPECT_NE(answering.shown[0].find("made already"), std::string::npos) << answering.shown[0];
    EXPECT_EQ(Layers(), layers + 1);
    EXPECT_FALSE(dialog->changed());
    // Answered 1, it makes a second layer of it; a yellow one makes a third.
    Fire(Dlg::kCreateLayerName);
    EXPECT_EQ(Layers(), layers + 2);
    ClickDocument(50, 20);
    EXPECT_EQ(dialog->arguments().matchColor, kYellow);
    Fire(Dlg::kCreateLayerName);
    EXPECT_EQ(Layers(), layers + 3);
    Press(host.last->cancel);
    EXPECT_EQ(Orvella::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(Layers(), layers) << "one undo takes back every layer";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Read(doc), original);
}

TEST_F(ProgramSerigraphy, TheLineMakesOneLayerAsAStepOfItsOwn) {
    const int steps = Steps(), layers = Layers();
    const std::string line = "spot_color edge 1.00000 threshold 0.28000 dist_weighting 1.00000 hue_weighting 0.00000 "
                             "sat_weighting 0.00000 lum_weighting 0.00000 red1 255 green1 255 blue1 0 red2 200 "
                             "green2 0 blue2 0\n";
    ASSERT_EQ(Play("spot.txt", line), "");
    EXPECT_EQ(Layers(), layers + 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(NewestStepOpen());
    const Pixels ink = TopLayer();
    ASSERT_EQ(ink.size(), original.size());
    EXPECT_EQ(ink[size_t(doc->width) - 3], 0x00C80000u) << "full red ink on the yellow half";
    EXPECT_EQ(ink[2] >> 24, 0xFFu) << "none on the blue half";
    ASSERT_EQ(Play("spot.txt", line), "");
    EXPECT_EQ(TopLayer(), ink) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Layers(), layers);
    EXPECT_TRUE(answering.shown.empty()) << answering.shown.front();
}

TEST_F(ProgramSerigraphy, ThePaletteSetsTheFocusedColourAndThePaneSizesThePreview) {
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ClickDocument(5, 20);
    // With the ink control focused a colour chosen in the palette changes
    // only the ink colour; with the match control focused only that one.
    Fire(Dlg::kFillFocusName);
    ChoosePaletteColour(0x00FF00u);
    EXPECT_EQ(dialog->arguments().fillColor, 0x00FF00u);
    EXPECT_EQ(dialog->arguments().matchColor, kBlue);
    Fire(Dlg::kMatchFocusName);
    ChoosePaletteColour(kYellow);
    EXPECT_EQ(dialog->arguments().matchColor, kYellow);
    EXPECT_EQ(dialog->arguments().fillColor, 0x00FF00u);

    // A smaller pane: the preview is made again at its size, every word opaque.
    auto* pane = Source<Orvella::Utility::Rect>(Dlg::kPreviewRectName);
    ASSERT_NE(pane, nullptr);
    pane->setValue(Orvella::Utility::Rect{0, 0, 24, 16}, nullptr);
    const auto& image = dialog->previewImage();
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, 24u);
    EXPECT_EQ(image.height, 16u);
    for (unsigned long i = 0; i < image.width * image.height; ++i) ASSERT_EQ(image.pixels[i] >> 24, 0xFFu) << i;
    // Reset: the colours the dialog opened with, the numbers' defaults.
    Source<float>(Dlg::kSmoothingName)->setValue(7.0f, nullptr);
    Fire(Dlg::kResetName);
    EXPECT_EQ(dialog->arguments().smoothing, 1.0f);
    EXPECT_EQ(dialog->arguments().matchColor, 0xFF0000u);
    Press(host.last->cancel);
    EXPECT_EQ(Orvella::SemiModalDialog::current(), nullptr);
}

} // namespace program_serigraphy_test
