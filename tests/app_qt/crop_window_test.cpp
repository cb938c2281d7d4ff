// The crop tool in the started program: chosen from the toolbox, a drag on a
// 64 x 64 document draws the rectangle and the crop bar shows its numbers, a
// double click inside crops the document to it in one undo step, the screen
// shows the cropped document, and Edit > Undo brings back the whole picture.
#include "window_fixture.h"

#include "canvasedit/crop_tool.h"
#include "canvasedit/crop_tool_class.h"

#include <QCheckBox>
#include <QDateTime>
#include <QSlider>
#include <QToolButton>

#include <vector>

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

class CropWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(64, 64);
    }
    // Every pixel a colour of its own.
    void Paint() {
        std::vector<uint32_t> row(64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) row[size_t(x)] = uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40u;
            ASSERT_EQ(document->pixel_db->pb_put(short(y), 0, 64, row.data()), RIP::PixelStatus::done);
        }
        document->Invalidate();
        screen_check::Settle();
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0xFFFFFFu;
    }
    void DoubleClick(QPoint p) {
        const QPointF global = view->mapToGlobal(QPointF(p));
        const ulong start = ulong(QDateTime::currentMSecsSinceEpoch() & 0x7FFFFFFF);
        const struct {
            QEvent::Type type;
            ulong ms;
            Qt::MouseButtons held;
        } steps[] = {{QEvent::MouseButtonPress, 0, Qt::LeftButton},
                     {QEvent::MouseButtonRelease, 40, Qt::NoButton},
                     {QEvent::MouseButtonDblClick, 120, Qt::LeftButton},
                     {QEvent::MouseButtonRelease, 160, Qt::NoButton}};
        for (const auto& step : steps) {
            QMouseEvent e(step.type, QPointF(p), global, Qt::LeftButton, step.held, Qt::NoModifier);
            e.setTimestamp(start + step.ms);
            QApplication::sendEvent(view, &e);
        }
    }
    int Bar(const QString& text) {
        for (QSlider* s : window().findChildren<QSlider*>())
            if (s->toolTip() == text) return s->value();
        ADD_FAILURE() << "no crop bar slider " << text.toStdString();
        return -1;
    }
};

TEST_F(CropWindow, ADraggedRectangleIsCroppedByADoubleClickAndUndone) {
    Paint();
    QToolButton* button = window().toolButton(Orvella::Tools::kCropToolNumber);
    ASSERT_NE(button, nullptr) << "the toolbox has the crop tool";
    button->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Tools::kCropToolNumber);

    DragOn(view, At(6, 4), At(57, 51));
    screen_check::Settle();
    ASSERT_NE(document->crop, nullptr);
    const Rect r = document->crop->crop_rect;
    EXPECT_EQ(r.top, 4);
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.bottom, 52);
    EXPECT_EQ(r.right, 58);
    EXPECT_TRUE(Orvella::CanvasEdit::crop_tool_enabled().getValue());
    EXPECT_EQ(Bar(QStringLiteral("Width")), 52);
    EXPECT_EQ(Bar(QStringLiteral("Height")), 48);
    EXPECT_EQ(Bar(QStringLiteral("Left")), 6);
    EXPECT_EQ(Bar(QStringLiteral("Top")), 4);

    // A double click inside, as the window system delivers it (press,
    // release, double-click, release): the first press starts a move, the
    // second crops.
    DoubleClick(At(32, 28));
    screen_check::Settle();
    ASSERT_EQ(document->width, 52);
    ASSERT_EQ(document->height, 48);
    EXPECT_EQ(Pixel(0, 0), 24u << 16 | 16u << 8 | 0x40u) << "old (6, 4) is the corner";
    EXPECT_EQ(Pixel(51, 47), 228u << 16 | 204u << 8 | 0x40u) << "old (57, 51)";
    EXPECT_FALSE(Orvella::CanvasEdit::crop_tool_enabled().getValue());
    EXPECT_EQ(Mismatch(), "");

    Menu("MenuEdit|Undo");
    screen_check::Settle();
    EXPECT_EQ(document->width, 64);
    EXPECT_EQ(document->height, 64);
    EXPECT_EQ(Pixel(0, 0), 0x40u);
    EXPECT_EQ(Pixel(63, 63), 252u << 16 | 252u << 8 | 0x40u);
    EXPECT_EQ(Mismatch(), "");
}

