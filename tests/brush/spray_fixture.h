// A document, a brush host whose mask and undo a test sets, a tool host that
// records the redraw requests, and strokes of pen samples run through a
// media tool, for the airbrush and spatter tests.
#pragma once


#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/cbrush.h"
#include "brush/engine/engine_context.h"
#include "brush/media/airbrush_common.h"
#include "brush/media/spatter_slots.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "support/golden_image.h"

// Runs whole strokes through a media tool and gathers what a test needs to judge them. SetUp
// installs the two hosts and puts the brush, spray settings and random generator into a known
// state; a test may then set the mask or undo answer. Stroke turns samples into tracking states
// and drives the tool from set-up to end, while the tool host collects the redraw rectangles.
// ChangesInsideUpdates later compares the pixels read before and after with those rectangles.
class SprayBrushHost : public Zantiq::Orvella::Brush::IBrushHost {
public:
    Zantiq::Orvella::Brush::drawing_mask main_drawing_mask() override { return mask; }
    bool main_drawing_undo() override { return undo_on; }
    Zantiq::Orvella::Brush::drawing_mask mask;
    bool undo_on = false;
};

// Keeps the rectangle of each request in order and ignores the other two arguments. The list is
// not cleared between strokes, so after two strokes it holds the requests of both.
class SprayToolHost : public Zantiq::Orvella::Brush::IBrushToolHost {
public:
    void output_point_update(const Rect& r, short, bool) override { updates.push_back(r); }
    std::vector<Rect> updates;
};

// One pen sample: position in pixels, pressure 0..1, tilt 0..pi/2 and
// bearing 0..2 pi in radians.
struct SpraySample {
    float x, y;
    float pressure = 1.0f;
    float tilt = 0.0f;
    float bearing = 0.0f;
};

class SprayTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        // The hosts are members of this fixture, so TearDown must unhook them before the fixture
        // is destroyed.
        Zantiq::Orvella::Brush::BrushHost::set(&host);
        Zantiq::Orvella::Brush::BrushToolHost::set(&tools);
        orvella_test::ResetEngineAndBrush();
        // Set after the reset, which could otherwise overwrite it.
        active_brush().BSR.span_mode = 1;
        Zantiq::Orvella::Brush::spray_def = Zantiq::Orvella::Brush::spray_settings{};
        Zantiq::Orvella::Brush::SpatterMedia::set(nullptr);
        globals.color = 0x00C02040;
        // A fixed seed makes the random choices of a stroke repeat, without which golden images
        // could not be compared.
        globals.random->Reset(12345);
    }
    void TearDown() override {
        Zantiq::Orvella::Brush::BrushHost::set(nullptr);
        Zantiq::Orvella::Brush::BrushToolHost::set(nullptr);
        Zantiq::Orvella::Brush::CBrushDispose();
        orvella_test::ResetEngineAndBrush();
        Zantiq::Orvella::Brush::spray_def = Zantiq::Orvella::Brush::spray_settings{};
        Zantiq::Orvella::Brush::SpatterMedia::set(nullptr);
        Zantiq::Orvella::Picture::main_drawing_picture = nullptr;
        Zantiq::Orvella::Picture::main_drawing_buffer = nullptr;
        // The fixture owns the channels made by Channel. They go after the brush host is unhooked,
        // because its mask may still point to one.
        for (Zantiq::Orvella::RIP::IPictureDatabase* db : channels) Zantiq::Orvella::Picture::tile_store::dispose(db);
        UndoTest::TearDown();
    }

    // Converts to 16.16 fixed point, with tilt and bearing scaled so that their full range is
    // 65536: x of 10.5 becomes 688128, a tilt of pi/4 becomes 32768 and a bearing of pi becomes
    // 32768.
    static Zantiq::Orvella::Brush::OwnedTrackingState State(const SpraySample& s) {
        Zantiq::Orvella::Brush::OwnedTrackingState st;
        st.pnt.x = int32_t(std::lround(s.x * 65536.0));
        st.pnt.y = int32_t(std::lround(s.y * 65536.0));
        st.pnt.pressure = int32_t(std::lround(s.pressure * 65536.0));
        st.pnt.tilt = int32_t(std::lround(s.tilt / (M_PI / 2) * 65536.0));
        st.pnt.bearing = int32_t(std::lround(s.bearing / (2 * M_PI) * 65536.0));
        return st;
    }

    // Runs a whole stroke through the tool: set-up, one PaintVector per
    // sample (the first without a previous state), end.
    void Stroke(Zantiq::Orvella::Brush::CBrush& tool, Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* c,
                const std::vector<SpraySample>& samples, bool flip = false) {
        tool.SetUpStroke(g_engine_stroke(), target, c, nullptr);
        Zantiq::Orvella::Brush::OwnedTrackingState prev;
        Zantiq::Orvella::Brush::PaintVectorArgs args;
        for (size_t i = 0; i < samples.size(); ++i) {
            Zantiq::Orvella::Brush::OwnedTrackingState cur = State(samples[i]);
            // Only the first sample has no previous state and passes true for the flag after the
            // current state. An empty sample list goes straight from set-up to end.
            tool.PaintVector(0, i == 0 ? nullptr : &prev, &cur, i == 0,
                             Zantiq::Orvella::Brush::kBlendCover, flip, nullptr, args);
            // Copied, because cur lives for one pass of the loop and the next call needs its
            // values.
            prev = cur;
        }
        Zantiq::Orvella::Utility::CRect end;
        tool.EndStroke(end);
        // One rectangle per stroke, in the order the strokes ran.
        ends.push_back(end);
    }

    static std::vector<uint32_t> Pixels(Zantiq::Orvella::Picture::picture* p, Zantiq::Orvella::Picture::picture_database& db) {
        // Row by row without padding, so pixel (x, y) is at y * width + x.
        std::vector<uint32_t> out(size_t(p->width) * size_t(p->height));
        for (int y = 0; y < p->height; ++y)
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(db.get(), y, 0, p->width, out.data() + size_t(y) * p->width));
        return out;
    }
    static std::vector<uint32_t> Pixels(Zantiq::Orvella::Picture::picture* p) { return Pixels(p, p->pixel_db); }

    static void Fill(Zantiq::Orvella::Picture::picture* p, Rect r, uint32_t value) {
        // The right and bottom edges are exclusive. A right edge left of the left one would turn
        // into a huge size here.
        std::vector<unsigned int> row(size_t(r.right - r.left), value);
        for (int y = r.top; y < r.bottom; ++y)
            ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(p->pixel_db.get(), y, r.left, r.right - r.left, row.data()));
    }

    // Whether every pixel that differs lies inside one of the redraw
    // requests; counts the differing pixels into `changed`.
    bool ChangesInsideUpdates(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int w,
                              int& changed) const {
        changed = 0;
        bool inside_all = true;
        for (size_t i = 0; i < before.size(); ++i) {
            if (before[i] == after[i]) continue;
            ++changed;
            // For a width of 100, index 205 is x = 5, y = 2. Both vectors must have the same size
            // and this row width.
            const int x = int(i % size_t(w)), y = int(i / size_t(w));
            bool inside = false;
            for (const Rect& r : tools.updates)
                inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            // The loop carries on after a stray pixel so that the count of changes is complete.
            inside_all = inside_all && inside;
        }
        return inside_all;
    }

    // An 8-bit channel for a picture of w x h (four values to a word).
    Zantiq::Orvella::RIP::IPictureDatabase* Channel(int w, int h) {
        // Rounded up to whole words: a width of 10 takes 3 words.
        Zantiq::Orvella::RIP::IPictureDatabase* db = Zantiq::Orvella::Picture::tile_store::create(short((w + 3) / 4), short(h), 0, Zantiq::Orvella::RIP::tile_data_pixels, 0, 0);
        channels.push_back(db);
        return db;
    }
    // The leftmost of the four values is the low byte of its word: x = 6 is in word 1, shifted
    // down by 16 bits.
    static uint8_t ChannelValue(Zantiq::Orvella::RIP::IPictureDatabase* db, int x, int y) {
        unsigned int word = 0;
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(db, y, x / 4, 1, &word));
        return uint8_t(word >> (8 * (x % 4)));
    }

    // Golden images of small strokes live in tests/data/media; they are
    // written when ORVELLA_UPDATE_GOLDEN=1 and compared otherwise.
    static void ExpectGolden(const std::string& name, const std::vector<uint32_t>& pixels, int w, int h) {
        // One step of floating-point slack between compilers.
        constexpr int kTolerance = 1;
        EXPECT_TRUE(orvella_test::MatchesGoldenImage(orvella_test::GoldenPath("media/" + name), pixels, w, h,
                                                     kTolerance));
    }

    SprayBrushHost host;
    SprayToolHost tools;
    Zantiq::Orvella::Brush::CBrushGlobals globals;
    std::vector<Zantiq::Orvella::Utility::CRect> ends;
    std::vector<Zantiq::Orvella::RIP::IPictureDatabase*> channels;
};
