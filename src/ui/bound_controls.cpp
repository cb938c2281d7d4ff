#include "ui/bound_controls.h"

#include "commands/command_table.h"
#include "commands/palette_dispatch.h"
#include "commands/ui_item_strings.h"
#include "commands/update_dispatch.h"
#include "content/library.h"
#include "databinding/data_formatter.h"
#include "databinding/data_source_registry.h"
#include "databinding/color_swatch_event.h"
#include "databinding/events.h"
#include "databinding/item_preview_event.h"
#include "databinding/list_data_source.h"
#include "databinding/ref_data_source.h"
#include "platform/binding/data_binding_types.h"
#include "platform/image/image_buffer.h"
#include "platform/ui/mouse_event_arguments.h"
#include "platform/strings/string_table.h"
#include "ui/color_widgets.h"
#include "ui/channels_list.h"
#include "ui/image_buffers.h"
#include "ui/image_list_icons.h"
#include "ui/layers_panel.h"
#include "ui/mixer_widgets.h"
#include "ui/gradient_bar.h"
#include "ui/scratch_pad_view.h"
#include "ui/library_item_drag.h"
#include "ui/user_experience.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QColorDialog>
#include <QRadioButton>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QScreen>
#include <QImage>
#include <QPixmap>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QListView>
#include <QLocale>
#include <QListWidget>
#include <QStyleOptionSlider>
#include <QPainter>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <numbers>
#include <functional>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace Zantiq::Orvella::UI {

using DataBinding::IDataListener;
using DataBinding::IDataSource;
using DataBinding::TypedDataSource;
using Zantiq::Orvella::Commands::DispatchCache;

QString ItemText(const std::string& key) { return QString::fromStdWString(UIItemCaption(key)); }

bool NamedInARow(const ControlLayout& control) {
    return !control.key.empty() && !control.percent &&
           (control.kind == ControlLayout::Kind::Slider || control.kind == ControlLayout::Kind::Popup);
}

ControlUpdateObject::ControlUpdateObject(short category) : mCategory(category) {
    if (mCategory >= 0 && !update_table_manager(true, mCategory, this))
        Report("A control of update category " + std::to_string(mCategory) +
               " could not be registered: it will not follow the program's state");
}

namespace {

// The shell's brush session, which the commands run and the states asked
// from here are handed.
Brush::IChosenBrush* buttonBrush() { return Commands::CommandHost().BrushToHand(); }

// The command a layout's button runs, and the text its layout gives it.
constexpr const char* kButtonCommand = "orvella-command";
constexpr const char* kButtonText = "orvella-text";
constexpr const char* kButtonRow = "orvella-command-row";

// The row of the button's command, kept with the button (a child of it): the
// window's refreshes look it up again only when the table's look-up may
// answer otherwise.
class ButtonCommandRow final : public QObject {
public:
    ButtonCommandRow(const std::string& command, QPushButton* button) : QObject(button), row(command) {
        setObjectName(QLatin1String(kButtonRow));
    }
    const Commands::KeptCommandRow row;
};

} // namespace

void RefreshCommandButton(QWidget* widget) {
    auto* button = qobject_cast<QPushButton*>(widget);
    if (button == nullptr) return;
    const QVariant command = button->property(kButtonCommand);
    if (!command.isValid()) return;
    const std::string key = command.toString().toStdString();
    const auto* kept = dynamic_cast<const ButtonCommandRow*>(
        button->findChild<QObject*>(QLatin1String(kButtonRow), Qt::FindDirectChildrenOnly));
    const CommandState state =
        kept != nullptr && kept->row.key() == key ? get_command_state(kept->row, {}, buttonBrush()) : get_command_state(key, {}, buttonBrush());
    const QString text =
        state.caption.empty() ? button->property(kButtonText).toString() : QString::fromStdWString(state.caption);
    if (button->text() != text) button->setText(text);
}

void ReportToFunction(const std::string& function, DataBinding::IPaletteObject* object) {
    if (!function.empty()) function_dispatcher(function.c_str(), object, 0, 0);
}

ControlUpdateObject::~ControlUpdateObject() {
    if (mCategory >= 0) update_table_manager(false, mCategory, this);
}

namespace {

// The least length of a slider, in pixels.
constexpr int kLeastSliderWidth = 64;

template <class T> TypedDataSource<T>* typed(IDataSource* source) {
    return dynamic_cast<TypedDataSource<T>*>(source);
}

// A control's value into a flag or number source. A reference source hands
// it to the source it follows (the selected item's setting); its typed face
// alone would change only its own value, hidden while it is linked.
template <class T> void setFromControl(TypedDataSource<T>* source, const T& value, const IDataListener* originator) {
    if (auto* reference = dynamic_cast<DataBinding::RefDataSource<T>*>(source))
        reference->setValue(value);
    else
        source->setValue(value, originator);
}

// A number of any of the numeric source types, or nothing.
bool readNumber(IDataSource* source, double& value) {
    if (auto* s = typed<short>(source))
        value = s->getValue();
    else if (auto* i = typed<int>(source))
        value = i->getValue();
    else if (auto* u = typed<unsigned int>(source))
        value = u->getValue();
    else if (auto* f = typed<float>(source))
        value = f->getValue();
    else if (auto* d = typed<double>(source))
        value = d->getValue();
    else
        return false;
    return true;
}

void writeNumber(IDataSource* source, int value, const IDataListener* originator) {
    if (auto* s = typed<short>(source)) {
        const int clamped = std::clamp(value, int(std::numeric_limits<short>::min()),
                                       int(std::numeric_limits<short>::max()));
        s->setValue(short(clamped), originator);
    } else if (auto* i = typed<int>(source)) {
        i->setValue(value, originator);
    } else if (auto* u = typed<unsigned int>(source)) {
        // A count: what lies below 0 is 0.
        u->setValue(unsigned(std::max(value, 0)), originator);
    } else if (auto* f = typed<float>(source)) {
        setFromControl(f, float(value), originator);
    } else if (auto* d = typed<double>(source)) {
        d->setValue(double(value), originator);
    }
}

// A typed number into a number source: whole sources take it rounded and
// brought into their range.
void writeNumber(IDataSource* source, double value, const IDataListener* originator) {
    if (auto* f = typed<float>(source)) {
        setFromControl(f, float(value), originator);
    } else if (auto* d = typed<double>(source)) {
        d->setValue(value, originator);
    } else {
        const double limited = std::clamp(std::round(value), double(std::numeric_limits<int>::min()),
                                          double(std::numeric_limits<int>::max()));
        writeNumber(source, int(limited), originator);
    }
}

// A number as a line shows it: with `decimals` places, or (-1) whole
// numbers in full and others to a float's precision.
QString numberText(double number, int decimals) {
    if (decimals >= 0) return QString::number(number, 'f', decimals);
    if (std::floor(number) == number && std::fabs(number) < 1e15) return QString::number(qlonglong(number));
    return QString::number(number, 'g', 7);
}

QString readText(IDataSource* source) {
    if (auto* w = typed<std::wstring>(source)) return QString::fromStdWString(w->getValue());
    if (auto* s = typed<std::string>(source)) return QString::fromStdString(s->getValue());
    if (auto* k = typed<TKvoStringUTF8>(source)) return QString::fromUtf8(k->getValue().GetUTF8());
    if (auto* b = typed<bool>(source))
        return b->getValue() ? QStringLiteral("1") : QStringLiteral("0");
    double number = 0;
    if (readNumber(source, number)) return QString::number(number);
    return {};
}

// A label's picture: an image its source holds (rows of red, green, blue and
// alpha bytes), or the file its source names.
QPixmap PictureOf(IDataSource* source) {
    if (auto* image = typed<Platform::ImageBuffer*>(source)) {
        const QImage picture = ImageOf(image->getValue());
        return picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
    }
    return QPixmap(readText(source));
}

// A picture label that tells its events of the pointer pressed, dragged and
// released over it: "<prefix>-onMouseDown", "-onDrag" and "-onMouseUp", or
// the names the layout gives each, with the point in the picture's own
// pixels (its top left corner is 0, 0). With an area source it takes the room
// its palette gives it rather than its picture's size, and writes that size
// into the source whenever it changes, so that the picture can be made to fit.
class PointedPictureLabel final : public QLabel {
public:
    PointedPictureLabel(const ControlLayout& control, QWidget* parent)
        : QLabel(parent), mDown(nameOf(control.mouseDown, control.event, "-onMouseDown")),
          mDrag(nameOf(control.mouseDrag, control.event, "-onDrag")),
          mUp(nameOf(control.mouseUp, control.event, "-onMouseUp")), mArea(control.area),
          mModifiers(control.modifiers) {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Keys held over the picture are told while the pointer is over it,
        // which is when the label takes the keyboard.
        if (!mModifiers.empty()) setFocusPolicy(Qt::ClickFocus);
        if (!mArea.empty()) {
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            setMinimumSize(kLeastWidth, kLeastHeight);
        }
    }
    QSize sizeHint() const override { return mArea.empty() ? QLabel::sizeHint() : QSize(200, 150); }
    QSize minimumSizeHint() const override {
        return mArea.empty() ? QLabel::minimumSizeHint() : QSize(kLeastWidth, kLeastHeight);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
        mPressed = true;
        send(mDown, event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (mPressed) send(mDrag, event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!mPressed || event->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(event);
        mPressed = false;
        send(mUp, event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        writeArea();
    }
    void enterEvent(QEnterEvent* event) override {
        QLabel::enterEvent(event);
        if (mModifiers.empty()) return;
        QWidget* focused = QApplication::focusWidget();
        if (focused != this && !qobject_cast<QLineEdit*>(focused)) setFocus(Qt::MouseFocusReason);
        sendModifiers();
    }
    void keyPressEvent(QKeyEvent* event) override { switchKey(event) ? sendModifiers() : QLabel::keyPressEvent(event); }
    void keyReleaseEvent(QKeyEvent* event) override {
        switchKey(event) ? sendModifiers() : QLabel::keyReleaseEvent(event);
    }
    void showEvent(QShowEvent* event) override {
        QLabel::showEvent(event);
        writeArea();
    }

private:
    // The least room in which a picture still shows what it is.
    static constexpr int kLeastWidth = 160, kLeastHeight = 120;
    static std::string nameOf(const std::string& full, const std::string& prefix, const char* suffix) {
        if (!full.empty()) return full;
        return prefix.empty() ? std::string() : prefix + suffix;
    }
    void send(const std::string& name, QMouseEvent* event) {
        if (name.empty()) return;
        const QPoint at = event->position().toPoint() - contentsRect().topLeft();
        const Framework::MouseEventArguments arguments(int32_t(at.x()), int32_t(at.y()));
        // Bound at each event, so that responders registered after the dialog
        // was built are found too; the responder may close the dialog.
        DataBinding::Event fired;
        if (DataBinding::EventResponderRegistry::instance()->bind(name, &fired)) fired.fireEvent(nullptr, &arguments);
    }
    bool switchKey(QKeyEvent* event) const {
        const int key = event->key();
        const bool switching = key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
                               key == Qt::Key_Shift || key == Qt::Key_Space;
        if (!switching || mModifiers.empty()) return false;
        event->accept();
        return !event->isAutoRepeat();
    }
    void sendModifiers() {
        DataBinding::Event fired;
        if (DataBinding::EventResponderRegistry::instance()->bind(mModifiers, &fired)) fired.fireEvent(nullptr);
    }
    // The room for the picture, written only when it changed.
    void writeArea() {
        if (mArea.empty()) return;
        auto* source = typed<Platform::Rect>(DataBinding::DataSourceRegistry::instance()->find(mArea, false));
        if (source == nullptr) return;
        const QRect room = contentsRect();
        const Platform::Rect& now = source->getValue();
        if (now.x == 0 && now.y == 0 && now.width == room.width() && now.height == room.height()) return;
        source->setValue(Platform::Rect{0, 0, room.width(), room.height()}, nullptr);
    }

    std::string mDown, mDrag, mUp, mArea, mModifiers;
    bool mPressed = false;
};

// Keeps the wheel from changing a drop-down that does not have the keyboard:
// the wheel turned over a panel scrolls the panel as the pointer crosses its
// drop-downs, and a click (or Tab) gives one the keyboard, and then the wheel.
class WheelNeedsKeyboard final : public QObject {
public:
    explicit WheelNeedsKeyboard(QComboBox* box) : QObject(box) {
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus()) return false;
        // Ignored, it goes on to the panel around the drop-down.
        event->ignore();
        return true;
    }
    static void keep(QComboBox* box) {
        static const char* const kept = "orvella-wheel-needs-keyboard";
        if (box->property(kept).toBool()) return;
        box->setProperty(kept, true);
        new WheelNeedsKeyboard(box);
    }
};

// A slider that a click in its groove moves to where the click is, and on
// in a drag from there: the style's own answer to such a click, a page step
// of the range (ten of its 65,536 steps for an opacity), moves nothing that
// shows. The keys step it as any slider's.
class GrooveSlider final : public QSlider {
public:
    explicit GrooveSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && isEnabled() && maximum() > minimum()) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
            const QPoint at = event->position().toPoint();
            if (!handle.contains(at) && groove.width() > handle.width()) {
                const int travel = groove.width() - handle.width();
                const int place = std::clamp(at.x() - groove.x() - handle.width() / 2, 0, travel);
                setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), place, travel, option.upsideDown));
            }
        }
        // The handle is under the pointer now: the press holds it.
        QSlider::mousePressEvent(event);
    }
};

