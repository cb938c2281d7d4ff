// The paint bucket without a window: what a click fills for each selection
// state, the limit rectangle of a drag, lock-out, tolerance, groups and a
// missing clone source, the settings and their reset, the options dialog,
// and the script lines: their text forms, their range checks and playback.
#include "selection/paint_bucket.h"

#include "selection/bucket_fill.h"
#include "selection/bucket_scripts.h"
#include "selection/rect_fills.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"

#include "selection_fixture.h"

#include "commands/control_procs.h"
#include "databinding/data_source.h"
#include "databinding/events.h"
#include "picture/picture_create.h"
#include "picture/undo.h"
#include "picture/undo_masks.h"
#include "platform/binding/data_binding_events.h"
#include "resources/alerts.h"
#include "support/data_source_lookup.h"
#include "support/session_text.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

#include <functional>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace paint_bucket_test {

using namespace Zantiq::Orvella::Selection;
using namespace selection_test;

constexpr uint32_t kGround = 0xFF000000u; // black, nothing selected
constexpr uint32_t kBox = 0xFF204060u;
constexpr uint32_t kPaint = 0x00112233u;

class Alerts : public Zantiq::Orvella::Resources::IAlertPresenter {
public:
    signed char showMessage(const std::wstring&, int) override {
        ++shown;
        return 1;
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        keys.push_back(key);
        ++shown;
        return 1;
    }
    int shown = 0;
    std::vector<std::string> keys;
};

class Host : public IPaintBucketHost {
public:
    int run_dialog(const std::wstring& layout) override {
        layouts.push_back(layout);
        if (answer) answer();
        return ok ? 1 : 0;
    }
    uint32_t fill_colour() override { return colour; }
    bool preserve_transparency() override { return preserve; }
    uint32_t colour = kPaint;
    bool preserve = false;
    std::function<void()> answer;
    bool ok = true;
    std::vector<std::wstring> layouts;
};

class PaintBucket : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        PaintBucketHost::set(&host);
        install_paint_bucket();
        paint_bucket() = PaintBucketState{};
    }
    void TearDown() override {
        (void)Zantiq::Orvella::Tools::set_tool(Zantiq::Orvella::Tools::kBrushToolNumber);
        attach_bucket_scripts(false);
        PaintBucketHost::set(nullptr);
        paint_bucket() = PaintBucketState{};
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        SelectionTest::TearDown();
    }
    static uint32_t At(Picture::picture* p, int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &v));
        return v;
    }
    static void Put(Picture::picture* p, int x, int y, uint32_t v) {
        EXPECT_TRUE(tile_store::put_row(p->pixel_db.get(), y, x, 1, &v));
    }
    // A 16 x 12 canvas of `ground` with a box of `box` at columns 4..9,
    // rows 3..7.
    Picture::canvas* Boxed(uint32_t ground = kGround, uint32_t box = kBox) {
        Picture::canvas* c = Document(12, 16);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) Put(c, x, y, (x >= 4 && x < 10 && y >= 3 && y < 8) ? box : ground);
        return c;
    }
    // How many pixels of the canvas carry the paint colour.
    static int Painted(Picture::picture* p) {
        int n = 0;
        for (uint32_t v : Pixels(p)) n += (v & 0x00FFFFFFu) == kPaint;
        return n;
    }
    // A click replayed at (x, y) of the canvas (no window: the point is taken as is).
    static bool Click(Picture::canvas* c, int x, int y) { return bucket_press(c, Point{0, 0}, Point{short(y), short(x)}, true, nullptr); }
    std::vector<unsigned char> Script(const std::string& lines) {
        bool ok = false;
        auto bytes = orvella_test::session_from_text(lines, &ok);
        EXPECT_TRUE(ok) << lines;
        return bytes;
    }
    bool Play(const std::string& lines) {
        const auto bytes = Script(lines);
        return playback_session(bytes.data(), bytes.size(), "bucket", false);
    }

    Alerts alerts;
    Host host;
};

TEST_F(PaintBucket, EachSelectionStateChoosesItsFill) {
    struct Case {
        const char* name;
        std::function<void(Picture::canvas*)> select;
        int16_t layer_to_fill;
        Point click; // h, v order given below as {v, h}
        int16_t what;
        int painted;
    };
    const Rect rect{2, 2, 6, 6};
    const Case cases[] = {
        {"no selection: the colour region", [](Picture::canvas*) {}, 0, {5, 5}, kFillColourRegion, 30},
        {"no selection, cel: the cel region", [](Picture::canvas*) {}, 1, {0, 0}, kFillCelRegion, 16 * 12},
        {"rectangle, inside: the rectangle", [&](Picture::canvas* c) { ASSERT_TRUE(make_new_rect_selection(c, rect, false)); },
         0, {3, 3}, kFillRectangleSelection, 16},
        {"rectangle, outside: all but the rectangle",
         [&](Picture::canvas* c) { ASSERT_TRUE(make_new_rect_selection(c, rect, false)); }, 0, {10, 14},
         kFillRectangleSelection, 16 * 12 - 16},
        {"oval, inside: through the selection",
         [&](Picture::canvas* c) { ASSERT_TRUE(make_oval_selection(c, Rect{0, 0, 12, 16}, kNew, false, false)); }, 0,
         {6, 8}, kFillThroughSelection, -1},
    };
    for (const Case& k : cases) {
        Picture::canvas* c = Boxed();
        k.select(c);
        paint_bucket().layer_to_fill = k.layer_to_fill;
        paint_bucket().fill_tolerance = 0;
        paint_bucket().fill_antialias = 0;
        EXPECT_FALSE(Click(c, k.click.h, k.click.v)) << k.name;
        EXPECT_EQ(paint_bucket().what_to_fill, k.what) << k.name;
        if (k.painted >= 0)
            EXPECT_EQ(Painted(c), k.painted) << k.name;
        else
            EXPECT_GT(Painted(c), 0) << k.name;
        EXPECT_NE(newest_undo_entry(c), nullptr) << k.name;
        EXPECT_TRUE(c->changes) << k.name;
        EXPECT_EQ(alerts.shown, 0) << k.name;
    }
}

