/*
 * Shows the sketchbook in a dock panel and answers the book's requests for dialogs, screen data
 * and notices. The host object creates the panel when there is first something to show and
 * refreshes it whenever the pages or the drawer change. Clicks travel the other way: the panel
 * sends a page name, brush, size or opacity to a named responder, or a new page order to a data
 * source, and does not alter the book itself. A separate follower passes on picture changes, which
 * update only the open page's icon. In unattended runs the questions are answered without opening
 * a dialog.
 */
#include "app_qt/sketchbook_window.h"
#include "app/chosen_brush_door.h"
#include "app/shell_parts.h"

#include "app/missing_services.h"
#include "commands/command_table.h"
#include "databinding/button_arguments.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "palettes/thumbnails.h"
#include "picture/canvas.h"
#include "sketchbook/brush_drawer.h"
#include "sketchbook/sketchbook.h"
#include "ui/image_buffers.h"
#include "ui/user_experience.h"
#include "utility/file_type_table.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace Zantiq::Orvella::App {
namespace {

using Sketchbook::Sketchbook;

// Null when no window of the program is active; the dialogs then open without a parent.
QWidget* sketchbookDialogParent() { return QApplication::activeWindow(); }

// A page's stored preview as an icon; none when it has no preview.
QIcon PagePreviewIcon(Sketchbook& book, const std::string& page) {
    Orvella::Sketchbook::PagePreview preview;
    if (!book.readPreview(page, preview)) return {};
    // The image only borrows the preview's bytes, four to a pixel, so 96 pixels make a row of 384
    // bytes. The copy below gives the icon pixels of its own before the local preview goes away.
    const QImage image(preview.rgba.data(), int(preview.width), int(preview.height), int(preview.width) * 4,
                       QImage::Format_RGBA8888);
    return QIcon(QPixmap::fromImage(image.copy()));
}

// The side of a page's icon in the page list.
constexpr short kPageIconSide = 96;

// The open page as it is now: its document's composite, which is newer than
// the stored preview while the page is painted.
QIcon OpenPageIcon(Picture::canvas* document) {
    // A document without thumbnails gives an empty icon, as does a thumbnail that comes back as a
    // null image.
    if (document == nullptr || document->thumbnails == nullptr) return {};
    const QImage image = UI::ImageOf(document->thumbnails->Get(document, kPageIconSide));
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// Takes the first main window among the top-level widgets, or null when there is none. Callers
// treat null as having nowhere to put the panel or a message.
QMainWindow* sketchbookMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w)) return main;
    return nullptr;
}

