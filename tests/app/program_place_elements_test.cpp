// Place Elements in the started program: the menu item's dialog answered as a
// user would (previewed, cancelled, applied, undone, its settings kept), the
// recorded "place_elements" line repainting exactly what OK painted, elements
// of one depth, and lines the program refuses leaving the document alone.
#include "answering_dialogs.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "effects/esoterica/place_elements_effect.h"
#include "imaging/sphere_elements.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_place_elements_test {

namespace Orvella = Zantiq::Orvella;
namespace Im = Zantiq::Orvella::Imaging;
using Pixels = std::vector<uint32_t>;

// The source behind this name holds a float, while the one for the levels holds a wide string.
// Source has to be asked for each with its own type, or the lookup gives null.
constexpr const char* kPointsName = "Dialog-PlaceElements-Points";
constexpr const char* kLevelsName = "Dialog-PlaceElements-NoOfLevels";

// The tests reach the effect by two ways: the menu item, whose dialog runs host.work in the user's
// place, and a played line of text. Both are judged by the document's pixels and by how much the
// undo queue grew.
class ProgramPlaceElements : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The dialog host goes in once the program is up, and TearDown takes it out before the
        // program goes down.
        host.install();
        host.resettable = {kPointsName, kLevelsName};
    }
    void TearDown() override {
        host.uninstall();
        DocumentProgramTest::TearDown();
    }
    // Gives null both when no source has the name and when the source holds another type than T,
    // so callers test the pointer before using it.
    template <class T> static Orvella::DataBinding::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<Orvella::DataBinding::TypedDataSource<T>*>(
            Orvella::DataBinding::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    // The length of the undo queue. Tests compare it with an earlier count, so steps already
    // queued do not matter.
    int Steps() { return countqueue(&doc->undo_queue); }
    // Counts pixels that are not the paper colour, not pixels that changed. The top byte is masked
    // off on both sides, so a difference there alone does not count.
    int Painted() {
        int n = 0;
        for (uint32_t p : Read(doc))
            if ((p & 0xFFFFFFu) != (doc->paper_color & 0xFFFFFFu)) ++n;
        return n;
    }
    // The "place_elements" line of a recording with its data lines.
    static std::string LineOf(const std::string& recorded) {
        // Without such a line the result is empty, which is a failure for a caller that searches
        // it.
        const size_t at = recorded.find("place_elements");
        if (at == std::string::npos) return {};
        std::string out;
        size_t line = at;
        while (line < recorded.size()) {
            const size_t end = recorded.find('\n', line);
            // The line break is kept with the text, so the pieces joined together can be played as
            // they are.
            const std::string text = recorded.substr(line, end == std::string::npos ? std::string::npos : end - line + 1);
            // The first line is the command itself and is taken untested; after it, the first line
            // without "hex_data" ends the block.
            if (line != at && text.find("hex_data") == std::string::npos) break;
            out += text;
            // A last line without a line break has to stop the walk here: npos + 1 wraps to 0, and
            // the search would start over at the top of the recording.
            if (end == std::string::npos) break;
            line = end + 1;
        }
        return out;
    }
    // A line of the given elements.
    static std::string Line(const std::vector<Im::SphereElement>& elements) {
        // Only the size and the hex lines depend on the elements. The settings are fixed, so
        // npoints says 12 even for a line of two elements.
        const std::string bytes = Im::sphere_element_bytes(elements);
        std::string text = "place_elements niterations 100 npoints 12 nlevels 1 radius_fraction 1 win_oversizing 2.5 "
                           "ambient_amt 0.7 dot_power 3 display_iterations 0 delay_time 1 cull_interiors 1 size " +
                           std::to_string(bytes.size()) + "\n";
        // Twenty bytes go on a line, which is one element: two elements announce size 40 and give
        // two lines of 40 hex digits.
        for (size_t i = 0; i < bytes.size(); i += 20) {
            text += "  hex_data  ";
            char pair[3];
            for (size_t j = i; j < i + 20 && j < bytes.size(); ++j) {
                // The cast matters where char is signed: byte 9C would widen to FFFFFF9C, and the
                // three-character buffer would cut that to "FF".
                std::snprintf(pair, sizeof pair, "%02X", unsigned(static_cast<unsigned char>(bytes[j])));
                text += pair;
            }
            text += "\n";
        }
        return text;
    }

    // A test sets work before it opens the dialog. What work returns is the answer, 0 for Cancel
    // and 1 for OK, and asked lists the dialogs that were opened.
    app_test::AnsweringDialogHost host;
};

