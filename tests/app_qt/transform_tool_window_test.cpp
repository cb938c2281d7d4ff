// The transform tool in the started program: chosen from the toolbox, a
// layer's patch is dragged by a corner handle (move mode scales from a
// handle) or by its body, Enter commits it in one undo step and Escape puts
// every pixel back; the screen shows the document after each. Zoomed to fit
// a large canvas, a drag shows the screen preview's tinted silhouette over
// the lifted layer, and the commit and its undo leave the screen showing
// the document.
#include "window_fixture.h"

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "transform/selection_dialogs.h"
#include "transform/transform_tool.h"

#include <QDialog>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>
#include <numbers>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;
namespace T = Zantiq::Orvella::Transform;

constexpr uint32_t kPatch = 0x00C02010u; // opaque (mask byte 0)

class TransformToolWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(64, 64);
        if (HasFatalFailure()) return;
        Menu("MenuLayers|New_Layer");
        drawn = dynamic_cast<Picture::layer*>(document->selected_cruiser);
        ASSERT_NE(drawn, nullptr);
        // A 40 x 36 patch at (10, 8).
        for (int y = 8; y < 44; ++y)
            for (int x = 10; x < 50; ++x)
                ASSERT_TRUE(tile_store::put_row(drawn->pixel_db.get(), y - drawn->v, x - drawn->h, 1, &kPatch));
        document->Invalidate();
        screen_check::Settle();
    }
    // The current layer's colour at a document pixel, its mask byte kept;
    // 0xFF000000 where the layer has nothing.
    uint32_t LayerAt(int x, int y) {
        auto* l = dynamic_cast<Picture::layer*>(document->selected_cruiser);
        if (l == nullptr) return 0xDEADBEEFu;
        uint32_t v = 0xFF000000u;
        if (!tile_store::get_row(l->pixel_db.get(), y - l->v, x - l->h, 1, &v)) return 0xFF000000u;
        return v;
    }
    T::CTransformTool* Tool() { return dynamic_cast<T::CTransformTool*>(Orvella::Tools::g_Tool().GetCurrentTool()); }
    void ChooseTool() {
        QToolButton* button = window().toolButton(T::kTransformToolNumber);
        ASSERT_NE(button, nullptr) << "the toolbox has the transform tool";
        button->click();
        screen_check::Settle();
        ASSERT_EQ(Orvella::Tools::g_Tool().number(), T::kTransformToolNumber);
        ASSERT_NE(Tool(), nullptr);
        ASSERT_TRUE(Tool()->IsValidTarget()) << "the layer's patch is lifted into the frame";
    }

    Picture::layer* drawn = nullptr;
};

TEST_F(TransformToolWindow, ACornerDraggedInMoveModeScalesAndEnterCommitsOneStep) {
    const int steps = Steps();
    ChooseTool();
    EXPECT_EQ(Tool()->Mode(), T::CTransformTool::kMove);
    const Rect start = Tool()->Session().Handles().startRect;
    EXPECT_EQ(start.left, 10);
    EXPECT_EQ(start.top, 8);
    EXPECT_EQ(start.right, 50);
    EXPECT_EQ(start.bottom, 44);

    // Corner 2 (bottom right) to (60, 56): the frame grows about corner 0.
    DragOn(view, At(50, 44), At(60, 56));
    screen_check::Settle();
    EXPECT_EQ(Tool()->Mode(), T::CTransformTool::kMove) << "back in move mode after the release";
    ASSERT_TRUE(Tool()->IsDirty());
    EXPECT_NEAR(Tool()->Session().Handles().corners[2].x, 60, 0.01);
    EXPECT_NEAR(Tool()->Session().Handles().corners[2].y, 56, 0.01);
    EXPECT_NEAR(Tool()->Session().Handles().corners[0].x, 10, 0.01) << "the opposite corner stays";
    EXPECT_EQ(Steps(), steps) << "nothing is in the document before the commit";
    EXPECT_EQ(Mismatch(), "") << "the screen shows the preview the document holds";

    QTest::keyClick(view, Qt::Key_Return);
    screen_check::Settle();
    EXPECT_EQ(Steps(), steps + 1) << "the commit is one undo step";
    EXPECT_EQ(Orvella::Tools::g_Tool().number(), 2) << "Enter hands over to the layer adjuster";
    EXPECT_EQ(LayerAt(12, 10), kPatch);
    EXPECT_EQ(LayerAt(57, 53), kPatch) << "the patch reaches the dragged corner";
    EXPECT_EQ(LayerAt(62, 59) >> 24, 255u) << "clear past it";
    EXPECT_EQ(Mismatch(), "");

    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(LayerAt(48, 42), kPatch);
    EXPECT_EQ(LayerAt(57, 53) >> 24, 255u) << "undo takes the scaled patch back";
    EXPECT_EQ(Mismatch(), "");
}

