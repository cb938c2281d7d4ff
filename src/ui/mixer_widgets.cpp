/*
 * Draws the colour mixer's pad and its swatch grid, and turns captions and cursor numbers into
 * colours and cursors. The pad paints into row buffers, renderRect copies these into a kept
 * picture, and paintEvent draws from that picture alone, so a repaint never asks the pad for
 * pixels. Whole renders come from show and resize, partial ones from the update flag's listener.
 * Pointer and key handlers pass nothing to the pad until renderAll has initialized it. The grid
 * works from the swatches last set and reports clicks through callbacks.
 */
#include "ui/mixer_widgets.h"

#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "platform/services/color_mixer.h"
#include "platform/ui/ui_geometry.h"

#include <QApplication>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <limits>

namespace Zantiq::Orvella::UI {

namespace {

// The pad's view sizes and rectangles travel as 16-bit numbers.
constexpr int kMaxViewSide = std::numeric_limits<short>::max();
constexpr int kSwatchCell = 16;
constexpr int kSwatchGap = 2;

// Reads "<letter>:<number>" at `at`, blanks allowed around the number.
bool readChannel(const std::wstring& text, size_t& at, wchar_t letter, uint32_t& value) {
    // Only the space character counts as a blank; a tab makes the caption fail.
    auto skipBlanks = [&] {
        while (at < text.size() && text[at] == L' ') ++at;
    };
    skipBlanks();
    if (at + 1 >= text.size() || text[at] != letter || text[at + 1] != L':') return false;
    at += 2;
    skipBlanks();
    uint32_t number = 0;
    size_t digits = 0;
    // At most four digits are taken, so the number stays below 10000 and cannot overflow. "0255"
    // reads as 255; in "00255" the last 5 is left over and fails the caller's check for a comma or
    // the end.
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9' && digits < 4) {
        number = number * 10 + uint32_t(text[at] - L'0');
        ++at;
        ++digits;
    }
    if (digits == 0 || number > 255) return false;
    skipBlanks();
    // Written only on success, while `at` may have moved on even when the read fails; the caller
    // gives up at the first failure.
    value = number;
    return true;
}

// A magnifier with a plus or a minus, for the zoom tool.
QCursor magnifierCursor(bool zoomIn) {
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The same strokes twice: 4 wide in white, then 2 wide in black on top, which leaves a white
    // rim that keeps the cursor visible on dark colours.
    for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 4.0}, std::pair{QColor(Qt::black), 2.0}}) {
        painter.setPen(QPen(colour, width));
        painter.drawEllipse(QRectF(2, 2, 13, 13));
        painter.drawLine(QPointF(13.5, 13.5), QPointF(21, 21));
        painter.drawLine(QPointF(5.5, 8.5), QPointF(11.5, 8.5));
        if (zoomIn) painter.drawLine(QPointF(8.5, 5.5), QPointF(8.5, 11.5));
    }
    // The painter must let go of the pixmap before the cursor is made from it.
    painter.end();
    // The hot spot (8, 8) lies at the middle of the lens, whose circle spans 2 to 15.
    return QCursor(picture, 8, 8);
}

} // namespace

std::optional<uint32_t> ParseSwatchCaption(const std::wstring& caption) {
    uint32_t red = 0, green = 0, blue = 0;
    size_t at = 0;
    // The `at++` in the test also steps over the comma, so the next channel starts right after it.
    if (!readChannel(caption, at, L'R', red) || at >= caption.size() || caption[at++] != L',') return std::nullopt;
    if (!readChannel(caption, at, L'G', green) || at >= caption.size() || caption[at++] != L',') return std::nullopt;
    // The whole caption must be used up; trailing blanks were skipped by readChannel, any other
    // text gives no colour.
    if (!readChannel(caption, at, L'B', blue) || at != caption.size()) return std::nullopt;
    // "R:224, G:29, B: 45" gives 0xE0, 0x1D and 0x2D, so 0xE01D2D.
    return red << 16 | green << 8 | blue;
}

