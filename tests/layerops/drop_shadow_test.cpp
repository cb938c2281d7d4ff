// Create Drop Shadow: the elliptical kernel, the in-place blur against a
// direct sum over the kernel (tall kernels included), the shadow group with
// its undo step, collapsing and a failed merge, the dialog's sources and the
// "create_drop_shadow" line.
#include "layer_script_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "layerops/drop_shadow.h"
#include "layerops/drop_shadow_dialog.h"
#include "layers/layer_create.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_lattice.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace layerops_test {
namespace {

using Ops::ShadowKernel;

// A plane of words in memory.
struct MemoryPlane : Ops::ShadowPlane {
    // Each word starts as 0xFF000000. In this data a top byte of 255 is clear and 0 is opaque, so
    // a fresh plane is wholly clear with zero colour.
    MemoryPlane(int h, int w) : h(h), w(w), words(size_t(h) * size_t(w), 0xFF000000u) {}
    int height() const override { return h; }
    int width() const override { return w; }
    // The check is not fatal, so the copy goes ahead even when it fails. A caller has to ask only
    // for runs that lie wholly inside the plane, so holding rows and columns to the edges is the
    // blur's job and not the plane's.
    bool get(int row, int column, int count, uint32_t* dst) override {
        EXPECT_TRUE(row >= 0 && row < h && column >= 0 && column + count <= w);
        std::memcpy(dst, &words[size_t(row) * size_t(w) + size_t(column)], size_t(count) * 4);
        return true;
    }
    bool put(int row, int column, int count, const uint32_t* src) override {
        EXPECT_TRUE(row >= 0 && row < h && column >= 0 && column + count <= w);
        std::memcpy(&words[size_t(row) * size_t(w) + size_t(column)], src, size_t(count) * 4);
        return true;
    }
    uint32_t at(int x, int y) const { return words[size_t(y) * size_t(w) + size_t(x)]; }
    int h, w;
    std::vector<uint32_t> words;
};

// The blur's top bytes worked out cell by cell: rows outside the plane read
// as its nearest row, columns outside as clear.
std::vector<uint32_t> DirectBlur(const MemoryPlane& p, const ShadowKernel& k) {
    // The result goes to a separate vector, so every sum reads the words as they were before any
    // blurring. The in-place blur has to give the same words although it overwrites its own input.
    std::vector<uint32_t> out(p.words.size());
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            uint32_t total = 0;
            for (const auto& row : k.rows) {
                // A row above or below the plane is held to the nearest one: in a plane of 5 rows,
                // y = 4 with offset 3 reads row 4 and not row 7.
                const int sy = std::clamp(y + row.offset, 0, p.h - 1);
                for (int i = 0; i < row.count; ++i) {
                    const int sx = x + row.first + i;
                    // A column outside adds 255, a clear cell, instead of being skipped. The
                    // divisor therefore stays the full cell count, and the shadow fades towards
                    // the left and right edges.
                    total += sx < 0 || sx >= p.w ? 255u : p.at(sx, sy) >> 24;
                }
            }
            const uint32_t n = uint32_t(k.cells);
            // Adding n / 2 rounds to the nearest value. With 21 cells of which 11 are clear, total
            // is 2805, and (2805 + 10) / 21 gives 134 where plain division would give 133. The low
            // 24 bits are kept from the pixel itself; only the top byte is blurred.
            out[size_t(y) * size_t(p.w) + size_t(x)] = (p.at(x, y) & 0xFFFFFFu) | (((total + n / 2) / n) << 24);
        }
    return out;
}

