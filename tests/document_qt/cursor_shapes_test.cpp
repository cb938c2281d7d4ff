// The edit area's cursors: the table from tool cursor numbers to shapes, the
// drawn pictures where no standard shape fits, and the view that shows the
// cursor a tool asks for and lets it go when the pointer leaves.
#include "qt_fixture.h"

#include "document/pointer_entry.h"
#include "document_qt/cursor_shapes.h"

#include <QImage>
#include <QPixmap>

#include <set>
#include <vector>

namespace qt_test {
namespace {

using QtUi::CursorFor;
using QtUi::CursorGlyph;
using QtUi::CursorShapeFor;

QImage PictureOf(const QCursor& cursor) { return cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }

int PaintedPixels(const QImage& image) {
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) != 0;
    return painted;
}

TEST(CursorShapes, TableIsSortedWithoutRepeatsSoEveryRowIsFound) {
    const auto shapes = QtUi::CursorShapes();
    ASSERT_FALSE(shapes.empty());
    for (size_t i = 1; i < shapes.size(); ++i) EXPECT_LT(shapes[i - 1].number, shapes[i].number) << i;
    for (const auto& row : shapes) {
        EXPECT_EQ(CursorShapeFor(row.number).number, row.number);
        EXPECT_EQ(CursorShapeFor(row.number).glyph, row.glyph) << row.number;
        // A drawn row says so; a standard row names a real shape.
        EXPECT_EQ(row.glyph != CursorGlyph::None, row.shape == Qt::BitmapCursor) << row.number;
    }
}

TEST(CursorShapes, NumbersGiveTheirShapesAndUnknownOnesTheArrow) {
    App();
    const struct {
        int number;
        Qt::CursorShape shape;
    } cases[] = {
        {-1, Qt::ArrowCursor},       {2, Qt::CrossCursor},         {4, Qt::WaitCursor},
        {116, Qt::SizeBDiagCursor},  {117, Qt::SizeFDiagCursor},   {118, Qt::SizeHorCursor},
        {119, Qt::SizeVerCursor},    {120, Qt::SizeBDiagCursor},   {121, Qt::SizeFDiagCursor},
        {160, Qt::ForbiddenCursor},  {205, Qt::OpenHandCursor},    {216, Qt::SizeAllCursor},
        {224, Qt::SizeAllCursor},    {402, Qt::DragCopyCursor},    {139, Qt::BitmapCursor},
        {156, Qt::BitmapCursor},     {200, Qt::BitmapCursor},      {204, Qt::BitmapCursor},
        // Numbers no tool uses fall back to the arrow.
        {1, Qt::ArrowCursor},        {3, Qt::ArrowCursor},         {-7, Qt::ArrowCursor},
        {9999, Qt::ArrowCursor},     {INT32_MIN, Qt::ArrowCursor}, {INT32_MAX, Qt::ArrowCursor},
    };
    for (const auto& c : cases) EXPECT_EQ(CursorFor(c.number).shape(), c.shape) << c.number;
}

TEST(CursorShapes, DrawnCursorsShowDistinctPicturesWithHotSpotsInside) {
    App();
    // Bucket, dropper, wand, its add and subtract marks, select add and
    // subtract, zoom in and out, rotation and the lasso's closing ring.
    const int drawn[] = {200, 204, 139, 158, 159, 156, 157, 208, 209, 217, 226};
    std::set<qint64> pictures;
    std::vector<QImage> images;
    for (int number : drawn) {
        const QCursor cursor = CursorFor(number);
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << number;
        const QImage image = PictureOf(cursor);
        ASSERT_FALSE(image.isNull()) << number;
        EXPECT_GT(PaintedPixels(image), 20) << number;
        EXPECT_TRUE(image.rect().contains(cursor.hotSpot())) << number;
        // The second ask gives the same picture, not a new drawing.
        EXPECT_EQ(CursorFor(number).pixmap().cacheKey(), cursor.pixmap().cacheKey()) << number;
        for (size_t i = 0; i < images.size(); ++i) EXPECT_NE(images[i], image) << number << " repeats " << drawn[i];
        images.push_back(image);
    }
    // The same glyph and mark share one look: lasso and select adding.
    EXPECT_EQ(PictureOf(CursorFor(220)), PictureOf(CursorFor(156)));
}

// The painting cursors of the preferences' styles: each style's number, a
// picture of its own, and the colour and turn the preferences give it.
TEST(CursorShapes, PaintingCursorsFollowTheStyleTheColourAndTheTurn) {
    App();
    const struct {
        int style, number;
    } styles[] = {{1, 128}, {2, 253}, {3, 252}, {4, 228}, {5, 236}, {6, 244}, {7, 213}, {0, 128}, {8, 128}};
    for (const auto& c : styles) EXPECT_EQ(paint_cursor_of_style(c.style), c.number) << c.style;
    std::vector<QImage> seen;
    for (int number : {253, 252, 228, 236, 244, 213}) {
        const QImage image = PictureOf(CursorFor(number));
        ASSERT_GT(PaintedPixels(image), 0) << number;
        for (const QImage& other : seen) EXPECT_NE(other, image) << number;
        seen.push_back(image);
    }
    // Black and unturned is the plain cursor; red paints its strokes red.
    EXPECT_EQ(QtUi::TintedCursorFor(228, 0, 0).pixmap().cacheKey(), CursorFor(228).pixmap().cacheKey());
    const QImage red = PictureOf(QtUi::TintedCursorFor(128, 0xFF0000, 0));
    int redPixels = 0;
    for (int y = 0; y < red.height(); ++y)
        for (int x = 0; x < red.width(); ++x) {
            const QRgb p = red.pixel(x, y);
            redPixels += qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
        }
    EXPECT_GT(redPixels, 10);
    // A quarter turn of the pointer is another picture with the same hot spot.
    const QCursor upright = QtUi::TintedCursorFor(253, 0x0000FF, 0), turned = QtUi::TintedCursorFor(253, 0x0000FF, 1.5707964f);
    EXPECT_NE(PictureOf(upright), PictureOf(turned));
    EXPECT_EQ(upright.hotSpot(), turned.hotSpot());
}

class CursorDisplayTest : public QtDocumentTest {
protected:
    void SetUp() override {
        QtDocumentTest::SetUp();
        before = CursorDisplay::set(nullptr);
        QtUi::InstallCursorDisplay();
    }
    void TearDown() override {
        CursorDisplay::set(before);
        QtDocumentTest::TearDown();
    }
    ICursorDisplay* before = nullptr;
};

TEST_F(CursorDisplayTest, TheCurrentViewShowsTheAskedCursorUntilThePointerLeaves) {
    // No current edit area: nothing to show on, nothing breaks.
    EditArea::SetCurrent(nullptr);
    CursorDisplay::get().show(200);

    OpenDocument(64, 64);
    QWidget* v = view();
    CursorDisplay::get().show(200);
    EXPECT_EQ(v->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(PictureOf(v->cursor()), PictureOf(CursorFor(200)));
    EXPECT_EQ(v->cursor().hotSpot(), CursorFor(200).hotSpot());
    CursorDisplay::get().show(204);
    EXPECT_EQ(PictureOf(v->cursor()), PictureOf(CursorFor(204)));
    CursorDisplay::get().show(205);
    EXPECT_EQ(v->cursor().shape(), Qt::OpenHandCursor);
    CursorDisplay::get().show(12345);
    EXPECT_EQ(v->cursor().shape(), Qt::ArrowCursor);

    CursorDisplay::get().show(117);
    EXPECT_TRUE(v->testAttribute(Qt::WA_SetCursor));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(v, &leave);
    EXPECT_FALSE(v->testAttribute(Qt::WA_SetCursor));
}

} // namespace
} // namespace qt_test