TEST_F(TransformToolWindow, EscapeAfterAMovePutsEveryPixelBackAndTheToolStartsOver) {
    const int steps = Steps();
    ChooseTool();
    // Inside the frame and off every handle: a move by (10, 12).
    DragOn(view, At(20, 17), At(30, 29));
    screen_check::Settle();
    ASSERT_TRUE(Tool()->IsDirty());
    EXPECT_NEAR(Tool()->Session().Handles().corners[0].x, 20, 0.01);
    EXPECT_NEAR(Tool()->Session().Handles().corners[0].y, 20, 0.01);

    QTest::keyClick(view, Qt::Key_Escape);
    screen_check::Settle();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), T::kTransformToolNumber) << "the tool stays to start over";
    EXPECT_FALSE(Tool()->IsDirty());
    EXPECT_TRUE(Tool()->IsValidTarget());
    EXPECT_NEAR(Tool()->Session().Handles().corners[0].x, 10, 0.01) << "the frame is back at its start";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Mismatch(), "");

    // Leaving the tool with nothing pending: the layer is its old self.
    ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber));
    screen_check::Settle();
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(LayerAt(12, 10), kPatch);
    EXPECT_EQ(LayerAt(49, 43), kPatch);
    EXPECT_EQ(LayerAt(55, 50) >> 24, 255u);
    EXPECT_EQ(Mismatch(), "");
}

// The Orientation menu's mode items select the tool and its mode; a press
// outside the frame and off every handle does nothing.
TEST_F(TransformToolWindow, TheMenuModesChooseTheToolAndWhatADragDoes) {
    const struct {
        const char* item;
        int16_t mode;
        T::DragKind drag;
    } cases[] = {
        {"MenuOrientation|Rotate", T::CTransformTool::kRotate, T::DragKind::rotate},
        {"MenuOrientation|Skew", T::CTransformTool::kSkew, T::DragKind::skew},
        {"MenuOrientation|Distort", T::CTransformTool::kDistort, T::DragKind::distort},
        {"MenuOrientation|PersDistort", T::CTransformTool::kPerspectiveDistort, T::DragKind::perspective},
        {"MenuOrientation|Scale", T::CTransformTool::kScale, T::DragKind::scale},
        {"MenuOrientation|Move", T::CTransformTool::kMove, T::DragKind::move},
    };
    for (const auto& c : cases) {
        Menu(c.item);
        screen_check::Settle();
        ASSERT_EQ(Orvella::Tools::g_Tool().number(), T::kTransformToolNumber) << c.item;
        EXPECT_EQ(Tool()->Mode(), c.mode) << c.item;
        EXPECT_EQ(Tool()->Drag(), c.drag) << c.item;
    }
    DragOn(view, At(60, 60), At(62, 62));
    screen_check::Settle();
    EXPECT_FALSE(Tool()->IsDirty()) << "a press outside the frame does nothing";

    // Rotate mode: the corner drag turns the frame; Commit commits it.
    Menu("MenuOrientation|Rotate");
    const int steps = Steps();
    DragOn(view, At(50, 44), At(36, 56));
    screen_check::Settle();
    ASSERT_TRUE(Tool()->IsDirty());
    EXPECT_NE(Tool()->Session().Handles().corners[1].y, 8.0) << "the corners turned";
    Menu("MenuOrientation|Commit");
    screen_check::Settle();
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Orvella::Tools::g_Tool().number(), 2);
    EXPECT_EQ(Mismatch(), "");
}

