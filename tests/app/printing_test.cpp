// Printing's arithmetic: the printable area centred on the paper, where the
// picture goes and when it is resampled, the printer's best resolution, the
// job's title, the luminance rows and the snippet buffer.
#include "app/printing.h"
#include "picture/canvas.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Picture = Zantiq::Orvella::Picture;

namespace printing_test {
namespace {

namespace App = Zantiq::Orvella::App;

TEST(Printing, ThePrintableAreaIsCentredOnThePaper) {
    // Letter paper; left 18, right 12, bottom 20, top 30 points of margin.
    App::PaperGeometry paper;
    paper.paperWidth = 612;
    paper.paperHeight = 792;
    paper.left = 18;
    paper.width = 612 - 18 - 12;
    paper.bottom = 20;
    paper.height = 792 - 20 - 30;
    const App::CentredArea area = App::CentrePrintableArea(paper);
    EXPECT_FLOAT_EQ(area.horizontalMargin, 18);
    EXPECT_FLOAT_EQ(area.verticalMargin, 30);
    EXPECT_DOUBLE_EQ(area.width, 612 - 36);
    EXPECT_DOUBLE_EQ(area.height, 792 - 60);
    // Bounds reaching past the paper give no negative margins.
    paper.left = -5;
    paper.width = 622;
    EXPECT_FLOAT_EQ(App::CentrePrintableArea(paper).horizontalMargin, 0);
}

TEST(Printing, PlacementScalesCentresAndResamplesAsThePrinterPlaces) {
    const struct {
        int width, height;
        bool fit;
        int dpi;
        float scale;
        App::PointRect destination;
        bool resample;
        int resampledWidth, resampledHeight;
    } cases[] = {
        // Fitted: 0.18, 540 x 360 centred vertically; 300 dpi places 2250 x 1500.
        {3000, 2000, true, 300, 0.18f, {0, 180, 540, 360}, true, 2250, 1500},
        // Not fitted: a pixel a point, centred, partly off the page; no resampling.
        {3000, 2000, false, 300, 1.0f, {-1230, -640, 3000, 2000}, false, 0, 0},
        // A small picture fitted up is never resampled.
        {100, 50, true, 300, 5.4f, {0, 225, 540, 270}, false, 0, 0},
    };
    for (const auto& c : cases) {
        const App::PicturePlacement p = App::PlacePicture(c.width, c.height, 540, 720, c.fit, c.dpi);
        EXPECT_FLOAT_EQ(p.scale, c.scale) << c.width;
        EXPECT_DOUBLE_EQ(p.destination.x, c.destination.x) << c.width;
        EXPECT_DOUBLE_EQ(p.destination.y, c.destination.y) << c.width;
        EXPECT_DOUBLE_EQ(p.destination.width, c.destination.width) << c.width;
        EXPECT_DOUBLE_EQ(p.destination.height, c.destination.height) << c.width;
        EXPECT_EQ(p.resample, c.resample) << c.width;
        EXPECT_EQ(p.resampledWidth, c.resampledWidth) << c.width;
        EXPECT_EQ(p.resampledHeight, c.resampledHeight) << c.width;
    }
    EXPECT_FALSE(App::PlacePicture(0, 10, 540, 720, true, 300).resample);
}

TEST(Printing, ThePrintersBestResolutionIsAtLeast300) {
    EXPECT_EQ(App::PrinterMaxResolution({{360, 360}, {720, 1440}}), 1440);
    EXPECT_EQ(App::PrinterMaxResolution({{150, 150}}), 300);
    EXPECT_EQ(App::PrinterMaxResolution({}), 300);
}

TEST(Printing, TheJobIsNamedAfterTheDocument) {
    Picture::canvas document(false);
    document.setFileName(TKvoStringUTF8(std::string("Still Life.v2.rif")));
    EXPECT_EQ(App::PrintJobTitle(&document), "Still Life.v2");
    document.setFileName(TKvoStringUTF8(std::string("Plain")));
    EXPECT_EQ(App::PrintJobTitle(&document), "Plain");
    document.setFileName(TKvoStringUTF8(std::string()));
    EXPECT_EQ(App::PrintJobTitle(&document), "Untitled");
}

TEST(Printing, WithoutAPrintDialogNothingIsPrintedWhateverTheFlags) {
    EXPECT_EQ(App::printloop(false, false, false, false), 0);
    EXPECT_EQ(App::printloop(true, true, true, true), 0);
    EXPECT_EQ(App::page_setup(true), 0);
}

TEST(Printing, LuminanceBytesReplaceThePixelsInPlace) {
    unsigned int pixels[5] = {0xFF0000u, 0xFFFFFFu, 0x000000u, 0x00FF00u, 0x0000FFu};
    App::luminance_extract(pixels, 5);
    const auto* bytes = reinterpret_cast<const unsigned char*>(pixels);
    const unsigned char expected[5] = {76, 255, 0, 150, 28};
    EXPECT_EQ(std::memcmp(bytes, expected, 5), 0);
    unsigned int untouched = 0x12345678u;
    App::luminance_extract(&untouched, 0);
    App::luminance_extract(&untouched, -3);
    EXPECT_EQ(untouched, 0x12345678u);
}

TEST(Printing, AMissingSnippetIsEmpty) { EXPECT_STREQ(App::get_post_string(31000), ""); }

} // namespace
} // namespace printing_test
