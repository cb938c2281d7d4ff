// The standard brush ghost: the outline rule on small pictures, the halo
// and opacity, and on a document window the ghost drawn centred on the
// pointer in the variant that contrasts with the screen under it, the
// palette knife's offset, the flat dab's smaller size, the dab drawn as
// itself when tiny, moves and hides that redraw only around the ghost, and
// the brush of the owner the ghost is handed.
#include "document/standard_ghost.h"

#include <algorithm>

#include "ghost_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace ghost_test {
namespace {

constexpr uint32_t kDark = 0x00000000u, kLight = 0x00FFFFFFu;

TEST(StandardGhostOutline, MarksTheLightSideOfEveryEdge) {
    // All dark: only the edge against the light standing left of column 0.
    std::vector<uint32_t> dark(16, kDark);
    std::vector<uint32_t> outline = CStandardBrushGhost::computeOutlineFromPicture(dark, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(outline[y * 4 + x] == 0, x == 0) << x << "," << y;
    // All light: no outline.
    std::vector<uint32_t> light(16, kLight);
    outline = CStandardBrushGhost::computeOutlineFromPicture(light, 4);
    EXPECT_TRUE(std::all_of(outline.begin(), outline.end(), [](uint32_t p) { return p == 0xFFFFFFFFu; }));

    // A dark block in the middle of an 8 x 8 picture: every outline pixel
    // touches the block, and the block's far inside is not outlined.
    std::vector<uint32_t> block(64, kLight);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) block[y * 8 + x] = kDark;
    outline = CStandardBrushGhost::computeOutlineFromPicture(block, 8);
    int marked = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            if (outline[y * 8 + x] != 0) continue;
            ++marked;
            EXPECT_TRUE(x >= 1 && x <= 7 && y >= 1 && y <= 6) << x << "," << y;
        }
    EXPECT_GE(marked, 12);
    EXPECT_NE(outline[3 * 8 + 3], 0u);

    // Halo inside the outline, then opacity: three values only.
    CStandardBrushGhost::addHalo(outline, 8);
    EXPECT_NE(std::count(outline.begin(), outline.end(), 0x00FFFFFFu), 0);
    CStandardBrushGhost::setOpacity(outline);
    for (uint32_t p : outline) EXPECT_TRUE(p == 0x9F000000u || p == 0x9FFFFFFFu || p == 0x00FFFFFFu) << std::hex << p;
}

// Counts the pixels filled in each colour.
class CountingContext : public RecordingContext {
public:
    void FillRect(const Rect& r) override {
        RecordingContext::FillRect(r);
        filled[brush] += (r.right - r.left) * (r.bottom - r.top);
    }
    std::map<uint32_t, long> filled;
};

class StandardGhost : public GhostTest {
protected:
    void SetUp() override {
        GhostTest::SetUp();
        doc = MakeCanvas(200, 200, 0x00FFFFFF);
        ASSERT_NE(doc, nullptr);
        window = OpenWindow(*doc, 200, 200);
        area = window->area();
        bdef().radius = 10.0f;
        bdef().dab_type = 0;
        bdef().profile = 2;
    }
    // The bounding box of everything drawn.
    static Rect Bounds(const RecordingContext& c) {
        Rect r{32767, 32767, -32768, -32768};
        for (const Rect& q : c.rects) {
            r.top = std::min(r.top, q.top);
            r.left = std::min(r.left, q.left);
            r.bottom = std::max(r.bottom, q.bottom);
            r.right = std::max(r.right, q.right);
        }
        return r;
    }
    Picture::canvas* doc = nullptr;
    doc_test::TestWindow* window = nullptr;
    doc_test::RecordingArea* area = nullptr;
};