// A slider whose groove is laid out in ratios: equal drags change its value
// by equal factors (a text's size moves by a few points a pixel at 24 points,
// by tens at 300), the handle drawn where the value lies on that scale. A
// drag moves the value from where it was (a press alone changes nothing);
// the keys step it by its steps as any slider's do.
class RatioSlider final : public QSlider {
public:
    explicit RatioSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.minimum = 0;
        option.maximum = kSpan;
        option.sliderPosition = option.sliderValue = int(std::lround(fractionOf(sliderPosition()) * kSpan));
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !isEnabled()) return QSlider::mousePressEvent(event);
        setFocus(Qt::MouseFocusReason);
        mPressedAt = event->position().x();
        mPressedFraction = fractionOf(value());
        setSliderDown(true);
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!isSliderDown()) return QSlider::mouseMoveEvent(event);
        setSliderPosition(valueAt(mPressedFraction + (event->position().x() - mPressedAt) / travel()));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!isSliderDown()) return QSlider::mouseReleaseEvent(event);
        setSliderDown(false);
        event->accept();
    }

private:
    static constexpr int kSpan = 10000;
    double lowest() const { return std::max(1, minimum()); }
    double highest() const { return std::max(double(maximum()), lowest() + 1.0); }
    double fractionOf(int v) const {
        const double held = std::clamp(double(v), lowest(), highest());
        return std::log(held / lowest()) / std::log(highest() / lowest());
    }
    int valueAt(double fraction) const {
        const double f = std::clamp(fraction, 0.0, 1.0);
        return int(std::lround(lowest() * std::pow(highest() / lowest(), f)));
    }
    // The pixels the handle travels from one end to the other.
    double travel() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        return std::max(1, groove.width() - handle.width());
    }
    double mPressedAt = 0.0;
    double mPressedFraction = 0.0;
};

// Decimals that show every step of a slider of `scale` steps a unit: none at
// 1, one at 10, two at 100 (or 4), at most three.
int StepDecimals(int scale) {
    int decimals = 0;
    for (long power = 1; decimals < 3 && power % scale != 0; power *= 10) ++decimals;
    return decimals;
}

// The number beside a slider: its value in its source's units (its position
// over its scale; a 16.16 source's in whole units) or, in a percent row, its
// position as a percentage of its range. A click opens a line over it that
// takes a typed value: Enter or leaving the line moves the slider there
// (rounded to its steps and brought into its range), Escape leaves it. The
// line is made for the edit and goes after it.
class SliderNumber final : public QLabel {
public:
    SliderNumber(QSlider* slider, int scale, bool percent, QWidget* parent)
        : QLabel(parent), mSlider(slider), mScale(std::max(scale, 1)), mPercent(percent),
          mDecimals(percent ? 0 : StepDecimals(scale)) {
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setCursor(Qt::IBeamCursor);
        setToolTip(QStringLiteral("Click to type a value"));
        // Room for the longest value it can show, so that the slider keeps
        // its length whatever it shows.
        const QFontMetrics metrics = fontMetrics();
        const int widest = std::max({metrics.horizontalAdvance(textAt(slider->minimum())),
                                     metrics.horizontalAdvance(textAt(slider->maximum())),
                                     metrics.horizontalAdvance(textAt(slider->maximum() - 1))});
        setMinimumWidth(widest + 6);
        QObject::connect(slider, &QSlider::valueChanged, this, [this] { refresh(); });
        QObject::connect(slider, &QSlider::rangeChanged, this, [this] { refresh(); });
        refresh();
    }
    void refresh() {
        if (mSlider) setText(textAt(mSlider->value()));
    }
    // Opens the line with the value shown, all of it chosen.
    void edit() {
        if (!mSlider || mLine || !isEnabled()) return;
        mLine = new QLineEdit(text(), this);
        mLine->setObjectName(objectName() + QStringLiteral("-typed"));
        mLine->setFrame(false);
        mLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mLine->setGeometry(rect());
        mLine->installEventFilter(this);
        QObject::connect(mLine, &QLineEdit::editingFinished, this, [this] { finish(true); });
        mLine->show();
        mLine->selectAll();
        mLine->setFocus(Qt::MouseFocusReason);
    }
    // The slider position a typed text stands for; none for text that is no number.
    std::optional<int> positionOf(QString typed) const {
        typed = typed.trimmed();
        if (typed.endsWith(QLatin1Char('%'))) typed.chop(1);
        typed.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double value = QLocale::c().toDouble(typed.trimmed(), &ok);
        if (!ok || !std::isfinite(value) || !mSlider) return std::nullopt;
        const double low = mSlider->minimum(), high = mSlider->maximum();
        const double position = mPercent ? low + value / 100.0 * (high - low) : value * mScale;
        return int(std::lround(std::clamp(position, low, high)));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
        edit();
    }
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        if (mLine) mLine->setGeometry(rect());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != mLine || event->type() != QEvent::KeyPress) return QLabel::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is the line's alone: in a dialog it neither cancels
            // nor confirms the dialog.
            finish(key != Qt::Key_Escape);
            return true;
        }
        return false;
    }

