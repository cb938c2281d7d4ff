// File > Open of a file whose document is open already, from another
// document's tab: that document's tab comes to the front and is the one
// that takes the layers and the strokes; the Window menu brings each
// document it names to the front. The same for a file given a new name by
// Save As.
#include "window_fixture.h"

#include "app/file_commands.h"
#include "document/documents.h"
#include "picture/canvas.h"
#include "support/test_support.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

class OpenFileAlreadyOpenWindow : public WindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        Orvella::App::FilePanels::set(nullptr);
        WindowTest::TearDown();
    }
    // The document whose tab is in front of the document area.
    Picture::canvas* Front() {
        QMdiSubWindow* front = window().documentArea()->activeSubWindow();
        if (front == nullptr) return nullptr;
        for (Picture::canvas* c : Orvella::Document::open_documents())
            if (auto* a = screen_check::AreaOf(c); a != nullptr && front->isAncestorOf(a->view())) return c;
        return nullptr;
    }
    void Pick(Picture::canvas* c) {
        QMenu* windowMenu = window().menu("Menu|Window");
        ASSERT_NE(windowMenu, nullptr);
        emit windowMenu->aboutToShow();
        const QString name = QString::fromStdWString(std::wstring(c->name));
        QAction* found = nullptr;
        for (QAction* action : windowMenu->actions())
            if (!action->isSeparator() && action->text() == name) found = action;
        ASSERT_NE(found, nullptr) << name.toStdString();
        found->trigger();
        screen_check::Settle();
    }
    static int LayerCount(Picture::canvas* c) {
        int n = 0;
        for (Zantiq::Orvella::Utility::queue* q = c->children.next; q != &c->children; q = q->next) ++n;
        return n;
    }
    // A stroke across the view of the tab in front.
    void StrokeInFront() {
        Picture::canvas* front = Front();
        ASSERT_NE(front, nullptr);
        area = screen_check::AreaOf(front);
        view = area->view();
        window().activateWindow();
        view->setFocus();
        const QPoint middle(view->width() / 2, view->height() / 2);
        DragOn(view, middle - QPoint(12, 0), middle + QPoint(12, 4), {}, 16);
        screen_check::Settle();
    }

    orvella_test::ScratchFolder files;
    window_test::ChosenFiles chosen;
};

TEST_P(OpenFileAlreadyOpenWindow, TheOpenDocumentComesToTheFrontAndTakesThePaint) {
    NewDocumentInView(48, 32);
    Picture::canvas* saved = document;
    chosen.path = files.path() + "/h" + GetParam();
    Orvella::App::FilePanels::set(&chosen);
    Menu("MenuFile|Save_As");
    screen_check::Settle();
    ASSERT_EQ(Orvella::App::DocumentFilePath(saved), chosen.path) << "saved under the name";
    NewDocumentInView(48, 32);
    Picture::canvas* other = document;
    ASSERT_EQ(Front(), other);

    const size_t open = Orvella::Document::open_documents().size();
    Menu("MenuFile|Open");
    screen_check::Settle();
    EXPECT_EQ(Orvella::Document::open_documents().size(), open) << "nothing is read a second time";
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), saved);
    EXPECT_EQ(Front(), saved) << "its tab is in front";

    // What is in front takes the new layer and the stroke.
    const int savedLayers = LayerCount(saved), otherLayers = LayerCount(other);
    Menu("MenuLayers|New_Layer");
    screen_check::Settle();
    EXPECT_EQ(LayerCount(Front()), (Front() == saved ? savedLayers : otherLayers) + 1) << "the layer goes where it shows";
    const std::vector<uint32_t> frontBefore = screen_check::Composite(Front());
    Picture::canvas* painted = Front();
    StrokeInFront();
    EXPECT_TRUE(screen_check::Composite(painted) != frontBefore) << "the stroke lands in the document shown";

    // The Window menu brings each document it names to the front.
    for (Picture::canvas* c : {other, saved, saved}) {
        Pick(c);
        EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), c);
        EXPECT_EQ(Front(), c);
    }
}

INSTANTIATE_TEST_SUITE_P(SavedAs, OpenFileAlreadyOpenWindow, ::testing::Values(".png", ".eps"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param + 1); });

} // namespace
