// The art-object suites against real documents: paths written and read back
// with their mirrored verticals and closing controls, the limits of counts
// and indexes, art outside the document refused, colours converted both
// ways, the art tree walked (compound paths through the bounded walk),
// art placed without ever going inside itself, a call's edits undone and
// redone as one step, and a loaded module editing the document's shapes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "layers/layers_fixture.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "plugins/host/art_suites.h"
#include "plugins/host/plugin_registry.h"
#include "shapes/shape_defaults.h"
#include "shapes/shape_walk.h"
#include "support/alert_recorder.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// 1.0 in 16.16 fixed point, the unit of the suites' coordinates, widths and colour values.
constexpr int32_t kOne = 0x10000;
// The page height in the same units. Verticals are mirrored about it, so document y 20 is 772.0 on
// the plug-in's side.
constexpr int32_t kPage = kXqzPageHeight * kOne;

// Takes whole document coordinates and gives a plug-in segment. Both controls sit on the point
// itself, so neighbouring segments built this way are joined by straight lines.
XqzPathSegment Segment(int x, int y) {
    XqzPathSegment s{};
    s.p = s.in = s.out = XqzFixedPoint{x * kOne, kPage - y * kOne};
    s.corner = 1;
    return s;
}

// Gives each test a fresh 100 x 100 document as the active one, with alerts recorded instead of
// presented and undo switched on. The suites keep state between calls, such as unfinished walks,
// so they are reset both before and after a test.
class ArtSuitesTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        Shapes::init_shape_defaults();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        reset_art_suites();
        doc = Document(100, 100);
        Picture::update_undo_levels(8);
    }
    void TearDown() override {
        reset_art_suites();
        // The presenter is a member of this fixture, so the slot must be emptied before the
        // fixture is destroyed.
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        LayersTest::TearDown();
    }
    // A new path at the top of the document with the given corners.
    XqzArt Path(std::vector<std::pair<int, int>> corners, bool closed = true) {
        // Made through the suite, so a path from this helper counts as an edit of the current
        // plug-in call. The checks here are EXPECT because gtest's ASSERT macros cannot be used in
        // a function that returns a value.
        XqzArt p = nullptr;
        EXPECT_EQ(art.NewArt(kXqzPathArt, kXqzPlaceAbove, nullptr, &p), kXqzNoError);
        std::vector<XqzPathSegment> segments;
        for (auto [x, y] : corners) segments.push_back(Segment(x, y));
        // Writing from index 0 into a path without points also sets its point count.
        EXPECT_EQ(path.SetPathSegments(p, 0, int16_t(segments.size()), segments.data()), kXqzNoError);
        EXPECT_EQ(path.SetPathClosed(p, closed), kXqzNoError);
        return p;
    }
    std::vector<Picture::cruiser*> Members(Utility::queue* list) {
        std::vector<Picture::cruiser*> out;
        // The list is circular with the header as its end, so the walk stops on returning to it
        // and an empty list gives an empty vector. The order is bottom to top: the header's prev
        // is the topmost member.
        for (Utility::queue* q = list->next; q != list; q = q->next)
            out.push_back(Picture::cruiser::FromLink(q));
        return out;
    }
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    const XqzArtSuite& art = art_suite_functions();
    const XqzPathSuite& path = path_suite_functions();
    const XqzPathStyleSuite& style = path_style_suite_functions();
    const XqzMatchingArtSuite& matching = matching_art_suite_functions();
    Picture::canvas* doc = nullptr;
};

