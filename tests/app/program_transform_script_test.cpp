// The "transform" line in the started program: read from text and written
// back with its numbers held to the coordinate limits, recorded when a
// transform is committed, and played as one undo step onto what the open
// transform holds, with the same pixels at any thread count.
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/core/registered.h"
#include "held_transform.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "transform/transform_script.h"
#include "transform/transform_session.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_transform_script_test {

namespace T = Zantiq::Orvella::Transform;
using Node = T::CHandles::CNode;

// The helpers look up the selected layer at each call and keep no layer pointer between steps, so
// a test can commit, undo and play in turn and still compare the layer that is current at that
// moment.
class ProgramTransformScript : public app_test::DocumentProgramTest {
protected:
    // The registration goes first, before the base takes the program down, so a pointer to a
    // test's local playback object cannot stay registered once the test is over.
    void TearDown() override {
        Registered<T::ITransformPlayback>::set(nullptr);
        app_test::DocumentProgramTest::TearDown();
    }
    std::string Command(const char* key) { return shell->handle({"command", key}); }
    // Tests compare this with a count taken after their own setup, so steps made while preparing
    // the layer do not matter.
    int Steps() { return countqueue(&doc->undo_queue); }
    // Null when nothing is selected or when the selected object is not a layer.
    Picture::layer* Current() { return dynamic_cast<Picture::layer*>(doc->selected_cruiser); }
    // A new layer with an opaque patch of colours over [left, right) x [top, bottom).
    Picture::layer* PatchedLayer(int left, int top, int right, int bottom) {
        EXPECT_EQ(Command("MenuLayers|New_Layer"), "");
        Picture::layer* l = Current();
        if (l == nullptr) return nullptr;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                // In a layer's pixel word a high byte of 0 is opaque and 255 is clear. The red
                // byte changes with x and y and the blue one with y, so a patch shifted by one
                // pixel compares as different: (10, 20) gives 70 + 260 = 330, held to 74, so
                // 0x004A0014.
                const uint32_t c = uint32_t((x * 7 + y * 13) & 0xFF) << 16 | uint32_t(y & 0xFF);
                // Rows and columns of the store count from the layer's own origin, so the document
                // point has v and h taken off.
                EXPECT_TRUE(tile_store::put_row(l->pixel_db.get(), y - l->v, x - l->h, 1, &c));
            }
        return l;
    }
    // The current layer's pixels over the whole document.
    std::vector<uint32_t> Shown() {
        Picture::layer* l = Current();
        // The buffer starts as clear pixels, which is also the whole answer when no layer is
        // current.
        std::vector<uint32_t> out(size_t(doc->width) * size_t(doc->height), 0xFF000000u);
        if (l == nullptr) return out;
        for (int y = 0; y < doc->height; ++y)
            (void)tile_store::get_row(l->pixel_db.get(), y - l->v, -l->h, doc->width, out.data() + size_t(y) * size_t(doc->width));
        return out;
    }
    // Goes from text to the token bytes and back to text, so a line that yields no token is
    // missing from the result.
    static std::string Written(const std::string& lines) {
        return orvella_test::session_to_text(orvella_test::session_from_text(lines));
    }
};

constexpr const char* kPlainLine =
    "transform center x 60 y 50 p0x 10 p0y 20 p1x 110 p1y 20 p2x 110 p2y 80 p3x 10 p3y 80\n";
// Written as its text form: each value followed by a blank, the last too.
constexpr const char* kPlainWritten = "transform center x   60.000 y   50.000 p0x   10.000 p0y   20.000 p1x  "
                                      "110.000 p1y   20.000 p2x  110.000 p2y   80.000 p3x   10.000 p3y   80.000 \n";