// Cancel takes the preview back and keeps nothing; OK paints what the
// preview showed as one step, records it and keeps the settings for the next
// opening; the recorded line paints the same pixels again.
TEST_F(ProgramPlaceElements, TheMenuItemsDialogPreviewsCancelsAndApplies) {
    ASSERT_NE(Orvella::Effects::EffectsManager::getInstance()->findEffect("PlaceElements"), nullptr);
    const Pixels before = Read(doc);
    const int steps = Steps();
    int previewed = 0;
    float openedPoints = 0;
    std::wstring openedLevels;
    // Builds the user's part for a given answer. The answer is captured by value because choose
    // has returned by the time the dialog runs; the findings go by reference into the test's own
    // variables.
    const auto choose = [&](int answer) {
        return [&, answer] {
            auto* points = Source<float>(kPointsName);
            auto* levels = Source<std::wstring>(kLevelsName);
            EXPECT_NE(points, nullptr);
            EXPECT_NE(levels, nullptr);
            if (!points || !levels) return 0;
            // Read before anything is set, so these are the values the dialog opened with.
            openedPoints = points->getValue();
            openedLevels = levels->getValue();
            EXPECT_GT(Painted(), 0) << "the opening settings preview at once";
            points->setValue(12.0f, nullptr);
            levels->setValue(L"1", nullptr);
            // Counted after both values are in, so it belongs to 12 points on one level. It relies
            // on setValue having repainted the preview by the time it returns.
            previewed = Painted();
            return answer;
        };
    };
    host.work = choose(0);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Place_Elements"}), "");
        recorded = channel.text();
    }
    ASSERT_EQ(host.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(host.asked[0], L"EffectsManager/FX Place Elements");
    EXPECT_EQ(openedPoints, 53.0f) << "the defaults the first time";
    EXPECT_EQ(openedLevels, L"2");
    EXPECT_GT(previewed, 0);
    EXPECT_EQ(Read(doc), before) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded.find("place_elements"), std::string::npos) << recorded;

    // The first run left 12 in the points source before cancelling, so finding 53 again shows that
    // the value was dropped.
    host.work = choose(0);
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Place_Elements"}), "");
    EXPECT_EQ(openedPoints, 53.0f) << "a cancelled dialog keeps nothing";

    host.work = choose(1);
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Place_Elements"}), "");
        recorded = channel.text();
    }
    const Pixels applied = Read(doc);
    EXPECT_NE(applied, before);
    // Only the number of painted pixels is compared here; the pixels themselves are compared when
    // the line is played back.
    EXPECT_EQ(Painted(), previewed) << "OK keeps what the preview showed";
    EXPECT_EQ(Steps(), steps + 1);
    const std::string line = LineOf(recorded);
    // The match is exact, tabs and padding included. Line writes the same fields with single
    // spaces, and the program reads that too.
    EXPECT_NE(line.find("npoints 12 nlevels 1 \t\t\t\t\t\t\t\t\t\t radius_fraction  1.00000"), std::string::npos)
        << recorded;
    EXPECT_NE(line.find("cull_interiors 1 size 240\n"), std::string::npos) << "12 elements of 20 bytes";
    EXPECT_NE(line.find("  hex_data  "), std::string::npos);

    // The playback has to start from the unpainted document, or equal pixels would not show that
    // the line painted them.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    ASSERT_EQ(Play("again.txt", line), "");
    EXPECT_EQ(Read(doc), applied) << "the line paints the elements OK painted";
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    host.work = [&] {
        if (auto* points = Source<float>(kPointsName)) openedPoints = points->getValue();
        if (auto* levels = Source<std::wstring>(kLevelsName)) openedLevels = levels->getValue();
        return 0;
    };
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Place_Elements"}), "");
    EXPECT_EQ(openedPoints, 12.0f) << "OK's settings come back";
    EXPECT_EQ(openedLevels, L"1");
    EXPECT_EQ(Read(doc), before);
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A line paints its own elements as one step, the same every run, and
// leaves its settings for the dialog.
TEST_F(ProgramPlaceElements, TheLinePaintsItsElementsInOneStepTheSameEveryRun) {
    Im::SphereElementSettings s;
    s.points = 12;
    s.levels = 1;
    std::vector<Im::SphereElement> elements;
    // The rectangle takes the height before the width: top, left, bottom, right.
    ASSERT_EQ(Im::lay_out_sphere_elements(s, Rect{0, 0, doc->height, doc->width}, 4321, elements),
              Im::SphereLayout::laid_out);
    ASSERT_EQ(elements.size(), 12u);
    const std::string line = Line(elements);
    const Pixels before = Read(doc);
    const int steps = Steps();
    ASSERT_EQ(Play(line), "");
    const Pixels painted = Read(doc);
    EXPECT_NE(painted, before);
    EXPECT_EQ(Steps(), steps + 1);
    // Undone between the plays so that both runs paint over the same pixels.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play(line), "");
    EXPECT_EQ(Read(doc), painted) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    int openedPoints = 0;
    host.work = [&] {
        if (auto* points = Source<float>(kPointsName)) openedPoints = int(points->getValue());
        return 0;
    };
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Place_Elements"}), "");
    EXPECT_EQ(openedPoints, 12) << "the played settings open the dialog";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Elements that all share one depth have no depth range: each is painted at
// full size.
TEST_F(ProgramPlaceElements, ElementsOfOneDepthArePaintedWhole) {
    std::vector<Im::SphereElement> elements(3);
    for (size_t i = 0; i < elements.size(); ++i) {
        // The centres come to x = 40, 100 and 160 in row 50.
        elements[i].x = int16_t(40 + 60 * i);
        elements[i].y = 50;
        elements[i].depth = 0.5f;
        elements[i].uz = 1.0f;
    }
    const int steps = Steps();
    ASSERT_EQ(Play(Line(elements)), "");
    EXPECT_EQ(Steps(), steps + 1);
    const Pixels after = Read(doc);
    // One pixel is checked for each element, the one at its centre.
    for (const Im::SphereElement& e : elements)
        EXPECT_NE(after[size_t(e.y) * size_t(doc->width) + size_t(e.x)] & 0xFFFFFFu, doc->paper_color & 0xFFFFFFu)
            << e.x;
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// On an image layer the elements keep their canvas places: the layer is
// painted there, the canvas not at all, and Undo takes the layer back.
TEST_F(ProgramPlaceElements, OnALayerTheLayerIsPaintedAtTheElementsCanvasPlaces) {
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(l, nullptr);
    std::vector<Im::SphereElement> elements(2);
    elements[0].x = 70;
    elements[0].y = 40;
    elements[1].x = 150;
    elements[1].y = 90;
    elements[1].depth = 1.0f;
    const Pixels canvasBefore = Read(doc), layerBefore = Read(l);
    ASSERT_EQ(Play(Line(elements)), "");
    const Pixels layerAfter = Read(l);
    EXPECT_EQ(Read(doc), canvasBefore) << "the canvas is not painted";
    for (const Im::SphereElement& e : elements) {
        // Elements carry canvas coordinates while the layer's pixels count from its own corner.
        // With a layer at h = 10, v = 5, the element at (70, 40) would be looked up in column 60,
        // row 35.
        const size_t at = size_t(e.y - l->v) * size_t(l->width) + size_t(e.x - l->h);
        EXPECT_NE(layerAfter[at], layerBefore[at]) << e.x;
    }
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(l), layerBefore);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The dialog lays out and keeps each value held to its slider's ends (the
// least oversizing 0.1), and a share that is not a number at its default.
TEST_F(ProgramPlaceElements, TheDialogHoldsItsValuesToItsSlidersEnds) {
    // Each row gives a source, the value typed in and the value expected back, which is checked in
    // the kept settings and again in the reopened dialog.
    struct Case {
        const char* source;
        float set;
        float kept;
    } const cases[] = {
        {"Dialog-PlaceElements-NoOfIteration", 5000.0f, 1000.0f},
        {kPointsName, -3.0f, 4.0f},
        {"Dialog-PlaceElements-RadiusFraction", 9.0f, 2.0f},
        {"Dialog-PlaceElements-Oversizing", 0.0f, 0.1f},
        {"Dialog-PlaceElements-AmbientAmount", std::nanf(""), 0.7f},
    };
    host.work = [&] {
        for (const Case& c : cases)
            if (auto* source = Source<float>(c.source)) source->setValue(c.set, nullptr);
        return 1;
    };
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Place_Elements"}), "");
    const Im::SphereElementSettings& kept = Orvella::Effects::place_elements_memory().settings;
    EXPECT_EQ(kept.iterations, 1000);
    EXPECT_EQ(kept.points, 4);
    EXPECT_EQ(kept.radiusFraction, 2.0f);
    EXPECT_EQ(kept.oversizing, 0.1f);
    EXPECT_EQ(kept.ambient, 0.7f);

    std::vector<float> opened;
    host.work = [&] {
        for (const Case& c : cases) {
            auto* source = Source<float>(c.source);
            // A missing source adds -1, which no row expects, so it fails under its own name and
            // the later rows stay in step with cases.
            opened.push_back(source != nullptr ? source->getValue() : -1.0f);
        }
        return 0;
    };
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Place_Elements"}), "");
    // Without this check a dialog that never opened would leave the list empty, and the loop below
    // would pass having compared nothing.
    ASSERT_EQ(opened.size(), std::size(cases));
    for (size_t k = 0; k < opened.size(); ++k)
        EXPECT_EQ(opened[k], cases[k].kept) << cases[k].source;
}

// Lines whose data is short or whose elements cannot be painted are refused
// as they are read: an alert, and nothing changes.
TEST_F(ProgramPlaceElements, RefusedLinesChangeNothing) {
    Im::SphereElement good;
    good.x = 60;
    good.y = 60;
    Im::SphereElement bad = good;
    const uint32_t nanBits = 0x7FC00000u;
    // Copying the bits puts exactly this not-a-number pattern into the float.
    std::memcpy(&bad.depth, &nanBits, sizeof bad.depth);
    Im::SphereElement wild = good;
    // One component of 3 already makes the direction longer than 1, whatever the other two hold.
    wild.uz = 3.0f;
    std::string shortData = Line({good, good});
    // Drops the second of two hex lines: the size still says 40 bytes, but 20 are left.
    shortData.erase(shortData.rfind("  hex_data"));
    const std::string cases[] = {
        shortData,         // fewer bytes than the size announces
        Line({good, bad}), // a depth that is not a number
        Line({wild}),      // a direction off the unit sphere
    };
    const Pixels before = Read(doc);
    const int steps = Steps();
    for (const std::string& text : cases) {
        // Emptied for each line, so an alert from the line before cannot stand in for a missing
        // one.
        alerts.texts.clear();
        (void)Play(text);
        EXPECT_FALSE(alerts.texts.empty()) << text;
        // In the second case a good element comes before the bad one, so this also shows that
        // nothing is painted before the refusal.
        EXPECT_EQ(Read(doc), before) << text;
        EXPECT_EQ(Steps(), steps) << text;
    }
}

} // namespace program_place_elements_test
