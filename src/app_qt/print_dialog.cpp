/*
 * Asks the user how to print a picture and draws it on the chosen printer. The dialog's run()
 * keeps the printer and the options on its own stack, and the extra tab writes each tick straight
 * into those options. Once the dialog is accepted, both go to PrintDocumentPage(), which fetches
 * the pixels, evens out the margins, places the picture and paints it. The order matters: the
 * paper and resolution chosen in the dialog are what the placement is computed from.
 */
#include "app_qt/print_dialog.h"
#include "app/shell_parts.h"

#include "app/framework_dialogs.h"
#include "picture/canvas.h"
#include "picture/color_engine.h"
#include "platform/core/registered.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorSpace>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

namespace Zantiq::Orvella::App {

namespace {

QString PanelText(const char* key) {
    return QString::fromStdWString(TableText(std::string("Print Accessory Panel|") + key));
}

// Empty when there is no document, no colour management data or no current profile; the tab then
// shows a blank name.
QString ProfileName(const Picture::canvas* document) {
    if (document == nullptr || document->cm_document == nullptr) return {};
    const Picture::ICMProfile* profile = document->cm_document->getCurrentProfile();
    return profile ? QString::fromStdWString(profile->name()) : QString();
}

// The printer's listed resolutions (none for a PDF file).
int PrinterDpi(const QPrinter& printer) {
    std::vector<std::pair<double, double>> listed;
    // Each resolution is listed as an equal pair, so 600 becomes (600, 600). Output to a file
    // leaves the list empty.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        for (int dpi : QPrinterInfo(printer).supportedResolutions()) listed.emplace_back(dpi, dpi);
    return PrinterMaxResolution(listed);
}

// The program's tab in the print dialog: the profile's name and the two
// options, starting as fit to page on and greyscale off.
class PrintAccessory : public QWidget {
public:
    PrintAccessory(const Picture::canvas* document, PrintOptions& options) {
        setObjectName(QStringLiteral("Print Accessory Panel"));
        setWindowTitle(PanelText("Title"));
        auto* form = new QFormLayout(this);
        auto* profile = new QLabel(ProfileName(document), this);
        profile->setObjectName(QStringLiteral("documentColorProfile"));
        form->addRow(PanelText("DocumentColorProfile"), profile);
        auto* fit = new QCheckBox(PanelText("FitToPage"), this);
        fit->setObjectName(QStringLiteral("fitToPage"));
        fit->setChecked(options.fitToPage);
        // The options are held by reference, so they must outlive this widget.
        connect(fit, &QCheckBox::toggled, this, [&options](bool on) { options.fitToPage = on; });
        form->addRow(fit);
        auto* gray = new QCheckBox(PanelText("PrintGrayscale"), this);
        gray->setObjectName(QStringLiteral("printGrayscale"));
        gray->setChecked(options.grayscale);
        connect(gray, &QCheckBox::toggled, this, [&options](bool on) { options.grayscale = on; });
        form->addRow(gray);
    }
};

class OnScreenPrintDialog : public IPrintDialog {
public:
    bool run(Picture::canvas* document) override {
        if (document == nullptr) return false;
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QString::fromStdString(PrintJobTitle(document)));
        // Declared before the dialog and therefore destroyed after it, which keeps the tab's
        // reference valid.
        PrintOptions options;
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("Print"));
        dialog.setOptionTabs({new PrintAccessory(document, options)});
        if (dialog.exec() != QDialog::Accepted) return false;
        return PrintDocumentPage(document, printer, options);
    }
};

} // namespace

bool PrintDocumentPage(Picture::canvas* document, QPrinter& printer, const PrintOptions& options) {
    std::vector<uint32_t> pixels = PrintPicture(document);
    if (pixels.empty()) return false;
    const int width = document->width, height = document->height;

    // The printable area centred on the paper: equal margins left and right,
    // top and bottom, each the larger of the two.
    const QPageLayout layout = printer.pageLayout();
    // Both rectangles are in points from the paper's top left corner. The bottom margin has to be
    // derived: paper 842 high with a paint area ending at 824 leaves 18.
    const QRectF paper = layout.fullRect(QPageLayout::Point), paint = layout.paintRect(QPageLayout::Point);
    PaperGeometry geometry;
    geometry.paperWidth = paper.width();
    geometry.paperHeight = paper.height();
    geometry.left = paint.left();
    geometry.width = paint.width();
    geometry.bottom = paper.height() - paint.bottom();
    geometry.height = paint.height();
    const CentredArea area = CentrePrintableArea(geometry);
    printer.setPageMargins(QMarginsF(area.horizontalMargin, area.verticalMargin, area.horizontalMargin,
                                     area.verticalMargin),
                           QPageLayout::Point);

    const PicturePlacement placed =
        PlacePicture(width, height, area.width, area.height, options.fitToPage, PrinterDpi(printer));
    // The image borrows the memory of pixels without copying it, so the vector has to stay alive
    // and unchanged until the drawing is done. A row takes four bytes a pixel.
    QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4, QImage::Format_RGB32);
    if (document->cm_document != nullptr)
        if (const Picture::ICMProfile* profile = document->cm_document->getCurrentProfile()) {
            // The first call, without a buffer, yields the profile's size and the second fills the
            // buffer. The profile is attached only if both calls agree on a size above zero.
            QByteArray icc(qsizetype(profile->dumpToBuffer(nullptr, 0)), '\0');
            if (!icc.isEmpty() && profile->dumpToBuffer(reinterpret_cast<uint8_t*>(icc.data()), size_t(icc.size())) ==
                                      size_t(icc.size()))
                image.setColorSpace(QColorSpace::fromIccProfile(icc));
        }
    if (placed.resample)
        image = image.scaled(placed.resampledWidth, placed.resampledHeight, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    if (options.grayscale) image = image.convertToFormat(QImage::Format_Grayscale8);

    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Points to the printer's pixels.
    const double toDevice = printer.resolution() / 72.0;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRectF target(placed.destination.x * toDevice, placed.destination.y * toDevice,
                        placed.destination.width * toDevice, placed.destination.height * toDevice);
    painter.drawImage(target, image);
    // Ending the painter finishes the page, and its result is the result of the whole call.
    return painter.end();
}

void RegisterPrintDialog() {
    Registered<IPrintDialog>::set(&TheShellParts().held<OnScreenPrintDialog>());
}

} // namespace Zantiq::Orvella::App