TEST_F(ProgramTransformScript, ALineReadsWithItsNumbersHeldAndWritesBackToTheSameValues) {
    struct Case {
        const char* line;
        const char* written; // empty: no token
    };
    // Values beyond a limit are held to it, not refused: 128000.5 becomes 128000 and -200000
    // becomes -128000. The lines with an empty result break the fixed form instead: p3y missing,
    // the word center missing, an extra p4x, and p1 ahead of p0.
    const Case cases[] = {
        {kPlainLine, kPlainWritten},
        {"transform center x 60.5 y 50 option p0x 10 p0y 20 p1x 110 p1y 20 p2x 110 p2y 80 p3x 10 p3y 80\n",
         "transform center x   60.500 y   50.000 option p0x   10.000 p0y   20.000 p1x  110.000 p1y   20.000 "
         "p2x  110.000 p2y   80.000 p3x   10.000 p3y   80.000 \n"},
        {"transform center x 128000.5 y -200000 p0x 128000 p0y -128000 p1x 1.0004 p1y 2 p2x 3 p2y 4 p3x 5 "
         "p3y 6\n",
         "transform center x 128000.000 y -128000.000 p0x 128000.000 p0y -128000.000 p1x   1.0004 p1y    "
         "2.000 p2x    3.000 p2y    4.000 p3x    5.000 p3y    6.000 \n"},
        {"transform center x 60 y 50 p0x 10 p0y 20 p1x 110 p1y 20 p2x 110 p2y 80 p3x 10\n", ""},
        {"transform x 60 y 50 p0x 10 p0y 20 p1x 110 p1y 20 p2x 110 p2y 80 p3x 10 p3y 80\n", ""},
        {"transform center x 60 y 50 p0x 10 p0y 20 p1x 110 p1y 20 p2x 110 p2y 80 p3x 10 p3y 80 p4x 1\n", ""},
        {"transform center x 60 y 50 p1x 10 p1y 20 p0x 110 p0y 20 p2x 110 p2y 80 p3x 10 p3y 80\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string written = Written(c.line);
        if (*c.written == 0) {
            EXPECT_EQ(written.find("transform"), std::string::npos) << written;
            continue;
        }
        EXPECT_EQ(written, c.written);
        // A second pass must change nothing, which also shows that a value resting exactly on the
        // limit is accepted.
        EXPECT_EQ(Written(written), written) << "the written line reads back to the same values";
    }
}

TEST_F(ProgramTransformScript, TheTokenHoldsItsValuesInTheirOrderAndAStoredOneOutsideTheLimitsIsRefused) {
    std::vector<unsigned char> bytes = orvella_test::session_from_text(
        "transform center x 60 y 50 option p0x 10 p0y 20 p1x 128000 p1y 20 p2x 110 p2y 80 p3x 10 p3y 80\n");
    // The type stands high byte first: 0x01 and 0x5A are 256 + 90 = 346.
    const unsigned char head[8] = {0x01, 0x5A, 0, 0, 0, 0, 0, 130};
    size_t at = 0;
    while (at + 8 <= bytes.size() && !std::equal(head, head + 8, bytes.begin() + long(at))) ++at;
    // When the search finds no head it stops less than 8 bytes before the end, so this check fails
    // too and the fixed offsets below are never read out of range. The 130 bytes are the 8 of the
    // head, two centre values of 12 each, the option in 2 bytes at 32, and eight corner values of
    // 12 from 34 on, which puts p1x at 34 + 24 = 58.
    ASSERT_LE(at + 130, bytes.size()) << "a token of type 346, flags 0 and 130 bytes";
    EXPECT_EQ(bytes[at + 32], 0);
    EXPECT_EQ(bytes[at + 33], 1) << "the option after the centre";
    EXPECT_NE(orvella_test::session_to_text(bytes).find(" p1x 128000.000 "), std::string::npos);
    // p1x (at 58) with its exponent one higher: 256000, which no line can give.
    for (size_t exponent : {at + 58, at + 60}) bytes[exponent] = static_cast<unsigned char>(bytes[exponent] + 1);
    // Text beyond the limits is clamped, but a stored token beyond them gives no line at all.
    EXPECT_EQ(orvella_test::session_to_text(bytes).find("transform"), std::string::npos);
}

TEST_F(ProgramTransformScript, ACommittedTransformIsRecordedAndItsLinePlaysTheSameStepAgain) {
    ASSERT_NE(PatchedLayer(0, 10, 100, 70), nullptr);
    const std::vector<uint32_t> before = Shown();
    const int steps = Steps();
    std::string recorded;
    {
        // Declared before the session so that it is already recording when Apply runs. The text is
        // copied out before the block ends, and the later Undo and Play run with both objects
        // gone.
        orvella_test::RecordingChannel recording;
        T::TransformSession session;
        ASSERT_TRUE(session.Open(doc, Zantiq::Orvella::Document::EditArea::GetCurrent()));
        session.BeginDrag();
        // The drag is (10, 10), so the patch from (0, 10) to (100, 70) lands on (10, 20) to (110,
        // 80) with its centre at (60, 50), the numbers of kPlainLine. The centre was not dragged
        // by itself, so the recorded line has no option.
        ASSERT_TRUE(session.DragTo(T::DragKind::move, T::DragRoles{}, 0, Node{50, 40}, Node{60, 50}, false));
        ASSERT_TRUE(session.Apply());
        recorded = recording.text();
    }
    EXPECT_NE(recorded.find(kPlainWritten), std::string::npos) << recorded;
    const std::vector<uint32_t> moved = Shown();
    // Without a visible change the comparisons after the replay would prove nothing.
    ASSERT_FALSE(moved == before);

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_TRUE(Shown() == before);
    ASSERT_EQ(Steps(), steps);
    EXPECT_EQ(Play(recorded), "");
    EXPECT_EQ(Steps(), steps + 1) << "the played line is one step";
    EXPECT_TRUE(Shown() == moved) << "the same pixels as the committed transform";
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_TRUE(Shown() == before);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramTransformScript, APlayedCentreIsTheLinesOnlyWithTheOption) {
    ASSERT_NE(PatchedLayer(10, 20, 110, 80), nullptr);
    struct Case {
        const char* option;
        Node centre;
    };
    // Without the option the line's 3, 4 is ignored and the centre comes from the corners: x is
    // (10 + 110 + 110 + 10) / 4 = 60 and y is (20 + 30 + 80 + 70) / 4 = 50. With it, 3, 4 is taken
    // and marked.
    const Case cases[] = {{"", Node{60, 50, false}}, {"option ", Node{3, 4, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        app_test::HeldTransform playback(1);
        // set hands back the earlier registration, which is put back before the local playback
        // object goes out of scope.
        T::ITransformPlayback* const before = Registered<T::ITransformPlayback>::set(&playback);
        EXPECT_EQ(Play(std::string("transform center x 3 y 4 ") + c.option +
                       "p0x 10 p0y 20 p1x 110 p1y 30 p2x 110 p2y 80 p3x 10 p3y 70\n"),
                  "");
        Registered<T::ITransformPlayback>::set(before);
        EXPECT_TRUE(playback.applied);
        EXPECT_DOUBLE_EQ(playback.frame.centre.x, c.centre.x);
        EXPECT_DOUBLE_EQ(playback.frame.centre.y, c.centre.y);
        EXPECT_EQ(playback.frame.centre.marked, c.centre.marked);
    }
}

TEST_F(ProgramTransformScript, APlayedTransformGivesTheSamePixelsAtAnyThreadCount) {
    ASSERT_NE(PatchedLayer(30, 40, 150, 130), nullptr);
    // Turned and skewed through a perspective.
    const std::string line = "transform center x 90 y 85 option p0x 42.25 p0y 21.5 p1x 171.75 p1y 55.125 "
                             "p2x 140.5 p2y 160.875 p3x 20.125 p3y 121.5\n";
    std::vector<std::vector<uint32_t>> results;
    // Each pass begins from the same pixels because the Undo at its end takes the previous result
    // back.
    for (unsigned threads : {1u, 4u}) {
        app_test::HeldTransform playback(threads);
        T::ITransformPlayback* const before = Registered<T::ITransformPlayback>::set(&playback);
        EXPECT_EQ(Play(line), "");
        Registered<T::ITransformPlayback>::set(before);
        EXPECT_TRUE(playback.applied);
        results.push_back(Shown());
        ASSERT_EQ(Command("MenuEdit|Undo"), "");
    }
    EXPECT_TRUE(results[0] == results[1]);
    // After the last Undo the layer shows its starting pixels, so this rules out two results that
    // agree only because nothing was drawn.
    EXPECT_FALSE(results[0] == Shown()) << "the line changed the layer";
}

} // namespace program_transform_script_test
