// A scratch pad: a white area on which the user draws a stroke with the pen
// or the mouse. Each touch, move and lift fires the pad's event with the
// position in the pad's pixels, the pressure and the time in ticks; a dab
// the responder answers is drawn where it says, joined to the stroke's dab
// before it so that the stroke shows as one line. A new stroke clears the
// pad.
#pragma once

#include <QImage>
#include <QWidget>

#include <string>

namespace Zantiq::Orvella::UI {

class ScratchPadView : public QWidget {
    Q_OBJECT
public:
    ScratchPadView(const std::string& event, QWidget* parent);

    // What the pad shows.
    const QImage& image() const { return mImage; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;

private:
    enum class Phase { Down, Drag, Up };
    void send(Phase phase, QPointF at, double pressure, quint64 milliseconds);
    void clear();

    std::string mEvent;
    QImage mImage;
    bool mDown = false;
    bool mHasDab = false; // the stroke drew a dab, the one below
    QPointF mLastDab;
    double mLastRadius = 0;
};

} // namespace Zantiq::Orvella::UI
