// The stacking-order commands: where the current layer goes, undo and redo of
// the move, the tokens, and a layer already at its end that stays without an
// undo entry or a token.
#include <gtest/gtest.h>

#include "layers/layer_order.h"
#include "layers_fixture.h"
#include "picture/undo.h"
#include "script/playback.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using namespace Zantiq::Orvella::Layers;

// Playback sees the main canvas and its current layer.
class LayerHost : public Zantiq::Orvella::Script::IPlaybackHost {
public:
    Picture::canvas* ActiveDocument() override { return Picture::canvas::GetCanvasMainBuffer(); }
    bool HasFloatingSelection() override {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        return c && c->selected_cruiser;
    }
};

class LayerOrderTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        reset_session_channels();
        ASSERT_TRUE(initialize_scripts());
        attach_layer_order_script_handlers();
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&mHost);
    }
    void TearDown() override {
        kill_all_sessions();
        terminate_script_tables();
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        LayersTest::TearDown();
    }
    // Bottom to top.
    static std::vector<Picture::cruiser*> Order(Picture::cruiser_group* g) {
        std::vector<Picture::cruiser*> out;
        for (Utility::queue* q = g->children.next; q != &g->children; q = q->next)
            out.push_back(Picture::cruiser::FromLink(q));
        return out;
    }
    LayerHost mHost;
};

// Four layers a (bottom) to d (top); b and d overlap, c overlaps nothing.
TEST_F(LayerOrderTest, MovesGoToTheEndOrPastTheNextOverlappingLayer) {
    struct Case {
        const char* name;
        int current;
        StackMove move;
        std::vector<int> order;
        const char* token;
    };
    const Case cases[] = {
        {"front", 0, StackMove::front, {1, 2, 3, 0}, "floating_bring_to_front\n"},
        {"back", 3, StackMove::back, {3, 0, 1, 2}, "floating_send_to_back\n"},
        {"forward past the layer that does not overlap", 1, StackMove::forward, {0, 2, 3, 1},
         "floating_forward_one\n"},
        {"backward past it", 3, StackMove::backward, {0, 3, 1, 2}, "floating_backward_one\n"},
        {"forward without overlap: to the top", 2, StackMove::forward, {0, 1, 3, 2}, "floating_forward_one\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Picture::canvas* c = Document(40, 40);
        std::vector<Picture::cruiser*> l;
        for (int i = 0; i < 4; ++i) l.push_back(Layer(c));
        l[0]->bounds = Rect{0, 0, 10, 10};
        l[1]->bounds = Rect{20, 20, 30, 30};
        l[2]->bounds = Rect{0, 30, 5, 40};
        l[3]->bounds = Rect{25, 25, 35, 35};
        c->selected_cruiser = l[size_t(k.current)];
        const std::vector<Picture::cruiser*> before = Order(c);
        orvella_test::RecordingChannel recording;
        ASSERT_TRUE(move_in_stack(c, k.move));
        std::vector<Picture::cruiser*> expected;
        for (int i : k.order) expected.push_back(l[size_t(i)]);
        EXPECT_EQ(Order(c), expected);
        EXPECT_EQ(recording.text(), k.token);
        Picture::undo(false);
        EXPECT_EQ(Order(c), before);
        Picture::redo();
        EXPECT_EQ(Order(c), expected);
        Picture::undo(false);

        // The recorded token plays back to the same order.
        bool ok = false;
        std::vector<unsigned char> script = orvella_test::session_from_text(k.token, &ok);
        ASSERT_TRUE(ok);
        c->selected_cruiser = l[size_t(k.current)];
        ASSERT_TRUE(playback_session(script.data(), script.size(), "order", false));
        EXPECT_EQ(Order(c), expected);
    }
}

// Bringing the top layer to the front (or the bottom one to the back, or
// moving forward from the top) changes nothing: no undo entry, no token.
TEST_F(LayerOrderTest, ALayerAtItsEndStaysWithoutUndoOrToken) {
    Picture::canvas* c = Document(20, 20);
    Picture::cruiser* bottom = Layer(c);
    Picture::cruiser* top = Layer(c);
    const std::pair<Picture::cruiser*, StackMove> cases[] = {
        {top, StackMove::front}, {top, StackMove::forward}, {bottom, StackMove::back}, {bottom, StackMove::backward}};
    for (const auto& [item, move] : cases) {
        c->selected_cruiser = item;
        orvella_test::RecordingChannel recording;
        EXPECT_FALSE(move_in_stack(c, move));
        EXPECT_EQ(recording.text(), "");
        EXPECT_EQ(newest_undo_entry(c), nullptr);
    }
    c->selected_cruiser = nullptr;
    EXPECT_FALSE(move_in_stack(c, StackMove::front));
}

} // namespace
