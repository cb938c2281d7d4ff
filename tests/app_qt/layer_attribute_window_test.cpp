// Layer Attributes, the liquid-ink and watercolour layers' Options and
// File > Get Info in the started program on screen: the dialog shows the
// layer's name, position and note, OK renames, moves and notes it in one
// step that Edit > Undo takes back (the image-map switch stays, as it is not
// part of it; a liquid-ink layer's ink settings are, and come back too), an
// empty or too long name keeps OK disabled, and the liquid-ink line replays
// its two settings held to their ranges. The screen equals the document
// after each step.
#include "window_fixture.h"

#include "app/headless_documents.h"
#include "app/layer_attribute_dialogs.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "wet/liquid_ink_layer.h"
#include "wet/water_color_layer.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace layer_attribute_window_test {
namespace {

using window_test::WindowTest;
namespace O = Zantiq::Orvella;

// Each test registers its dialog answers with WhenDialogShows before the menu command that opens
// the dialog, then checks the layer's fields and, through Shown, the screen. The answer runs while
// the dialog is up, so everything typed has been applied or dropped by the time the menu call is
// followed by its checks.
class LayerAttributesWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the layers would be made on a window that never came up.
        if (HasFatalFailure()) return;
        MakeTwoLayers();
        // Borrowed from the document, not owned. The tests keep reading through this pointer after
        // undo, so undo must restore this same layer object and not replace it.
        sky = document->selected_cruiser;
        ASSERT_NE(sky, nullptr);
    }
    // The dialog's line of that source.
    static QLineEdit* Line(QDialog& dialog, const char* source) {
        // The dialogs give each field its source string as the Qt object name, so lookup does not
        // depend on labels or layout. A missing field is recorded as a failure and comes back
        // null, which Type skips.
        auto* line = dialog.findChild<QLineEdit*>(QString::fromLatin1(source));
        EXPECT_NE(line, nullptr) << source;
        return line;
    }
    static void Type(QDialog& dialog, const char* source, const QString& text) {
        if (QLineEdit* line = Line(dialog, source)) {
            line->setText(text);
            // QLineEdit sends editingFinished on Return or loss of focus, not on setText, so it is
            // emitted by hand for the dialog to take the text as a finished entry.
            Q_EMIT line->editingFinished();
        }
    }
    static QPushButton* Ok(QDialog& dialog) {
        auto* box = dialog.findChild<QDialogButtonBox*>();
        return box ? box->button(QDialogButtonBox::Ok) : nullptr;
    }
    std::string Shown() {
        // Pending repaints must land before the comparison. An empty string means that the screen
        // and the document agree.
        screen_check::Settle();
        return Mismatch();
    }
    // Plays the lines unattended and waits for the window's script to end.
    std::string Play(const std::string& lines) {
        O::UI::SetAttendance(O::UI::Attendance::Automatic);
        // The two header lines go in front of the caller's lines, so callers pass only commands,
        // each ending in a newline. The request can return while the window is still running the
        // script, hence the wait below.
        const std::string answer = shell->handle(
            {"play", scratch.write("attributes.txt", "is_orvella_3\nscript_version_number version 15\n" + lines)});
        // Turning the event loop lets the script go on. The limit makes a script that never ends a
        // test failure and not a hang.
        for (int turn = 0; turn < 100000 && O::App::WindowScriptBusy(); ++turn) QCoreApplication::processEvents();
        EXPECT_FALSE(O::App::WindowScriptBusy());
        return answer;
    }

    Picture::cruiser* sky = nullptr;
};

