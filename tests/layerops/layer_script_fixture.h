// Layer-operation tests that play scripts: the script tables and the layer
// operations' handlers installed, a playback host that sees the main canvas
// and its current layer, and helpers that play script text and read the
// composite of a document.
#pragma once

#include "layerops_fixture.h"

#include <string>
#include <vector>

#include "brush/engine/chosen_brush.h"
#include "layerops/layerops.h"
#include "script/playback.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "selection/selection_scripts.h"
#include "shapes/selection_path_scripts.h"
#include "support/session_text.h"

namespace layerops_test {

struct TokenHost : Zantiq::Orvella::Script::IPlaybackHost {
    Zantiq::Orvella::Picture::canvas* ActiveDocument() override { return Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(); }
    bool HasFloatingSelection() override {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
        return c && c->selected_cruiser;
    }
};

class LayerTokens : public LayerOpsTest {
protected:
    void SetUp() override {
        LayerOpsTest::SetUp();
        reset_session_channels();
        ASSERT_TRUE(initialize_scripts());
        Ops::layerops_init(); // the script's view of the layer tree and the handlers
        Zantiq::Orvella::Selection::attach_selection_script_handlers(); // float_move_delta
        Zantiq::Orvella::Shapes::attach_selection_path_scripts(true);   // the recorded layer selection
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&host);
    }
    void TearDown() override {
        kill_all_sessions();
        terminate_script_tables();
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        LayerOpsTest::TearDown();
    }
    // Plays script text; what the playback recorded again comes back as text.
    bool Play(const std::string& text, std::string* recorded = nullptr) {
        bool ok = false;
        const std::vector<unsigned char> script = orvella_test::session_from_text(text, &ok);
        EXPECT_TRUE(ok) << text;
        orvella_test::RecordingChannel channel;
        const bool played = playback_session(script.data(), script.size(), "layers", false);
        if (recorded) *recorded = channel.text();
        return played;
    }
    // Replays the first token of script text through a handler directly.
    static bool Replay(const std::string& text, script_handler handler) {
        bool ok = false;
        const std::vector<unsigned char> script = orvella_test::session_from_text(text, &ok);
        EXPECT_TRUE(ok) << text;
        session_channel* channel = session_init(1, script.data(), script.size());
        token_header header{};
        EXPECT_EQ(session_get_header(channel, &header), 0);
        const bool played = handler(kRequestReplay, channel, &header, nullptr, false);
        session_dispose(channel);
        return played;
    }
    // The composited picture of a document, row after row.
    std::vector<unsigned int> Composite(Zantiq::Orvella::Picture::canvas* c) {
        std::vector<unsigned int> out(size_t(c->height) * size_t(c->width));
        model->composite_start();
        for (int y = 0; y < c->height; ++y)
            EXPECT_TRUE(model->pb_get_composited(c, y, 0, c->width, out.data() + size_t(y) * size_t(c->width)));
        return out;
    }
    TokenHost host;
};


} // namespace layerops_test
