/*
 * Turns pen and mouse strokes into events and paints the dabs that come back into an off-screen
 * image, which paintEvent() copies to the widget. The mouse and tablet handlers share one down
 * flag and all go through send(), which clears the picture on a press, fires the event and reads
 * the answer from the same arguments object. The last dab's place and radius are kept from one
 * send() to the next, so that the next dab can be joined to it.
 */
#include "ui/scratch_pad_view.h"

#include "databinding/events.h"
#include "databinding/scratch_pad_event.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::UI {

ScratchPadView::ScratchPadView(const std::string& event, QWidget* parent) : QWidget(parent), mEvent(event) {
    setObjectName(QStringLiteral("scratch-pad"));
    // Qt does not erase the background of an opaque widget, so paintEvent() has to cover all of
    // it; the image is kept at the widget's size for that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(240, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    clear();
}

void ScratchPadView::clear() {
    mImage = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    mImage.fill(Qt::white);
    mHasDab = false;
    update();
}

void ScratchPadView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The picture keeps its top left corner: new room is white, and a smaller size cuts off what
    // lies outside. At least one pixel is kept, since a QImage without size is null and cannot be
    // painted on.
    QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    grown.fill(Qt::white);
    QPainter(&grown).drawImage(0, 0, mImage);
    mImage = grown;
}

void ScratchPadView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, mImage);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The event is bound by name at each firing, so a responder that came after
// the pad was made is found too; without one the stroke goes nowhere.
void ScratchPadView::send(Phase phase, QPointF at, double pressure, quint64 milliseconds) {
    using Args = DataBinding::ScratchPadEventArgs;
    if (phase == Phase::Down) clear();
    const Args::Phase p = phase == Phase::Down ? Args::Phase::Down : phase == Phase::Drag ? Args::Phase::Drag : Args::Phase::Up;
    // Milliseconds become sixtieths of a second, multiplied before the division: 500 gives 30.
    const Args args(p, at.x(), at.y(), pressure, int32_t(milliseconds * 60 / 1000));
    DataBinding::Event event;
    if (DataBinding::EventResponderRegistry::instance()->bind(mEvent, &event)) event.fireEvent(nullptr, &args);
    if (const auto& dab = args.dab()) {
        QPainter painter(&mImage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(dab->color & 0x00FFFFFFu));
        const QPointF centre(dab->h, dab->v);
        const double radius = std::max(1.0, dab->size / 2.0);
        // From the stroke's dab before, dabs half a radius apart, their size
        // going from the one to the other: the stroke shows as one line.
        const QPointF from = mHasDab ? mLastDab : centre;
        const double fromRadius = mHasDab ? mLastRadius : radius;
        const double length = std::hypot(centre.x() - from.x(), centre.y() - from.y());
        // With both radii 4 and centres 10 pixels apart the spacing is 2, so 5 steps put dabs at
        // 2, 4, 6, 8 and 10.
        const int steps = std::max(1, int(std::ceil(length / std::max(0.5, std::min(radius, fromRadius) / 2.0))));
        // A joined dab starts at step 1, since step 0 is the dab already drawn; a stroke's first
        // dab has a single step, at its own centre.
        for (int i = mHasDab ? 1 : steps; i <= steps; ++i) {
            const double t = double(i) / steps;
            const double r = fromRadius + (radius - fromRadius) * t;
            painter.drawEllipse(from + (centre - from) * t, r, r);
        }
        mHasDab = true;
        mLastDab = centre;
        mLastRadius = radius;
        update();
    }
}

void ScratchPadView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    mDown = true;
    send(Phase::Down, event->position(), event->points().isEmpty() ? 1.0 : event->points().first().pressure(),
         event->timestamp());
}

void ScratchPadView::mouseMoveEvent(QMouseEvent* event) {
    if (!mDown) return QWidget::mouseMoveEvent(event);
    send(Phase::Drag, event->position(), event->points().isEmpty() ? 1.0 : event->points().first().pressure(),
         event->timestamp());
}

void ScratchPadView::mouseReleaseEvent(QMouseEvent* event) {
    if (!mDown || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    mDown = false;
    send(Phase::Up, event->position(), 0.0, event->timestamp());
}

// A pen brings its own pressure; its events are taken here and not again as
// mouse events.
void ScratchPadView::tabletEvent(QTabletEvent* event) {
    event->accept();
    switch (event->type()) {
    case QEvent::TabletPress:
        mDown = true;
        send(Phase::Down, event->position(), event->pressure(), event->timestamp());
        break;
    case QEvent::TabletMove:
        // A pen that hovers without a press sends moves too; they are accepted but fire nothing.
        if (mDown) send(Phase::Drag, event->position(), event->pressure(), event->timestamp());
        break;
    case QEvent::TabletRelease:
        if (mDown) {
            mDown = false;
            send(Phase::Up, event->position(), event->pressure(), event->timestamp());
        }
        break;
    default: event->ignore(); break;
    }
}

} // namespace Zantiq::Orvella::UI
