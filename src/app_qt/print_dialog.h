// File > Print on screen: Qt's print dialog (CUPS printers, or a PDF file)
// with the program's own tab of options (fit to page, greyscale) and the
// document's colour profile, and the page drawn with QPainter.
#pragma once

#include "app/printing.h"

class QPrinter;

namespace Zantiq::Orvella::App {

// Draws the document's picture on the printer's one page as the options
// ask; false when there was nothing to draw or the page could not be begun.
bool PrintDocumentPage(Picture::canvas* document, QPrinter& printer, const PrintOptions& options);

void RegisterPrintDialog();

} // namespace Zantiq::Orvella::App