// The Sketchbook panel: the book's pages as previews (a click opens the
// page) and, while the drawer is open, the sketch-pad brushes, sizes and
// opacities.
class SketchbookPanel : public QDockWidget {
public:
    SketchbookPanel() : QDockWidget(QStringLiteral("Sketchbook")) {
        setObjectName(QStringLiteral("SketchbookPages"));
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        mTitle = new QLabel;
        mPages = new QListWidget;
        mPages->setObjectName(QStringLiteral("SketchbookPageList"));
        // Rows that wrap, so that a drag moves a page to another place in
        // the order.
        mPages->setViewMode(QListView::ListMode);
        mPages->setFlow(QListView::LeftToRight);
        mPages->setWrapping(true);
        mPages->setIconSize(QSize(kPageIconSide, kPageIconSide));
        mPages->setResizeMode(QListView::Adjust);
        mPages->setDragDropMode(QAbstractItemView::InternalMove);
        mPages->setDefaultDropAction(Qt::MoveAction);
        // A click sends the page's name to the page-turning responder.
        QObject::connect(mPages, &QListWidget::itemClicked, mPages, [this](QListWidgetItem* item) {
            // Nothing is sent while refresh() is rebuilding the list.
            if (mFilling) return;
            (void)DataBinding::ClickNamedResponder("onSketchbookNavigatePage",
                                                 item->data(Qt::UserRole).toString().toStdWString());
        });
        // Pages dragged into another order: the page list source takes the
        // order, and the book follows it.
        QObject::connect(mPages->model(), &QAbstractItemModel::rowsMoved, mPages, [this] {
            if (mFilling) return;
            // The order is read back from the names stored in the items, not from their captions,
            // which still show the old numbers. Dragging the third of a, b, c to the front gives
            // c, a, b.
            std::vector<std::string> order;
            for (int i = 0; i < mPages->count(); ++i)
                order.push_back(mPages->item(i)->data(Qt::UserRole).toString().toStdString());
            // Setting the order can lead to refresh(), which deletes every item, and the list is
            // still in the middle of its move here. The zero timer waits until control is back in
            // the event loop. The order is captured by value because the local vector is gone by
            // then.
            QTimer::singleShot(0, mPages, [order] {
                Orvella::Sketchbook::SketchbookThumbnailsSource().setValue(Orvella::Sketchbook::PageOrderText(order), nullptr);
            });
        });
        column->addWidget(mTitle);
        column->addWidget(mPages, 1);
        // The drawer's buttons: open, the brush tool's own and close; the
        // rule shows one of them.
        auto* handles = new QHBoxLayout;
        // The first text of each pair is both the data source's name and the button's object name.
        // These are string literals, so mHandles can keep the bare pointers.
        const std::pair<const char*, const char*> kinds[] = {{"drawer-open-button-visible", "Open Brush Drawer"},
                                                             {"drawer-active-button-visible", "Brushes"},
                                                             {"drawer-close-button-visible", "Close Brush Drawer"}};
        for (const auto& [source, text] : kinds) {
            auto* button = new QPushButton(QString::fromLatin1(text));
            button->setObjectName(QString::fromLatin1(source));
            // All three buttons run the same toggle command; whether it opens or closes the drawer
            // depends on the drawer's state, not on the button.
            QObject::connect(button, &QPushButton::clicked, button, [] {
                execute_command("MenuWindow|Toggle_Brush_Drawer",
                                CMDParams(0, 0, "MenuWindow|Toggle_Brush_Drawer", "", "MenuWindow|Toggle_Brush_Drawer",
                                          &brush_session()));
            });
            handles->addWidget(button);
            mHandles.push_back({source, button});
        }
        column->addLayout(handles);
        mDrawer = new QWidget;
        mDrawer->setObjectName(QStringLiteral("SketchPadBrushDrawer"));
        auto* grid = new QGridLayout(mDrawer);
        // Three buttons a row, as wide as the panel is: opening the drawer
        // never widens the panel (nor moves the canvas).
        constexpr int kDrawerColumns = 3;
        // Fills the grid from the given row and returns the first free row after it, rounding a
        // part-filled row up. Eleven brushes from row 0 take (11 + 2) / 3 = 4 rows, so the sizes
        // start at row 4; six sizes take two rows, so the opacities start at row 6.
        auto addRow = [grid](int row, const char* responder, const std::vector<QString>& texts, const QString& unit) {
            int place = 0;
            for (const QString& text : texts) {
                auto* button = new QPushButton(text + unit);
                // An ignored width hint lets the grid squeeze the buttons to the panel's width,
                // however long their text is.
                button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                // The responder gets the bare text without the unit: the button reading "12 px"
                // sends "12". The text is copied into the handler because the list it comes from
                // is temporary.
                QObject::connect(button, &QPushButton::clicked, button, [responder, text] {
                    (void)DataBinding::ClickNamedResponder(responder, text.toStdWString());
                });
                // Row and column come from the running place: the eighth button has place 7 and
                // lands two rows down, in the middle column.
                grid->addWidget(button, row + place / kDrawerColumns, place % kDrawerColumns);
                ++place;
            }
            return row + (place + kDrawerColumns - 1) / kDrawerColumns;
        };
        std::vector<QString> brushes;
        // The keys run from 0 to 10 inclusive, eleven brushes in all.
        for (int i = 0; i <= 10; ++i) brushes.push_back(QString::fromLatin1(Orvella::Sketchbook::SketchPadBrushKey(i)));
        int next = addRow(0, "brush-selector-click", brushes, QString());
        next = addRow(next, "brush-size-selector-click", {"1", "3", "6", "12", "25", "50"}, QStringLiteral(" px"));
        (void)addRow(next, "brush-opacity-selector-click", {"10", "25", "50", "75", "100"}, QStringLiteral(" %"));
        column->addWidget(mDrawer);
        setWidget(body);
        Orvella::Sketchbook::InitDrawerButtons();
        // A source that is not registered is passed over, and its button then changes only when
        // refresh() runs.
        for (const auto& handle : mHandles)
            if (auto* source = DataBinding::DataSourceRegistry::instance()->find(std::string(handle.first), false))
                source->registerForChangeNotifications(&mButtonsFollower, false);
    }

    // Rebuilds the whole panel from the book's present state. Item pointers from before the call
    // are invalid afterwards, since the list is cleared.
    void refresh() {
        Sketchbook& book = Sketchbook::getInstance();
        mDrawer->setVisible(Orvella::Sketchbook::BrushDrawerOpen());
        showDrawerHandles();
        mTitle->setText(book.isOpen() ? QString::fromStdString(book.getSketchbookFileName())
                                      : QStringLiteral("No sketchbook open"));
        // Raised around the clearing and filling, so that the list's handlers do not take these
        // changes for the user's.
        mFilling = true;
        mPages->clear();
        for (size_t i = 0; i < book.pages.size(); ++i) {
            // The live picture is used only if this is the current page and its canvas is loaded;
            // otherwise the icon comes from the stored preview.
            const bool open = book.pages[i] == book.currentPage && book.currentCanvas != nullptr;
            auto* item = new QListWidgetItem(open ? OpenPageIcon(book.currentCanvas) : PagePreviewIcon(book, book.pages[i]),
                                             QString::number(qulonglong(i + 1)), mPages);
            // The caption is just the place counted from 1, so it changes with the order. The name
            // kept here identifies the page to the click, drag and icon handlers.
            item->setData(Qt::UserRole, QString::fromStdString(book.pages[i]));
            if (book.pages[i] == book.currentPage) item->setSelected(true);
        }
        mFilling = false;
    }

