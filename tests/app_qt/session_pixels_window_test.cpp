// A painter's session recorded in the program on screen replays, played by
// a new program without a display, to the picture the window saved, pixel
// for pixel: strokes at sub-pixel positions with bristle, digital oil, round
// and airbrush variants (each chosen in the brush selector, which paints its
// preview), an effect in a selection, a text layer, and
// watercolour strokes whose wet layer runs on, on its timer, between and
// after them; effects on a transformed layer and on a committed text layer;
// the canvas lifted into a watercolour layer; a colour from the wheel
// painted with a brush whose colour varies in HSV.
#include "session_replay_fixture.h"

#include "color/current_color.h"
#include "script/recording.h"
#include "tools/tool_numbers.h"
#include "transform/transform_tool.h"
#include "ui/color_widgets.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QToolButton>

#include <chrono>
#include <string>
#include <thread>

namespace session_pixels_window_test {
namespace {

using session_replay::PictureDifference;
namespace Orvella = Zantiq::Orvella;

// The painter's sessions on the window a launch leaves for the suite.
class SessionPixelsWindow : public session_replay::SessionReplayWindow {};

TEST_F(SessionPixelsWindow, ARecordedSessionReplaysHeadlessToTheSavedPicture) {
    NewDocumentInView(240, 180);
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);

    // Strokes of bristle, digital oil, round and airbrush variants (the brush
    // tool's points between the drag's moves fall between pixels).
    ChooseVariant(QStringLiteral("Bristle Oils"), QStringLiteral("Round Bristle"));
    Stroke({-100, -70}, {95, -52});
    ChooseVariant(QStringLiteral("Bristle Oils"), QStringLiteral("Digital Oil"));
    Stroke({-90, -10}, {70, -65});
    ChooseVariant(QStringLiteral("Basic Round"), QStringLiteral("Large Round"));
    Stroke({-95, -30}, {90, -47});
    ChooseVariant(QStringLiteral("Soft Airbrushes"), QStringLiteral("Fine Airbrush"));
    Stroke({-80, 5}, {100, -20});

    // An effect in a rectangle selection, the selection then dropped.
    ChooseTool(Orvella::Tools::kRectSelectionToolNumber);
    const QPoint middle(view->width() / 2, view->height() / 2);
    DragOn(view, middle + QPoint(-70, -60), middle + QPoint(30, 10));
    WhenDialogShows(TypeInItsOneLine(QStringLiteral("3")));
    Menu("MenuFocus|Super_Soften");
    Menu("MenuSelect|None");

    // A text layer, typed into.
    ChooseTool(Orvella::Tools::kTextToolNumber);
    QTest::mouseClick(view, Qt::LeftButton, {}, At(30, 150));
    QTest::keyClicks(view, "Wash");
    ChooseTool(Orvella::Tools::kBrushToolNumber);

    // Watercolour strokes on their wet layer, which runs on between them and
    // after the last.
    ChooseVariant(QStringLiteral("Watercolor"), QStringLiteral("Watercolor Camel Hair"));
    Stroke({-100, 20}, {90, 45});
    Pause();
    Stroke({-60, 70}, {80, -5});
    Pause();
    Stroke({-20, 60}, {110, 62});
    Pause();

