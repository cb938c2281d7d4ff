// The rulers' items in the program on screen: Canvas > Rulers > Show Rulers
// names what it will do, and Snap to Ruler Ticks, enabled once the document
// has rulers, is a check item that switches the document's snapping.
#include "window_fixture.h"

#include "picture/canvas.h"

namespace ruler_snap_window_test {
namespace {

using window_test::WindowTest;

class RulerSnapWindow : public WindowTest {
protected:
    QAction* Item(const char* key) {
        window().refreshCommandStates();
        return window().action(key);
    }
};

TEST_F(RulerSnapWindow, SnapToRulerTicksIsCheckedWhileTheRulersSnap) {
    NewDocumentInView(300, 200);
    QAction* show = Item("MenuRulers|Show_Rulers");
    QAction* snap = Item("MenuRulers|Snap_to_Ruler_Ticks");
    ASSERT_NE(show, nullptr);
    ASSERT_NE(snap, nullptr) << "the item is in the Rulers menu";
    EXPECT_EQ(show->text(), QStringLiteral("Show Rulers"));
    if (document->ruler == nullptr) EXPECT_FALSE(snap->isEnabled()) << "no rulers to snap to";

    Menu("MenuRulers|Show_Rulers");
    ASSERT_NE(document->ruler, nullptr);
    EXPECT_EQ(Item("MenuRulers|Show_Rulers")->text(), QStringLiteral("Hide Rulers"));
    const bool was = document->ruler->flag != 0;
    EXPECT_TRUE(Item("MenuRulers|Snap_to_Ruler_Ticks")->isEnabled());
    EXPECT_EQ(Item("MenuRulers|Snap_to_Ruler_Ticks")->isChecked(), was);

    Menu("MenuRulers|Snap_to_Ruler_Ticks");
    EXPECT_EQ(document->ruler->flag != 0, !was) << "the document's snapping switched";
    EXPECT_EQ(Item("MenuRulers|Snap_to_Ruler_Ticks")->isChecked(), !was);
    Menu("MenuRulers|Snap_to_Ruler_Ticks");
    EXPECT_EQ(document->ruler->flag != 0, was);
    EXPECT_EQ(Item("MenuRulers|Snap_to_Ruler_Ticks")->isChecked(), was);

    Menu("MenuRulers|Show_Rulers");
    EXPECT_EQ(Item("MenuRulers|Show_Rulers")->text(), QStringLiteral("Show Rulers"));
}

} // namespace
} // namespace ruler_snap_window_test