TEST_F(PaintBucket, ExactMatchingOnlyWithoutToleranceFeatherAndAntialias) {
    // A ground of two colours one level apart: exact matching keeps them
    // apart, any of the three settings joins them.
    struct Case {
        int16_t tolerance, feather, antialias;
        bool joined;
    };
    const Case cases[] = {{0, 0, 0, false}, {1, 0, 0, true}, {0, 2, 0, true}, {0, 0, 1, true}};
    for (const Case& k : cases) {
        Picture::canvas* c = Boxed();
        for (int x = 8; x < 16; ++x)
            for (int y = 0; y < 12; ++y)
                if (x >= 10 || y < 3 || y >= 8) Put(c, x, y, 0xFF000001u);
        PaintBucketState& s = paint_bucket();
        s.fill_tolerance = k.tolerance;
        s.fill_feather = k.feather;
        s.fill_antialias = k.antialias;
        EXPECT_FALSE(Click(c, 0, 0));
        EXPECT_EQ((At(c, 15, 11) & 0x00FFFFFFu) != 1u, k.joined) << k.tolerance << k.feather << k.antialias;
        EXPECT_EQ(At(c, 1, 1) & 0x00FFFFFFu, kPaint);
        EXPECT_EQ(At(c, 6, 5), kBox);
    }
}

TEST_F(PaintBucket, LockOutColourGroupAndMissingCloneSourceFillNothing) {
    Recording rec;
    Picture::canvas* c = Boxed();
    PaintBucketState& s = paint_bucket();
    // A seed of the lock-out colour, even with tolerance.
    s.do_lockout = true;
    s.lockout_pix = kBox & 0x00FFFFFFu;
    EXPECT_FALSE(Click(c, 5, 5));
    EXPECT_EQ(At(c, 5, 5), kBox);
    s.do_lockout = false;
    // A group is not filled.
    Picture::cruiser_group* group = new Picture::cruiser_group();
    group->kind = Picture::kCruiserGroup;
    c->selected_cruiser = group;
    EXPECT_FALSE(Click(c, 5, 5));
    EXPECT_EQ(At(c, 5, 5), kBox);
    c->selected_cruiser = nullptr;
    delete group;
    // Filling from a clone source that is not there: its alert, nothing filled.
    s.fill_with = kFillWithClone;
    EXPECT_FALSE(Click(c, 5, 5));
    EXPECT_EQ(At(c, 5, 5), kBox);
    EXPECT_EQ(alerts.shown, 1);
    EXPECT_EQ(newest_undo_entry(c), nullptr);
    // Only the replayed click lines were recorded, no fill.
    const std::string text = rec.text();
    EXPECT_EQ(text.find("paint_bucket_options_5"), std::string::npos) << text;
}

TEST_F(PaintBucket, DragLimitsTheSearchOnlyBeyondFifteenWindowPixels) {
    struct Case {
        Rect window; // the dragged window rectangle
        int painted;
    };
    // From (1, 1) the ground region is 16 x 12 less the box; the drag to (3, 3)
    // mirrors to rows and columns -1..3 (clipped to 0..3).
    const Case cases[] = {{Rect{0, 0, 15, 15}, 16 * 12 - 30}, {Rect{0, 0, 16, 4}, 9}, {Rect{0, 0, 4, 16}, 9}};
    for (const Case& k : cases) {
        Recording rec;
        Picture::canvas* c = Boxed();
        paint_bucket().fill_tolerance = 0;
        paint_bucket().fill_antialias = 0;
        ASSERT_TRUE(bucket_press(c, Point{1, 1}, Point{1, 1}, false, nullptr));
        EXPECT_EQ(Painted(c), 0);
        EXPECT_TRUE(bucket_drag_to(Point{3, 3}, k.window));
        bucket_release();
        EXPECT_EQ(Painted(c), k.painted);
        const std::string text = rec.text();
        EXPECT_NE(text.find("paint_bucket_options_5 layer 0 with 0 tolerance 0 feather 0 antialias 0\n"
                            "paint_bucket_limit_rect top "),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("paint_bucket_click_3 x 1 y 1\n"), std::string::npos) << text;
    }
    // A drag that has not left the click point sets no limit.
    Picture::canvas* c = Boxed();
    ASSERT_TRUE(bucket_press(c, Point{1, 1}, Point{1, 1}, false, nullptr));
    EXPECT_FALSE(bucket_drag_to(Point{1, 1}, Rect{1, 1, 1, 1}));
}

