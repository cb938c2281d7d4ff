// Undo of layer attributes and whole-canvas steps as the controls, the
// layers model and the view see them: the attribute kinds tell the controls
// the values they give back, a layer's options move it with its members,
// layers added inside groups leave and return with the groups' bounds, and
// canvas-size and resize steps bring the view and the selection up to date.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "picture/document_parts_neighbour.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_fixture.h"
#include "picture/undo_neighbour.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using Zantiq::Orvella::Document::EditArea;

// Everything the fakes below are asked, in order, as short texts.
using CallLog = std::vector<std::string>;

// GetUTF8 may give null, and building a std::string from a null pointer is undefined, so that case
// becomes an empty text.
std::string Text(const TKvoStringUTF8& s) {
    return s.GetUTF8() ? std::string(s.GetUTF8()) : std::string();
}

// Layers model for these tests: it writes the calls worth checking to the shared log and does just
// enough real work, such as moving and selecting, for the tests to look at the resulting state.
class AttributeLayers : public RecordingLayers {
public:
    explicit AttributeLayers(CallLog& log) : mLog(log) {}

    // Scans only the canvas's own list and asks of each entry whether the item lies somewhere
    // inside it. For A in Inner in Outer the answer is Outer, not Inner. An item that is itself at
    // the top level has no enclosing group and gives null.
    Picture::cruiser* outermost_enclosing_group(Picture::canvas* c, Picture::cruiser* item) override {
        if (c == nullptr || item == nullptr) return nullptr;
        for (Utility::queue* q = c->children.next; q != &c->children; q = q->next)
            if (Picture::cruiser* top = Picture::cruiser::FromLink(q); top != item && Contains(top, item)) return top;
        return nullptr;
    }
    // Logs the request without computing anything, so a group's bounds do not change here; the
    // tests check that the call was made and when.
    void compute_group_rect(Picture::cruiser_group* g) override { mLog.push_back("group " + Text(g->name)); }
    // Writes the selection field directly and logs the name, or "none" when the selection is
    // cleared. Both the log and selected_cruiser can therefore be checked after a step.
    void set_floating_picture(Picture::canvas* c, Picture::cruiser* item, bool, bool) override {
        c->selected_cruiser = item;
        mLog.push_back("select " + (item ? Text(item->name) : std::string("none")));
    }
    // The name is logged as it stands at the time of the call, before the move. That lets a test
    // see whether a rename came before or after it.
    void add_delta_group(Picture::cruiser* item, short dh, short dv) override {
        mLog.push_back("move " + Text(item->name) + " " + std::to_string(dh) + " " +
                       std::to_string(dv));
        Move(item, dh, dv);
    }
    void set_floater_opacity(int value) override { mLog.push_back("opacity " + std::to_string(value)); }
    // Stored without a log entry; a "feather" text in the log comes from new_feather_value alone.
    void set_floater_feather(int value) override { mFeather = value; }
    int floater_feather() override { return mFeather; }
    void new_feather_value(Picture::picture*, int feather, bool) override {
        mLog.push_back("feather " + std::to_string(feather));
    }
    // A constant, so the mask control is told 3 on undo and on redo alike, which is why both logs
    // of the item_mask case read "short 194 3".
    short get_item_mask_value() override { return 3; }
    // The limits of these two methods decide what the composite_methods case shows: 2 and 1 are
    // accepted, while 30 is over 25 and 7 is over 3, so both are refused.
    bool SetAlgorithm(short method) override { return method <= 25; }
    bool SetDepthAlgorithm(short method) override { return method >= 0 && method <= 3; }

private:
    // Searches depth first through nested groups. The kind is checked before the cast because only
    // a group has a children list; anything else contains nothing.
    static bool Contains(Picture::cruiser* group, Picture::cruiser* item) {
        if (group->kind != Picture::kCruiserGroup) return false;
        Utility::queue* list = &static_cast<Picture::cruiser_group*>(group)->children;
        for (Utility::queue* q = list->next; q != list; q = q->next)
            if (Picture::cruiser* c = Picture::cruiser::FromLink(q); c == item || Contains(c, item)) return true;
        return false;
    }
    // Moves a layer, and a group with its members, as the layers model does.
    static void Move(Picture::cruiser* item, short dh, short dv) {
        // The sums are computed as int and cut back to short, as the fields are short.
        item->h = short(item->h + dh);
        item->v = short(item->v + dv);
        // Rect lists top, left, bottom, right, so dv goes with the first and third values and dh
        // with the others. The size stays the same.
        item->bounds = Rect{short(item->bounds.top + dv), short(item->bounds.left + dh),
                            short(item->bounds.bottom + dv), short(item->bounds.right + dh)};
        // A plain layer ends the recursion; a group passes the same offset on to each member, so
        // nested groups move as a whole.
        if (item->kind != Picture::kCruiserGroup) return;
        Utility::queue* list = &static_cast<Picture::cruiser_group*>(item)->children;
        for (Utility::queue* q = list->next; q != list; q = q->next)
            Move(Picture::cruiser::FromLink(q), dh, dv);
    }

