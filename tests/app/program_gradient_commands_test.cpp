// The gradient commands in the started program without a window: script lines
// choose a gradient, capture one from the canvas and express the picture
// through it; the menu items do the same (Express in Image through its bias
// dialog); a recording of them replays to the same pixels bit for bit; lines
// naming what is not there are refused.
#include "answering_dialogs.h"
#include "app/headless_documents.h"
#include "app/shell.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_capture.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "imaging/express_in_image.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "script/playback.h"
#include "script/recording.h"
#include "script/session.h"
#include "selection/paint_bucket.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace program_gradient_commands_test {

namespace Content = Zantiq::Orvella::Content;
using Content::Gradient;
using Content::GradientLibrary;

constexpr int kWidth = 120, kHeight = 40;

// Each test starts the program anew: a running program would keep
// the gradients a test adds to the library from the test before.
class ProgramGradientCommands : public app_test::OwnStartProgramTest {
protected:
    // Choosing a gradient makes it the fill source of the process's bucket,
    // which the next test's start-up would keep.
    void TearDown() override {
        dialogs.uninstall();
        Selection::external_set_fill_with(Selection::kFillWithColour);
        DocumentProgramTest::TearDown();
    }
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // Express in Image's dialog is answered with OK unless a test says otherwise.
        dialogs.install();
        dialogs.resettable = {"GradExp-Dialog-Bias"};
        dialogs.work = [] { return 1; };
        // A user library of one known gradient, black to red.
        const std::wstring folder = GradientLibrary().GetDefaultWritePath();
        library = GradientLibrary::Open(folder, L"Test Ramps", true, true);
        ASSERT_NE(library, nullptr);
        auto* ramp = new Gradient(L"Red Ramp");
        ramp->SetColourSamples({0x000000u, 0xFF0000u});
        library->Add(ramp, false);
        ramp->Save();
        doc = Zantiq::Orvella::App::NewHeadlessDocument(kWidth, kHeight, "gradients");
        ASSERT_NE(doc, nullptr);
        Paint();
    }
    // Every row the same: green fading into blue from left to right, so the
    // pixels darken towards the right.
    static uint32_t Colour(int x) { return uint32_t(x) << 1 | uint32_t(255 - 2 * x) << 8; }
    void Paint() {
        std::vector<unsigned int> row(kWidth);
        for (int x = 0; x < kWidth; ++x) row[std::size_t(x)] = Colour(x);
        for (int y = 0; y < kHeight; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, kWidth, row.data()));
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &pixel));
        return pixel;
    }
    // The colour the current ramp, turned by `bias`, gives a pixel of the picture as painted.
    static uint32_t Expressed(uint32_t pixel, double bias = 0.0) {
        Content::test_update_ramp();
        return Zantiq::Orvella::Imaging::express_pixel(pixel, Zantiq::Orvella::Imaging::express_bias_offset(bias),
                                                      Content::sample_ramp());
    }
    std::vector<uint32_t> ExpressedPicture(double bias) {
        std::vector<uint32_t> out(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) out[size_t(y) * kWidth + size_t(x)] = Expressed(Colour(x), bias);
        return out;
    }
    static auto* Bias() { return app_test::RegisteredSource<float>("GradExp-Dialog-Bias"); }
    std::string Menu() { return shell->handle({"command", "MenuGradientsPal|Express_in_Image"}); }
    Gradient* Item(const wchar_t* key) { return dynamic_cast<Gradient*>(library->GetItem(key)); }
    std::vector<uint32_t> Samples(Gradient* g) { return g ? g->ColourSamples() : std::vector<uint32_t>{}; }
    int Steps() { return countqueue(&doc->undo_queue); }

    GradientLibrary* library = nullptr;
    app_test::AnsweringDialogHost dialogs;
};

