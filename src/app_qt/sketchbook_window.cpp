#include "app_qt/sketchbook_window.h"

#include "app/missing_services.h"
#include "sketchbook/brush_drawer.h"
#include "sketchbook/sketchbook.h"
#include "ui/user_experience.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Zantiq::Orvella::App {
namespace {

using Zezezuzi::Sketchbook;

QWidget* sketchbookDialogParent() { return QApplication::activeWindow(); }

QMainWindow* sketchbookMainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(w)) return main;
    return nullptr;
}

// The page size and resolution rows the New Page and New Sketch Pad dialogs share.
struct PageFormatRows {
    QSpinBox* width = new QSpinBox;
    QSpinBox* height = new QSpinBox;
    QDoubleSpinBox* resolution = new QDoubleSpinBox;
    void add(QFormLayout* form, const Zezezuzi::SketchbookPersistentData& f) {
        for (QSpinBox* box : {width, height}) box->setRange(1, Zezezuzi::kMostPageSide);
        width->setValue(f.width);
        height->setValue(f.height);
        resolution->setRange(1, 10000);
        resolution->setDecimals(2);
        resolution->setValue(f.resolution > 0 ? f.resolution : 72);
        form->addRow(QStringLiteral("Width (pixels)"), width);
        form->addRow(QStringLiteral("Height (pixels)"), height);
        form->addRow(QStringLiteral("Resolution (pixels per inch)"), resolution);
    }
    void read(Zezezuzi::SketchbookPersistentData& f) const {
        f.width = int16_t(width->value());
        f.height = int16_t(height->value());
        f.resolution = resolution->value();
    }
};

bool runFormDialog(QDialog& dialog, QFormLayout* form) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* column = new QVBoxLayout(&dialog);
    column->addLayout(form);
    column->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted;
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
        mPages->setViewMode(QListView::IconMode);
        mPages->setIconSize(QSize(96, 96));
        mPages->setResizeMode(QListView::Adjust);
        mPages->setMovement(QListView::Static);
        QObject::connect(mPages, &QListWidget::itemClicked, mPages, [this](QListWidgetItem* item) {
            if (mFilling) return;
            (void)Sketchbook::getInstance().openPageAt(size_t(mPages->row(item)));
        });
        column->addWidget(mTitle);
        column->addWidget(mPages, 1);
        mDrawer = new QWidget;
        mDrawer->setObjectName(QStringLiteral("SketchPadBrushDrawer"));
        auto* grid = new QGridLayout(mDrawer);
        for (int i = 0; i <= 10; ++i) {
            auto* button = new QPushButton(QString::fromLatin1(Zezezuzi::SketchPadBrushKey(i)));
            QObject::connect(button, &QPushButton::clicked, button, [i] { (void)Zezezuzi::SetSketchPadBrush(i); });
            grid->addWidget(button, i / 4, i % 4);
        }
        int column2 = 0;
        for (const char* size : {"1", "3", "6", "12", "25", "50"}) {
            auto* button = new QPushButton(QString::fromLatin1(size) + QStringLiteral(" px"));
            const std::wstring text = QString::fromLatin1(size).toStdWString();
            QObject::connect(button, &QPushButton::clicked, button, [text] { Zezezuzi::ClickBrushSizeButton(text); });
            grid->addWidget(button, 3, column2++);
        }
        column2 = 0;
        for (const char* opacity : {"10", "25", "50", "75", "100"}) {
            auto* button = new QPushButton(QString::fromLatin1(opacity) + QStringLiteral(" %"));
            const std::wstring text = QString::fromLatin1(opacity).toStdWString();
            QObject::connect(button, &QPushButton::clicked, button,
                             [text] { Zezezuzi::ClickBrushOpacityButton(text); });
            grid->addWidget(button, 4, column2++);
        }
        column->addWidget(mDrawer);
        setWidget(body);
    }

    void refresh() {
        Sketchbook& book = Sketchbook::getInstance();
        mDrawer->setVisible(Zezezuzi::BrushDrawerOpen());
        mTitle->setText(book.isOpen() ? QString::fromStdString(book.getSketchbookFileName())
                                      : QStringLiteral("No sketchbook open"));
        mFilling = true;
        mPages->clear();
        for (size_t i = 0; i < book.pages.size(); ++i) {
            Zezezuzi::PagePreview preview;
            QIcon icon;
            if (book.readPreview(book.pages[i], preview)) {
                const QImage image(preview.rgba.data(), int(preview.width), int(preview.height),
                                   int(preview.width) * 4, QImage::Format_RGBA8888);
                icon = QIcon(QPixmap::fromImage(image.copy()));
            }
            auto* item = new QListWidgetItem(icon, QString::number(qulonglong(i + 1)), mPages);
            if (book.pages[i] == book.currentPage) item->setSelected(true);
        }
        mFilling = false;
    }

private:
    QLabel* mTitle = nullptr;
    QListWidget* mPages = nullptr;
    QWidget* mDrawer = nullptr;
    bool mFilling = false;
};