    CallLog& mLog;
    int mFeather = 0;
};

// Logs what the controls and the navigator are told, as an id followed by the value:
// update_short_dispatcher(187, 2, ...) becomes "short 187 2". The last argument is left out of the
// log.
class ControlServices : public RecordingUndoServices {
public:
    explicit ControlServices(CallLog& log) : mLog(log) {}
    void update_short_dispatcher(short id, short value, bool) override {
        mLog.push_back("short " + std::to_string(id) + " " + std::to_string(value));
    }
    void update_void_dispatcher(short id, bool) override { mLog.push_back("void " + std::to_string(id)); }
    void navigator_update_dimensions() override { mLog.push_back("navigator size"); }
    void navigator_frame_moved() override { mLog.push_back("navigator frame"); }

private:
    CallLog& mLog;
};

class SelectionMasks : public Picture::IMasks {
public:
    explicit SelectionMasks(CallLog& log) : mLog(log) {}
    void external_set_pencil(int mode) override { mLog.push_back("pencil " + std::to_string(mode)); }
    // The picture, the queue and the rectangle are not looked at; the log only shows that the
    // paths were rendered.
    void render_frisket_queue(Picture::picture*, Utility::queue*, Rect*) override {
        mLog.push_back("render paths");
    }

private:
    CallLog& mLog;
};

class DirtySelections : public Picture::ISelections {
public:
    explicit DirtySelections(CallLog& log) : mLog(log) {}
    // A null area is logged as "dirty all", which tells a refresh of the whole selection from one
    // limited to a rectangle.
    void dirty_selection(Rect* area) override { mLog.push_back(area ? "dirty area" : "dirty all"); }

private:
    CallLog& mLog;
};

class ThumbnailParts : public Picture::IDocumentParts {
public:
    explicit ThumbnailParts(CallLog& log) : mLog(log) {}
    void empty_thumbnails(CThumbnails*) override { mLog.push_back("thumbnails empty"); }

private:
    CallLog& mLog;
};

// A document window with one edit area whose view position and full-screen
// state the test sets.
class ViewWindows : public RecordingWindows {
public:
    explicit ViewWindows(CallLog& log) : mLog(log) {}
    // The edit area is the address of an int used as a mark. These fakes hand it on without
    // reading through it, and code under test must not read it as a real EditArea either. No
    // window means no edit area.
    EditArea* GetEditArea(Zantiq::Orvella::Document::DocWindow* w) override {
        return w ? reinterpret_cast<EditArea*>(&mAreaToken) : nullptr;
    }
    // The text holds the offsets, the target and both flags in order: dh -10, dv 4 on a canvas
    // with both flags off gives "translate -10 4 canvas 0 0".
    void canvas_size_picture_translate(EditArea*, Picture::picture*, short dh, short dv, bool is_canvas,
                                       bool a, bool b) override {
        mLog.push_back("translate " + std::to_string(dh) + " " + std::to_string(dv) +
                       (is_canvas ? " canvas" : " layer") + (a ? " 1" : " 0") + (b ? " 1" : " 0"));
    }
    // Returns the position as h then v, the same order set_view_position stores it in, so a value
    // saved by one step can be given back by the next. Neither call is logged; tests read view
    // itself.
    void view_position(EditArea*, int32_t* hv) override {
        hv[0] = view[0];
        hv[1] = view[1];
    }
    void set_view_position(EditArea*, int32_t h, int32_t v) override {
        view[0] = h;
        view[1] = v;
    }
    bool full_screen(EditArea*) override { return full; }
    void zoom_window(int zoom, EditArea*) override { mLog.push_back("zoom " + std::to_string(zoom)); }
    void resize_window(EditArea*) override { mLog.push_back("resize window"); }
    void set_view_transform(EditArea*) override { mLog.push_back("view transform"); }
    void update_scroll_bars(EditArea*) override { mLog.push_back("scroll bars"); }