    // The open page's icon follows its document: the thumbnails' refresh
    // pass tells the panel after a stroke, an effect or an undo.
    void showOpenPage() {
        Sketchbook& book = Sketchbook::getInstance();
        if (book.currentCanvas == nullptr) return;
        for (int row = 0; row < mPages->count(); ++row) {
            QListWidgetItem* item = mPages->item(row);
            if (item->data(Qt::UserRole).toString().toStdString() == book.currentPage)
                item->setIcon(OpenPageIcon(book.currentCanvas));
        }
    }

    void showDrawerHandles() {
        // Asks for the visibility of each button by its source name, so the rule itself stays
        // outside the panel.
        for (const auto& [source, button] : mHandles) button->setVisible(Orvella::Sketchbook::DrawerButtonVisible(source));
    }

private:
    // Follows the three button-visibility sources.
    class ButtonsFollower : public DataBinding::IDataListener {
    public:
        explicit ButtonsFollower(SketchbookPanel* panel) : mPanel(panel) {}
        void onSourceChanged(const DataBinding::IDataSource*) override { mPanel->showDrawerHandles(); }

    private:
        SketchbookPanel* mPanel;
    };

    // These widgets belong to Qt's parent tree under the panel's body, so the pointers are not
    // deleted here.
    QLabel* mTitle = nullptr;
    QListWidget* mPages = nullptr;
    QWidget* mDrawer = nullptr;
    std::vector<std::pair<const char*, QPushButton*>> mHandles;
    // Only stores the panel's address, which is why it may be set up before the constructor's body
    // has made the buttons.
    ButtonsFollower mButtonsFollower{this};
    // True while refresh() fills the list; the click and move handlers return at once when they
    // see it.
    bool mFilling = false;
};

// The Image Browser: the book's pages, large; a double click opens one.
void ShowSketchbookImageBrowser(const std::vector<std::string>& pages) {
    Sketchbook& book = Sketchbook::getInstance();
    QDialog dialog(sketchbookDialogParent());
    dialog.setObjectName(QStringLiteral("SketchbookImageBrowser"));
    dialog.setWindowTitle(QStringLiteral("Image Browser - ") + QString::fromStdString(book.getSketchbookFileName()));
    auto* list = new QListWidget;
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(256, 256));
    list->setResizeMode(QListView::Adjust);
    // Static items cannot be dragged; the order of pages is changed in the panel only.
    list->setMovement(QListView::Static);
    for (const std::string& name : pages) {
        auto* item = new QListWidgetItem(PagePreviewIcon(book, name),
                                         QString::fromStdString(book.getReadableString(name)), list);
        item->setData(Qt::UserRole, QString::fromStdString(name));
    }
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&dialog](QListWidgetItem* item) {
        // Accepting first hides the browser before the page is turned. The item can still be read
        // on the next line, because the dialog and its list live until exec() has returned.
        dialog.accept();
        (void)DataBinding::ClickNamedResponder("onSketchbookNavigatePage",
                                             item->data(Qt::UserRole).toString().toStdWString());
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(list, 1);
    column->addWidget(buttons);
    dialog.resize(900, 640);
    (void)dialog.exec();
}