// The channel code answers that a channel of kind 2 is selected.
class ChannelSelected : public Picture::IChannels {
public:
    int mask_entry_kind(mask_entry*) override { return 2; }
};

TEST_F(PaintBucket, ALayerIsFilledAtItsOwnCoordinatesAndAChannelIsNot) {
    // A layer 8 x 6 placed at (2, 3), clear but for an opaque column at x 4.
    Picture::canvas* c = Boxed();
    Picture::layer* l = Picture::make_picture_scrap(6, 8, 0xFF000000u, false);
    ASSERT_NE(l, nullptr);
    l->h = 2;
    l->v = 3;
    for (int y = 0; y < 6; ++y) Put(l, 4, y, 0x00FF0000u);
    c->selected_cruiser = l;
    paint_bucket().fill_tolerance = 0;
    paint_bucket().fill_antialias = 0;
    {
        Recording rec;
        // Canvas point (3, 4) is layer point (1, 1): the clear part left of the column.
        ASSERT_TRUE(bucket_press(c, Point{4, 3}, Point{4, 3}, false, nullptr));
        EXPECT_EQ(paint_bucket().pb_picture, l);
        bucket_release();
        EXPECT_NE(rec.text().find("paint_bucket_click_3 x 1 y 1\n"), std::string::npos);
    }
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(At(l, 0, y), kPaint) << y; // filled and made opaque
        EXPECT_EQ(At(l, 3, y), kPaint) << y;
        EXPECT_EQ(At(l, 4, y), 0x00FF0000u) << y; // the column is another region
        EXPECT_EQ(At(l, 5, y), 0xFF000000u) << y;
    }
    EXPECT_EQ(At(c, 3, 4), kGround); // the canvas is untouched

    // With a channel selected the image is not filled.
    ChannelSelected channels;
    Registered<Picture::IChannels>::set(&channels);
    c->current_mask = reinterpret_cast<mask_entry*>(&channels);
    c->selected_cruiser = nullptr;
    EXPECT_FALSE(Click(c, 0, 0));
    EXPECT_EQ(At(c, 0, 0), kGround);
    c->current_mask = nullptr;
    Registered<Picture::IChannels>::set(nullptr);
    dispose_picture_scrap(l);
}

TEST_F(PaintBucket, TheHostsPreserveTransparencyKeepsALayersClearPixelsClear) {
    // A clear layer but for an opaque column at x 4; the click lands left of
    // it. Preserved, the colour goes in and the pixels stay clear.
    struct Case {
        bool preserve;
        uint32_t filled;
    };
    for (const Case& k : {Case{false, kPaint}, Case{true, 0xFF000000u | kPaint}}) {
        SCOPED_TRACE(k.preserve);
        Picture::canvas* c = Boxed();
        Picture::layer* l = Picture::make_picture_scrap(6, 8, 0xFF000000u, false);
        ASSERT_NE(l, nullptr);
        for (int y = 0; y < 6; ++y)
            Put(l, 4, y, 0x00FF0000u);
        c->selected_cruiser = l;
        paint_bucket().fill_tolerance = 0;
        paint_bucket().fill_antialias = 0;
        host.preserve = k.preserve;
        ASSERT_TRUE(bucket_press(c, Point{1, 1}, Point{1, 1}, false, nullptr));
        bucket_release();
        for (int y = 0; y < 6; ++y) {
            EXPECT_EQ(At(l, 1, y), k.filled) << y;
            EXPECT_EQ(At(l, 4, y), 0x00FF0000u) << y;
        }
        c->selected_cruiser = nullptr;
        dispose_picture_scrap(l);
    }
}

// A channel whose values live in a store of the test's own, all `initial` to
// start with: of kind 2 over the canvas, or of kind 3 (a layer's own channel)
// over `owner`, in the layer's coordinates.
class ChannelWithValues : public Picture::IChannels {
public:
    ChannelWithValues(Picture::canvas* c, uint8_t initial, int kind = 2, Picture::layer* owner = nullptr)
        : mKind(kind), mOwner(owner), mWidth(owner ? owner->width : c->width),
          mHeight(owner ? owner->height : c->height) {
        Picture::picture_database::new_database(store, c, short((mWidth + 3) / 4), short(mHeight), 0u, RIP::tile_data_pixels,
                                       false, 0.0, 0.0);
        EXPECT_TRUE(store.valid());
        std::vector<uint32_t> row(size_t(mWidth), initial);
        for (int y = 0; y < mHeight; ++y)
            EXPECT_EQ(store->pb_put_mask(short(y), 0, short(mWidth), row.data(), 0, false), RIP::PixelStatus::done);
    }
    ~ChannelWithValues() override {
        if (store.valid()) store.dispose();
    }
    int mask_entry_kind(mask_entry*) override { return mKind; }
    void* mask_entry_mask(mask_entry*) override { return &store; }
    Picture::cruiser* mask_entry_layer(mask_entry*) override { return mOwner; }
    Picture::picture_database* mask_database(void* mask) override { return mask == &store ? &store : nullptr; }
    std::vector<uint8_t> values() {
        std::vector<uint8_t> out;
        std::vector<uint32_t> row(static_cast<size_t>(mWidth));
        for (int y = 0; y < mHeight; ++y) {
            EXPECT_EQ(store->pb_get_mask(short(y), 0, short(mWidth), row.data(), 0, false), RIP::PixelStatus::done);
            for (uint32_t v : row) out.push_back(uint8_t(v & 0xFFu));
        }
        return out;
    }
    uint8_t at(int x, int y) { return values()[size_t(y * mWidth + x)]; }
    void set(int x, int y, uint8_t v) {
        const uint32_t word = v;
        EXPECT_EQ(store->pb_put_mask(short(y), short(x), 1, &word, 0, false), RIP::PixelStatus::done);
    }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    Picture::picture_database store;

private:
    int mKind;
    Picture::layer* mOwner;
    int mWidth, mHeight;
};

