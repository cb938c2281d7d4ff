// The pattern, weaves and gradients panels in the started program: a row
// picked in each panel's list makes that item current and the panel's
// picture and texts follow; the weaves panel's fibre choice shades the
// current weaving; the gradients panel's angle and spirality sliders and sign
// reach the current gradient, and its type enables the sliders that apply.
#include "window_fixture.h"

#include "content/types/typed_libraries.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_ramp.h"
#include "content/types/weaving.h"
#include "palettes/gradients_palette.h"
#include "selection/paint_bucket.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>

namespace Picture = Zantiq::Orvella::Picture;

namespace fill_panels_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;
namespace C = Orvella::Content;

// The helpers find widgets by what the user reads, a label's or button's text or a tool tip, so
// rewording one in a panel makes the lookups here fail.
class FillPanelsWindow : public WindowTest {
protected:
    void TearDown() override {
        // The fill source is set through a free function that takes no document, so a choice made
        // in one test could carry over into the next; it goes back to colour before the base class
        // tears down.
        Zantiq::Orvella::Selection::external_set_fill_with(Zantiq::Orvella::Selection::kFillWithColour);
        WindowTest::TearDown();
    }
    // The palette, opened from the Window menu.
    QDockWidget* Open(const char* name, const char* item) {
        Menu(item);
        screen_check::Settle();
        QDockWidget* panel = window().palette(name);
        EXPECT_NE(panel, nullptr);
        // A missing panel is recorded as a failure but does not stop the test; null is returned,
        // so callers must assert on it before using the panel.
        if (panel) EXPECT_TRUE(panel->isVisible());
        return panel;
    }
    static QImage Picture(QDockWidget* panel) {
        // The first label holding a pixmap counts as the panel's picture, so a panel that gains an
        // earlier label with an icon would change what is compared. Without one the result is a
        // null image.
        for (QLabel* label : panel->findChildren<QLabel*>())
            if (!label->pixmap().isNull()) return label->pixmap().toImage();
        return QImage();
    }
    static bool Shows(QDockWidget* panel, const QString& text) {
        // The label's whole text must match, so a number is found only when it stands in a label
        // of its own.
        for (QLabel* label : panel->findChildren<QLabel*>())
            if (label->text() == text) return true;
        return false;
    }
    // Picks the first row other than the current one; its text.
    static QString PickAnother(QDockWidget* panel) {
        auto* rows = panel->findChild<QListWidget*>();
        // With no list, or no second row to move to, the text is empty; callers assert that it is
        // not.
        if (rows == nullptr || rows->count() < 2) return QString();
        // Row 0 current gives row 1; anything else, including -1 for no current row, gives row 0.
        // The row therefore always differs from the current one, and setting it is a real change.
        const int row = rows->currentRow() == 0 ? 1 : 0;
        rows->setCurrentRow(row);
        screen_check::Settle();
        return rows->item(row)->text();
    }
    template <class W> static W* Named(QDockWidget* panel, const QString& text) {
        for (W* w : panel->findChildren<W*>()) {
            // Sliders have no text and a combo box's changes with its choice, so both are matched
            // by tool tip. The branch is chosen at compile time because text() would not compile
            // for them.
            if constexpr (std::is_same_v<W, QSlider> || std::is_same_v<W, QComboBox>) {
                if (w->toolTip() == text) return w;
            } else if (w->text() == text) {
                return w;
            }
        }
        return nullptr;
    }
};

TEST_F(FillPanelsWindow, APickedPatternShowsInThePatternPanel) {
    NewDocumentInView(48, 48);
    QDockWidget* panel = Open("Patterns", "Panel|Patterns");
    ASSERT_NE(panel, nullptr);
    const QImage before = Picture(panel);
    ASSERT_FALSE(before.isNull()) << "the current pattern's picture shows";
    EXPECT_EQ(before.width(), 128);
    const QString name = PickAnother(panel);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(Shows(panel, name)) << name.toStdString();
    C::LibraryItem* selected = C::PatternLibrary::Current()->GetSelected(true);
    ASSERT_NE(selected, nullptr);
    // Compares the library's own selection with the row's text, so a panel that only changed its
    // label would not pass.
    EXPECT_EQ(QString::fromStdWString(selected->GetDisplayName()), name);
    ASSERT_NE(Picture::clone_source, nullptr);
    EXPECT_TRUE(Picture::clone_source->is_pattern) << "the pattern is the wrapping clone source";
    EXPECT_TRUE(Shows(panel, QString::number(Picture::clone_source->width)));
    EXPECT_TRUE(Shows(panel, QString::number(Picture::clone_source->height)));
    const QImage after = Picture(panel);
    ASSERT_FALSE(after.isNull());
    EXPECT_NE(after, before) << "the picture follows the pick";
    // The type popup shifts the rows of the pattern; the picture follows.
    QComboBox* type = Named<QComboBox>(panel, QStringLiteral("Pattern type"));
    ASSERT_NE(type, nullptr);
    // The entry is found by its data, not its position. Data 1 ends as pattern_type 2 below, so
    // the stored type is not the popup's data itself.
    type->setCurrentIndex(type->findData(QVariant(1)));
    screen_check::Settle();
    EXPECT_EQ(Picture::clone_source->pattern_type, 2);
}

