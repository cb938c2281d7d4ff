// The colour controls of palettes: the wheel edits an HSV word, the swatches
// show colours and choose which one is active, the colour-set grid shows a
// list's colours and chooses one; each bound to its data source by name.
#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "ui/color_widgets.h"
#include "ui/layout_files.h"
#include "utility/pixel.h"
#include "ui_fixture.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::UI;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;

using ColorControls = UiTest;

const char* const kPalette =
    "<palette name=\"Colors\">"
    "<colorwheel source=\"ui-test-hsv\"/>"
    "<colorswatch source=\"ui-test-main\" target=\"ui-test-main-active\" value=\"true\"/>"
    "<colorswatch source=\"ui-test-back\" target=\"ui-test-main-active\" value=\"false\"/>"
    "<colorset source=\"ui-test-set\"/></palette>";

// The square picks the colour it draws under the pointer: its top right
// corner is the vivid hue, its top left white, its bottom black; the mark
// stands where the picked colour is drawn.
TEST(ColorWheelSquare, PicksTheColourItDraws) {
    ColorWheel wheel;
    wheel.resize(180, 180);
    wheel.setHsv(0xA0FF8000u);
    const QImage drawn = wheel.grab().toImage();
    // The square's corners, found where the drawing leaves the ring's gap.
    int left = 90, right = 90, top = 90, bottom = 90;
    const QRgb gap = drawn.pixel(90, 90 - 60);
    while (drawn.pixel(left - 1, 90) != gap) --left;
    while (drawn.pixel(right + 1, 90) != gap) ++right;
    while (drawn.pixel(90, top - 1) != gap) --top;
    while (drawn.pixel(90, bottom + 1) != gap) ++bottom;
    struct Place {
        const char* name;
        int x, y;
    };
    const Place places[] = {{"top right", right, top}, {"top left", left, top},     {"bottom right", right, bottom},
                            {"middle", (left + right) / 2, (top + bottom) / 2}, {"upper right", right - 5, top + 10}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const QRgb shown = drawn.pixel(place.x, place.y);
        QTest::mouseClick(&wheel, Qt::LeftButton, {}, QPoint(place.x, place.y));
        const uint32_t picked = Utility::hsv2rgb(wheel.hsv() & 0xFFFFFF00u) & 0xFFFFFFu;
        EXPECT_EQ(wheel.hsv() >> 24, 0xA0u) << "the hue stays";
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(picked >> shift & 0xFF), int(shown >> shift & 0xFF), 1)
                << std::hex << picked << " picked, " << (shown & 0xFFFFFFu) << " drawn";
    }
    // The top right corner is the hue at full strength.
    QTest::mouseClick(&wheel, Qt::LeftButton, {}, QPoint(right, top));
    const uint32_t vivid = Utility::hsv2rgb(wheel.hsv() & 0xFFFFFF00u) & 0xFFFFFFu;
    const int channels[3] = {int(vivid >> 16 & 0xFF), int(vivid >> 8 & 0xFF), int(vivid & 0xFF)};
    EXPECT_GE(*std::max_element(channels, channels + 3), 250) << std::hex << vivid;
    EXPECT_LE(*std::min_element(channels, channels + 3), 5) << std::hex << vivid;
}

