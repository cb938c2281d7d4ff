// A recording made in a program that painted before it began replays, played
// by a new program without a display, to the picture the window saved, pixel
// for pixel: Apply Surface Texture's paper after impasto strokes, a variant
// chosen again after the size keys, the canvas lit in Surface Lighting by a
// light placed in its sphere, and a session in a long-used window
// (variants chosen in the selector, Show Impasto, size keys, undo and redo),
// a media variant chosen again after the size keys, a particle stroke
// whose press asked to commit the liquid-ink layer, and the same bristle and
// deformable strokes recorded twice in one program.
// Each test starts the program anew, as the painter does, and paints before
// recording.
#include "session_replay_fixture.h"

#include "picture/tile_store.h"
#include "wet/impasto_lighting.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace used_window_replay_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using session_replay::PictureDifference;

class UsedWindowReplay : public session_replay::SessionReplayWindow {
public:
    // A launch for every test: what a test painted before recording is all
    // the program painted.
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}

protected:
    void SizeKeys(const char* keys) {
        view->setFocus();
        for (const char* k = keys; *k != 0; ++k)
            QTest::keyClick(view, *k == ']' ? Qt::Key_BracketRight : Qt::Key_BracketLeft);
        screen_check::Settle();
    }
    // Canvas > Surface Lighting with Show Impasto switched on; the dialog.
    QDialog* SurfaceLightingShowingImpasto() {
        QDialog* dialog = OpenBeside("MenuCanvas|Surface_Lighting", QStringLiteral("Canvas Surface Lighting"));
        if (dialog == nullptr) return nullptr;
        QCheckBox* show = nullptr;
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            if (box->text() == QStringLiteral("Show Impasto")) show = box;
        EXPECT_NE(show, nullptr);
        if (show == nullptr) return nullptr;
        if (!show->isChecked()) QTest::mouseClick(show, Qt::LeftButton);
        screen_check::Settle();
        return dialog;
    }
    // The same, and OK.
    void ShowImpasto() {
        QDialog* dialog = SurfaceLightingShowingImpasto();
        ASSERT_NE(dialog, nullptr);
        CloseBeside(*dialog, QStringLiteral("OK"));
        // Nobody is there to answer dialogs again: scripts play at once.
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
        ASSERT_TRUE(document->impasto_enabled);
    }
    // Effects > Surface Control > Apply Surface Texture, Reset (Using:
    // Paper, the settings as they ship) and OK; the preview on the document
    // shows exactly what OK applies: the grain where OK lays it, the lights
    // as the line prints them.
    void SurfaceTextureOfPaper() {
        QDialog* dialog = OpenBeside("MenuSurfaceControl|Apply_Surface_Tex", QStringLiteral("FX Apply Surface Texture Dialog"));
        ASSERT_NE(dialog, nullptr);
        QPushButton* reset = DialogButton(*dialog, QStringLiteral("Reset"));
        ASSERT_NE(reset, nullptr);
        QTest::mouseClick(reset, Qt::LeftButton);
        screen_check::Settle();
        const std::vector<uint32_t> previewed = app_test::PicturePixels(document);
        CloseBeside(*dialog, QStringLiteral("OK"));
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
        const std::vector<uint32_t> applied = app_test::PicturePixels(document);
        ASSERT_EQ(applied.size(), previewed.size());
        size_t differing = 0;
        for (size_t i = 0; i < applied.size(); ++i) differing += applied[i] != previewed[i];
        EXPECT_EQ(differing, 0u) << "pixels the preview showed otherwise than OK applied";
    }
    // Ends the recording, replays it headless and expects the window's
    // picture, naming `what` when it differs.
    void ExpectReplayed(const std::string& what) {
        PictureDifference d;
        const std::string text = ReplayedDiffers(d, what);
        EXPECT_EQ(d.pixels, 0) << what << ": pixels differ, by up to " << d.most << "/255; the recording:\n" << text;
    }
};

// The paper's grain lies where the replay lays it, in the preview and in the
// window, after a stroke of either impasto variant painted in an earlier
// document, on its canvas or on a new layer (whose origin lies 50 pixels
// beyond the document's corner).
TEST_F(UsedWindowReplay, SurfaceTextureAfterAnImpastoStrokeLaysThePaperWhereTheReplayDoes) {
    for (const bool onALayer : {false, true})
        for (const char* variant : {"Thick Impasto", "Grainy Depth"}) {
            const std::string what = std::string(variant) + (onALayer ? " on a layer" : " on the canvas");
            SCOPED_TRACE(what);
            ASSERT_NO_FATAL_FAILURE(NewDocumentInView(240, 180));
            if (onALayer) Menu("MenuLayers|New_Layer");
            ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Impasto"), QString::fromLatin1(variant)));
            Stroke({-90, -20}, {80, 30});
            ASSERT_NO_FATAL_FAILURE(NewDocumentInView(240, 180));
            Menu("MenuScriptsPal|Record_Script");
            ASSERT_TRUE(script_recording().full_recording);
            ASSERT_NO_FATAL_FAILURE(SurfaceTextureOfPaper());
            ExpectReplayed(what);
        }
}

