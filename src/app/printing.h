// File > Print: the current document's composited picture on one page,
// centred on the printable area, scaled to fit when asked, reduced to the
// printer's best resolution when it has more pixels than the printer places,
// in greyscale when asked. The print dialog (with the program's fit-to-page
// and greyscale options and the document's colour profile) and the drawing
// are the window system's (app_qt registers them); page set-up is part of
// the print dialog. Also the two small routines the EPS snippets and grey
// rows use.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::App {

// Paper size and imageable bounds in points (1/72 inch), origin lower left.
struct PaperGeometry {
    double paperWidth = 0, paperHeight = 0;
    double left = 0, bottom = 0, width = 0, height = 0;
};

// The printable area centred on the paper: the larger of the left and right
// margins on both sides, the larger of top and bottom above and below.
struct CentredArea {
    float horizontalMargin = 0, verticalMargin = 0;
    double width = 0, height = 0;
};
CentredArea CentrePrintableArea(const PaperGeometry& paper);

struct PointRect {
    double x = 0, y = 0, width = 0, height = 0;
};

// Where a picture of width x height pixels goes in a frame of frameWidth x
// frameHeight points: scale 1 (a pixel a point) or, to fit, the smaller of
// the two ratios; centred and rounded outward to whole points. When the
// printer (dpi) places fewer pixels there than the picture has, the picture
// is resampled to what it places.
struct PicturePlacement {
    float scale = 1;
    PointRect destination;
    bool resample = false;
    int resampledWidth = 0, resampledHeight = 0;
};
PicturePlacement PlacePicture(int width, int height, double frameWidth, double frameHeight, bool fitToPage,
                              int printerDpi);

// The printer's best resolution: the larger value of each listed resolution,
// the largest of them, at least 300 (300 with none listed).
int PrinterMaxResolution(const std::vector<std::pair<double, double>>& resolutions);

// The job's title: the document's file name without its extension, or the
// string table's name of an untitled document.
std::string PrintJobTitle(const Picture::canvas* document);

// The picture printed: the document's composited pixels, 0x00RRGGBB words,
// rows top to bottom; empty when it cannot be read.
std::vector<uint32_t> PrintPicture(Picture::canvas* document);

// What the print dialog's options start as for every print command.
struct PrintOptions {
    bool fitToPage = true;
    bool grayscale = false;
};

// The window system's print dialog and job. Default (headless): no dialog,
// nothing printed.
class IPrintDialog {
public:
    virtual ~IPrintDialog() = default;
    // Shows the dialog for the document and prints it; true when printed.
    virtual bool run(Picture::canvas*) { return false; }
};

// Page set-up has no dialog of its own (0).
short page_setup(bool);
// Shows the print dialog for the current document.
void print();
// The same; the flags are accepted and ignored; 1 when printed, 0 otherwise.
short printloop(bool, bool, bool, bool);

// Replaces `count` pixels (red in bits 16-23, green 8-15, blue 0-7) by their
// luminance bytes, (30 R + 59 G + 11 B) / 100, at the buffer's start.
void luminance_extract(unsigned int* pixels, short count);
// Entry `index` of the PostScript snippets' string list as narrow text in a
// buffer the next call overwrites; an entry longer than 127 bytes is cut at
// the last whole character that fits; "" for a missing entry.
const char* get_post_string(short index);

void attach_print_commands();

} // namespace Zantiq::Orvella::App