TEST_F(ProgramGradientCommands, ScriptLinesChooseCaptureAndExpress) {
    ASSERT_EQ(Play("gradation \"Test Ramps\" \"Red Ramp\"\n"), "");
    EXPECT_EQ(GradientLibrary::Current(), library);
    EXPECT_EQ(Content::GetEditItem().GetKey(), L"Red Ramp");

    // The whole canvas is wider than high: its top row becomes the samples,
    // each pixel as read, mask byte included.
    ASSERT_EQ(Play("capture_gradation \"Captured\"\n"), "");
    Gradient* captured = Item(L"Captured");
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(captured->Revision, Content::kGradientCaptured);
    EXPECT_EQ(captured->Samples, kWidth);
    std::vector<uint32_t> top(kWidth);
    for (int x = 0; x < kWidth; ++x) top[std::size_t(x)] = Colour(x);
    EXPECT_EQ(Samples(captured), top);
    EXPECT_EQ(Content::GetEditItem().GetKey(), L"Captured") << "the captured gradient is the current one";

    // Express through the red ramp: black end to red end, by brightness.
    ASSERT_EQ(Play("gradation \"Test Ramps\" \"Red Ramp\"\n"), "");
    const int steps = Steps();
    const uint32_t before = Pixel(100, 7);
    ASSERT_EQ(Play("express_in_image\n"), "");
    EXPECT_EQ(Steps(), steps + 1) << "one undo step";
    for (int x : {0, 1, 60, 119}) {
        const uint32_t expected = Expressed(Colour(x));
        EXPECT_EQ(Pixel(x, 3), expected) << x;
        EXPECT_EQ(expected & 0xFFFFu, 0u) << "a red ramp: green and blue stay 0";
    }
    EXPECT_NE(Pixel(100, 7), before);
    EXPECT_LT(Pixel(119, 3) >> 16 & 0xFFu, Pixel(0, 3) >> 16 & 0xFFu) << "the darker, the nearer black";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Pixel(100, 7), before) << "Undo takes the express back";

    // The order reversed: the darkest pixels now take the red end.
    ASSERT_EQ(Play("gradation_options type 0 order 3 angle 45 spirality 2\n"), "");
    EXPECT_EQ(Content::GetEditItem().GradOrder, 3);
    EXPECT_EQ(Content::GetEditItem().Type, 0);
    EXPECT_EQ(Content::ramp_angle(), 51472);
    EXPECT_EQ(Content::ramp_spirality(), 131072);
    ASSERT_EQ(shell->handle({"command", "MenuGradientsPal|Express_in_Image"}), "");
    EXPECT_GT(Pixel(119, 3) >> 16 & 0xFFu, Pixel(0, 3) >> 16 & 0xFFu) << "the darker, the nearer red";
    EXPECT_EQ(Pixel(60, 20), Expressed(Colour(60)));

    // A selection 10 wide and 30 high: its left column, as the picture is now.
    const uint32_t column = Pixel(40, 5);
    ASSERT_TRUE(Selection::make_new_rect_selection(doc, Rect{5, 40, 35, 50}, false));
    ASSERT_EQ(Play("capture_gradation \"Column\"\n"), "");
    ASSERT_NE(Item(L"Column"), nullptr);
    EXPECT_EQ(Item(L"Column")->Samples, 30);
    EXPECT_EQ(Samples(Item(L"Column"))[0] & 0xFFFFFFu, column & 0xFFFFFFu);
    EXPECT_EQ(Samples(Item(L"Column"))[29] & 0xFFFFFFu, Pixel(40, 34) & 0xFFFFFFu);
}