TEST_F(PaintBucket, WithAChannelCurrentTheSelectionDecidesWhatTheChannelTakes) {
    // White paint has luminance 255; the channel starts at 7 everywhere.
    host.colour = 0x00FFFFFFu;
    const Rect rect{2, 2, 6, 6};
    struct Case {
        const char* name;
        std::function<void(Picture::canvas*)> select;
        int16_t what;
        Point outside, inside; // {v, h}
    };
    const Case cases[] = {
        {"rectangle: the rectangle", [&](Picture::canvas* c) { ASSERT_TRUE(make_new_rect_selection(c, rect, false)); },
         kFillChannelRectangle, {10, 14}, {3, 3}},
        {"oval: through the selection",
         [&](Picture::canvas* c) { ASSERT_TRUE(make_oval_selection(c, Rect{0, 0, 12, 16}, kNew, false, false)); },
         kFillChannelThroughSelection, {0, 0}, {6, 8}},
    };
    for (const Case& k : cases) {
        Picture::canvas* c = Boxed();
        k.select(c);
        ChannelWithValues channel(c, 7);
        Registered<Picture::IChannels>::set(&channel);
        c->current_mask = reinterpret_cast<mask_entry*>(&channel);
        const std::vector<unsigned int> image = Pixels(c);
        const std::vector<uint8_t> before = channel.values();

        // Outside the selection nothing changes and nothing is kept for undo.
        EXPECT_FALSE(Click(c, k.outside.h, k.outside.v)) << k.name;
        EXPECT_EQ(paint_bucket().what_to_fill, k.what) << k.name;
        EXPECT_EQ(channel.values(), before) << k.name;
        EXPECT_EQ(newest_undo_entry(c), nullptr) << k.name;

        std::string recorded;
        {
            Recording rec;
            EXPECT_FALSE(bucket_press(c, k.inside, k.inside, false, nullptr)) << k.name;
            recorded = rec.text();
        }
        const std::vector<uint8_t> filled = channel.values();
        EXPECT_EQ(channel.at(k.inside.h, k.inside.v), 255) << k.name;
        EXPECT_EQ(channel.at(0, 11), 7) << k.name; // a corner lies outside both selections
        if (k.what == kFillChannelRectangle)
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 16; ++x)
                    EXPECT_EQ(channel.at(x, y), PtInRect(Point{short(y), short(x)}, &rect) ? 255 : 7)
                        << k.name << " " << x << "," << y;
        EXPECT_EQ(Pixels(c), image) << k.name; // the image is not painted
        EXPECT_EQ(alerts.shown, 0) << k.name;

        // Undo gives the channel its values back; playing the recorded lines
        // fills it to the same bytes.
        Picture::undo(false);
        EXPECT_EQ(channel.values(), before) << k.name;
        EXPECT_TRUE(Play(recorded)) << k.name << "\n" << recorded;
        EXPECT_EQ(channel.values(), filled) << k.name;
        EXPECT_EQ(Pixels(c), image) << k.name;

        c->current_mask = nullptr;
        Registered<Picture::IChannels>::set(nullptr);
    }
}