    WhenDialogShows([](QDialog& dialog) { dialog.accept(); });
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    const std::string text = ExportRecording("session.txt");
    ASSERT_NE(text.find("stroke_start"), std::string::npos) << text;
    EXPECT_NE(text.find("stroke_end\ndiffuse_water_color_layer\n"), std::string::npos)
        << "the wet layer ran on between the strokes:\n" << text;
    const PictureDifference d = WindowAgainstReplay();
    EXPECT_EQ(d.pixels, 0) << "pixels differ, by up to " << d.most << "/255; the recording:\n" << text;
}

// A layer transformed, its commit undone and redone, then a text layer that
// Fill commits, and the effects after it: the replay gives the picture the
// window saved.
TEST_F(SessionPixelsWindow, EffectsOnATransformedLayerAndACommittedTextReplay) {
    NewDocumentInView(240, 180);
    Menu("MenuScriptsPal|Record_Script");
    ChooseVariant(QStringLiteral("Basic Round"), QStringLiteral("Large Round"));
    Stroke({-95, -30}, {90, -47});
    Menu("MenuLayers|New_Layer");
    Stroke({-60, 10}, {70, 40});
    ChooseTool(Orvella::Transform::kTransformToolNumber);
    const QPoint middle(view->width() / 2, view->height() / 2);
    DragOn(view, middle + QPoint(70, 40), middle + QPoint(90, 60));
    screen_check::Settle();
    QTest::keyClick(view, Qt::Key_Return);
    screen_check::Settle();
    Menu("MenuEdit|Undo");
    Menu("MenuEdit|Redo");
    RunEffect("MenuSurfaceControl|Apply_Surface_Tex");
    ChooseTool(Orvella::Tools::kTextToolNumber);
    QTest::mouseClick(view, Qt::LeftButton, {}, At(30, 150));
    QTest::keyClicks(view, "Wash");
    ChooseTool(Orvella::Tools::kBrushToolNumber);
    for (const char* key : {"MenuEffects|Fill", "MenuSurfaceControl|Apply_Surface_Tex", "MenuFocus|Sharpen",
                            "MenuTonalControl|BrightnessContrast"})
        ASSERT_NO_FATAL_FAILURE(RunEffect(key)) << key;
    PictureDifference d;
    const std::string text = ReplayedDiffers(d);
    for (const char* line : {"\ntransform ", "\nundo\nredo\n", "\nedit_fill ", "\nsharpen ", "\nbrightness_contrast "})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
    int surfaces = 0;
    for (size_t at = text.find("\nnew_apply_surface_texture "); at != std::string::npos;
         at = text.find("\nnew_apply_surface_texture ", at + 1))
        ++surfaces;
    EXPECT_EQ(surfaces, 2) << text;
    EXPECT_EQ(d.pixels, 0) << "pixels differ, by up to " << d.most << "/255; the recording:\n" << text;
}

// Lifting the canvas into a watercolour layer while an image layer below
// another is current makes the new layer on top of every layer, in the
// window and in the replay.
TEST_F(SessionPixelsWindow, TheCanvasLiftedIntoAWatercolourLayerReplaysOnTop) {
    NewDocumentInView(240, 180);
    Menu("MenuScriptsPal|Record_Script");
    ChooseVariant(QStringLiteral("Basic Round"), QStringLiteral("Large Round"));
    Stroke({-90, 0}, {90, 20});
    MakeTwoLayers();
    Orvella::Picture::cruiser* ground = nullptr;
    Orvella::Layers::for_all_floaters_in_group(document, [&](Orvella::Picture::cruiser* item) {
        if (ground == nullptr) ground = item;
    });
    ASSERT_NE(ground, nullptr);
    ClickRow(ground);
    screen_check::Settle();
    ASSERT_EQ(document->selected_cruiser, ground);
    Menu("MenuLayers|Lift_Canvas_To_WC_Layer");
    screen_check::Settle();
    Orvella::Picture::cruiser* top = Orvella::Picture::cruiser::FromLink(document->children.prev);
    EXPECT_EQ(top->kind, Orvella::Picture::kCruiserWaterColor) << "the new layer is on top";
    EXPECT_EQ(document->selected_cruiser, top);
    PictureDifference d;
    const std::string text = ReplayedDiffers(d);
    EXPECT_NE(text.find("\nload_background_into_water_color_layer\n"), std::string::npos) << text;
    EXPECT_EQ(d.pixels, 0) << "pixels differ, by up to " << d.most << "/255; the recording:\n" << text;
}

// A colour picked on the colour wheel and painted with a brush whose colour
// varies in HSV: the window paints from the HSV form the replay rebuilds
// from the recorded colour line (the wheel's own word rounds otherwise).
TEST_F(SessionPixelsWindow, AWheelColourPaintedInHSVVariabilityReplays) {
    NewDocumentInView(240, 180);
    Menu("MenuScriptsPal|Record_Script");
    ChooseVariant(QStringLiteral("Watercolor Particles"), QStringLiteral("Watercolor Flow Particles"));
    QDockWidget* colours = window().palette("Colors");
    ASSERT_NE(colours, nullptr);
    if (!colours->isVisible()) Menu("Panel|Color");
    auto* wheel = colours->findChild<Orvella::UI::ColorWheel*>();
    ASSERT_NE(wheel, nullptr);
    screen_check::Settle();
    const uint32_t before = Orvella::Color::CurrentColor::instance().foreRGB;
    QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(wheel->width() / 2 + 7, wheel->height() / 2 + 11));
    ASSERT_NE(Orvella::Color::CurrentColor::instance().foreRGB, before) << "the wheel picked a colour";
    Stroke({-90, -10}, {90, 25});
    Pause();
    PictureDifference d;
    const std::string text = ReplayedDiffers(d);
    EXPECT_EQ(d.pixels, 0) << "pixels differ, by up to " << d.most << "/255; the recording:\n" << text;
}

} // namespace
} // namespace session_pixels_window_test