private:
    QString textAt(int position) const {
        if (!mSlider) return {};
        if (mPercent) {
            const double range = double(mSlider->maximum() - mSlider->minimum());
            const double part = range > 0 ? double(position - mSlider->minimum()) / range : 0.0;
            return QString::number(std::lround(part * 100.0)) + QLatin1Char('%');
        }
        return QString::number(double(position) / mScale, 'f', mDecimals);
    }
    void finish(bool take) {
        if (!mLine) return;
        QLineEdit* line = mLine;
        mLine = nullptr;
        line->disconnect(this);
        line->removeEventFilter(this);
        const bool focused = line->hasFocus();
        const std::optional<int> position = take ? positionOf(line->text()) : std::nullopt;
        line->hide();
        line->deleteLater();
        if (mSlider && focused) mSlider->setFocus(Qt::OtherFocusReason);
        if (mSlider && position) mSlider->setValue(*position);
        refresh();
    }

    QPointer<QSlider> mSlider;
    int mScale;
    bool mPercent;
    int mDecimals;
    QPointer<QLineEdit> mLine;
};

// Binds one widget to the data source of a name: shows the value whenever it
// changes, and (through write) hands the user's changes back to it. A name
// no source has yet waits in the registry until one is added.
class SourceBinding : public IDataListener {
public:
    using Show = std::function<void(IDataSource*)>;
    SourceBinding(const std::string& name, Show show) : mShow(std::move(show)) {
        auto* registry = DataBinding::DataSourceRegistry::instance();
        if (IDataSource* source = registry->find(name, false))
            source->registerForChangeNotifications(this, true);
        else
            registry->wait(name, this);
    }
    void onSourceChanged(const IDataSource* source) override {
        // The sources hand themselves over as const; the binding edits them.
        mShowing = true;
        mShow(const_cast<IDataSource*>(source));
        mShowing = false;
    }
    // The source, unless the change comes from showing its own value; null
    // once the source has gone (it detaches its listeners as it goes).
    IDataSource* target() { return mShowing ? nullptr : getDataSource(); }

private:
    Show mShow;
    bool mShowing = false;
};

// Builds controls one after another into `line`; in a row (a bar's section)
// a slider or a pop-up has its name before it.
void BuildControls(ControlBindings& bindings, const std::vector<ControlLayout>& controls, QWidget* parent,
                   QBoxLayout& line, bool row) {
    for (const ControlLayout& control : controls) {
        if (row && NamedInARow(control)) {
            // The name is greyed with its control.
            auto* name = new QLabel(ItemText(control.key), parent);
            if (!control.enable.empty()) bindings.enableBy(name, control.enable);
            line.addWidget(name);
        }
        if (QWidget* widget = bindings.build(control, parent)) line.addWidget(widget);
    }
}

// An external slot: shows the controls of the fragment file its string
// source names, built anew whenever the name changes. The controls it shows
// no more leave the dialog at once and go when the event loop next runs, so
// that a change made from inside one of their own signals is safe.
class SlotWidget final : public QWidget {
public:
    explicit SlotWidget(QWidget* parent, bool row = false)
        : QWidget(parent), mColumn(new QVBoxLayout(this)), mRow(row) {
        mColumn->setContentsMargins(0, 0, 0, 0);
    }
    // The widgets go before the bindings that their signals call.
    ~SlotWidget() override {
        delete mPage;
        dropRetired();
    }
    void showFragment(const std::string& relative) {
        if (relative == mShown) return;
        mShown = relative;
        retire();
        if (relative.empty()) return;
        const std::string path = LayoutFilePath(relative);
        if (path.empty()) {
            Report("The dialog part \"" + relative + "\" is not a layout below the layouts folder");
            return;
        }
        std::string error;
        const std::optional<FragmentLayout> fragment = ReadFragmentLayout(path, error);
        if (!fragment) {
            Report(error);
            return;
        }
        mBindings = std::make_unique<ControlBindings>();
        mPage = new QWidget(this);
        QBoxLayout* column = mRow ? static_cast<QBoxLayout*>(new QHBoxLayout(mPage)) : new QVBoxLayout(mPage);
        column->setContentsMargins(0, 0, 0, 0);
        BuildControls(*mBindings, fragment->controls, mPage, *column, mRow);
        mColumn->addWidget(mPage);
        mPage->show();
    }

private:
    void retire() {
        if (mPage == nullptr) return;
        mPage->hide();
        mPage->setParent(nullptr);
        mRetiredPages.push_back(mPage);
        mRetiredBindings.push_back(std::move(mBindings));
        mPage = nullptr;
        QTimer::singleShot(0, this, [this] { dropRetired(); });
    }
    void dropRetired() {
        for (QWidget* page : mRetiredPages) delete page;
        mRetiredPages.clear();
        mRetiredBindings.clear();
    }

    QVBoxLayout* mColumn;
    bool mRow;
    QWidget* mPage = nullptr;
    std::unique_ptr<ControlBindings> mBindings;
    std::vector<QWidget*> mRetiredPages;
    std::vector<std::unique_ptr<ControlBindings>> mRetiredBindings;
    std::string mShown;
};

// A text field over a number source shown and read through the formatter a
// second source holds; shown again whenever either source changes.
struct FormattedField {
    QPointer<QLineEdit> field;
    SourceBinding* value = nullptr;
    SourceBinding* format = nullptr;

    DataBinding::IDataFormatter* formatter() const {
        IDataSource* s = format ? format->getDataSource() : nullptr;
        auto* typedFormat = typed<DataBinding::IDataFormatter*>(s);
        return typedFormat ? typedFormat->getValue() : nullptr;
    }
    void show() const {
        IDataSource* s = value ? value->getDataSource() : nullptr;
        if (!field || s == nullptr) return;
        DataBinding::IDataFormatter* f = formatter();
        field->setText(f ? QString::fromStdWString(f->represent(s, nullptr)) : readText(s));
    }
};

// How many of a source's units make one shown unit: a 16.16 source counts
// 65536 a unit, one of radians a degree.
double sourceUnit(const ControlLayout& control) {
    return control.fixed ? 65536.0 : control.degrees ? std::numbers::pi / 180.0 : 1.0;
}

// Writes the text to a source that holds text; false when it holds none.
bool writeText(IDataSource* s, const QString& text, SourceBinding* by) {
    if (auto* w = typed<std::wstring>(s))
        w->setValue(text.toStdWString(), by);
    else if (auto* n = typed<std::string>(s))
        n->setValue(text.toStdString(), by);
    else if (auto* k = typed<TKvoStringUTF8>(s))
        k->setValue(TKvoStringUTF8(text.toStdWString()), by);
    else
        return false;
    return true;
}

// Fires a click's event, bound at the click so that responders registered
// after the palette was built are found too.
void fireClick(DataBinding::EventClick* event, const std::string& name) {
    if (event->responders().empty()) DataBinding::EventResponderRegistry::instance()->bind(name, event);
    event->fireEvent(nullptr);
}

// Shows a source in a text field: one coordinate of a point when the field
// names one, text as it is, a number in the field's unit and decimals.
void showInField(QLineEdit* field, IDataSource* s, int decimals, double unit, int coordinate) {
    double number = 0;
    if (auto* p = typed<DataBinding::GoodPoint>(s); p && coordinate != 0)
        field->setText(numberText(coordinate == 1 ? p->getValue().x : p->getValue().y, decimals));
    else if (typed<std::wstring>(s) || typed<std::string>(s) || typed<TKvoStringUTF8>(s))
        field->setText(readText(s));
    else if (readNumber(s, number))
        field->setText(numberText(number / unit, decimals));
}

// Takes the number a finished field holds into its source (one coordinate of
// a point, or a number in the field's unit). Text that is no number is put
// back to the source's value.
void takeFieldNumber(SourceBinding* binding, QLineEdit* field, double unit, int coordinate) {
    IDataSource* s = binding->target();
    if (auto* p = typed<DataBinding::GoodPoint>(s); p && coordinate != 0 && field) {
        bool ok = false;
        const double entered = field->text().trimmed().toDouble(&ok);
        DataBinding::GoodPoint point = p->getValue();
        (coordinate == 1 ? point.x : point.y) = entered;
        if (ok && std::isfinite(entered))
            p->setValue(point, nullptr);
        else
            binding->onSourceChanged(s);
        return;
    }
    double old = 0;
    if (!field || !readNumber(s, old)) return;
    bool ok = false;
    const double entered = field->text().trimmed().toDouble(&ok);
    if (ok && std::isfinite(entered))
        writeNumber(s, entered * unit, nullptr);
    else
        binding->onSourceChanged(s);
}