TEST_F(PaintBucket, AChannelsValuesAreSearchedAndTakeTheLuminanceForEveryFillThatReachesIt) {
    // Red paint has luminance 77. The channel holds 7, with a box of 100 at
    // its columns 4..9 (1..4 on the layer), rows 3..7 (1..3), whose last
    // column holds 102. The layer of a layer's own channel is 8 x 6 at (2, 3).
    host.colour = 0x00FF0000u;
    constexpr uint8_t kLum = 77, kStart = 7;
    const Rect canvasBox{3, 4, 8, 10}, layerBox{1, 1, 4, 5};
    struct Case {
        const char* name;
        int kind;
        int tolerance, feather, antialias;
        std::function<void(Picture::canvas*)> select; // null: no selection
        int16_t what;
        Point click;       // canvas {v, h}
        Point drag;        // {0, 0}: no drag; else the pointer's target point
        std::function<int(Picture::canvas*, int, int, uint8_t)> expect; // canvas point and old value: new value, -1 any
    };
    auto inBox = [](const Rect& b, int x, int y) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; };
    const auto boxOnly = [](uint8_t old) { return old == 100 ? int(kLum) : int(old); };
    const Case cases[] = {
        {"exact: the box without its near column", 2, 0, 0, 0, nullptr, kFillColourRegion, {4, 5}, {0, 0},
         [&](Picture::canvas*, int, int, uint8_t old) { return boxOnly(old); }},
        {"tolerance 2 takes the near column", 2, 2, 0, 0, nullptr, kFillColourRegion, {4, 5}, {0, 0},
         [&](Picture::canvas*, int x, int y, uint8_t old) { return inBox(canvasBox, x, y) ? int(kLum) : int(old); }},
        {"anti-aliasing alone matches within no tolerance and adds no ring", 2, 0, 0, 1, nullptr, kFillColourRegion,
         {4, 5}, {0, 0}, [&](Picture::canvas*, int, int, uint8_t old) { return boxOnly(old); }},
        {"feather counts as tolerance and nothing is feathered", 2, 0, 2, 0, nullptr, kFillColourRegion, {4, 5},
         {0, 0}, [&](Picture::canvas*, int x, int y, uint8_t old) { return inBox(canvasBox, x, y) ? int(kLum) : int(old); }},
        {"a dragged limit bounds the search", 2, 0, 0, 0, nullptr, kFillColourRegion, {0, 0}, {10, 12},
         [&](Picture::canvas*, int x, int y, uint8_t old) { return old == kStart && x < 12 && y < 10 ? int(kLum) : int(old); }},
        {"a layer's own channel in its own coordinates", 3, 0, 0, 0, nullptr, kFillColourRegion, {5, 4}, {0, 0},
         [&](Picture::canvas*, int, int, uint8_t old) { return boxOnly(old); }},
        {"a layer's own channel around its ground", 3, 0, 0, 0, nullptr, kFillColourRegion, {3, 2}, {0, 0},
         [&](Picture::canvas*, int, int, uint8_t old) { return old == kStart ? int(kLum) : int(old); }},
        {"a layer's own channel: a click outside the layer fills nothing", 3, 0, 0, 0, nullptr, kFillColourRegion,
         {0, 0}, {0, 0}, [&](Picture::canvas*, int, int, uint8_t old) { return int(old); }},
        {"a layer's own channel: the selected rectangle", 3, 32, 0, 1,
         [](Picture::canvas* c) { ASSERT_TRUE(make_new_rect_selection(c, Rect{2, 2, 6, 6}, false)); }, kFillChannelRectangle,
         {3, 3}, {0, 0},
         [&](Picture::canvas*, int x, int y, uint8_t old) { return inBox(Rect{2, 2, 6, 6}, x, y) ? int(kLum) : int(old); }},
        {"a layer's own channel: through an oval selection", 3, 32, 0, 1,
         [](Picture::canvas* c) { ASSERT_TRUE(make_oval_selection(c, Rect{0, 0, 12, 16}, kNew, false, false)); },
         kFillChannelThroughSelection, {6, 8}, {0, 0},
         [&](Picture::canvas* c, int x, int y, uint8_t old) {
             uint8_t m = 0;
             EXPECT_TRUE(get_mask_row(c, y, x, 1, &m));
             return m == 0 ? int(kLum) : m == 255 ? int(old) : -1;
         }},
    };
    for (const Case& k : cases) {
        Picture::canvas* c = Boxed();
        if (k.select) k.select(c);
        Picture::layer* l = nullptr;
        if (k.kind == 3) {
            l = Picture::make_picture_scrap(6, 8, 0xFF000000u, false);
            ASSERT_NE(l, nullptr);
            l->h = 2;
            l->v = 3;
            c->selected_cruiser = l;
        }
        const Point o = l ? Point{l->v, l->h} : Point{0, 0};
        ChannelWithValues channel(c, kStart, k.kind, l);
        const Rect& box = l ? layerBox : canvasBox;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) channel.set(x, y, x == box.right - 1 ? 102 : 100);
        Registered<Picture::IChannels>::set(&channel);
        c->current_mask = reinterpret_cast<mask_entry*>(&channel);
        paint_bucket().fill_tolerance = int16_t(k.tolerance);
        paint_bucket().fill_feather = int16_t(k.feather);
        paint_bucket().fill_antialias = int16_t(k.antialias);
        const std::vector<unsigned int> image = Pixels(c), layerPixels = l ? Pixels(l) : image;
        const std::vector<uint8_t> before = channel.values();

        std::string recorded;
        {
            Recording rec;
            const bool tracked = bucket_press(c, k.click, k.click, false, nullptr);
            EXPECT_EQ(paint_bucket().what_to_fill, k.what) << k.name;
            EXPECT_EQ(paint_bucket().pb_picture, c) << k.name;
            if (tracked) {
                if (k.drag.h != 0 || k.drag.v != 0) EXPECT_TRUE(bucket_drag_to(k.drag, Rect{0, 0, 20, 20})) << k.name;
                bucket_release();
            }
            recorded = rec.text();
        }
        const std::vector<uint8_t> filled = channel.values();
        for (int y = 0; y < channel.height(); ++y)
            for (int x = 0; x < channel.width(); ++x) {
                const int want = k.expect(c, x + o.h, y + o.v, before[size_t(y * channel.width() + x)]);
                if (want >= 0) EXPECT_EQ(int(channel.at(x, y)), want) << k.name << " at " << x << "," << y;
            }
        EXPECT_EQ(Pixels(c), image) << k.name; // neither the image nor the layer is painted
        if (l) EXPECT_EQ(Pixels(l), layerPixels) << k.name;
        EXPECT_EQ(alerts.shown, 0) << k.name;

        if (filled == before) {
            EXPECT_EQ(newest_undo_entry(c), nullptr) << k.name;
        } else {
            // One undo step gives the channel its bytes back; the recorded
            // lines fill it again to the same bytes.
            EXPECT_NE(recorded.find("paint_bucket_click_3"), std::string::npos) << k.name << "\n" << recorded;
            Picture::undo(false);
            EXPECT_EQ(channel.values(), before) << k.name;
            EXPECT_TRUE(Play(recorded)) << k.name << "\n" << recorded;
            EXPECT_EQ(channel.values(), filled) << k.name;
            EXPECT_EQ(Pixels(c), image) << k.name;
        }
        c->current_mask = nullptr;
        c->selected_cruiser = nullptr;
        Registered<Picture::IChannels>::set(nullptr);
        paint_bucket() = PaintBucketState{};
        if (l) dispose_picture_scrap(l);
    }
}