// Three segments on an empty path: the count follows, the first point's
// incoming control becomes the last point's arriving control, the record
// after the last copies the first, and verticals are mirrored about 792.
TEST_F(ArtSuitesTest, SegmentsAreWrittenAndReadBackWithTheirClosingControls) {
    XqzArt p = nullptr;
    ASSERT_EQ(art.NewArt(kXqzPathArt, 0, nullptr, &p), kXqzNoError);
    XqzPathSegment one{};
    EXPECT_EQ(path.GetPathSegments(p, 0, 1, &one), kXqzSegmentRange) << "a new path has no points";
    XqzPathSegment in[3] = {Segment(0, 0), Segment(10, 0), Segment(10, 20)};
    // Moves the first point's incoming control to document (-3, 4), away from its point, so that
    // it can be recognised wherever it is stored.
    in[0].in = XqzFixedPoint{-3 * kOne, kPage - 4 * kOne};
    in[1].corner = 0;
    ASSERT_EQ(path.SetPathSegments(p, 0, 3, in), kXqzNoError);
    auto* s = static_cast<Picture::shape*>(p);
    ASSERT_EQ(s->point_count, 3);
    // points is a handle, a pointer to a pointer, hence the extra dereference before the records
    // can be read.
    auto* r = reinterpret_cast<Shapes::control_point*>(*s->points);
    EXPECT_EQ(r[0].point.y, 0) << "792.0 from the plug-in is document y 0";
    // The control arriving at the first point closes the path, so it is kept with the last point,
    // record 2, and not with record 0.
    EXPECT_EQ(r[2].handle.x, -3 * kOne);
    EXPECT_EQ(r[2].handle.y, 4 * kOne);
    // Three points therefore occupy four records. Code that sizes or copies the block must allow
    // for count + 1.
    EXPECT_EQ(std::memcmp(&r[3], &r[0], sizeof r[0]), 0);
    EXPECT_EQ(r[1].flags & Shapes::kPointCorner, 0u);
    EXPECT_EQ(r[0].flags & Shapes::kPointSegmentMask, Shapes::kPointSegmentCubic);

    struct Case {
        bool closed;
        XqzFixedPoint first_in;
    };
    // On a closed path the first point's incoming control is read back from the last record. On an
    // open one no segment arrives there, so the control is reported as the point itself.
    for (const Case& c : {Case{true, in[0].in}, Case{false, in[0].p}}) {
        SCOPED_TRACE(c.closed);
        ASSERT_EQ(path.SetPathClosed(p, c.closed), kXqzNoError);
        XqzPathSegment out[3];
        ASSERT_EQ(path.GetPathSegments(p, 0, 3, out), kXqzNoError);
        EXPECT_EQ(out[0].p.v, kPage) << "document y 0 reads as 792.0";
        EXPECT_EQ(out[0].in.h, c.first_in.h);
        EXPECT_EQ(out[0].in.v, c.first_in.v);
        EXPECT_EQ(out[2].p.h, 10 * kOne);
        EXPECT_EQ(out[2].p.v, kPage - 20 * kOne);
        EXPECT_EQ(out[1].corner, 0);
        EXPECT_EQ(out[2].corner, 1);
        // Starts at a value that is neither answer, so a call that wrote nothing would be noticed.
        XqzBoolean closed = 2;
        EXPECT_EQ(path.GetPathClosed(p, &closed), kXqzNoError);
        EXPECT_EQ(closed, c.closed ? 1 : 0);
    }
}