QCursor MixerCursor(int number) {
    switch (number) {
    case 204: // sample
    case 206: // oil paint
    case 255: // multi-sample
        return QCursor(Qt::CrossCursor);
    case 205: // pan
        return QCursor(Qt::OpenHandCursor);
    case 208:
    case 209: {
        // Drawn once per process and kept.
        static const QCursor zoomIn = magnifierCursor(true);
        static const QCursor zoomOut = magnifierCursor(false);
        return number == 208 ? zoomIn : zoomOut;
    }
    case 215: // smear: a finger
        return QCursor(Qt::PointingHandCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

// Follows "mixer-needs-update": true asks the view to fetch and redraw the
// pad's update rectangle. A source not made yet is waited for by name.
class MixerPadView::NeedsUpdate : public DataBinding::IDataListener {
public:
    explicit NeedsUpdate(MixerPadView& view) : mView(view) {
        auto* registry = DataBinding::DataSourceRegistry::instance();
        if (DataBinding::IDataSource* source = registry->find("mixer-needs-update", false))
            source->registerForChangeNotifications(this, true);
        else
            registry->wait("mixer-needs-update", this);
    }
    void onSourceChanged(const DataBinding::IDataSource* source) override {
        // A source of another type under this name casts to null and is ignored.
        auto* flag = dynamic_cast<const DataBinding::TypedDataSource<bool>*>(source);
        if (flag != nullptr && flag->getValue() && !mRedrawing) {
            // Fetching the rectangle lowers the flag, which tells us again.
            mRedrawing = true;
            mView.redrawUpdateRect();
            mRedrawing = false;
        }
    }

private:
    MixerPadView& mView;
    bool mRedrawing = false;
};

// Fires "onMixerModifiersChanged", bound by name at each firing so that a
// responder registered after the view was made is found too.
class MixerPadView::ModifierEvent {
public:
    void fire() {
        DataBinding::Event event;
        if (DataBinding::EventResponderRegistry::instance()->bind("onMixerModifiersChanged", &event))
            event.fireEvent(nullptr);
    }
};

MixerPadView::MixerPadView(QWidget* parent)
    : QWidget(parent), mModifierEvent(std::make_unique<ModifierEvent>()) {
    setObjectName(QStringLiteral("mixer-pad"));
    // Qt no longer clears the background, so paintEvent has to cover every pixel of the area it is
    // given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves with no button down arrive too; mouseMoveEvent needs them to keep mPointerOver right.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Made after the widget's own state, so that a value waiting already
    // finds the view ready.
    mNeedsUpdate = std::make_unique<NeedsUpdate>(*this);
}

// The listener goes first: nothing can reach the view while it goes.
MixerPadView::~MixerPadView() { mNeedsUpdate.reset(); }

// Asked for anew at each use and not kept, so callers have to test for null every time.
Framework::IColorMixCanvas* MixerPadView::canvas() const {
    return Framework::ColorMixerSource::get().getColorMixer();
}

void MixerPadView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    renderAll();
}

void MixerPadView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A hidden view skips the render, as showEvent renders everything anyway.
    if (isVisible()) renderAll();
}

void MixerPadView::renderAll() {
    Framework::IColorMixCanvas* pad = canvas();
    if (pad == nullptr) return;
    if (!mInitialized) {
        // Set only once a pad exists, so a pad registered after the first show is still
        // initialized at the next show or resize. It is set before the call so that a nested
        // render does not initialize twice.
        mInitialized = true;
        pad->Initialize();
    }
    const QSize size(std::min(width(), kMaxViewSide), std::min(height(), kMaxViewSide));
    if (size.isEmpty()) return;
    // The picture is remade only when the size changes; the grey shows wherever the pad gives no
    // rows.
    if (mPicture.size() != size) {
        mPicture = QImage(size, QImage::Format_RGB32);
        mPicture.fill(QColor(0x60, 0x60, 0x60));
    }
    renderRect(QRect(QPoint(0, 0), size));
    update();
}

bool MixerPadView::renderRect(const QRect& wanted) {
    Framework::IColorMixCanvas* pad = canvas();
    // Clipping to the picture keeps the writes below inside its lines, and its capped sides keep
    // the casts to short lossless.
    const QRect area = wanted.intersected(mPicture.rect());
    if (pad == nullptr || area.isEmpty()) return false;
    pad->generatePixelRowPointers(short(area.x()), short(area.y()), short(area.width()), short(area.height()),
                                  short(mPicture.width()), short(mPicture.height()));
    for (int row = 0; row < area.height(); ++row) {
        const unsigned int* words = pad->getPixelRowPointer(short(row));
        if (words == nullptr) return false; // the pad could not render
        auto* line = reinterpret_cast<uint32_t*>(mPicture.scanLine(area.y() + row)) + area.x();
        for (int column = 0; column < area.width(); ++column)
            line[column] = 0xFF000000u | (words[column] & 0x00FFFFFFu);
    }
    return true;
}

void MixerPadView::redrawUpdateRect() {
    Framework::IColorMixCanvas* pad = canvas();
    if (pad == nullptr) return;
    Platform::Rect rect;
    // Fetched even when there is no picture yet, because the fetch is what lowers the update flag.
    pad->GetUpdateRect(rect);
    if (mPicture.isNull()) return; // not shown yet: the first show renders it all
    // A negative width or height becomes 0, which makes the area empty and ends the redraw.
    const QRect area = QRect(rect.x, rect.y, std::max(0, rect.width), std::max(0, rect.height)).intersected(mPicture.rect());
    if (area.isEmpty()) return;
    renderRect(area);
    update(area);
}

void MixerPadView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QColor palette = QWidget::palette().color(QPalette::Window);
    if (mPicture.isNull()) {
        painter.fillRect(event->rect(), palette);
        return;
    }
    painter.drawImage(event->rect().topLeft(), mPicture, event->rect());
    // Beyond the 16-bit view the pad cannot draw.
    const QRegion beyond = QRegion(event->rect()) - QRegion(mPicture.rect());
    for (const QRect& piece : beyond)
        painter.fillRect(piece, palette);
}