TEST_F(LayerAttributesWindow, RenamesMovesAndNotesInOneStepThatUndoTakesBack) {
    // The dialog shows the edges of the layer's paint.
    int shownTop = -1, shownLeft = -1;
    // The captures by reference carry the positions read in the dialog out to the checks after the
    // menu call. The assertions inside leave only this handler, not the test.
    WhenDialogShows([&](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Layer Attribute"));
        QLineEdit* name = Line(dialog, O::App::LayerDialog::kNameSource);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("Sky"));
        // No name, or one too long, keeps OK disabled.
        name->setText(QString());
        EXPECT_FALSE(Ok(dialog)->isEnabled());
        name->setText(QStringLiteral("High Sky"));
        EXPECT_TRUE(Ok(dialog)->isEnabled());
        // Both positions are read before anything is typed over them, and the new ones are
        // relative: a shown top of 30 becomes 37, a left of 20 becomes 15. Different amounts in
        // opposite directions would expose swapped fields.
        shownTop = Line(dialog, O::App::LayerDialog::kTopSource)->text().toInt();
        shownLeft = Line(dialog, O::App::LayerDialog::kLeftSource)->text().toInt();
        Type(dialog, O::App::LayerDialog::kTopSource, QString::number(shownTop + 7));
        Type(dialog, O::App::LayerDialog::kLeftSource, QString::number(shownLeft - 5));
        Type(dialog, O::App::LayerDialog::kNotesSource, QStringLiteral("https://example.org/sky"));
        auto* map = dialog.findChild<QCheckBox*>(QString::fromLatin1(O::App::LayerAttributeDialog::kWwwSource));
        ASSERT_NE(map, nullptr);
        map->setChecked(true);
        // The radio button is found by its label, and click is used because, unlike setChecked, it
        // also sends the clicked signal.
        for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            if (radio->text() == QStringLiteral("Circle")) radio->click();
        dialog.accept();
    });
    Menu("MenuLayers|Layer_Attributes");
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_STREQ(sky->name.GetUTF8(), "High Sky");
    EXPECT_STREQ(sky->note.GetUTF8(), "https://example.org/sky");
    ASSERT_GT(shownTop, 0) << "the paint's edge, not the canvas's";
    EXPECT_EQ(sky->bounds.top, shownTop + 7);
    EXPECT_EQ(sky->bounds.left, shownLeft - 5);
    // Comparing against both bits requires both to be set; a plain test for nonzero would pass
    // with only one of them.
    EXPECT_EQ(sky->flags & (Picture::kCruiserImageMap | O::App::kImageMapCircle), Picture::kCruiserImageMap | O::App::kImageMapCircle);
    EXPECT_EQ(Shown(), "");

    Menu("MenuEdit|Undo");
    EXPECT_STREQ(sky->name.GetUTF8(), "Sky");
    EXPECT_TRUE(sky->note.IsEmpty()) << "a note given to a layer without one is taken back";
    EXPECT_EQ(sky->bounds.top, shownTop);
    EXPECT_EQ(sky->bounds.left, shownLeft);
    EXPECT_NE(sky->flags & Picture::kCruiserImageMap, 0u) << "the image map is not part of the step";
    EXPECT_EQ(Shown(), "");

    // Cancel changes nothing and makes no step.
    const int steps = countqueue(&document->undo_queue);
    WhenDialogShows([](QDialog& dialog) {
        // A name is typed before the dialog is rejected, so a dialog that wrote to the layer while
        // being edited would be caught.
        Type(dialog, O::App::LayerDialog::kNameSource, QStringLiteral("Gone"));
        dialog.reject();
    });
    Menu("MenuLayers|Layer_Attributes");
    EXPECT_STREQ(sky->name.GetUTF8(), "Sky");
    EXPECT_EQ(countqueue(&document->undo_queue), steps);
}