TEST_F(ArtSuitesTest, CountsAndIndexesAreCheckedBeforeThePathChanges) {
    XqzArt p = Path({{0, 0}, {10, 0}, {10, 10}});
    XqzPathSegment buffer[4] = {Segment(1, 1), Segment(2, 2), Segment(3, 3), Segment(4, 4)};
    struct Case {
        const char* what;
        int32_t result;
        int32_t (*call)(const XqzPathSuite&, XqzArt, XqzPathSegment*);
    };
    // Setting the count allows at most 8190, while writing segments allows first + count up to
    // 8191, so 8190 + 2 fails. Reading must stay within the existing points: 2 + 2 is past 3. A
    // negative start or missing buffer is a bad parameter, a count out of bounds a range error.
    const Case cases[] = {
        {"count 8191", kXqzSegmentRange, [](const XqzPathSuite& s, XqzArt a, XqzPathSegment*) { return s.SetPathSegmentCount(a, 8191); }},
        {"count -1", kXqzSegmentRange, [](const XqzPathSuite& s, XqzArt a, XqzPathSegment*) { return s.SetPathSegmentCount(a, -1); }},
        {"set past 8191", kXqzSegmentRange, [](const XqzPathSuite& s, XqzArt a, XqzPathSegment* b) { return s.SetPathSegments(a, 8190, 2, b); }},
        {"set from -1", kXqzBadParameter, [](const XqzPathSuite& s, XqzArt a, XqzPathSegment* b) { return s.SetPathSegments(a, -1, 2, b); }},
        {"set no buffer", kXqzBadParameter, [](const XqzPathSuite& s, XqzArt a, XqzPathSegment*) { return s.SetPathSegments(a, 0, 2, nullptr); }},
        {"get past the count", kXqzSegmentRange, [](const XqzPathSuite& s, XqzArt a, XqzPathSegment* b) { return s.GetPathSegments(a, 2, 2, b); }},
        {"get count -1", kXqzSegmentRange, [](const XqzPathSuite& s, XqzArt a, XqzPathSegment* b) { return s.GetPathSegments(a, 0, -1, b); }},
        {"get no buffer", kXqzBadParameter, [](const XqzPathSuite& s, XqzArt a, XqzPathSegment*) { return s.GetPathSegments(a, 0, 1, nullptr); }},
    };
    auto* s = static_cast<Picture::shape*>(p);
    // Four records are kept for comparison: the three points and the closing copy after them.
    const std::vector<uint8_t> before(*s->points, *s->points + 4 * Picture::shape::kControlPointBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(path, p, buffer), c.result);
        EXPECT_EQ(s->point_count, 3);
        // The handle is dereferenced anew each time, because a block behind a handle can move when
        // it is resized.
        EXPECT_EQ(std::vector<uint8_t>(*s->points, *s->points + 4 * Picture::shape::kControlPointBytes), before);
    }
    EXPECT_EQ(path.SetPathSegmentCount(p, 8190), kXqzNoError);
    EXPECT_EQ(s->point_count, 8190);
    // The block must have grown with the count, including the one extra record: 8190 points need
    // room for 8191.
    EXPECT_GE(GetHandleSize(s->points), Size(8191 * Picture::shape::kControlPointBytes));
    // 8189 + 2 is exactly 8191, so writing can reach one point more than setting the count can.
    EXPECT_EQ(path.SetPathSegments(p, 8189, 2, buffer), kXqzNoError) << "first + count up to 8191";
    EXPECT_EQ(s->point_count, 8191);
    EXPECT_EQ(path.SetPathSegmentCount(p, 2), kXqzNoError);
    int16_t count = 0;
    EXPECT_EQ(path.GetPathSegmentCount(p, &count), kXqzNoError);
    EXPECT_EQ(count, 2);
}

// Art that is not in the active document (a shape of no document, a freed
// address's look-alike, null) is refused by every call that takes it, and
// nothing is written.
TEST_F(ArtSuitesTest, ArtOutsideTheDocumentIsRefused) {
    // A properly marked shape that belongs to no document. Its kind is right, so only the check
    // for membership in the document can refuse it.
    Picture::shape stray;
    stray.kind = Picture::kCruiserShape;
    XqzPathSegment seg = Segment(1, 1);
    XqzPathStyle st{};
    XqzFixedRect bounds{};
    int16_t type = 0;
    // Starts out non-null so that the failed duplicate can be seen to clear it.
    XqzArt out = &stray;
    for (XqzArt bad : {static_cast<XqzArt>(&stray), static_cast<XqzArt>(nullptr)}) {
        EXPECT_EQ(path.SetPathSegments(bad, 0, 1, &seg), kXqzBadParameter);
        EXPECT_EQ(path.SetPathSegmentCount(bad, 1), kXqzBadParameter);
        EXPECT_EQ(path.SetPathClosed(bad, 1), kXqzBadParameter);
        EXPECT_EQ(style.SetPathStyle(bad, &st), kXqzBadParameter);
        EXPECT_EQ(art.DisposeArt(bad), kXqzBadParameter);
        EXPECT_EQ(art.ReorderArt(bad, kXqzPlaceAbove, nullptr), kXqzBadParameter);
        EXPECT_EQ(art.DuplicateArt(bad, 0, nullptr, &out), kXqzBadParameter);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(art.GetArtType(bad, &type), kXqzBadParameter);
        EXPECT_EQ(art.GetArtBounds(bad, &bounds), kXqzBadParameter);
        EXPECT_EQ(art.GetArtSibling(bad, &out), kXqzBadParameter);
    }
    int64_t attributes = 5;
    EXPECT_EQ(art.SetArtUserAttr(&stray, kXqzArtHidden, kXqzArtHidden), kXqzBadParameter);
    EXPECT_EQ(art.GetArtUserAttr(&stray, kXqzArtHidden, &attributes), kXqzBadParameter);
    // A null art is treated differently from a stray one here: the call succeeds and leaves the
    // caller's value at 5.
    EXPECT_EQ(art.GetArtUserAttr(nullptr, kXqzArtHidden, &attributes), kXqzNoError) << "no art: nothing";
    EXPECT_EQ(attributes, 5);
    EXPECT_EQ(stray.flags & Picture::kCruiserHidden, 0u);
    EXPECT_EQ(stray.point_count, 0);
    EXPECT_EQ(stray.points, nullptr);
    // The refused calls must not have put anything into the document either.
    EXPECT_TRUE(emptyqueue(&doc->children));
    XqzArt group = nullptr;
    ASSERT_EQ(art.NewArt(kXqzGroupArt, 0, nullptr, &group), kXqzNoError);
    EXPECT_EQ(path.SetPathSegments(group, 0, 1, &seg), kXqzBadParameter) << "a group is no path";
    // A kind of art that the suite does not create is reported as not implemented, not as a bad
    // parameter.
    EXPECT_EQ(art.NewArt(4, 0, nullptr, &out), kXqzNotImplemented);
}

