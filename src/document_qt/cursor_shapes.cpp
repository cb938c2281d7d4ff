// The tools' cursor numbers turned into Qt cursors on the edit area's view.
// The pictures are drawn with QPainter in black over a white outline, so
// that they show on any paper.
#include "document_qt/cursor_shapes.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/qt_edit_area.h"

namespace Zantiq::Orvella::Document::QtUi {

namespace {

using G = CursorGlyph;
using M = CursorMark;

// One row per number; keep the rows sorted.
constexpr CursorShape kShapes[] = {
    {-1, Qt::ArrowCursor, G::None, M::None},         // the arrow
    {0, Qt::ArrowCursor, G::None, M::None},          // the arrow
    {2, Qt::CrossCursor, G::None, M::None},          // plain crosshair
    {4, Qt::WaitCursor, G::None, M::None},           // busy
    {98, Qt::IBeamCursor, G::None, M::None},         // in a text box
    {116, Qt::SizeBDiagCursor, G::None, M::None},    // top-right and bottom-left corners
    {117, Qt::SizeFDiagCursor, G::None, M::None},    // top-left and bottom-right corners
    {118, Qt::SizeHorCursor, G::None, M::None},      // left and right sides
    {119, Qt::SizeVerCursor, G::None, M::None},      // top and bottom sides
    {120, Qt::SizeBDiagCursor, G::None, M::None},    // bottom-left corner
    {121, Qt::SizeFDiagCursor, G::None, M::None},    // bottom-right corner
    {122, Qt::SplitHCursor, G::None, M::None},       // skew along the top or bottom
    {123, Qt::SplitVCursor, G::None, M::None},       // skew along a side
    {128, Qt::CrossCursor, G::None, M::None},        // painting
    {139, Qt::BitmapCursor, G::Wand, M::None},       // magic wand
    {140, Qt::BitmapCursor, G::Turn, M::None},       // view rotation
    {141, Qt::ForbiddenCursor, G::None, M::None},    // a guide dragged away
    {143, Qt::SizeAllCursor, G::None, M::None},      // dragging a path's segment
    {144, Qt::ArrowCursor, G::None, M::None},        // direct selection
    {145, Qt::ArrowCursor, G::None, M::None},        // layer tools
    {146, Qt::CrossCursor, G::None, M::None},        // scissors over a path they can cut
    {147, Qt::ArrowCursor, G::None, M::None},        // layer tools
    {149, Qt::SplitHCursor, G::None, M::None},       // a vertical guide
    {150, Qt::SplitVCursor, G::None, M::None},       // a horizontal guide
    {151, Qt::CrossCursor, G::None, M::None},        // pen: continuing an open path
    {152, Qt::BitmapCursor, G::Cross, M::Ring},      // pen: closing the path
    {153, Qt::CrossCursor, G::None, M::None},        // pen: on the path's last point
    {155, Qt::CrossCursor, G::None, M::None},        // beside the brush ghost
    {156, Qt::BitmapCursor, G::Cross, M::Plus},      // select, adding
    {157, Qt::BitmapCursor, G::Cross, M::Minus},     // select, taking away
    {158, Qt::BitmapCursor, G::Wand, M::Plus},       // wand, adding
    {159, Qt::BitmapCursor, G::Wand, M::Minus},      // wand, taking away
    {160, Qt::ForbiddenCursor, G::None, M::None},    // locked layer
    {161, Qt::BitmapCursor, G::Cross, M::Plus},      // adding a point to a path
    {162, Qt::BitmapCursor, G::Cross, M::Minus},     // removing a point from a path
    {200, Qt::BitmapCursor, G::Bucket, M::None},     // paint bucket
    {204, Qt::BitmapCursor, G::Dropper, M::None},    // dropper
    {205, Qt::OpenHandCursor, G::None, M::None},     // grabber
    {208, Qt::BitmapCursor, G::Magnifier, M::Plus},  // zoom in
    {209, Qt::BitmapCursor, G::Magnifier, M::Minus}, // zoom out
    {212, Qt::CrossCursor, G::None, M::None},        // lasso and shapes
    {213, Qt::BitmapCursor, G::Dot, M::None},        // painting: a single pixel
    {216, Qt::SizeAllCursor, G::None, M::None},      // inside a rectangle: move
    {217, Qt::BitmapCursor, G::Turn, M::None},       // rotate
    {220, Qt::BitmapCursor, G::Cross, M::Plus},      // lasso, adding
    {221, Qt::BitmapCursor, G::Cross, M::Minus},     // lasso, taking away
    {224, Qt::SizeAllCursor, G::None, M::None},      // move layer
    {226, Qt::BitmapCursor, G::Cross, M::Ring},      // lasso, closing
    {228, Qt::BitmapCursor, G::Circle, M::None},     // painting: a circle
    {236, Qt::BitmapCursor, G::CircleCross, M::None}, // painting: a circle on a cross
    {244, Qt::BitmapCursor, G::DotCross, M::None},   // painting: a cross open at its centre
    {252, Qt::BitmapCursor, G::HollowPointer, M::None}, // painting: a hollow pointer
    {253, Qt::BitmapCursor, G::Pointer, M::None},    // painting: a pointer
    {402, Qt::DragCopyCursor, G::None, M::None},     // duplicate layer
    {405, Qt::DragCopyCursor, G::None, M::None},     // duplicate path
    {407, Qt::ArrowCursor, G::None, M::None},        // select a path
    {408, Qt::BitmapCursor, G::Cross, M::Plus},      // add a path to the selection
};

constexpr int kSize = 32;

// Black over a white outline.
void stroke(QPainter& p, const QPainterPath& path, qreal width = 1.0) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, width + 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// Draws the glyph and gives its hot spot.
QPoint drawGlyph(QPainter& p, CursorGlyph glyph) {
    QPainterPath path;
    switch (glyph) {
    case G::Cross:
        path.moveTo(11, 2), path.lineTo(11, 20), path.moveTo(2, 11), path.lineTo(20, 11);
        stroke(p, path, 1.0);
        return {11, 11};
    case G::Bucket: {
        // A pail tipped to the left, its handle over it, paint running from
        // its lip down to the hot spot.
        QPolygonF pail;
        pail << QPointF(5, 9) << QPointF(21, 12) << QPointF(21, 20) << QPointF(5, 23);
        path.addPolygon(pail);
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(path);
        path.moveTo(5, 9), path.quadTo(12, -3, 21, 12);
        stroke(p, path);
        QPainterPath paint;
        paint.moveTo(5, 23), paint.quadTo(3, 26, 3, 29);
        stroke(p, paint, 2.0);
        return {3, 29};
    }
    case G::Dropper:
        // A pipette from its tip at the lower left to a bulb at the top right.
        path.moveTo(2, 29), path.lineTo(16, 15);
        path.moveTo(12, 13), path.lineTo(18, 19);
        path.addEllipse(QPointF(21, 10), 4.5, 4.5);
        stroke(p, path);
        return {2, 29};
    case G::Wand:
        // A stick with a star at its working end, the hot spot.
        path.moveTo(9, 9), path.lineTo(27, 27);
        stroke(p, path, 2.0);
        path.clear();
        path.moveTo(5, 0), path.lineTo(5, 10), path.moveTo(0, 5), path.lineTo(10, 5);
        path.moveTo(2, 2), path.lineTo(8, 8), path.moveTo(8, 2), path.lineTo(2, 8);
        stroke(p, path, 1.0);
        return {5, 5};
    case G::Magnifier:
        path.addEllipse(QPointF(11, 11), 8, 8);
        path.moveTo(17, 17), path.lineTo(27, 27);
        stroke(p, path, 2.0);
        return {11, 11};
    case G::Turn: {
        // Three quarters of a circle with an arrow head.
        path.arcMoveTo(5, 5, 20, 20, 90);
        path.arcTo(5, 5, 20, 20, 90, 270);
        path.moveTo(15, 5), path.lineTo(19, 1), path.moveTo(15, 5), path.lineTo(19, 9);
        stroke(p, path);
        return {15, 15};
    }
    case G::PaintCross:
        path.moveTo(11, 2), path.lineTo(11, 20), path.moveTo(2, 11), path.lineTo(20, 11);
        stroke(p, path, 1.0);
        return {11, 11};
    case G::Pointer:
    case G::HollowPointer: {
        path.moveTo(2, 2), path.lineTo(2, 18), path.lineTo(6, 14), path.lineTo(9, 21), path.lineTo(12, 20),
            path.lineTo(9, 13), path.lineTo(15, 13), path.closeSubpath();
        p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(glyph == G::Pointer ? QBrush(Qt::black) : QBrush(Qt::white));
        p.drawPath(path);
        return {2, 2};
    }
    case G::Circle:
        path.addEllipse(QPointF(11, 11), 7.0, 7.0);
        stroke(p, path, 1.0);
        return {11, 11};
    case G::CircleCross:
        path.addEllipse(QPointF(11, 11), 6.0, 6.0);
        path.moveTo(11, 1), path.lineTo(11, 21), path.moveTo(1, 11), path.lineTo(21, 11);
        stroke(p, path, 1.0);
        return {11, 11};
    case G::DotCross:
        path.moveTo(11, 2), path.lineTo(11, 8), path.moveTo(11, 14), path.lineTo(11, 20);
        path.moveTo(2, 11), path.lineTo(8, 11), path.moveTo(14, 11), path.lineTo(20, 11);
        stroke(p, path, 1.0);
        return {11, 11};
    case G::Dot:
        path.addRect(QRectF(10.5, 10.5, 1.0, 1.0));
        stroke(p, path, 1.0);
        return {11, 11};
    case G::None: break;
    }
    return {0, 0};
}

void drawMark(QPainter& p, CursorMark mark) {
    QPainterPath path;
    switch (mark) {
    case M::Plus: path.moveTo(21, 26), path.lineTo(29, 26), path.moveTo(25, 22), path.lineTo(25, 30); break;
    case M::Minus: path.moveTo(21, 26), path.lineTo(29, 26); break;
    case M::Ring: path.addEllipse(QPointF(25, 26), 3.5, 3.5); break;
    case M::None: return;
    }
    stroke(p, path);
}

// Clears a cursor-sized picture or image and draws the entry's glyph and mark
// into it; answers the glyph's hot spot.
template <class Surface> QPoint paintCursorShape(Surface& surface, const CursorShape& entry) {
    surface.fill(Qt::transparent);
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing);
    // Whole coordinates fall on pixel centres, so that thin lines stay sharp.
    p.translate(0.5, 0.5);
    const QPoint hot = drawGlyph(p, entry.glyph);
    drawMark(p, entry.mark);
    p.end();
    return hot;
}

QCursor drawnCursor(const CursorShape& entry) {
    QPixmap picture(kSize, kSize);
    const QPoint hot = paintCursorShape(picture, entry);
    return QCursor(picture, hot.x(), hot.y());
}

// The drawn cursor with its black parts in the colour, turned about its hot
// spot by the angle.
QCursor tintedCursor(const CursorShape& entry, uint32_t colour, float angle) {
    QImage glyph(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    const QPoint hot = paintCursorShape(glyph, entry);
    const QColor tint = QColor::fromRgb(colour & 0x00FFFFFFu);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const QColor c = QColor::fromRgba(glyph.pixel(x, y));
            // Dark strokes take the colour; the white outline stays.
            if (c.alpha() > 0 && c.lightness() < 128)
                glyph.setPixel(x, y, qPremultiply(qRgba(tint.red(), tint.green(), tint.blue(), c.alpha())));
        }
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter turned(&picture);
    turned.setRenderHint(QPainter::SmoothPixmapTransform);
    turned.translate(hot);
    turned.rotate(-double(angle) * 180.0 / 3.14159265358979323846);
    turned.translate(-hot);
    turned.drawImage(0, 0, glyph);
    turned.end();
    return QCursor(picture, hot.x(), hot.y());
}

// Shows the cursor on the current edit area's view; a view that loses the
// pointer goes back to the arrow.
class EditAreaCursors : public ICursorDisplay {
public:
    void tint(int number, uint32_t colour, float angle) override {
        if (!std::isfinite(angle)) angle = 0;
        mTints[number] = {colour & 0x00FFFFFFu, angle};
    }
    void show(int number) override {
        auto* area = dynamic_cast<QtUi::EditArea*>(Document::EditArea::GetCurrent());
        EditAreaView* view = area != nullptr ? area->view() : nullptr;
        if (view == nullptr) return;
        const auto tinted = mTints.find(number);
        const QCursor cursor = tinted == mTints.end() ? CursorFor(number)
                                                        : TintedCursorFor(number, tinted->second.colour, tinted->second.angle);
        const QCursor shown = view->cursor();
        const bool same = shown.shape() == cursor.shape() &&
                          (cursor.shape() != Qt::BitmapCursor || shown.pixmap().cacheKey() == cursor.pixmap().cacheKey());
        if (!same) view->setCursor(cursor);
    }

private:
    struct Tint {
        uint32_t colour = 0;
        float angle = 0;
    };
    std::map<int, Tint> mTints;
};

} // namespace