class OnScreenSketchbookHost : public Zezezuzi::ISketchbookHost {
public:
    void tell(const std::string& key, const std::string& text) override {
        if (UI::IsUnattended() || sketchbookMainWindow() == nullptr) {
            Missing<IShellReporter>().report(key + ": " + text);
            return;
        }
        QMessageBox::warning(sketchbookDialogParent(), QString::fromStdString(key), QString::fromStdString(text));
    }
    bool confirmRemovePage() override {
        if (UI::IsUnattended()) return false;
        return QMessageBox::question(sketchbookDialogParent(), QStringLiteral("Remove Page"),
                                     QStringLiteral("Remove the current page? A copy goes to the Trash."),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }
    bool askNewPage(Zezezuzi::SketchbookPersistentData& format) override {
        if (UI::IsUnattended()) return true;
        QDialog dialog(sketchbookDialogParent());
        dialog.setWindowTitle(QStringLiteral("New Page"));
        auto* form = new QFormLayout;
        PageFormatRows rows;
        rows.add(form, format);
        if (!runFormDialog(dialog, form)) return false;
        rows.read(format);
        return true;
    }
    bool askNewBook(Zezezuzi::NewBookChoice& choice) override {
        if (UI::IsUnattended()) return false;
        QDialog dialog(sketchbookDialogParent());
        dialog.setWindowTitle(QStringLiteral("New Sketch Pad"));
        auto* form = new QFormLayout;
        auto* name = new QLineEdit(QString::fromStdString(choice.name));
        auto* folder = new QLineEdit(QString::fromStdString(choice.folder));
        auto* browse = new QPushButton(QStringLiteral("Choose..."));
        QObject::connect(browse, &QPushButton::clicked, &dialog, [&dialog, folder] {
            const QString chosen = QFileDialog::getExistingDirectory(&dialog, QStringLiteral("Save Location"),
                                                                     folder->text());
            if (!chosen.isEmpty()) folder->setText(chosen + QStringLiteral("/"));
        });
        auto* place = new QHBoxLayout;
        place->addWidget(folder, 1);
        place->addWidget(browse);
        form->addRow(QStringLiteral("Name"), name);
        form->addRow(QStringLiteral("Save location"), place);
        PageFormatRows rows;
        rows.add(form, choice.format);
        if (!runFormDialog(dialog, form)) return false;
        choice.name = name->text().toStdString();
        choice.folder = folder->text().toStdString();
        rows.read(choice.format);
        return true;
    }
    std::string chooseBookToOpen(const std::string& folder) override {
        if (UI::IsUnattended()) return {};
        return QFileDialog::getOpenFileName(sketchbookDialogParent(), QStringLiteral("Open Sketchbook"),
                                            QString::fromStdString(folder), QStringLiteral("Sketchbooks (*.sketchpad)"))
            .toStdString();
    }
    std::string chooseBookToSave(const std::string& suggested) override {
        if (UI::IsUnattended()) return {};
        QString start = QString::fromStdString(suggested);
        if (Sketchbook::getInstance().isOpen())
            start = QFileInfo(QString::fromStdString(Sketchbook::getInstance().getBookURL())).path() +
                    QStringLiteral("/") + start;
        return QFileDialog::getSaveFileName(sketchbookDialogParent(), QStringLiteral("Save Sketchbook As"), start,
                                            QStringLiteral("Sketchbooks (*.sketchpad)"))
            .toStdString();
    }
    std::string chooseImageToImport() override {
        if (UI::IsUnattended()) return {};
        return QFileDialog::getOpenFileName(sketchbookDialogParent(), QStringLiteral("Import Page"), QString(),
                                            QStringLiteral("Pictures (*.png *.jpg *.jpeg *.tif *.tiff *.bmp *.gif "
                                                           "*.psd *.pcx *.tga *.rif)"))
            .toStdString();
    }
    std::string chooseExportPath(const std::string& suggested) override {
        if (UI::IsUnattended()) return {};
        return QFileDialog::getSaveFileName(sketchbookDialogParent(), QStringLiteral("Export Page"),
                                            QString::fromStdString(suggested),
                                            QStringLiteral("PNG (*.png);;JPEG (*.jpg *.jpeg);;TIFF (*.tif *.tiff);;"
                                                           "BMP (*.bmp);;Orvella document (*.rif)"))
            .toStdString();
    }
    bool activeScreen(int& width, int& height, double& dpi) override {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (screen == nullptr) return false;
        width = screen->geometry().width();
        height = screen->geometry().height();
        dpi = screen->logicalDotsPerInch();
        return true;
    }
    void pagesChanged() override { refreshPanel(); }
    void drawerChanged() override { refreshPanel(); }

private:
    void refreshPanel() {
        QMainWindow* main = sketchbookMainWindow();
        if (main == nullptr) return;
        if (!mPanel) {
            if (!Sketchbook::getInstance().isOpen() && !Zezezuzi::BrushDrawerOpen()) return;
            mPanel = new SketchbookPanel;
            main->addDockWidget(Qt::RightDockWidgetArea, mPanel);
        }
        mPanel->show();
        mPanel->refresh();
    }
    QPointer<SketchbookPanel> mPanel;
};

} // namespace

void RegisterSketchbookWindow() {
    static OnScreenSketchbookHost host;
    Zezezuzi::SketchbookHost::set(&host);
}

} // namespace Zantiq::Orvella::App