TEST_F(LayerAttributesWindow, TheLiquidInkLayersOptionsSetItsInkAndTheLineReplaysThemHeld) {
    Menu("MenuLayers|New_Liquid_Ink_Layer");
    auto* ink = dynamic_cast<liquid_ink_layer*>(document->selected_cruiser);
    ASSERT_NE(ink, nullptr);
    const std::string oldName = ink->name.GetUTF8();
    const float oldThreshold = ink->threshold, oldAmount = ink->amount;
    // If the layer already had this threshold, neither the change nor its undo would prove
    // anything.
    ASSERT_NE(oldThreshold, 0.5f);
    // Counted after the layer is made, so that the layer's own undo entry is not mistaken for the
    // dialog's.
    const int steps = countqueue(&document->undo_queue);
    WhenDialogShows([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Liquid Ink Layer"));
        Type(dialog, O::App::LayerDialog::kNameSource, QStringLiteral("Ink"));
        Type(dialog, O::App::LiquidLayerDialog::kThresholdSource, QStringLiteral("0.5"));
        Type(dialog, O::App::LiquidLayerDialog::kAmountSource, QStringLiteral("12"));
        dialog.accept();
    });
    Menu("MenuLayers|Options");
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_STREQ(ink->name.GetUTF8(), "Ink");
    EXPECT_FLOAT_EQ(ink->threshold, 0.5f);
    EXPECT_FLOAT_EQ(ink->amount, O::App::kInkAmountMost) << "held to what a line can replay";
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(countqueue(&document->undo_queue), steps + 1) << "one step";
    Menu("MenuEdit|Undo");
    EXPECT_EQ(std::string(ink->name.GetUTF8()), oldName);
    EXPECT_FLOAT_EQ(ink->threshold, oldThreshold) << "the ink's settings come back with the rest";
    EXPECT_FLOAT_EQ(ink->amount, oldAmount);
    EXPECT_EQ(Shown(), "");
    Menu("MenuEdit|Redo");
    EXPECT_STREQ(ink->name.GetUTF8(), "Ink");
    EXPECT_FLOAT_EQ(ink->threshold, 0.5f);
    EXPECT_FLOAT_EQ(ink->amount, O::App::kInkAmountMost);
    EXPECT_EQ(Shown(), "");

    // One line tries both ends: 5 is cut to the highest threshold and -1 is raised to an amount of
    // 0. The redo above left the amount at its highest, so the 0 must come from this line.
    EXPECT_EQ(Play("liquid_ink_options threshold 5.00000 amount -1.00000\n"), "");
    EXPECT_FLOAT_EQ(ink->threshold, O::App::kInkThresholdMost);
    EXPECT_FLOAT_EQ(ink->amount, 0.0f);
    EXPECT_EQ(Shown(), "");
}

TEST_F(LayerAttributesWindow, TheWatercolourLayersOptionsAndGetInfo) {
    Menu("MenuLayers|New_Watercolor_Layer");
    Picture::cruiser* water = document->selected_cruiser;
    // The cast only checks the kind of layer; name and note belong to the base type, so the base
    // pointer is enough afterwards.
    ASSERT_NE(dynamic_cast<water_color_layer*>(water), nullptr);
    WhenDialogShows([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("Watercolor Layer"));
        Type(dialog, O::App::LayerDialog::kNameSource, QStringLiteral("Wash"));
        Type(dialog, O::App::LayerDialog::kNotesSource, QStringLiteral("first wash"));
        dialog.accept();
    });
    Menu("MenuLayers|Options");
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_STREQ(water->name.GetUTF8(), "Wash");
    EXPECT_STREQ(water->note.GetUTF8(), "first wash");

    WhenDialogShows([](QDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("File Info"));
        Type(dialog, "get-info-dialog-info", QStringLiteral("A study"));
        if (auto* map = dialog.findChild<QCheckBox*>(QStringLiteral("get-info-dialog-www-map"))) map->setChecked(true);
        dialog.accept();
    });
    Menu("MenuFile|Get_Info");
    // The count runs on through the test: one for the layer's options, one for Get Info.
    ASSERT_EQ(dialogsShown, 2);
    EXPECT_STREQ(document->note.GetUTF8(), "A study");
    EXPECT_NE(document->flags & O::App::kImageMapDefault, 0u);
}

} // namespace
} // namespace layer_attribute_window_test
