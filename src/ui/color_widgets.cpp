/*
 * Draws and edits colours in three independent widgets that report the user's actions through
 * callbacks. The wheel keeps one HSV word: the pointer position becomes a new word in editAt(),
 * and painting turns the word back into marks, so the helpers for angles and square places come in
 * inverse pairs that must change together. The swatch and the grid hold RGB words and paint them
 * directly. Setters only store and repaint without calling back, so pushing a value in from
 * outside does not return as an edit.
 */
#include "ui/color_widgets.h"

#include "utility/pixel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zantiq::Orvella::UI {

namespace {

// Shared by hit testing, painting and the size of the square, which must agree on where the ring
// ends.
constexpr double kRingWidth = 16.0;
constexpr int kCell = 16; // a set swatch's side, in pixels
constexpr int kGap = 2;

// The shifts bind tighter than the masks, and the top byte is ignored: 0x00FF8000 gives red 255,
// green 128, blue 0.
QColor colorOf(uint32_t rgb) { return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

// The lowest byte of the colour word is cleared before the conversion and the top byte of the
// result after it, so callers can add their own alpha.
uint32_t rgbOfHsv(uint32_t hsv) { return Utility::hsv2rgb(hsv & 0xFFFFFF00u) & 0xFFFFFFu; }

// The angle (radians, y up) of a hue byte: hue 0 below the centre.
double angleOfHue(int hue) { return double(-hue - 64) * 2.0 * std::numbers::pi / 256.0; }

// The inverse of angleOfHue(). Straight down is -pi/2, which gives 64 - 64 = 0; straight up gives
// -64 - 64 = -128. The remainder keeps its sign in C++, so 256 is added and the remainder taken
// again, which makes that 128.
int hueOfAngle(double angle) {
    const int hue = int(std::lround(-angle * 256.0 / (2.0 * std::numbers::pi) - 64.0));
    return ((hue % 256) + 256) % 256;
}

// The square shows saturation across and brightness up (its top right corner
// the pure hue, its bottom black, its top left white); the colour word holds
// saturation and lightness. The word's two bytes of a place in the square
// (fractions 0 to 1 across and up), and the place of a word: what the square
// draws at a place is what a click there picks.
uint32_t wordOfPlace(double across, double up) {
    // Converts saturation and value to saturation and lightness. The top right corner (1, 1) has
    // lightness 0.5 and room 0.5, so saturation is (1 - 0.5) / 0.5 = 1 and the word is 0xFF8000.
    // At black and white the room is 0 and saturation has no meaning, so it is set to 0 instead of
    // dividing by zero.
    const double lightness = up * (1.0 - across / 2.0);
    const double room = std::min(lightness, 1.0 - lightness);
    const double saturation = room > 0.0 ? std::clamp((up - lightness) / room, 0.0, 1.0) : 0.0;
    return uint32_t(std::lround(saturation * 255.0)) << 16 | uint32_t(std::lround(lightness * 255.0)) << 8;
}

QPointF placeOfWord(uint32_t hsv) {
    const double saturation = (hsv >> 16 & 0xFF) / 255.0, lightness = (hsv >> 8 & 0xFF) / 255.0;
    const double up = lightness + saturation * std::min(lightness, 1.0 - lightness);
    // Black has no place across, so it is put at the left. A click anywhere on the bottom edge
    // therefore moves the mark to the bottom left corner.
    const double across = up > 0.0 ? std::clamp(2.0 * (1.0 - lightness / up), 0.0, 1.0) : 0.0;
    return {across, up};
}

} // namespace

ColorWheel::ColorWheel(QWidget* parent) : QWidget(parent) {
    setMinimumSize(120, 120);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setCursor(Qt::CrossCursor);
}

void ColorWheel::setSmall(bool small) {
    if (small == mSmall) return;
    mSmall = small;
    if (small) {
        setMinimumSize(72, 72);
        setMaximumSize(96, 96);
    } else {
        setMinimumSize(120, 120);
        // The small form's upper limit must be lifted again, or the wheel would stay at 96 pixels.
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    updateGeometry();
}

// Leaves onEdited alone, and an equal word costs no repaint.
void ColorWheel::setHsv(uint32_t hsv) {
    if (hsv == mHsv) return;
    mHsv = hsv;
    update();
}

double ColorWheel::outerRadius() const { return std::min(width(), height()) / 2.0 - 2.0; }

QRectF ColorWheel::squareRect() const {
    // Three pixels part the ring from the corners of the square, whose side is that of a square
    // inscribed in the inner circle. For a 180 pixel widget the outer radius is 88, inner is 69,
    // and the side is 97 after rounding down from 97.6.
    const double inner = outerRadius() - kRingWidth - 3.0;
    // On whole pixels, so that a click's pixel is the one drawn there.
    const double side = std::floor(std::max(8.0, inner * std::numbers::sqrt2));
    return QRectF(std::floor(width() / 2.0 - side / 2.0), std::floor(height() / 2.0 - side / 2.0), side, side);
}

ColorWheel::Part ColorWheel::partAt(QPointF p) const {
    const QPointF d = p - QPointF(width() / 2.0, height() / 2.0);
    const double r = std::hypot(d.x(), d.y());
    // The ring is tested first, so it wins where a tiny widget's square, held to at least 8
    // pixels, reaches into it. The gaps between the two belong to neither.
    if (r <= outerRadius() && r >= outerRadius() - kRingWidth) return Part::Ring;
    if (squareRect().contains(p)) return Part::Square;
    return Part::None;
}

// Works on the part where the press began, not the one now under the pointer, so a drag may leave
// its part and go on. The ring changes only the hue, and the square only the other two bytes.
void ColorWheel::editAt(QPointF p) {
    uint32_t hue = mHsv >> 24, saturation = mHsv >> 16 & 0xFF, lightness = mHsv >> 8 & 0xFF;
    if (mDragging == Part::Ring) {
        const QPointF d = p - QPointF(width() / 2.0, height() / 2.0);
        // Widget y grows downwards, so it is negated for the angle. The distance from the centre
        // does not matter.
        hue = uint32_t(hueOfAngle(std::atan2(-d.y(), d.x())));
    } else if (mDragging == Part::Square) {
        const QRectF square = squareRect();
        // The square's pixel under the pointer, as the square draws it.
        const int side = std::max(1, int(square.width()));
        // Dividing by side - 1 lets the first and last pixels reach exactly 0 and 1: with a side
        // of 97, pixel 48 gives 0.5 and pixel 96 gives 1. The painting loop uses the same
        // fractions, and a pointer outside the square is held to its edge.
        const double last = side > 1 ? double(side - 1) : 1.0;
        const double x = std::clamp(std::floor(p.x() - square.left()), 0.0, last) / last;
        const double y = std::clamp(std::floor(p.y() - square.top()), 0.0, last) / last;
        const uint32_t word = wordOfPlace(x, 1.0 - y);
        saturation = word >> 16 & 0xFF;
        lightness = word >> 8 & 0xFF;
    } else {
        return;
    }
    const uint32_t edited = hue << 24 | saturation << 16 | lightness << 8;
    if (edited == mHsv) return;
    // Stored before the callback, so if the callback sets the same word again, setHsv() finds it
    // equal and stops.
    mHsv = edited;
    update();
    if (onEdited) onEdited(mHsv);
}

void ColorWheel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press outside both parts sets None, for which editAt() does nothing and later moves are
    // ignored until the next press.
    mDragging = partAt(event->position());
    editAt(event->position());
}

void ColorWheel::mouseMoveEvent(QMouseEvent* event) {
    if (mDragging != Part::None) editAt(event->position());
}

void ColorWheel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double outer = outerRadius(), inner = outer - kRingWidth;

