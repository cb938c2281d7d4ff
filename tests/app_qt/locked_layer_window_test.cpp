// A locked layer in the program on screen: with Layers > Lock ticked (the
// item then reads Unlock) a stroke dragged over it, a played effect line, a
// paint bucket click and a played fill line each leave it as it was and say
// once that the layer is locked, naming it; the effect and fill items of the
// menus are disabled meanwhile. A channel being edited takes the stroke
// whatever the lock. Unlocked again, a stroke paints on the layer.
#include "window_fixture.h"

#include "masks/channel_list.h"
#include "selection/paint_bucket.h"
#include "support/alert_recorder.h"

#include <QToolButton>

#include <functional>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace locked_layer_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

class LockedLayerWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(200, 100);
        ASSERT_EQ(PlayLines("round.txt", "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n"
                                         "color red 0 green 0 blue 0\n"),
                  "");
    }
    void TearDown() override {
        Orvella::Resources::AlertPresenterSlot::set(presenterBefore);
        WindowTest::TearDown();
    }
    // The alerts shown from now on are kept in `alerts`.
    void RecordAlerts() { presenterBefore = Orvella::Resources::AlertPresenterSlot::set(&alerts); }
    // The locked-layer alert's text, naming the layer.
    static std::string LockedText(const std::string& name) {
        std::string text = orvella_test::RecordingAlertPresenter::textOf("1_606");
        const size_t at = text.find("^0");
        if (at != std::string::npos) text.replace(at, 2, name);
        return text;
    }
    Picture::picture* CurrentLayer() { return dynamic_cast<Picture::picture*>(document->selected_cruiser); }
    orvella_test::RecordingAlertPresenter alerts;
    Orvella::Resources::IAlertPresenter* presenterBefore = nullptr;
};

TEST_F(LockedLayerWindow, StrokesEffectsAndFillsOnALockedLayerAreRefusedWithItsMessage) {
    Menu("MenuLayers|New_Layer");
    Picture::picture* layer = CurrentLayer();
    ASSERT_NE(layer, nullptr);
    DragOn(view, At(20, 30), At(180, 30));
    screen_check::Settle();
    const std::string name = document->selected_cruiser->name.GetUTF8();
    Menu("MenuLayers|Lock");
    ASSERT_NE(document->selected_cruiser->flags & Picture::kCruiserLocked, 0u);
    window().refreshCommandStates();
    EXPECT_EQ(window().action("MenuLayers|Lock")->text(), QStringLiteral("Unlock"));
    for (const char* item : {"MenuTonalControl|Negative", "MenuFocus|Soften", "MenuEffects|Fill"})
        EXPECT_FALSE(enabled(item)) << item << " on a locked layer";

    const std::vector<uint32_t> layerPixels = screen_check::PixelsOf(layer);
    const std::vector<uint32_t> canvasPixels = DocumentPixels();
    const int steps = Steps();
    const std::string told = LockedText(name);
    ASSERT_NE(told.find(name), std::string::npos);
    RecordAlerts();
    struct Try {
        const char* what;
        std::function<void()> run;
    };
    const Try tries[] = {
        {"a stroke dragged across", [&] { DragOn(view, At(20, 70), At(180, 70), {}, 24); }},
        {"a played effect line", [&] { (void)PlayLines("negative.txt", "negative\n"); }},
        {"a paint bucket click",
         [&] {
             QToolButton* bucket = window().toolButton(Orvella::Selection::kFillToolNumber);
             ASSERT_NE(bucket, nullptr);
             bucket->click();
             ASSERT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Selection::kFillToolNumber);
             QTest::mouseClick(view, Qt::LeftButton, {}, At(100, 60));
             ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber));
         }},
        {"a played fill line",
         [&] { (void)PlayLines("fill.txt", "edit_fill apreture_type 0 amount 1 red1 255 green1 0 blue1 0\n"); }},
    };
    for (const Try& t : tries) {
        SCOPED_TRACE(t.what);
        alerts.shown.clear();
        t.run();
        screen_check::Settle();
        EXPECT_EQ(alerts.shown, std::vector<std::string>{told}) << "said once, naming the layer";
        EXPECT_EQ(screen_check::PixelsOf(layer), layerPixels) << "the locked layer as it was";
        EXPECT_EQ(DocumentPixels(), canvasPixels);
        EXPECT_EQ(Steps(), steps);
    }
    EXPECT_EQ(Mismatch(), "");

    // Unlocked, the layer takes the stroke.
    Menu("MenuLayers|Lock");
    ASSERT_EQ(document->selected_cruiser->flags & Picture::kCruiserLocked, 0u);
    alerts.shown.clear();
    DragOn(view, At(20, 70), At(180, 70), {}, 24);
    screen_check::Settle();
    EXPECT_EQ(alerts.shown, std::vector<std::string>{});
    EXPECT_NE(screen_check::PixelsOf(layer), layerPixels);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "");

    // Locked again, a channel being edited takes a stroke whatever the
    // layer's lock.
    Menu("MenuLayers|Lock");
    Menu("MenuMasksPal|New");
    ASSERT_NE(document->current_mask, nullptr);
    ASSERT_EQ(document->current_mask->type, mask_channel);
    user_mask* channel = document->current_mask->mask;
    auto channelValues = [&] {
        std::vector<uint8_t> all(size_t(document->width) * size_t(document->height));
        for (int y = 0; y < document->height; ++y)
            EXPECT_TRUE(get_mask_span_packed(channel, short(y), 0, short(document->width),
                                             all.data() + size_t(y) * size_t(document->width)));
        return all;
    };
    const std::vector<uint8_t> blank = channelValues();
    const std::vector<uint32_t> strokedLayer = screen_check::PixelsOf(layer);
    ASSERT_EQ(PlayLines("white.txt", "color red 255 green 255 blue 255\n"), "");
    alerts.shown.clear();
    DragOn(view, At(20, 50), At(180, 50), {}, 24);
    screen_check::Settle();
    EXPECT_EQ(alerts.shown, std::vector<std::string>{});
    EXPECT_NE(channelValues(), blank) << "the channel painted";
    EXPECT_EQ(screen_check::PixelsOf(layer), strokedLayer) << "the layer as it was";
}

} // namespace
} // namespace locked_layer_window_test
