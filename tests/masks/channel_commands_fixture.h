// What the tests of the channel commands start from: the channels fixture
// with the script vocabulary and the channel scripts attached, a playback
// host, alerts kept, documents with channels of known values, layers with
// channels, a recording in memory and the channel values read back.
#pragma once

#include "channels_fixture.h"

#include "masks/channel_attributes.h"
#include "masks/channel_command_seams.h"
#include "masks/channel_commands.h"
#include "picture/undo.h"
#include "script/playback.h"
#include "script/recording.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"

#include <string>
#include <vector>

namespace channels_test {

// Sets up a script session around each channel command test and takes it apart again. SetUp adds
// an alert recorder, the script tables, the channel scripts and a playback host to the base
// fixture; TearDown undoes these and empties the canvases. Tests build their documents with
// Channel and Layer, run commands between Record and Recorded, and compare pixels through Values.
// Play goes the other way, from text to session bytes to playback, and its lines act on the canvas
// that the host returns.
class ScriptHost : public Zantiq::Orvella::Script::IPlaybackHost {
public:
    Zantiq::Orvella::Picture::canvas* ActiveDocument() override { return Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(); }
};

class ChannelCommandsTest : public ChannelsTest {
protected:
    void SetUp() override {
        ChannelsTest::SetUp();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        reset_session_channels();
        // A failure here leaves SetUp at once, so the channel scripts and the playback host are
        // attached only once the tables exist.
        ASSERT_TRUE(initialize_scripts());
        Zantiq::Orvella::Masks::attach_channel_scripts(true);
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&player);
    }
    void TearDown() override {
        // Still set only when a test stopped between Record and Recorded; the session goes before
        // the script tables are terminated.
        if (mRecording != nullptr) session_dispose(mRecording);
        // One stop may not be enough, so this repeats until no playback is left before the host is
        // taken away.
        while (script_playback().global_pbs)
            playback_stop(true);
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        kill_all_sessions();
        terminate_script_tables();
        for (Zantiq::Orvella::Picture::canvas* c : mCanvases) {
            // Cleared first so that the canvas does not keep a selected layer that the loop below
            // disposes of.
            c->set_selected_cruiser(nullptr);
            while (!emptyqueue(&c->children)) {
                Zantiq::Orvella::Utility::queue* first = c->children.next;
                // Each layer is unlinked before it is disposed of, and the head is read afresh
                // each time, so no link of a freed layer is followed.
                remqueue(first);
                dispose_cruiser(Zantiq::Orvella::Picture::cruiser::FromLink(first));
            }
        }
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        ChannelsTest::TearDown();
    }

    // A canvas channel whose values differ per row, column and seed.
    static user_mask* Channel(Zantiq::Orvella::Picture::canvas* c, const char* name, int seed) {
        user_mask* m = new_user_mask(c, c, TKvoStringUTF8(name));
        EXPECT_NE(m, nullptr);
        if (m != nullptr) Fill(m, c->height, c->width, seed);
        return m;
    }
    // The x * y * seed term makes rows differ by more than a shift, so a copy that is misplaced
    // shows up. With seed 3, column 2 of row 1 gets 6 + 7 + 6 + 3 = 22; larger sums wrap at 256.
    static void Fill(user_mask* m, int rows, int columns, int seed) {
        std::vector<uint8_t> row(static_cast<size_t>(columns));
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x)
                row[size_t(x)] = uint8_t((x * 3 + y * 7 + x * y * seed + seed) % 256);
            ASSERT_EQ(m->database->pb_put_mask_packed(short(y), 0, short(columns), row.data()),
                      Zantiq::Orvella::RIP::PixelStatus::done);
        }
    }
    // The result is row by row without padding: column x of row y is at y * columns + x.
    static std::vector<uint8_t> Values(user_mask* m, int rows, int columns) {
        std::vector<uint8_t> all(size_t(rows) * size_t(columns));
        for (int y = 0; y < rows; ++y)
            EXPECT_TRUE(get_mask_span_packed(m, short(y), 0, short(columns),
                                             all.data() + size_t(y) * size_t(columns)));
        return all;
    }
    static std::vector<user_mask*> Channels(Zantiq::Orvella::Picture::picture* p) {
        std::vector<user_mask*> all;
        // The list is circular with the picture's own link as its end, so an empty list gives an
        // empty vector. Tests rely on the list order when they index the result.
        for (Zantiq::Orvella::Utility::queue* q = p->user_masks.next; q != &p->user_masks;
             q = q->next)
            all.push_back(user_mask::FromLink(q));
        return all;
    }
    // An image layer of the document at (left, top), made current.
    Zantiq::Orvella::Picture::layer* Layer(Zantiq::Orvella::Picture::canvas* c, int left, int top, int height, int width) {
        Zantiq::Orvella::Picture::layer* l = Zantiq::Orvella::Picture::make_picture_scrap(short(height), short(width), 0xFF000000u, false);
        EXPECT_NE(l, nullptr);
        l->kind = Zantiq::Orvella::Picture::kCruiserImage;
        l->name = TKvoStringUTF8("Layer");
        l->h = int16_t(left), l->v = int16_t(top);
        // Rect takes top, left, bottom, right: left 40, top 10, height 20 and width 40 give {10,
        // 40, 30, 80}.
        l->bounds = Rect{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
        append_cruiser(&c->children, l);
        c->set_selected_cruiser(l);
        return l;
    }

    // Starts recording into memory; Recorded() ends it and gives its text.
    void Record() {
        const short storage = script_sessions().session_storage_type;
        script_sessions().session_storage_type = 1;
        mRecording = start_recording_session(false);
        // The setting is put back before the assertion, which would leave the method on failure.
        script_sessions().session_storage_type = storage;
        ASSERT_NE(mRecording, nullptr);
    }
    std::vector<unsigned char> RecordedBytes() {
        EXPECT_NE(mRecording, nullptr);
        if (mRecording == nullptr) return {};
        // The recording is ended before its length is read, and the bytes are copied out before
        // the session that holds the buffer is disposed of.
        token_end(mRecording);
        const auto* start = reinterpret_cast<const unsigned char*>(*mRecording->buffer);
        std::vector<unsigned char> bytes(start, start + channel_bytes_written(mRecording));
        session_dispose(mRecording);
        // Keeps TearDown from disposing of the session a second time.
        mRecording = nullptr;
        return bytes;
    }
    std::string Recorded() { return orvella_test::session_to_text(RecordedBytes()); }
    // Plays script text; the player's answer.
    static bool Play(const std::string& text) {
        bool ok = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(text, &ok);
        EXPECT_TRUE(ok) << text;
        // Text that does not parse is never played, and counts as a refusal.
        return ok && playback_session(bytes.data(), bytes.size(), "channels", false);
    }

    orvella_test::RecordingAlertPresenter alerts;
    ScriptHost player;
    session_channel* mRecording = nullptr;
};

} // namespace channels_test