std::span<const CursorShape> CursorShapes() { return kShapes; }

CursorShape CursorShapeFor(int number) {
    const auto* end = std::end(kShapes);
    const auto* found =
        std::lower_bound(std::begin(kShapes), end, number, [](const CursorShape& s, int n) { return s.number < n; });
    if (found == end || found->number != number) return {number, Qt::ArrowCursor, G::None, M::None};
    return *found;
}

QCursor CursorFor(int number) {
    const CursorShape entry = CursorShapeFor(number);
    if (entry.glyph == G::None) return QCursor(entry.shape);
    // Drawn once per number on the main thread, where cursors are set.
    static std::map<int, QCursor> drawn;
    auto it = drawn.find(number);
    if (it == drawn.end()) it = drawn.emplace(number, drawnCursor(entry)).first;
    return it->second;
}

QCursor TintedCursorFor(int number, uint32_t colour, float angle) {
    CursorShape entry = CursorShapeFor(number);
    // Black and unturned is the plain cursor; the painting cross is drawn
    // once it takes a colour or a turn.
    if ((colour & 0x00FFFFFFu) == 0 && angle == 0) return CursorFor(number);
    if (number == 128) entry.glyph = G::PaintCross;
    if (entry.glyph == G::None) return CursorFor(number);
    static std::map<std::tuple<int, uint32_t, float>, QCursor> drawn;
    const auto key = std::make_tuple(number, colour & 0x00FFFFFFu, angle);
    auto it = drawn.find(key);
    if (it == drawn.end()) it = drawn.emplace(key, tintedCursor(entry, colour, angle)).first;
    return it->second;
}

void InstallCursorDisplay() {
    static EditAreaCursors cursors;
    CursorDisplay::set(&cursors);
}

} // namespace Zantiq::Orvella::Document::QtUi
