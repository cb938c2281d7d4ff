// File > Quick Clone in the program on screen, with the preferences a first
// start makes: the clone opens in a window of its own beside its source,
// which stays open and untouched (its pixels, its unsaved changes, its undo
// steps), and nobody is asked anything about it.
#include "window_fixture.h"

#include "document/documents.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace quick_clone_window_test {
namespace {

using window_test::WindowTest;

class QuickCloneWindow : public WindowTest {
protected:
    std::vector<uint32_t> Pixels(Picture::canvas* c) {
        std::vector<uint32_t> out(size_t(c->width) * size_t(c->height));
        for (int y = 0; y < c->height; ++y)
            EXPECT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, c->width, out.data() + size_t(y) * c->width));
        return out;
    }
};

TEST_F(QuickCloneWindow, TheChangedSourceStaysOpenAndNobodyIsAsked) {
    NewDocumentInView(80, 60);
    if (HasFatalFailure()) return;
    const std::string fill = scratch.write("red.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                      "edit_fill apreture_type 0 amount 1 red1 200 green1 10 blue1 20\n");
    ASSERT_EQ(shell->handle({"play", fill}), "");
    Picture::canvas* source = document;
    ASSERT_TRUE(bool(source->changes));
    const std::vector<uint32_t> before = Pixels(source);
    const int steps = countqueue(&source->undo_queue);
    const size_t documents = Zantiq::Orvella::Document::open_documents().size();

    // Someone is there to answer: any question that shows is counted and
    // cancelled.
    int asked = 0;
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++asked;
            dialog->reject();
        }
    });
    watch.start(5);
    Menu("MenuFile|Quick_Clone");
    watch.stop();
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);

    EXPECT_EQ(asked, 0) << "nobody is asked about the source";
    Picture::canvas* clone = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(clone, source);
    const std::vector<Picture::canvas*> open = Zantiq::Orvella::Document::open_documents();
    EXPECT_EQ(open.size(), documents + 1) << "the clone opens beside its source";
    ASSERT_NE(std::find(open.begin(), open.end(), source), open.end()) << "the source stays open";
    EXPECT_TRUE(bool(source->changes)) << "its changes stay unsaved, not thrown away";
    EXPECT_EQ(Pixels(source), before);
    EXPECT_EQ(countqueue(&source->undo_queue), steps);
    EXPECT_EQ(Picture::clone_source, clone->clone_picture) << "the clone clones from its embedded copy";
}

} // namespace
} // namespace quick_clone_window_test
