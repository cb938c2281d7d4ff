// The Brush menu's brush, colour and mixer items in the window: each click
// switches what it names, the item's check mark or caption follows as the
// menu opens, Build Brush answers its shortcut, and the socket's command
// request reaches the same items. The variant and category items run their
// dialogs and questions on screen.
#include "app/request_server.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_palette.h"
#include "brushlib/brush_save_dialogs.h"
#include "brushlib/current_variant.h"
#include "brushlib/recent_brushes.h"
#include "brushparams/brush_parameters.h"
#include "color/current_color.h"
#include "color/mixer/color_mix_canvas.h"

#include "brush_menu_window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "support/current_brush.h"
#include <functional>
#include <string>

namespace {

using namespace Zantiq::Orvella;
using brush_menu_window_test::BrushMenuOnScreen;

// Each switch of the menu, clicked twice: the state flips and comes back,
// and the check mark shows it each time the menu opens.
TEST_F(BrushMenuOnScreen, SwitchesFlipAndTheirCheckMarksFollow) {
    struct Case {
        const char* key;
        std::function<bool()> on;
    };
    const Case cases[] = {
        {"MenuColorsPal|Use_Clone_Color", [] { return active_brush().bdef.clone_sample != 0; }},
        {"MenuMixerPal|Use_Subtractive_Mixing", [] { return CColorMixCanvas::IsSubtractiveMode(); }},
        {"MenuMixerPal|Dirty_Brush_Mode", [] { return CColorMixCanvas::IsMixerBrushLoading(); }},
        {"MenuBrushPalette|ShowRecent", [] { return BrushLib::State().recent->show.getValue(); }},
        {"MenuBrushPalette|ShowPreview", [] { return BrushLib::IsBrushVariantPreviewVisible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const bool before = c.on();
        EXPECT_EQ(Checked(c.key), before);
        Menu(c.key);
        EXPECT_EQ(c.on(), !before);
        EXPECT_EQ(Checked(c.key), !before);
        // The second time through the socket's request, as another program asks.
        EXPECT_EQ(Request(c.key), "");
        EXPECT_EQ(c.on(), before);
        EXPECT_EQ(Checked(c.key), before);
    }
}

// The colour readout item names the display it switches to.
TEST_F(BrushMenuOnScreen, ColourDisplayItemNamesTheOtherDisplay) {
    const char* key = "MenuColorSetPal|Display_as_RGB";
    const bool hsv = Zantiq::Orvella::Color::CurrentColor::instance().isHSVMode();
    EXPECT_EQ(Text(key), hsv ? "Display as RGB" : "Display as HSV");
    Menu(key);
    EXPECT_NE(Zantiq::Orvella::Color::CurrentColor::instance().isHSVMode(), hsv);
    EXPECT_EQ(Text(key), hsv ? "Display as HSV" : "Display as RGB");
    Menu(key);
    EXPECT_EQ(Zantiq::Orvella::Color::CurrentColor::instance().isHSVMode(), hsv);
}

// Build Brush is disabled while the dab is built, and its shortcut builds a
// changed one.
TEST_F(BrushMenuOnScreen, BuildBrushAnswersItsShortcutOnlyForAChangedDab) {
    const char* key = "MenuUnkown|BuildBrush";
    ASSERT_FALSE(pdef_modified());
    EXPECT_FALSE(enabled(key));
    active_brush().bdef.thinness = active_brush().built_bdef.thinness < 0.5f ? 0.75f : 0.25f;
    ASSERT_TRUE(enabled(key));
    QAction* action = Action(key);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
    QTest::keyClick(&window(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(pdef_modified()) << "the shortcut built the dab";
    EXPECT_FALSE(enabled(key));
}

// New Brush Category shows its name dialog, with the hint under the field
// while the name cannot be used; OK makes the category current and enables
// the removal items, which the shipped brush had disabled. Remove Brush
// Category offers the user's categories and asks before it removes one.
TEST_F(BrushMenuOnScreen, CategoryItemsRunTheirDialogsOnScreen) {
    EXPECT_FALSE(enabled("MenuFile|Remove_Variant")) << "a shipped brush";
    EXPECT_FALSE(enabled("MenuFile|Remove_Brush_Category"));
    QString hint;
    WhenDialogShows([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Brushes/Add Category"));
        QLineEdit* name = dialog.findChild<QLineEdit*>();
        if (!name) {
            ADD_FAILURE() << "no name field";
            return dialog.reject();
        }
        name->setText(QStringLiteral("bad/name"));
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("cannot"))) hint = label->text();
        name->setText(QStringLiteral("On Screen"));
        dialog.accept();
    });
    Menu("MenuFile|New_Brush_Category");
    EXPECT_EQ(hint, QStringLiteral("This name cannot name a file."));
    BrushLib::BrushCategoryLibrary* categories = BrushLib::BrushCategoryLibrary::Current(BrushLib::State());
    ASSERT_NE(categories, nullptr);
    ASSERT_NE(categories->GetItem(L"On Screen"), nullptr);
    EXPECT_EQ(BrushLib::CurrentBrushSelection::getCategoryKey(), L"On Screen");
    EXPECT_TRUE(enabled("MenuFile|Remove_Variant"));
    EXPECT_TRUE(enabled("MenuFile|Remove_Brush_Category"));

    for (const QMessageBox::ButtonRole role : {QMessageBox::RejectRole, QMessageBox::AcceptRole}) {
        QStringList offered;
        WhenDialogsShow({[&](QDialog& chooser) {
                             EXPECT_EQ(chooser.objectName(), QStringLiteral("Libraries/Select Library"));
                             if (auto* list = chooser.findChild<QComboBox*>())
                                 for (int i = 0; i < list->count(); ++i) offered << list->itemText(i);
                             chooser.accept();
                         },
                         [role](QDialog& question) {
                             auto* box = qobject_cast<QMessageBox*>(&question);
                             if (!box) return question.reject();
                             for (QAbstractButton* button : box->buttons())
                                 if (box->buttonRole(button) == role) return button->click();
                             question.reject();
                         }});
        Menu("MenuFile|Remove_Brush_Category");
        EXPECT_EQ(offered, QStringList{QStringLiteral("On Screen")});
        EXPECT_EQ(categories->GetItem(L"On Screen") != nullptr, role == QMessageBox::RejectRole);
    }
    EXPECT_FALSE(enabled("MenuFile|Remove_Brush_Category"));
    EXPECT_NE(BrushLib::CurrentBrushSelection::getCategoryKey(), L"On Screen");
}

// The save-variant dialog offers its colours box only when asked to: Save
// Variant shows it, the variant import (which saves no colours) hides it.
TEST_F(BrushMenuOnScreen, SaveVariantDialogShowsItsColoursBoxOnlyWhenOffered) {
    const auto colourBoxShown = [this](const std::function<void()>& open) {
        int shown = -1;
        WhenDialogShows([&shown](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("Brushes/Save Variant"));
            if (auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("Save-Variant-Color")))
                shown = box->isVisibleTo(&dialog) ? 1 : 0;
            dialog.reject();
        });
        open();
        return shown;
    };
    EXPECT_EQ(colourBoxShown([this] { Menu("MenuFile|Save_Variant"); }), 1);
    EXPECT_EQ(colourBoxShown([] {
                  BrushLib::SaveVariantDialog dialog;
                  std::wstring category, name;
                  EXPECT_FALSE(dialog.showUI(L"Imported", category, name, false));
              }),
              0);
    EXPECT_EQ(colourBoxShown([this] { Menu("MenuFile|Save_Variant"); }), 1) << "offered again";
}

} // namespace