    // The ring: one wedge per hue.
    for (int hue = 0; hue < 256; ++hue) {
        // Hues lie 2 pi / 256 apart, so half of that on either side makes neighbouring wedges
        // meet.
        const double a0 = angleOfHue(hue) - std::numbers::pi / 256.0;
        const double a1 = angleOfHue(hue) + std::numbers::pi / 256.0;
        QPainterPath wedge;
        wedge.moveTo(centre + QPointF(std::cos(a0) * inner, -std::sin(a0) * inner));
        wedge.lineTo(centre + QPointF(std::cos(a0) * outer, -std::sin(a0) * outer));
        wedge.lineTo(centre + QPointF(std::cos(a1) * outer, -std::sin(a1) * outer));
        wedge.lineTo(centre + QPointF(std::cos(a1) * inner, -std::sin(a1) * inner));
        wedge.closeSubpath();
        const QColor c = colorOf(rgbOfHsv(uint32_t(hue) << 24 | 0xFF8000u));
        painter.fillPath(wedge, c);
        // The outline in the wedge's own colour covers the thin seams that antialiasing leaves
        // between neighbours.
        painter.setPen(QPen(c, 1.0));
        painter.drawPath(wedge);
    }

    // The square for the current hue: saturation across, brightness up.
    const int hue = int(mHsv >> 24);
    const QRectF square = squareRect();
    const int side = std::max(1, int(square.width()));
    // The square is converted pixel by pixel only when the hue or size has changed; a drag inside
    // it just moves the mark. The starting hue of -1 matches no real one, so the first paint
    // builds it.
    if (mSquareHue != hue || mSquare.width() != side) {
        mSquare = QImage(side, side, QImage::Format_RGB32);
        const double last = side > 1 ? double(side - 1) : 1.0;
        for (int y = 0; y < side; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(mSquare.scanLine(y));
            for (int x = 0; x < side; ++x)
                row[x] = 0xFF000000u | rgbOfHsv(uint32_t(hue) << 24 | wordOfPlace(double(x) / last, 1.0 - double(y) / last));
        }
        mSquareHue = hue;
    }
    painter.drawImage(square.topLeft(), mSquare);