// A control of a category follows the enabled state the category is given;
// one made after the category was pushed starts from its state and value.
void followCategory(QWidget* made, short category, ControlUpdateObject& object) {
    QPointer<QWidget> guard(made);
    object.onEnable = [guard](bool on) {
        if (guard) guard->setEnabled(on);
    };
    DispatchCache* cache = DispatchCache::instance();
    if (cache->hasEnableValue(category)) made->setEnabled(cache->getEnableValue(category));
    if (object.onFixed && cache->hasFixedValue(category)) object.onFixed(cache->getFixedValue(category));
    if (object.onShort && cache->hasShortValue(category)) object.onShort(cache->getShortValue(category));
    if (object.onBool && cache->hasBoolValue(category)) object.onBool(cache->getBoolValue(category));
}

} // namespace

ControlBindings::ControlBindings() = default;
ControlBindings::~ControlBindings() = default;

ControlUpdateObject& ControlBindings::updateObject(short category) {
    mUpdateObjects.push_back(std::make_unique<ControlUpdateObject>(category));
    return *mUpdateObjects.back();
}

QWidget* ControlBindings::build(const ControlLayout& control, QWidget* parent) {
    using Kind = ControlLayout::Kind;
    if (control.kind == Kind::Item || control.kind == Kind::Separator ||
        control.kind == Kind::Submenu || control.kind == Kind::Tool || control.kind == Kind::MenuList ||
        control.kind == Kind::Choice)
        return nullptr;
    ControlUpdateObject* object = control.category >= 0 ? &updateObject(control.category) : nullptr;
    QWidget* made = buildKind(control, parent, object);
    bindCommon(control, made, object);
    return made;
}

ControlUpdateObject& ControlBindings::functionCarrier(ControlUpdateObject* object) {
    return object ? *object : updateObject(-1);
}

DataBinding::EventClick* ControlBindings::clickEvent() {
    mEvents.push_back(std::make_unique<DataBinding::EventClick>());
    return static_cast<DataBinding::EventClick*>(mEvents.back().get());
}

QWidget* ControlBindings::buildKind(const ControlLayout& control, QWidget* parent, ControlUpdateObject* object) {
    using Kind = ControlLayout::Kind;
    switch (control.kind) {
    case Kind::CheckBox:
        return buildCheckBox(control, parent, object);
    case Kind::Slider:
        return buildSlider(control, parent, object);
    case Kind::Label:
        return buildLabel(control, parent, object);
    case Kind::Button:
        return buildButton(control, parent);
    case Kind::TextField:
        return control.format.empty() ? buildTextField(control, parent) : buildFormattedField(control, parent);
    case Kind::ColorWheel:
    case Kind::ColorSwatch:
    case Kind::ColorSet:
        return buildColorControl(control, parent);
    case Kind::LibraryItems:
        return buildLibraryControl(control, parent);
    case Kind::LayerList:
        return new LayersPanel(control.source, parent);
    case Kind::ListChoice:
        return new ListChoiceBox(control.source, parent);
    case Kind::ItemList:
    case Kind::ChoiceList:
        return buildListControl(control, parent);
    case Kind::Radio:
        return buildRadio(control, parent);
    case Kind::ColorButton:
        return buildColorButton(control, parent);
    case Kind::Popup:
        return buildPopup(control, parent, object);
    case Kind::Slot:
        return buildSlot(control, parent);
    case Kind::Group:
        return buildGroup(control, parent);
    case Kind::MixerPad:
    case Kind::MixerSwatches:
        return buildMixerControl(control, parent);
    case Kind::MenuButton:
        return buildMenuButton(control, parent);
    case Kind::ScratchPad:
        return new ScratchPadView(control.event, parent);
    case Kind::GradientBar:
        return buildGradientBar(control, parent);
    case Kind::ChannelList:
        return new ChannelsList(control.source, control.sizeSource, parent);
    case Kind::Tree:
        return buildTreeControl(control, parent);
    case Kind::Fold:
        return buildFold(control, parent);
    case Kind::Row:
        return buildRow(control, parent);
    case Kind::Item:
    case Kind::Separator:
    case Kind::Submenu:
    case Kind::Tool:
    case Kind::MenuList:
    case Kind::Choice:
        return nullptr;
    }
    return nullptr;
}

void ControlBindings::bindCommon(const ControlLayout& control, QWidget* made, ControlUpdateObject* object) {
    if (object) followCategory(made, control.category, *object);
    // Every drop-down made here, also those inside the control.
    if (made != nullptr) {
        if (auto* box = qobject_cast<QComboBox*>(made)) WheelNeedsKeyboard::keep(box);
        for (QComboBox* box : made->findChildren<QComboBox*>()) WheelNeedsKeyboard::keep(box);
    }
    // A control is found by the source it shows (tests, accessibility).
    if (made && !control.source.empty() && made->objectName().isEmpty())
        made->setObjectName(QString::fromStdString(control.source));
    if (!control.enable.empty() && made) enableBy(made, control.enable);
    if (!control.shown.empty() && made) {
        QPointer<QWidget> guard(made);
        mListeners.push_back(std::make_unique<SourceBinding>(control.shown, [guard](IDataSource* s) {
            if (auto* on = typed<bool>(s); on && guard) guard->setVisible(on->getValue());
        }));
    }
}

QWidget* ControlBindings::buildCheckBox(const ControlLayout& control, QWidget* parent, ControlUpdateObject* object) {
    auto* box = new QCheckBox(ItemText(control.key), parent);
    QPointer<QCheckBox> guard(box);
    if (!control.source.empty()) {
        auto binding = std::make_unique<SourceBinding>(control.source, [guard](IDataSource* s) {
            // Showing the source's value is no change of the user's.
            const QSignalBlocker quiet(guard.data());
            if (auto* b = typed<bool>(s); b && guard) guard->setChecked(b->getValue());
        });
        SourceBinding* raw = binding.get();
        QObject::connect(box, &QCheckBox::toggled, [raw](bool on) {
            if (auto* b = typed<bool>(raw->target())) setFromControl(b, on, raw);
        });
        mListeners.push_back(std::move(binding));
    }
    if (object) {
        object->onBool = [guard](bool on) {
            // A pushed value is the program's own: not written back.
            const QSignalBlocker quiet(guard.data());
            if (guard) guard->setChecked(on);
        };
        // Some settings are pushed as a number, 0 for off.
        if (!object->onShort)
            object->onShort = [guard](short value) {
                const QSignalBlocker quiet(guard.data());
                if (guard) guard->setChecked(value != 0);
            };
    }
    if (!control.function.empty()) {
        ControlUpdateObject* carrier = &functionCarrier(object);
        carrier->getBool = [guard] { return guard && guard->isChecked(); };
        QObject::connect(box, &QCheckBox::toggled, [carrier, function = control.function] {
            ReportToFunction(function, carrier);
        });
    }
    return box;
}