void MixerPadView::mousePressEvent(QMouseEvent* event) {
    Framework::IColorMixCanvas* pad = canvas();
    if (event->button() != Qt::LeftButton || pad == nullptr || !mInitialized) return QWidget::mousePressEvent(event);
    // From here until the release, moves count as drags, even outside the view.
    mPressed = true;
    mPointerOver = true;
    const QPoint at = event->position().toPoint();
    pad->MouseDown(at.x(), at.y(), 0);
    showCursor();
}

void MixerPadView::mouseMoveEvent(QMouseEvent* event) {
    // While the button is held Qt keeps sending moves from outside the view; the pointer then
    // still counts as over it, so modifier keys work during a drag.
    mPointerOver = rect().contains(event->position().toPoint()) || mPressed;
    Framework::IColorMixCanvas* pad = canvas();
    if (!mPressed || pad == nullptr) return;
    const QPoint at = event->position().toPoint();
    pad->MouseDrag(at.x(), at.y(), 0);
}

void MixerPadView::mouseReleaseEvent(QMouseEvent* event) {
    Framework::IColorMixCanvas* pad = canvas();
    if (event->button() != Qt::LeftButton || !mPressed) return QWidget::mouseReleaseEvent(event);
    // Cleared before the pad is tested, so the press ends even if the pad has gone meanwhile.
    mPressed = false;
    if (pad == nullptr) return;
    const QPoint at = event->position().toPoint();
    pad->MouseUp(at.x(), at.y(), 0);
    showCursor();
}

void MixerPadView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    mPointerOver = true;
    // The keys held over the pad switch its tools: the view takes the
    // keyboard while the pointer is over it and gives it back on leaving.
    // A line being typed keeps it.
    QWidget* focused = QApplication::focusWidget();
    // qobject_cast of null is null, so having no focused widget counts as not typing.
    const bool typing = qobject_cast<QLineEdit*>(focused) || qobject_cast<QAbstractSpinBox*>(focused) ||
                        qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused);
    if (focused != this && !typing) {
        // Remembered only when the view really takes the keyboard; if it already had it, leaving
        // gives it to nobody.
        mFocusBefore = focused;
        setFocus(Qt::MouseFocusReason);
    }
    if (Framework::IColorMixCanvas* pad = canvas(); pad != nullptr && mInitialized) pad->MouseEnter();
    showCursor();
}

void MixerPadView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    mPointerOver = false;
    // The keyboard goes back only if the view still has it, the earlier widget still exists (the
    // QPointer is null otherwise) and no press is under way.
    if (hasFocus() && mFocusBefore && !mPressed) mFocusBefore->setFocus(Qt::OtherFocusReason);
    mFocusBefore.clear();
}

