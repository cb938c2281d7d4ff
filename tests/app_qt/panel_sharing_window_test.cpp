// Panels opened beside the Brush Selector share the column's height with it:
// with General, Dab Preview and more panels open it keeps more than its
// first row in view (its categories), and once they close it has its height
// back, the panels put into tabs for want of room out of them again.
#include "window_fixture.h"

#include <QDockWidget>
#include <QListWidget>
#include <QScrollArea>
#include <QTabBar>

#include <string>
#include <vector>

namespace {

class PanelSharing : public window_test::WindowTest {
protected:
    // The palettes shown at the right with their heights, for the messages.
    std::string Heights() {
        std::string text;
        for (QDockWidget* dock : window().findChildren<QDockWidget*>())
            if (!dock->isHidden() && !dock->visibleRegion().isEmpty() &&
                window().dockWidgetArea(dock) == Qt::RightDockWidgetArea)
                text += dock->objectName().toStdString() + " " + std::to_string(dock->height()) + "; ";
        return text;
    }
    // Whether the Brush Selector shows more than its first row unscrolled:
    // its menu, its library and a category at least.
    bool ShowsACategory() {
        QDockWidget* brushes = window().palette("Brushes");
        auto* scroller = brushes->findChild<QScrollArea*>(QStringLiteral("Brushes-scroller"));
        auto* categories = brushes->findChild<QListWidget*>(QStringLiteral("brush-category-list"));
        if (scroller == nullptr || categories == nullptr || categories->count() == 0) return false;
        const int row = categories->visualItemRect(categories->item(0)).bottom() + 1;
        return categories->mapTo(scroller->widget(), QPoint(0, categories->viewport()->y() + row)).y() <=
               scroller->viewport()->height();
    }
};

TEST_F(PanelSharing, TheBrushSelectorKeepsItsShareBesideOtherPanelsAndGetsItsHeightBack) {
    QDockWidget* brushes = window().palette("Brushes");
    ASSERT_NE(brushes, nullptr);
    // The Layers palette closed: the Brush Selector and the Colour palette
    // have the right side to themselves.
    Menu("Panel|Layers");
    screen_check::Settle();
    ASSERT_TRUE(brushes->isVisible());
    const int start = brushes->height();
    EXPECT_GE(start, 300) << "the room Layers left goes to the Brush Selector: " << Heights();

    const char* const opened[] = {"Panel|General", "Panel|DabPreview", "Panel|Well", "Panel|StrokeAttributes"};
    for (const char* item : opened) {
        SCOPED_TRACE(item);
        Menu(item);
        screen_check::Settle();
        EXPECT_FALSE(brushes->visibleRegion().isEmpty()) << "no tab hides it: " << Heights();
        EXPECT_TRUE(ShowsACategory()) << Heights();
    }
    for (const char* item : opened) Menu(item);
    screen_check::Settle();
    EXPECT_GE(brushes->height(), start - 8) << "the closed panels' room comes back: " << Heights();
    for (QDockWidget* other : window().tabifiedDockWidgets(brushes))
        EXPECT_TRUE(other->isHidden()) << other->objectName().toStdString() << " still shares its tab";
    Menu("Panel|Layers");
}

// With eight panels more open on the right, those put into tabs show their
// whole names (the tabs scroll rather than cut the names short).
TEST_F(PanelSharing, TabbedPanelsShowTheirWholeNames) {
    const char* const opened[] = {"Panel|General",       "Panel|DabPreview", "Panel|Well",  "Panel|StrokeAttributes",
                                  "Panel|Impasto", "Panel|Hints", "Panel|Mixer", "Panel|Navigator"};
    std::vector<const char*> shown;
    for (const char* item : opened) {
        window().refreshCommandStates();
        QAction* action = window().action(item);
        if (action == nullptr || !action->isEnabled()) continue;
        action->trigger();
        shown.push_back(item);
    }
    screen_check::Settle();
    ASSERT_GE(shown.size(), 6u);
    int tabs = 0;
    for (QTabBar* bar : window().findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible()) continue;
        for (int i = 0; i < bar->count(); ++i) {
            ++tabs;
            const QString name = bar->tabText(i);
            const int needed = bar->fontMetrics().horizontalAdvance(name);
            EXPECT_GE(bar->tabRect(i).width(), needed) << name.toStdString() << " is cut short";
        }
    }
    EXPECT_GT(tabs, 0) << "some panels share tabs";
    for (const char* item : shown) Menu(item);
    screen_check::Settle();
}

} // namespace