QWidget* ControlBindings::buildLabel(const ControlLayout& control, QWidget* parent, ControlUpdateObject* object) {
    const bool pointed = !control.event.empty() || !control.mouseDown.empty() || !control.mouseDrag.empty() ||
                         !control.mouseUp.empty() || !control.area.empty() || !control.modifiers.empty() ||
                         !control.cursor.empty();
    QLabel* label = control.icons && pointed ? new PointedPictureLabel(control, parent) : new QLabel(parent);
    if (!control.key.empty()) label->setText(ItemText(control.key));
    QPointer<QLabel> guard(label);
    const bool picture = control.icons;
    // A preview label keeps room for a picture (128 pixels, the largest
    // the panels show) from the start, so that the controls below it do
    // not move when its first or a taller picture comes. Labels that
    // take the pointer keep their own size.
    if (picture && !pointed && !control.source.empty()) {
        label->setMinimumHeight(128);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    if (!control.source.empty())
        mListeners.push_back(std::make_unique<SourceBinding>(control.source, [guard, picture](IDataSource* s) {
            if (!guard) return;
            if (picture) guard->setPixmap(PictureOf(s));
            else guard->setText(readText(s));
        }));
    if (object)
        object->onString = [guard](const TKvoStringUTF8& t) {
            if (guard) guard->setText(QString::fromUtf8(t.GetUTF8()));
        };
    // The cursor over a picture follows the number its source holds.
    if (pointed && !control.cursor.empty())
        mListeners.push_back(std::make_unique<SourceBinding>(control.cursor, [guard](IDataSource* s) {
            double number = 0;
            if (guard && readNumber(s, number)) guard->setCursor(MixerCursor(int(number)));
        }));
    return label;
}

QWidget* ControlBindings::buildButton(const ControlLayout& control, QWidget* parent) {
    auto* button = new QPushButton(ItemText(control.key), parent);
    if (!control.event.empty()) {
        DataBinding::EventClick* event = clickEvent();
        QObject::connect(button, &QPushButton::clicked, [event, name = control.event] { fireClick(event, name); });
    } else if (!control.function.empty()) {
        QObject::connect(button, &QPushButton::clicked,
                         [function = control.function] { ReportToFunction(function, nullptr); });
    } else if (!control.alias.empty()) {
        const std::string command = control.alias;
        button->setProperty(kButtonCommand, QString::fromStdString(command));
        button->setProperty(kButtonText, button->text());
        new ButtonCommandRow(command, button);
        QPointer<QPushButton> guard(button);
        QObject::connect(button, &QPushButton::clicked, [command, guard] {
            execute_command(command, CMDParams(0, 0, command, std::string(), command, buttonBrush()));
            if (guard) RefreshCommandButton(guard);
        });
        RefreshCommandButton(button);
    }
    return button;
}

QWidget* ControlBindings::buildTextField(const ControlLayout& control, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    // Its name shows while it is empty, and over it when it holds a value.
    if (!control.key.empty()) {
        field->setPlaceholderText(ItemText(control.key));
        field->setToolTip(ItemText(control.key));
    }
    QPointer<QLineEdit> guard(field);
    const int decimals = control.decimals;
    // A 16.16 source is shown and typed in whole units, one of radians
    // in degrees.
    const double unit = sourceUnit(control);
    // One coordinate of a point source, when the field names one.
    const int coordinate = control.part == "x" ? 1 : control.part == "y" ? 2 : 0;
    auto binding = std::make_unique<SourceBinding>(control.source, [guard, decimals, unit, coordinate](IDataSource* s) {
        if (guard) showInField(guard, s, decimals, unit, coordinate);
    });
    SourceBinding* raw = binding.get();
    QObject::connect(field, &QLineEdit::textChanged,
                     [raw](const QString& text) { writeText(raw->target(), text, raw); });
    // A number is taken when the line is done: what it is while typed
    // (an empty line, "1" on the way to "1200") is no value yet.
    QObject::connect(field, &QLineEdit::editingFinished, mAlive.get(),
                     [raw, guard, unit, coordinate] { takeFieldNumber(raw, guard, unit, coordinate); });
    mListeners.push_back(std::move(binding));
    return field;
}

QWidget* ControlBindings::buildRadio(const ControlLayout& control, QWidget* parent) {
    // Its own choice: the buttons of one source need not share a parent.
    auto* button = new QRadioButton(ItemText(control.key), parent);
    button->setAutoExclusive(false);
    QPointer<QRadioButton> guard(button);
    const QString value = QString::fromStdString(control.value);
    auto binding = std::make_unique<SourceBinding>(control.source, [guard, value](IDataSource* s) {
        const QSignalBlocker quiet(guard.data());
        if (guard) guard->setChecked(readText(s) == value);
    });
    SourceBinding* raw = binding.get();
    QObject::connect(button, &QRadioButton::clicked, [raw, guard, value] {
        // Chosen again, it stays chosen.
        if (guard) guard->setChecked(true);
        IDataSource* s = raw->target();
        if (writeText(s, value, raw)) return;
        bool number = false;
        const double chosen = value.toDouble(&number);
        if (number) writeNumber(s, chosen, raw);
    });
    mListeners.push_back(std::move(binding));
    return button;
}

QWidget* ControlBindings::buildColorButton(const ControlLayout& control, QWidget* parent) {
    auto* button = new QPushButton(control.key.empty() ? QString() : ItemText(control.key), parent);
    QPointer<QPushButton> guard(button);
    auto show = [guard](uint32_t rgb) {
        if (!guard) return;
        const QColor colour(QRgb(rgb & 0x00FFFFFFu));
        // Its name in black or white, whichever reads on the colour.
        const QColor ink = colour.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
        guard->setStyleSheet(QStringLiteral("background-color: %1; color: %2;").arg(colour.name(), ink.name()));
    };
    auto binding = std::make_unique<SourceBinding>(control.source, [show](IDataSource* s) {
        if (auto* word = typed<unsigned int>(s)) show(word->getValue());
    });
    SourceBinding* raw = binding.get();
    DataBinding::EventClick* clicked = control.event.empty() ? nullptr : clickEvent();
    QObject::connect(button, &QPushButton::clicked, [raw, guard, show, clicked, name = control.event] {
        // The click's event first (a dialog learns which swatch is in use).
        if (clicked != nullptr) fireClick(clicked, name);
        auto* word = typed<unsigned int>(raw->target());
        if (word == nullptr || !guard) return;
        // Over the button's window: a child of the button would take its
        // style sheet and be painted in the swatch's colour.
        const QColor chosen = QColorDialog::getColor(QColor(QRgb(word->getValue() & 0x00FFFFFFu)), guard->window());
        if (!chosen.isValid()) return; // cancelled
        const uint32_t rgb = uint32_t(chosen.rgb()) & 0x00FFFFFFu;
        word->setValue(rgb, raw);
        show(rgb);
    });
    mListeners.push_back(std::move(binding));
    return button;
}

QWidget* ControlBindings::buildPopup(const ControlLayout& control, QWidget* parent, ControlUpdateObject* object) {
    // Each entry carries the value its choice stands for.
    auto* box = new QComboBox(parent);
    if (!control.key.empty()) box->setToolTip(ItemText(control.key));
    for (const ControlLayout& choice : control.children)
        box->addItem(ItemText(choice.key), QVariant(int(choice.choiceValue)));
    QPointer<QComboBox> guard(box);
    if (!control.source.empty()) {
        // The choice whose value the source holds; a pick writes its value.
        auto binding = std::make_unique<SourceBinding>(control.source, [guard](IDataSource* s) {
            double value = 0;
            const QSignalBlocker quiet(guard.data());
            if (guard && readNumber(s, value)) guard->setCurrentIndex(guard->findData(QVariant(int(value))));
        });
        SourceBinding* raw = binding.get();
        QObject::connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), [raw, guard](int index) {
            IDataSource* s = raw->target();
            if (s != nullptr && guard && index >= 0) writeNumber(s, guard->itemData(index).toInt(), raw);
        });
        mListeners.push_back(std::move(binding));
    }
    if (object)
        object->onShort = [guard](short value) {
            // A pushed value is the program's own: not reported back. A
            // value no choice stands for leaves none shown.
            const QSignalBlocker quiet(guard.data());
            if (guard) guard->setCurrentIndex(guard->findData(QVariant(int(value))));
        };
    if (!control.function.empty()) {
        ControlUpdateObject* carrier = &functionCarrier(object);
        carrier->getShort = [guard] {
            return guard && guard->currentIndex() >= 0 ? short(guard->currentData().toInt()) : short(0);
        };
        QObject::connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged),
                         [carrier, function = control.function](int index) {
                             if (index >= 0) ReportToFunction(function, carrier);
                         });
    }
    return box;
}

QWidget* ControlBindings::buildSlot(const ControlLayout& control, QWidget* parent) {
    auto* slot = new SlotWidget(parent, control.row);
    QPointer<SlotWidget> guard(slot);
    mListeners.push_back(std::make_unique<SourceBinding>(control.source, [guard](IDataSource* s) {
        if (guard) guard->showFragment(readText(s).toStdString());
    }));
    return slot;
}

QWidget* ControlBindings::buildGroup(const ControlLayout& control, QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    const int columns = std::max(1, control.columns);
    int at = 0;
    for (const ControlLayout& child : control.children)
        if (QWidget* widget = build(child, group)) {
            grid->addWidget(widget, at / columns, at % columns, columns > 1 ? Qt::AlignTop : Qt::Alignment());
            ++at;
        }
    // The controls keep to the top of a taller place; the last column
    // (a slider beside its name) takes the width.
    grid->setRowStretch((at + columns - 1) / columns, 1);
    grid->setColumnStretch(columns - 1, 1);
    return group;
}

QWidget* ControlBindings::buildGradientBar(const ControlLayout& control, QWidget* parent) {
    auto* bar = new GradientBar(parent);
    QPointer<GradientBar> guard(bar);
    mListeners.push_back(std::make_unique<SourceBinding>(control.source, [guard](IDataSource* s) {
        if (guard) guard->showMap(readText(s).toStdString());
    }));
    auto target = std::make_unique<SourceBinding>(control.target, [](IDataSource*) {});
    SourceBinding* raw = target.get();
    bar->onMessage = [raw](const std::string& text) {
        auto* messages = typed<std::string>(raw->target());
        if (messages == nullptr) return;
        // The same message twice (two nudges) is still two messages.
        messages->setValue(std::string(), raw);
        messages->setValue(text, raw);
    };
    mListeners.push_back(std::move(target));
    return bar;
}

QWidget* ControlBindings::buildRow(const ControlLayout& control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    BuildControls(*this, control.children, row, *line, true);
    return row;
}