// Bounds are half open, with bottom and right one past the last cell. The thin ellipse has 21
// cells from column -10 to 10, hence left -10 and right 11, and its single row 0 gives top 0 and
// bottom 1.
TEST(DropShadowKernel, RowsCellsAndBoundsOfTheEllipse) {
    struct Case {
        float r, a, t;
        int cells, top, left, bottom, right;
    };
    const Case cases[] = {
        {0.0f, 2.0f, 0.45f, 1, 0, 0, 1, 1},      // one cell
        {10.0f, 0.0f, 1.0f, 331, -10, -10, 11, 11},  // a disc
        {10.0f, 0.0f, 0.01f, 21, 0, -10, 1, 11},  // one row of 21 cells
        {10.0f, 2.0f, 0.45f, 160, -9, -6, 10, 6},  // the defaults
    };
    for (const Case& c : cases) {
        ShadowKernel k;
        ASSERT_TRUE(Ops::build_shadow_kernel(c.r, c.a, c.t, k)) << c.r << " " << c.t;
        EXPECT_EQ(k.cells, c.cells) << c.r << " " << c.t;
        EXPECT_EQ(k.bounds.top, c.top);
        EXPECT_EQ(k.bounds.left, c.left);
        EXPECT_EQ(k.bounds.bottom, c.bottom);
        EXPECT_EQ(k.bounds.right, c.right);
        int sum = 0;
        for (size_t i = 0; i < k.rows.size(); ++i) {
            sum += k.rows[i].count;
            // Row i must lie at bounds.top + i, with no gap and no row out of order. The default
            // kernel, with top -9 and bottom 10, thus has 19 rows at offsets -9 to 9.
            EXPECT_EQ(k.rows[i].offset, k.bounds.top + int(i)); // consecutive rows
        }
        EXPECT_EQ(sum, k.cells);
    }
    // The one row of the thin ellipse runs from -10 to 10.
    ShadowKernel thin;
    ASSERT_TRUE(Ops::build_shadow_kernel(10.0f, 0.0f, 0.01f, thin));
    ASSERT_EQ(thin.rows.size(), 1u);
    EXPECT_EQ(thin.rows[0].first, -10);
    // NaN compares false with every number, so a range test written as "below the minimum or above
    // the maximum" would let it through. Both the radius and the angle are tried with it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The refused values lie just outside each range: a radius below 0 or above 1000, a thinness
    // of 0 or above 1. The last entry is above 0 yet still too thin to be accepted, while 0.01 in
    // the cases above is fine.
    for (const auto& bad : {std::array<float, 3>{-1.0f, 0.0f, 1.0f}, {1000.5f, 0.0f, 1.0f}, {10.0f, 0.0f, 0.0f},
                            {10.0f, 0.0f, 1.5f}, {nan, 0.0f, 1.0f}, {10.0f, nan, 1.0f},
                            {10.0f, 1.0f, 1e-30f}}) {
        ShadowKernel k;
        EXPECT_FALSE(Ops::build_shadow_kernel(bad[0], bad[1], bad[2], k)) << bad[0] << " " << bad[2];
        // A refusal must also leave no rows behind, so that a caller who overlooks the result does
        // not blur with half a kernel.
        EXPECT_TRUE(k.rows.empty());
    }
}

// Kernels of every height, the tallest far beyond 201 rows (radius 130 at a
// steep angle and a disc of radius 110): the blur in place gives what the
// direct sum gives.
TEST(DropShadowBlur, InPlaceBlurMatchesTheDirectSumForShortAndTallKernels) {
    struct Case {
        float r, a, t;
        int h, w;
    };
    // The planes are kept tiny against the kernels, so most kernel rows fall outside and are held
    // to the first or last row. The angle 1.5707964 is a quarter turn, which sets the long axis
    // upright and makes radius 130 a tall, narrow kernel.
    const Case cases[] = {
        {10.0f, 2.0f, 0.45f, 31, 37},
        {3.0f, 0.0f, 1.0f, 5, 4},  // a plane smaller than the kernel
        {130.0f, 1.5707964f, 0.3f, 12, 9},
        {110.0f, 0.0f, 1.0f, 9, 14},
    };
    // The seed is fixed and the standard defines the generator's sequence, so each run blurs the
    // same words and a failure can be repeated.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        ShadowKernel k;
        ASSERT_TRUE(Ops::build_shadow_kernel(c.r, c.a, c.t, k));
        MemoryPlane p(c.h, c.w);
        // The whole word is random, not just its top byte, so the comparison at the end also shows
        // that the blur leaves the low 24 bits alone.
        for (uint32_t& word : p.words) word = uint32_t(random());
        // The expected words have to be worked out before the blur, which overwrites the plane
        // they are read from.
        const std::vector<uint32_t> expected = DirectBlur(p, k);
        ASSERT_TRUE(Ops::blur_shadow_plane(p, Rect{0, 0, short(c.h), short(c.w)}, k));
        EXPECT_EQ(p.words, expected) << "radius " << c.r << ", " << k.rows.size() << " rows";
    }
}