// Express in Image asks for a cancel of its own pass: a stop left over from
// elsewhere neither stops it nor is cleared by it, and a cancel during the
// pass takes the pass back whole.
TEST_F(ProgramGradientCommands, ExpressTakesItsCancelFromItsOwnPass) {
    ASSERT_EQ(Play("gradation \"Test Ramps\" \"Red Ramp\"\n"), "");
    const int steps = Steps();
    const uint32_t before = Pixel(60, 3);
    aborted = true;
    ASSERT_EQ(Menu(), "");
    EXPECT_EQ(Pixel(60, 3), Expressed(Colour(60)));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(aborted) << "the program-wide stop is not the effect's to clear";
    aborted = false;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(Pixel(60, 3), before);

    struct Cancelling : IEventClock {
        bool user_cancelled() override { return true; }
    } cancelling;
    EventClock::set(&cancelling);
    (void)Menu();
    EventClock::set(nullptr);
    EXPECT_EQ(Pixel(60, 3), before) << "the cancelled pass is taken back";
    EXPECT_EQ(Steps(), steps) << "and leaves no step";
    EXPECT_FALSE(aborted);
}

TEST_F(ProgramGradientCommands, ExpressObeysTheSelection) {
    ASSERT_EQ(Play("gradation \"Test Ramps\" \"Red Ramp\"\n"), "");
    ASSERT_TRUE(Selection::make_new_rect_selection(doc, Rect{10, 20, 30, 60}, false));
    ASSERT_EQ(Play("express_in_image\n"), "");
    EXPECT_EQ(Pixel(30, 15), Expressed(Colour(30))) << "inside";
    // Outside, the colours stay (the mask byte holds the selection).
    EXPECT_EQ(Pixel(10, 15) & 0xFFFFFFu, Colour(10)) << "left of the selection";
    EXPECT_EQ(Pixel(30, 35) & 0xFFFFFFu, Colour(30)) << "below the selection";
}