// A fill source that cannot start.
class NoStart : public FillSource {
public:
    bool start(const Rect&) override { return false; }
    void get(int, int, int count, uint32_t* out) override { std::fill(out, out + count, 0u); }
};

TEST_F(PaintBucket, AChannelFillThatCannotStartChangesNothingAndLeavesNoUndoEntry) {
    // Each fill that reaches a channel, of the canvas and of a layer, with a
    // source that fails to start: false, the values as they were, no entry.
    for (int kind : {2, 3}) {
        Picture::canvas* c = Boxed();
        Picture::layer* l = nullptr;
        if (kind == 3) {
            l = Picture::make_picture_scrap(6, 8, 0xFF000000u, false);
            ASSERT_NE(l, nullptr);
            l->h = 2;
            l->v = 3;
            c->selected_cruiser = l;
        }
        ChannelWithValues channel(c, 7, kind, l);
        Registered<Picture::IChannels>::set(&channel);
        c->current_mask = reinterpret_cast<mask_entry*>(&channel);
        const std::vector<uint8_t> before = channel.values();
        NoStart failing;
        const ChannelTarget target = current_channel(c);
        ASSERT_NE(target.store, nullptr) << kind;
        SearchControl control;
        EXPECT_EQ(bucket_channel_fill(c, target, 4, 5, BucketSettings{}, failing, control),
                  BucketResult::not_started)
            << kind;
        RectFill fill{c, c, &failing};
        EXPECT_FALSE(fillmask(fill, Rect{0, 0, 12, 16}, false)) << kind;
        ASSERT_TRUE(make_new_rect_selection(c, Rect{2, 2, 6, 6}, false));
        EXPECT_FALSE(fillmask(fill, Rect{0, 0, 12, 16}, true)) << kind;
        EXPECT_EQ(channel.values(), before) << kind;
        EXPECT_EQ(newest_undo_entry(c), nullptr) << kind;
        c->current_mask = nullptr;
        c->selected_cruiser = nullptr;
        Registered<Picture::IChannels>::set(nullptr);
        if (l) dispose_picture_scrap(l);
    }
}

TEST_F(PaintBucket, SettingsRoundTheirSlidersAndResetRestoresTheDefaults) {
    set_bucket_tolerance(0x00118000); // 17.5
    EXPECT_EQ(paint_bucket().fill_tolerance, 18);
    set_bucket_color_feather(-5);
    EXPECT_EQ(paint_bucket().fill_feather, 0);
    set_bucket_color_feather(400 << 16);
    EXPECT_EQ(paint_bucket().fill_feather, 255);
    EXPECT_EQ(paint_bucket().fill_total_tolerance(), 18 + 255);
    toggle_bucket_antialias(false);
    external_set_fill_with(kFillWithClone);
    external_set_what_to_fill(1);
    EXPECT_EQ(orvella_test::registered_source<std::wstring>("paint-bucket-fill-with")->getValue(), L"2");
    EXPECT_EQ(orvella_test::registered_source<std::wstring>("paint-bucket-what-to-fill")->getValue(), L"1");
    // The bar's choice sets the value.
    orvella_test::registered_source<std::wstring>("paint-bucket-fill-with")->setValue(L"0", nullptr);
    EXPECT_EQ(get_fill_with_value(), kFillWithColour);
    external_set_fill_with(kFillWithClone);
    reset_paint_bucket();
    const PaintBucketState& s = paint_bucket();
    EXPECT_EQ(s.fill_with, kFillWithColour);
    EXPECT_EQ(s.layer_to_fill, 0);
    EXPECT_EQ(s.slider_fill_tolerance, 32 << 16);
    EXPECT_EQ(s.fill_tolerance, 32);
    EXPECT_EQ(s.fill_feather, 0);
    EXPECT_EQ(s.fill_antialias, 1);
    EXPECT_EQ(orvella_test::registered_source<std::wstring>("paint-bucket-fill-with")->getValue(), L"0");
    // A classic slider writes the value its stuffing procedure points at,
    // then its change procedure applies it.
    using namespace Zantiq::Orvella::Commands;
    const char *change = nullptr, *stuffing = nullptr;
    ASSERT_TRUE(slider_procedure_names(343, &change, &stuffing));
    auto stuff = ControlProcedures::instance().find<StuffingProc>(stuffing);
    auto apply = ControlProcedures::instance().find<ChangeProc>(change);
    ASSERT_TRUE(stuff && apply);
    *stuff(nullptr) = 0x00098000; // 9.5
    apply();
    EXPECT_EQ(paint_bucket().fill_tolerance, 10);
}