    int32_t view[2] = {0, 0};
    bool full = false;

private:
    CallLog& mLog;
    int mAreaToken = 0;
};

class LayerKindsUndoTest : public UndoTest {
protected:
    LayerKindsUndoTest()
        : mLayers(log), mServices(log), mMasks(log), mSelections(log), mParts(log), mWindows(log) {}

    // The base set-up runs first, so the registrations made here are the ones in place when the
    // test body starts.
    void SetUp() override {
        UndoTest::SetUp();
        Registered<Picture::ILayersModel>::set(&mLayers);
        Registered<Picture::IUndoServices>::set(&mServices);
        Registered<Picture::IMasks>::set(&mMasks);
        Registered<Picture::ISelections>::set(&mSelections);
        Registered<Picture::IDocumentParts>::set(&mParts);
        Registered<Picture::IDocumentWindows>::set(&mWindows);
    }
    // The window and thumbnails of a canvas may still hold addresses of ints that were local to a
    // test body and are gone by now. They are set to null before the base tear-down handles the
    // canvases.
    void TearDown() override {
        for (Picture::canvas* c : mCanvases) {
            c->window = nullptr;
            c->thumbnails = nullptr;
        }
        // Members of groups go first, inner groups before outer ones.
        for (Picture::cruiser_group* g : mGroups) DisposeMembers(&g->children);
        UndoTest::TearDown();
        Registered<Picture::IMasks>::set(nullptr);
        Registered<Picture::ISelections>::set(nullptr);
        Registered<Picture::IDocumentParts>::set(nullptr);
    }

    // Make inner groups before the groups that hold them.
    Picture::cruiser_group* Group(const char* name, Utility::queue* parent) {
        auto* g = new Picture::cruiser_group();
        // The kind has to be set by hand, since Contains and Move go by this field before they
        // cast to a group.
        g->kind = Picture::kCruiserGroup;
        g->name = TKvoStringUTF8(name);
        append_cruiser(parent, g);
        // Tear-down empties the groups in the order they were made. Were an outer group first,
        // emptying it would dispose of the inner one while its pointer still waited in this list.
        mGroups.push_back(g);
        return g;
    }
    // Makes a 10 by 10 layer whose bounds agree with its position. With h 10 and v 20 the bounds
    // are top 20, left 10, bottom 30, right 20.
    static Picture::layer* Layer(const char* name, Utility::queue* parent, short h = 0, short v = 0) {
        Picture::layer* l = Picture::make_picture_scrap(10, 10, 0, false);
        l->name = TKvoStringUTF8(name);
        l->h = h;
        l->v = v;
        l->bounds = Rect{v, h, short(v + 10), short(h + 10)};
        append_cruiser(parent, l);
        return l;
    }
    // The calls logged by one step, and the log emptied.
    CallLog Step(bool undoing) {
        // Calls logged while the test was setting up are dropped here, so the result holds those
        // of this one step and can be compared as a whole.
        log.clear();
        if (undoing)
            Picture::undo(false);
        else
            Picture::redo();
        CallLog step = log;
        log.clear();
        return step;
    }
    // Lists the direct members in list order, which runs from the bottom layer to the top one;
    // members of nested groups are not included.
    static std::vector<std::string> Names(Utility::queue* list) {
        std::vector<std::string> names;
        for (Utility::queue* q = list->next; q != list; q = q->next)
            names.push_back(Text(Picture::cruiser::FromLink(q)->name));
        return names;
    }
    // For steps where one call matters and the rest of the log, or the order in it, is not being
    // checked.
    static bool Has(const CallLog& log, const std::string& call) {
        return std::find(log.begin(), log.end(), call) != log.end();
    }

    // Declared before the fakes because each of them keeps a reference to it; members are
    // destroyed in reverse order, so the log outlives them.
    CallLog log;
    AttributeLayers mLayers;
    ControlServices mServices;
    SelectionMasks mMasks;
    DirtySelections mSelections;
    ThumbnailParts mParts;
    ViewWindows mWindows;
    std::vector<Picture::cruiser_group*> mGroups;
};