TEST_F(ArtSuitesTest, ColoursConvertBetweenDocumentAndFourColour) {
    XqzArt p = Path({{0, 0}, {10, 0}, {10, 10}});
    auto* s = static_cast<Picture::shape*>(p);
    // Pure red has no cyan, full magenta, full yellow and no black, which gives 0, 1, 1, 0 in
    // fixed point below.
    s->fill_color = 0xFF0000;
    XqzPathStyle st{};
    ASSERT_EQ(style.GetPathStyle(p, &st), kXqzNoError);
    EXPECT_EQ(st.fill_on, 1);
    EXPECT_EQ(st.fill.kind, kXqzFourColor);
    EXPECT_EQ(st.fill.value[0], 0);
    EXPECT_EQ(st.fill.value[1], kOne);
    EXPECT_EQ(st.fill.value[2], kOne);
    EXPECT_EQ(st.fill.value[3], 0);
    EXPECT_EQ(st.miter_limit, 4 * kOne) << "stroke off: the default's";
    EXPECT_EQ(st.unused6, 300 * kOne);
    struct Case {
        XqzColor colour;
        uint32_t rgb;
        size_t alerts;
    };
    // Half black over full magenta and yellow leaves red at 127.5, cut to 0x7F. Grey counts as
    // ink: a quarter leaves 191.25 of 255, or 0xBF. Parts outside 0 to 1 are clamped, so 2 and -1
    // act as 1 and 0. An unknown kind becomes black and raises an alert.
    const Case cases[] = {
        {{kXqzFourColor, 0, {0, kOne, kOne, kOne / 2}, {}}, 0x7F0000, 0},
        {{kXqzGrayColor, 0, {kOne / 4, 0, 0, 0}, {}}, 0xBFBFBF, 0},
        {{kXqzFourColor, 0, {2 * kOne, -kOne, 0, 0}, {}}, 0x00FFFF, 0},
        {{7, 0, {0, 0, 0, 0}, {}}, 0x000000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb);
        alerts.shown.clear();
        st.fill_on = 1;
        st.fill = c.colour;
        st.stroke_on = 1;
        st.stroke = c.colour;
        st.stroke_width = 2 * kOne;
        ASSERT_EQ(style.SetPathStyle(p, &st), kXqzNoError);
        // Only the low 24 bits are colour; the mask keeps the top byte out of the comparison.
        EXPECT_EQ(s->fill_color & 0xFFFFFF, c.rgb);
        EXPECT_EQ(s->stroke_color & 0xFFFFFF, c.rgb);
        EXPECT_EQ(s->stroke_width, 2 * kOne);
        EXPECT_NE(s->flags & Picture::kCruiserHasStroke, 0u);
        // Fill and stroke are converted separately, so the unknown kind alerts twice in one call.
        EXPECT_EQ(alerts.shown.size(), 2 * c.alerts) << "one alert for each colour";
    }
    // A negative width is refused before anything is stored: the stroke keeps the 2.0 from the
    // last case.
    st.stroke_width = -kOne;
    EXPECT_EQ(style.SetPathStyle(p, &st), kXqzBadParameter);
    EXPECT_EQ(s->stroke_width, 2 * kOne);
}

