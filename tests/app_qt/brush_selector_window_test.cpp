// The brush selector on screen: each variant of a category shows its own
// stroke picture (the one shipped beside it), the pointer resting on it names
// it and shows its dab and stroke previews; a click in the recent strip
// chooses that brush; and a hose variant chosen there
// paints its nozzle's items in a recording that a new program without a
// display replays to the same document.
#include "window_fixture.h"
#include "brushlib/current_variant.h"

#include "brush/engine/image_hose.h"
#include "content/types/nozzle_hose.h"
#include "picture/impasto_shading.h"
#include "script/recording.h"
#include "support/alert_recorder.h"
#include "support/current_brush.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <fstream>
#include <iterator>
#include <set>

namespace Brush = Zantiq::Orvella::Brush;

namespace brush_selector_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BrushSelectorWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        dock = window().palette("Brushes");
        ASSERT_NE(dock, nullptr);
        categories = dock->findChild<QListWidget*>(QStringLiteral("brush-category-list"));
        variants = dock->findChild<QListWidget*>(QStringLiteral("brush-variant-list"));
        ASSERT_TRUE(categories && variants);
    }
    // Picks a row of a list by its text, as a click on it does.
    static void Pick(QListWidget* list, const QString& text) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.front());
    }
    static QImage PictureOf(const QListWidgetItem* row) {
        const QSize shipped = row->icon().availableSizes().value(0);
        return row->icon().pixmap(shipped).toImage();
    }
    QDockWidget* dock = nullptr;
    QListWidget* categories = nullptr;
    QListWidget* variants = nullptr;
};

TEST_F(BrushSelectorWindow, EachVariantShowsItsOwnStrokePictureAndItsNameUnderThePointer) {
    Pick(categories, QStringLiteral("Image Hose"));
    ASSERT_EQ(variants->count(), 4);
    EXPECT_EQ(variants->iconSize(), QSize(102, 22)) << "half the stroke preview's size";
    std::set<QString> names;
    for (int row = 0; row < variants->count(); ++row) {
        const QListWidgetItem* item = variants->item(row);
        SCOPED_TRACE(item->text().toStdString());
        names.insert(item->text());
        EXPECT_EQ(item->icon().availableSizes().value(0), QSize(204, 44)) << "the variant's stroke picture";
        EXPECT_EQ(item->toolTip(), item->text()) << "the pointer resting on it names it";
    }
    EXPECT_EQ(names, (std::set<QString>{QStringLiteral("Grass"), QStringLiteral("Leaves"), QStringLiteral("Pebbles"),
                                        QStringLiteral("Stars")}));
    const QImage leaves = PictureOf(variants->findItems(QStringLiteral("Leaves"), Qt::MatchExactly).front());
    const QImage stars = PictureOf(variants->findItems(QStringLiteral("Stars"), Qt::MatchExactly).front());
    ASSERT_FALSE(leaves.isNull());
    EXPECT_TRUE(leaves != stars) << "two variants, two pictures";

    // Another category's variants show theirs, each its own.
    Pick(categories, QStringLiteral("Basic Round"));
    ASSERT_GE(variants->count(), 2);
    EXPECT_EQ(variants->item(0)->icon().availableSizes().value(0), QSize(204, 44));
    EXPECT_TRUE(PictureOf(variants->item(0)) != PictureOf(variants->item(1)));

    // The pointer resting on a variant shows its dab and stroke previews.
    QLabel* stroke = dock->findChild<QLabel*>(QStringLiteral("hover-variant-stroke-preview-image"));
    QLabel* nib = dock->findChild<QLabel*>(QStringLiteral("hover-variant-nib-preview-image"));
    ASSERT_TRUE(stroke && nib);
    Pick(categories, QStringLiteral("Image Hose"));
    Q_EMIT variants->itemEntered(variants->findItems(QStringLiteral("Stars"), Qt::MatchExactly).front());
    EXPECT_EQ(stroke->pixmap().size(), QSize(204, 44));
    EXPECT_FALSE(nib->pixmap().isNull());
    const QImage starsShown = stroke->pixmap().toImage();
    Q_EMIT variants->itemEntered(variants->findItems(QStringLiteral("Grass"), Qt::MatchExactly).front());
    EXPECT_TRUE(stroke->pixmap().toImage() != starsShown) << "the previews of the variant under the pointer";
}