// Each case plays the operation by hand: it puts the old value in the entry and the new one in the
// layer. Undo and redo then exchange the two, and the log shows which value the controls were
// told.
TEST_F(LayerKindsUndoTest, AttributeKindsTellTheControlsTheValuesTheyGiveBack) {
    Picture::canvas* c = Document(100, 100);
    Picture::layer* l = Layer("L", &c->children);
    // save_and_change fills the open entry and alters the layer, and original tells whether the
    // layer has its old values. undone and redone are the complete logs expected of the two steps.
    struct Case {
        Picture::undo_op kind;
        std::function<void(Picture::undo_stack_entry*)> save_and_change;
        std::function<bool()> original;
        CallLog undone, redone;
    };
    const Case cases[] = {
        {Picture::undo_op::item_mask,
         [&](Picture::undo_stack_entry* e) {
             l->mask_protect = true;
             l->mask_inverted = false;
             // saved_value holds the old mask_protect and saved_value2 the old mask_inverted, as 1
             // and 0. The layer then gets the opposite of both, so a step that restored only one
             // flag would fail.
             e->saved_value = 1;
             e->saved_value2 = 0;
             l->mask_protect = false;
             l->mask_inverted = true;
         },
         [&] { return l->mask_protect && !l->mask_inverted; },
         {"short 194 3"},
         {"short 194 3"}},
        {Picture::undo_op::layer_opacity,
         [&](Picture::undo_stack_entry* e) {
             // The old value 40 exists only in the entry. Undo puts it in the layer and must keep
             // 90 for redo, which the second round would show to be lost.
             e->saved_value = 40;
             l->opacity = 90;
         },
         [&] { return l->opacity == 40; },
         {"opacity 40"},
         {"opacity 90"}},
        {Picture::undo_op::layer_feather,
         [&](Picture::undo_stack_entry* e) {
             // Feather is kept in saved_int, not in saved_value as opacity is.
             e->saved_int = 3;
             l->feather = 9;
         },
         [&] { return l->feather == 3; },
         {"feather 3"},
         {"feather 9"}},
        // Methods the current settings don't take are not shown.
        {Picture::undo_op::composite_methods,
         [&](Picture::undo_stack_entry* e) {
             // On undo both methods are accepted and reported, 187 before 186. On redo the layer's
             // methods change again, but 30 and 7 are refused by the fake, so the expected log is
             // empty.
             e->saved_value = 2;
             e->saved_value2 = 1;
             l->composite_method = 30;
             l->depth_method = 7;
         },
         [&] { return l->composite_method == 2 && l->depth_method == 1; },
         {"short 187 2", "short 186 1"},
         {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(undo_op_code(k.kind));
        // Opens an entry that stays the latest active one until done_with_undo commits it; the
        // fields have to be filled in between.
        ASSERT_TRUE(init_other_undo(c, k.kind, 98, false));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        e->predecessor = l;
        k.save_and_change(e);
        Picture::done_with_undo();
        // The second round proves that each step saved what it replaced; with a one-way restore
        // the first undo would pass and a later step would fail.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(Step(true), k.undone);
            EXPECT_TRUE(k.original());
            EXPECT_EQ(Step(false), k.redone);
            EXPECT_FALSE(k.original());
        }
        EXPECT_EQ(c->get_latest_commited_undo()->op, k.kind);
    }
}

TEST_F(LayerKindsUndoTest, LayerOptionsMoveAGroupWithItsMembersAndRenameIt) {
    Picture::canvas* c = Document(200, 200);
    Picture::cruiser_group* inner = Group("Inner", &c->children);
    Picture::layer* a = Layer("A", &inner->children, 10, 20);
    Picture::layer* b = Layer("B", &inner->children, 30, 40);
    // Group had to append Inner to the canvas because Inner must be made before Outer. It is taken
    // out of that list before it joins Outer's, since its one link can be in only one list at a
    // time.
    Utility::remqueue(&inner->link);
    Picture::cruiser_group* outer = Group("Outer", &c->children);
    append_cruiser(&outer->children, inner);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::layer_options, 91, false));
    Picture::undo_stack_entry* e = c->get_latest_active_undo();
    // The operation renamed the group and moved it 5 right and 7 down.
    e->predecessor = inner;
    // The entry holds the old name, while saved_width and saved_height hold the offset of the move
    // rather than a size.
    e->saved_name = TKvoStringUTF8("Inner");
    e->saved_width = 5;
    e->saved_height = 7;
    inner->name = TKvoStringUTF8("Moved");
    // Carries out the move the entry describes: A goes from 10, 20 to 15, 27 and B from 30, 40 to
    // 35, 47.
    mLayers.add_delta_group(inner, 5, 7);
    Picture::done_with_undo();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const CallLog undone = Step(true);
        // The logged name is still the new one, so the step moves the group back before it
        // restores the name. Redo shows the same order with "move Inner 5 7".
        EXPECT_TRUE(Has(undone, "move Moved -5 -7"));
        EXPECT_EQ(Text(inner->name), "Inner");
        EXPECT_EQ(a->h, 10);
        EXPECT_EQ(a->v, 20);
        EXPECT_EQ(b->h, 30);
        EXPECT_EQ(b->bounds.top, 40);
        // The group itself and the outermost group around it.
        EXPECT_TRUE(Has(undone, "group Inner"));
        EXPECT_TRUE(Has(undone, "group Outer"));
        const CallLog redone = Step(false);
        EXPECT_TRUE(Has(redone, "move Inner 5 7"));
        EXPECT_EQ(Text(inner->name), "Moved");
        EXPECT_EQ(a->h, 15);
        EXPECT_EQ(b->v, 47);
    }
}

