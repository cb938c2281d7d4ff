// Custom palette windows: they show what the custom palettes model holds
// and hand drops, clicks, drags and context menus back to it.
#include "app_qt/custom_palette_windows.h"
#include "app/chosen_brush_door.h"
#include "app/shell_parts.h"

#include "commands/command_table.h"
#include "commands/ui_item_strings.h"
#include "content/library_item.h"
#include "platform/strings/string_conversions.h"
#include "ui/library_item_drag.h"
#include "workspace/custom_palettes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>

namespace Zantiq::Orvella::App {

namespace {

using Workspace::CustomPalette;
using Workspace::CustomPalettes;

// Marks a drag that carries a palette button; its data is the item's id. Both ends of the drag use
// it, so the two must change together.
constexpr const char* kButtonMime = "application/x-orvella-palette-button";

// The button's context menu after Run: its item commands, null for a separator.
constexpr const char* kItemMenu[] = {
    "MenuCustomPal|CaptureCustomIcon", "MenuCustomPal|SetCustomIcon",   "MenuCustomPal|RenameItem",
    "MenuCustomPal|DeleteItem",        nullptr,                          "MenuCustomPal|SetTextViewMode",
    "MenuCustomPal|SetIconViewMode",   "MenuCustomPal|SetWideIconViewMode", nullptr,
    "MenuCustomPal|RegularIconSize",   "MenuCustomPal|BiggerIconSize",
};

CustomPalettes& Model() { return CustomPalettes::instance(); }

// Gives a null icon for a missing or empty buffer or when no ARGB pixels come back; rebuild()
// relies on that to fall back to the caption.
QIcon IconOf(Platform::ImageBuffer* buffer) {
    if (!buffer || !buffer->pixels || !buffer->width || !buffer->height) return QIcon();
    std::shared_ptr<unsigned int> argb = buffer->getARGBPixels();
    if (!argb) return QIcon();
    // The image borrows the memory that argb holds, and that hold ends with this function, so the
    // pixmap is made from a copy.
    QImage image(reinterpret_cast<const uchar*>(argb.get()), int(buffer->width), int(buffer->height),
                 QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(image.copy()));
}

// A button that runs its command when clicked and can be dragged away.
class PaletteButton : public QToolButton {
public:
    PaletteButton(QWidget* parent, std::string itemId) : QToolButton(parent), mItemId(std::move(itemId)) {
        setObjectName(QString::fromStdString("custom-palette-item-" + mItemId));
        setContextMenuPolicy(Qt::CustomContextMenu);
        // The id is captured by value, so the call does not read the button, which a change of the
        // palettes may replace.
        connect(this, &QToolButton::clicked, this, [id = mItemId] { Model().executeCommand(id); });
        connect(this, &QWidget::customContextMenuRequested, this, [id = mItemId] { Model().editObject(id); });
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Remembered before the base class handles the press, as the starting point for telling a
        // click from a drag.
        if (event->button() == Qt::LeftButton) mPressedAt = event->position().toPoint();
        QToolButton::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Small movements stay part of a click. With a drag distance of 10, going from (5, 5) to
        // (9, 8) counts as 4 + 3 = 7 and starts nothing.
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - mPressedAt).manhattanLength() < QApplication::startDragDistance()) {
            QToolButton::mouseMoveEvent(event);
            return;
        }
        // The base class has already drawn the button pressed, and the drag takes the release that
        // would undo it. Lifting it here also keeps the drag from ending as a click.
        setDown(false);
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setData(kButtonMime, QByteArray::fromStdString(mItemId));
        drag->setMimeData(data);
        drag->setPixmap(grab());
        // Copied before exec(), which runs until the drop, so that nothing after it needs this
        // button to exist still.
        const std::string id = mItemId;
        // Let go where no palette took it: the model moves or deletes it.
        if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction) {
            const QPoint at = QCursor::pos();
            // Tied to the application and not to the button, so the move still happens if the
            // button is deleted first.
            QTimer::singleShot(0, qApp, [id, at] { Model().MoveObject(id, at.x(), at.y()); });
        }
    }

private:
    std::string mItemId;
    QPoint mPressedAt;
};

