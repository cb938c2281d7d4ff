// The colour panel's own controls: a hue ring around a saturation and
// lightness square that edits an HSV colour word, a colour swatch that shows
// an RGB word and can be clicked, and a grid of the swatches of a colour set.
// They know nothing of the program: the bound controls tie them to data
// sources by name.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace Zantiq::Orvella::UI {

// Hue ring and square over the program's HSV word (hue << 24 | saturation
// << 16 | lightness << 8); hue 0 lies straight below the centre.
class ColorWheel : public QWidget {
    Q_OBJECT

public:
    explicit ColorWheel(QWidget* parent = nullptr);
    void setHsv(uint32_t hsv);
    uint32_t hsv() const { return mHsv; }
    // The user's edits, as they happen.
    std::function<void(uint32_t)> onEdited;

    // The small form keeps to a smaller square.
    void setSmall(bool small);
    QSize sizeHint() const override { return mSmall ? QSize{96, 96} : QSize{180, 180}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override { mDragging = Part::None; }

private:
    enum class Part { None, Ring, Square };
    Part partAt(QPointF p) const;
    void editAt(QPointF p);
    QRectF squareRect() const;
    double outerRadius() const;

    uint32_t mHsv = 0;
    Part mDragging = Part::None;
    bool mSmall = false;
    QImage mSquare;
    int mSquareHue = -1;
};

// One colour (0x00RRGGBB) in a framed square; a click calls onClicked.
class ColorSwatch : public QWidget {
    Q_OBJECT

public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    void setRgb(uint32_t rgb);
    void setActive(bool active);
    uint32_t rgb() const { return mRgb; }
    bool active() const { return mActive; }
    std::function<void()> onClicked;
    QSize sizeHint() const override { return {44, 30}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    uint32_t mRgb = 0;
    bool mActive = false;
};

// The colours of a set in rows of swatches; a click chooses one.
class ColorSetGrid : public QWidget {
    Q_OBJECT

public:
    explicit ColorSetGrid(QWidget* parent = nullptr);
    void setColours(std::vector<uint32_t> colours, int selected);
    const std::vector<uint32_t>& colours() const { return mColours; }
    std::function<void(int)> onChosen;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int columns(int width) const;
    std::vector<uint32_t> mColours;
    int mSelected = -1;
};

} // namespace Zantiq::Orvella::UI