// A group holding a path, a compound path with two sub-paths and a group:
// the first child, the siblings, the compound path's sub-paths through its
// walk ending with none, parents and the member before.
TEST_F(ArtSuitesTest, TheArtTreeIsWalkedWithCompoundPathsSubPathsLast) {
    XqzArt group = nullptr, inner = nullptr;
    ASSERT_EQ(art.NewArt(kXqzGroupArt, 0, nullptr, &group), kXqzNoError);
    XqzArt a = Path({{0, 0}, {5, 0}, {5, 5}});
    XqzArt compound = Path({{10, 10}, {50, 10}, {50, 50}});
    XqzArt hole1 = Path({{20, 20}, {30, 20}, {30, 30}});
    XqzArt hole2 = Path({{35, 35}, {40, 35}, {40, 40}});
    ASSERT_EQ(art.ReorderArt(a, kXqzPlaceInsideOnTop, group), kXqzNoError);
    ASSERT_EQ(art.ReorderArt(compound, kXqzPlaceInsideOnTop, group), kXqzNoError);
    // A compound group sends paths into its first member's sub-paths, each
    // directly after the first.
    XqzArt holder = nullptr;
    // The holder exists only to build the compound path. The first path put into it becomes its
    // member, and the two after that are sent into that member's own list of sub-paths.
    ASSERT_EQ(art.NewArt(kXqzCompoundPathArt, 0, nullptr, &holder), kXqzNoError);
    ASSERT_EQ(art.ReorderArt(compound, kXqzPlaceInsideOnTop, holder), kXqzNoError);
    ASSERT_EQ(art.ReorderArt(hole1, kXqzPlaceInsideOnTop, holder), kXqzNoError);
    ASSERT_EQ(art.ReorderArt(hole2, kXqzPlaceInsideOnTop, holder), kXqzNoError);
    // Moving the path out of the holder takes its sub-paths along, so the holder can be disposed
    // of below without losing them.
    ASSERT_EQ(art.ReorderArt(compound, kXqzPlaceInsideOnTop, group), kXqzNoError);
    ASSERT_EQ(art.NewArt(kXqzGroupArt, kXqzPlaceInsideOnTop, group, &inner), kXqzNoError);
    ASSERT_EQ(art.DisposeArt(holder), kXqzNoError);

    int16_t type = 0;
    // The type comes from the structure: the same object made as a plain path reports as compound
    // once it has sub-paths.
    ASSERT_EQ(art.GetArtType(compound, &type), kXqzNoError);
    EXPECT_EQ(type, kXqzCompoundPathArt);
    EXPECT_EQ(Members(&static_cast<Picture::shape*>(compound)->children), (std::vector<Picture::cruiser*>{
                                                                      static_cast<Picture::cruiser*>(hole1),
                                                                      static_cast<Picture::cruiser*>(hole2)}));
    XqzArt out = nullptr;
    // The document itself is accepted as art here, as the root of the tree.
    ASSERT_EQ(art.GetArtFirstChild(doc, &out), kXqzNoError);
    EXPECT_EQ(out, group);
    ASSERT_EQ(art.GetArtFirstChild(group, &out), kXqzNoError);
    EXPECT_EQ(out, a);
    ASSERT_EQ(art.GetArtFirstChild(compound, &out), kXqzNoError);
    EXPECT_EQ(out, compound) << "a compound path is its own first child";
    // The walk: a, then the compound path's neighbour, then its sub-paths.
    const std::vector<std::pair<XqzArt, XqzArt>> steps = {
        {a, compound}, {compound, inner}, {compound, hole1}, {hole1, hole2}, {hole2, nullptr}, {inner, nullptr}};
    // The steps must run in this order, since the suite remembers the walk between calls. The
    // first question about the compound path gives its neighbour, the second its first sub-path,
    // and the none after the last sub-path ends the walk.
    for (auto [from, expected] : steps) {
        ASSERT_EQ(art.GetArtSibling(from, &out), kXqzNoError);
        EXPECT_EQ(out, expected);
    }
    ASSERT_EQ(art.GetArtPriorSibling(compound, &out), kXqzNoError);
    EXPECT_EQ(out, a);
    ASSERT_EQ(art.GetArtPriorSibling(a, &out), kXqzNoError);
    EXPECT_EQ(out, nullptr);
    // A sub-path's parent is the group around the compound path, not the compound path, and the
    // document is its own parent.
    for (auto [child, parent] : std::vector<std::pair<XqzArt, XqzArt>>{
             {hole1, group}, {compound, group}, {group, doc}, {doc, doc}}) {
        ASSERT_EQ(art.GetArtParent(child, &out), kXqzNoError);
        EXPECT_EQ(out, parent);
    }
    XqzFixedRect bounds{};
    ASSERT_EQ(art.GetArtBounds(a, &bounds), kXqzNoError);
    // Only near values are required, as bounds may lie slightly outside the points. The top is the
    // larger number because plug-in verticals grow upwards.
    EXPECT_LE(bounds.left, 0);
    EXPECT_GE(bounds.top, kPage - kOne) << "document top 0 lies near 792.0";
}