TEST(DropShadowBlur, AStopFromTheProgressReportFailsTheBlur) {
    ShadowKernel k;
    ASSERT_TRUE(Ops::build_shadow_kernel(4.0f, 0.0f, 1.0f, k));
    MemoryPlane p(20, 20);
    int rows = 0;
    Ops::ShadowProgress progress;
    // Returning true asks the blur to stop. Only the third call does so; if the blur ignored it,
    // later calls would return false, the count would pass 3 and the checks below would fail.
    progress.row_done = [&](int) { return ++rows == 3; };
    EXPECT_FALSE(Ops::blur_shadow_plane(p, Rect{0, 0, 20, 20}, k, progress));
    EXPECT_EQ(rows, 3);
}

class DropShadowLayers : public LayerOpsTest {
protected:
    void SetUp() override {
        LayerOpsTest::SetUp();
    }
    // A 100 x 100 document with one image layer as its current layer.
    Picture::layer* OneLayer(unsigned int fill = 0x00000000u) {
        // The document is replaced on every call, so a test that calls this in a loop starts each
        // round with a fresh document and layer. The default fill has top byte 0, which is opaque
        // paint.
        c = Shown(100, 100);
        Picture::layer* l = Layer(c, fill);
        Name(l, "paint");
        Item(l);
        l->selected = true;
        l->mask_protect = true;
        c->set_selected_cruiser(l);
        return l;
    }
    // Counts the changes held by the newest undo entry. The list is a ring whose head sits in the
    // entry itself, so the walk ends on coming back to that head. The result is also 0 when there
    // is no entry or its list is not ready.
    static int Records(Picture::canvas* c) {
        Picture::undo_stack_entry* e = newest_undo_entry(c);
        if (e == nullptr || !Picture::undo_list_ready(e->changes)) return 0;
        int n = 0;
        for (Utility::queue* q = e->changes.next; q != &e->changes; q = q->next)
            ++n;
        return n;
    }
    Picture::canvas* c = nullptr;
};

TEST_F(DropShadowLayers, TheDefaultShadowStandsUnderTheLayerInANewGroupUndoneInOneStep) {
    Picture::layer* l = OneLayer();
    Ops::DropShadowMaker maker(c, Ops::DropShadowSettings{});
    ASSERT_TRUE(maker.run(l));
    ASSERT_EQ(Names(c).size(), 1u);
    auto* group = dynamic_cast<Picture::cruiser_group*>(Picture::cruiser::FromLink(c->children.next));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->kind, Picture::kCruiserGroup);
    EXPECT_EQ(std::string(group->name.GetUTF8()), "paint and Shadow");
    // Names lists from the top of the stack downwards, while children.next is the bottom member.
    // That is why the shadow, named last here, is the first link taken below.
    EXPECT_EQ(Names(group), (std::vector<std::string>{"paint", "Shadow"}));
    auto* shadow = static_cast<Picture::layer*>(Picture::cruiser::FromLink(group->children.next));
    // The size follows from the default kernel, with bounds -9, -6, 10, 6, and the default
    // offsets, 5 across and 7 down. Top is 0 + 7 - 9 = -2, left 0 + 5 - 6 = -1, bottom 100 + 7 +
    // 10 = 117 and right 100 + 5 + 6 = 111, which makes 119 rows and 112 columns.
    EXPECT_EQ(shadow->height, 119);
    EXPECT_EQ(shadow->width, 112);
    EXPECT_EQ(shadow->bounds.top, -2);
    EXPECT_EQ(shadow->bounds.left, -1);
    EXPECT_EQ(shadow->bounds.bottom, 117);
    EXPECT_EQ(shadow->bounds.right, 111);
    EXPECT_EQ(shadow->opacity, 40960);
    EXPECT_TRUE(shadow->mask_protect);
    EXPECT_EQ(c->selected_cruiser, group);
    // Opaque paint casts an opaque shadow inside and a clear one far out.
    EXPECT_EQ(PixelAt(shadow, 50, 50) >> 24, 0u);
    // This is the shadow's own top left pixel, at its left of -1 and top of -2, where the ellipse
    // finds no paint to pick up.
    EXPECT_EQ(PixelAt(shadow, -1, -2) >> 24, 255u);
    EXPECT_EQ(group->bounds.top, -2);
    EXPECT_EQ(group->bounds.bottom, 117);
    Picture::undo(false);
    EXPECT_EQ(Names(c), std::vector<std::string>{"paint"});
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), l);
    Picture::redo();
    // The same group pointer is read again after Undo and Redo, so the undone group must have been
    // kept alive by its undo step and put back, not built anew.
    EXPECT_EQ(Names(group), (std::vector<std::string>{"paint", "Shadow"}));
    Picture::undo(false);
    EXPECT_EQ(Names(c), std::vector<std::string>{"paint"});
}