// The wheel over the category list scrolls the list; at its end it scrolls
// nothing else: the panel around it stays where it is.
TEST_F(BrushSelectorWindow, TheWheelAtTheEndOfTheCategoryListLeavesThePanelInPlace) {
    QScrollArea* panel = nullptr;
    for (QWidget* up = categories->parentWidget(); up != nullptr && panel == nullptr; up = up->parentWidget())
        panel = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(panel, nullptr) << "the selector scrolls in its panel";
    // A short panel, so that it can scroll, and a list that scrolls.
    dock->resize(dock->width(), 160);
    categories->setFixedHeight(60);
    screen_check::Settle();
    ASSERT_GT(categories->verticalScrollBar()->maximum(), 0) << "the list scrolls";
    ASSERT_GT(panel->verticalScrollBar()->maximum(), 0) << "the panel scrolls";
    const int panelAt = panel->verticalScrollBar()->value();
    const QPoint at = categories->viewport()->rect().center();
    // A wheel turn the list leaves unaccepted goes on to the panel around it
    // (as the window system's events do; a sent one stops at the list).
    int passedOn = 0;
    for (int turn = 0; turn < 30; ++turn) {
        QWheelEvent wheel(at, categories->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(categories->viewport(), &wheel);
        if (!wheel.isAccepted()) {
            ++passedOn;
            QApplication::sendEvent(panel->viewport(), &wheel);
        }
    }
    screen_check::Settle();
    EXPECT_EQ(passedOn, 0) << "turns the list passed on to the panel";
    EXPECT_EQ(categories->verticalScrollBar()->value(), categories->verticalScrollBar()->maximum())
        << "the list went to its end";
    EXPECT_EQ(panel->verticalScrollBar()->value(), panelAt) << "the panel stays";
    categories->setMinimumHeight(0);
    categories->setMaximumHeight(QWIDGETSIZE_MAX);
}

// The stars chosen in the selector paint one star; then, on a new document,
// a recording of a stroke of them replays in a new program without a
// display to the same document byte for byte.
TEST_F(BrushSelectorWindow, AHoseVariantChosenHereRecordsAStrokeThatReplaysHeadless) {
    NewDocumentInView(240, 140);
    Pick(categories, QStringLiteral("Image Hose"));
    Pick(variants, QStringLiteral("Stars"));
    ASSERT_NE(Orvella::Content::NozzleHose().current(), nullptr);
    EXPECT_EQ(Orvella::Content::NozzleHose().current()->name, L"Stars") << "the variant chose its nozzle";
    QTest::mouseClick(view, Qt::LeftButton, {}, At(30, 30));
    EXPECT_NE(Brush::image_hose().counter(0), 0) << "the sequence stepped on";

    // The new document's script (the fixture's) starts the replay too.
    NewDocumentInView(240, 140);
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    Stroke({-100, 10}, {100, -10});
    WhenDialogShows([](QDialog& dialog) { dialog.accept(); });
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    const std::string text = ExportRecording("hose session.txt");
    EXPECT_NE(text.find("nozzle_change \"Nozzles\" \"Stars\""), std::string::npos) << text;
    const std::string inWindow = scratch.path() + "/window.rif";
    ASSERT_EQ(shell->handle({"save", inWindow}), "");

    const std::string replayed = scratch.path() + "/replayed.rif";
    ASSERT_EQ(PlayHeadless({scratch.path() + "/new.txt", scratch.path() + "/hose session.txt"}, replayed), "");
    const std::string saved = FileBytes(inWindow), played = FileBytes(replayed);
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(saved == played) << "the replayed document differs from the one painted; the recording:\n" << text;
}

// The words of a document's depth plane that stand off flat.
int RaisedDepth(Orvella::Picture::canvas* document) {
    if (document == nullptr || !document->depth_db.valid()) return 0;
    std::vector<uint32_t> row(size_t(document->width));
    int raised = 0;
    for (int y = 0; y < document->height; ++y) {
        EXPECT_TRUE(Orvella::Picture::tile_store::get_row(document->depth_db.get(), y, 0, document->width, row.data()));
        for (uint32_t word : row) raised += (word & 0xFFFF) != Orvella::Picture::kDepthFlat;
    }
    return raised;
}

// The ridges a knife raises in one document stay that document's: thick
// paint laid in a second document, recorded there, replays in a new program
// without a display to the same document byte for byte, and the first
// document keeps its ridges.
TEST_F(BrushSelectorWindow, AKnifesRidgesStayInTheirDocumentAndTheNextDocumentsStrokesReplayHeadless) {
    NewDocumentInView(240, 140);
    Orvella::Picture::canvas* knifed = document;
    Pick(categories, QStringLiteral("Impasto"));
    Pick(variants, QStringLiteral("Impasto Knife"));
    Stroke({-100, -40}, {95, -22});
    Stroke({-90, 20}, {70, -35});
    const int ridges = RaisedDepth(knifed);
    EXPECT_GT(ridges, 500) << "the knife raised its ridges";

    NewDocumentInView(240, 140);
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_TRUE(script_recording().full_recording);
    Pick(variants, QStringLiteral("Thick Impasto"));
    Stroke({-100, -40}, {95, -22});
    Stroke({-90, 20}, {70, -35});
    // A name of its own: another test's recording may hold the default.
    WhenDialogShows(TypeInItsOneLine(QStringLiteral("thick session")));
    Menu("MenuScriptsPal|Record_Script");
    ASSERT_FALSE(script_recording().full_recording);
    Orvella::UI::SetAttendance(Orvella::UI::Attendance::Automatic);
    const std::string text = ExportRecording("thick session.txt");
    const std::string inWindow = scratch.path() + "/thick window.rif";
    ASSERT_EQ(shell->handle({"save", inWindow}), "");
    EXPECT_EQ(RaisedDepth(knifed), ridges) << "the knife's document kept its ridges";

    const std::string replayed = scratch.path() + "/thick replayed.rif";
    ASSERT_EQ(PlayHeadless({scratch.path() + "/new.txt", scratch.path() + "/thick session.txt"}, replayed), "");
    const std::string saved = FileBytes(inWindow), played = FileBytes(replayed);
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(saved == played) << "the replayed document differs from the one painted; the recording:\n" << text;
}

} // namespace
} // namespace brush_selector_window_test