// Walks left unfinished stay on the walk's levels; the one that would need a
// level more than the walk holds is refused and changes nothing.
TEST_F(ArtSuitesTest, ACompoundWalkDeeperThanItsLevelsIsRefused) {
    std::vector<XqzArt> compounds;
    // One compound path more than there are levels, so the last has none left when the others hold
    // theirs.
    for (int i = 0; i <= kCompoundWalkLevels; ++i) {
        XqzArt c = Path({{0, 0}, {9, 0}, {9, 9}});
        XqzArt sub = Path({{1, 1}, {2, 1}, {2, 2}});
        // Linked by hand instead of through a holder. The sub-path must leave the document's list
        // first, because its single link can be in only one list at a time.
        remqueue(&static_cast<Picture::cruiser*>(sub)->link);
        append_cruiser(&static_cast<Picture::shape*>(c)->children, static_cast<Picture::cruiser*>(sub));
        compounds.push_back(c);
    }
    XqzArt out = nullptr;
    for (int i = 0; i < kCompoundWalkLevels; ++i) {
        ASSERT_EQ(art.GetArtSibling(compounds[size_t(i)], &out), kXqzNoError) << i;
        // The second question steps into the only sub-path. The walk is then left there without
        // asking for the sub-path's sibling, so its level stays in use.
        ASSERT_EQ(art.GetArtSibling(compounds[size_t(i)], &out), kXqzNoError) << i;
        EXPECT_EQ(out, Picture::cruiser::FromLink(static_cast<Picture::shape*>(compounds[size_t(i)])->children.next));
    }
    out = doc;
    // Running out of levels is reported as out of memory, and the result is set to null rather
    // than left at the document.
    EXPECT_EQ(art.GetArtSibling(compounds.back(), &out), kXqzOutOfMemory);
    EXPECT_EQ(out, nullptr);
    // Finishing the innermost walk frees its level for another.
    XqzArt last_sub = Picture::cruiser::FromLink(static_cast<Picture::shape*>(compounds[kCompoundWalkLevels - 1])->children.next);
    // Asking beyond the only sub-path of the innermost walk finds nothing and ends that walk.
    ASSERT_EQ(art.GetArtSibling(last_sub, &out), kXqzNoError);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(art.GetArtSibling(compounds.back(), &out), kXqzNoError);
    EXPECT_EQ(out, nullptr) << "the topmost member has no next";
}

