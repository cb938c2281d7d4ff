// The path list: rows in order, the stop protocol, the all-depths commands,
// the outermost enclosing group, the feather reset and the refresh.
#include "masks/path_list.h"

#include "commands/update_dispatch.h"
#include "frisket_fixture.h"
#include "picture/masks_neighbour.h"
#include "support/test_support.h"

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using masks_test::group;
using masks_test::PathsTest;
using masks_test::square;
using Zantiq::Orvella::Commands::DispatchCache;

// One call of the row procedure, kept so that a test can check order, index and level after the
// walk.
struct Visit {
    frisket* record;
    short index;
    short level;
};
std::vector<Visit> gVisits;
frisket* gStopAt = nullptr;

// Returning 0 stops the walk and 1 carries on. The row is recorded before that choice, so a
// stopped walk has the stopping row as its last visit.
short record_proc(frisket* f, short index, short level) {
    gVisits.push_back({f, index, level});
    return f == gStopAt ? 0 : 1;
}

// Unlinks every row it is given (and keeps it for the test to free).
std::vector<frisket*> gUnlinked;
// Takes each row out of its queue while the walk is still running, which works only if the walk
// does not need the row's links after the call.
short unlink_proc(frisket* f, short index, short level) {
    gVisits.push_back({f, index, level});
    Utility::remqueue(f);
    gUnlinked.push_back(f);
    return 1;
}

// The procedures are plain functions that report through globals, so these are cleared before each
// test to keep visits and stop rows from leaking into the next.
class PathListTest : public PathsTest {
protected:
    void SetUp() override {
        PathsTest::SetUp();
        gVisits.clear();
        gStopAt = nullptr;
        gUnlinked.clear();
    }
    static std::vector<frisket*> Walk(Picture::picture* p, short level = 1) {
        gVisits.clear();
        // The row counter and stop details live in shared state, so each walk has to be
        // initialised before it starts. Without that, rows would be numbered on from the previous
        // walk.
        fri_list_traverse_init();
        fri_list_traverse(p, record_proc, level);
        std::vector<frisket*> order;
        for (const Visit& v : gVisits)
            order.push_back(v.record);
        return order;
    }
};

TEST_F(PathListTest, RowsRunFromTheQueueEndWithOpenGroupMembersOneLevelDeeper) {
    Picture::canvas* c = Canvas();
    EXPECT_TRUE(Walk(c).empty());
    EXPECT_EQ(fri_list_traverse_term(), 0);

    frisket* a = square(0, 0, 4);
    frisket* b = square(10, 0, 4);
    frisket* m1 = square(20, 0, 2);
    frisket* m2 = square(30, 0, 2);
    frisket* g = group({m1, m2});
    Add(c, {a, b, g});

    // Collapsed: the group is one row.
    EXPECT_EQ(Walk(c, 3), (std::vector<frisket*>{g, b, a}));
    // After a walk that ran to its end, the terminating call returns the number of rows, here 3.
    EXPECT_EQ(fri_list_traverse_term(), 3);
    for (short i = 0; i < 3; ++i) {
        EXPECT_EQ(gVisits[size_t(i)].index, i);
        EXPECT_EQ(gVisits[size_t(i)].level, 3);
        // The walk also writes the level into the record itself, starting from the level passed
        // in.
        EXPECT_EQ(gVisits[size_t(i)].record->grouplevel, 3);
    }
    // Open: its members follow it, last first, one level deeper.
    g->open = true;
    EXPECT_EQ(Walk(c), (std::vector<frisket*>{g, m2, m1, b, a}));
    EXPECT_EQ(fri_list_traverse_term(), 5);
    EXPECT_EQ(gVisits[1].level, 2);
    EXPECT_EQ(gVisits[2].level, 2);
    EXPECT_EQ(gVisits[3].level, 1);
    // A null procedure still counts rows and sets levels.
    fri_list_traverse_init();
    fri_list_traverse(c, nullptr, 1);
    EXPECT_EQ(fri_list_traverse_term(), 5);
}

