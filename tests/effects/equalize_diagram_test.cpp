// The Equalize histogram control, tested on its own (the Equalize dialogs that
// host it come later): counts to frequencies (an empty rectangle included),
// the drawing of bars and markers, the markers dragged through the control's
// mouse events and held to each other, the dialog's sources held likewise, and
// the automatic markers.
#include "effects/tonal/equalize_diagram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "databinding/data_source_registry.h"
#include "platform/services/app_services.h"
#include "platform/ui/mouse_event_arguments.h"

namespace equalize_diagram_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;
namespace DB = Zantiq::Orvella::DataBinding;
using Diagram = Fx::EqualizeDiagram;

constexpr uint32_t kInk = 0xFF000000u, kPaper = 0xFFFFFFFFu, kGrey = 0xFFC0C0C0u, kBackground = 0xFFEDEDEDu;

TEST(EqualizeFrequencies, CountsBecomeFrequenciesWithTheTallestBinAtOne) {
    struct Case {
        std::vector<std::pair<int, uint64_t>> counts; // bin, count
        uint64_t total;
        std::vector<std::pair<int, float>> expected; // other bins 0
    } cases[] = {
        {{{0, 10}, {7, 5}, {255, 20}}, 35, {{0, 0.5f}, {7, 0.25f}, {255, 1.0f}}},
        {{{128, 3}}, 3, {{128, 1.0f}}},
        // An empty rectangle counts nothing: every bin 0, none not a number.
        {{}, 0, {}},
        {{}, 12, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.total);
        Diagram::Counters counters{};
        for (const auto& [bin, count] : k.counts) counters[size_t(bin)] = count;
        Diagram::Frequencies frequencies;
        frequencies.fill(-1.0f);
        Diagram::countersToFrequencies(counters, k.total, frequencies);
        Diagram::Frequencies expected{};
        for (const auto& [bin, f] : k.expected) expected[size_t(bin)] = f;
        for (int i = 0; i < Diagram::kBins; ++i) EXPECT_FLOAT_EQ(frequencies[size_t(i)], expected[size_t(i)]) << i;
    }
    // Pixels counted by their luminance (59 G + 30 R + 11 B + 50) / 100.
    const std::vector<uint32_t> pixels = {0xFFFFFFu, 0xFF0000u, 0x00FF00u, 0x0000FFu, 0x0000FFu, 0x000000u};
    EXPECT_EQ(Diagram::RGBLuminance{}(0xFF0000u), 77u);
    EXPECT_EQ(Diagram::RGBLuminance{}(0x00FF00u), 150u);
    EXPECT_EQ(Diagram::RGBLuminance{}(0x0000FFu), 28u);
    Diagram::Frequencies frequencies;
    Diagram::calculateFrequencyTable(frequencies, pixels.begin(), pixels.end(), Diagram::RGBLuminance{});
    EXPECT_FLOAT_EQ(frequencies[28], 1.0f);
    EXPECT_FLOAT_EQ(frequencies[255], 0.5f);
    EXPECT_FLOAT_EQ(frequencies[0], 0.5f);
    Diagram::calculateFrequencyTable(frequencies, pixels.begin(), pixels.begin(), Diagram::RGBLuminance{});
    for (float f : frequencies) EXPECT_EQ(f, 0.0f);
}

class EqualizeDiagramTest : public ::testing::Test {
protected:
    void SetUp() override { table.fill(0.0f); }
    uint32_t At(int x, int y) const { return diagram->image().getSinglePixel(unsigned(x), unsigned(y)); }
    void Send(const char* event, int x, int y) {
        DB::IEventResponder* responder = _AppServices()->findEvent(std::string("eq-test-mouse-") + event);
        ASSERT_NE(responder, nullptr) << event;
        const Zantiq::Orvella::Framework::MouseEventArguments arguments(x, y);
        responder->onEvent(nullptr, &sender, &arguments);
    }
    void Make(float black, float white) {
        blackSource.setValue(black, nullptr);
        whiteSource.setValue(white, nullptr);
        diagram = std::make_unique<Diagram>("eq-test", blackSource, whiteSource);
    }

    DB::TypedDataSource<float> blackSource{0.0f};
    DB::TypedDataSource<float> whiteSource{1.0f};
    Diagram::Frequencies table;
    std::unique_ptr<Diagram> diagram;
    DB::IEventSender sender;
};

TEST_F(EqualizeDiagramTest, BarsAndMarkersAreDrawnWhereTheirValuesPutThem) {
    Make(0.0f, 1.0f);
    EXPECT_NE(DB::DataSourceRegistry::instance()->find("eq-test", false), nullptr);
    EXPECT_NE(DB::DataSourceRegistry::instance()->find("eq-test-rect", false), nullptr);
    table[0] = 1.0f;
    table[1] = 0.5f;
    table[255] = 0.25f;
    diagram->setFrequencyTable(table.data());
    EXPECT_EQ(At(0, 0), kBackground);
    EXPECT_EQ(At(10, 0), kInk);
    EXPECT_EQ(At(269, 81), kInk);
    EXPECT_EQ(At(40, 40), kPaper);
    // Bin u in column u + 12: a frequency of 1 reaches row 1, 0.5 row 41.
    EXPECT_EQ(At(12, 0), kInk) << "the frame";
    EXPECT_EQ(At(12, 1), kInk);
    EXPECT_EQ(At(13, 40), kPaper);
    EXPECT_EQ(At(13, 41), kInk);
    EXPECT_EQ(At(267, 60), kPaper);
    EXPECT_EQ(At(267, 61), kInk);
    // The black marker's edge on column 12, the white one's on column 267.
    for (int y = 82; y <= 91; ++y) {
        EXPECT_EQ(At(12, y), kInk) << y;
        EXPECT_EQ(At(267, y), kInk) << y;
    }
    EXPECT_EQ(At(3, 91), kInk);
    EXPECT_EQ(At(3, 90), kBackground);
    EXPECT_EQ(At(268, 83), kInk) << "the white marker's outline";
    EXPECT_EQ(At(268, 84), kPaper);
    EXPECT_EQ(At(276, 91), kInk);
    EXPECT_EQ(At(277, 91), kBackground);

    // Bars outside the black and white points are grey.
    blackSource.setValue(1.0f / 255.0f, nullptr);
    EXPECT_EQ(At(12, 1), kGrey);
    EXPECT_EQ(At(13, 41), kInk);
    EXPECT_EQ(At(13, 82), kInk) << "the black marker moved with its source";
    EXPECT_EQ(diagram->tracker().region(0).x, 3);

    // While drawing is suppressed a new table is kept but not drawn.
    diagram->setDrawSuppressed(true);
    table[1] = 1.0f;
    diagram->setFrequencyTable(table.data());
    EXPECT_EQ(At(13, 1), kPaper);
    diagram->setDrawSuppressed(false);
    diagram->rePaint();
    EXPECT_EQ(At(13, 1), kInk);
}