namespace brush_selector_window_test {
namespace {

// The recent strip lists the variants painted with, latest first; a click on
// one chooses it as the brush, and the strip never marks a variant other
// than the chosen one.
TEST_F(BrushSelectorWindow, AClickInTheRecentStripChoosesThatBrush) {
    NewDocumentInView(240, 140);
    QListWidget* recent = dock->findChild<QListWidget*>(QStringLiteral("brush-mru-list"));
    ASSERT_NE(recent, nullptr);
    const struct {
        const char* category;
        const char* variant;
    } used[] = {{"Basic Round", "Round"}, {"Blenders", "Flat Blender"}, {"Pencils", "Soft Pencil"}};
    int y = -30;
    for (const auto& u : used) {
        Pick(categories, QString::fromLatin1(u.category));
        Pick(variants, QString::fromLatin1(u.variant));
        Stroke({-50, y}, {50, y});
        y += 20;
    }
    screen_check::Settle();
    // Latest first (brushes of earlier tests after them).
    ASSERT_GE(recent->count(), 3);
    ASSERT_EQ(recent->item(0)->text(), QStringLiteral("Soft Pencil"));
    ASSERT_EQ(recent->item(1)->text(), QStringLiteral("Flat Blender"));
    ASSERT_EQ(recent->item(2)->text(), QStringLiteral("Round"));
    const QRect row = recent->visualItemRect(recent->item(2));
    QTest::mouseClick(recent->viewport(), Qt::LeftButton, {}, row.center());
    screen_check::Settle();
    EXPECT_EQ(Orvella::BrushLib::CurrentBrushSelection::getCategoryKey(), L"Basic Round");
    EXPECT_EQ(Orvella::BrushLib::CurrentBrushSelection::getVariantKey(), L"Round") << "the click chose the brush";
    for (QListWidgetItem* marked : recent->selectedItems())
        EXPECT_EQ(marked->text(), QStringLiteral("Round")) << "the strip marks only the chosen brush";
    // Another brush chosen in the selector: the strip marks none other.
    Pick(categories, QStringLiteral("Pencils"));
    Pick(variants, QStringLiteral("Soft Pencil"));
    screen_check::Settle();
    for (QListWidgetItem* marked : recent->selectedItems())
        EXPECT_EQ(marked->text(), QStringLiteral("Soft Pencil")) << "the strip marks only the chosen brush";
    Pick(categories, QStringLiteral("Basic Round"));
    Pick(variants, QStringLiteral("Round"));
    Stroke({-50, y}, {50, y});
    screen_check::Settle();
    ASSERT_GE(recent->count(), 1);
    EXPECT_EQ(recent->item(0)->text(), QStringLiteral("Round")) << "the brush painted with comes first";
}

} // namespace
} // namespace brush_selector_window_test