TEST_F(DropShadowLayers, TransparencyShapesTheShadowUnlessTheLayerIsUnmasked) {
    for (const bool masked : {true, false}) {
        Picture::layer* l = OneLayer(0xFF000000u);  // clear paint
        // With the flag set, the clear paint casts nothing. With it off, the layer's transparency
        // is ignored and its whole rectangle casts an opaque shadow. The point tested lies far
        // enough inside that a kernel of radius 2 never reaches an edge.
        l->mask_protect = masked;
        Ops::DropShadowSettings s;
        s.radius = 2.0f;
        s.thinness = 1.0f;
        Ops::DropShadowMaker maker(c, s);
        ASSERT_TRUE(maker.run(l));
        auto* group = static_cast<Picture::cruiser_group*>(Picture::cruiser::FromLink(c->children.next));
        auto* shadow = static_cast<Picture::layer*>(Picture::cruiser::FromLink(group->children.next));
        EXPECT_EQ(PixelAt(shadow, 50, 50) >> 24, masked ? 255u : 0u) << masked;
    }
}

TEST_F(DropShadowLayers, EveryImageLayerOfAGroupGetsItsOwnShadowGroup) {
    c = Shown(40, 40);
    Picture::cruiser_group* g = Group(c);
    Picture::layer* a = Layer(g, 0);
    Picture::layer* b = Layer(g, 0);
    Name(a, "a");
    Name(b, "b");
    Name(g, "g");
    c->set_selected_cruiser(g);
    Ops::DropShadowSettings s;
    s.radius = 3.0f;
    Ops::DropShadowMaker maker(c, s);
    ASSERT_TRUE(maker.run(g));
    // Layer b was made after a and so stands above it. Each new group takes the place of its
    // layer, which keeps that order.
    EXPECT_EQ(Names(g), (std::vector<std::string>{"b and Shadow", "a and Shadow"}));
    for (Utility::queue* q = g->children.next; q != &g->children; q = q->next)
        EXPECT_EQ(Names(static_cast<Picture::cruiser_group*>(Picture::cruiser::FromLink(q))).size(), 2u);
    Picture::undo(false);
    EXPECT_EQ(Names(g), (std::vector<std::string>{"b", "a"}));
}

TEST_F(DropShadowLayers, CollapsingMergesLayerAndShadowIntoOneLayerAndUndoGivesTheLayerBack) {
    Picture::layer* l = OneLayer();
    Ops::DropShadowSettings s;
    s.collapse = true;
    Ops::DropShadowMaker maker(c, s);
    ASSERT_TRUE(maker.run(l));
    ASSERT_EQ(Names(c).size(), 1u);
    Picture::cruiser* merged = Picture::cruiser::FromLink(c->children.next);
    EXPECT_EQ(merged->kind, Picture::kCruiserImage);
    // The merge makes a new layer and leaves the original object untouched, so Undo can put back
    // the very same layer, as the last line checks by pointer.
    EXPECT_NE(merged, l);
    EXPECT_EQ(c->selected_cruiser, merged);
    Picture::undo(false);
    EXPECT_EQ(Names(c), std::vector<std::string>{"paint"});
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), l);
}