// Lights placed in Surface Lighting's sphere point where no line prints
// them: the canvas shows them, while the dialog is open, exactly as OK lights
// it (the lights held to the line's precision) and as the replay lights it,
// and the lights keep the values the painter set.
TEST_F(UsedWindowReplay, SurfaceLightingShowsTheLightsPlacedInItsSphereAsOkAndTheReplayLightThem) {
    struct Placing {
        const char* what;
        bool drag;  // the selected light dragged there, else a click adds one
        QPoint to;  // in the sphere
    };
    const std::vector<Placing> cases = {
        {"the light dragged", true, {161, 113}},
        {"a light added", false, {47, 139}},
    };
    for (const Placing& placing : cases) {
        SCOPED_TRACE(placing.what);
        ASSERT_NO_FATAL_FAILURE(NewDocumentInView(240, 180));
        Menu("MenuScriptsPal|Record_Script");
        ASSERT_TRUE(script_recording().full_recording);
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Impasto"), QStringLiteral("Thick Impasto")));
        Stroke({-90, -20}, {80, 30});
        Stroke({-70, 50}, {90, -45});
        QDialog* dialog = SurfaceLightingShowingImpasto();
        ASSERT_NE(dialog, nullptr);
        QLabel* sphere = nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->pixmap().size() == QSize(200, 200)) sphere = label;
        ASSERT_NE(sphere, nullptr);
        emap_impasto* lighting = Orvella::Wet::impasto_lighting_of(document);
        ASSERT_NE(lighting, nullptr);
        const int lightsBefore = lighting->num_illuminants;
        const std::vector<uint32_t> unplaced = screen_check::Composite(document);
        const QPoint origin = sphere->contentsRect().topLeft();
        if (placing.drag) {
            const Point from = lighting->illum_preview[lighting->curr_illuminant].position;
            DragOn(sphere, origin + QPoint(from.h, from.v), origin + placing.to);
        } else {
            QTest::mouseClick(sphere, Qt::LeftButton, {}, origin + placing.to);
        }
        screen_check::Settle();
        ASSERT_EQ(lighting->num_illuminants, lightsBefore + (placing.drag ? 0 : 1));
        // The placed light points where the line's thousandths do not reach
        // (the lights keep what the painter set while the dialog is open).
        const float* direction = lighting->illuminants[lighting->curr_illuminant].direction;
        ASSERT_TRUE(std::any_of(direction, direction + 3, [](float d) { return std::round(d * 1000.0f) / 1000.0f != d; }));
        const std::vector<uint32_t> previewed = screen_check::Composite(document);
        EXPECT_NE(previewed, unplaced) << "the placed light shows on the canvas";
        CloseBeside(*dialog, QStringLiteral("OK"));
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
        const std::vector<uint32_t> applied = screen_check::Composite(document);
        ASSERT_EQ(applied.size(), previewed.size());
        ASSERT_FALSE(applied.empty());
        size_t differing = 0;
        for (size_t i = 0; i < applied.size(); ++i) differing += applied[i] != previewed[i];
        EXPECT_EQ(differing, 0u) << "pixels the preview lit otherwise than OK did";
        ExpectReplayed(placing.what);
    }
}

// A variant chosen again after its size changed paints as its replay does,
// in that recording and in the next.
TEST_F(UsedWindowReplay, AVariantChosenAgainAfterTheSizeKeysReplays) {
    ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Basic Round"), QStringLiteral("Large Round")));
    SizeKeys("]][");
    for (const char* recording : {"first recording", "second recording"}) {
        ASSERT_NO_FATAL_FAILURE(NewDocumentInView(240, 180));
        Menu("MenuScriptsPal|Record_Script");
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Basic Round"), QStringLiteral("Round")));
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Basic Round"), QStringLiteral("Large Round")));
        Stroke({-90, -20}, {80, 30});
        ExpectReplayed(recording);
    }
}

