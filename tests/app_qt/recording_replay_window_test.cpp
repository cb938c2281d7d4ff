// A recording made in the program on screen replays what was done: a
// session of strokes, colour picks (the colour wheel, the mixer's sample
// tool, the dropper), layer choices and a layer's settings in the Layers
// panel, the brush keys, a selection and an effect, recorded from the window and played by a new program without a
// display whose brush, colours and current layer were left otherwise, saves
// the same document byte for byte.
#include "window_fixture.h"

#include "app/headless_documents.h"
#include "color/current_color.h"
#include "color/mixer/color_mix_canvas.h"
#include "script/recording.h"
#include "support/alert_recorder.h"
#include "tools/selection_tools.h"
#include "ui/color_widgets.h"
#include "ui/mixer_widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>

#include <chrono>
#include <fstream>
#include <iterator>

namespace Picture = Zantiq::Orvella::Picture;

namespace recording_replay_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;
using namespace std::chrono_literals;

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int kWidth = 200, kHeight = 160;
const std::string kHeader = "is_orvella_3\nscript_version_number version 15\n";
// The document both programs start from: white (as the fixture's new
// document is), then with one layer, current.
const std::string kNewDocument = kHeader + "new width 200 height 160 resolution 72.00000 width_unit 1 height_unit 1 "
                                           "resolution_unit 1 paper_color red 255 green 255 blue 255\n";
const std::string kLayer = kHeader + "create_floater x 0 y 0 width 200 height 160\n";
// What the new program's user did before playing the recording: another
// brush size, opacity and grain, other colours.
const std::string kOtherSettings = kHeader + "max_size_slider 30.0\nconcentration_slider 30 percent\npenetration_slider 90 percent\n"
                                             "color red 200 green 0 blue 0\n"
                                             "background_color red 0 green 200 blue 0\n";

class RecordingReplayWindow : public WindowTest {
protected:
    void ChooseTool(short number) {
        QToolButton* button = window().toolButton(number);
        ASSERT_NE(button, nullptr) << number;
        button->click();
        ASSERT_EQ(Orvella::Tools::g_Tool().number(), number);
    }
    static void FinishWindowScript() {
        for (int turn = 0; turn < 100000 && Orvella::App::WindowScriptBusy(); ++turn) QCoreApplication::processEvents();
        ASSERT_FALSE(Orvella::App::WindowScriptBusy());
    }
    static uint32_t MainColour() { return Orvella::Color::CurrentColor::instance().foreRGB & 0xFFFFFFu; }
    // Picks the mixer's tool in its palette's pop-up, as a click on it does.
    static void MixerTool(QDockWidget& mixer, int tool) {
        for (QComboBox* box : mixer.findChildren<QComboBox*>())
            if (box->findData(QVariant(tool)) >= 0) box->setCurrentIndex(box->findData(QVariant(tool)));
        ASSERT_EQ(CColorMixCanvas::GetMixerPaletteTool(), tool);
    }
};