// A merge that fails leaves the layer where it was and an entry that holds
// nothing of the discarded group and shadow, so Undo and Redo touch nothing
// freed.
TEST_F(DropShadowLayers, AFailedMergeLeavesTheLayerAndAnEntryWithoutTheDiscardedGroup) {
    Picture::layer* l = OneLayer();
    Ops::DropShadowSettings s;
    s.collapse = true;
    // The third argument takes the place of the merge step. Returning null makes it fail after the
    // group and shadow have been built, which is the state the maker then has to unwind.
    Ops::DropShadowMaker maker(c, s, [](Picture::cruiser_group*) { return static_cast<Picture::layer*>(nullptr); });
    EXPECT_FALSE(maker.run(l));
    EXPECT_EQ(Names(c), std::vector<std::string>{"paint"});
    EXPECT_EQ(Picture::cruiser::FromLink(c->children.next), l);
    EXPECT_EQ(c->selected_cruiser, l);
    // The layer had been moved into the new group, so its membership flag must be cleared again
    // along with its place in the document.
    EXPECT_FALSE(l->in_group);
    EXPECT_EQ(Records(c), 0);
    Picture::undo(false);
    Picture::redo();
    Picture::undo(false);
    EXPECT_EQ(Names(c), std::vector<std::string>{"paint"});
}

// The answers a test gives to the shadow's questions, and the order things
// happened in.
struct AnsweringHost : Ops::IDropShadowHost {
    // The default answer 0 counts as cancelling the dialog. Each question is noted before it is
    // answered, so the list shows the order as well as the number of questions.
    int run_dialog(const std::wstring&) override {
        events.push_back("dialog");
        return dialog;
    }
    bool confirm_commit(Picture::cruiser*) override {
        events.push_back("commit?");
        return agree;
    }
    bool confirm_group_commit(Picture::cruiser*) override {
        events.push_back("group?");
        return agree;
    }
    int dialog = 0;
    bool agree = true;
    std::vector<std::string> events;
};

struct FinishingWet : Picture::ILatticeWatercolor {
    explicit FinishingWet(std::vector<std::string>& events) : events(events) {}
    void Finalize(bool, bool) override { events.push_back("dry"); }
    // A reference to the host's own list, so that drying and dialog fall into one sequence. The
    // host has to outlive this object.
    std::vector<std::string>& events;
};

// A layer that is not plain pixels becomes an image layer in the shadow's own
// undo step (asked once for the current layer or group, never for each
// member); one Undo brings it back. Declining changes nothing.
TEST_F(DropShadowLayers, LayersNotOfPlainPixelsAreCommittedInTheShadowsUndoStep) {
    struct Case {
        bool grouped;
        bool agree;
        const char* asked;
    } const cases[] = {{false, true, "commit?"}, {true, true, "group?"}, {false, false, "commit?"}, {true, false, "group?"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "grouped " << k.grouped << " agree " << k.agree);
        c = Shown(40, 40);
        Picture::cruiser_group* holder = c;
        if (k.grouped) {
            Picture::cruiser_group* g = Group(c);
            Name(g, "g");
            holder = g;
            Name(Layer(g, 0), "paint");
        }
        // The reference layer is added last and is thus the top member, which is why it is looked
        // up through children.prev further on.
        Picture::layer* ref = Layer(holder, 0);
        Name(ref, "ref");
        ref->is_reference = true;
        ref->mask_protect = true;
        // In the grouped case the group is the document's only child, so the first link is the
        // group itself.
        Picture::cruiser* target = k.grouped ? Picture::cruiser::FromLink(c->children.next) : ref;
        c->set_selected_cruiser(target);
        AnsweringHost host;
        host.agree = k.agree;
        orvella_test::ScopedSlot<Ops::DropShadowHost> hostSlot{&host};
        const int steps = countqueue(&c->undo_queue);
        Ops::DropShadowSettings s;
        s.radius = 2.0f;
        Ops::DropShadowMaker maker(c, s);
        EXPECT_EQ(maker.run(target), k.agree);
        // Exactly one question is expected, even where the group has two members.
        EXPECT_EQ(host.events, std::vector<std::string>{k.asked});
        if (!k.agree) {
            EXPECT_EQ(countqueue(&c->undo_queue), steps) << "declined: no step";
            EXPECT_EQ(Picture::cruiser::FromLink(holder->children.prev), ref);
            continue;
        }
        EXPECT_EQ(countqueue(&c->undo_queue), steps + 1) << "one step";
        const std::vector<std::string> shadowed =
            k.grouped ? std::vector<std::string>{"ref and Shadow", "paint and Shadow"}
                      : std::vector<std::string>{"ref and Shadow"};
        EXPECT_EQ(Names(holder), shadowed);
        auto* made = static_cast<Picture::cruiser_group*>(Picture::cruiser::FromLink(holder->children.prev));
        auto* committed = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(made->children.prev));
        ASSERT_NE(committed, nullptr);
        EXPECT_NE(committed, ref);
        EXPECT_FALSE(committed->is_reference) << "a plain image layer now";
        // A shadow made for a single layer makes its new group current. When a whole group was the
        // target, that group stays current, since only its members were wrapped.
        EXPECT_EQ(c->selected_cruiser, k.grouped ? target : made) << "the shadow's group follows the current layer";
        Picture::undo(false);
        EXPECT_EQ(Picture::cruiser::FromLink(holder->children.prev), ref) << "one Undo brings the layer back";
        // The original still carries its flag, because committing put a new layer in its place and
        // did not change this one.
        EXPECT_TRUE(ref->is_reference);
    }
}

