// What the selection and channel transfer tests start from: the channels
// fixture with the script tables set up, playback seeing the main canvas,
// image layers made on request (with a layer mask placed where asked), and
// readers and writers of selection bytes and channel values.
#pragma once

#include "channels_fixture.h"

#include "layers/layer_tree.h"
#include "masks/selection_channel_scripts.h"
#include "masks/selection_transfer.h"
#include "picture/undo.h"
#include "script/playback.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"
#include "selection/selection_state.h"
#include "support/session_text.h"

#include <string>
#include <vector>

namespace transfer_test {

using MaskBytes = std::vector<uint8_t>;

// Script text as session bytes; the text must read.
inline std::vector<unsigned char> TextSession(const std::string& text) {
    bool ok = false;
    std::vector<unsigned char> bytes = orvella_test::session_from_text(text, &ok);
    EXPECT_TRUE(ok) << text;
    return bytes;
}

// The length word of the first token of a session.
inline uint32_t FirstTokenLength(const std::vector<unsigned char>& bytes) {
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    EXPECT_EQ(session_get_header(channel, &header), 0);
    session_dispose(channel);
    return header.length;
}

// Plays script text back as the session named `name`.
inline bool PlayText(const std::string& text, const char* name) {
    const std::vector<unsigned char> bytes = TextSession(text);
    return playback_session(bytes.data(), bytes.size(), name, false);
}

using TokenProcedure = bool (*)(short, session_channel*, token_header*, char**, bool);

// What the token's own procedure answers when the first token of the session
// is played (playback itself goes on past a step that fails).
inline bool ReplayFirstToken(const std::vector<unsigned char>& bytes, TokenProcedure procedure) {
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    EXPECT_EQ(session_get_header(channel, &header), 0);
    const bool played = procedure(kRequestReplay, channel, &header, nullptr, false);
    session_dispose(channel);
    return played;
}

class PlaybackSeesMainCanvas : public Zantiq::Orvella::Script::IPlaybackHost {
public:
    Zantiq::Orvella::Picture::canvas* ActiveDocument() override { return Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(); }
};

class TransferTest : public channels_test::ChannelsTest {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        reset_session_channels();
        ASSERT_TRUE(initialize_scripts());
        Zantiq::Orvella::Masks::attach_selection_channel_scripts(true);
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&mHost);
    }
    void TearDown() override {
        kill_all_sessions();
        terminate_script_tables();
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        for (Zantiq::Orvella::Picture::canvas* c : mCanvases) {
            c->set_selected_cruiser(nullptr);
            while (c->undo_queue.next != nullptr && !emptyqueue(&c->undo_queue))
                dispose_undo_stack_entry(Zantiq::Orvella::Picture::base_undo_stack_entry::FromLink(c->undo_queue.next));
            while (c->redo_queue.next != nullptr && !emptyqueue(&c->redo_queue))
                dispose_undo_stack_entry(Zantiq::Orvella::Picture::base_undo_stack_entry::FromLink(c->redo_queue.next));
        }
        for (Zantiq::Orvella::Picture::layer* l : mLayers) {
            if (l->mask != nullptr) dispose_user_mask(l->mask);
            l->mask = nullptr;
            Zantiq::Orvella::Utility::remqueue(&l->link);
            dispose_picture(l);
        }
        ChannelsTest::TearDown();
    }

    // An image layer at (left, top) whose transparency byte is `alpha` at
    // (x, y) as the function gives it, made current.
    template <class Alpha>
    Zantiq::Orvella::Picture::layer* Layer(Zantiq::Orvella::Picture::canvas* c, const char* name, int top, int left, int height, int width, Alpha alpha) {
        Zantiq::Orvella::Picture::layer* l = Zantiq::Orvella::Picture::make_picture_scrap(short(height), short(width), 0xFF000000u, false);
        EXPECT_NE(l, nullptr);
        l->kind = Zantiq::Orvella::Picture::kCruiserImage;
        l->name = TKvoStringUTF8(name);
        l->h = int16_t(left);
        l->v = int16_t(top);
        l->bounds = Rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
        std::vector<uint32_t> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = uint32_t(alpha(x, y)) << 24 | 0x00204060u;
            EXPECT_EQ(l->pixel_db->pb_put(short(y), 0, short(width), row.data()), Zantiq::Orvella::RIP::PixelStatus::done);
        }
        append_cruiser(&c->children, l);
        c->set_selected_cruiser(l);
        mLayers.push_back(l);
        return l;
    }
    // Gives the layer a layer mask whose database covers `full` on the
    // canvas (its corner where the mask's value (0, 0) lies), all `fill`.
    static layer_mask* GiveLayerMask(Zantiq::Orvella::Picture::layer* l, const Rect& full, uint8_t fill) {
        auto* m = new layer_mask;
        m->represents = true;
        m->layer_rect = l->bounds;
        m->extent = full;
        OffsetRect(&m->extent, int16_t(-l->bounds.left), int16_t(-l->bounds.top));
        const int width = full.right - full.left, height = full.bottom - full.top;
        Zantiq::Orvella::Picture::picture_database::new_database(m->database, l, short((width + 3) / 4), short(height),
                                       uint32_t(fill) * 0x01010101u, Zantiq::Orvella::RIP::tile_data_pixels, false, 0.0, 0.0);
        EXPECT_TRUE(m->database.valid());
        l->mask = m;
        return m;
    }
    // Rebuilds the main canvas's list from its current layer.
    static void ResetList() { mask_list_reset(); }

    // The selection bytes of the whole canvas, row by row.
    static MaskBytes Selection(Zantiq::Orvella::Picture::canvas* c) {
        MaskBytes all;
        EXPECT_TRUE(Zantiq::Orvella::Selection::get_mask_area(c, Zantiq::Orvella::Selection::whole_canvas(c), all));
        return all;
    }
    // A selection with values that differ from pixel to pixel.
    static void Pattern(Zantiq::Orvella::Picture::canvas* c, int seed) {
        std::vector<uint8_t> row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = uint8_t((x * 7 + y * 13 + x * y * seed) % 256);
            ASSERT_TRUE(Zantiq::Orvella::Selection::put_mask_row(c, y, 0, c->width, row.data()));
        }
    }
    // The values of a channel, `rows` by `columns` from (0, 0).
    static MaskBytes Read(user_mask* m, int rows, int columns) {
        MaskBytes all(size_t(rows) * size_t(columns), 0);
        for (int y = 0; y < rows; ++y)
            EXPECT_EQ(m->database->pb_get_mask_packed(short(y), 0, short(columns), all.data() + size_t(y) * columns,
                                                      false),
                      Zantiq::Orvella::RIP::PixelStatus::done);
        return all;
    }
    static void Fill(user_mask* m, int rows, int columns, uint8_t value) {
        MaskBytes row(size_t(columns), value);
        for (int y = 0; y < rows; ++y)
            ASSERT_EQ(m->database->pb_put_mask_packed(short(y), 0, short(columns), row.data()), Zantiq::Orvella::RIP::PixelStatus::done);
    }
    static mask_entry* EntryOf(Zantiq::Orvella::Picture::canvas* c, const user_mask* m) {
        for (mask_entry* e : Entries(c))
            if (e->mask == m) return e;
        return nullptr;
    }
    static int UndoCount(Zantiq::Orvella::Picture::canvas* c) { return countqueue(&c->undo_queue); }

    std::vector<Zantiq::Orvella::Picture::layer*> mLayers;
    PlaybackSeesMainCanvas mHost;
};

} // namespace transfer_test
