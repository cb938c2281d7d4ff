/*
 * Draws a gradient editor's bar from a map given as text and turns mouse and key input into text
 * messages. The map is replaced only by showMap, which parses the text and asks for a repaint;
 * painting and hit tests work from that same stored map. Input handlers never edit it: they send a
 * message, and the bar changes once a new map is shown. A press on a marker also starts a drag,
 * which a release ends.
 */
#include "ui/gradient_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Zantiq::Orvella::UI {

namespace {

// One bad field empties the whole group, while empty fields are skipped: "12;;7;" gives 12 and 7,
// but "12;x" gives nothing.
std::vector<long long> NumbersOf(const std::string& group) {
    std::vector<long long> numbers;
    size_t at = 0;
    while (at < group.size()) {
        const size_t end = group.find(';', at);
        const std::string field = group.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!field.empty()) {
            char* stop = nullptr;
            const long long value = std::strtoll(field.c_str(), &stop, 10);
            if (stop == field.c_str() || *stop != '\0') return {};
            numbers.push_back(value);
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return numbers;
}

// Limits the value while it is still a long long, so that 5000000000 becomes the upper limit
// instead of wrapping when narrowed to int.
int Clamped(long long v, int least, int most) { return int(std::clamp<long long>(v, least, most)); }

} // namespace

GradientBarMap ReadGradientBarMap(const std::string& text) {
    std::vector<std::string> groups;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find('|', at);
        groups.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    GradientBarMap map;
    if (groups.size() != 5) return map;
    for (long long c : NumbersOf(groups[0])) map.colours.push_back(uint32_t(c) & 0x00FFFFFFu);
    for (long long p : NumbersOf(groups[1])) map.pixels.push_back(Clamped(p, 0, GradientBar::kPixels - 1));
    for (long long c : NumbersOf(groups[2])) map.pointColours.push_back(uint32_t(c) & 0x00FFFFFFu);
    // paintEvent indexes pointColours by point, so both lists must be equally long; on a mismatch
    // every marker turns black.
    if (map.pointColours.size() != map.pixels.size()) map.pointColours.assign(map.pixels.size(), 0);
    const std::vector<long long> point = NumbersOf(groups[3]), segment = NumbersOf(groups[4]);
    map.selectedPoint = point.empty() ? -1 : Clamped(point[0], -1, int(map.pixels.size()) - 1);
    map.selectedSegment = segment.empty() ? -1 : Clamped(segment[0], -1, int(map.pixels.size()) - 2);
    return map;
}

GradientBar::GradientBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gradient-bar"));
    setFixedSize(kPixels + 2 * kMargin, kHeight);
    setFocusPolicy(Qt::StrongFocus);
}

void GradientBar::showMap(const std::string& text) {
    mMap = ReadGradientBarMap(text);
    update();
}

void GradientBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (size_t x = 0; x < mMap.colours.size() && x < size_t(kPixels); ++x)
        painter.fillRect(QRect(kMargin + int(x), 0, 1, kRampHeight), QColor::fromRgb(mMap.colours[x]));
    painter.setPen(palette().color(QPalette::Mid));
    // The one-pixel pen draws the right and bottom edges at x + width and y + height, so the sides
    // land at 5 and 366, just outside the colour columns 6 to 365.
    painter.drawRect(QRect(kMargin - 1, 0, kPixels + 1, kRampHeight));
    painter.setRenderHint(QPainter::Antialiasing);
    // A segment's indicator stands half-way between its points.
    for (size_t i = 0; i + 1 < mMap.pixels.size(); ++i) {
        // The 0.5 centres the tip on a pixel: points at 0 and 359 give 6 + 179.5 + 0.5 = 186, the
        // middle of the 372-pixel widget.
        const double mid = kMargin + (mMap.pixels[i] + mMap.pixels[i + 1]) / 2.0 + 0.5;
        const bool chosen = int(i) == mMap.selectedSegment;
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(chosen ? QColor(Qt::black) : QColor(Qt::white));
        QPainterPath diamond;
        diamond.moveTo(mid, kIndicatorTop);
        diamond.lineTo(mid + 4, kIndicatorTop + 4);
        diamond.lineTo(mid, kIndicatorTop + 8);
        diamond.lineTo(mid - 4, kIndicatorTop + 4);
        diamond.closeSubpath();
        painter.drawPath(diamond);
    }
    // A point's marker points up at its pixel, filled with its colour.
    for (size_t i = 0; i < mMap.pixels.size(); ++i) {
        const double x = kMargin + mMap.pixels[i] + 0.5;
        const bool chosen = int(i) == mMap.selectedPoint;
        QPainterPath marker;
        marker.moveTo(x, kMarkerTop);
        marker.lineTo(x + 5, kMarkerTop + kMarkerHeight);
        marker.lineTo(x - 5, kMarkerTop + kMarkerHeight);
        marker.closeSubpath();
        painter.setPen(QPen(chosen ? QColor(Qt::red) : QColor(Qt::black), chosen ? 2 : 1));
        painter.setBrush(QColor::fromRgb(mMap.pointColours[i]));
        painter.drawPath(marker);
    }
}