TEST_F(ColorControls, BoundToTheirSources) {
    ScratchFolder folder;
    folder.write("Palettes/Colors.xml", kPalette);
    DataBinding::DataSource<unsigned int> hsv("ui-test-hsv", 0x55FF8000u, false);
    DataBinding::DataSource<unsigned int> main("ui-test-main", 0xFF0000u, false);
    DataBinding::DataSource<unsigned int> back("ui-test-back", 0x00FF00u, false);
    DataBinding::DataSource<bool> mainActive("ui-test-main-active", true, false);
    DataBinding::ListDataSource<unsigned long> set("ui-test-set", 0ul, false);
    set.addBack(0x0000FFul, L"");
    set.addBack(0x123456ul, L"");
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Colors");
    ASSERT_NE(palette, nullptr);

    auto* wheel = palette->findChild<ColorWheel*>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->hsv(), 0x55FF8000u);
    hsv.setValue(0x10203000u, nullptr);
    EXPECT_EQ(wheel->hsv(), 0x10203000u);
    // A click on the square's top right corner: the pure hue already chosen
    // (full saturation, half lightness).
    wheel->resize(180, 180);
    QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(90 + 48, 90 - 48));
    EXPECT_EQ(hsv.getValue() >> 24, 0x10u);
    EXPECT_EQ(hsv.getValue() >> 16 & 0xFF, 255u);
    EXPECT_NEAR(int(hsv.getValue() >> 8 & 0xFF), 128, 3);
    // A click on the ring straight below the centre: hue 0.
    QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(90, 90 + 80));
    EXPECT_EQ(hsv.getValue() >> 24, 0u);

    const QList<ColorSwatch*> swatches = palette->findChildren<ColorSwatch*>();
    ASSERT_EQ(swatches.size(), 2);
    EXPECT_EQ(swatches[0]->rgb(), 0xFF0000u);
    main.setValue(0x00FFFFu, nullptr);
    EXPECT_EQ(swatches[0]->rgb(), 0x00FFFFu);
    EXPECT_TRUE(swatches[0]->active());
    EXPECT_FALSE(swatches[1]->active());
    QTest::mouseClick(swatches[1], Qt::LeftButton);
    EXPECT_FALSE(mainActive.getValue());
    EXPECT_FALSE(swatches[0]->active());
    EXPECT_TRUE(swatches[1]->active()) << "the clicked swatch shows itself active";
    QTest::mouseClick(swatches[0], Qt::LeftButton);
    EXPECT_TRUE(mainActive.getValue());
    EXPECT_TRUE(swatches[0]->active());
    EXPECT_FALSE(swatches[1]->active());

    auto* grid = palette->findChild<ColorSetGrid*>();
    ASSERT_NE(grid, nullptr);
    grid->resize(200, 40);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(18 + 8, 8)); // the second swatch
    EXPECT_EQ(set.getSelectedIndex(), 1ul);
    set.addBack(0xFFFFFFul, L"");
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(36 + 8, 8)); // the new third one
    EXPECT_EQ(set.getSelectedIndex(), 2ul);
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(199, 30)); // no swatch there
    EXPECT_EQ(set.getSelectedIndex(), 2ul);
}

// A text field edits its string source and shows the source's changes.
TEST_F(ColorControls, TextFieldEditsItsSource) {
    ScratchFolder folder;
    folder.write("Palettes/Name.xml", "<palette name=\"Name\"><textfield source=\"ui-test-name\"/></palette>");
    DataBinding::DataSource<std::wstring> name("ui-test-name", L"Set", false);
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Name");
    ASSERT_NE(palette, nullptr);
    auto* field = palette->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Set"));
    field->setText(QStringLiteral("Skin tönes"));
    EXPECT_EQ(name.getValue(), L"Skin tönes");
    name.setValue(L"Sky", nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Sky"));
}

TEST_F(ColorControls, LayoutsNeedTheirSources) {
    ScratchFolder folder;
    std::string error;
    for (const char* bad : {"<palette name=\"P\"><colorwheel/></palette>",
                            "<palette name=\"P\"><colorset/></palette>",
                            "<palette name=\"P\"><textfield/></palette>",
                            "<palette name=\"P\"><colorswatch source=\"s\" value=\"maybe\"/></palette>"}) {
        SCOPED_TRACE(bad);
        const std::string path = folder.write("bad.xml", bad);
        EXPECT_FALSE(ReadPaletteLayout(path, error));
        EXPECT_NE(error.find("bad.xml"), std::string::npos) << error;
    }
    for (const char* file : {"Colors.xml", "ColorSets.xml"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(ReadPaletteLayout(shippedLayouts() + "/Palettes/" + file, error)) << error;
    }
    EXPECT_TRUE(ReadDialogLayout(shippedLayouts() + "/Dialogs/New Color Set With Limit.xml", error)) << error;
}

} // namespace