TEST_F(ArtSuitesTest, ArtIsPlacedByOrderAndNeverInsideItself) {
    XqzArt bottom = Path({{0, 0}, {5, 0}, {5, 5}});
    XqzArt top = Path({{0, 0}, {6, 0}, {6, 6}});
    XqzArt group = nullptr, child = nullptr;
    // Placing below the bottom path puts the group at the start of the list, giving group, bottom,
    // top.
    ASSERT_EQ(art.NewArt(kXqzGroupArt, kXqzPlaceBelow, bottom, &group), kXqzNoError);
    EXPECT_EQ(Members(&doc->children), (std::vector<Picture::cruiser*>{static_cast<Picture::cruiser*>(group),
                                                              static_cast<Picture::cruiser*>(bottom),
                                                              static_cast<Picture::cruiser*>(top)}));
    // The list is now group, top, bottom; the topmost member is the one before the header.
    ASSERT_EQ(art.ReorderArt(bottom, kXqzPlaceAbove, top), kXqzNoError);
    EXPECT_EQ(Picture::cruiser::FromLink(doc->children.prev), bottom) << "order 2 above the topmost: the new topmost";
    ASSERT_EQ(art.ReorderArt(top, kXqzPlaceInsideOnBottom, group), kXqzNoError);
    // Inside on bottom goes beneath what is already there, so the new group comes before the path
    // placed a moment ago.
    ASSERT_EQ(art.NewArt(kXqzGroupArt, kXqzPlaceInsideOnBottom, group, &child), kXqzNoError);
    EXPECT_EQ(Members(&static_cast<Picture::cruiser_group*>(group)->children),
              (std::vector<Picture::cruiser*>{static_cast<Picture::cruiser*>(child), static_cast<Picture::cruiser*>(top)}));
    // Putting the group into its own child would cut both off from the document in a loop. A place
    // relative to itself and moving the document are refused too, and the lists must stay as they
    // were.
    EXPECT_EQ(art.ReorderArt(group, kXqzPlaceInsideOnTop, child), kXqzBadParameter);
    EXPECT_EQ(art.ReorderArt(group, kXqzPlaceBelow, group), kXqzBadParameter);
    EXPECT_EQ(art.ReorderArt(doc, kXqzPlaceBelow, top), kXqzBadParameter);
    EXPECT_EQ(Members(&doc->children), (std::vector<Picture::cruiser*>{static_cast<Picture::cruiser*>(group),
                                                              static_cast<Picture::cruiser*>(bottom)}));
}

TEST_F(ArtSuitesTest, MatchingArtListsPathsAndNoneForADocumentWithout) {
    // Both results start with wrong values, so the null and the zero must have been written by the
    // call. A document without paths is no error, and there is no handle to dispose of.
    XqzArtHandle found = reinterpret_cast<XqzArtHandle>(doc);
    int64_t count = 7;
    EXPECT_EQ(matching.GetMatchingArt(nullptr, 0, &found, &count), kXqzNoError);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(count, 0);
    XqzArt a = Path({{0, 0}, {5, 0}, {5, 5}});
    XqzArt b = Path({{0, 0}, {6, 0}, {6, 6}});
    ASSERT_EQ(art.SetArtUserAttr(b, kXqzArtSelected, kXqzArtSelected), kXqzNoError);
    struct Case {
        bool selected;
        std::vector<XqzArt> expected;
    };
    // Without a specification both paths are listed, bottom first; the selected list has only the
    // one marked above.
    for (const Case& c : {Case{false, {a, b}}, Case{true, {b}}}) {
        ASSERT_EQ(c.selected ? matching.GetSelectedArt(&found, &count) : matching.GetMatchingArt(nullptr, 0, &found, &count),
                  kXqzNoError);
        ASSERT_EQ(count, int64_t(c.expected.size()));
        // The handle leads to an array of count art pointers, copied out before the handle is
        // released.
        EXPECT_EQ(std::vector<XqzArt>(*found, *found + count), c.expected);
        // The list belongs to the caller, who disposes of it; the next round receives another.
        DisposeHandle(reinterpret_cast<Handle>(found));
    }
    int64_t attributes = 0;
    // The second argument says which attributes are asked for. Hidden is asked for but not set, so
    // only the selected bit comes back.
    ASSERT_EQ(art.GetArtUserAttr(b, kXqzArtSelected | kXqzArtHidden, &attributes), kXqzNoError);
    EXPECT_EQ(attributes, kXqzArtSelected);
}

