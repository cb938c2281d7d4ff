// Canvas > Canvas Size in the program on screen: the dialog shows the
// document's size, OK with margins typed grows (or cuts) the document in one
// undo step with its pixels moved by the margins, and Cancel changes
// nothing; the layers panel's Trim button cuts a layer to its content. And
// Canvas > Colour Proofing Settings on the same small document: the canvas
// widget shows the document through the chosen press profile until Colour
// Proofing is switched off.
#include "window_fixture.h"

#include "colormgmt/cm_proofing.h"
#include "colormgmt/cms_manager.h"
#include "colormgmt/test_profiles.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/picture.h"
#include "picture/undo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace canvas_size_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

constexpr uint32_t kRed = 0x00FF0000u;

class CanvasSizeWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string script = scratch.write(
            "new.txt", "is_orvella_3\nscript_version_number version 15\n"
                       "new width 64 height 48 resolution 72.00000 width_unit 1 height_unit 1 resolution_unit 1 "
                       "paper_color red 255 green 255 blue 255\n");
        ASSERT_EQ(shell->handle({"play", script}), "");
        document = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->width, 64);
        // A red pixel at (10, 8).
        const unsigned int red = kRed;
        ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), 8, 10, 1, &red));
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0xFFFFFFu;
    }
    int Steps() { return countqueue(&document->undo_queue); }
    // Fills the dialog's four lines (top, left, bottom, right) and answers it;
    // the texts of its labels come back.
    void AnswerWith(std::vector<QString> margins, bool ok, QStringList* shown) {
        WhenDialogShows([margins, ok, shown](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("Canvas Size"));
            for (QLabel* label : dialog.findChildren<QLabel*>()) shown->append(label->text());
            const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
            if (fields.size() != 4) {
                ADD_FAILURE() << "the dialog has " << fields.size() << " lines";
                dialog.reject();
                return;
            }
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(fields[i]->text(), QStringLiteral("0")) << "every run starts from 0";
                fields[i]->setText(margins[size_t(i)]);
                Q_EMIT fields[i]->editingFinished();
            }
            if (ok)
                dialog.accept();
            else
                dialog.reject();
        });
    }
};

TEST_F(CanvasSizeWindow, OKTakesTheMarginsInOneStepAndCancelChangesNothing) {
    ASSERT_TRUE(enabled("MenuCanvas|Canvas_Size"));
    const int steps = Steps();
    QStringList shown;
    AnswerWith({"5", "10", "0", "-4"}, false, &shown);
    const int before = dialogsShown;
    Menu("MenuCanvas|Canvas_Size");
    ASSERT_EQ(dialogsShown, before + 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("64 pixels"))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("48 pixels"))) << shown.join('|').toStdString();
    EXPECT_EQ(document->width, 64);
    EXPECT_EQ(document->height, 48);
    EXPECT_EQ(Steps(), steps) << "cancelled: no step";

    shown.clear();
    AnswerWith({"5", "10", "0", "-4"}, true, &shown);
    Menu("MenuCanvas|Canvas_Size");
    ASSERT_EQ(dialogsShown, before + 2);
    EXPECT_EQ(document->width, 64 + 10 - 4);
    EXPECT_EQ(document->height, 48 + 5);
    EXPECT_EQ(Pixel(20, 13), kRed) << "the picture moved by the left and top margins";
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFu) << "new rows take the paper colour";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the new canvas";

    Menu("MenuEdit|Undo");
    EXPECT_EQ(document->width, 64);
    EXPECT_EQ(document->height, 48);
    EXPECT_EQ(Pixel(10, 8), kRed);
}

TEST_F(CanvasSizeWindow, ColourProofingShowsTheCanvasAsThePressPrintsIt) {
    // A press profile in this test's profile folder, listed from now on (the
    // manager, made once, scans the folders of the first test).
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const std::string folder = std::string(data) + "/icc";
    std::filesystem::create_directories(folder);
    (void)cm_test::putProfile(folder, "test_press.icc", cm_test::cmykProfile());
    ColorMgmt::CMSManager::instance().LoadProfilesFolder(folder);
    ASSERT_EQ(Mismatch(), "");

    // A person picks the press in the list, ticks the switch and confirms.
    bool picked = false;
    WhenDialogShows([&picked](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("CM Color Proofing"));
        for (QComboBox* list : dialog.findChildren<QComboBox*>()) {
            const int at = list->findText(QStringLiteral("Test CMYK press"));
            if (at >= 0) {
                list->setCurrentIndex(at);
                emit list->activated(at); // as a person's pick is told
                picked = true;
            }
        }
        QList<QCheckBox*> checks = dialog.findChildren<QCheckBox*>();
        ASSERT_EQ(checks.size(), 1);
        EXPECT_TRUE(checks[0]->isEnabled()) << "a document is open";
        checks[0]->setChecked(true);
        dialog.accept();
    });
    Menu("MenuCanvas|CM_ColorProofingSettings");
    ASSERT_TRUE(picked);
    const ColorMgmt::Transform* proof = ColorMgmt::DocumentProofing::instance().transformFor(document);
    ASSERT_NE(proof, nullptr);

    // Every picture pixel on screen is the composite through the proof.
    auto* area = screen_check::AreaOf(document);
    ASSERT_NE(area, nullptr);
    auto* canvasView = area->view();
    ASSERT_NE(canvasView, nullptr);
    if (canvasView->pendingDelayedRects() > 0) canvasView->displayDelayedRects();
    screen_check::Settle();
    const QImage shown = canvasView->windowImage();
    std::vector<uint32_t> proofed = screen_check::Composite(document);
    ASSERT_FALSE(proofed.empty());
    proof->apply(proofed.data(), size_t(document->width) * 4, size_t(document->width), size_t(document->height));
    const QRect picture = area->pictureWindowRect() & QRect(QPoint(0, 0), shown.size());
    ASSERT_FALSE(picture.isEmpty());
    int compared = 0;
    for (int y = picture.top(); y <= picture.bottom(); ++y)
        for (int x = picture.left(); x <= picture.right(); ++x) {
            Point in{int16_t(y), int16_t(x)}, out{};
            area->window_point_to_picture_point(&in, &out);
            if (out.h < 0 || out.v < 0 || out.h >= document->width || out.v >= document->height) continue;
            const uint32_t want = proofed[size_t(out.v) * size_t(document->width) + size_t(out.h)] & 0xFFFFFFu;
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFFu, want) << "view (" << x << ", " << y << ")";
            ++compared;
        }
    EXPECT_GT(compared, document->width * document->height / 2) << "most of the picture is in view";
    EXPECT_NE(proofed[size_t(8) * size_t(document->width) + 10] & 0xFFFFFFu, kRed) << "the press cannot print pure red";
    EXPECT_NE(Mismatch(), "") << "the screen shows the proof, not the document's own pixels";

    // Colour Proofing off: the canvas shows the document again.
    Menu("MenuCanvas|CM_ColorProofingToggle");
    EXPECT_EQ(ColorMgmt::DocumentProofing::instance().transformFor(document), nullptr);
    EXPECT_EQ(Mismatch(), "");
    // And on again from the menu alone: the canvas shows the proof at once.
    Menu("MenuCanvas|CM_ColorProofingToggle");
    ASSERT_NE(ColorMgmt::DocumentProofing::instance().transformFor(document), nullptr);
    EXPECT_NE(Mismatch(), "") << "the screen shows the proof as soon as proofing is on";
    Menu("MenuCanvas|CM_ColorProofingToggle");
    EXPECT_EQ(Mismatch(), "");
}