    // The marks: a ring on the hue, a circle on the saturation and lightness.
    painter.setBrush(Qt::NoBrush);
    const double a = angleOfHue(hue), mid = (outer + inner) / 2.0;
    const QPointF onRing = centre + QPointF(std::cos(a) * mid, -std::sin(a) * mid);
    const QPointF place = placeOfWord(mHsv);
    const QPointF inSquare(square.left() + place.x() * square.width(), square.top() + (1.0 - place.y()) * square.height());
    // White inside black keeps both marks visible on light and dark colours alike.
    for (const QPointF& mark : {onRing, inSquare}) {
        painter.setPen(QPen(Qt::black, 2.0));
        painter.drawEllipse(mark, 5.0, 5.0);
        painter.setPen(QPen(Qt::white, 1.0));
        painter.drawEllipse(mark, 4.0, 4.0);
    }
}

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent) {
    setMinimumSize(28, 22);
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::setRgb(uint32_t rgb) {
    // Drops the top byte, so rgb() may differ from the word passed in.
    mRgb = rgb & 0xFFFFFFu;
    update();
}

void ColorSwatch::setActive(bool active) {
    mActive = active;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An outline one pixel wide is drawn one pixel past the rectangle's width and height, so it is
    // shrunk to keep the right and bottom edges inside the widget.
    const QRect all = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), colorOf(mRgb));
    // The active colour's swatch has the wider frame.
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(all);
    if (mActive) {
        painter.drawRect(all.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(all.adjusted(2, 2, -2, -2));
    }
}

// Answers to a press of any mouse button, not to the release.
void ColorSwatch::mousePressEvent(QMouseEvent*) {
    if (onClicked) onClicked();
}

ColorSetGrid::ColorSetGrid(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(kCell * 4, kCell);
}

// A selected index outside the colours, such as -1, marks none. The layout is told because the
// number of colours decides the height.
void ColorSetGrid::setColours(std::vector<uint32_t> colours, int selected) {
    mColours = std::move(colours);
    mSelected = selected;
    updateGeometry();
    update();
}

// The last cell needs no gap after it, hence the added gap: 142 pixels hold 144 / 18 = 8 columns.
// At least 1 is answered, since callers divide by it.
int ColorSetGrid::columns(int width) const { return std::max(1, (width + kGap) / (kCell + kGap)); }

QSize ColorSetGrid::sizeHint() const { return {8 * (kCell + kGap), heightForWidth(8 * (kCell + kGap))}; }

int ColorSetGrid::heightForWidth(int width) const {
    // Rounds up to whole rows: 20 colours in 8 columns give 27 / 8 = 3 rows, or 54 pixels. An
    // empty set keeps the height of one row.
    const int rows = std::max<int>(1, (int(mColours.size()) + columns(width) - 1) / columns(width));
    return rows * (kCell + kGap);
}

void ColorSetGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int cols = columns(width());
    for (int i = 0; i < int(mColours.size()); ++i) {
        const QRect cell((i % cols) * (kCell + kGap), (i / cols) * (kCell + kGap), kCell, kCell);
        painter.fillRect(cell, colorOf(mColours[size_t(i)]));
        painter.setPen(i == mSelected ? QPen(Qt::white, 2) : QPen(Qt::black, 1));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

void ColorSetGrid::mousePressEvent(QMouseEvent* event) {
    const int cols = columns(width());
    const QPoint p = event->position().toPoint();
    // A gap counts with the cell to its left or above it, so clicks between swatches still choose
    // one.
    const int col = p.x() / (kCell + kGap), row = p.y() / (kCell + kGap);
    // Without this, a click in the space right of the last column would choose the first swatch of
    // the next row.
    if (col >= cols) return;
    const int index = row * cols + col;
    if (index < 0 || index >= int(mColours.size())) return;
    // The selection moves before the callback, which may itself call setColours() and have the
    // last word. Choosing the selected swatch again reports it again.
    mSelected = index;
    update();
    if (onChosen) onChosen(index);
}

} // namespace Zantiq::Orvella::UI
