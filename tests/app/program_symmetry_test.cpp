// Painting with symmetry in the started program without a window: a stroke
// played on a document painting with mirror planes or kaleidoscope segments
// is drawn again in every mirror image, the same pixels on one thread as on
// four; the "symmetry" script line sets them for the rest of its playback,
// its numbers held to their ranges; a saved and reopened document keeps its
// symmetry settings.
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "program_fixture.h"
#include "tools/tool_selector.h"
#include "transform/mirror_kaleidoscope_tools.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_symmetry_test {

constexpr int kSymWidth = 320, kSymHeight = 160;

class ProgramSymmetry : public app_test::DocumentProgramTest {
protected:
    // A fresh white document of 320 x 160.
    void NewDocument() {
        ASSERT_EQ(Play("new.txt", "new_3 \"Mirror\" width 320 height 160 resolution   72.00000 width_unit 1 "
                                  "height_unit 1 resolution_unit 1 paper_color red 255 green 255 blue 255 "
                                  "movie 0 frames 1\n"),
                  "");
        doc = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(doc, nullptr);
    }
    // The same in a view of its own, as the tools work on the document shown.
    void NewDocumentInView() {
        ASSERT_TRUE(Zantiq::Orvella::Document::new_file(kSymWidth, kSymHeight, 72.0, 0, 0, 0xFFFFFFFFu, nullptr));
        doc = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(Zantiq::Orvella::Document::EditArea::GetCurrent(), nullptr);
        ASSERT_EQ(Zantiq::Orvella::Document::EditArea::GetCurrent()->GetCanvas(), doc);
    }
    // A stroke in the upper left quarter, after `before` in the same script.
    std::vector<uint32_t> Stroke(const std::string& before = "") {
        std::ostringstream lines;
        lines << "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n" << before;
        lines << "start_random 7 7\nstroke_start\n";
        for (int i = 0; i <= 30; ++i)
            lines << "pnt x " << 20 + 3 * i << ".0 y " << 20 + i << ".0 time " << 100 + i << " prs 0.8\n";
        lines << "stroke_end\n";
        EXPECT_EQ(Play("stroke.txt", lines.str()), "");
        return Read(doc);
    }
    static bool Marked(const std::vector<uint32_t>& pixels, int x, int y) {
        return (pixels[size_t(y) * kSymWidth + size_t(x)] & 0x00FFFFFFu) != 0x00FFFFFFu;
    }
    // Marked pixels in the quarter right of and below the centre as given.
    static int InQuarter(const std::vector<uint32_t>& pixels, bool right, bool below) {
        int n = 0;
        for (int y = below ? kSymHeight / 2 : 0; y < (below ? kSymHeight : kSymHeight / 2); ++y)
            for (int x = right ? kSymWidth / 2 : 0; x < (right ? kSymWidth : kSymWidth / 2); ++x)
                n += Marked(pixels, x, y);
        return n;
    }
    // Of the marked pixels whose image through `image` lies on the document,
    // the share whose image is marked too.
    template <class Image> static double Matching(const std::vector<uint32_t>& pixels, Image image) {
        int marked = 0, matched = 0;
        for (int y = 0; y < kSymHeight; ++y)
            for (int x = 0; x < kSymWidth; ++x) {
                if (!Marked(pixels, x, y)) continue;
                int ix = 0, iy = 0;
                image(x, y, ix, iy);
                if (ix < 0 || ix >= kSymWidth || iy < 0 || iy >= kSymHeight) continue;
                ++marked;
                matched += Marked(pixels, ix, iy);
            }
        return marked == 0 ? 0.0 : double(matched) / marked;
    }
    // Symmetry as the tools set it on the document.
    void Symmetry(int8_t mode, bool vertical, bool horizontal, int32_t segments) {
        Picture::CSymmetryData& s = doc->symmetry;
        s.paintingMode = mode;
        s.symmetricalPainting = true;
        s.verticalPlane = vertical;
        s.horizontalPlane = horizontal;
        s.segmentNumber = segments;
        s.UpdatePlanes();
    }
};

