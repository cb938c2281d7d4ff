// The main window keeps to its screen and its canvas keeps its place: opening
// panels never grows the window (they go into tabs), changing tools never
// moves the canvas or the panels (the property bars keep one place and one
// height), and the "Canvas only" layout hides every panel and bar until
// "Default" brings them back.
#include <QDockWidget>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

#include "window_fixture.h"

namespace {

using namespace Zantiq::Orvella;

std::string Text(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }
std::string Text(QRect r) { return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + Text(r.size()); }

class WindowFit : public window_test::WindowTest {
protected:
    // Where a widget lies in the main window.
    QRect Placed(const QWidget* widget) {
        return QRect(widget->mapTo(&window(), QPoint(0, 0)), widget->size());
    }
    // Every palette shown has at least its least room, whole within the
    // window: none is squeezed and its controls cut off. A palette behind
    // another's tab is out of view until its tab is chosen.
    std::string SqueezedPalette() {
        for (QDockWidget* dock : window().findChildren<QDockWidget*>()) {
            if (dock->isHidden() || dock->isFloating() || dock->widget() == nullptr) continue;
            const std::string name = dock->objectName().toStdString();
            const QRect at = Placed(dock);
            if (!window().rect().intersects(at)) {
                if (window().tabifiedDockWidgets(dock).isEmpty()) return name + " is out of view and in no tab";
                continue;
            }
            const QWidget* body = dock->widget();
            if (body->height() < body->minimumHeight() || body->width() < body->minimumWidth())
                return name + " is " + std::to_string(body->width()) + "x" + std::to_string(body->height()) +
                       " for its least " + std::to_string(body->minimumWidth()) + "x" +
                       std::to_string(body->minimumHeight());
            if (!window().rect().contains(at)) return name + " reaches past the window";
        }
        return {};
    }
    // The window's frame within its screen's free area.
    bool OnScreen() {
        return window().screen()->availableGeometry().contains(window().frameGeometry());
    }
    // Runs the Window menu's entry of a palette layout.
    void ChooseLayout(const QString& name) {
        QMenu* layouts = window().menu("MenuWindow|Arrange_Palettes");
        ASSERT_NE(layouts, nullptr);
        emit layouts->aboutToShow();
        QAction* chosen = nullptr;
        for (QAction* action : layouts->actions())
            if (action->text() == name) chosen = action;
        ASSERT_NE(chosen, nullptr) << name.toStdString();
        chosen->trigger();
        screen_check::Settle();
    }
    void PickTool(short tool) {
        QToolButton* button = window().toolButton(tool);
        ASSERT_NE(button, nullptr) << "tool " << tool;
        button->click();
        screen_check::Settle();
        ASSERT_EQ(Tools::g_Tool().number(), tool);
    }
};

// Panels opened one after another from the Window menu never make the window
// larger: those that no longer fit share a place with others as tabs, each
// keeping its least room; closing them again or the Default layout leaves it
// as it was.
TEST_F(WindowFit, OpeningPanelsNeverGrowsTheWindow) {
    screen_check::Settle();
    const QSize size = window().size();
    ASSERT_TRUE(OnScreen());
    const char* const panels[] = {"Panel|Mixer", "Panel|Channels", "Panel|Navigator", "Panel|Well",
                                  "Panel|StrokeAttributes", "Panel|Gradients", "Panel|Patterns"};
    for (const char* item : panels) {
        SCOPED_TRACE(item);
        Menu(item);
        screen_check::Settle();
        EXPECT_EQ(Text(window().size()), Text(size));
        EXPECT_TRUE(OnScreen());
        EXPECT_EQ(SqueezedPalette(), "");
    }
    // The one opened last shows, in front of the palettes it shares a place with.
    EXPECT_TRUE(window().palette("Patterns")->isVisible());
    for (const char* item : panels) Menu(item);
    screen_check::Settle();
    EXPECT_EQ(Text(window().size()), Text(size)) << "after closing them";
    ChooseLayout(QStringLiteral("Default"));
    EXPECT_EQ(Text(window().size()), Text(size)) << "after the Default layout";
    EXPECT_TRUE(OnScreen());
    EXPECT_EQ(SqueezedPalette(), "");
    EXPECT_LE(window().minimumHeight(), window().screen()->availableGeometry().height());
}

// Choosing tools with and without property bars leaves the canvas and every
// panel where they were, at their size.
TEST_F(WindowFit, ChangingToolsMovesNeitherTheCanvasNorThePanels) {
    screen_check::Settle();
    const QRect canvasAt = Placed(view);
    QDockWidget* layers = window().palette("Layers");
    QDockWidget* toolbox = window().palette("Toolbox");
    ASSERT_TRUE(layers && toolbox);
    const QRect layersAt = Placed(layers), toolboxAt = Placed(toolbox);
    const short tools[] = {Tools::kBrushToolNumber, 8 /* magic wand */, 30 /* paint bucket */,
                           4 /* rectangular selection */, 9 /* crop */, 11 /* rectangle shape */,
                           Tools::kBrushToolNumber};
    for (const short tool : tools) {
        SCOPED_TRACE("tool " + std::to_string(tool));
        PickTool(tool);
        EXPECT_EQ(Text(Placed(view)), Text(canvasAt));
        EXPECT_EQ(Text(Placed(layers)), Text(layersAt));
        EXPECT_EQ(Text(Placed(toolbox)), Text(toolboxAt));
    }
    // The wand's bar shows with its controls while the wand is current.
    PickTool(8);
    EXPECT_TRUE(window().palette("MagicWand")->isVisible());
    EXPECT_EQ(Text(Placed(view)), Text(canvasAt));
}

// "Canvas only" hides every palette and the property bars, also when a tool
// with a bar is chosen; "Default" brings the layout's palettes and the
// current tool's bar back.
TEST_F(WindowFit, CanvasOnlyHidesEveryPanelAndDefaultBringsThemBack) {
    Menu("Panel|Mixer");
    PickTool(8);
    ChooseLayout(QStringLiteral("Canvas only"));
    auto shown = [this] {
        std::string names;
        for (QDockWidget* dock : window().findChildren<QDockWidget*>())
            if (!dock->isHidden()) names += dock->objectName().toStdString() + " ";
        return names;
    };
    EXPECT_EQ(shown(), "");
    PickTool(30);
    EXPECT_EQ(shown(), "") << "a tool with a bar chosen meanwhile";
    ChooseLayout(QStringLiteral("Default"));
    for (const char* name :
         {"Cloning", "Scripts", "Toolbox", "Papers", "ColorSets", "Brushes", "Colors", "Layers", "PaintBucket"}) {
        QDockWidget* dock = window().palette(name);
        ASSERT_NE(dock, nullptr) << name;
        EXPECT_FALSE(dock->isHidden()) << name;
    }
    EXPECT_TRUE(window().palette("Mixer")->isHidden()) << "closed in the Default layout";
    // Hide Panels and its undoing bring back what showed, the bar included.
    Menu("MenuWindow|Hide_Panels");
    screen_check::Settle();
    EXPECT_EQ(shown(), "");
    Menu("MenuWindow|Hide_Panels");
    screen_check::Settle();
    EXPECT_FALSE(window().palette("Layers")->isHidden());
    EXPECT_FALSE(window().palette("PaintBucket")->isHidden());
}

} // namespace
