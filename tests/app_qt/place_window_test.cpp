// File > Place in the program on screen: the File Place dialog opens beside
// the document with the picture's outline drawn over it; the outline follows
// the pointer while the dialog holds the keys, a drag on the document sizes
// it and the scale fields show it, and OK places the picture there as a
// reference layer in one step that undo takes back. The screen shows the
// document after every step.
#include "window_fixture.h"

#include "app/file_commands.h"
#include "app/place_dialog.h"
#include "document/edit_area.h"
#include "effects/semi_modal_dialog.h"
#include "layerops/reference_layers.h"
#include "picture/canvas.h"

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace place_window_test {
namespace {

using window_test::WindowTest;

class PlaceFiles : public Zantiq::Orvella::App::IFilePanels {
public:
    std::string chooseFileToOpen(const std::string&) override { return path; }
    void tell(const std::string& message) override { told.push_back(message); }
    std::string path;
    std::vector<std::string> told;
};

class PlaceWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(200, 150);
        if (HasFatalFailure()) return;
        QImage picture(40, 20, QImage::Format_RGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) picture.setPixel(x, y, qRgb(x * 6, y * 12, 200));
        files.path = scratch.folder("pictures") + "/strip.png";
        ASSERT_TRUE(picture.save(QString::fromStdString(files.path)));
        Zantiq::Orvella::App::FilePanels::set(&files);
    }
    void TearDown() override {
        if (auto* open = Zantiq::Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Zantiq::Orvella::App::FilePanels::set(nullptr);
        WindowTest::TearDown();
    }
    static Zantiq::Orvella::App::PlaceReferenceImageDialog* Placing() {
        return dynamic_cast<Zantiq::Orvella::App::PlaceReferenceImageDialog*>(
            Zantiq::Orvella::Effects::SemiModalDialog::current());
    }
    QDialog* Open() {
        Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
        Menu("MenuFile|Place");
        EXPECT_NE(Placing(), nullptr) << "open beside the document";
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible() && dialog->objectName() == QStringLiteral("File Place")) return dialog;
        ADD_FAILURE() << "no File Place window";
        return nullptr;
    }
    // The pointer moved over the view with no button held.
    void HoverAt(QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
    }
    Picture::layer* Top() {
        return emptyqueue(&document->children) ? nullptr
                                               : dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(document->children.prev));
    }

    PlaceFiles files;
};

TEST_F(PlaceWindow, TheOutlineFollowsThePointerADragSizesItAndOkPlacesIt) {
    const int steps = Steps();
    QDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Top(), nullptr);
    // The person works in the dialog: it holds the keys, not the document.
    dialog->activateWindow();
    QApplication::processEvents();
    HoverAt(At(60, 50));
    ASSERT_NE(Placing(), nullptr);
    EXPECT_EQ(Placing()->outline().centreX(), 60) << "the outline follows the pointer";
    EXPECT_EQ(Placing()->outline().centreY(), 50);

    // A drag of 30 pixels from there: 61 pixels wide, the proportions kept.
    DragOn(view, At(60, 50), At(90, 50));
    ASSERT_NE(Placing(), nullptr) << "a drag does not place";
    const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0]->text(), QStringLiteral("1.525"));
    EXPECT_EQ(fields[1]->text(), QStringLiteral("1.525"));
    screen_check::Settle();
    EXPECT_NE(Mismatch(), "") << "the outline shows over the document";

    QPushButton* ok = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK")) ok = b;
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    for (int turn = 0; turn < 10000 && Placing() != nullptr; ++turn) QCoreApplication::processEvents();
    ASSERT_EQ(Placing(), nullptr);
    Picture::layer* ref = Top();
    ASSERT_NE(ref, nullptr);
    EXPECT_TRUE(Zantiq::Orvella::LayerOps::is_reference_with_source(ref));
    EXPECT_EQ(ref->bounds.left, 29) << "60 less half of 61, cut";
    EXPECT_EQ(ref->bounds.right - ref->bounds.left, 61);
    EXPECT_EQ(Steps(), steps + 1);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Top(), nullptr);
    screen_check::Settle();
    EXPECT_EQ(Mismatch(), "");
    EXPECT_TRUE(files.told.empty());
}

} // namespace
} // namespace place_window_test