// Takes off the margin and pulls positions beyond the ramp to its nearer end: 106.7 gives 100, 2
// gives 0 and 371 gives 359.
int GradientBar::pixelAt(double x) const { return std::clamp(int(std::floor(x)) - kMargin, 0, kPixels - 1); }

// Accepts y from 25 to 39, clear of the indicators' 40 to 50, and x within 6 of a marker's centre.
// On a tie the later point wins, the one painted on top.
int GradientBar::markerAt(double x, double y) const {
    if (y < kMarkerTop - 2 || y > kMarkerTop + kMarkerHeight + 1) return -1;
    int best = -1;
    double nearest = 6.0;
    for (size_t i = 0; i < mMap.pixels.size(); ++i) {
        const double d = std::abs(x - (kMargin + mMap.pixels[i] + 0.5));
        if (d <= nearest) {
            nearest = d;
            best = int(i);
        }
    }
    return best;
}

// Returns the first segment whose centre is within 5 pixels; the centre's formula must stay the
// same as in paintEvent.
int GradientBar::indicatorAt(double x, double y) const {
    if (y < kIndicatorTop - 1 || y > kIndicatorTop + 9) return -1;
    for (size_t i = 0; i + 1 < mMap.pixels.size(); ++i) {
        const double mid = kMargin + (mMap.pixels[i] + mMap.pixels[i + 1]) / 2.0 + 0.5;
        if (std::abs(x - mid) <= 5.0) return int(i);
    }
    return -1;
}

void GradientBar::send(const std::string& text) {
    if (onMessage) onMessage(text);
}

void GradientBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    const QPointF at = event->position();
    // Markers are tried before the ramp because the two areas overlap just above y 25; there a
    // press near a marker selects it rather than adding a point.
    if (const int point = markerAt(at.x(), at.y()); point >= 0) {
        send("mouse-event|select-slider|" + std::to_string(point));
        mDragging = point;
        return;
    }
    if (const int segment = indicatorAt(at.x(), at.y()); segment >= 0) {
        send("mouse-event|select-indicator|" + std::to_string(segment));
        return;
    }
    if (at.y() < kRampHeight + 2) {
        const bool mainColour = (event->modifiers() & Qt::ShiftModifier) != 0;
        send("mouse-event|add-slider|" + std::to_string(pixelAt(at.x())) + ";" + (mainColour ? "1" : "0"));
    }
}

void GradientBar::mouseMoveEvent(QMouseEvent* event) {
    // The ends stay where they are; the dialog refuses to move them anyway.
    if (mDragging <= 0 || mDragging >= int(mMap.pixels.size()) - 1) return;
    // The current map's selected point comes before the pressed one, so a drag follows a selection
    // that a new map puts at another index: selection 2 at x 106 sends "2;100".
    send("mouse-event|move-slider|" + std::to_string(mMap.selectedPoint >= 0 ? mMap.selectedPoint : mDragging) + ";" +
         std::to_string(pixelAt(event->position().x())));
}

void GradientBar::mouseReleaseEvent(QMouseEvent*) { mDragging = -1; }

void GradientBar::keyPressEvent(QKeyEvent* event) {
    const char* key = nullptr;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace: key = "delete-button"; break;
    case Qt::Key_Left: key = "left-arrow-button"; break;
    case Qt::Key_Right: key = "right-arrow-button"; break;
    case Qt::Key_Home: key = "home-button"; break;
    case Qt::Key_End: key = "end-button"; break;
    case Qt::Key_Tab: key = "tab-button"; break;
    default: QWidget::keyPressEvent(event); return;
    }
    send(std::string("keyboard-event|") + key);
}

// Qt asks here before it delivers Tab as a key press; false lets Tab reach keyPressEvent and
// become "tab-button". Shift+Tab asks with next false and leaves the bar as usual.
bool GradientBar::focusNextPrevChild(bool next) {
    // Tab moves between the gradient's points while the bar has the keys.
    if (next && hasFocus()) return false;
    return QWidget::focusNextPrevChild(next);
}

} // namespace Zantiq::Orvella::UI