TEST_F(ProgramSymmetry, AStrokeIsDrawnInEveryMirrorImageOnAnyThreadCount) {
    NewDocument();
    const std::vector<uint32_t> plain = Stroke();
    EXPECT_GT(InQuarter(plain, false, false), 200) << "the stroke painted";
    EXPECT_EQ(InQuarter(plain, true, false) + InQuarter(plain, false, true) + InQuarter(plain, true, true), 0);

    const auto mirrorX = [](int x, int y, int& ix, int& iy) { ix = kSymWidth - 1 - x, iy = y; };
    const auto mirrorY = [](int x, int y, int& ix, int& iy) { ix = x, iy = kSymHeight - 1 - y; };
    const int saved = omp_get_max_threads();
    std::vector<std::vector<uint32_t>> runs;
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        NewDocument();
        Symmetry(0, true, true, 3);
        runs.push_back(Stroke());
        const std::vector<uint32_t>& both = runs.back();
        const int quarter = InQuarter(both, false, false);
        EXPECT_EQ(quarter, InQuarter(plain, false, false)) << "the stroke itself as without symmetry";
        for (bool right : {false, true})
            for (bool below : {false, true}) EXPECT_NEAR(InQuarter(both, right, below), quarter, quarter / 20);
        // The dabs' faint edge pixels round a little differently mirrored.
        EXPECT_GT(Matching(both, mirrorX), 0.85);
        EXPECT_GT(Matching(both, mirrorY), 0.85);
        EXPECT_TRUE(doc->symmetry.symmetricalPainting) << "the document's own settings stay after playback";
    }
    omp_set_num_threads(saved);
    EXPECT_TRUE(runs[0] == runs[1]) << "four threads painted other pixels";

    // The vertical plane alone: one image, to the right.
    NewDocument();
    Symmetry(0, true, false, 3);
    const std::vector<uint32_t> vertical = Stroke();
    EXPECT_NEAR(InQuarter(vertical, true, false), InQuarter(vertical, false, false), 20);
    EXPECT_EQ(InQuarter(vertical, false, true) + InQuarter(vertical, true, true), 0);
    EXPECT_GT(Matching(vertical, mirrorX), 0.85);
}

TEST_F(ProgramSymmetry, AKaleidoscopeStrokeTurnsAboutTheCentreAndFollowsTheRotation) {
    // Six segments: the stroke's twelve images, each a turn of 60 degrees
    // from the next pair, so a turn by 60 degrees about the centre finds the
    // pixels painted again.
    NewDocument();
    Symmetry(1, true, false, 6);
    const std::vector<uint32_t> six = Stroke();
    const double cx = kSymWidth / 2.0, cy = kSymHeight / 2.0;
    const auto turn = [&](int x, int y, int& ix, int& iy) {
        const double a = std::acos(-1.0) / 3, dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        ix = int(std::floor(cx + dx * std::cos(a) - dy * std::sin(a)));
        iy = int(std::floor(cy + dx * std::sin(a) + dy * std::cos(a)));
    };
    EXPECT_GT(Matching(six, turn), 0.8);
    EXPECT_GT(InQuarter(six, true, true), 100);

    // One mirror plane turned by the rotation: the image lies across the line
    // the overlay draws, along (sin a, cos a) through the centre.
    NewDocument();
    Symmetry(0, true, false, 3);
    doc->symmetry.angleOffset = std::acos(-1.0) / 6;
    const std::vector<uint32_t> turned = Stroke();
    const double s = std::sin(doc->symmetry.angleOffset), c = std::cos(doc->symmetry.angleOffset);
    const auto across = [&](int x, int y, int& ix, int& iy) {
        const double px = x + 0.5 - cx, py = y + 0.5 - cy, along = px * s + py * c;
        ix = int(std::floor(cx + 2 * along * s - px));
        iy = int(std::floor(cy + 2 * along * c - py));
    };
    EXPECT_GT(Matching(turned, across), 0.9);
}

