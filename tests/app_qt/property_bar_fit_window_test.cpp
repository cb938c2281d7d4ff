// Every tool's property bar fits a window 1600 pixels wide (its frame
// aside) with no sideways scrolling: its whole row, folded controls behind
// their menu button, needs no more room than that. The controls folded away
// are reached from the button and still set their values; the text bar's
// colour button names itself in an ink that reads on its colour, and the
// colour dialog it opens shows its labels in the dialog's own colours, not
// in the swatch's.
#include "window_fixture.h"

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "text/text_controls.h"
#include "tools/shape_tool.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>

#include <map>
#include <string>

namespace {

namespace Tools = Zantiq::Orvella::Tools;

class PropertyBarFit : public window_test::WindowTest {
protected:
    // Each property bar with one of its tools.
    std::map<std::string, short> Bars() {
        std::map<std::string, short> bars;
        for (QDockWidget* dock : window().findChildren<QDockWidget*>()) {
            if (dock->objectName() == QStringLiteral("PropertyBarPlace") ||
                dock->findChild<QScrollArea*>(dock->objectName() + QStringLiteral("-scroller")) == nullptr ||
                dock->findChild<QFrame*>(dock->objectName() + QStringLiteral("-grip")) == nullptr)
                continue;
            for (short tool = 1; tool <= Tools::kLastToolNumber; ++tool) {
                if (!Tools::set_tool(tool)) continue;
                window().refreshCommandStates();
                if (!dock->isHidden()) {
                    bars[dock->objectName().toStdString()] = tool;
                    break;
                }
            }
        }
        return bars;
    }
};

TEST_F(PropertyBarFit, EveryPropertyBarFitsA1600PixelWindow) {
    const std::map<std::string, short> bars = Bars();
    ASSERT_GE(bars.size(), 15u) << "the tools' property bars";
    ASSERT_EQ(bars.count("TextTool"), 1u);
    for (const auto& [name, tool] : bars) {
        SCOPED_TRACE(name + " of tool " + std::to_string(tool));
        ASSERT_TRUE(Tools::set_tool(tool));
        window().refreshCommandStates();
        screen_check::Settle();
        QDockWidget* bar = window().palette(name);
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        auto* scroller = bar->findChild<QScrollArea*>(QString::fromStdString(name) + QStringLiteral("-scroller"));
        ASSERT_NE(scroller, nullptr);
        // What the dock takes beside its row: its grip and margins.
        const int around = bar->width() - scroller->viewport()->width();
        const int needed = scroller->widget()->minimumSizeHint().width() + around;
        EXPECT_LE(needed, 1600 - 16) << "the row needs " << needed << " pixels";
    }
}

// The text bar's rarely used controls sit behind its "More" button: the
// button opens them, and a value set there reaches the text tool.
TEST_F(PropertyBarFit, TheTextBarsFoldedControlsOpenFromItsButtonAndSetTheirValues) {
    window().toolButton(Tools::kTextToolNumber)->click();
    screen_check::Settle();
    QDockWidget* bar = window().palette("TextTool");
    ASSERT_NE(bar, nullptr);
    QToolButton* more = nullptr;
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        if (button->text().startsWith(QStringLiteral("More"))) more = button;
    ASSERT_NE(more, nullptr);
    QSlider* leading = window_test::SliderWithTip(bar, QStringLiteral("Leading"));
    ASSERT_NE(leading, nullptr);
    EXPECT_FALSE(leading->isVisible()) << "folded away";
    QTest::mouseClick(more, Qt::LeftButton);
    screen_check::Settle();
    ASSERT_TRUE(leading->isVisible()) << "the button shows the folded controls";
    leading->setValue(leading->minimum() + (leading->maximum() - leading->minimum()) / 2);
    const int expected = int(std::lround(double(leading->value()) * 65536.0 / 100.0));
    EXPECT_EQ(Zantiq::Orvella::Text::TextToolControls::instance().leading, expected);
    leading->window()->close();
    screen_check::Settle();
    EXPECT_FALSE(leading->isVisible());
    Zantiq::Orvella::Text::TextToolControls::instance().set_leading(1 << 16);
}

// The text colour's dialog keeps its own colours: the swatch's colour is the
// button's alone, so the dialog's labels stay readable on a black swatch.
TEST_F(PropertyBarFit, TheTextColourDialogKeepsReadableLabels) {
    window().toolButton(Tools::kTextToolNumber)->click();
    screen_check::Settle();
    QDockWidget* bar = window().palette("TextTool");
    ASSERT_NE(bar, nullptr);
    QPushButton* colour = nullptr;
    for (QPushButton* button : bar->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Text colour")) colour = button;
    ASSERT_NE(colour, nullptr);
    auto* source = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<unsigned int>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("selected-text-fill-color", false));
    ASSERT_NE(source, nullptr);
    const unsigned int before = source->getValue();
    source->setValue(0x000000u, nullptr);
    screen_check::Settle();
    // The button's name reads on the black swatch.
    const QImage face = colour->grab().toImage();
    int light = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x) light += QColor(face.pixel(x, y)).lightness() > 160 ? 1 : 0;
    EXPECT_GT(light, 20) << "the name in a light ink";
    bool looked = false;
    WhenDialogShows([&](QDialog& dialog) {
        looked = true;
        EXPECT_NE(qobject_cast<QColorDialog*>(&dialog), nullptr);
        int labels = 0;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->isVisible()) continue;
            ++labels;
            const QColor ground = label->palette().color(label->backgroundRole());
            const QColor ink = label->palette().color(label->foregroundRole());
            EXPECT_GT(std::abs(ground.lightness() - ink.lightness()), 100)
                << label->text().toStdString() << ": " << ink.name().toStdString() << " on "
                << ground.name().toStdString();
            EXPECT_NE(ground, QColor(Qt::black)) << label->text().toStdString();
        }
        EXPECT_GT(labels, 3);
        dialog.reject();
    });
    colour->click();
    screen_check::Settle();
    EXPECT_TRUE(looked);
    EXPECT_EQ(source->getValue(), 0x000000u) << "cancelled";
    source->setValue(before, nullptr);
}

} // namespace
