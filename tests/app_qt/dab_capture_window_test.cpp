// Dab capture and the dab preview in the started program: Brush > Capture
// Dab makes the rectangle selection of the document the captured dab, the
// Window menu's Dab Preview palette shows the dab's picture, and a click on
// the picture shows the next preview type, its popup the one chosen.
#include "window_fixture.h"

#include "brush/engine/engine_context.h"
#include "brushpanels/dab_preview.h"
#include "brushparams/pen_picture.h"
#include "selection/rect_selection.h"

#include "support/current_brush.h"
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMouseEvent>

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

class DabCaptureWindow : public WindowTest {};

TEST_F(DabCaptureWindow, CaptureDabFromTheBrushMenuAndThePreviewPalette) {
    NewDocumentInView(64, 64);
    const int32_t dabTypeBefore = active_brush().bdef.dab_type;
    // Without a selection the item does nothing.
    Menu("MenuFile|Capture_Dab");
    EXPECT_EQ(active_brush().bdef.dab_type, dabTypeBefore);
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(document, Rect{4, 4, 16, 14}, false));
    Menu("MenuFile|Capture_Dab");
    EXPECT_EQ(active_brush().bdef.dab_type, 4);
    EXPECT_EQ(Orvella::BrushParams::PenPicture::PenPictureWidth(), 12);
    ASSERT_NE(Orvella::BrushParams::PenPicture::PenPictureBody(), nullptr);

    Menu("Panel|DabPreview");
    QDockWidget* dock = window().palette("DabPreview");
    ASSERT_NE(dock, nullptr);
    screen_check::Settle();
    QLabel* picture = nullptr;
    for (QLabel* label : dock->findChildren<QLabel*>())
        if (!label->pixmap().isNull()) picture = label;
    ASSERT_NE(picture, nullptr) << "the palette shows the dab's picture";
    EXPECT_EQ(picture->pixmap().width(), 128);
    // A click on the picture shows the next type and draws it again.
    Orvella::BrushPanels::BrushDabPreview& preview = Orvella::BrushPanels::DabPreview();
    const Orvella::BrushPanels::BrushPreviewType before = preview.GetBrushPreviewType();
    const int redraws = preview.Redraws();
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(64, 64));
    EXPECT_EQ(preview.GetBrushPreviewType(), Orvella::BrushPanels::BrushPreviewType((before + 1) % 3));
    EXPECT_GT(preview.Redraws(), redraws);
    // The popup chooses a type.
    QComboBox* show = dock->findChild<QComboBox*>();
    ASSERT_NE(show, nullptr);
    const int squeeze = show->findText(QStringLiteral("Squeeze"));
    ASSERT_GE(squeeze, 0);
    show->setCurrentIndex(squeeze == show->currentIndex() ? show->findText(QStringLiteral("Dab Shape")) : squeeze);
    EXPECT_EQ(preview.GetBrushPreviewType(), show->currentIndex() == squeeze ? Orvella::BrushPanels::kPreviewSqueeze
                                                                             : Orvella::BrushPanels::kPreviewShape);
}

} // namespace