TEST_F(LayerKindsUndoTest, LayerOptionsExchangeTheNoteAndTheMaskFlags) {
    // Traced for the second row: the layer has no note and the entry holds "old". Undo gives the
    // layer "old" and leaves the entry's note empty, so redo finds nothing to give back and "old"
    // stays.
    struct Case {
        const char* layer_note;
        const char* saved_note;
        const char* undone_note;
        const char* undone_saved;
        const char* redone_note;
    };
    // A saved note replaces the layer's, or is given to a layer without one
    // (and then stays); an empty saved note leaves the layer's alone.
    const Case cases[] = {
        {"new", "old", "old", "new", "new"},
        {"", "old", "old", "", "old"},
        {"kept", "", "kept", "", "kept"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.saved_note);
        Picture::canvas* c = Document(100, 100);
        Picture::layer* l = Layer("L", &c->children);
        l->is_floating = true;
        ASSERT_TRUE(init_other_undo(c, Picture::undo_op::layer_options, 91, false));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        e->predecessor = l;
        // The same name as the layer's, so the exchange of names changes nothing and the note and
        // flags are tested alone.
        e->saved_name = TKvoStringUTF8("L");
        e->saved_note = TKvoStringUTF8(k.saved_note);
        e->saved_protect = true;
        e->saved_inverted = false;
        l->note = TKvoStringUTF8(k.layer_note);
        l->mask_protect = false;
        l->mask_inverted = true;
        Picture::done_with_undo();
        Step(true);
        EXPECT_EQ(Text(l->note), k.undone_note);
        // After an undo the entry is the latest one to redo, and its saved note is what the next
        // redo will work with.
        EXPECT_EQ(Text(c->get_latest_commited_redo()->saved_note), k.undone_saved);
        EXPECT_TRUE(l->mask_protect);
        EXPECT_FALSE(l->mask_inverted);
        Step(false);
        EXPECT_EQ(Text(l->note), k.redone_note);
        EXPECT_FALSE(l->mask_protect);
        EXPECT_TRUE(l->mask_inverted);
    }
}