TEST_F(ProgramGradientCommands, ARecordingReplaysToTheSamePixels) {
    ASSERT_EQ(Play("gradation \"Test Ramps\" \"Red Ramp\"\n"), "");
    const short storage = script_sessions().session_storage_type;
    script_sessions().session_storage_type = 1; // a recording in memory
    session_channel* channel = start_recording_session(true);
    script_sessions().session_storage_type = storage;
    ASSERT_NE(channel, nullptr);
    // What the lines and the menu do is recorded as they do it.
    ASSERT_EQ(Play("capture_gradation \"Taken\"\ngradation_options type 1 order 2 angle 30 spirality 1\n"), "");
    ASSERT_EQ(shell->handle({"command", "MenuGradientsPal|Express_in_Image"}), "");
    token_end(channel);
    const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
    const std::vector<unsigned char> bytes(start, start + channel_bytes_written(channel));
    session_dispose(channel);
    const std::string text = orvella_test::session_to_text(bytes);
    for (const char* line : {"gradation \"Test Ramps\" \"Red Ramp\"\n", "capture_gradation \"Taken\"\n",
                             "gradation_options type 1 order 2 angle   30.00 spirality  1.000\n",
                             "new_express_in_image bias  0.00000\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
    EXPECT_LT(text.find("capture_gradation"), text.find("express_in_image"));
    EXPECT_EQ(text.find("gradation \"Test Ramps\" \"Taken\""), std::string::npos)
        << "the capture line selects what it captures; no line names it before it exists\n" << text;
    const std::vector<uint32_t> recorded = Read(doc);

    // From the start again, with other options and another current gradient.
    ASSERT_TRUE(library->SelectByKey(L"Red Ramp") != nullptr);
    ASSERT_EQ(Play("gradation_options type 0 order 5 angle 200 spirality 3\n"), "");
    Paint();
    ASSERT_NE(Read(doc), recorded);
    const std::string script = scratch.write("recorded.txt", text);
    ASSERT_EQ(shell->handle({"play", script}), "");
    EXPECT_EQ(Read(doc), recorded) << "the replay paints the same pixels";
}

// Express in Image's dialog: the bias previews live, Cancel puts the picture
// back, the bias is kept and previewed again at the next opening, OK applies
// it in one step and records the line that replays it.
TEST_F(ProgramGradientCommands, TheExpressDialogPreviewsItsBiasKeepsItAndRecordsWhatReplays) {
    ASSERT_EQ(Play("gradation \"Test Ramps\" \"Red Ramp\"\n"), "");
    const std::vector<uint32_t> before = Read(doc);
    const int steps = Steps();
    std::vector<uint32_t> atZero, previewed;
    dialogs.work = [&] {
        EXPECT_NE(Bias(), nullptr) << "registered while it shows";
        if (Bias() == nullptr) return 0;
        EXPECT_EQ(Bias()->getValue(), 0.0f);
        atZero = Read(doc);
        Bias()->setValue(0.25f, nullptr);
        previewed = Read(doc);
        return 0;
    };
    ASSERT_EQ(Menu(), "");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX Gradient Express Dialog");
    EXPECT_EQ(atZero, ExpressedPicture(0.0)) << "the preview at the opening";
    EXPECT_EQ(previewed, ExpressedPicture(0.25)) << "the preview follows the slider";
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);

    // Reopened: the kept bias is the one previewed at once, and OK keeps it.
    std::vector<uint32_t> reopened;
    std::string recorded;
    dialogs.work = [&] {
        EXPECT_EQ(Bias() ? Bias()->getValue() : -1.0f, 0.25f);
        reopened = Read(doc);
        return 1;
    };
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Menu(), "");
        recorded = channel.text();
    }
    EXPECT_EQ(reopened, ExpressedPicture(0.25)) << "the preview starts from the slider's kept value";
    EXPECT_EQ(Read(doc), ExpressedPicture(0.25));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(recorded.find("new_express_in_image bias  0.25000\n"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("new_express_in_image bias 0.25\n"), "");
    EXPECT_EQ(Read(doc), ExpressedPicture(0.25)) << "the recorded line replays the same pixels";

    // Reset puts the bias back to 0 and previews that.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    std::vector<uint32_t> afterReset;
    dialogs.work = [&] {
        auto* reset = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onResetEffect");
        EXPECT_NE(reset, nullptr);
        if (reset) reset->onEvent(nullptr, nullptr, nullptr);
        EXPECT_EQ(Bias() ? Bias()->getValue() : -1.0f, 0.0f);
        afterReset = Read(doc);
        return 0;
    };
    ASSERT_EQ(Menu(), "");
    EXPECT_EQ(afterReset, ExpressedPicture(0.0));
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Picking another gradient while the dialog shows previews it with the same bias.
TEST_F(ProgramGradientCommands, TheExpressDialogFollowsTheGradientPicked) {
    auto* green = new Gradient(L"Green Ramp");
    green->SetColourSamples({0x000000u, 0x00FF00u});
    library->Add(green, false);
    green->Save();
    ASSERT_EQ(Play("gradation \"Test Ramps\" \"Red Ramp\"\n"), "");
    auto* listed = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<std::wstring>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(
            "gradient-library-list-selected-item-id", false));
    ASSERT_NE(listed, nullptr) << "the gradient list is in the program";
    std::vector<uint32_t> red, picked, expectedGreen;
    dialogs.work = [&] {
        if (Bias()) Bias()->setValue(0.5f, nullptr);
        red = Read(doc);
        listed->setValue(green->GetUniqueId(), nullptr);
        picked = Read(doc);
        expectedGreen = ExpressedPicture(0.5);
        return 0;
    };
    ASSERT_EQ(Menu(), "");
    EXPECT_EQ(Content::GetEditItem().GetKey(), L"Green Ramp");
    EXPECT_NE(picked, red);
    EXPECT_EQ(picked, expectedGreen) << "the new gradient with the bias the slider holds";
    for (uint32_t p : picked) ASSERT_EQ(p & 0xFF00FFu, 0u) << "a green ramp";
}