// Effects > Orientation > Rotate asks the angle in degrees (its source
// holds radians) and turns the frame as it is, a distorted one too: its
// sides and diagonals keep their lengths and its centre stays.
TEST_F(TransformToolWindow, TheRotateDialogTakesDegreesAndTurnsADistortedFrame) {
    ChooseTool();
    Menu("MenuOrientation|Distort");
    DragOn(view, At(50, 44), At(58, 50));
    screen_check::Settle();
    ASSERT_TRUE(Tool()->IsDirty());
    const std::vector<T::CHandles::CNode> distorted(std::begin(Tool()->Session().Handles().corners),
                                         std::end(Tool()->Session().Handles().corners));
    ASSERT_NEAR(distorted[2].x, 58, 0.01) << "the corner was dragged";
    QString shown;
    float radians = -1;
    WhenDialogsShow({[&](QDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>();
        if (field == nullptr) {
            ADD_FAILURE() << "the dialog has no line to type in";
            dialog.reject();
            return;
        }
        shown = field->text();
        field->setText(QStringLiteral("90"));
        Q_EMIT field->editingFinished();
        if (auto* angle = dynamic_cast<Orvella::DataBinding::TypedDataSource<float>*>(
                Orvella::DataBinding::DataSourceRegistry::instance()->find(T::kRotateAngleSource, false)))
            radians = angle->getValue();
        dialog.accept();
    }});
    Menu("MenuOrientation|RotateDlg");
    screen_check::Settle();
    EXPECT_EQ(shown, QStringLiteral("0.00"));
    EXPECT_NEAR(radians, std::numbers::pi / 2, 1e-6) << "90 degrees typed";
    const auto& turned = Tool()->Session().Handles().corners;
    auto length = [](const T::CHandles::CNode& a, const T::CHandles::CNode& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    const int pairs[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}};
    // Within a pixel's rounding: the turned corners land on whole pixels.
    for (const auto& p : pairs)
        EXPECT_NEAR(length(turned[p[0]], turned[p[1]]), length(distorted[size_t(p[0])], distorted[size_t(p[1])]), 0.75)
            << "corners " << p[0] << " and " << p[1];
    // A quarter turn: each side now runs at right angles to where it ran.
    const double before = std::atan2(distorted[1].y - distorted[0].y, distorted[1].x - distorted[0].x);
    const double after = std::atan2(turned[1].y - turned[0].y, turned[1].x - turned[0].x);
    EXPECT_NEAR(std::remainder(after - before, 2 * std::numbers::pi), std::numbers::pi / 2, 0.05);
    // Nobody is there to answer from now on; the turn is committed.
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    Menu("MenuOrientation|Commit");
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
}

// A large canvas zoomed to fit: a corner dragged shows the tinted
// silhouette where the frame goes (the layer lifted out beneath it, nothing
// rendered into the document), Enter commits the full-resolution result and
// Undo takes it back, the screen showing the document after each.
class TransformScreenPreviewWindow : public WindowTest {
protected:
    static constexpr int kWidth = 1200, kHeight = 900;
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(kWidth, kHeight);
        if (HasFatalFailure()) return;
        Menu("MenuLayers|New_Layer");
        drawn = dynamic_cast<Picture::layer*>(document->selected_cruiser);
        ASSERT_NE(drawn, nullptr);
        const std::vector<uint32_t> row(600, kPatch);
        for (int y = 100; y < 500; ++y)
            ASSERT_TRUE(tile_store::put_row(drawn->pixel_db.get(), y - drawn->v, 100 - drawn->h, 600, row.data()));
        document->Invalidate();
        Menu("MenuWindow|Zoom_To_Fit");
        screen_check::Settle();
        ASSERT_LT(document->zoom, 0x10000) << "the canvas is larger than the view";
    }
    uint32_t LayerAt(int x, int y) {
        auto* l = dynamic_cast<Picture::layer*>(document->selected_cruiser);
        uint32_t v = 0xFF000000u;
        if (l == nullptr || !tile_store::get_row(l->pixel_db.get(), y - l->v, x - l->h, 1, &v)) return 0xFF000000u;
        return v;
    }
    QRgb ShownAt(int x, int y) {
        screen_check::SettleThrottledRedraws(view);
        const QPoint p = At(x, y);
        return area->view()->windowImage().pixel(p);
    }
    T::CTransformTool* Tool() { return dynamic_cast<T::CTransformTool*>(Orvella::Tools::g_Tool().GetCurrentTool()); }
    Picture::layer* drawn = nullptr;
};