TEST_F(PaintBucket, OptionsDialogStoresOnOkOnlyAndRecordsTheThreshold) {
    host.colour = 0x00ABCDEFu;
    host.answer = [] {
        orvella_test::registered_source<float>("Paint-Bucket-Options-MskThr")->setValue(0.5f, nullptr);
        Zantiq::Orvella::DataBinding::EventClick click;
        ASSERT_TRUE(Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->bind("onSetEffect", &click));
        click.fireEvent(nullptr);
    };
    host.ok = false;
    EXPECT_FALSE(paint_bucket_options());
    EXPECT_FALSE(paint_bucket().do_lockout);
    EXPECT_EQ(paint_bucket().mask_threshold, 0);
    host.ok = true;
    Recording rec;
    EXPECT_TRUE(paint_bucket_options());
    ASSERT_EQ(host.layouts.back(), L"Paint Bucket Options");
    EXPECT_TRUE(paint_bucket().do_lockout);
    EXPECT_EQ(paint_bucket().lockout_pix, 0x00ABCDEFu);
    EXPECT_EQ(paint_bucket().mask_threshold, 32768);
    EXPECT_EQ(paint_bucket().match_luminance_min(), 127);
    EXPECT_NE(rec.text().find("mask_threshold_slider"), std::string::npos);
    // A threshold beyond the slider's range is brought into it.
    host.answer = [] { orvella_test::registered_source<float>("Paint-Bucket-Options-MskThr")->setValue(7.0f, nullptr); };
    EXPECT_TRUE(paint_bucket_options());
    EXPECT_EQ(paint_bucket().mask_threshold, 65536);
}

// The seed fill's token holds its six bounds, the wrap flag, the hue table
// worked out from the hue bounds (a 1 for each hue it takes) and a pad byte;
// the script list shows the bounds and the flag.
TEST_F(PaintBucket, SeedFillDataHoldsItsHueTable) {
    const struct {
        const char* line;
        const char* head; // the header, the bounds and the flag
        std::vector<std::pair<int, int>> taken; // the hues the table takes
    } cases[] = {
        {"seed_fill_data hue min 2 max 5 saturation min 0 max 255 value min 1 max 2\n",
         "004B00000000011600020005000000FF0001000200", {{2, 5}}},
        {"seed_fill_data hue min 2 max 5 wraps saturation min 3 max 4 value min 300 max -1\n",
         "004B000000000116000200050003000400FF000001", {{0, 1}, {5, 255}}},
        {"seed_fill_data hue min 9 max 3 saturation min 0 max 0 value min 0 max 0\n",
         "004B00000000011600090003000000000000000000", {}},
    };
    for (const auto& c : cases) {
        const orvella_test::LineForms forms = orvella_test::session_line_forms(c.line);
        ASSERT_TRUE(forms.read) << c.line;
        std::string table(512, '0');
        for (const auto& [from, to] : c.taken)
            for (int hue = from; hue <= to; ++hue) table[size_t(2 * hue + 1)] = '1';
        EXPECT_EQ(forms.hex, c.head + table + "00") << c.line;
        EXPECT_EQ(forms.listed, "4@8+2 0..255 0..0 0..0 ;4@10+2 0..255 0..0 0..0 ;4@12+2 0..255 0..0 0..0 ;"
                                "4@14+2 0..255 0..0 0..0 ;4@16+2 0..255 0..0 0..0 ;4@18+2 0..255 0..0 0..0 ;"
                                "1@20+1 0..0 0..0 0..0 ;\n")
            << c.line;
    }
}