// After a crop the view shows the cropped document in its middle, however
// far from the middle the rectangle lay; so does the document after Undo.
TEST_F(CropWindow, ACropCentresTheDocumentInTheView) {
    Paint();
    window().toolButton(Orvella::Tools::kCropToolNumber)->click();
    ASSERT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Tools::kCropToolNumber);
    // The view's middle on the document's middle, as Window > Centre
    // Document puts it.
    const auto centred = [this] {
        const int h = document->picture_centre[0], v = document->picture_centre[1];
        const int dh = h - document->width * 65536 / 2, dv = v - document->height * 65536 / 2;
        return std::abs(dh) <= 0x8000 && std::abs(dv) <= 0x8000
                   ? std::string()
                   : "the view's middle lies at " + std::to_string(h / 65536.0) + ", " + std::to_string(v / 65536.0) +
                         " of a document " + std::to_string(document->width) + " x " + std::to_string(document->height);
    };
    ASSERT_EQ(centred(), "");
    DragOn(view, At(4, 4), At(44, 40));
    screen_check::Settle();
    ASSERT_NE(document->crop, nullptr);
    const Rect r = document->crop->crop_rect;
    DoubleClick(At(24, 22));
    screen_check::Settle();
    ASSERT_EQ(document->width, r.right - r.left);
    ASSERT_EQ(document->height, r.bottom - r.top);
    ASSERT_LT(document->width, 64);
    EXPECT_EQ(centred(), "");
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    screen_check::Settle();
    ASSERT_EQ(document->width, 64);
    EXPECT_EQ(centred(), "") << "after undo";
    EXPECT_EQ(Mismatch(), "");
}

// The crop bar's ratio lock and terms and the rectangle's handles, as a
// person works them: a side handle keeps the other side's size, the lock
// holds a drawn rectangle to the ratio the bar's terms give, Reset gives
// 1 : 1 back, and Crop on the bar crops to the rectangle.
TEST_F(CropWindow, TheBarsRatioAndTheHandlesShapeTheRectangle) {
    Paint();
    QToolButton* button = window().toolButton(Orvella::Tools::kCropToolNumber);
    ASSERT_NE(button, nullptr);
    button->click();
    DragOn(view, At(5, 5), At(40, 40));
    ASSERT_NE(document->crop, nullptr);
    ASSERT_EQ(document->crop->crop_rect.right, 41);
    // The right side's handle (more than 16 pixels from either corner)
    // moves the right side only.
    DragOn(view, At(41, 23), At(50, 33));
    EXPECT_EQ(document->crop->crop_rect.right, 51);
    EXPECT_EQ(document->crop->crop_rect.top, 5);
    EXPECT_EQ(document->crop->crop_rect.bottom, 41) << "the height is kept";
    EXPECT_EQ(Bar(QStringLiteral("Width")), 46);

    // Ratio 3 : 2 with the lock on.
    const auto slider = [this](const QString& tip) -> QSlider* {
        for (QSlider* s : window().findChildren<QSlider*>())
            if (s->toolTip() == tip) return s;
        return nullptr;
    };
    QSlider* ratioWidth = slider(QStringLiteral("Ratio Width"));
    QSlider* ratioHeight = slider(QStringLiteral("Ratio Height"));
    ASSERT_NE(ratioWidth, nullptr);
    ASSERT_NE(ratioHeight, nullptr);
    ratioWidth->setValue(3);
    ratioHeight->setValue(2);
    EXPECT_DOUBLE_EQ(Orvella::CanvasEdit::crop_settings().crop_aspect_ratio, 1.5);
    QCheckBox* lock = nullptr;
    for (QCheckBox* box : window().findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Keep Ratio")) lock = box;
    ASSERT_NE(lock, nullptr);
    lock->click();
    EXPECT_TRUE(Orvella::CanvasEdit::crop_settings().use_crop_aspect_ratio);
    Button(QStringLiteral("Cancel"));
    EXPECT_FALSE(Orvella::CanvasEdit::crop_tool_enabled().getValue());
    DragOn(view, At(2, 2), At(32, 27));
    EXPECT_EQ(Bar(QStringLiteral("Width")), 31);
    EXPECT_EQ(Bar(QStringLiteral("Height")), 21) << "30 / 1.5, and the pixel under the pointer";

    Button(QStringLiteral("Reset Crop"));
    EXPECT_FALSE(Orvella::CanvasEdit::crop_settings().use_crop_aspect_ratio);
    EXPECT_DOUBLE_EQ(Orvella::CanvasEdit::crop_settings().crop_aspect_ratio, 1.0);
    EXPECT_FALSE(lock->isChecked()) << "the bar shows the lock off";
    EXPECT_EQ(ratioWidth->value(), 1);

    Button(QStringLiteral("Crop"));
    EXPECT_EQ(document->width, 31);
    EXPECT_EQ(document->height, 21);
    Menu("MenuEdit|Undo");
    EXPECT_EQ(document->width, 64);
}

} // namespace