// Everything one plug-in call changes is one undo step: undo gives back the
// document as it was (a shape removed and one recoloured and reshaped come
// back, the new ones go), redo makes the changes again.
TEST_F(ArtSuitesTest, ACallsEditsAreUndoneAndRedoneAsOneStep) {
    XqzArt kept = Path({{0, 0}, {10, 0}, {10, 10}});
    XqzArt removed = Path({{20, 20}, {30, 20}, {30, 30}});
    static_cast<Picture::shape*>(kept)->fill_color = 0x00FF00;
    // Closes the edits made while setting up, so that the undo below returns to this point and not
    // to an empty document.
    art_plugin_call_ended();
    Picture::done_with_undo();
    const auto before = Members(&doc->children);

    XqzPathStyle st{};
    ASSERT_EQ(style.GetPathStyle(kept, &st), kXqzNoError);
    // Green is full cyan and yellow with no magenta or black. Clearing the three inks leaves no
    // ink at all, which is white.
    st.fill.value[0] = st.fill.value[1] = st.fill.value[2] = 0;
    ASSERT_EQ(style.SetPathStyle(kept, &st), kXqzNoError);
    XqzPathSegment more[2] = {Segment(40, 40), Segment(50, 50)};
    // Index 3 is just past the last of three points, so the two segments are appended and the
    // count becomes 5.
    ASSERT_EQ(path.SetPathSegments(kept, 3, 2, more), kXqzNoError);
    ASSERT_EQ(art.DisposeArt(removed), kXqzNoError);
    XqzArt added = Path({{60, 60}, {70, 60}, {70, 70}});
    // The recolouring, the two new points, the removal and the added path have all been made by
    // now; this call gathers them into one step.
    art_plugin_call_ended();
    EXPECT_TRUE(bool(doc->changes));
    EXPECT_EQ(static_cast<Picture::shape*>(kept)->fill_color & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(static_cast<Picture::shape*>(kept)->point_count, 5);
    const auto after = Members(&doc->children);
    EXPECT_EQ(after, (std::vector<Picture::cruiser*>{static_cast<Picture::cruiser*>(kept), static_cast<Picture::cruiser*>(added)}));

    Picture::undo(false);
    // The comparison is by address: the removed shape must come back as the same object, so
    // pointers to it hold again after undo.
    EXPECT_EQ(Members(&doc->children), before);
    EXPECT_EQ(static_cast<Picture::shape*>(kept)->fill_color & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(static_cast<Picture::shape*>(kept)->point_count, 3);
    Picture::redo();
    // Redo brings the added path back as the same object as well, and takes the removed one out
    // again.
    EXPECT_EQ(Members(&doc->children), after);
    EXPECT_EQ(static_cast<Picture::shape*>(kept)->fill_color & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(static_cast<Picture::shape*>(kept)->point_count, 5);
}

// The art sample, loaded from its folder, recolours and closes the
// document's paths and adds a named triangle through the suites.
TEST_F(ArtSuitesTest, LoadedModuleEditsTheDocumentsShapes) {
    // Left open on purpose, so that the flag checked below can only have been cleared by the
    // module.
    XqzArt open = Path({{5, 5}, {15, 5}, {15, 15}}, false);
    art_plugin_call_ended();
    before_install_plugins();
    // The result is the number of modules loaded, and the module must then have registered exactly
    // one entry to invoke.
    ASSERT_EQ(load_plugin_folders({ORVELLA_TEST_ART_PLUGIN_FOLDER}), 1);
    ASSERT_EQ(registry().plugin_output_previews.size(), 1u);
    XqzPluginMessage message{};
    EXPECT_EQ(invoke_AIplugin_with_PCP(registry().plugin_output_previews[0], &message), kXqzNoError);
    const auto members = Members(&doc->children);
    ASSERT_EQ(members.size(), 2u);
    // The module edited the existing shape in place, so the pointer taken before the call still
    // shows the result.
    auto* first = static_cast<Picture::shape*>(open);
    EXPECT_EQ(first->fill_color & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(first->flags & Shapes::kShapePathOpen, 0u);
    // A member of the list need not be a shape; the cast gives null for another kind, which stops
    // the test before its fields are read.
    auto* triangle = dynamic_cast<Picture::shape*>(members[1]);
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(std::string(triangle->name), "Triangle");
    EXPECT_EQ(triangle->fill_color & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(triangle->point_count, 3);
    // The left bound may lie up to one unit outside 20, but not inside it.
    EXPECT_GE(triangle->bounds.left, 19) << "bounds recomputed when the call ended";
    EXPECT_LE(triangle->bounds.left, 20);
    EXPECT_GE(triangle->bounds.bottom, 70);
    EXPECT_TRUE(bool(doc->changes));
    before_install_plugins();
}

} // namespace