// The layers panel's Trim button: it is enabled for a fixed-size image layer
// (a pasted one) and not for a self-extending one (a new layer); a click
// cuts the layer to its painted pixels in one undo step, and the screen
// shows the document after the click and after its undo.
class TrimWindow : public WindowTest {
protected:
    QPushButton* TrimButton() {
        for (QPushButton* button : window().findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Trim")) return button;
        return nullptr;
    }
    // The rectangle on the canvas of a layer's pixels that are not clear.
    static Rect Painted(Picture::layer* l) {
        Rect r{32767, 32767, -32768, -32768};
        std::vector<unsigned int> row(size_t(l->width));
        for (int y = 0; y < l->height; ++y) {
            EXPECT_TRUE(tile_store::get_row(l->pixel_db.get(), y, 0, l->width, row.data()));
            for (int x = 0; x < l->width; ++x) {
                if ((row[size_t(x)] >> 24) == 0xFF) continue;
                r.top = int16_t(std::min(int(r.top), l->v + y));
                r.left = int16_t(std::min(int(r.left), l->h + x));
                r.bottom = int16_t(std::max(int(r.bottom), l->v + y + 1));
                r.right = int16_t(std::max(int(r.right), l->h + x + 1));
            }
        }
        return r;
    }
};

TEST_F(TrimWindow, TheTrimButtonCutsAPastedLayerToItsPaintInOneStep) {
    NewDocumentInView(200, 160);
    Menu("MenuLayers|New_Layer");
    auto* drawn = dynamic_cast<Picture::layer*>(document->selected_cruiser);
    ASSERT_NE(drawn, nullptr);
    Stroke({-30, -5}, {30, 5});
    screen_check::Settle();
    QPushButton* trim = TrimButton();
    ASSERT_NE(trim, nullptr);
    EXPECT_FALSE(trim->isEnabled()) << "a self-extending layer keeps its border";

    // The layer's pixels copied and pasted in place: a fixed-size layer of
    // the canvas's size with the stroke in its middle.
    Menu("MenuSelect|All");
    Menu("MenuEdit|Copy");
    Menu("MenuEdit|Paste_In_Place");
    screen_check::Settle();
    auto* pasted = dynamic_cast<Picture::layer*>(document->selected_cruiser);
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, drawn);
    ASSERT_FALSE(pasted->is_floating);
    const Rect paint = Painted(pasted);
    ASSERT_LT(paint.left, paint.right) << "the stroke was pasted";
    ASSERT_GT(paint.left, pasted->h);
    ASSERT_LT(paint.bottom, pasted->v + pasted->height);
    const int width = pasted->width, height = pasted->height, h = pasted->h, v = pasted->v;
    const std::vector<uint32_t> before = screen_check::Composite(document);
    ASSERT_TRUE(trim->isEnabled());

    const int steps = countqueue(&document->undo_queue);
    QTest::mouseClick(trim, Qt::LeftButton);
    screen_check::Settle();
    EXPECT_EQ(countqueue(&document->undo_queue), steps + 1) << "one step";
    EXPECT_EQ(pasted->h, paint.left);
    EXPECT_EQ(pasted->v, paint.top);
    EXPECT_EQ(pasted->width, paint.right - paint.left);
    EXPECT_EQ(pasted->height, paint.bottom - paint.top);
    EXPECT_EQ(pasted->bounds.left, paint.left);
    EXPECT_EQ(pasted->bounds.bottom, paint.bottom);
    EXPECT_EQ(screen_check::Composite(document), before) << "the picture stays as it was";
    EXPECT_EQ(Mismatch(), "") << "after the click";

    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(pasted->width, width);
    EXPECT_EQ(pasted->height, height);
    EXPECT_EQ(pasted->h, h);
    EXPECT_EQ(pasted->v, v);
    EXPECT_EQ(Mismatch(), "") << "after undo";
}

} // namespace
} // namespace canvas_size_window_test