// Covers which layer becomes current when an added layer is taken out: its group when it has one,
// and otherwise the previous choice or a neighbour.
TEST_F(LayerKindsUndoTest, LayerAddedLeavesAndItsGroupOrTheNearestLayerBecomesCurrent) {
    Picture::canvas* c = Document(100, 100);
    Picture::cruiser_group* g = Group("G", &c->children);
    Layer("A", &g->children);
    Picture::layer* b = Layer("B", &g->children);
    Layer("C", &g->children);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::layer_added, 39, false));
    c->get_latest_active_undo()->predecessor = b;
    Picture::done_with_undo();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const CallLog undone = Step(true);
        EXPECT_EQ(Names(&g->children), (std::vector<std::string>{"A", "C"}));
        // The group's bounds are brought up to date after the layer has left, and then the group
        // is selected. On redo the layer is selected first and the bounds follow.
        EXPECT_EQ(undone, (CallLog{"group G", "select G"}));
        EXPECT_EQ(c->selected_cruiser, g);
        const CallLog redone = Step(false);
        // B returns between A and C, so the entry has to remember its place in the list and not
        // just its group.
        EXPECT_EQ(Names(&g->children), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(c->selected_cruiser, b);
        EXPECT_EQ(redone, (CallLog{"select B", "group G"}));
    }
    // At the top level the layer current before stays so; when that was the
    // layer taken out, the nearest one (below it, else above it) is current.
    Picture::layer* top = Layer("Top", &c->children);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::layer_added, 39, false));
    c->get_latest_active_undo()->predecessor = top;
    Picture::done_with_undo();
    // B is current from the last redo and Top is not, so taking Top out keeps B selected.
    EXPECT_EQ(Step(true), (CallLog{"select B"}));
    EXPECT_EQ(c->selected_cruiser, b);
    Step(false);
    // Now the layer to be taken out is itself current. The list is G, Top, so the choice falls on
    // G, the one below.
    c->set_selected_cruiser(top);
    EXPECT_EQ(Step(true), (CallLog{"select G"})) << "the one below";
    EXPECT_EQ(c->selected_cruiser, g);
    Step(false);
    Picture::layer* first = Layer("First", &c->children);
    // Layer appends at the top, so the new layer is moved to the head of the list to become the
    // bottom one. The list is then First, G, Top, and with nothing below First its neighbour
    // above, G, is chosen.
    Utility::remqueue(&first->link);
    insqueue(&c->children, &first->link);
    ASSERT_TRUE(init_other_undo(c, Picture::undo_op::layer_added, 39, false));
    c->get_latest_active_undo()->predecessor = first;
    Picture::done_with_undo();
    c->set_selected_cruiser(first);
    EXPECT_EQ(Step(true), (CallLog{"select G"})) << "the bottom layer's: the one above";
    EXPECT_EQ(c->selected_cruiser, g);
    Step(false);
}

TEST_F(LayerKindsUndoTest, UndoingAFloatedSelectionKeepsItsPathSelectionDrawable) {
    struct Case {
        bool drawing, has_path, has_mask, visible;
        bool pencil;
        bool rect_from_bounds;
    };
    // The pencil call is expected when the canvas is not in frisket drawing and has a path or a
    // mask selection. The rectangle follows the bounds only if the selection is visible too: the
    // second row gets the pencil call but keeps its old rectangle.
    const Case cases[] = {
        {false, true, false, true, true, true},
        {false, false, true, false, true, false},
        {true, true, false, true, false, false},
        {false, false, false, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.drawing << k.has_path << k.has_mask << k.visible);
        Picture::canvas* c = Document(100, 100);
        Picture::layer* l = Layer("Floated", &c->children);
        ASSERT_TRUE(init_other_undo(c, Picture::undo_op::selection_floated, 31, false));
        c->get_latest_active_undo()->predecessor = l;
        Picture::done_with_undo();
        c->frisket_drawing = k.drawing;
        c->has_path_selection = k.has_path;
        c->has_mask_selection = k.has_mask;
        c->selection_visible = k.visible;
        // Bounds and rectangle start out different, so the bottom edge tells them apart: 50 if it
        // was taken from the bounds, 1 if it was left alone.
        c->selection_bounds = Rect{5, 6, 50, 60};
        c->selection_rect = Rect{0, 0, 1, 1};
        const CallLog undone = Step(true);
        // Undo turns the entry into its counterpart kind, and redo turns it back into
        // selection_floated, as checked at the end of the case.
        EXPECT_EQ(c->get_latest_commited_redo()->op, Picture::undo_op::floated_selection_removed);
        EXPECT_EQ(Has(undone, "pencil 2"), k.pencil);
        EXPECT_EQ(c->selection_rect.bottom, k.rect_from_bounds ? 50 : 1);
        EXPECT_FALSE(Has(Step(false), "pencil 2"));
        EXPECT_EQ(c->get_latest_commited_undo()->op, Picture::undo_op::selection_floated);
    }
}

// A whole-canvas record that keeps the canvas's planes as they are.
Picture::picture_data_swap* CanvasRecord(Picture::canvas* c, int16_t dh, int16_t dv) {
    // The saved size and bounds equal the canvas's present ones, so exchanging them changes
    // nothing and a test sees only the effects of dh, dv and the view position. Once linked into
    // data_swaps the record belongs with its entry.
    auto* record = new Picture::picture_data_swap();
    record->is_canvas = true;
    record->picture_ = c;
    record->saved_height = c->height;
    record->saved_width = c->width;
    record->saved_bounds = c->bounds;
    Picture::picture_database::new_database(record->pixels_db, c, c->width, c->height, c->pixel_db);
    record->dh = dh;
    record->dv = dv;
    return record;
}