TEST_F(TransformScreenPreviewWindow, ADragAtFitZoomShowsTheSilhouetteAndEnterAndUndoShowTheDocument) {
    EXPECT_FALSE(T::CTransformTool::RubyPreview().getValue()) << "the full preview is the first choice";
    // The saved setting chooses the screen preview for this drag.
    struct ScreenPreviewOn {
        ScreenPreviewOn() { T::CTransformTool::RubyPreview().setValue(true, nullptr); }
        ~ScreenPreviewOn() { T::CTransformTool::RubyPreview().setValue(false, nullptr); }
    } on;
    const int steps = Steps();
    QToolButton* button = window().toolButton(T::kTransformToolNumber);
    ASSERT_NE(button, nullptr);
    button->click();
    screen_check::Settle();
    ASSERT_NE(Tool(), nullptr);
    ASSERT_TRUE(Tool()->IsValidTarget());
    EXPECT_FALSE(Tool()->Session().FullPreview());

    // Corner 2 from (700, 500) to (900, 650): the frame grows about corner 0.
    DragOn(view, At(700, 500), At(900, 650));
    screen_check::Settle();
    ASSERT_TRUE(Tool()->IsDirty());
    EXPECT_EQ(Steps(), steps) << "nothing is in the document before the commit";
    EXPECT_EQ(LayerAt(300, 300) >> 24, 255u) << "the layer is lifted out under the silhouette";
    // The tint at display alpha 192 over the white paper, inside the new
    // frame both where the patch was and past it.
    const T::CTransformScreenPreview& preview = Tool()->ScreenPreview();
    ASSERT_GT(preview.PixelWidth(), 0);
    for (const QPoint doc : {QPoint(300, 300), QPoint(850, 620)}) {
        const QPoint w = At(doc.x(), doc.y());
        EXPECT_EQ(preview.PixelAt(w.x() - preview.PixelRect().left, w.y() - preview.PixelRect().top),
                  T::kScreenPreviewTint)
            << doc.x() << "," << doc.y();
        const QRgb shown = ShownAt(doc.x(), doc.y());
        EXPECT_NEAR(qRed(shown), 0xBF, 2) << doc.x() << "," << doc.y();
        EXPECT_NEAR(qGreen(shown), 0xBF, 2) << doc.x() << "," << doc.y();
        EXPECT_NEAR(qBlue(shown), 0xCB, 2) << doc.x() << "," << doc.y();
    }
    EXPECT_EQ(qRgb(255, 255, 255), ShownAt(1000, 800) | 0xFF000000u) << "outside the frame the paper";
    EXPECT_EQ(Mismatch(), "") << "beside the silhouette the screen shows the document";

    QTest::keyClick(view, Qt::Key_Return);
    screen_check::Settle();
    EXPECT_EQ(Steps(), steps + 1) << "the commit is one undo step";
    EXPECT_EQ(LayerAt(850, 620), kPatch) << "the patch reaches the dragged corner";
    EXPECT_EQ(LayerAt(300, 300), kPatch);
    EXPECT_EQ(ShownAt(850, 620) & 0xFFFFFFu, kPatch) << "the screen shows the committed pixels";
    EXPECT_EQ(Mismatch(), "");

    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(LayerAt(300, 300), kPatch);
    EXPECT_EQ(LayerAt(850, 620) >> 24, 255u) << "undo takes the scaled patch back";
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