// A stopped walk makes the terminating call return the index of the stopping row instead of a
// count. For a top-level row the picture is recorded and both group pointers are null; for a
// member the picture is null, and the direct holder and the outermost group are recorded. They
// differ only at deeper nesting: deep is held by inner, while its outermost group is outer.
TEST_F(PathListTest, AStopRecordsWhereTheRowLies) {
    Picture::canvas* c = Canvas();
    frisket* deep = square(0, 0, 1);
    frisket* other = square(5, 0, 1);
    frisket* inner = group({deep, other}, true);
    frisket* outer = group({inner, square(9, 0, 1)}, true);
    frisket* top = square(20, 0, 1);
    Add(c, {top, outer});
    // Rows: outer, member, inner, other, deep, top.
    struct Case {
        const char* what;
        frisket* stop;
        short index;
        Picture::picture* pic;
        frisket* holder;
        frisket* outermost;
    };
    const Case cases[] = {
        {"top-level group", outer, 0, c, nullptr, nullptr},
        {"member of a nested group", deep, 4, nullptr, inner, outer},
        {"member of the top-level group", inner, 2, nullptr, outer, outer},
        {"last top-level row", top, 5, c, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        gStopAt = k.stop;
        Walk(c);
        const fri_list_state& s = fri_list();
        EXPECT_TRUE(s.fri_aborted);
        EXPECT_EQ(fri_list_traverse_term(), k.index);
        EXPECT_EQ(s.fri_containing_pic, k.pic);
        EXPECT_EQ(s.fri_containing_fri, k.holder);
        EXPECT_EQ(s.fri_outermost_fri, k.outermost);
        EXPECT_EQ(gVisits.back().record, k.stop);
    }
    // Without a stop row all six rows are walked, and the aborted mark left by the last case has
    // to be gone.
    gStopAt = nullptr;
    Walk(c);
    EXPECT_FALSE(fri_list().fri_aborted);
    EXPECT_EQ(fri_list_traverse_term(), 6);
}

TEST_F(PathListTest, AProcedureMayUnlinkTheRowItIsGiven) {
    Picture::canvas* c = Canvas();
    frisket* a = square(0, 0, 4);
    frisket* b = square(10, 0, 4);
    frisket* g = group({square(20, 0, 2)}, true);
    Add(c, {a, g, b});
    fri_list_traverse_init();
    fri_list_traverse(c, unlink_proc, 1);
    // Every top-level row is met once; the unlinked group is not entered.
    EXPECT_EQ(gUnlinked, (std::vector<frisket*>{b, g, a}));
    EXPECT_TRUE(emptyqueue(&c->frisket_queue));
    // Once unlinked, the rows no longer belong to the canvas, so the fixture cannot free them and
    // the test must.
    for (frisket* f : gUnlinked)
        freefrisket(f);
}

// Unlike the row walk, these commands enter collapsed groups too. Canvas and layer start with the
// same flags but each gets only one of the two commands, so a command reaching the wrong picture
// would show.
TEST_F(PathListTest, DeselectAndDerenderReachEveryDepth) {
    Picture::canvas* c = Canvas();
    Picture::layer* l = new Picture::layer;
    // The winding flag is set as a bystander: clearing the selected or rendered bit must leave it
    // alone.
    const uint16_t both = FRI_SELECTED | FRI_RENDERED | FRI_WINDING;
    frisket* hidden = square(0, 0, 1, both);
    frisket* collapsed = group({group({hidden}, false, both)}, false, both);
    Add(c, {square(5, 5, 2, both), collapsed});
    Add(l, {group({square(1, 1, 1, both)}, false, both)});

    fri_deselect_all_friskets();
    fri_derender_all_friskets(l);
    for (Picture::picture* p : {static_cast<Picture::picture*>(c), static_cast<Picture::picture*>(l)}) {
        fri_list_traverse_all(
            &p->frisket_queue,
            [](frisket* f, short, short) -> short {
                const bool on_canvas = f->grouplevel >= 1;
                EXPECT_TRUE(on_canvas);
                EXPECT_NE(f->flags & FRI_WINDING, 0);
                return 1;
            },
            1);
    }
    for (frisket* f : {hidden, collapsed}) {
        EXPECT_EQ(f->flags & FRI_SELECTED, 0);
        EXPECT_NE(f->flags & FRI_RENDERED, 0) << "derender was only asked of the layer";
    }
    // Top-level rows are level 1 and hidden lies inside two groups, hence 3, although neither
    // group is open.
    EXPECT_EQ(hidden->grouplevel, 3);
    frisket* layer_member =
        masks_test::records(&masks_test::records(&l->frisket_queue)[0]->subpaths)[0];
    EXPECT_EQ(layer_member->flags & FRI_RENDERED, 0);
    EXPECT_NE(layer_member->flags & FRI_SELECTED, 0) << "deselect walks the main canvas only";
    // The layer was created here and not by the fixture, so the test frees its paths first and
    // then the layer itself.
    free_frisket_queue(&l->frisket_queue);
    delete l;
}

TEST_F(PathListTest, OutermostEnclosingGroupOnlyThroughShownRows) {
    frisket* stray = square(0, 0, 1);
    EXPECT_EQ(fri_outermost_enclosing_group(stray), nullptr) << "no main canvas";
    Picture::canvas* c = Canvas();
    frisket* deep = square(0, 0, 1);
    frisket* inner = group({deep}, true);
    frisket* outer = group({inner}, true);
    frisket* hidden = square(2, 2, 1);
    frisket* closed = group({hidden}, false);
    frisket* top = square(9, 9, 1);
    Add(c, {outer, closed, top});
    // Both a null for a top-level row and a null for a row the list does not show are covered:
    // hidden sits in a closed group, and stray is in no list at all.
    const std::pair<frisket*, frisket*> cases[] = {
        {deep, outer},  {inner, outer},    {outer, nullptr},
        {top, nullptr}, {hidden, nullptr}, {stray, nullptr},
    };
    for (const auto& [sought, expected] : cases)
        EXPECT_EQ(fri_outermost_enclosing_group(sought), expected);
    // Never added to the canvas, so nothing else would free it.
    freefrisket(stray);
}

TEST_F(PathListTest, ResetFeatherTakesTheFirstSelectedPlainRow) {
    // Seeds the control's cached value with a recognisable number, so that a reset which should
    // leave it alone can be told from one that writes to it.
    DispatchCache::instance()->cache(short(260), int(0x12345));
    reset_feather();
    EXPECT_EQ(fri_list().feather_radius, 0);
    Picture::canvas* c = Canvas();
    reset_feather();
    EXPECT_EQ(DispatchCache::instance()->getFixedValue(260), 0x12345)
        << "empty list leaves the control";

    frisket* early = square(0, 0, 1, FRI_SELECTED);
    early->feather_radius = 0x10000;
    frisket* late = square(5, 0, 1, FRI_SELECTED);
    late->feather_radius = 0x28000;
    frisket* unselected = square(9, 0, 1);
    unselected->feather_radius = 0x50000;
    frisket* g = group({square(1, 1, 1, FRI_SELECTED)}, true, FRI_SELECTED);
    g->feather_radius = 0x70000;
    Add(c, {early, late, unselected, g});
    // A value no row holds, so the 0 expected next must have been stored by the call.
    fri_list().feather_radius = 7;
    reset_feather();
    // The group and its member come first but the group is skipped and its
    // member has no feather; the member is the first selected plain row.
    EXPECT_EQ(fri_list().feather_radius, 0);
    // With the member deselected, the rows run group, member, unselected, late, early. The group
    // is skipped, the next two are not selected, and late comes before early because rows run from
    // the queue's end; its 0x28000 is 2.5 in fixed point.
    masks_test::records(&g->subpaths)[0]->flags = 0;
    reset_feather();
    EXPECT_EQ(fri_list().feather_radius, 0x28000);
    EXPECT_EQ(DispatchCache::instance()->getFixedValue(260), 0x28000);
}

// Stands in for the masks interface and keeps every pencil mode it is asked to set, so a test can
// check both that a call came and that none did.
class PencilRecorder : public Picture::IMasks {
public:
    void external_set_pencil(int mode) override { modes.push_back(mode); }
    std::vector<int> modes;
};

TEST_F(PathListTest, RedoListLeavesDrawingModeOnlyWithoutAnySelection) {
    PencilRecorder recorder;
    // Registers the recorder for this scope only. The recorder is declared first, so it is
    // destroyed after the slot has released it.
    orvella_test::ScopedSlot<Registered<Picture::IMasks>> slot(&recorder);
    Picture::canvas* c = Canvas();
    c->marquee_state = 1;
    c->has_mask_selection = true;
    // Either kind of selection is enough to keep the drawing mode: first the mask selection alone,
    // then a single path alone. Only when both are gone does the refresh set the pencil to mode 0,
    // exactly once, and clear marquee_state.
    redo_fri_list(*c);
    EXPECT_TRUE(recorder.modes.empty());
    EXPECT_EQ(c->marquee_state, 1);
    c->has_mask_selection = false;
    Add(c, {square(0, 0, 2)});
    redo_fri_list(*c);
    EXPECT_TRUE(recorder.modes.empty());
    free_frisket_queue(&c->frisket_queue);
    redo_fri_list(*c);
    EXPECT_EQ(recorder.modes, std::vector<int>{0});
    EXPECT_EQ(c->marquee_state, 0);
}

} // namespace