TEST_F(EqualizeDiagramTest, DraggedMarkersStopAtEachOtherAndReachTheSourcesOnRelease) {
    Make(0.2f, 0.6f);
    diagram->setFrequencyTable(table.data());
    const int b = 51, w = 153; // the byte positions of 0.2 and 0.6
    // The black marker grabbed 3 pixels into its region and dragged past the white one.
    Send("down", b + 2 + 3, 85);
    Send("drag", 400, 85);
    EXPECT_FLOAT_EQ(diagram->black(), 0.6f);
    EXPECT_FLOAT_EQ(blackSource.getValue(), 0.2f) << "the source waits for the release";
    Send("up", 400, 85);
    EXPECT_FLOAT_EQ(blackSource.getValue(), 0.6f);
    EXPECT_EQ(At(w + 12, 82), kInk);
    // Back left of 0, held at 0.
    Send("down", w + 2 + 1, 90);
    Send("up", -50, 90);
    EXPECT_FLOAT_EQ(blackSource.getValue(), 0.0f);
    // The white marker dragged below the black stops at it, and never above 1.
    blackSource.setValue(0.4f, nullptr);
    Send("down", w + 12, 84);
    Send("up", 0, 84);
    EXPECT_FLOAT_EQ(whiteSource.getValue(), 0.4f);
    Send("down", b * 2 + 12 + 1, 84);
    Send("up", 1000, 84);
    EXPECT_FLOAT_EQ(whiteSource.getValue(), 1.0f);
    // A press outside both markers, and what follows it, change nothing.
    Send("down", 150, 20);
    Send("drag", 20, 85);
    Send("up", 20, 85);
    EXPECT_FLOAT_EQ(blackSource.getValue(), 0.4f);
    EXPECT_FLOAT_EQ(whiteSource.getValue(), 1.0f);
    EXPECT_FLOAT_EQ(diagram->black(), 0.4f);
}

TEST_F(EqualizeDiagramTest, TheDialogsSourcesAreHeldToEachOther) {
    Make(0.3f, 0.7f);
    struct Case {
        bool black;
        float value, black_after, white_after;
    } cases[] = {
        {true, 0.9f, 0.7f, 0.7f}, {true, -1.0f, 0.0f, 0.7f}, {false, -1.0f, 0.0f, 0.0f},
        {false, 3.0f, 0.0f, 1.0f}, {true, 0.5f, 0.5f, 1.0f},  {false, 0.2f, 0.5f, 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << (k.black ? "black " : "white ") << k.value);
        (k.black ? blackSource : whiteSource).setValue(k.value, nullptr);
        EXPECT_FLOAT_EQ(blackSource.getValue(), k.black_after);
        EXPECT_FLOAT_EQ(whiteSource.getValue(), k.white_after);
        EXPECT_FLOAT_EQ(diagram->black(), k.black_after);
        EXPECT_FLOAT_EQ(diagram->white(), k.white_after);
    }
}

TEST_F(EqualizeDiagramTest, AutomaticMarkersFollowTheRunningSumsFromEitherEnd) {
    struct Case {
        float white_before;
        std::vector<std::pair<int, float>> bins;
        float black, white;
    } cases[] = {
        // The first and the last bin alone reach 0.1.
        {1.0f, {{0, 0.1f}, {128, 1.0f}, {255, 0.1f}}, 0.0f, 1.0f},
        // Sums reach 0.1 at bins 20 and 200.
        {1.0f, {{10, 0.05f}, {20, 0.05f}, {128, 1.0f}, {200, 0.05f}, {230, 0.05f}}, 20 / 255.0f, 200 / 255.0f},
        // A previous white point below the black candidate stops the black
        // point there; the white point then takes its own candidate.
        {0.2f, {{150, 1.0f}, {160, 1.0f}}, 0.2f, 160 / 255.0f},
        // Nothing counted: both ends run to the other end.
        {1.0f, {}, 1.0f, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.white_before);
        Make(0.0f, k.white_before);
        table.fill(0.0f);
        for (const auto& [bin, f] : k.bins) table[size_t(bin)] = f;
        diagram->autoComputeMarkers(); // no table yet: nothing
        EXPECT_FLOAT_EQ(blackSource.getValue(), 0.0f);
        diagram->setFrequencyTable(table.data());
        diagram->autoComputeMarkers();
        EXPECT_FLOAT_EQ(blackSource.getValue(), k.black);
        EXPECT_FLOAT_EQ(whiteSource.getValue(), k.white);
        diagram.reset();
    }
}

} // namespace
} // namespace equalize_diagram_test