// A session recorded in a window that painted with many variants before:
// every variant chosen in the selector, the size keys, Show Impasto, undo
// and redo and an effect replay to the window's picture.
TEST_F(UsedWindowReplay, ASessionInALongUsedWindowReplays) {
    const std::vector<std::pair<const char*, const char*>> variantsUsed = {
        {"Bristle Oils", "Bristle Spray"}, {"Pencils", "Grainy Pencil"},   {"Impasto", "Thick Impasto"},
        {"Bristle Oils", "Deformable Round"}, {"Basic Round", "Large Round"}, {"Impasto", "Grainy Depth"}};
    // The painting before: each variant, a stroke, a size change.
    ASSERT_NO_FATAL_FAILURE(NewDocumentInView(240, 180));
    ASSERT_NO_FATAL_FAILURE(ShowImpasto());
    for (const auto& [category, variant] : variantsUsed) {
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QString::fromLatin1(category), QString::fromLatin1(variant)));
        Stroke({-80, -40}, {70, 35});
        SizeKeys("][");
    }
    ASSERT_NO_FATAL_FAILURE(NewDocumentInView(240, 180));
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    ASSERT_NO_FATAL_FAILURE(ShowImpasto());
    int row = 0;
    for (const auto& [category, variant] : variantsUsed) {
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QString::fromLatin1(category), QString::fromLatin1(variant)));
        if (row % 2 == 1) SizeKeys("]");
        const int y = -75 + row * 28;
        Stroke({-100, y}, {95, y + 17});
        // Single dabs, each a click.
        for (int x = -60; x <= 60; x += 40) {
            QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2 + x, view->height() / 2 + y + 8));
            screen_check::Settle();
        }
        ++row;
    }
    Menu("MenuEdit|Undo");
    Menu("MenuEdit|Undo");
    Menu("MenuEdit|Redo");
    ASSERT_NO_FATAL_FAILURE(SurfaceTextureOfPaper());
    ExpectReplayed("the session");
}

// A media variant chosen again after the size keys moved it from its base
// file's radius, by less than a pixel or by whole pixels, lays its tools out
// as its replay does (which builds the variant at the base radius before its
// size line moves it), in the first recording after the painting.
TEST_F(UsedWindowReplay, AMediaVariantChosenAgainAfterTheSizeKeysLaysItsToolsOutAsItsReplay) {
    struct SizedVariant {
        const char* category;
        const char* variant;
        const char* keys;
    };
    const std::vector<SizedVariant> cases = {
        {"Liquid Ink", "Smooth Ink", "]"},   // 6 to 7 pixels less a little: no new layout in the replay
        {"Liquid Ink", "Flat Ink", "]]"},    // whole pixels
        {"Bristle Oils", "Round Bristle", "]"},
        {"Liquid Ink", "Ink Only", "["},
    };
    for (const SizedVariant& sized : cases) {
        SCOPED_TRACE(std::string(sized.variant) + " after " + sized.keys);
        ASSERT_NO_FATAL_FAILURE(NewDocumentInView(240, 180));
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QString::fromLatin1(sized.category), QString::fromLatin1(sized.variant)));
        Stroke({-80, -40}, {70, 35});
        SizeKeys(sized.keys);
        ASSERT_NO_FATAL_FAILURE(NewDocumentInView(240, 180));
        Menu("MenuScriptsPal|Record_Script");
        ASSERT_TRUE(script_recording().full_recording);
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Basic Round"), QStringLiteral("Round")));
        Stroke({-100, -60}, {95, -43});
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QString::fromLatin1(sized.category), QString::fromLatin1(sized.variant)));
        Stroke({-100, -20}, {95, -3});
        ExpectReplayed(std::string(sized.variant) + " after " + sized.keys);
    }
}