// The "new_express_in_image" line runs the effect with its bias; a typed bias
// beyond 1 is held to 1; a kept slider value the effect would refuse comes
// back as 0; OK on a bias out of range applies and records nothing.
TEST_F(ProgramGradientCommands, TheBiasLineRunsTheEffectAndBiasesOutOfRangeChangeNothing) {
    ASSERT_EQ(Play("gradation \"Test Ramps\" \"Red Ramp\"\n"), "");
    const std::vector<uint32_t> before = Read(doc);
    const int steps = Steps();
    ASSERT_EQ(Play("new_express_in_image bias 0.75\n"), "");
    EXPECT_EQ(Read(doc), ExpressedPicture(0.75));
    EXPECT_EQ(Steps(), steps + 1) << "one undo step";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(Play("new_express_in_image bias 1.5\n"), "");
    EXPECT_EQ(Read(doc), ExpressedPicture(1.0)) << "held to 1: white wraps to the start";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    std::string recorded;
    dialogs.work = [&] {
        if (Bias()) Bias()->setValue(1.5f, nullptr);
        EXPECT_EQ(Read(doc), before) << "the effect refuses a bias beyond 1";
        return 1;
    };
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Menu(), "");
        recorded = channel.text();
    }
    EXPECT_EQ(recorded.find("express_in_image"), std::string::npos) << recorded;
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
    float reopened = -1.0f;
    dialogs.work = [&] {
        reopened = Bias() ? Bias()->getValue() : -1.0f;
        return 0;
    };
    ASSERT_EQ(Menu(), "");
    EXPECT_EQ(reopened, 0.0f) << "the kept bias out of range comes back as 0";
}

// A played bias line that ran is recorded again once, as the run took it; one
// the effect refuses records nothing.
TEST_F(ProgramGradientCommands, APlayedBiasLineIsRecordedAgainOnce) {
    ASSERT_EQ(Play("gradation \"Test Ramps\" \"Red Ramp\"\n"), "");
    const struct {
        const char* line;
        const char* recorded;
    } cases[] = {{"new_express_in_image bias 0.3\n", "new_express_in_image bias 0.30000001192092896\n"},
                 {"new_express_in_image bias 1.5\n", "new_express_in_image bias  1.00000\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string recorded;
        {
            orvella_test::RecordingChannel channel;
            ASSERT_EQ(Play(c.line), "");
            recorded = channel.text();
        }
        const size_t first = recorded.find("new_express_in_image");
        ASSERT_NE(first, std::string::npos) << recorded;
        EXPECT_EQ(recorded.find("new_express_in_image", first + 1), std::string::npos) << recorded;
        EXPECT_NE(recorded.find(c.recorded), std::string::npos) << recorded;
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    }
}

TEST_F(ProgramGradientCommands, LinesNamingWhatIsNotThereChangeNothing) {
    ASSERT_EQ(Play("gradation \"Test Ramps\" \"Red Ramp\"\n"), "");
    const std::vector<uint32_t> before = Read(doc);
    // A name too long for a gradient is not captured; the playback goes on.
    ASSERT_EQ(Play("capture_gradation \"" + std::string(32, 'x') + "\"\n"), "");
    EXPECT_EQ(library->ItemCount(), 1u);
    // Lines the reader refuses play nothing.
    EXPECT_NE(Play("gradation_options type 2 order 9000 angle 90 spirality 1\n"), "");
    EXPECT_NE(Play("gradation_body \"Test Ramps\" \"Red Ramp\" size 3\n  hex_data  000000\n"), "");
    EXPECT_EQ(Content::GetEditItem().GradOrder, 0);
    // A gradient the library does not have: the user is asked (nobody here
    // answers, which stops), nothing is selected and the rest is not played.
    EXPECT_NE(Play("gradation \"Test Ramps\" \"Missing\"\nexpress_in_image\n"), "");
    EXPECT_EQ(Content::GetEditItem().GetKey(), L"Red Ramp");
    EXPECT_EQ(Read(doc), before);

    // With a layer selected the capture warns and makes nothing.
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    ASSERT_NE(doc->selected_cruiser, nullptr);
    alerts.texts.clear();
    ASSERT_EQ(Play("capture_gradation \"On Layer\"\n"), "");
    EXPECT_EQ(Item(L"On Layer"), nullptr);
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts[0].find("deselect the layer"), std::string::npos) << alerts.texts[0];
}

} // namespace program_gradient_commands_test