QWidget* ControlBindings::buildSlider(const ControlLayout& control, QWidget* parent, ControlUpdateObject* object) {
    QSlider* slider = control.logarithmic ? static_cast<QSlider*>(new RatioSlider(parent)) : new GrooveSlider(parent);
    // Long enough to set a value with, however crowded its row (a bar
    // that does not fit scrolls sideways instead).
    slider->setMinimumWidth(std::max(kLeastSliderWidth, control.length));
    slider->setRange(control.minimum, control.maximum);
    // A click gives it the keyboard: the arrow keys move it a step, Page Up
    // and Page Down ten.
    slider->setFocusPolicy(Qt::StrongFocus);
    if (!control.key.empty()) slider->setToolTip(ItemText(control.key));
    if (!control.source.empty()) slider->setObjectName(QString::fromStdString(control.source));
    QPointer<QSlider> guard(slider);
    // Shows a position the program sets without reporting it back; the
    // number beside the slider (once there is one) follows.
    auto number = std::make_shared<QPointer<SliderNumber>>();
    const auto show = [guard, number](int position) {
        if (!guard) return;
        {
            const QSignalBlocker quiet(guard.data());
            guard->setValue(position);
        }
        if (*number) (*number)->refresh();
    };
    if (!control.source.empty()) {
        const int scale = control.scale;
        const double unit = sourceUnit(control);
        auto binding = std::make_unique<SourceBinding>(control.source, [show, scale, unit](IDataSource* s) {
            double value = 0;
            if (readNumber(s, value)) show(int(std::lround(value * scale / unit)));
        });
        SourceBinding* raw = binding.get();
        QObject::connect(slider, &QSlider::valueChanged, [raw, scale, unit, fixed = control.fixed](int value) {
            IDataSource* s = raw->target();
            if (s == nullptr) return;
            if (fixed)
                writeNumber(s, int(std::lround(double(value) * unit / scale)), raw);
            else if (unit != 1.0)
                writeNumber(s, double(value) * unit / scale, raw);
            // A scaled slider hands its source fractions (0.01 steps at 100).
            else if (scale == 1)
                writeNumber(s, value, raw);
            else
                writeNumber(s, double(value) / scale, raw);
        });
        mListeners.push_back(std::move(binding));
    }
    if (object) {
        object->onShort = [show](short value) { show(value); };
        // A 16.16 value shows in steps of 1 / scale (whole units at 1),
        // rounded.
        object->onFixed = [show, scale = control.scale](int value) {
            show(int(std::floor(double(value) * scale / 65536.0 + 0.5)));
        };
    }
    if (!control.function.empty()) {
        ControlUpdateObject* carrier = &functionCarrier(object);
        carrier->getFixed = [guard, scale = control.scale] {
            return guard ? int(std::clamp<int64_t>(std::llround(double(guard->value()) * 65536.0 / scale),
                                                   std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()))
                         : 0;
        };
        QObject::connect(slider, &QSlider::valueChanged, [carrier, function = control.function] {
            ReportToFunction(function, carrier);
        });
    }
    if (!control.number && !control.percent) return slider;
    // In a row with its value after it (a percent row has its name before
    // it and its position as a percentage of its range after it).
    auto* row = new QWidget(parent);
    if (!control.source.empty()) row->setObjectName(slider->objectName() + QStringLiteral("-row"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    if (control.percent && !control.key.empty()) line->addWidget(new QLabel(ItemText(control.key), row));
    slider->setParent(row);
    line->addWidget(slider, 1);
    *number = new SliderNumber(slider, control.scale, control.percent, row);
    if (!control.source.empty())
        (*number)->setObjectName(slider->objectName() +
                                 (control.percent ? QStringLiteral("-percent") : QStringLiteral("-number")));
    line->addWidget(*number);
    return row;
}

void ControlBindings::enableBy(QWidget* widget, const std::string& source) {
    QPointer<QWidget> guard(widget);
    mListeners.push_back(std::make_unique<SourceBinding>(source, [guard](IDataSource* s) {
        if (auto* on = typed<bool>(s); on && guard) guard->setEnabled(on->getValue());
    }));
}

QWidget* ControlBindings::buildFormattedField(const ControlLayout& control, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    if (!control.key.empty()) field->setPlaceholderText(ItemText(control.key));
    auto state = std::make_shared<FormattedField>();
    state->field = field;
    // The format first, so that the value is shown through it at once.
    auto format = std::make_unique<SourceBinding>(control.format, [state](IDataSource*) { state->show(); });
    state->format = format.get();
    auto value = std::make_unique<SourceBinding>(control.source, [state](IDataSource*) { state->show(); });
    state->value = value.get();
    state->show(); // the bindings' first calls came before they were known
    // The typed text is taken when the line is done; the formatter brings it
    // into its range and scale. The line then shows the value the source
    // holds, which its listeners may have changed again.
    QObject::connect(field, &QLineEdit::editingFinished, mAlive.get(), [state] {
        IDataSource* s = state->value->target();
        DataBinding::IDataFormatter* f = state->formatter();
        if (s == nullptr || !state->field) return;
        if (f != nullptr) f->parse(state->field->text().trimmed().toStdWString(), s);
        state->show();
    });
    mListeners.push_back(std::move(format));
    mListeners.push_back(std::move(value));
    return field;
}

namespace {

// Calls back on every property change of a list (its items, its selection).
class ListResponder : public DataBinding::EventResponder {
public:
    explicit ListResponder(std::function<void()> changed) : mChanged(std::move(changed)) {}
    void onEvent(const DataBinding::IEvent*, const DataBinding::IEventSender*,
                 const DataBinding::IEventArguments*) override {
        mChanged();
    }

private:
    std::function<void()> mChanged;
};

} // namespace

QWidget* ControlBindings::buildColorControl(const ControlLayout& control, QWidget* parent) {
    using Kind = ControlLayout::Kind;
    if (control.kind == Kind::ColorWheel) {
        auto* wheel = new ColorWheel(parent);
        QPointer<ColorWheel> guard(wheel);
        auto binding = std::make_unique<SourceBinding>(control.source, [guard](IDataSource* s) {
            if (auto* word = typed<unsigned int>(s); word && guard) guard->setHsv(word->getValue());
        });
        SourceBinding* raw = binding.get();
        wheel->onEdited = [raw](uint32_t hsv) {
            if (auto* word = typed<unsigned int>(raw->target())) word->setValue(hsv, raw);
        };
        mListeners.push_back(std::move(binding));
        if (!control.sizeSource.empty())
            mListeners.push_back(std::make_unique<SourceBinding>(control.sizeSource, [guard](IDataSource* s) {
                if (auto* size = typed<short>(s); size && guard) guard->setSmall(size->getValue() == 1);
            }));
        return wheel;
    }
    if (control.kind == Kind::ColorSwatch) {
        auto* swatch = new ColorSwatch(parent);
        if (!control.key.empty()) swatch->setToolTip(ItemText(control.key));
        QPointer<ColorSwatch> guard(swatch);
        mListeners.push_back(std::make_unique<SourceBinding>(control.source, [guard](IDataSource* s) {
            if (auto* word = typed<unsigned int>(s); word && guard) guard->setRgb(word->getValue());
        }));
        if (!control.target.empty()) {
            const bool value = control.targetValue;
            auto target = std::make_unique<SourceBinding>(control.target, [guard, value](IDataSource* s) {
                if (auto* flag = typed<bool>(s); flag && guard) guard->setActive(flag->getValue() == value);
            });
            SourceBinding* raw = target.get();
            swatch->onClicked = [raw, value, guard] {
                auto* flag = typed<bool>(raw->target());
                if (flag == nullptr) return;
                flag->setValue(value, raw);
                // The source tells every listener but the one that wrote.
                if (guard) guard->setActive(flag->getValue() == value);
            };
            mListeners.push_back(std::move(target));
        }
        return swatch;
    }
    // A colour set: the items of a list keyed by colour words.
    auto* grid = new ColorSetGrid(parent);
    auto* list = dynamic_cast<DataBinding::ListDataSource<unsigned long>*>(
        DataBinding::DataSourceRegistry::instance()->find(control.source, false));
    if (list == nullptr) return grid;
    QPointer<ColorSetGrid> guard(grid);
    auto refresh = [guard, list] {
        if (!guard) return;
        std::vector<uint32_t> colours;
        for (unsigned long i = 0; i < list->count(); ++i) colours.push_back(uint32_t(list->getKeyAtIndex(i)));
        const unsigned long selected = list->getSelectedIndex();
        guard->setColours(std::move(colours), selected == DataBinding::NoSelection ? -1 : int(selected));
    };
    auto responder = std::make_unique<ListResponder>(refresh);
    list->registerForPropertyChangedNotifications(nullptr, responder.get(), false);
    mResponders.push_back(std::move(responder));
    refresh();
    grid->onChosen = [list](int index) {
        // Chosen again after the colour changed elsewhere, it still counts.
        list->setSelectedIndex(DataBinding::NoSelection);
        list->setSelectedIndex((unsigned long)index);
    };
    return grid;
}

QWidget* ControlBindings::buildLibraryControl(const ControlLayout& control, QWidget* parent) {
    // Its rows can be dragged out; the binding tells which library they show.
    auto* view = new LibraryItemList(parent, nullptr);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!bindLibraryControl(view, control.source)) {
        // The collection is made when the content libraries open, which the
        // start-up may do after the palettes are built: bind once it has run.
        QPointer<QListWidget> guard(view);
        const std::string source = control.source;
        QTimer::singleShot(0, view, [this, guard, source] {
            if (guard) bindLibraryControl(guard, source);
        });
    }
    return view;
}

bool ControlBindings::bindLibraryControl(QListWidget* view, const std::string& source) {
    using Libraries = DataBinding::ListDataSource<DataBinding::ILibrary*>;
    auto* libraries = dynamic_cast<Libraries*>(DataBinding::DataSourceRegistry::instance()->find(source, false));
    if (libraries == nullptr) return false;
    // The library whose items are shown, and the responder on its item list.
    struct Shown {
        Content::Library* library = nullptr;
        std::unique_ptr<ListResponder> items;
        bool filling = false;
    };
    auto shown = std::make_shared<Shown>();
    QPointer<QListWidget> guard(view);
    // The item list's responder is owned by `shown`: it holds no owner of it.
    Shown* state = shown.get();
    auto fill = [guard, state] {
        if (!guard) return;
        Shown* shown = state;
        shown->filling = true;
        guard->clear();
        if (Content::Library* library = shown->library) {
            Content::Library::ItemList& items = library->List();
            for (unsigned long row = 0; row < items.count(); ++row)
                if (DataBinding::ILibraryItem* item = items.getKeyAtIndex(row)) {
                    auto* entry = new QListWidgetItem(QString::fromStdWString(item->GetDisplayName()), guard);
                    // A hidden item keeps its row (the rows follow the library's list), shown disabled.
                    if (!items.getIsEnabledAtIndex(row)) entry->setFlags(entry->flags() & ~Qt::ItemIsEnabled);
                }
            const unsigned long selected = items.getSelectedIndex();
            if (selected != DataBinding::NoSelection && selected < items.count()) guard->setCurrentRow(int(selected));
        }
        shown->filling = false;
    };
    // Follows the collection's current library: its rows are libraries, the
    // selected one is current. The old library's list is left before it can go.
    auto follow = [libraries, shown, fill] {
        const unsigned long row = libraries->getSelectedIndex();
        auto* current = row != DataBinding::NoSelection && row < libraries->count()
                            ? dynamic_cast<Content::Library*>(libraries->getKeyAtIndex(row))
                            : nullptr;
        if (current != shown->library) {
            if (shown->library && shown->items)
                shown->library->List().unregisterForPropertyChangedNotifications(nullptr, shown->items.get());
            shown->library = current;
            shown->items = std::make_unique<ListResponder>(fill);
            if (current) current->List().registerForPropertyChangedNotifications(nullptr, shown->items.get(), false);
        }
        fill();
    };
    auto responder = std::make_unique<ListResponder>(follow);
    libraries->registerForPropertyChangedNotifications(nullptr, responder.get(), false);
    mResponders.push_back(std::move(responder));
    follow();
    if (auto* draggable = dynamic_cast<LibraryItemList*>(view))
        draggable->setItemLookup([shown](int row) -> DataBinding::ILibraryItem* {
            if (!shown->library || row < 0 || (unsigned long)row >= shown->library->List().count()) return nullptr;
            return shown->library->List().getKeyAtIndex((unsigned long)row);
        });
    QObject::connect(view, &QListWidget::currentRowChanged, [shown](int row) {
        // A row chosen by the user selects the item, which installs it.
        if (shown->filling || row < 0 || shown->library == nullptr) return;
        shown->library->List().setSelectedIndex((unsigned long)row);
    });
    QObject::connect(view, &QListWidget::itemDoubleClicked, [guard, shown](QListWidgetItem* entry) {
        // A double click is the item's own (a script opens its editing dialog).
        const int row = guard && entry ? guard->row(entry) : -1;
        if (row < 0 || shown->library == nullptr) return;
        Content::Library::ItemList& items = shown->library->List();
        if ((unsigned long)row >= items.count()) return;
        if (DataBinding::ILibraryItem* item = items.getKeyAtIndex((unsigned long)row)) item->OnDoubleClick();
    });
    return true;
}

namespace {

// A list source found by name at each use, so that a list made again (after a
// workspace switch) is the one shown and a list that went is never touched.
DataBinding::IListDataSource* FindList(const std::string& name) {
    return dynamic_cast<DataBinding::IListDataSource*>(DataBinding::DataSourceRegistry::instance()->find(name, false));
}

// The picture of a row of a list of library items, when it has one: the
// item's picture for lists (a brush variant's stroke), else its icon.
QIcon ItemIcon(DataBinding::IListDataSource* list, unsigned long row) {
    auto* items = dynamic_cast<DataBinding::ListDataSource<DataBinding::ILibraryItem*>*>(list);
    if (items == nullptr) return ImageListIcon(list, row);
    DataBinding::ILibraryItem* item = items->getKeyAtIndex(row);
    unsigned long size = 0;
    const unsigned char* bytes = item ? item->GetListPicture(size) : nullptr;
    QPixmap picture;
    if (!bytes || size == 0 || size > (1u << 24) || !picture.loadFromData(bytes, unsigned(size))) return QIcon();
    return QIcon(picture);
}

} // namespace

QWidget* ControlBindings::buildListControl(const ControlLayout& control, QWidget* parent) {
    const std::string name = control.source;
    const bool icons = control.icons;
    auto filling = std::make_shared<bool>(false);
    QWidget* made = nullptr;
    std::function<void()> fill;
    if (control.kind == ControlLayout::Kind::ChoiceList) {
        auto* box = new QComboBox(parent);
        if (control.chars > 0) {
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(control.chars);
        }
        QPointer<QComboBox> guard(box);
        fill = [guard, name, filling] {
            if (!guard) return;
            *filling = true;
            guard->clear();
            if (DataBinding::IListDataSource* list = FindList(name)) {
                auto* model = qobject_cast<QStandardItemModel*>(guard->model());
                auto* rows = qobject_cast<QListView*>(guard->view());
                for (unsigned long row = 0; row < list->count(); ++row) {
                    const std::wstring text = list->getValueAtIndex(row);
                    guard->addItem(QString::fromStdWString(text));
                    // A disabled entry shows but cannot be chosen; one without
                    // a name only keeps the place of a value never offered.
                    if (list->getIsEnabledAtIndex(row)) continue;
                    if (model) model->item(int(row))->setEnabled(false);
                    if (rows && text.empty()) rows->setRowHidden(int(row), true);
                }
                const unsigned long selected = list->getSelectedIndex();
                guard->setCurrentIndex(selected < list->count() ? int(selected) : -1);
            }
            *filling = false;
        };
        QObject::connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), [name, filling](int row) {
            if (*filling || row < 0) return;
            if (DataBinding::IListDataSource* list = FindList(name)) list->setSelectedIndex((unsigned long)row);
        });
        made = box;
    } else {
        // Rows of a list of library items can be dragged out.
        auto* view = new LibraryItemList(parent, [name](int row) -> DataBinding::ILibraryItem* {
            auto* items = dynamic_cast<DataBinding::ListDataSource<DataBinding::ILibraryItem*>*>(FindList(name));
            if (!items || row < 0 || (unsigned long)row >= items->count()) return nullptr;
            return items->getKeyAtIndex((unsigned long)row);
        });
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        if (icons) {
            view->setViewMode(QListView::IconMode);
            view->setIconSize(QSize(control.iconWidth, control.iconHeight));
            view->setResizeMode(QListView::Adjust);
            view->setWordWrap(true);
        }
        QPointer<QListWidget> guard(view);
        fill = [guard, name, filling, icons] {
            if (!guard) return;
            *filling = true;
            guard->clear();
            if (DataBinding::IListDataSource* list = FindList(name)) {
                for (unsigned long row = 0; row < list->count(); ++row) {
                    const QString name = QString::fromStdWString(list->getValueAtIndex(row));
                    auto* entry = new QListWidgetItem(name, guard);
                    // The pointer resting on a row names it, however short its picture cuts the name.
                    entry->setToolTip(name);
                    if (icons) entry->setIcon(ItemIcon(list, row));
                    // A row without a picture (a list's "nothing found") reads
                    // on one line rather than wrapped to a picture's width.
                    if (icons && entry->icon().isNull()) {
                        const QFontMetrics metrics(guard->font());
                        const int pad = 2 * guard->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, guard) + 2;
                        entry->setSizeHint(QSize(metrics.horizontalAdvance(name) + 2 * pad, metrics.height() + pad));
                    }
                    if (!list->getIsEnabledAtIndex(row)) entry->setFlags(entry->flags() & ~Qt::ItemIsEnabled);
                }
                // The list shows its source's selection, or none: a row the
                // source let go of (the recent brushes after a pick) stays
                // unmarked.
                const unsigned long selected = list->getSelectedIndex();
                guard->setCurrentRow(selected < list->count() ? int(selected) : -1);
                if (selected >= list->count()) guard->clearSelection();
            }
            *filling = false;
        };
        QObject::connect(view, &QListWidget::currentRowChanged, [guard, name, filling, fill](int row) {
            // A row chosen by the user selects the entry; the list's owner acts on it.
            if (*filling || row < 0) return;
            if (DataBinding::IListDataSource* list = FindList(name)) {
                list->setSelectedIndex((unsigned long)row);
                SelectImageListRow(list, (unsigned long)row);
                // An owner that let go of the pick (the recent brushes choose
                // the brush and keep no selection) is shown so once the
                // click is over.
                if (list->getSelectedIndex() != (unsigned long)row && guard) QTimer::singleShot(0, guard, fill);
            }
        });
        QObject::connect(view, &QListWidget::itemDoubleClicked, [guard, name](QListWidgetItem* entry) {
            // A double click on a row of library items is the item's own.
            auto* items = dynamic_cast<DataBinding::ListDataSource<DataBinding::ILibraryItem*>*>(FindList(name));
            const int row = guard && entry ? guard->row(entry) : -1;
            if (!items || row < 0 || (unsigned long)row >= items->count()) return;
            if (DataBinding::ILibraryItem* item = items->getKeyAtIndex((unsigned long)row)) item->OnDoubleClick();
        });
        if (!control.event.empty()) {
            // The pointer resting on a row names its library item to the hover event.
            view->setMouseTracking(true);
            mEvents.push_back(std::make_unique<DataBinding::Event>());
            DataBinding::Event* event = mEvents.back().get();
            QObject::connect(view, &QListWidget::itemEntered, [guard, name, event, hover = control.event](QListWidgetItem* entry) {
                auto* items = dynamic_cast<DataBinding::ListDataSource<DataBinding::ILibraryItem*>*>(FindList(name));
                const int row = guard && entry ? guard->row(entry) : -1;
                if (!items || row < 0 || (unsigned long)row >= items->count()) return;
                DataBinding::ILibraryItem* item = items->getKeyAtIndex((unsigned long)row);
                if (!item) return;
                if (event->responders().empty()) DataBinding::EventResponderRegistry::instance()->bind(hover, event);
                const DataBinding::LibraryItemPreviewEventArgs arguments(item->GetUniqueId());
                event->fireEvent(nullptr, &arguments);
            });
        }
        made = view;
    }
    // A list that a panel makes after the layouts are built is followed from
    // the moment it is filed under its name.
    auto responder = std::make_unique<ListResponder>(fill);
    ListResponder* listens = responder.get();
    mResponders.push_back(std::move(responder));
    auto followed = std::make_shared<DataBinding::IListDataSource*>(nullptr);
    mListeners.push_back(std::make_unique<SourceBinding>(name, [listens, followed, fill](IDataSource* s) {
        auto* list = dynamic_cast<DataBinding::IListDataSource*>(s);
        if (list == nullptr || list == *followed) return;
        *followed = list;
        list->PropertyChanged()->registerForEvent(listens);
        fill();
    }));
    fill();
    return made;
}

