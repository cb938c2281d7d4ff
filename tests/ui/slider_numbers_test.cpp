// The number beside every slider: it shows the slider's value in its
// source's units (a scaled source's fractions, a 16.16 source's whole units,
// a pushed value of a category; a percent row's position as a percentage),
// and a click on it takes a typed value, rounded to the slider's steps and
// brought into its range; text that is no number, and Escape, leave the value
// as it was. A slider whose source a text field of its layout shows has no
// number of its own. The slider takes the arrow keys in steps.
#include "commands/update_dispatch.h"
#include "databinding/data_source.h"
#include "ui_fixture.h"

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::UI;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;

using SliderNumbers = UiTest;

// The number shown beside a slider: the last of its row.
QLabel* NumberOf(QSlider* slider) {
    const QList<QLabel*> labels = slider->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    return labels.isEmpty() ? nullptr : labels.back();
}

// Types `text` into the number as a user does: a click, the text, then `key`.
void Type(QLabel* number, const QString& text, Qt::Key key = Qt::Key_Return) {
    QTest::mouseClick(number, Qt::LeftButton);
    auto* line = number->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr) << "a click opens the line";
    EXPECT_EQ(line->text(), number->text()) << "it starts from the value shown";
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, key);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(number->findChild<QLineEdit*>(), nullptr) << "the line goes after the edit";
}

TEST_F(SliderNumbers, EverySliderShowsItsValueAndTakesATypedOne) {
    ScratchFolder folder;
    folder.write("Palettes/Sliders.xml",
                 "<palette name=\"Sliders\">"
                 "<slider source=\"ui-test-count\" min=\"1\" max=\"500\" />"
                 "<slider source=\"ui-test-fraction\" min=\"0\" max=\"200\" scale=\"100\" />"
                 "<slider source=\"ui-test-fixed\" min=\"0\" max=\"40\" scale=\"4\" fixed=\"true\" />"
                 "<slider text=\"MenuEdit|Fade\" source=\"ui-test-opacity\" min=\"0\" max=\"65535\" percent=\"true\" />"
                 "<slider source=\"ui-test-typed\" min=\"0\" max=\"100\" />"
                 "<textfield source=\"ui-test-typed\" />"
                 "</palette>");
    DataBinding::DataSource<short> count("ui-test-count", 24, false);
    DataBinding::DataSource<float> fraction("ui-test-fraction", 0.35f, false);
    DataBinding::DataSource<int> fixed("ui-test-fixed", 0x28000, false); // 2.5
    DataBinding::DataSource<int> opacity("ui-test-opacity", 65535, false);
    DataBinding::DataSource<short> typed("ui-test-typed", 7, false);
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Sliders");
    ASSERT_NE(palette, nullptr);
    const auto slider = [&](const char* name) { return palette->findChild<QSlider*>(QString::fromLatin1(name)); };
    QSlider* countSlider = slider("ui-test-count");
    ASSERT_TRUE(countSlider && slider("ui-test-fraction") && slider("ui-test-fixed") && slider("ui-test-opacity"));
    ASSERT_NE(slider("ui-test-typed"), nullptr);

    const struct {
        const char* slider;
        const char* shown;   // the number at the start
        const char* entered; // what the user types
        const char* after;   // the number after it
        std::function<double()> value;
        double expected; // the source's value after it
    } cases[] = {
        {"ui-test-count", "24", "72", "72", [&] { return count.getValue(); }, 72},
        {"ui-test-count", "72", "9000", "500", [&] { return count.getValue(); }, 500}, // its range
        {"ui-test-count", "500", "-3", "1", [&] { return count.getValue(); }, 1},
        {"ui-test-count", "1", "12.6", "13", [&] { return count.getValue(); }, 13}, // its steps
        {"ui-test-count", "13", "twelve", "13", [&] { return count.getValue(); }, 13}, // no number
        {"ui-test-fraction", "0.35", "1.5", "1.50", [&] { return fraction.getValue(); }, 1.5},
        {"ui-test-fraction", "1.50", "0,25", "0.25", [&] { return fraction.getValue(); }, 0.25},
        {"ui-test-fixed", "2.50", "7.25", "7.25", [&] { return fixed.getValue() / 65536.0; }, 7.25},
        {"ui-test-fixed", "7.25", "3.1", "3.00", [&] { return fixed.getValue() / 65536.0; }, 3.0},
        {"ui-test-opacity", "100%", "25", "25%", [&] { return opacity.getValue(); }, 16384},
        {"ui-test-opacity", "25%", "60%", "60%", [&] { return opacity.getValue(); }, 39321},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " typed " + c.entered);
        QLabel* number = NumberOf(slider(c.slider));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->text().toStdString(), c.shown);
        Type(number, QString::fromLatin1(c.entered));
        EXPECT_EQ(number->text().toStdString(), c.after);
        EXPECT_NEAR(c.value(), c.expected, 1e-6);
    }

    // Escape leaves the value; so does a disabled slider's number.
    QLabel* number = NumberOf(countSlider);
    Type(number, QStringLiteral("99"), Qt::Key_Escape);
    EXPECT_EQ(count.getValue(), 13);
    EXPECT_EQ(number->text(), QStringLiteral("13"));
    // The program's own changes show too.
    count.setValue(250, nullptr);
    EXPECT_EQ(number->text(), QStringLiteral("250"));
    // The arrow keys move the slider one step, Page Up ten.
    EXPECT_EQ(countSlider->focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(countSlider, Qt::Key_Right);
    EXPECT_EQ(count.getValue(), 251);
    QTest::keyClick(countSlider, Qt::Key_PageUp);
    EXPECT_EQ(count.getValue(), 261);
    EXPECT_EQ(number->text(), QStringLiteral("261"));

    // The text field of the same source is where that slider's value is read.
    EXPECT_EQ(palette->findChild<QLabel*>(QStringLiteral("ui-test-typed-number")), nullptr);
    EXPECT_NE(palette->findChild<QLineEdit*>(QStringLiteral("ui-test-typed")), nullptr);
}

// A slider that follows a category shows each pushed value in its units and
// reports a typed one to its function.
TEST_F(SliderNumbers, ACategorysSliderShowsPushedValuesAndReportsTypedOnes) {
    ScratchFolder folder;
    folder.write("Palettes/Brush.xml", "<palette name=\"Brush\">"
                                       "<slider function=\"Set Brush Opacity\" category=\"Brush Opacity\" "
                                       "max=\"1000\" scale=\"10\"/></palette>");
    std::vector<int> heard;
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    ASSERT_TRUE(actions.attach(327, [&](const Commands::PaletteCall& c) { heard.push_back(c.fixed); }));
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Brush");
    ASSERT_NE(palette, nullptr);
    QSlider* slider = palette->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    QLabel* number = NumberOf(slider);
    ASSERT_NE(number, nullptr);
    update_fixed_dispatcher(74, 0x2C8000, false); // 44.5
    EXPECT_EQ(number->text(), QStringLiteral("44.5"));
    EXPECT_TRUE(heard.empty());
    Type(number, QStringLiteral("12.3"));
    EXPECT_EQ(number->text(), QStringLiteral("12.3"));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], int(std::lround(12.3 * 65536)));
    // A disabled slider's number takes nothing.
    enable_disable_objects_in_updt_cat(false, 74, false);
    QTest::mouseClick(number, Qt::LeftButton);
    EXPECT_EQ(number->findChild<QLineEdit*>(), nullptr);
    actions.detach(327);
}

} // namespace