// The command dries wet watercolour before anything else, even when the
// dialog is then cancelled.
TEST_F(DropShadowLayers, TheCommandDriesWetPaintBeforeItsDialog) {
    Picture::layer* l = OneLayer();
    AnsweringHost host;
    FinishingWet wet(host.events);
    orvella_test::ScopedSlot<Ops::DropShadowHost> hostSlot{&host};
    orvella_test::ScopedSlot<Registered<Picture::ILatticeWatercolor>> wetSlot{&wet};
    EXPECT_FALSE(Ops::do_create_drop_shadow());
    EXPECT_EQ(host.events, (std::vector<std::string>{"dry", "dialog"}));
    EXPECT_EQ(c->selected_cruiser, l);
}

TEST(DropShadowDialogSources, EachSourceReachesItsSettingAndResetRestoresTheDefaults) {
    Ops::DropShadowSettings settings;
    settings.radius = 99.0f;
    Ops::DropShadowDialog dialog(settings);
    // The dialog writes its sources' starting values into the settings it is given, so the 99 set
    // before is lost at once.
    EXPECT_EQ(settings.radius, 10.0f);  // the sources' values on construction
    EXPECT_EQ(settings.opacity, 40960);
    struct Offset {
        float value;
        int16_t pixels;
    };
    // Offsets are cut towards zero, not rounded or floored: 2.9 gives 2 and -2.9 gives -2. Values
    // too large for 16 bits are held at 32767 instead of wrapping round.
    for (const Offset& o : {Offset{2.9f, 2}, Offset{-2.9f, -2}, Offset{40000.0f, 32767}}) {
        dialog.xOffset.setValue(o.value, nullptr);
        dialog.yOffset.setValue(o.value, nullptr);
        EXPECT_EQ(settings.x_offset, o.pixels) << o.value;
        EXPECT_EQ(settings.y_offset, o.pixels) << o.value;
    }
    struct Opacity {
        float value;
        uint16_t stored;
    };
    // Full opacity has to stop at 65535, the largest value 16 bits hold; 65536 would wrap to 0 and
    // make the shadow vanish.
    for (const Opacity& o : {Opacity{1.0f, 65535}, Opacity{0.0f, 0}, Opacity{Ops::DropShadowDialog::kDefaultOpacity, 40960}}) {
        dialog.opacity.setValue(o.value, nullptr);
        EXPECT_EQ(settings.opacity, o.stored) << o.value;
    }
    dialog.radius.setValue(250.0f, nullptr);
    dialog.angle.setValue(1.0f, nullptr);
    dialog.thinness.setValue(0.8f, nullptr);
    dialog.collapse.setValue(true, nullptr);
    // A value written before Cancel stays in force.
    EXPECT_EQ(settings.radius, 250.0f);
    EXPECT_EQ(settings.angle, 1.0f);
    EXPECT_EQ(settings.thinness, 0.8f);
    EXPECT_TRUE(settings.collapse);
    // Reset must reach the settings through the sources too, not only the dialog's own fields, so
    // all seven values are checked in the settings.
    dialog.onResetDropShadowEffect(nullptr, nullptr);
    EXPECT_EQ(settings.x_offset, 5);
    EXPECT_EQ(settings.y_offset, 7);
    EXPECT_EQ(settings.opacity, 40960);
    EXPECT_EQ(settings.radius, 10.0f);
    EXPECT_EQ(settings.angle, 2.0f);
    EXPECT_EQ(settings.thinness, 0.45f);
    EXPECT_FALSE(settings.collapse);
}