class OnScreenSketchbookHost : public Orvella::Sketchbook::ISketchbookHost {
public:
    void tell(const std::string& key, const std::string& text) override {
        // A message box would wait for an answer nobody can give in an unattended run, so the text
        // goes to the reporter as one line, such as "key: text". The same happens before a main
        // window exists.
        if (UI::IsUnattended() || sketchbookMainWindow() == nullptr) {
            Registered<IShellReporter>::get().report(key + ": " + text);
            return;
        }
        QMessageBox::warning(sketchbookDialogParent(), QString::fromStdString(key), QString::fromStdString(text));
    }
    bool confirmRemovePage() override {
        // Unattended runs refuse, so no page is removed without a person agreeing. In the dialog
        // No is the default button, so pressing Enter by habit keeps the page as well.
        if (UI::IsUnattended()) return false;
        return QMessageBox::question(sketchbookDialogParent(), QStringLiteral("Remove Page"),
                                     QStringLiteral("Remove the current page? A copy goes to the Trash."),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }
    // An empty result means no choice. Cancelling the dialog and running unattended look the same
    // to the caller, here and in the file choosers below.
    std::string chooseFolder(const std::string& folder) override {
        if (UI::IsUnattended()) return {};
        return QFileDialog::getExistingDirectory(sketchbookDialogParent(), QStringLiteral("Select the Sketchbook's Folder"),
                                                 QString::fromStdString(folder))
            .toStdString();
    }
    std::string chooseBookToOpen(const std::string& folder) override {
        if (UI::IsUnattended()) return {};
        return QFileDialog::getOpenFileName(sketchbookDialogParent(), QStringLiteral("Open Sketchbook"),
                                            QString::fromStdString(folder), QStringLiteral("Sketchbooks (*.sketchpad)"))
            .toStdString();
    }
    std::string chooseBookToSave(const std::string& folder, const std::string& suggested) override {
        if (UI::IsUnattended()) return {};
        // The two parts are joined without adding a separator, so the folder has to end in one:
        // "Books/" and "Trip" give "Books/Trip".
        const QString start = QString::fromStdString(folder) + QString::fromStdString(suggested);
        return QFileDialog::getSaveFileName(sketchbookDialogParent(), QStringLiteral("Save Sketchbook As"), start,
                                            QStringLiteral("Sketchbooks (*.sketchpad);;PDF (*.pdf)"))
            .toStdString();
    }
    std::string chooseImageToImport() override {
        if (UI::IsUnattended()) return {};
        return QFileDialog::getOpenFileName(sketchbookDialogParent(), QStringLiteral("Import Page"), QString(),
                                            QString::fromStdString(Utility::BookImportFilter()))
            .toStdString();
    }
    std::string chooseExportPath(const std::string& suggested) override {
        if (UI::IsUnattended()) return {};
        return QFileDialog::getSaveFileName(sketchbookDialogParent(), QStringLiteral("Export Page"),
                                            QString::fromStdString(suggested),
                                            QString::fromStdString(Utility::BookExportFilters()))
            .toStdString();
    }
    // Measures the primary screen, whichever screen the program's window is on. On false the three
    // outputs are left as the caller set them.
    bool activeScreen(int& width, int& height, double& dpi) override {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return false;
        width = screen->geometry().width();
        height = screen->geometry().height();
        dpi = screen->logicalDotsPerInch();
        return true;
    }
    // Turned off in unattended runs because the browser is modal and would wait for a user.
    bool hasImageBrowser() override { return !UI::IsUnattended(); }
    void showImageBrowser(const std::string&, const std::vector<std::string>& pages) override {
        ShowSketchbookImageBrowser(pages);
    }
    // Page and drawer notices both rebuild the full panel, as refresh() covers the pages and the
    // drawer alike.
    void pagesChanged() override { refreshPanel(); }
    void drawerChanged() override { refreshPanel(); }
    // The front document's picture changed: the open page shows it.
    void documentPictureChanged(Picture::canvas* document) {
        if (mPanel && document != nullptr && document == Sketchbook::getInstance().currentCanvas) mPanel->showOpenPage();
    }

private:
    void refreshPanel() {
        QMainWindow* main = sketchbookMainWindow();
        if (main == nullptr) return;
        if (!mPanel) {
            // The panel is first made only when a book or the drawer is open, so someone who uses
            // neither never sees it. Once made, it stays even if both are closed.
            if (!Sketchbook::getInstance().isOpen() && !Orvella::Sketchbook::BrushDrawerOpen()) return;
            mPanel = new SketchbookPanel;
            // The main window takes ownership of the panel from here on.
            main->addDockWidget(Qt::RightDockWidgetArea, mPanel);
        }
        // Runs on every notice, so a panel the user has closed comes back with the next change of
        // pages or drawer.
        mPanel->show();
        mPanel->refresh();
    }
    // A guarded pointer, since Qt deletes the panel together with the main window; it then reads
    // as null instead of pointing to a dead widget.
    QPointer<SketchbookPanel> mPanel;
};

// Hands the thumbnails' notice of a changed document picture to the panel.
class OpenPageFollower final : public Palettes::IDocumentPictureFollower {
public:
    void documentPictureChanged(Picture::canvas* document) override {
        // The pointer to the panel is held in the host, so the notice has to reach the same host
        // object that is registered below.
        TheShellParts().held<OnScreenSketchbookHost>().documentPictureChanged(document);
    }
};

} // namespace

// Installs the host for the book's requests and the follower for picture changes. Without the
// second, the open page's icon would change only when the pages or the drawer do.
void RegisterSketchbookWindow() {
    Orvella::Sketchbook::SketchbookHost::set(&TheShellParts().held<OnScreenSketchbookHost>());
    Palettes::DocumentPictureFollower::set(&TheShellParts().held<OpenPageFollower>());
}

} // namespace Zantiq::Orvella::App
