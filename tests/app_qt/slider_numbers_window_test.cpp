// The sliders of the Well, Stroke Attributes and the text tool's bar in the
// started program each show their value beside them, and a value typed
// there reaches the brush or the text tool: the well's resaturation and the
// stroke opacity as percentages, the text's tracking in its own units.
#include "window_fixture.h"

#include "brush/engine/engine_context.h"
#include "brushparams/brush_interface_reset.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "text/text_controls.h"
#include "tools/shape_tool.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QRegularExpression>
#include <QToolButton>

#include "support/current_brush.h"
#include <string>

namespace {

namespace Tools = Zantiq::Orvella::Tools;

class SliderNumbersWindow : public window_test::WindowTest {
protected:
    // The number beside a slider: the last label of its row.
    static QLabel* NumberOf(QSlider* slider) {
        QLabel* number = nullptr;
        for (QLabel* label : slider->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            number = label;
        return number;
    }
    // The palette's sliders without a number that shows digits.
    static std::string WithoutNumbers(QWidget* palette) {
        std::string missing;
        for (QSlider* slider : palette->findChildren<QSlider*>()) {
            QLabel* number = NumberOf(slider);
            if (number == nullptr || !number->text().contains(QRegularExpression(QStringLiteral("[0-9]"))))
                missing += slider->toolTip().toStdString() + "; ";
        }
        return missing;
    }
    // Types `text` into the number beside the slider of that tip.
    static void Type(QWidget* palette, const QString& tip, const QString& text) {
        QSlider* slider = window_test::SliderWithTip(palette, tip);
        ASSERT_NE(slider, nullptr);
        QLabel* number = NumberOf(slider);
        ASSERT_NE(number, nullptr);
        QTest::mouseClick(number, Qt::LeftButton);
        auto* line = number->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr) << tip.toStdString();
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        screen_check::Settle();
    }
};

TEST_F(SliderNumbersWindow, TheWellStrokeAttributesAndTextBarSlidersShowAndTakeTheirValues) {
    Menu("Panel|Well");
    Menu("Panel|StrokeAttributes");
    screen_check::Settle();
    QDockWidget* well = window().palette("Well");
    QDockWidget* attributes = window().palette("StrokeAttributes");
    ASSERT_TRUE(well && attributes);
    EXPECT_EQ(WithoutNumbers(well), "");
    EXPECT_EQ(WithoutNumbers(attributes), "");

    Type(well, QStringLiteral("Resaturation"), QStringLiteral("35"));
    EXPECT_NEAR(active_brush().bdef.resat, 0.35f, 1e-4f);
    EXPECT_EQ(NumberOf(window_test::SliderWithTip(well, QStringLiteral("Resaturation")))->text(), QStringLiteral("35%"));

    active_brush().bdef.dab_type = 0;
    reset_interface();
    auto* use = attributes->findChild<QCheckBox*>(QStringLiteral("BrushDS-UseStrokeAttributes"));
    ASSERT_NE(use, nullptr);
    ASSERT_TRUE(use->isEnabled());
    if (!use->isChecked()) use->click();
    screen_check::Settle();
    QSlider* opacity = window_test::SliderWithTip(attributes, QStringLiteral("Stroke Opacity"));
    ASSERT_NE(opacity, nullptr);
    ASSERT_TRUE(opacity->isEnabled()) << "with stroke attributes on";
    Type(attributes, QStringLiteral("Stroke Opacity"), QStringLiteral("50"));
    auto* strokeOpacity = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<float>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("BrushDS-StrokeOpacity", false));
    ASSERT_NE(strokeOpacity, nullptr);
    EXPECT_FLOAT_EQ(strokeOpacity->getValue(), 0.5f);
    Menu("Panel|Well");
    Menu("Panel|StrokeAttributes");

    window().toolButton(Tools::kTextToolNumber)->click();
    screen_check::Settle();
    QDockWidget* bar = window().palette("TextTool");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(WithoutNumbers(bar), "");
    auto& controls = Zantiq::Orvella::Text::TextToolControls::instance();
    const int tracking = controls.tracking;
    Type(bar, QStringLiteral("Tracking"), QStringLiteral("0.5"));
    EXPECT_EQ(controls.tracking, 0x8000);
    controls.set_tracking(tracking);
}

} // namespace