TEST_F(PaintBucket, ScriptLinesReadWriteAndRefuseWhatTheyCannotHold) {
    // Every form survives a text round trip.
    const std::string all =
        "paint_bucket_options_5 layer 1 with 2 tolerance 40 feather 3 antialias 1\n"
        "paint_bucket_limit_rect top -4 left 2 bottom 30 right 32767\n"
        "paint_bucket_click_3 x 5 y -6\n"
        "paint_bucket_options_3 layer 0 with 1\n"
        "paint_bucket_options what 4 with 2 direction 6\n"
        "paint_bucket_click x 7 y 8\n"
        "seed_fill_data hue min 10 max 20 wraps saturation min 0 max 255 value min 1 max 2\n"
        "seed_fill_data hue min 10 max 20 saturation min 0 max 255 value min 1 max 2\n";
    EXPECT_EQ(orvella_test::session_to_text(Script(all)), all);
    // Values beyond a field's range are brought into it by the reader.
    EXPECT_EQ(orvella_test::session_to_text(
                  Script("paint_bucket_options_5 layer 0 with 0 tolerance 900 feather 0 antialias 7\n")),
              "paint_bucket_options_5 layer 0 with 0 tolerance 255 feather 0 antialias 1\n");
    // Lines with a missing value are refused.
    for (const char* bad : {"paint_bucket_click_3 x 5\n", "paint_bucket_limit_rect top 1 left 2 bottom 3\n",
                            "paint_bucket_options_5 layer 0 with 0 tolerance\n"}) {
        bool ok = true;
        (void)orvella_test::session_from_text(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
    // Binary tokens: a wrong length or a value playback cannot take fails the token.
    struct Raw {
        token_header header;
        int16_t fields[5];
    };
    auto replay = [](script_handler proc, Raw raw, int fields) {
        session_channel* w = token_start(1, 2);
        token_put_inner(w, reinterpret_cast<const char*>(&raw.header), 8, 6);
        for (int i = 0; i < fields; ++i) token_put_inner(w, reinterpret_cast<const char*>(&raw.fields[i]), 2, 1);
        token_end(w);
        const std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(*w->buffer),
                                               reinterpret_cast<unsigned char*>(*w->buffer) + w->capacity);
        session_dispose(w);
        session_channel* c = session_init(1, bytes.data(), bytes.size());
        token_header h{};
        EXPECT_EQ(session_get_header(c, &h), 0);
        const bool done = proc(kRequestReplay, c, &h, nullptr, false);
        session_dispose(c);
        return done;
    };
    EXPECT_TRUE(replay(proc_bucket_options_5, Raw{{266, 0, 18}, {1, 3, 10, 20, 1}}, 5));
    EXPECT_EQ(paint_bucket().fill_tolerance, 10);
    EXPECT_EQ(paint_bucket().layer_to_fill, 1);
    EXPECT_FALSE(replay(proc_bucket_options_5, Raw{{266, 0, 18}, {7, 0, 10, 20, 1}}, 5));
    EXPECT_FALSE(replay(proc_bucket_options_5, Raw{{266, 0, 18}, {0, 0, -1, 20, 1}}, 5));
    EXPECT_FALSE(replay(proc_bucket_options_5, Raw{{266, 0, 16}, {0, 0, 1, 2, 1}}, 4));
    EXPECT_FALSE(replay(proc_bucket_limit_rect, Raw{{88, 0, 16}, {-32768, 0, 1, 1}}, 4));
    EXPECT_FALSE(replay(proc_bucket_options, Raw{{51, 0, 14}, {0, 0, 9}}, 3));
    EXPECT_EQ(paint_bucket().fill_tolerance, 10); // the refused lines changed nothing
}

TEST_F(PaintBucket, PlayedLinesSetTheOptionsAndTheLimitOfTheNextClicks) {
    Picture::canvas* c = Boxed();
    // The third form's options: exact matching with the current colour.
    ASSERT_TRUE(Play("paint_bucket_options_3 layer 0 with 1\n"));
    EXPECT_EQ(paint_bucket().fill_with, kFillWithColour);
    EXPECT_EQ(paint_bucket().fill_tolerance, 0);
    EXPECT_EQ(paint_bucket().fill_antialias, 0);
    // A limit, then two clicks: both search only inside it.
    ASSERT_TRUE(Play("paint_bucket_limit_rect top 0 left 0 bottom 2 right 3\n"
                     "paint_bucket_click x 0 y 0\n"));
    EXPECT_EQ(Painted(c), 6);
    Picture::canvas* again = Boxed();
    ASSERT_TRUE(Play("paint_bucket_click x 0 y 0\n"));
    EXPECT_EQ(Painted(again), 6);
    // The options line makes the next click search everywhere again.
    Picture::canvas* whole = Boxed();
    ASSERT_TRUE(Play("paint_bucket_options_5 layer 0 with 0 tolerance 0 feather 0 antialias 0\n"
                     "paint_bucket_click x 0 y 0\n"));
    EXPECT_EQ(Painted(whole), 16 * 12 - 30);
    c = whole;
    // The oldest options: what 4 is the cel fill with the gradient.
    ASSERT_TRUE(Play("paint_bucket_options what 4 with 2 direction 6\n"));
    EXPECT_EQ(paint_bucket().what_to_fill, kFillCelRegion);
    EXPECT_EQ(paint_bucket().layer_to_fill, 1);
    EXPECT_EQ(paint_bucket().fill_with, kFillWithGradient);
    // The old seed-fill data changes nothing.
    const std::vector<unsigned int> before = Pixels(c);
    const PaintBucketState was = paint_bucket();
    ASSERT_TRUE(Play("seed_fill_data hue min 1 max 2 saturation min 3 max 4 value min 5 max 6\n"));
    EXPECT_EQ(Pixels(c), before);
    EXPECT_EQ(paint_bucket().fill_with, was.fill_with);
    EXPECT_EQ(paint_bucket().layer_to_fill, was.layer_to_fill);
    // The threshold parameter.
    ASSERT_TRUE(Play("mask_threshold_slider 0.25\n"));
    EXPECT_EQ(paint_bucket().mask_threshold, 16384);
    // A line's threshold beyond its range is held to it, not kept to stop the playback.
    ASSERT_TRUE(Play("mask_threshold_slider 2.0\n"));
    EXPECT_EQ(paint_bucket().mask_threshold, 65536);
    ASSERT_TRUE(Play("mask_threshold_slider -1\n"));
    EXPECT_EQ(paint_bucket().mask_threshold, 0);
}

} // namespace paint_bucket_test