namespace {

bool isSwitchKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta ||
           key == Qt::Key_Space;
}

} // namespace

void MixerPadView::keyPressEvent(QKeyEvent* event) {
    if (!isSwitchKey(event->key())) return QWidget::keyPressEvent(event);
    // A held key fires once on press and once on release. Its repeats are accepted but fire
    // nothing, and other keys go to the base class.
    if (!event->isAutoRepeat() && mPointerOver) modifiersChanged();
    event->accept();
}

void MixerPadView::keyReleaseEvent(QKeyEvent* event) {
    if (!isSwitchKey(event->key())) return QWidget::keyReleaseEvent(event);
    if (!event->isAutoRepeat() && mPointerOver) modifiersChanged();
    event->accept();
}

void MixerPadView::modifiersChanged() {
    if (canvas() == nullptr || !mInitialized) return;
    // Fired before the cursor is read, so that a tool switched by the responder shows at once.
    mModifierEvent->fire();
    showCursor();
}

void MixerPadView::showCursor() {
    Framework::IColorMixCanvas* pad = canvas();
    // Before initialization the pad is not asked; 0 is no known cursor number and gives the arrow.
    setCursor(MixerCursor(pad != nullptr && mInitialized ? pad->GetCurrentCursor() : 0));
}

MixerSwatchGrid::MixerSwatchGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mixer-swatches"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void MixerSwatchGrid::setSwatches(std::vector<Swatch> swatches) {
    mSwatches = std::move(swatches);
    // The preferred height depends on the number of swatches, so the layout has to ask again.
    updateGeometry();
    update();
}

int MixerSwatchGrid::columns(int width) const {
    // The last cell needs no gap after it, hence the added gap: 250 pixels hold (250 + 2) / 18 =
    // 14 cells, 249 only 13. A very narrow grid still has one column, which keeps the divisions by
    // this number valid.
    return std::max(1, (width + kSwatchGap) / (kSwatchCell + kSwatchGap));
}

// At width 252 there are 14 columns, so cell 15 is in column 1 of row 1, at (18, 18). Painting and
// hit testing both use this, so they always agree.
QRect MixerSwatchGrid::cellRect(int n) const {
    const int across = columns(width());
    return QRect((n % across) * (kSwatchCell + kSwatchGap), (n / across) * (kSwatchCell + kSwatchGap), kSwatchCell,
                 kSwatchCell);
}

QSize MixerSwatchGrid::sizeHint() const {
    const int width = 14 * (kSwatchCell + kSwatchGap);
    return {width, heightForWidth(width)};
}

int MixerSwatchGrid::heightForWidth(int width) const {
    const int count = std::max<int>(1, int(mSwatches.size()));
    // Rounds up: 15 swatches in 14 columns give (15 + 13) / 14 = 2 rows, 36 pixels. An empty grid
    // keeps the height of one row.
    const int rows = (count + columns(width) - 1) / columns(width);
    return rows * (kSwatchCell + kSwatchGap);
}

void MixerSwatchGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (size_t n = 0; n < mSwatches.size(); ++n) {
        const QRect cell = cellRect(int(n));
        painter.setPen(QColor(0x40, 0x40, 0x40));
        if (const std::optional<uint32_t>& rgb = mSwatches[n].rgb) {
            // QColor ignores the alpha of a QRgb, so the zero top byte still paints opaque.
            painter.fillRect(cell, QColor(QRgb(*rgb)));
            // A one-pixel outline reaches one pixel past its rectangle at the right and bottom;
            // the shrink keeps it inside the cell.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        } else {
            // A caption that names no colour: an empty, crossed cell.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            painter.drawLine(cell.topLeft(), cell.bottomRight());
        }
    }
}

void MixerSwatchGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (onShown) onShown();
}

void MixerSwatchGrid::mousePressEvent(QMouseEvent* event) {
    const bool store = event->button() == Qt::RightButton ||
                       (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    for (size_t n = 0; n < mSwatches.size(); ++n)
        if (cellRect(int(n)).contains(at)) {
            // Reports the swatch's own index, not its place in the grid. Returning at once
            // matters, as the callback may replace mSwatches. A click in a gap between cells
            // reports nothing.
            if (onClicked) onClicked(!store, mSwatches[n].index);
            return;
        }
}

} // namespace Zantiq::Orvella::UI