TEST_F(StandardGhost, DrawsTheContrastingOutlineCentredOnThePointer) {
    CStandardBrushGhost ghost(area);
    RecordingContext nothing;
    ghost.draw(nothing);
    EXPECT_TRUE(nothing.rects.empty()) << "a ghost that never moved draws nothing";

    area->overlays.clear();
    ghost.move(DocPoint{100, 80});
    ASSERT_EQ(area->overlays.size(), 1u);
    RecordingContext dark;
    ghost.draw(dark);
    ASSERT_FALSE(dark.rects.empty());
    EXPECT_TRUE(ghost.isGhostVisible());
    EXPECT_EQ(services.substitutions, 1) << "the tool's own brush is rendered";
    EXPECT_EQ(services.restores, 1);
    const int side = ghost.side();
    EXPECT_GT(side, 10);
    const Rect b = Bounds(dark);
    EXPECT_NEAR((b.left + b.right) / 2.0, 100, 2.0);
    EXPECT_NEAR((b.top + b.bottom) / 2.0, 80, 2.0);
    EXPECT_EQ(ghost.drawnRect().left, 100 - side / 2);
    // Over black the white-outline image is drawn.
    EXPECT_TRUE(std::count(ghost.imageB().begin(), ghost.imageB().end(), 0x9FFFFFFFu) > 0);

    // Over mid grey the black-outline image; one step darker the white one.
    const long outlinePixels = std::count(ghost.imageA().begin(), ghost.imageA().end(), 0x9F000000u);
    const long haloPixels = std::count(ghost.imageA().begin(), ghost.imageA().end(), 0x9FFFFFFFu);
    ASSERT_NE(outlinePixels, haloPixels);
    struct Case {
        uint32_t screen;
        bool blackOutline;
    } const cases[] = {{0x808080, true}, {0x7F8080, false}, {0xFFFFFF, true}, {0x000000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        services.screen = c.screen;
        ghost.move(DocPoint{101, 80});
        CountingContext ctx;
        ghost.draw(ctx);
        EXPECT_EQ(ctx.filled[0x9F000000u], c.blackOutline ? outlinePixels : haloPixels);
        EXPECT_EQ(ctx.filled[0x9FFFFFFFu], c.blackOutline ? haloPixels : outlinePixels);
        ghost.move(DocPoint{100, 80});
    }
    EXPECT_EQ(services.substitutions, 1) << "the dab is kept until invalidated";
    ghost.invalidate();
    RecordingContext again;
    ghost.move(DocPoint{90, 80});
    ghost.draw(again);
    EXPECT_EQ(services.substitutions, 2);
}

TEST_F(StandardGhost, MovesAndHidesRedrawOnlyAroundTheGhost) {
    CStandardBrushGhost ghost(area);
    ghost.move(DocPoint{100, 100});
    RecordingContext ctx;
    ghost.draw(ctx);
    area->overlays.clear();
    ghost.move(DocPoint{100, 100});
    EXPECT_TRUE(area->overlays.empty()) << "the same point again redraws nothing";
    ghost.move(DocPoint{500, 100});
    EXPECT_TRUE(area->overlays.empty()) << "a point outside the area is ignored";
    ghost.move(DocPoint{110, 100});
    ASSERT_EQ(area->overlays.size(), 1u);
    const Rect r = area->overlays[0];
    const int side = ghost.side();
    EXPECT_LE(r.right - r.left, int(side * 3.4) + 2) << "the drawn rectangle grown by 1.15 its size each way";

    area->overlays.clear();
    ghost.hide();
    EXPECT_EQ(area->overlays.size(), 1u);
    RecordingContext after;
    ghost.draw(after);
    EXPECT_TRUE(after.rects.empty());
    EXPECT_FALSE(ghost.isGhostVisible());
    ghost.hide();
    EXPECT_EQ(area->overlays.size(), 1u) << "a second hide after the redraw does nothing";
}

// The ghost shows the brush of the owner it is handed, its dab drawn by that
// owner's engine, whatever brush the engine's stand-ins hold.
TEST_F(StandardGhost, ShowsTheBrushOfTheOwnerItIsHanded) {
    OwnEngineOwner other;
    other.own_brush.bdef = bdef();
    other.own_brush.bdef.radius = 20.0f;
    CStandardBrushGhost standins(area);
    const int standin = standins.ghostSize();
    standins.move(DocPoint{100, 100});
    RecordingContext before;
    standins.draw(before);
    const int standinSide = standins.side();
    standins.hide();

    CStandardBrushGhost ghost(area, &other);
    EXPECT_EQ(ghost.shownOwner(), &other);
    EXPECT_EQ(ghost.ghostSize(), 2 * standin);
    ghost.move(DocPoint{101, 100});
    RecordingContext handed;
    ghost.draw(handed);
    EXPECT_GT(ghost.side(), standinSide * 3 / 2);
    EXPECT_TRUE(std::count(ghost.imageA().begin(), ghost.imageA().end(), 0x9F000000u) > 0)
        << "an outline drawn";
}

TEST_F(StandardGhost, KnivesFlatsAndTinyDabs) {
    CStandardBrushGhost ghost(area);
    const int round = ghost.ghostSize();
    bdef().dab_type = 9; // flat
    EXPECT_EQ(ghost.ghostSize(), int(round * 0.9));

    bdef().dab_type = 10; // palette knife, bearing 0: the pointer on its right edge
    bdef().mouse_bearing = 0.0f;
    ghost.move(DocPoint{100, 100});
    RecordingContext knife;
    ghost.draw(knife);
    const int w = ghost.side();
    EXPECT_EQ(ghost.drawnRect().left, 100 - w / 2 - w / 2);
    EXPECT_EQ(ghost.drawnRect().top, 100 - w / 2);

    // A dab of at most 6 pixels is drawn as itself: coverage as opacity.
    bdef().dab_type = 0;
    bdef().radius = 0.5f;
    ghost.invalidate();
    ghost.move(DocPoint{50, 50});
    RecordingContext tiny;
    ghost.draw(tiny);
    ASSERT_LE(ghost.side(), 6);
    EXPECT_EQ(std::count(ghost.imageA().begin(), ghost.imageA().end(), 0x9F000000u), 0) << "no outline";
}

} // namespace
} // namespace ghost_test