namespace {

} // namespace

QWidget* ControlBindings::buildFold(const ControlLayout& control, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(ItemText(control.key));
    button->setObjectName(QString::fromStdString(control.key));
    button->setArrowType(Qt::DownArrow);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The folded controls in a panel that opens under the button and closes
    // with a click elsewhere (or Escape), each named before it.
    auto* panel = new QFrame(button, Qt::Popup);
    panel->setObjectName(QString::fromStdString(control.key) + QStringLiteral("-panel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(panel);
    for (const ControlLayout& child : control.children) {
        QWidget* widget = build(child, panel);
        if (widget == nullptr) continue;
        if (NamedInARow(child))
            form->addRow(ItemText(child.key), widget);
        else
            form->addRow(widget);
    }
    QPointer<QFrame> guard(panel);
    QObject::connect(button, &QToolButton::clicked, panel, [button, guard] {
        if (!guard) return;
        guard->adjustSize();
        // Below the button, else above it, within the screen.
        QPoint at = button->mapToGlobal(QPoint(0, button->height()));
        if (const QScreen* screen = button->screen()) {
            const QRect room = screen->availableGeometry();
            at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - guard->width())));
            if (at.y() + guard->height() > room.bottom() + 1)
                at.setY(std::max(room.top(), button->mapToGlobal(QPoint(0, 0)).y() - guard->height()));
        }
        guard->move(at);
        guard->show();
    });
    return button;
}

