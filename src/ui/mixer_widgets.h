// The colour mixer's controls on screen: the pad view, which shows the pad
// the program registers and hands it the pointer and modifier-key events,
// and the grid of the mixer's swatches. The swatch grid knows nothing of the
// program; the bound controls tie it to its list source and click event.
#pragma once

#include "platform/services/framework_forward.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zantiq::Orvella::UI {

// The colour a swatch caption names ("R:224, G:29, B: 45", blanks optional,
// each channel 0 to 255) as 0x00RRGGBB; nothing for any other text.
std::optional<uint32_t> ParseSwatchCaption(const std::wstring& caption);

// The cursor the pad shows for a mixer cursor number (204 sample, 205 pan,
// 206 oil paint, 208 and 209 zoom in and out, 215 smear, 255 multi-sample);
// the arrow for any other.
QCursor MixerCursor(int number);

// The pad of `Framework::ColorMixerSource` in a view of the widget's size:
// made (`Initialize`) the first time the view shows, rendered whole on every
// show and resize, and the rectangle the pad names redrawn whenever the bool
// source "mixer-needs-update" becomes true. Presses, drags and releases of
// the left button reach the pad at view pixels (pointer 0); while the
// pointer is over the view the view takes the keyboard, and a press or
// release of a modifier key or the space bar fires "onMixerModifiersChanged".
// Without a registered pad it shows nothing.
class MixerPadView : public QWidget {
    Q_OBJECT

public:
    explicit MixerPadView(QWidget* parent = nullptr);
    ~MixerPadView() override;

    // What the view shows, pixel for pixel (null before the first render).
    const QImage& picture() const { return mPicture; }
    // Asks the pad for its update rectangle and redraws it.
    void redrawUpdateRect();

    QSize sizeHint() const override { return {260, 220}; }
    QSize minimumSizeHint() const override { return {64, 64}; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    Framework::IColorMixCanvas* canvas() const;
    // Makes the pad the first time, then renders the whole view.
    void renderAll();
    // Renders a rectangle of the view into the picture; false when the pad
    // gave no rows.
    bool renderRect(const QRect& area);
    void showCursor();
    void modifiersChanged();

    class NeedsUpdate;
    std::unique_ptr<NeedsUpdate> mNeedsUpdate;
    class ModifierEvent;
    std::unique_ptr<ModifierEvent> mModifierEvent;
    QImage mPicture;
    bool mInitialized = false;
    bool mPressed = false;
    bool mPointerOver = false;
    QPointer<QWidget> mFocusBefore; // the widget that had the keyboard before the pointer came
};

// The mixer's swatches in rows of cells, each the colour of its caption (a
// caption that names none shows an empty, crossed cell). A plain click picks
// a swatch; a Shift+click or a right click stores into it.
class MixerSwatchGrid : public QWidget {
    Q_OBJECT

public:
    struct Swatch {
        int index = 0;                 // the swatch's index, as its list keys it
        std::optional<uint32_t> rgb;   // its colour, when its caption names one
    };

    explicit MixerSwatchGrid(QWidget* parent = nullptr);
    void setSwatches(std::vector<Swatch> swatches);
    const std::vector<Swatch>& swatches() const { return mSwatches; }
    // The cell of the n-th swatch, in widget pixels.
    QRect cellRect(int n) const;
    // pick: take the swatch's colour (true) or store the active colour into it.
    std::function<void(bool pick, int index)> onClicked;
    // The grid is shown.
    std::function<void()> onShown;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int columns(int width) const;
    std::vector<Swatch> mSwatches;
};

} // namespace Zantiq::Orvella::UI