// A particle stroke whose press asks to commit the liquid-ink layer under
// it: the question shows while the press is handled, the button is let go
// and Yes is clicked, and the pointer moves on unpressed. The window's picture is what the replay
// of its recording paints, and the next stroke paints on the committed layer.
TEST_F(UsedWindowReplay, APressAnsweringTheInkLayerCommitReplaysAsTheWindowPainted) {
    ASSERT_NO_FATAL_FAILURE(NewDocumentInView(240, 180));
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    Menu("MenuLayers|New_Layer");
    ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Liquid Ink"), QStringLiteral("Smooth Ink")));
    Stroke({-100, 60}, {95, -50});
    ASSERT_NE(document->selected_cruiser, nullptr);
    ASSERT_EQ(document->selected_cruiser->kind, Orvella::Picture::kCruiserLiquidInk) << "the ink stroke made a liquid-ink layer";
    ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Particles"), QStringLiteral("Spring Particles")));
    std::vector<std::string> asked;
    const QPoint middle(view->width() / 2, view->height() / 2);
    WhenDialogShows([&asked, this, middle](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (box == nullptr) {
            ADD_FAILURE() << "no question but " << dialog.objectName().toStdString();
            dialog.reject();
            return;
        }
        asked.push_back(box->text().toStdString());
        // The painter lets the button go to answer: the release reaches the
        // window system while the question holds the window.
        QTest::mouseRelease(view->window()->windowHandle(), Qt::LeftButton, {},
                            view->mapTo(view->window(), middle + QPoint(-60, -60)));
        EXPECT_TRUE(window_test::AnswerQuestion(*box, true));
    });
    QTest::mousePress(view, Qt::LeftButton, {}, middle + QPoint(-60, -60));
    // The button is up: the pointer moves on over the canvas unpressed.
    for (int i = 1; i <= 16; ++i) {
        const QPoint p = middle + QPoint(-60, -60) + QPoint(120, 120) * i / 16;
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(view, &move);
    }
    Pause();
    for (int turn = 0; turn < 200 && QApplication::activeModalWidget() != nullptr; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(asked.size(), 1u) << "the press asked to commit the ink layer";
    EXPECT_NE(asked[0].find("Commit it?"), std::string::npos) << asked[0];
    ASSERT_NE(document->selected_cruiser, nullptr);
    EXPECT_EQ(document->selected_cruiser->kind, Orvella::Picture::kCruiserImage) << "Yes committed the ink layer to an image layer";
    // The pixels the current image layer holds (its store keeps 255 for
    // clear).
    const auto painted = [this] {
        auto* image = dynamic_cast<Orvella::Picture::layer*>(document->selected_cruiser);
        if (image == nullptr) return -1;
        int count = 0;
        std::vector<uint32_t> row(size_t(image->width));
        for (int y = 0; y < image->height; ++y) {
            EXPECT_TRUE(Orvella::Picture::tile_store::get_row(image->pixel_db.get(), y, 0, image->width, row.data()));
            for (uint32_t p : row) count += (p >> 24) < 128;
        }
        return count;
    };
    const int committed = painted();
    ASSERT_GT(committed, 300) << "the committed layer holds the ink";
    ASSERT_NO_FATAL_FAILURE(
        ChooseVariant(QStringLiteral("Watercolor Particles"), QStringLiteral("Watercolor Flow Particles")));
    Stroke({60, -60}, {-60, 60});
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    EXPECT_GT(painted(), committed) << "the stroke after the question paints on the committed layer";
    ExpectReplayed("a press that committed the ink layer");
}


// The same strokes recorded twice in one program replay both times, each
// recording played by a new program, to the window's picture: the bend a
// deformable head kept from the strokes before the recording began (its
// variant chosen again after a bristle variant keeps its head) is gone when
// the recording starts, as a new program starts without it; variants chosen
// again after a knife and after the head paint as their replay does.
TEST_F(UsedWindowReplay, TheSameStrokesRecordedTwiceInOneProgramReplayBothTimes) {
    const auto long_stroke = [this](QPoint from, QPoint to) {
        const QPoint middle(view->width() / 2, view->height() / 2);
        DragOn(view, from + middle, to + middle, {}, 48);
    };
    for (const char* recording : {"first recording", "second recording"}) {
        SCOPED_TRACE(recording);
        ASSERT_NO_FATAL_FAILURE(NewDocumentInView(240, 180));
        Menu("MenuScriptsPal|Record_Script");
        ASSERT_TRUE(script_recording().full_recording);
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Bristle Oils"), QStringLiteral("Round Bristle")));
        long_stroke({-100, -75}, {100, -60});
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Bristle Oils"), QStringLiteral("Deformable Round")));
        long_stroke({-100, -25}, {100, 5});
        long_stroke({100, 40}, {-100, 75});
        // Chosen again after a knife and after the head.
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Bristle Oils"), QStringLiteral("Palette Knife")));
        long_stroke({-90, 80}, {90, 60});
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Bristle Oils"), QStringLiteral("Deformable Round")));
        long_stroke({90, -80}, {-90, 20});
        ASSERT_NO_FATAL_FAILURE(ChooseVariant(QStringLiteral("Bristle Oils"), QStringLiteral("Round Bristle")));
        long_stroke({-100, 60}, {100, -40});
        ExpectReplayed(recording);
    }
}
} // namespace
} // namespace used_window_replay_window_test
