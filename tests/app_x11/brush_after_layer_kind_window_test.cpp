// In the window on an X server: a plug-in layer kind picked in the Layers
// menu chooses the Layer Adjuster, whether its dialog ends with OK or
// Cancel or the kind refuses a document with only the canvas. A brush
// variant chosen in the Brush Selector afterwards brings the brush back:
// the next stroke paints with it, and the Edit menu names it in words.
#include "app_qt/window_fixture.h"
#include "picture/undo_names.h"

#include "x11_environment.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

namespace Orvella = Zantiq::Orvella;

constexpr short kLayerAdjusterTool = 2;

class BrushAfterLayerKindWindow : public window_test::WindowTest {
protected:
    void SetUp() override {
        if (!x11_test::ServerRunning()) GTEST_SKIP() << "no Xvfb to start";
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        QDockWidget* dock = window().palette("Brushes");
        ASSERT_NE(dock, nullptr);
        variants = dock->findChild<QListWidget*>(QStringLiteral("brush-variant-list"));
        ASSERT_NE(variants, nullptr);
        ASSERT_GE(variants->count(), 2);
    }
    // A new white document in front at actual pixels, as File > New makes one.
    void NewDocumentInFront() {
        Picture::canvas* made = Orvella::App::NewHeadlessDocument(200, 150, "Paper", 0x00FFFFFFu);
        ASSERT_NE(made, nullptr);
        screen_check::Settle();
        document = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_EQ(document, made);
        area = screen_check::AreaOf(document);
        ASSERT_NE(area, nullptr);
        view = area->view();
        ViewAtActualPixelsInFocus();
    }
    void TearDown() override {
        if (!x11_test::ServerRunning()) return;
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        WindowTest::TearDown();
    }
    // The row of the variant list after the current one, clicked as the
    // painter chooses a variant.
    void ChooseAnotherVariant() {
        const int row = (variants->currentRow() + 1) % variants->count();
        QListWidgetItem* item = variants->item(row);
        variants->scrollToItem(item);
        QTest::mouseClick(variants->viewport(), Qt::LeftButton, {}, variants->visualItemRect(item).center());
        screen_check::Settle();
        ASSERT_EQ(variants->currentRow(), row);
    }
    // Picks the layer kind in the Layers menu and ends what it shows with the
    // button of that text: the dialog beside the document or the message
    // that refuses it.
    void PickLayerKind(const QString& kind, const QString& button) {
        QAction* item = LayerKindItem(kind);
        ASSERT_NE(item, nullptr);
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Attended);
        ended = false;
        shown.clear();
        told.clear();
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(widget);
                if (dialog == nullptr || !dialog->isVisible()) continue;
                for (QPushButton* b : dialog->findChildren<QPushButton*>())
                    if (b->text().remove(QLatin1Char('&')) == button) {
                        watch.stop();
                        ended = true;
                        shown = dialog->objectName();
                        if (auto* box = qobject_cast<QMessageBox*>(dialog)) told = box->text();
                        b->click();
                        return;
                    }
            }
        });
        watch.start(5);
        item->trigger();
        for (int turn = 0; turn < 2000 && !ended; ++turn) QTest::qWait(5);
        watch.stop();
        for (int turn = 0; turn < 1000 && Orvella::Effects::SemiModalDialog::current() != nullptr; ++turn)
            QTest::qWait(5);
        screen_check::Settle();
        Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
        ASSERT_TRUE(ended) << "no dialog of " << kind.toStdString() << " with " << button.toStdString();
    }
    std::string UndoText() {
        std::wstring text;
        (void)Orvella::Picture::undo_menu_text(document, false, text);
        return QString::fromStdWString(text).toStdString();
    }
    // Pixels of the document's composite that differ from what it was.
    int PaintedPixels(const std::vector<uint32_t>& before) {
        const std::vector<uint32_t> now = CompositePixels();
        int changed = 0;
        for (size_t i = 0; i < now.size(); ++i) changed += now[i] != before[i];
        return changed;
    }
    std::vector<uint32_t> CompositePixels() {
        std::vector<uint32_t> out(size_t(document->width) * size_t(document->height));
        Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
        layers.composite_start();
        for (int y = 0; y < document->height; ++y)
            EXPECT_TRUE(layers.pb_get_composited(document, y, 0, document->width,
                                                 reinterpret_cast<unsigned int*>(out.data()) + size_t(y) * size_t(document->width)));
        for (uint32_t& pixel : out) pixel &= 0x00FFFFFFu;
        return out;
    }

    QListWidget* variants = nullptr;
    bool ended = false;
    QString shown, told;
};

