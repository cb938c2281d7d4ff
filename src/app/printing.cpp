/*
 * Routes the File menu's print command to the registered print dialog and works out the geometry,
 * title and pixels of a print job. The command runs print, then printloop, which hands the current
 * document to IPrintDialog and turns its answer into 1 or 0. The layout functions depend on their
 * arguments alone: the size from CentrePrintableArea can serve as PlacePicture's frame, and the
 * value from PrinterMaxResolution as its dpi. The only state kept here between calls is the static
 * buffer of get_post_string.
 */
#include "app/printing.h"

#include "commands/command_table.h"
#include "commands/update_dispatch.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "platform/core/registered.h"
#include "resources/string_lists.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zantiq::Orvella::App {

namespace {

constexpr short kPostScriptList = 5;
constexpr short kNamesList = 1, kUntitledEntry = 6;
constexpr int kLeastPrinterDpi = 300;
constexpr short kPrintUpdateCategory = 360;

} // namespace

// The right and top margins are what the paper has left beyond the imageable bounds. On 612 x 792
// paper with bottom 36 and height 738, the top margin is 18, so 36 is used at both ends and the
// height is 720. Negative margins count as 0, and margins wider than the paper give a size of 0,
// not a negative one.
CentredArea CentrePrintableArea(const PaperGeometry& paper) {
    const float left = float(paper.left), right = float(paper.paperWidth - (paper.left + paper.width));
    const float bottom = float(paper.bottom), top = float(paper.paperHeight - (paper.bottom + paper.height));
    CentredArea area;
    area.horizontalMargin = std::max(std::max(left, right), 0.0f);
    area.verticalMargin = std::max(std::max(top, bottom), 0.0f);
    area.width = std::max(0.0, paper.paperWidth - 2.0 * area.horizontalMargin);
    area.height = std::max(0.0, paper.paperHeight - 2.0 * area.verticalMargin);
    return area;
}

PicturePlacement PlacePicture(int width, int height, double frameWidth, double frameHeight, bool fitToPage,
                              int printerDpi) {
    PicturePlacement placed;
    // An empty picture keeps the default placement; going on would divide by zero in the fit
    // ratios.
    if (width <= 0 || height <= 0) return placed;
    // The frame rounded outward to whole points.
    const double frameW = std::ceil(frameWidth - 1e-3), frameH = std::ceil(frameHeight - 1e-3);
    if (fitToPage) placed.scale = std::min(float(frameW / width), float(frameH / height));
    const double w = width * double(placed.scale), h = height * double(placed.scale);
    // Without fitting, a picture larger than the frame gets negative offsets and overhangs equally
    // on both sides: 1000 pixels in 540 points start at -230.
    const double x = (frameW - w) / 2, y = (frameH - h) / 2;
    // Rounded outward; the single-precision scale's last bits (0.18 x 3000
    // is 540.00002) do not widen it by a point.
    constexpr double kSlack = 1e-3;
    placed.destination.x = std::floor(x + kSlack);
    placed.destination.y = std::floor(y + kSlack);
    placed.destination.width = std::ceil(x + w - kSlack) - placed.destination.x;
    placed.destination.height = std::ceil(y + h - kSlack) - placed.destination.y;
    const double dpi = std::max(printerDpi, 1);
    // One axis with too many pixels is enough, and both are then sized from the destination. A
    // 3000 x 2000 picture fitted to 540 x 720 points covers 540 x 360; at 300 dpi its 10 inches of
    // pixels exceed the 7.5 inches available, so it becomes 2250 x 1500.
    if (double(width) / dpi > placed.destination.width / 72.0 || double(height) / dpi > placed.destination.height / 72.0) {
        placed.resample = true;
        placed.resampledWidth = std::max(1, int(std::ceil(placed.destination.width / 72.0 * dpi)));
        placed.resampledHeight = std::max(1, int(std::ceil(placed.destination.height / 72.0 * dpi)));
    }
    return placed;
}

int PrinterMaxResolution(const std::vector<std::pair<double, double>>& resolutions) {
    double best = kLeastPrinterDpi;
    for (const auto& [horizontal, vertical] : resolutions) best = std::max(best, std::max(horizontal, vertical));
    return int(best);
}

std::string PrintJobTitle(const Picture::canvas* document) {
    std::string name = document ? std::string(document->file_name) : std::string();
    if (name.empty()) {
        std::wstring untitled;
        if (!GetIndexString(untitled, kNamesList, kUntitledEntry) || untitled.empty()) untitled = L"Untitled";
        return TKvoStringUTF8(untitled);
    }
    // Only the last extension goes, so "a.b.tif" gives "a.b"; a name whose only dot comes first
    // stays whole, as cutting there would leave an empty title.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

std::vector<uint32_t> PrintPicture(Picture::canvas* document) {
    if (document == nullptr || document->width <= 0 || document->height <= 0) return {};
    const int width = document->width, height = document->height;
    // The factors are widened before multiplying, so a large picture's pixel count does not
    // overflow int.
    std::vector<uint32_t> pixels(std::size_t(width) * std::size_t(height));
    Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
    for (int y = 0; y < height; ++y)
        if (!layers.pb_get_composited(document, y, 0, width, pixels.data() + std::size_t(y) * width)) return {};
    // Clears the top byte of each composited word, leaving the colour bits alone.
    for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFFu;
    return pixels;
}

short page_setup(bool) { return 0; }

void print() { (void)printloop(false, false, false, false); }

short printloop(bool, bool, bool, bool) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return 0;
    return Registered<IPrintDialog>::get().run(document) ? 1 : 0;
}

void luminance_extract(unsigned int* pixels, short count) {
    if (pixels == nullptr) return;
    // The grey bytes overwrite the pixels from the front, so the words must be read in ascending
    // order. The weights add up to 100, so white gives 255 and the result fits a byte; 0x00FF8000
    // gives 15202 / 100 = 152. Bytes past the first count keep their old contents.
    auto* bytes = reinterpret_cast<unsigned char*>(pixels);
    for (int i = 0; i < count; ++i) {
        const unsigned int word = pixels[i];
        const unsigned int red = (word >> 16) & 0xFF, green = (word >> 8) & 0xFF, blue = word & 0xFF;
        // Byte i lies in word i / 4, already read.
        bytes[i] = static_cast<unsigned char>((30 * red + 59 * green + 11 * blue) / 100);
    }
}

const char* get_post_string(short index) {
    static char buffer[128];
    TKvoStringUTF8 entry;
    std::string text;
    if (GetIndexString(entry, kPostScriptList, index)) text = std::string(entry);
    if (text.size() > sizeof buffer - 1) {
        // The byte tested is the first one dropped. If it continues a character, the cut moves
        // back to that character's lead byte and drops it too: a two-byte character at 126 and 127
        // leaves 126 bytes. The copy with its terminator then fits the buffer.
        std::size_t cut = sizeof buffer - 1;
        // Never end inside a character.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

void attach_print_commands() {
    (void)attach_command("MenuFile|Page_Setup", [](const CMDParams&) { (void)page_setup(true); }, nullptr);
    (void)attach_command(
        "MenuFile|Print",
        [](const CMDParams&) {
            // With no document, neither the dialog nor the update runs; otherwise the update
            // follows even when nothing was printed, since print discards the result.
            if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
            print();
            update_void_dispatcher(kPrintUpdateCategory, false);
        },
        nullptr);
}

} // namespace Zantiq::Orvella::App
