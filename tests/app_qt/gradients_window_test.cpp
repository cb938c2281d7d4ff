// The Gradients palette in the started program: Window > Gradients shows it
// with the shipped gradients; choosing a row makes that gradient current and
// the paint bucket's fill source, the type popup changes the current
// gradient, and a click of the paint bucket on the canvas lays the ramp
// around the click, which the screen shows.
#include "window_fixture.h"

#include "app/headless_documents.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_ramp.h"
#include "selection/paint_bucket.h"

#include <QComboBox>
#include <QDockWidget>
#include <QListWidget>
#include <QToolButton>

#include <cstdlib>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;
namespace C = Orvella::Content;

class GradientsWindow : public WindowTest {
protected:
    void TearDown() override {
        Selection::external_set_fill_with(Selection::kFillWithColour);
        WindowTest::TearDown();
    }
    uint32_t At(Picture::canvas* c, int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(tile_store::get_row(c->pixel_db.get(), y, x, 1, &v));
        return v & 0x00FFFFFFu;
    }
};

TEST_F(GradientsWindow, ThePaletteChoosesAGradientAndTheBucketLaysIt) {
    Picture::canvas* doc = Orvella::App::NewHeadlessDocument(64, 48);
    ASSERT_NE(doc, nullptr);
    window().runMenuItem("MenuWindow|Zoom_to_Actual_Pixels");
    screen_check::Settle();

    Menu("Panel|Gradients");
    QDockWidget* palette = window().palette("Gradients");
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->isVisible());
    auto* rows = palette->findChild<QListWidget*>();
    ASSERT_NE(rows, nullptr);
    int sunset = -1;
    for (int i = 0; i < rows->count(); ++i)
        if (rows->item(i)->text() == QStringLiteral("Sunset")) sunset = i;
    ASSERT_GE(sunset, 0);
    rows->setCurrentRow(sunset);
    EXPECT_EQ(C::GetEditItem().GetKey(), L"Sunset");
    EXPECT_EQ(Selection::get_fill_with_value(), Selection::kFillWithGradient);

    // The type popup shows the chosen gradient's type and changes it.
    QComboBox* type = nullptr;
    for (QComboBox* box : palette->findChildren<QComboBox*>())
        if (box->toolTip() == QStringLiteral("Gradient type")) type = box;
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->currentData().toInt(), C::kRampRadial);
    type->setCurrentIndex(type->findData(QVariant(int(C::kRampCircular))));
    EXPECT_EQ(C::GetEditItem().Type, C::kRampCircular);
    type->setCurrentIndex(type->findData(QVariant(int(C::kRampRadial))));
    EXPECT_EQ(C::ramp_type_index(), C::kRampRadial);

    // The bucket from the toolbox, clicked at (20, 16): the first colour
    // there, rings around it.
    QToolButton* bucket = window().toolButton(Selection::kFillToolNumber);
    ASSERT_NE(bucket, nullptr);
    bucket->click();
    Point in{16, 20}, out{};
    screen_check::AreaOf(doc)->picture_point_to_window_point(&in, &out);
    QTest::mouseClick(screen_check::AreaOf(doc)->view(), Qt::LeftButton, {}, QPoint(out.h, out.v));
    const uint32_t centre = At(doc, 20, 16);
    int distance = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        distance += std::abs(int((centre >> shift) & 0xFF) - int((0xFFEC8Cu >> shift) & 0xFF));
    EXPECT_LE(distance, 6) << screen_check::Hex(centre);
    EXPECT_EQ(At(doc, 20 + 7, 16), At(doc, 20 - 7, 16));
    EXPECT_NE(At(doc, 63, 47), centre);
    screen_check::Settle();
    EXPECT_EQ(screen_check::CanvasMismatch(doc), "");
}

} // namespace