class DropShadowLine : public LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        c = Shown(60, 60);
        l = Layer(c, 0);
        Name(l, "paint");
        Item(l);
        l->mask_protect = true;
        c->set_selected_cruiser(l);
    }
    Picture::canvas* c = nullptr;
    Picture::layer* l = nullptr;
};

TEST_F(DropShadowLine, ALinePlaysTheShadowAndIsRecordedAgainHeldToItsRanges) {
    struct Case {
        const char* line;
        const char* recorded;
    };
    const Case cases[] = {
        {"create_drop_shadow dx 3 dy -4 collapse 0 opacity 1.0 radius 2 angle 0 thinness 1\n",
         "create_drop_shadow dx 3 dy -4 collapse 0 opacity 1.000 radius  2.000 angle    0.00 thinness 1.000\n"},
        // Out of range values are held to the nearer end.
        {"create_drop_shadow dx 40000 dy 2 collapse 5 opacity 0.5 radius 3 angle 9 thinness 0\n",
         "create_drop_shadow dx 32767 dy 2 collapse 1 opacity 0.500 radius  3.000 angle  6.2832 thinness 0.010\n"},
    };
    for (const Case& k : cases) {
        std::string recorded;
        ASSERT_TRUE(Play(k.line, &recorded)) << k.line;
        // The text is compared exactly, with the padding before the numbers. In the second line dx
        // 40000 becomes 32767, collapse 5 becomes 1, angle 9 becomes 6.2832, a full turn, and
        // thinness 0 becomes 0.010.
        EXPECT_EQ(recorded, k.recorded) << k.line;
    }
    EXPECT_EQ(Ops::DropShadowSettings::current().opacity, 32768);
    // The current settings outlive the test, so they are put back to the defaults for whichever
    // test runs next.
    Ops::DropShadowSettings::current() = Ops::DropShadowSettings{};
}

// A stored token whose radius lies beyond 1000 is refused before any layer
// is made.
TEST_F(DropShadowLine, AStoredTokenOutsideItsRangesIsRefused) {
    bool ok = false;
    // A text line cannot bring in a radius that is too large, as its values are held to their
    // ranges on reading. The test therefore makes a valid script and changes the radius in its
    // stored bytes.
    std::vector<unsigned char> script = orvella_test::session_from_text(
        "create_drop_shadow dx 3 dy 4 collapse 0 opacity 0.5 radius 10 angle 0 thinness 1\n", &ok);
    ASSERT_TRUE(ok);
    float ten = 10.0f, huge = 5000.0f;
    unsigned char a[4], b[4];
    std::memcpy(a, &ten, 4);
    std::memcpy(b, &huge, 4);
    bool patched = false;
    // Looks for the four bytes of 10.0f in either byte order and overwrites the first match with
    // 5000.0f in that same order. No other value in the line is 10, so the radius is the one field
    // meant to match.
    for (size_t i = 0; i + 4 <= script.size() && !patched; ++i)
        for (const bool swap : {false, true}) {
            bool same = true;
            for (int j = 0; j < 4; ++j) same = same && script[i + size_t(j)] == a[swap ? 3 - j : j];
            if (!same) continue;
            for (int j = 0; j < 4; ++j) script[i + size_t(j)] = b[swap ? 3 - j : j];
            patched = true;
            break;
        }
    // Without this check, a change in how scripts store the radius would leave the script valid
    // and the test would no longer try a refusal.
    ASSERT_TRUE(patched);
    (void)playback_session(script.data(), script.size(), "layers", false);
    // Had the token been played, the layer would now sit inside a group named "paint and Shadow";
    // a lone "paint" shows that nothing was made.
    EXPECT_EQ(Names(c), std::vector<std::string>{"paint"});
    Ops::DropShadowSettings::current() = Ops::DropShadowSettings{};
}

} // namespace
} // namespace layerops_test
