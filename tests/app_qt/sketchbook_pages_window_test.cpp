// The Sketchbook panel in the program on screen: the open page's picture in
// the page list follows what is painted on it, before the book is saved.
#include "window_fixture.h"

#include "palettes/thumbnails.h"
#include "picture/canvas.h"
#include "script/replay_paths.h"
#include "sketchbook/sketchbook.h"

#include <QDockWidget>
#include <QListWidget>

#include <string>

namespace sketchbook_pages_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using SketchbookPagesWindow = window_test::WindowTest;

// The icon's pixels that are not the paper's white.
int Inked(const QIcon& icon) {
    const QImage image = icon.pixmap(QSize(96, 96)).toImage().convertToFormat(QImage::Format_RGB32);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qGray(image.pixel(x, y)) < 200;
    return inked;
}

TEST_F(SketchbookPagesWindow, TheOpenPagesPictureFollowsThePaint) {
    const std::string folder = scratch.folder("books");
    const std::string book = folder + "/pages.sketchpad";
    // A script may name the book's folder.
    Orvella::Script::ReplayPaths().SetAllowedRoots({folder});
    ASSERT_EQ(PlayLines("book.txt", "sketchbook_open \"" + pathname_to_script_encoded_path(book) + "\"\n"), "");
    Orvella::Sketchbook::Sketchbook& pages = Orvella::Sketchbook::Sketchbook::getInstance();
    ASSERT_NE(pages.currentCanvas, nullptr);
    screen_check::Settle();
    auto* list = window().findChild<QListWidget*>(QStringLiteral("SketchbookPageList"));
    ASSERT_NE(list, nullptr) << "the Sketchbook panel shows the pages";
    const auto openItem = [&]() -> QListWidgetItem* {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->data(Qt::UserRole).toString().toStdString() == pages.currentPage) return list->item(row);
        return nullptr;
    };
    ASSERT_NE(openItem(), nullptr);
    const int before = Inked(openItem()->icon());

    // A wide black band over the page.
    ASSERT_EQ(PlayLines("band.txt", "color red 0 green 0 blue 0\n"
                                    "rectangle_selection top 0 left 0 bottom " +
                                        std::to_string(pages.currentCanvas->height / 2) + " right " +
                                        std::to_string(pages.currentCanvas->width) + "\nfill with 0\nsel_none\n"),
              "");
    screen_check::Settle();
    ASSERT_NE(openItem(), nullptr);
    // The thumbnails' pass that the timer would run half a second later.
    while (CThumbnails::UpdateThumbnailUINow()) {
    }
    EXPECT_GT(Inked(openItem()->icon()), before + 500) << "the page's picture shows the band";
    Orvella::Script::ReplayPaths().UseDefaultRoots();
    (void)Orvella::Sketchbook::Sketchbook::saveBook(false);
    pages.finalize();
    pages.finalizeIO();
    document = nullptr;
    relaunchAfter = true;
}

} // namespace
} // namespace sketchbook_pages_window_test