TEST_F(BrushAfterLayerKindWindow, AVariantChosenAfterALayerKindPaintsWithTheBrush) {
    struct Case {
        QString kind;
        QString button;
        bool refused; // told that a document with only the canvas has no layer for it
        bool layerMade; // the kind's layer is the current layer afterwards
    };
    const Case cases[] = {
        {QStringLiteral("Liquid Lens"), QStringLiteral("OK"), false, true},
        {QStringLiteral("Liquid Metal"), QStringLiteral("Cancel"), false, false},
        {QStringLiteral("Bevel"), QStringLiteral("OK"), true, false},
        {QStringLiteral("Tear"), QStringLiteral("OK"), true, false},
        {QStringLiteral("Burn"), QStringLiteral("OK"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        NewDocumentInFront();
        ASSERT_FALSE(HasFatalFailure());
        PickLayerKind(c.kind, c.button);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(!told.isEmpty(), c.refused) << shown.toStdString() << ": " << told.toStdString();
        if (c.refused) EXPECT_TRUE(told.contains(c.kind)) << "the refusal names the kind: " << told.toStdString();
        EXPECT_EQ(Orvella::Tools::get_tool(), kLayerAdjusterTool - 1) << "the kind chooses the Layer Adjuster";

        ChooseAnotherVariant();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(Orvella::Tools::get_tool(), Orvella::Tools::kBrushToolNumber - 1) << "the brush is back";
        const std::vector<uint32_t> before = CompositePixels();
        if (c.layerMade) {
            // Paint on the lens would not show: the first press asks to commit
            // the lens to an image layer and paints nothing.
            ASSERT_NE(document->selected_cruiser, nullptr);
            ASSERT_EQ(document->selected_cruiser->kind, Picture::kCruiserPlugin);
            QString asked;
            WhenDialogShows([&asked](QDialog& question) {
                asked = question.objectName();
                question.accept();
            });
            DragOn(view, At(40, 75), At(160, 75), {}, 16);
            screen_check::Settle();
            EXPECT_EQ(asked.toStdString(), "Commit") << "the press did not ask to commit the lens";
            EXPECT_EQ(PaintedPixels(before), 0);
            ASSERT_NE(document->selected_cruiser, nullptr);
            EXPECT_EQ(document->selected_cruiser->kind, Picture::kCruiserImage) << "the lens was not committed";
        }
        // The stroke paints where the painter sees it, and its undo step says so.
        DragOn(view, At(40, 75), At(160, 75), {}, 16);
        screen_check::Settle();
        EXPECT_GT(PaintedPixels(before), 100) << "the stroke painted nothing";
        EXPECT_EQ(UndoText(), "Undo Brush Stroke");
        EXPECT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
        document = nullptr;
    }
}

// A layer dragged with the Layer Adjuster is undone as a move of the layer,
// named as the painter knows it.
TEST_F(BrushAfterLayerKindWindow, ALayerMovedByTheAdjusterIsUndoneByItsName) {
    NewDocumentInFront();
    ASSERT_FALSE(HasFatalFailure());
    Menu("MenuLayers|New_Layer");
    DragOn(view, At(40, 75), At(160, 75), {}, 16);
    ASSERT_TRUE(Orvella::Tools::set_tool(kLayerAdjusterTool));
    DragOn(view, At(100, 75), At(120, 95), {}, 8);
    screen_check::Settle();
    EXPECT_EQ(UndoText(), "Undo Move Layer");
    EXPECT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
    document = nullptr;
}

} // namespace