// One palette as a floating tool window. The model owns the contents and the bounds; the window
// draws them in rebuild() and writes back only where the user moved it and the size it was given.
class PaletteWindow : public QWidget {
public:
    explicit PaletteWindow(short id) : QWidget(nullptr, Qt::Tool), mId(id) {
        setAcceptDrops(true);
        setObjectName(QStringLiteral("custom-palette-%1").arg(id));
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    short paletteId() const { return mId; }

    void rebuild(CustomPalette& palette) {
        // Each rebuild starts from no buttons. The old ones are deleted later because one of them
        // may still be handling an event.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->deleteLater();
        // The side of a grid cell. An icon size of 32 gives a pitch of 34, a button two columns
        // wide takes 68 pixels, and its picture is drawn at 30.
        const int pitch = Workspace::CustomPalettesIconSize() + 2;
        int columns = 1, rows = 1;
        for (const std::string& id : palette.items) {
            CustomPalettes::CustomItem* item = Model().item(id);
            Commands::CCustomPalCommand* command = item ? item->command() : nullptr;
            // An item that is unknown or has no command gets no button and does not count towards
            // the window's size.
            if (!command) continue;
            const int span = std::max<int>(1, command->getColSpan());
            auto* button = new PaletteButton(this, id);
            button->setToolTip(QString::fromStdString(command->getCaption()));
            const auto mode = command->getButtonMode();
            // In text mode the model is not asked for a picture at all, and the null icon then
            // selects the text-only style below.
            const QIcon icon = mode == Workspace::kTextButton ? QIcon() : IconOf(Model().getIcon(id));
            button->setIcon(icon);
            button->setIconSize(QSize(pitch - 4, pitch - 4));
            // An icon that holds no picture shows the caption instead.
            const bool text = mode != Workspace::kIconButton || icon.isNull();
            // An "&" in a caption is shown, not taken as a shortcut mark.
            button->setText(QString::fromStdString(command->getCaption()).replace(QLatin1Char('&'), QStringLiteral("&&")));
            button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly
                                       : text        ? Qt::ToolButtonTextBesideIcon
                                                     : Qt::ToolButtonIconOnly);
            // Negative grid positions are drawn at 0. At a pitch of 34, column 2 and row 1 put the
            // button at (68, 34).
            button->setGeometry(std::max<int>(0, command->getGridCol()) * pitch,
                                std::max<int>(0, command->getGridRow()) * pitch, span * pitch, pitch);
            button->show();
            // Leaves one free column past the last button, and the next line does the same for
            // rows, so there is room to drop more. A one-cell button at column 2, row 1 asks for 4
            // columns and 3 rows.
            columns = std::max(columns, std::max<int>(0, command->getGridCol()) + span + 1);
            rows = std::max(rows, std::max<int>(0, command->getGridRow()) + 2);
        }
        setWindowTitle(QString::fromStdWString(palette.title));
        // The largest of a minimum, the stored size and the grid wins: 4 columns of 34 are 136, so
        // the window is still 200 wide.
        const int width = std::max({200, palette.bounds.width, columns * pitch});
        const int height = std::max({64, palette.bounds.height, rows * pitch});
        // A position of (0, 0) stands for a palette not placed yet. New ones are staggered by id:
        // id 3 goes to (312, 232), and id 16 starts again at (240, 160).
        if (palette.bounds.x == 0 && palette.bounds.y == 0) {
            palette.bounds.x = 240 + 24 * (palette.id % 16);
            palette.bounds.y = 160 + 24 * (palette.id % 16);
        }
        // Tells moveEvent() that this move comes from the model and is not the user's.
        mPlacing = true;
        setGeometry(palette.bounds.x, palette.bounds.y, width, height);
        mPlacing = false;
        // The size used is stored, so the next rebuild starts from it and the window does not
        // shrink when buttons go.
        palette.bounds.width = width;
        palette.bounds.height = height;
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasFormat(UI::kLibraryItemMime) || event->mimeData()->hasFormat(kButtonMime))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override {
        // The model takes drop positions in screen coordinates, as MoveObject() and DropObject()
        // are also called for places outside any palette.
        const QPoint at = mapToGlobal(event->position().toPoint());
        if (event->mimeData()->hasFormat(kButtonMime)) {
            const std::string id = event->mimeData()->data(kButtonMime).toStdString();
            event->acceptProposedAction();
            // After the drag has let go of the button it carries.
            QTimer::singleShot(0, qApp, [id, at] { Model().MoveObject(id, at.x(), at.y()); });
            return;
        }
        // The item itself is fetched from the running program, not from the drag's data. If it is
        // of another kind the cast gives null and the drop is left unaccepted.
        auto* item = dynamic_cast<Content::LibraryItem*>(UI::DraggedLibraryItem());
        if (!item) return;
        event->acceptProposedAction();
        Model().DropObject(at.x(), at.y(), item);
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (mPlacing) return;
        if (CustomPalette* palette = Model().paletteById(mId)) {
            // geometry() leaves out the window frame, just as setGeometry() does in rebuild().
            // Storing pos() instead would shift the palette by the frame's size at each rebuild.
            palette->bounds.x = geometry().x();
            palette->bounds.y = geometry().y();
        }
    }
    void closeEvent(QCloseEvent* event) override {
        // Closing hides the palette, as its Window menu entry does.
        const auto& all = Model().palettes();
        // Only a visible palette is toggled; toggling a hidden one would bring it back.
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i]->id == mId && all[i]->visible) {
                QTimer::singleShot(0, qApp, [i] { Model().togglePalette(i); });
            }
        // Qt is kept from hiding the window itself; its visibility follows the model when
        // PaletteScreen rebuilds.
        event->ignore();
    }

