// Effects > Surface Control > Serigraphy in the started program, its
// semi-modal dialog answered as a user would: the record's first values, a
// click on the document picking both colours and the current colour, the
// preview, Create Layer making an ink layer, OK ending the layers' undo step
// (so undo takes them back and the next step is a step of its own), the
// questions on OK and before a second layer of a colour, Cancel taking every
// layer back in one undo, and the "spot_color" line making one layer. A
// made layer is named after its ink, noted with its line, recorded and shown
// in the layers panel, and keeps its name and note through save and open; a
// separation the user stops changes nothing.
#include "app/shell.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "effects/semi_modal_dialog.h"
#include "effects/surface/serigraphy_dialog.h"
#include "effects/surface/serigraphy_script.h"
#include "layerops/layer_operation.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/binding/data_binding_events.h"
#include "platform/services/user_experience_facets.h"
#include "platform/ui/ui_geometry.h"
#include "program_fixture.h"
#include "resources/alerts.h"
#include "resources/event_clock.h"
#include "support/session_text.h"
#include "tools/dropper_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_serigraphy_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Dlg = Orvella::Effects::SerigraphyDialog;
using Pixels = std::vector<uint32_t>;

constexpr uint32_t kBlue = 0x0000FFu, kYellow = 0xFFFF00u;
namespace Layers = Zantiq::Orvella::Layers;

// Answers the progress reports' question whether the user stopped: no for
// the first `after` questions, then yes; counts them.
struct StopAfter final : IEventClock {
    explicit StopAfter(int after) : after(after), was(EventClock::set(this)) {}
    ~StopAfter() override { EventClock::set(was); }
    StopAfter(const StopAfter&) = delete;
    StopAfter& operator=(const StopAfter&) = delete;
    bool user_cancelled() override { return ++asked > after; }
    int after;
    int asked = 0;
    IEventClock* was;
};

// Keeps the change of every notification of the layers panel's source.
struct PanelNotices final : DB::IDataListener {
    PanelNotices() : source(*Orvella::LayerOps::OrvellaLayersDataSource()) {
        source.registerForChangeNotifications(this, false);
    }
    ~PanelNotices() override { source.unregisterForChangeNotifications(this); }
    PanelNotices(const PanelNotices&) = delete;
    PanelNotices& operator=(const PanelNotices&) = delete;
    void onSourceChanged(const DB::IDataSource*) override { seen.push_back(source.GetLastOperationResult()); }
    bool inserted(const Picture::cruiser* item) const {
        for (const auto& d : seen)
            if (d.GetChangeDescription() == Layers::kChangeInserted && d.GetArgumentScalar() != nullptr &&
                d.GetArgumentScalar() == static_cast<const Zantiq::Orvella::DataBinding::ILayerListItem*>(
                                             Orvella::LayerOps::Panel().WrapperForExistingCruiser(
                                                 const_cast<Picture::cruiser*>(item))))
                return true;
        return false;
    }
    Zantiq::Orvella::DataBinding::LayersDataSource& source;
    std::vector<Layers::OperationChangeDescription> seen;
};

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
class AnsweringAlerts final : public Orvella::Resources::IAlertPresenter {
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

// Each test starts the program anew: a running program would keep
// the settings the dialog keeps from the test before.
class ProgramSerigraphy : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Orvella::Document::new_file(40, 60, 72.0, 0, 0, 0xFFFFFFFFu, nullptr));
        ASSERT_NE(Orvella::Document::EditArea::GetCurrent(), nullptr);
        doc = Picture::canvas::GetCanvasMainBuffer();
        beforeHost = Orvella::Effects::SemiModalHost::set(&host);
        Orvella::Resources::AlertPresenterSlot::set(&answering);
        // The left half blue, the right half yellow.
        Pixels row(size_t(doc->width));
        for (int x = 0; x < doc->width; ++x) row[size_t(x)] = x < doc->width / 2 ? kBlue : kYellow;
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        original = Read(doc);
        Orvella::Tools::DropperColors::get().SetRGB(0xFF0000u, 0);
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Orvella::Resources::AlertPresenterSlot::set(&alerts);
        Orvella::Effects::SemiModalHost::set(beforeHost);
        DocumentProgramTest::TearDown();
    }
    Dlg* Open() {
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Serigraphy"}), "");
        auto* open = dynamic_cast<Dlg*>(Orvella::Effects::SemiModalDialog::current());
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
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onColorSelectChanged();
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    int Layers() { return countqueue(&doc->children); }
    // The newest layer's pixels over the canvas, row by row.
    Pixels TopLayer() {
        if (emptyqueue(&doc->children)) return {};
        auto* l = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.prev));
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
    Picture::layer* Top() {
        return emptyqueue(&doc->children) ? nullptr : dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(doc->children.prev));
    }
    bool NewestStepOpen() {
        Picture::undo_stack_entry* newest = newest_undo_entry(doc);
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
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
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
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current() == dialog, k.staysOpen);
        EXPECT_EQ(Layers(), layers + k.layersMade);
        if (k.staysOpen) {
            Press(host.last->cancel);
            EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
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
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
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
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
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
    auto* pane = Source<Orvella::Platform::Rect>(Dlg::kPreviewRectName);
    ASSERT_NE(pane, nullptr);
    pane->setValue(Orvella::Platform::Rect{0, 0, 24, 16}, nullptr);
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
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
}