QWidget* ControlBindings::buildMenuButton(const ControlLayout& control, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(ItemText(control.key));
    button->setObjectName(QString::fromStdString(control.key));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(button);
    menu->setObjectName(QString::fromStdString(control.key));
    // Made anew each time it opens, so that states and lists are current.
    // Each item runs through the command table as a menu item does.
    const auto run = [](const std::string& key) { execute_command(key, CMDParams(0, 0, key, std::string(), key, buttonBrush())); };
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, run, items = control.children] {
        menu->clear();
        FillCommandMenu(menu, items, run);
    });
    FillCommandMenu(menu, control.children, run);
    button->setMenu(menu);
    return button;
}

QWidget* ControlBindings::buildMixerControl(const ControlLayout& control, QWidget* parent) {
    if (control.kind == ControlLayout::Kind::MixerPad) return new MixerPadView(parent);
    // The swatches of a list whose captions name their colours; a click fires
    // the event with the swatch's index and whether to pick or store.
    auto* grid = new MixerSwatchGrid(parent);
    QPointer<MixerSwatchGrid> guard(grid);
    const std::string name = control.source;
    auto refresh = [guard, name] {
        if (!guard) return;
        std::vector<MixerSwatchGrid::Swatch> swatches;
        if (DataBinding::IListDataSource* list = FindList(name)) {
            auto* keyed = dynamic_cast<DataBinding::ListDataSource<int>*>(list);
            for (unsigned long row = 0; row < list->count(); ++row) {
                MixerSwatchGrid::Swatch swatch;
                swatch.index = keyed ? keyed->getKeyAtIndex(row) : int(row);
                swatch.rgb = ParseSwatchCaption(list->getValueAtIndex(row));
                swatches.push_back(swatch);
            }
        }
        guard->setSwatches(std::move(swatches));
    };
    // The list may be made after the palette (the swatches are made on first
    // use): it is looked for again whenever a source of its name is added or
    // changes, and when the grid shows, once the event loop runs.
    struct Hooked {
        DataBinding::IListDataSource* list = nullptr;
        std::unique_ptr<ListResponder> responder;
    };
    auto hooked = std::make_shared<Hooked>();
    auto attach = [name, hooked, refresh] {
        DataBinding::IListDataSource* list = FindList(name);
        if (list != nullptr && list != hooked->list) {
            hooked->list = list;
            hooked->responder = std::make_unique<ListResponder>(refresh);
            list->PropertyChanged()->registerForEvent(hooked->responder.get());
        }
        refresh();
    };
    attach();
    mListeners.push_back(std::make_unique<SourceBinding>(name, [guard, attach](IDataSource*) {
        if (guard) QTimer::singleShot(0, guard, attach);
    }));
    grid->onShown = [guard, attach] {
        if (guard) QTimer::singleShot(0, guard, attach);
    };
    grid->onClicked = [event = control.event](bool pick, int index) {
        if (index < 0 || index > 0xFFFF) return;
        // Bound at each click, so that a responder filed later is found too.
        DataBinding::Event fired;
        if (!DataBinding::EventResponderRegistry::instance()->bind(event, &fired)) return;
        const DataBinding::ColorSwatchEventArgs arguments(pick, uint16_t(index));
        fired.fireEvent(nullptr, &arguments);
    };
    return grid;
}

void FillCommandMenu(QMenu* menu, const std::vector<ControlLayout>& items,
                     const std::function<void(const std::string&)>& run) {
    for (const ControlLayout& item : items) {
        switch (item.kind) {
        case ControlLayout::Kind::Separator:
            menu->addSeparator();
            break;
        case ControlLayout::Kind::Submenu: {
            QMenu* sub = menu->addMenu(ItemText(item.key));
            sub->setObjectName(QString::fromStdString(item.key));
            FillCommandMenu(sub, item.children, run);
            break;
        }
        case ControlLayout::Kind::MenuList: {
            DataBinding::IListDataSource* list = FindList(item.source);
            if (list == nullptr) break;
            const unsigned long selected = list->getSelectedIndex();
            for (unsigned long row = 0; row < list->count(); ++row) {
                QAction* action = menu->addAction(QString::fromStdWString(list->getValueAtIndex(row)));
                action->setCheckable(true);
                action->setChecked(row == selected);
                action->setEnabled(list->getIsEnabledAtIndex(row));
                QObject::connect(action, &QAction::triggered, [source = item.source, row] {
                    if (DataBinding::IListDataSource* now = FindList(source); now && row < now->count())
                        now->setSelectedIndex(row);
                });
            }
            break;
        }
        default: {
            QAction* action = menu->addAction(ItemText(item.key));
            action->setObjectName(QString::fromStdString(item.key));
            action->setEnabled(is_command_enabled(item.key, {}, buttonBrush()));
            if (is_command_checked(item.key, {}, buttonBrush())) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            QObject::connect(action, &QAction::triggered, [run, key = item.key] { run(key); });
            break;
        }
        }
    }
}


} // namespace Zantiq::Orvella::UI
