// The gradient editor's bar: it draws the colours, points and segments of an
// editor map (the gradient's 360 colours, each point's pixel and colour, the
// selected point and segment, each group ended by "|") and reports the
// user's clicks, drags and keys as text messages: "mouse-event|add-slider|X;F"
// (F 1 with Shift: the main colour), "mouse-event|select-slider|I",
// "mouse-event|move-slider|I;X", "mouse-event|select-indicator|I" and
// "keyboard-event|<key>-button".
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Zantiq::Orvella::UI {

struct GradientBarMap {
    std::vector<uint32_t> colours; // the bar's colours, 0x00RRGGBB
    std::vector<int> pixels;       // each point's pixel
    std::vector<uint32_t> pointColours;
    int selectedPoint = -1, selectedSegment = -1;
};
// The map read from its text; groups that are missing or damaged read empty.
GradientBarMap ReadGradientBarMap(const std::string& text);

class GradientBar : public QWidget {
    Q_OBJECT
public:
    explicit GradientBar(QWidget* parent);
    void showMap(const std::string& text);
    const GradientBarMap& map() const { return mMap; }
    // Called with each message.
    std::function<void(const std::string&)> onMessage;

    static constexpr int kPixels = 360, kMargin = 6, kRampHeight = 24, kMarkerTop = 27, kMarkerHeight = 11,
                         kIndicatorTop = 41, kHeight = 50;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    int pixelAt(double x) const;
    // The point whose marker, or the segment whose indicator, is at (x, y); -1 for none.
    int markerAt(double x, double y) const;
    int indicatorAt(double x, double y) const;
    void send(const std::string& text);

    GradientBarMap mMap;
    int mDragging = -1;
};

} // namespace Zantiq::Orvella::UI