TEST_F(ProgramSerigraphy, AMadeLayerIsNamedNotedRecordedAndShownInThePanel) {
    Dlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ClickDocument(5, 20);
    PanelNotices panel;
    std::string recorded;
    {
        orvella_test::RecordingChannel recording;
        Fire(Dlg::kCreateLayerName);
        recorded = recording.text();
    }
    Picture::layer* made = Top();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->name.GetUTF8(), "Blue Ink 1");
    const std::string line = Orvella::Effects::spot_color_line(dialog->arguments());
    EXPECT_EQ(recorded, line);
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(std::string(made->note.GetUTF8()), line.substr(0, line.size() - 1)) << "the note is the line";
    EXPECT_TRUE(panel.inserted(made)) << "the panel is told of the new layer";
    EXPECT_TRUE(doc->changes);
    // A second layer of the same ink takes the next number.
    answering.answers = {1};
    Fire(Dlg::kCreateLayerName);
    ASSERT_NE(Top(), made);
    EXPECT_STREQ(Top()->name.GetUTF8(), "Blue Ink 2");
    Press(host.last->ok);
    EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr);
}

TEST_F(ProgramSerigraphy, ASeparationTheUserStopsChangesNothing) {
    // How often one layer asks whether the user stopped.
    int questions = 0;
    {
        StopAfter never(1 << 30);
        Dlg* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ClickDocument(5, 20);
        EXPECT_EQ(never.asked, 0) << "the preview runs without a report";
        Fire(Dlg::kCreateLayerName);
        questions = never.asked;
        Press(host.last->cancel);
    }
    ASSERT_GT(questions, 3);
    const int steps = Steps(), layers = Layers();
    // Stopped at the first row, in the distances, in the softening and at the
    // last question before writing.
    for (const int after : {0, 5, questions / 2, questions - 1}) {
        SCOPED_TRACE(after);
        Orvella::Tools::DropperColors::get().SetRGB(0xFF0000u, 0);
        Dlg* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ClickDocument(5, 20);
        PanelNotices panel;
        std::string recorded;
        {
            StopAfter stop(after);
            orvella_test::RecordingChannel recording;
            Fire(Dlg::kCreateLayerName);
            recorded = recording.text();
            EXPECT_GT(stop.asked, after);
        }
        EXPECT_EQ(Layers(), layers) << "no layer";
        EXPECT_EQ(Steps(), steps) << "no step";
        EXPECT_EQ(recorded, "") << "no line";
        EXPECT_TRUE(panel.seen.empty()) << "no notice";
        EXPECT_TRUE(dialog->changed()) << "the settings are still to be made into a layer";
        EXPECT_EQ(Read(doc), original);
        // The dialog goes on: the next layer is made and OK keeps it.
        Fire(Dlg::kCreateLayerName);
        EXPECT_EQ(Layers(), layers + 1);
        Press(host.last->ok);
        EXPECT_EQ(Steps(), steps + 1);
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Layers(), layers);
    }
    // A played line the user stops leaves no layer and no step.
    {
        StopAfter stop(3);
        (void)Play("spot.txt", Orvella::Effects::spot_color_line(Orvella::Effects::SerigraphyArguments{}));
        EXPECT_GT(stop.asked, 3);
    }
    EXPECT_EQ(Layers(), layers);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramSerigraphy, ALayerIsNamedAfterTheLightnessSaturationAndHueOfItsInk) {
    const struct {
        uint32_t ink;
        const char* name;
    } cases[] = {{0x000000u, "Black Ink 1"}, {0xFFFFFFu, "White Ink 1"},   {0x808080u, "Grey Ink 1"},
                 {0xFF0000u, "Red Ink 1"},   {0xFFFF00u, "Yellow Ink 1"},  {0x00FF00u, "Green Ink 1"},
                 {0x00FFFFu, "Cyan Ink 1"},  {0x0000FFu, "Blue Ink 1"},    {0xFF00FFu, "Magenta Ink 1"},
                 {0x0A0A0Au, "Black Ink 2"}, {0x8A8A80u, "Grey Ink 2"},    {0xF0F0F8u, "White Ink 2"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Orvella::Effects::SerigraphyArguments a;
        a.matchColor = kBlue;
        a.fillColor = k.ink;
        ASSERT_EQ(Play("spot.txt", Orvella::Effects::spot_color_line(a)), "");
        ASSERT_NE(Top(), nullptr);
        EXPECT_STREQ(Top()->name.GetUTF8(), k.name);
    }
}

TEST_F(ProgramSerigraphy, WithEveryWeightingZeroTheInkCoversEverything) {
    Orvella::Effects::SerigraphyArguments a;
    a.matchColor = kBlue;
    a.fillColor = 0x102030u;
    a.distanceWeighting = 0.0f;
    a.threshold = 3.0f;
    ASSERT_EQ(Play("spot.txt", Orvella::Effects::spot_color_line(a)), "");
    const Pixels ink = TopLayer();
    ASSERT_EQ(ink.size(), original.size());
    for (size_t i = 0; i < ink.size(); ++i) ASSERT_EQ(ink[i], 0x00102030u) << i;
}

TEST_F(ProgramSerigraphy, SpotLayersKeepTheirNamesAndNotesThroughSaveAndOpen) {
    Orvella::Effects::SerigraphyArguments blue, red;
    blue.matchColor = blue.fillColor = kBlue;
    red.matchColor = kYellow;
    red.fillColor = 0xC80000u;
    red.hueWeighting = 0.5f;
    for (const auto& a : {blue, red, blue}) ASSERT_EQ(Play("spot.txt", Orvella::Effects::spot_color_line(a)), "");
    struct Kept {
        std::string name, note;
        Pixels pixels;
    };
    const auto keptOf = [](Picture::canvas* c) {
        std::vector<Kept> out;
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next) {
            auto* l = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(q));
            if (l == nullptr) continue;
            // The ink and its coverage; where there is none the file keeps no colour.
            Pixels pixels = Read(l);
            for (uint32_t& p : pixels)
                if ((p >> 24) == 0xFFu) p = 0xFF000000u;
            out.push_back({l->name.GetUTF8(), l->note.GetUTF8(), pixels});
        }
        return out;
    };
    const std::vector<Kept> made = keptOf(doc);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].name, "Blue Ink 1");
    EXPECT_EQ(made[1].name, "Red Ink 1");
    EXPECT_EQ(made[2].name, "Blue Ink 2");
    EXPECT_NE(made[1].note.find("hue_weighting  0.50000"), std::string::npos) << made[1].note;

    const std::string path = scratch.path() + "/inks.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    const std::vector<Kept> again = keptOf(opened);
    ASSERT_EQ(again.size(), made.size());
    for (size_t k = 0; k < made.size(); ++k) {
        SCOPED_TRACE(made[k].name);
        EXPECT_EQ(again[k].name, made[k].name);
        EXPECT_EQ(again[k].note, made[k].note);
        EXPECT_EQ(again[k].pixels, made[k].pixels);
    }
}

} // namespace program_serigraphy_test