// The tools from the toolbox's items, their planes and segments from their
// bars' sources: the same mirror images and turns as the settings give.
TEST_F(ProgramSymmetry, StrokesPaintedWithTheMirrorAndKaleidoscopeToolsRepeatOnAnyThreadCount) {
    namespace T = Zantiq::Orvella::Transform;
    T::SymmetryToolSources& sources = T::SymmetryToolSources::instance();
    const double cx = kSymWidth / 2.0, cy = kSymHeight / 2.0;
    const auto mirrorY = [](int x, int y, int& ix, int& iy) { ix = x, iy = kSymHeight - 1 - y; };
    const auto turn = [&](int x, int y, int& ix, int& iy) {
        const double a = std::acos(-1.0) / 3, dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        ix = int(std::floor(cx + dx * std::cos(a) - dy * std::sin(a)));
        iy = int(std::floor(cy + dx * std::sin(a) + dy * std::cos(a)));
    };
    const int saved = omp_get_max_threads();
    std::vector<std::vector<uint32_t>> mirrored, turned;
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        NewDocumentInView();
        ASSERT_EQ(shell->handle({"command", "Toolbox|Mirror Painting"}), "");
        ASSERT_EQ(Zantiq::Orvella::Tools::g_Tool().number(), T::kMirrorPaintingToolNumber);
        sources.horizontalPlane.setValue(true, nullptr);
        ASSERT_EQ(doc->symmetry.planeCount, 2);
        mirrored.push_back(Stroke());
        const int quarter = InQuarter(mirrored.back(), false, false);
        EXPECT_GT(quarter, 200);
        for (bool right : {false, true})
            for (bool below : {false, true}) EXPECT_NEAR(InQuarter(mirrored.back(), right, below), quarter, quarter / 20);
        EXPECT_GT(Matching(mirrored.back(), mirrorY), 0.85);

        NewDocumentInView();
        ASSERT_EQ(shell->handle({"command", "Toolbox|Kaleidoscope"}), "");
        sources.segmentNumber.setValue(6.0f, nullptr);
        ASSERT_EQ(doc->symmetry.planeCount, 6);
        turned.push_back(Stroke());
        EXPECT_GT(Matching(turned.back(), turn), 0.8);
        EXPECT_GT(InQuarter(turned.back(), true, true), 100);
        sources.horizontalPlane.setValue(false, nullptr);
    }
    omp_set_num_threads(saved);
    (void)Zantiq::Orvella::Tools::set_tool(Zantiq::Orvella::Tools::kBrushToolNumber);
    EXPECT_TRUE(mirrored[0] == mirrored[1]) << "four threads mirrored other pixels";
    EXPECT_TRUE(turned[0] == turned[1]) << "four threads turned other pixels";
}

// What the tools did is recorded: the last symmetry line recorded while the
// kaleidoscope tool split the planes, played before the same stroke on a new
// document without symmetry, paints the same pixels.
TEST_F(ProgramSymmetry, TheToolsRecordedLineRepaintsTheirStroke) {
    namespace T = Zantiq::Orvella::Transform;
    T::SymmetryToolSources& sources = T::SymmetryToolSources::instance();
    NewDocumentInView();
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "Toolbox|Kaleidoscope"}), "");
        sources.segmentNumber.setValue(5.0f, nullptr);
        // No turn: the line's text holds one to six decimals of a degree.
        sources.planeAngleOffset.setValue(0.0f, nullptr);
        recorded = channel.text();
    }
    (void)Zantiq::Orvella::Tools::set_tool(Zantiq::Orvella::Tools::kBrushToolNumber);
    const size_t last = recorded.rfind("symmetry ");
    ASSERT_NE(last, std::string::npos) << recorded;
    const std::string line = recorded.substr(last, recorded.find('\n', last) - last);
    EXPECT_NE(line.find("number of segments 5"), std::string::npos) << line;
    // Painted with the settings the tool left on the document, then on a new
    // one with the line alone.
    const std::vector<uint32_t> painted = Stroke();
    EXPECT_GT(InQuarter(painted, true, true), 50) << "the stroke was turned";
    NewDocumentInView();
    EXPECT_FALSE(doc->symmetry.symmetricalPainting);
    EXPECT_TRUE(Stroke(line + "\n") == painted) << "the recorded line paints other pixels";
    EXPECT_FALSE(doc->symmetry.symmetricalPainting) << "the line holds for its playback only";
}

TEST_F(ProgramSymmetry, ASavedDocumentReopensWithItsSymmetry) {
    NewDocument();
    Symmetry(1, false, true, 8);
    doc->symmetry.angleOffset = 0.25;
    doc->symmetry.centre_h = 100.5;
    doc->symmetry.centre_v = 40.25;
    doc->symmetry.color = 0x00204080;
    doc->symmetry.planesVisibility = false;
    const std::string path = scratch.path() + "/symmetry.rif";
    ASSERT_EQ(shell->handleRemote({"save", path}), "");
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, doc);
    const Picture::CSymmetryData& s = opened->symmetry;
    EXPECT_EQ(s.paintingMode, 1);
    EXPECT_TRUE(s.symmetricalPainting);
    EXPECT_FALSE(s.verticalPlane);
    EXPECT_TRUE(s.horizontalPlane);
    EXPECT_EQ(s.segmentNumber, 8);
    EXPECT_EQ(s.planeCount, 8);
    EXPECT_EQ(s.angleOffset, 0.25);
    EXPECT_EQ(s.centre_h, 100.5);
    EXPECT_EQ(s.centre_v, 40.25);
    EXPECT_EQ(s.color, 0x00204080u);
    EXPECT_FALSE(s.planesVisibility);
}