private:
    short mId;
    bool mPlacing = false;
};

// Keeps one window for each palette in the model and passes menu choices and drops back to it. The
// model reports changes through palettesChanged(), and the windows are then matched to it in one
// go.
class PaletteScreen final : public Workspace::ICustomPaletteScreen, public UI::ILibraryItemDrop {
public:
    void palettesChanged() override {
        // Later, once: the change may come from a button's own click.
        if (mPending) return;
        // Further changes before the timer fires share this one rebuild.
        mPending = true;
        QTimer::singleShot(0, qApp, [this] { rebuild(); });
    }
    void showItemMenu(const std::string& itemId) override {
        QMenu menu;
        menu.setObjectName(QStringLiteral("CustomPal_ContextMenu"));
        QAction* run = menu.addAction(QStringLiteral("Run"));
        run->setObjectName(QStringLiteral("custom-palette-run"));
        menu.addSeparator();
        // The item commands, as their rows answer now for this button.
        std::map<QAction*, std::string> rows;
        for (const char* key : kItemMenu) {
            if (key == nullptr) {
                menu.addSeparator();
                continue;
            }
            std::wstring caption;
            // A command without a string of its own is listed under its key.
            if (!GetUIItemString_NoMnemonic(key, caption)) caption = utf8_to_w(key);
            const CommandState state = get_command_state(key, "", &brush_session());
            QAction* action = menu.addAction(QString::fromStdWString(caption));
            action->setObjectName(QString::fromLatin1(key));
            action->setEnabled(state.enabled);
            // Mode and size rows are checkable even while unchecked, so they read as choices:
            // SetTextViewMode contains "Mode" and RegularIconSize contains "IconSize". Other rows
            // become checkable only if their state is checked.
            action->setCheckable(state.checked || std::string(key).find("Mode") != std::string::npos ||
                                 std::string(key).find("IconSize") != std::string::npos);
            action->setChecked(state.checked);
            rows[action] = key;
        }
        // Gives null when the menu is dismissed, which matches neither Run nor a row, so nothing
        // is carried out.
        QAction* chosen = menu.exec(QCursor::pos());
        if (chosen == run) Model().executeCommand(itemId);
        const auto row = rows.find(chosen);
        // The parameters carry the command's key and the brush session but not the item's id; only
        // Run passes that.
        if (row != rows.end()) (void)execute_command(row->second, CMDParams(0, 0, row->second, "", row->second, &brush_session()));
    }
    void dropOnScreen(DataBinding::ILibraryItem* item, int x, int y) override {
        if (auto* libraryItem = dynamic_cast<Content::LibraryItem*>(item)) Model().DropObject(x, y, libraryItem);
    }

private:
    void rebuild() {
        // Cleared before the work, so that a change made during the rebuild schedules another one.
        mPending = false;
        // Windows still wanted are moved here one by one; whatever stays in mWindows belongs to
        // palettes that are gone.
        std::map<short, std::unique_ptr<PaletteWindow>> kept;
        for (const auto& palette : Model().palettes()) {
            auto found = mWindows.find(palette->id);
            std::unique_ptr<PaletteWindow> window;
            if (found != mWindows.end()) {
                window = std::move(found->second);
                mWindows.erase(found);
            } else {
                window = std::make_unique<PaletteWindow>(palette->id);
            }
            // Filled and placed before it is made visible, so a new window first appears with its
            // buttons and in its position.
            window->rebuild(*palette);
            window->setVisible(palette->visible);
            kept[palette->id] = std::move(window);
        }
        // Palettes that went take their windows with them.
        for (auto& [id, window] : mWindows) window.release()->deleteLater();
        mWindows = std::move(kept);
    }

    std::map<short, std::unique_ptr<PaletteWindow>> mWindows;
    bool mPending = false;
};

} // namespace

void RegisterCustomPaletteWindows() {
    // One object serves both roles, so library drops and palette changes reach the same set of
    // windows.
    PaletteScreen* const screen = &TheShellParts().held<PaletteScreen>();
    Workspace::CustomPaletteScreen::set(screen);
    UI::LibraryItemDrop::set(screen);
}

} // namespace Zantiq::Orvella::App