TEST_F(LayerKindsUndoTest, CanvasSizeStepsMoveTheViewAndRefreshTheSelection) {
    struct Case {
        Picture::undo_op kind;
        bool mask_selection;
        const char* flags;
        const char* selection;
    };
    // The rotation row differs from the others in each column: it has no mask selection, expects
    // both translate flags on, and expects the paths rendered instead of the whole selection
    // marked dirty.
    const Case cases[] = {
        {Picture::undo_op::canvas_size, true, " 0 0", "dirty all"},
        {Picture::undo_op::rotation, false, " 1 1", "render paths"},
        {Picture::undo_op::flip, true, " 0 0", "dirty all"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(undo_op_code(k.kind));
        Picture::canvas* c = Document(100, 100);
        // The addresses of these two ints serve as non-null thumbnails and window pointers. They
        // go out of scope with the loop pass, which is why the fixture's tear-down sets both
        // fields to null.
        int thumbnails_token = 0;
        c->thumbnails = reinterpret_cast<CThumbnails*>(&thumbnails_token);
        int window_token = 0;
        c->window = reinterpret_cast<Zantiq::Orvella::Document::DocWindow*>(&window_token);
        c->has_mask_selection = k.mask_selection;
        ASSERT_TRUE(init_other_undo(c, k.kind, 135, false));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        // The canvas grew by 10 on the left and lost 4 at the top.
        insqueue(e->data_swaps.prev, &CanvasRecord(c, 10, -4)->link);
        Picture::done_with_undo();
        // Undo moves the view against the recorded offset: 10 and -4 become -10 and 4. The order
        // of the calls is part of the check, since the whole log is compared.
        const CallLog after = {"translate -10 4 canvas" + std::string(k.flags), k.selection,
                               "thumbnails empty", "void 361", "navigator size"};
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(Step(true), after);
            CallLog redone = after;
            // Redo repeats the same calls and differs only in the translate entry, where the
            // recorded signs come back.
            redone[0] = "translate 10 -4 canvas" + std::string(k.flags);
            EXPECT_EQ(Step(false), redone);
        }
    }
}

TEST_F(LayerKindsUndoTest, ResizeStepsGiveBackTheViewPositionAndFitTheWindow) {
    struct Case {
        bool full_screen;
        CallLog window;
    };
    // In full screen only the zoom is applied again, with the value from the canvas. In a window
    // the size, transform, scroll bars and navigator frame are brought up to date, in that order.
    const Case cases[] = {
        {true, {"zoom 131072"}},
        {false, {"resize window", "view transform", "scroll bars", "navigator frame"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.full_screen);
        Picture::canvas* c = Document(100, 100);
        int window_token = 0;
        c->window = reinterpret_cast<Zantiq::Orvella::Document::DocWindow*>(&window_token);
        c->zoom = 131072;
        mWindows.full = k.full_screen;
        // The view stands at 7, 8 while the record holds 100, 200. Undo exchanges them, so the
        // record must keep 7, 8 for the redo to give back.
        mWindows.view[0] = 7;
        mWindows.view[1] = 8;
        ASSERT_TRUE(init_other_undo(c, Picture::undo_op::resample, 79, false));
        Picture::undo_stack_entry* e = c->get_latest_active_undo();
        // With offsets of 0 and a resample entry, no translate call is expected in the log.
        Picture::picture_data_swap* record = CanvasRecord(c, 0, 0);
        record->view_h = 100;
        record->view_v = 200;
        insqueue(e->data_swaps.prev, &record->link);
        Picture::done_with_undo();
        CallLog expected = k.window;
        // These two calls end the step in both window states, so they are added to either list.
        expected.push_back("void 361");
        expected.push_back("navigator size");
        EXPECT_EQ(Step(true), expected);
        EXPECT_EQ(mWindows.view[0], 100);
        EXPECT_EQ(mWindows.view[1], 200);
        EXPECT_EQ(Step(false), expected);
        EXPECT_EQ(mWindows.view[0], 7);
        EXPECT_EQ(mWindows.view[1], 8);
    }
}

} // namespace