TEST_F(RecordingReplayWindow, ASessionRecordedInTheWindowReplaysToTheSameDocument) {
    NewDocumentInView(kWidth, kHeight);
    ASSERT_EQ(shell->handle({"play", scratch.write("layer.txt", kLayer)}), "");
    FinishWindowScript();
    ASSERT_NE(document->selected_cruiser, nullptr) << "the layer is current";
    Picture::layer* painted = dynamic_cast<Picture::layer*>(document->selected_cruiser);
    ASSERT_NE(painted, nullptr);
    // Before the recording starts: the canvas is chosen and the brush made
    // smaller (the brush is built again a moment after the last key). The
    // recording opens with all of it.
    ClickRow(document);
    ASSERT_EQ(document->selected_cruiser, nullptr) << "the canvas is current";
    Menu("MenuOther|Decrease_Brush_Size");
    Menu("MenuOther|Decrease_Brush_Size");
    Orvella::Platform::RunLoop::current().advanceBy(500ms);

    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    Stroke({-90, -60}, {90, -60});

    // A colour from the colour panel's wheel.
    QDockWidget* colours = window().palette("Colors");
    ASSERT_NE(colours, nullptr);
    if (!colours->isVisible()) Menu("Panel|Color");
    auto* wheel = colours->findChild<Orvella::UI::ColorWheel*>();
    ASSERT_NE(wheel, nullptr);
    screen_check::Settle();
    const uint32_t started = MainColour();
    QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(wheel->width() / 2 + 10, wheel->height() / 2 + 20));
    const uint32_t wheelColour = MainColour();
    ASSERT_NE(wheelColour, started) << "the wheel picked a colour";
    Stroke({-90, -40}, {90, -40});

    // The layer chosen in the panel and painted, its opacity and composite
    // method set there; then the Canvas row, and the brush made larger and
    // fainter with the keys.
    ClickRow(painted);
    ASSERT_EQ(document->selected_cruiser, painted);
    Stroke({-60, -70}, {-60, 70});
    QWidget* layers = panel->parentWidget();
    QSlider* opacity = nullptr;
    for (QSlider* slider : layers->findChildren<QSlider*>())
        if (slider->maximum() == 65535) opacity = slider;
    ASSERT_NE(opacity, nullptr);
    opacity->setValue(40000);
    ASSERT_EQ(painted->opacity, 40000);
    auto* methods = layers->findChild<Orvella::UI::ListChoiceBox*>(QStringLiteral("layer-merge-modes"));
    ASSERT_NE(methods, nullptr);
    const int multiply = methods->findText(QStringLiteral("Multiply"));
    ASSERT_GE(multiply, 0);
    methods->setCurrentIndex(multiply);
    Q_EMIT methods->activated(multiply);
    ASSERT_NE(painted->composite_method, 0);
    ClickRow(document);
    ASSERT_EQ(document->selected_cruiser, nullptr) << "the canvas is current";
    for (const char* key : {"MenuOther|Increase_Brush_Size", "MenuOther|Increase_Brush_Size",
                            "MenuOther|Set_Opacity_to_50%"})
        Menu(key);
    Orvella::Platform::RunLoop::current().advanceBy(500ms);
    Stroke({-90, 0}, {90, 0});

    // The dropper: an Option-click with the brush takes the paper's white.
    QTest::mouseClick(view, Qt::LeftButton, Qt::AltModifier, At(kWidth - 10, kHeight - 10));
    ASSERT_EQ(MainColour(), 0xFFFFFFu) << "the dropper took the paper's colour";
    Stroke({-90, 20}, {90, 20});

    // The mixer's sample tool takes a colour painted on its pad.
    Menu("Panel|Mixer");
    QDockWidget* mixer = window().palette("Mixer");
    ASSERT_NE(mixer, nullptr);
    auto* pad = mixer->findChild<Orvella::UI::MixerPadView*>();
    ASSERT_NE(pad, nullptr);
    screen_check::Settle();
    MixerTool(*mixer, 0);
    Orvella::Color::CurrentColor::instance().set_color_rgb(0x2040C0u, true);
    DragOn(pad, QPoint(pad->width() / 4, pad->height() / 2), QPoint(pad->width() * 3 / 4, pad->height() / 2));
    Orvella::Color::CurrentColor::instance().set_color_rgb(0x00FF00u, true);
    MixerTool(*mixer, 2);
    QTest::mouseClick(pad, Qt::LeftButton, {}, QPoint(pad->width() / 2, pad->height() / 2));
    const uint32_t sampled = MainColour();
    ASSERT_NE(sampled, 0x00FF00u) << "the sample tool took the pad's colour";
    Stroke({-90, 40}, {90, 40});

    // A rectangle selection and an effect inside it.
    ChooseTool(Orvella::Tools::kRectSelectionToolNumber);
    const QPoint middle(view->width() / 2, view->height() / 2);
    DragOn(view, middle + QPoint(-60, -70), middle + QPoint(60, 50));
    ASSERT_TRUE(enabled("MenuFocus|Super_Soften"));
    WhenDialogShows(TypeInItsOneLine(QStringLiteral("4")));
    Menu("MenuFocus|Super_Soften");
    ChooseTool(Orvella::Tools::kBrushToolNumber);

    // The recording ends under the name offered.
    WhenDialogShows([](QDialog& dialog) { dialog.accept(); });
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    orvella_test::RecordingAlertPresenter alerts;
    Orvella::Resources::IAlertPresenter* presenterBefore = Orvella::Resources::AlertPresenterSlot::set(&alerts);
    const std::string text = ExportRecording("session.txt");
    Orvella::Resources::AlertPresenterSlot::set(presenterBefore);
    ASSERT_TRUE(alerts.shown.empty()) << "the recording is written as text: " << alerts.shown.front();
    const std::string inWindow = scratch.path() + "/window.rif";
    ASSERT_EQ(shell->handle({"save", inWindow}), "");

    const std::string replayed = scratch.path() + "/replayed.rif";
    ASSERT_EQ(PlayHeadless({scratch.write("document.txt", kNewDocument), scratch.path() + "/layer.txt",
                            scratch.write("other.txt", kOtherSettings),
                            scratch.path() + "/session.txt"},
                           replayed),
              "");
    const std::string saved = FileBytes(inWindow), played = FileBytes(replayed);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.size(), played.size());
    EXPECT_TRUE(saved == played) << "the replayed document differs from the one painted; the recording:\n" << text;
}

} // namespace
} // namespace recording_replay_window_test