TEST_F(FillPanelsWindow, APickedWeaveShowsInTheWeavesPanelAndTheFibreChoiceShadesIt) {
    QDockWidget* panel = Open("Weaves", "Panel|Weaves");
    ASSERT_NE(panel, nullptr);
    const QImage before = Picture(panel);
    ASSERT_FALSE(before.isNull());
    const QString name = PickAnother(panel);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(Shows(panel, name)) << name.toStdString();
    const C::weaving* w = C::weaving::instance();
    ASSERT_NE(w, nullptr);
    const C::WeaveGlobals& g = C::WeaveGlobals::instance();
    // The size shown is cell size times thread count: a cell width of 3 with a threading length of
    // 40 must read 120.
    EXPECT_TRUE(Shows(panel, QString::number(long(g.cell_width) * w->threading_length)));
    EXPECT_TRUE(Shows(panel, QString::number(long(g.cell_height) * w->treadling_length)));
    const QImage picked = Picture(panel);
    EXPECT_NE(picked, before);

    QRadioButton* flat = Named<QRadioButton>(panel, QStringLiteral("Flat fibres"));
    QRadioButton* shaded = Named<QRadioButton>(panel, QStringLiteral("Shaded fibres"));
    ASSERT_NE(flat, nullptr);
    ASSERT_NE(shaded, nullptr);
    // Clicking a radio button that is already checked changes nothing, so the test notes the
    // present shading first and clicks the opposite one.
    const bool wasShaded = w->render_type == C::kWeaveShaded;
    (wasShaded ? flat : shaded)->click();
    screen_check::Settle();
    EXPECT_EQ(C::weaving::instance()->render_type, wasShaded ? C::kWeaveFlat : C::kWeaveShaded);
    EXPECT_TRUE((wasShaded ? flat : shaded)->isChecked());
    EXPECT_NE(Picture(panel), picked) << "the picture shows the other fibres";
}

TEST_F(FillPanelsWindow, TheGradientsPanelFollowsAPickAndItsControlsChangeTheGradient) {
    QDockWidget* panel = Open("Gradients", "Panel|Gradients");
    ASSERT_NE(panel, nullptr);
    const QImage before = Picture(panel);
    ASSERT_FALSE(before.isNull());
    const QString name = PickAnother(panel);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(Shows(panel, name)) << name.toStdString();
    EXPECT_EQ(QString::fromStdWString(C::GetEditItem().GetDisplayName()), name);

    QComboBox* type = Named<QComboBox>(panel, QStringLiteral("Gradient type"));
    QSlider* angle = Named<QSlider>(panel, QStringLiteral("Angle"));
    QSlider* spirality = Named<QSlider>(panel, QStringLiteral("Spirality"));
    QCheckBox* negative = Named<QCheckBox>(panel, QStringLiteral("Turn the other way"));
    ASSERT_NE(type, nullptr);
    ASSERT_NE(angle, nullptr);
    ASSERT_NE(spirality, nullptr);
    ASSERT_NE(negative, nullptr);
    struct Case {
        short type;
        bool angle, spirality;
    } cases[] = {{C::kRampSpiral, true, true}, {C::kRampRadial, false, false}, {C::kRampLinear, true, false}};
    for (const Case& c : cases) {
        type->setCurrentIndex(type->findData(QVariant(int(c.type))));
        screen_check::Settle();
        EXPECT_EQ(C::ramp_type_index(), c.type);
        EXPECT_EQ(angle->isEnabled(), c.angle) << c.type;
        EXPECT_EQ(spirality->isEnabled(), c.spirality) << c.type;
        EXPECT_EQ(negative->isEnabled(), c.spirality) << c.type;
    }
    const QImage linear = Picture(panel);
    // The slider's value reaches the gradient unscaled, 51472 in and 51472 out. Since setValue
    // clamps, the slider's range must include it.
    angle->setValue(51472);
    screen_check::Settle();
    EXPECT_EQ(C::ramp_angle(), 51472);
    EXPECT_NE(Picture(panel), linear) << "the picture turns with the angle";

    // Linear left the sign box disabled, and click() does nothing on a disabled button, so the
    // type returns to spiral first.
    type->setCurrentIndex(type->findData(QVariant(int(C::kRampSpiral))));
    spirality->setValue(Orvella::Palettes::SpiralityToPosition(3 * 65536));
    // The expected value is worked out from where the slider ended up, not from 3 * 65536, so
    // rounding or clamping in the position does not fail the test.
    EXPECT_EQ(C::ramp_spirality(), Orvella::Palettes::PositionToSpirality(spirality->value(), false));
    negative->click();
    EXPECT_EQ(C::ramp_spirality(), Orvella::Palettes::PositionToSpirality(spirality->value(), true));
    // The gradient's own change shows on the slider.
    C::set_grad_spirality(2 * 65536, false);
    // There is no Settle() since the change, so the panel must follow it at once. The slider has
    // to move from 3 to 2 turns' worth of 65536, and the false argument has to clear the box
    // clicked above.
    EXPECT_EQ(spirality->value(), Orvella::Palettes::SpiralityToPosition(2 * 65536));
    EXPECT_FALSE(negative->isChecked());
}

} // namespace
} // namespace fill_panels_window_test