// The line's text form as the script writer gives it back, from a line read.
std::string SymmetryRoundTrip(const std::string& line, bool* read) {
    const std::vector<unsigned char> bytes =
        orvella_test::session_from_text("is_orvella_3\nscript_version_number version 15\n" + line + "\n", read);
    return orvella_test::session_to_text(bytes);
}

TEST_F(ProgramSymmetry, TheSymmetryLineIsReadHeldToItsRangesAndWrittenBack) {
    struct Case {
        const char* line;
        const char* written; // null: refused
    };
    const Case cases[] = {
        {"symmetry painting mode Kaleidoscope symmetrical painting On number of segments 6 rotation 30 center X 400 "
         "center Y 300",
         "symmetry painting mode Kaleidoscope symmetrical painting On number of segments 6 rotation 30.000000 center X "
         "400.000000 center Y 300.000000"},
        {"symmetry painting mode Mirror symmetrical painting Off vertical plane Off horizontal plane On rotation 0 "
         "center X 1.5 center Y 2",
         "symmetry painting mode Mirror symmetrical painting Off vertical plane Off horizontal plane On rotation "
         "0.000000 center X 1.500000 center Y 2.000000"},
        // Numbers beyond their ranges are held to them.
        {"symmetry painting mode Kaleidoscope symmetrical painting On number of segments 13 rotation 361 center X -1 "
         "center Y 100001",
         "symmetry painting mode Kaleidoscope symmetrical painting On number of segments 12 rotation 360.000000 center "
         "X 0.000000 center Y 100000.000000"},
        // A missing or unknown word, or anything after the last number.
        {"symmetry painting mode Sideways symmetrical painting On number of segments 6 rotation 0 center X 1 center Y 1",
         nullptr},
        {"symmetry painting mode Mirror symmetrical painting Maybe vertical plane On horizontal plane On rotation 0 "
         "center X 1 center Y 1",
         nullptr},
        {"symmetry painting mode Mirror symmetrical painting On number of segments 6 rotation 0 center X 1 center Y 1",
         nullptr},
        {"symmetry painting mode Kaleidoscope symmetrical painting On number of segments 6 rotation 0 center X 1", nullptr},
        {"symmetry painting mode Kaleidoscope symmetrical painting On number of segments 6 rotation 0 center X 1 center "
         "Y 1 more",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        bool read = false;
        const std::string text = SymmetryRoundTrip(c.line, &read);
        if (c.written == nullptr) {
            EXPECT_FALSE(read);
            EXPECT_EQ(text.find("symmetry "), std::string::npos);
        } else {
            EXPECT_TRUE(read);
            EXPECT_NE(text.find(std::string(c.written) + "\n"), std::string::npos) << text;
        }
    }
}

TEST_F(ProgramSymmetry, APlayedSymmetryLineMirrorsTheStrokesOfItsPlaybackOnly) {
    NewDocument();
    const std::vector<uint32_t> plain = Stroke();
    NewDocument();
    const std::vector<uint32_t> both = Stroke(
        "symmetry painting mode Mirror symmetrical painting On vertical plane On horizontal plane On rotation 0 "
        "center X 160 center Y 80\n");
    const int quarter = InQuarter(plain, false, false);
    ASSERT_GT(quarter, 200);
    for (bool right : {false, true})
        for (bool below : {false, true}) EXPECT_NEAR(InQuarter(both, right, below), quarter, quarter / 20);
    // The document's own settings are back once the script has played.
    EXPECT_FALSE(doc->symmetry.symmetricalPainting);
    EXPECT_EQ(doc->symmetry.planeCount, 0);
    EXPECT_TRUE(doc->symmetry.planesVisibility);

    // Six kaleidoscope segments from a line, and 13 held to the table's 12.
    NewDocument();
    const std::vector<uint32_t> six = Stroke(
        "symmetry painting mode Kaleidoscope symmetrical painting On number of segments 13 rotation 0 "
        "center X 160 center Y 80\n");
    EXPECT_GT(InQuarter(six, true, true), 100);
    EXPECT_EQ(doc->symmetry.planeCount, 0);
}

} // namespace program_symmetry_test
