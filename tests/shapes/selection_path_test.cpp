// Selection path texts over a document with groups, a plug-in layer, an
// image layer holding a shape, and shapes with sub-shapes: what each writer
// writes, the readers bringing the same selection back, and malformed texts
// refused with the alert that says why and the document unchanged.
#include "shapes/selection_path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "polygon_fixture.h"
#include "support/alert_recorder.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace selection_path_cases {

using Shapes::control_point;
using Shapes::kPointSelected;
using Shapes::kPointWingsShown;
// Both point bits together. The path texts write this pair as the digit 3, selected alone as 1 and
// wings alone as 2.
constexpr uint32_t kBoth = kPointSelected | kPointWingsShown;

// The current layer as the layers model keeps it.
struct CurrentLayerModel : Picture::ILayersModel {
    // The two bool arguments are dropped and the item alone is stored, so floating_flag1 and
    // floating_flag2, which a later test checks, cannot be set from here.
    void set_floating_picture(Picture::canvas* c, Picture::cruiser* item, bool, bool) override { c->set_selected_cruiser(item); }
};

// A count other than 2 or 3 gives the four-point square, so a new size needs its own case. The
// number of points decides how many digits a shape gets in Snapshot and in a path's braces.
Picture::shape* Polygon(int points) {
    switch (points) {
    case 2: return shape_tests::StraightPolygon({{0, 0}, {4, 0}}, false, [](control_point&, int) {});
    case 3: return shape_tests::StraightPolygon({{0, 0}, {4, 0}, {4, 4}}, true, [](control_point&, int) {});
    default: return shape_tests::StraightPolygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true, [](control_point&, int) {});
    }
}

// Empties a list depth first: a container's members are gone before the container itself is
// disposed. The loop looks at the first link until the list is empty, so it ends only because each
// pass unlinks one item.
void DisposeMembers(Utility::queue* head) {
    while (!emptyqueue(head)) {
        Picture::cruiser* item = Picture::cruiser::FromLink(head->next);
        // Anything that is not a shape is treated as a cruiser_group, image and plug-in layers
        // included. A new item kind without that base would have to be excluded here. Sub-shapes
        // in a shape's own list are not walked.
        if (item->kind != Picture::kCruiserShape) DisposeMembers(&static_cast<Picture::cruiser_group*>(item)->children);
        Utility::remqueue(&item->link);
        dispose_cruiser(item);
    }
}

// The document, by list positions:
//   0 image layer
//   1 expanded group: 0 shape a (4 points), 1 closed group: 0 shape b (3
//     points; sub-shapes 0 b0, 1 b1 with its own sub-shape 0 b1a of 2
//     points), 2 dynamic plug-in layer
//   2 shape c (4 points)
//   3 image layer holding 0 shape d (3 points)
class SelectionPaths : public ::testing::Test {
public: // the cases' lambdas select through the fixture
    // The order of the Add and Sub calls fixes the list positions, and these are the numbers in
    // the expected path texts. Another item placed before an existing one would shift the indices
    // of its later siblings throughout the tests. Both services are registered before a test body
    // can call a reader.
    void SetUp() override {
        doc = new Picture::canvas(false);
        Picture::canvas::SetCanvasMainBuffer(doc);
        Registered<Picture::ILayersModel>::set(&model);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        image = Add(doc, new Picture::layer);
        outer = Add(doc, new Picture::cruiser_group);
        outer->kind = Picture::kCruiserGroup;
        // This makes outer the group that the item path writer looks into. The same line is left
        // out for inner, which the tests use as the closed group.
        outer->is_open = true;
        a = Add(outer, Polygon(4));
        inner = Add(outer, new Picture::cruiser_group);
        inner->kind = Picture::kCruiserGroup;
        b = Add(inner, Polygon(3));
        b0 = Sub(b, Polygon(3));
        b1 = Sub(b, Polygon(3));
        b1a = Sub(b1, Polygon(2));
        plugin = Add(outer, new Picture::cruiser_plugin);
        plugin->kind = Picture::kCruiserPlugin;
        c = Add(doc, Polygon(4));
        holder = Add(doc, new Picture::layer);
        d = Add(holder, Polygon(3));
    }
    // The slots hold pointers to members of this fixture, so they are emptied before those members
    // are destroyed. The document's items are unlinked and disposed while the list head inside doc
    // still exists.
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Registered<Picture::ILayersModel>::set(nullptr);
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        DisposeMembers(&doc->children);
        doc->Dispose();
    }
    // Appends at the end, so the item's index is the number of siblings already there. Returning
    // the argument's own type lets SetUp keep typed pointers without casts.
    template <class T>
    T* Add(Picture::cruiser_group* parent, T* item) {
        append_cruiser(&parent->children, item);
        return item;
    }
    // Sub-shapes hang in the parent shape's children list, numbered from 0. Paths reach them with
    // square brackets or a colon instead of the parentheses or slash used for members of groups
    // and layers.
    Picture::shape* Sub(Picture::shape* parent, Picture::shape* sub) {
        append_cruiser(&parent->children, sub);
        return sub;
    }
    // Adds bits and never clears any, so marks pile up until ClearAll. The point number is not
    // checked against point_count.
    static void Mark(Picture::shape* s, int point, uint32_t bits) { shape_tests::Records(s)[point].flags |= bits; }

    // Parents come before their members. This order gives the first twelve digits of Snapshot and
    // the number after "current": c, for example, is digit 9 counted from 0.
    std::vector<Picture::cruiser*> Items() const {
        return {image, outer, a, inner, b, b0, b1, b1a, plugin, c, holder, d};
    }
    // The order of the point groups in Snapshot. The function shares its name with the namespace
    // alias, but a name in front of :: is looked up among namespaces and types only, so
    // Shapes::kPointSelected still means the namespace.
    std::vector<Picture::shape*> Shapes() const { return {a, b, b0, b1, b1a, c, d}; }

    // Every item's selection, every shape's point codes and the current layer.
    std::string Snapshot() const {
        // Example: with image selected and current and both bits on point 1 of c, the result is
        // "100000000000 0000 000 000 000 00 0300 000 current 0". Comparing one string covers
        // selection, points and current layer at once, so a change to an unrelated item also fails
        // a test.
        std::string s;
        for (Picture::cruiser* item : Items()) s += item->selected ? '1' : '0';
        for (Picture::shape* sh : Shapes()) {
            s += ' ';
            for (int i = 0; i < sh->point_count; ++i) {
                const uint32_t f = shape_tests::Records(sh)[i].flags;
                // 0 is neither bit, 1 selected, 2 wings shown, 3 both: the same digits the full
                // path writes between braces.
                s += char('0' + ((f & kPointSelected) ? 1 : 0) + ((f & kPointWingsShown) ? 2 : 0));
            }
        }
        const std::vector<Picture::cruiser*> items = Items();
        // Without a current layer nothing is appended, so a missing "current" part also counts in
        // a comparison.
        for (size_t i = 0; i < items.size(); ++i)
            if (doc->selected_cruiser == items[i]) s += " current " + std::to_string(i);
        return s;
    }
    // Needed between the cases of one test, because SetUp runs once per test and not once per
    // table row.
    void ClearAll() {
        for (Picture::cruiser* item : Items()) item->selected = false;
        // The bound is inclusive: there is one more record after the numbered points, and the full
        // reader sets its bits as well. Stopping at point_count would let that record carry bits
        // into the next case.
        for (Picture::shape* sh : Shapes())
            for (int i = 0; i <= sh->point_count; ++i) shape_tests::Records(sh)[i].flags &= ~kBoth;
        doc->set_selected_cruiser(nullptr);
    }
    // Gives an empty string when no alert was shown, so a missing alert fails the comparison
    // instead of reading the back of an empty vector.
    std::string LastAlert() const { return alerts.shown.empty() ? std::string() : alerts.shown.back(); }
    // Builds the string's key from the number: 551 becomes "1_551".
    static std::string Alert(short number) {
        return orvella_test::RecordingAlertPresenter::textOf(("1_" + std::to_string(number)).c_str());
    }

    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    CurrentLayerModel model;
    Picture::canvas* doc = nullptr;
    Picture::layer* image = nullptr;
    Picture::cruiser_group* outer = nullptr;
    Picture::cruiser_group* inner = nullptr;
    Picture::cruiser_plugin* plugin = nullptr;
    Picture::layer* holder = nullptr;
    Picture::shape *a = nullptr, *b = nullptr, *b0 = nullptr, *b1 = nullptr, *b1a = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(SelectionPaths, FullPathIsWrittenAndReadBackToTheSameSelection) {
    struct Case {
        const char* what;
        std::function<void(SelectionPaths&)> select;
        const char* text;
    };
    // How the texts are built: a number is a list position, "*" after it means the item is not
    // selected itself but something below it is, "( )" holds members, "{ }" point codes and "[ ]"
    // sub-shapes. One or two "~" end the text, whichever makes its length even: "(2)" has three
    // characters and gets one, "(2*{all+})" has ten and gets two.
    const Case cases[] = {
        {"nothing selected", [](SelectionPaths&) {}, "~~"},
        {"a selected shape without selected points is its index alone", [](SelectionPaths& t) { t.c->selected = true; },
         "(2)~"},
        {"every point with both bits",
         [](SelectionPaths& t) {
             // The four numbered points are enough for "all+"; the extra record after them is left
             // unmarked and does not matter to the writer.
             for (int i = 0; i < 4; ++i) Mark(t.c, i, kBoth);
         },
         "(2*{all+})~~"},
        {"the last point with neither bit",
         [](SelectionPaths& t) {
             // One point without the bits is enough to lose the short form, so the writer falls
             // back to one digit per point, 3330.
             for (int i = 0; i < 3; ++i) Mark(t.c, i, kBoth);
         },
         "(2*{3330})~~"},
        {"points of a shape in a group, and a selected shape",
         [](SelectionPaths& t) {
             // Read from the outside in: 1* is the unselected outer group, 0* is shape a with
             // codes 0, 0, 1, 3 for its points, and 2 without a star is the selected shape c.
             Mark(t.a, 2, kPointSelected);
             Mark(t.a, 3, kBoth);
             t.c->selected = true;
         },
         "(1*(0*{0013}),2)~~"},
        {"points and sub-shapes of a shape in a closed group",
         [](SelectionPaths& t) {
             // Position 1, then 1, then 0 leads to b, whose codes are 010. In brackets follows b1,
             // with no star because it is selected, and inside it b1a, unselected, with wings
             // alone on its first point: 20. The full path enters the closed group, which the item
             // path does not.
             Mark(t.b, 1, kPointSelected);
             t.b1->selected = true;
             Mark(t.b1a, 0, kPointWingsShown);
         },
         "(1*(1*(0*{010}[1[0*{20}]])))~~"},
        {"a selected layer and a shape inside an image layer",
         [](SelectionPaths& t) {
             // The image layer holding d is not selected, so it appears as 3* merely to reach its
             // member 0.
             t.image->selected = true;
             t.d->selected = true;
         },
         "(0,3*(0))~"},
        {"a selected group with its plug-in layer",
         [](SelectionPaths& t) {
             // The group has no star here because it is selected itself; its member list follows
             // the number directly.
             t.outer->selected = true;
             t.plugin->selected = true;
         },
         "(1(2))~~"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ClearAll();
        k.select(*this);
        // Taken after the selection is made and before the writer runs, so the final comparison
        // would also catch a writer that changes the document.
        const std::string before = Snapshot();
        const std::string text = Shapes::create_full_selection_path(doc);
        EXPECT_EQ(text, k.text);
        EXPECT_EQ(text.size() % 2, 0u);
        // Read into a document whose selection is something else entirely.
        ClearAll();
        // These leftovers are what the reader has to remove. Starting from a cleared document, a
        // reader that only adds to the selection would pass too.
        image->selected = true;
        Mark(d, 1, kBoth);
        EXPECT_TRUE(Shapes::interpret_full_selection_path(doc, text));
        EXPECT_EQ(Snapshot(), before);
    }
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(SelectionPaths, FullReaderSetsPointsByCodeAndAllWithoutPlusHidesWings) {
    // Wings are shown on one point beforehand, so "{all}" has to clear that bit and not merely set
    // the selected one.
    Mark(c, 0, kPointWingsShown);
    ASSERT_TRUE(Shapes::interpret_full_selection_path(doc, "(2*{all})~"));
    // Index 4 is the record after the four numbered points: the reader must treat it like the
    // others.
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(shape_tests::Records(c)[i].flags & kBoth, kPointSelected) << i;
    ASSERT_TRUE(Shapes::interpret_full_selection_path(doc, "(2*{all+})~~"));
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(shape_tests::Records(c)[i].flags & kBoth, kBoth) << i;
    // A text that begins with the terminator deselects everything.
    ASSERT_TRUE(Shapes::interpret_full_selection_path(doc, "~~"));
    EXPECT_EQ(Snapshot(), "000000000000 0000 000 000 000 00 0000 000");
}

TEST_F(SelectionPaths, ItemPathIsWrittenAndReadBack) {
    struct Case {
        const char* what;
        std::function<void(SelectionPaths&)> select;
        const char* text;
        // False where the text loses part of the selection, so reading it back cannot restore the
        // snapshot. A plug-in layer leaves just its group's empty list, and a shape in a closed
        // group leaves no trace at all.
        bool round_trip;
    };
    // Item paths carry no point codes. "#" marks the current layer, and an expanded group that is
    // written gets a member list even when that list is empty, as in "(1#())".
    const Case cases[] = {
        {"nothing selected", [](SelectionPaths&) {}, "~~", true},
        {"only a plug-in layer selected: its group's list is empty",
         [](SelectionPaths& t) { t.plugin->selected = true; }, "(1*())~~", false},
        {"the current layer is marked",
         [](SelectionPaths& t) {
             // Shape a comes first in the document but c is current, so the mark has to follow the
             // current layer and not the first selected item.
             t.a->selected = true;
             t.c->selected = true;
             t.doc->set_selected_cruiser(t.c);
         },
         "(1*(0),2#)~~", true},
        {"a closed group is not looked into", [](SelectionPaths& t) { t.b->selected = true; }, "~~", false},
        {"an image layer with members is",
         [](SelectionPaths& t) {
             t.holder->selected = true;
             t.d->selected = true;
             t.doc->set_selected_cruiser(t.holder);
         },
         "(3#(0))~", true},
        {"a selected expanded group alone",
         [](SelectionPaths& t) {
             t.outer->selected = true;
             t.doc->set_selected_cruiser(t.outer);
         },
         "(1#())~~", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ClearAll();
        k.select(*this);
        // The current layer is part of this snapshot, so the round trip also proves that "#" is
        // read back.
        const std::string before = Snapshot();
        const std::optional<std::string> text = Shapes::create_item_selection_path(doc);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, k.text);
        if (!k.round_trip) continue;
        ClearAll();
        image->selected = true;
        EXPECT_TRUE(Shapes::interpret_item_selection_path(doc, *text, false));
        EXPECT_EQ(Snapshot(), before);
    }
    // Without a document there is no text at all, which differs from "~~", the text for an empty
    // selection.
    EXPECT_FALSE(Shapes::create_item_selection_path(nullptr).has_value());
}

TEST_F(SelectionPaths, ItemReaderTakesABlankAfterACommaAndCanSelectEveryPoint) {
    // Gives a shape that the path does not name some point bits, so the snapshot below shows
    // whether they are cleared.
    Mark(a, 0, kBoth);
    ASSERT_TRUE(Shapes::interpret_item_selection_path(doc, "(0, 2)~~", true));
    // The first selected item is current; every point of the shape is
    // selected with its wings hidden, and other shapes' points are cleared.
    EXPECT_EQ(Snapshot(), "100000000100 0000 000 000 000 00 1111 000 current 0");
    // The same text is malformed for the full reader, which takes no blank after a comma; the item
    // reader is the more lenient of the two.
    EXPECT_FALSE(Shapes::interpret_full_selection_path(doc, "(0, 2)~~"));
    EXPECT_EQ(LastAlert(), Alert(551));
}

// The holder is named second but carries "#", so the mark decides, not the order. Both options are
// set on it, and the second read makes c current, which must bring both document flags back to
// false.
TEST_F(SelectionPaths, ItemReaderCopiesTheCurrentLayerOptions) {
    holder->mask_protect = true;
    holder->mask_inverted = true;
    ASSERT_TRUE(Shapes::interpret_item_selection_path(doc, "(2,3#)~~", false));
    EXPECT_EQ(doc->selected_cruiser, holder);
    EXPECT_TRUE(doc->floating_flag1);
    EXPECT_TRUE(doc->floating_flag2);
    ASSERT_TRUE(Shapes::interpret_item_selection_path(doc, "(2#,3)~~", false));
    EXPECT_EQ(doc->selected_cruiser, c);
    EXPECT_FALSE(doc->floating_flag1);
    EXPECT_FALSE(doc->floating_flag2);
}

TEST_F(SelectionPaths, SpecificPathNamesOneItemAndReadsBackToIt) {
    using T = Shapes::SelectionPathTarget;
    // The item pointers are null in the table and come from the items array inside the loop.
    struct Case {
        const char* what;
        T target;
        const char* text;
    };
    const Case cases[] = {
        {"the document", {T::kDocument, nullptr}, "^~"},
        {"the head of the layer list", {T::kListHead, nullptr}, "@~"},
        {"a top-level layer", {T::kItem, nullptr}, "(0)~"},
        {"a group", {T::kItem, nullptr}, "(1)~"},
        {"a shape two groups down", {T::kItem, nullptr}, "(1*(1*(0)))~"},
        {"a shape inside an image layer", {T::kItem, nullptr}, "(3*(0))~"},
    };
    // Runs parallel to cases, so a new case needs an entry at the same position. The document is
    // written from a target without an item, yet reading "^~" returns doc itself, while the list
    // head reads back with a null item.
    Picture::cruiser* items[] = {doc, nullptr, image, outer, b, d};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.what);
        T target = k.target;
        if (target.kind == T::kItem) target.item = items[i];
        EXPECT_EQ(Shapes::create_specific_selection_path(doc, target), k.text);
        // Reading a single path is a lookup: it must leave selection, points and current layer as
        // they were.
        const std::string before = Snapshot();
        const T read = Shapes::interpret_single_selection_path(doc, k.text);
        EXPECT_EQ(read.kind, k.target.kind);
        EXPECT_EQ(read.item, items[i]);
        EXPECT_EQ(Snapshot(), before);
    }
    // A sub-shape cannot be named; neither can an item of another document.
    EXPECT_EQ(Shapes::create_specific_selection_path(doc, {T::kItem, b1}), "~~");
    // Never appended to a list, so no walk through the document can reach it.
    Picture::shape stranger;
    EXPECT_EQ(Shapes::create_specific_selection_path(doc, {T::kItem, &stranger}), "~~");
    // The writer answers "~~" for targets it cannot name and shows no alert.
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(SelectionPaths, ControlPointPathNamesAShapeAtAnyDepth) {
    struct Case {
        Picture::shape* s;
        int16_t index, code;
        const char* text;
    };
    // A slash steps into a list, a colon into sub-shapes, then come ";", the index, "." and the
    // code. "/1/1/0:1:0;3.3" goes through outer, inner, b and b1 to b1a. The index is not held
    // against the shape's points: 7 is accepted for the four points of c.
    const Case cases[] = {
        {c, 7, 2, "/2;7.2~~"},
        {a, 0, 1, "/1/0;0.1~~"},
        {b1a, 3, 3, "/1/1/0:1:0;3.3~~"},
        {b0, 1, 0, "/1/1/0:0;1.0~~"},
        {d, 12, 0, "/3/0;12.0~"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Starts as a refusal so that the check for kNone proves the writer sets it on success.
        Shapes::ControlPointPathRefusal why = Shapes::ControlPointPathRefusal::kTooDeep;
        const std::optional<std::string> text = Shapes::control_point_path(doc, k.s, k.index, k.code, &why);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, k.text);
        EXPECT_EQ(why, Shapes::ControlPointPathRefusal::kNone);
        Picture::shape* found = nullptr;
        int16_t index = 0, code = 0;
        ASSERT_TRUE(Shapes::interpret_control_point_path(doc, *text, &found, &index, &code));
        EXPECT_EQ(found, k.s);
        EXPECT_EQ(index, k.index);
        EXPECT_EQ(code, k.code);
    }
    Picture::shape stranger;
    // Starts as kNone for the opposite reason: the refusal must be written by the call.
    Shapes::ControlPointPathRefusal why = Shapes::ControlPointPathRefusal::kNone;
    EXPECT_FALSE(Shapes::control_point_path(doc, &stranger, 0, 0, &why).has_value());
    EXPECT_EQ(why, Shapes::ControlPointPathRefusal::kNotInDocument);
}

// The index stack of the control point path has 256 levels: a shape that
// deep is written, one level deeper is refused and nothing is written past
// the stack; the reader follows a path of any depth the document has.
TEST_F(SelectionPaths, ControlPointPathRefusesNestingDeeperThanItsStack) {
    // The shape takes a level of its own: 255 groups make 256 levels and just fit, 256 groups make
    // 257 and are refused, and 300 lies well beyond the limit.
    for (int groups : {255, 256, 300}) {
        SCOPED_TRACE(groups);
        Picture::cruiser_group* parent = doc;
        std::string expected;
        for (int level = 0; level < groups; ++level) {
            auto* g = Add(parent, new Picture::cruiser_group);
            g->kind = Picture::kCruiserGroup;
            // The document already has items 0 to 3, so the first new group is item 4; each deeper
            // group is the sole member of its parent and gets 0.
            expected += "/" + std::to_string(parent == doc ? 4 : 0);
            parent = g;
        }
        Picture::shape* deep = Add(parent, Polygon(3));
        // Placed behind the deep branch as item 5, so a search for it has to pass through that
        // branch first.
        Picture::shape* after = Add(doc, Polygon(3));
        expected += "/0;1.1";
        expected += expected.size() % 2 ? "~" : "~~";
        Shapes::ControlPointPathRefusal why = Shapes::ControlPointPathRefusal::kNone;
        const std::optional<std::string> text = Shapes::control_point_path(doc, deep, 1, 1, &why);
        if (groups + 1 <= Shapes::kControlPointPathLevels) {
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, expected);
        } else {
            EXPECT_FALSE(text.has_value());
            EXPECT_EQ(why, Shapes::ControlPointPathRefusal::kTooDeep);
        }
        Picture::shape* found = nullptr;
        int16_t index = 0, code = 0;
        // The reader gets the expected text, not the writer's, because the writer returns none for
        // the two deeper cases.
        EXPECT_TRUE(Shapes::interpret_control_point_path(doc, expected, &found, &index, &code));
        EXPECT_EQ(found, deep);
        // A shape after the refused branch is still found.
        EXPECT_EQ(Shapes::control_point_path(doc, after, 0, 1).value_or(""), "/5;0.1~~");
        // This shape must go first: only then is the last link of the document the top of the deep
        // branch. Removing both restores the four original items, so the next round starts at
        // index 4 again.
        Utility::remqueue(&after->link);
        dispose_cruiser(after);
        Picture::cruiser* top = Picture::cruiser::FromLink(doc->children.prev);
        Utility::remqueue(&top->link);
        DisposeMembers(&static_cast<Picture::cruiser_group*>(top)->children);
        dispose_cruiser(top);
    }
}

TEST_F(SelectionPaths, MalformedTextsAreRefusedAndChangeNothing) {
    enum Reader { kFull, kItem, kSingle, kPoint };
    struct Case {
        Reader reader;
        const char* text;
        short alert;
    };
    // 551 goes with texts that break the form, such as a missing terminator or an unclosed list,
    // and 552 with texts the document does not fit. A number as large as 99999999999 counts as a
    // position past the end and not as a malformed one.
    const Case cases[] = {
        {kFull, "(5)~~", 552},        // past the end of the list
        {kFull, "(0", 551},           // the text ends inside the list
        {kFull, "", 551},
        {kFull, "(2)", 551},          // no terminator
        {kFull, "(2)x", 551},
        {kFull, "(2", 551},
        {kFull, "(-1)~~", 551},
        {kFull, "(99999999999)~~", 552},
        {kFull, "(2*{00000})~~", 552}, // more digits than points
        {kFull, "(2*{0x00})~~", 551},
        {kFull, "(2*{al})~~", 551},
        {kFull, "(2*{all+)~~", 551},
        {kFull, "(2*[0])~~", 552},     // no sub-shapes
        {kFull, "(1*(1*(0*[2])))~~", 552},
        {kFull, "(2,2)~~", 552},       // named twice
        {kFull, "(1*(0),1*(0))~~", 552},
        {kFull, "(1*(9))~~", 552},
        {kItem, "(0,0)~~", 552},
        {kItem, "(1*(5))~~", 552},
        {kItem, "(1", 551},
        {kItem, "(2#", 551},
        {kItem, "(2)x", 551},
        {kSingle, "~~", 552},          // names nothing
        {kSingle, "(0,2)~", 551},      // names two items
        {kSingle, "(1*)~", 552},
        {kSingle, "(9)~", 552},
        {kSingle, "(0)", 551},
        {kPoint, "", 551},
        {kPoint, "2;1.2~~", 551},
        {kPoint, "/9;0.0~~", 552},
        {kPoint, "/1;0.0~~", 551},     // a group needs "/" and a member
        {kPoint, "/0;0.0~~", 552},     // an image layer without members
        {kPoint, "/2;7~~", 551},
        {kPoint, "/2:0;0.0~~", 552},   // no sub-shapes
        {kPoint, "/2;1.2", 551},
        {kPoint, "/1/1/0:1:0:0;0.0~~", 552},
    };
    // A selection to keep: a shape with points, a layer and the current one.
    Mark(c, 1, kBoth);
    // Leaves something of each kind to lose: point bits, a top-level and a nested item, and a
    // current layer.
    image->selected = true;
    d->selected = true;
    doc->set_selected_cruiser(image);
    const std::string before = Snapshot();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        alerts.shown.clear();
        bool accepted = false;
        switch (k.reader) {
        case kFull: accepted = Shapes::interpret_full_selection_path(doc, k.text); break;
        // Passing true asks for every point to be selected, so a reader that began to apply the
        // text before refusing it would show up in the point digits.
        case kItem: accepted = Shapes::interpret_item_selection_path(doc, k.text, true); break;
        case kSingle:
            accepted = Shapes::interpret_single_selection_path(doc, k.text).kind !=
                       Shapes::SelectionPathTarget::kNothing;
            break;
        case kPoint: {
            // The outputs start with plausible values, so the checks prove that a refusal resets
            // them to null and -1 and does not leave them untouched.
            Picture::shape* s = c;
            int16_t index = 5, code = 5;
            accepted = Shapes::interpret_control_point_path(doc, k.text, &s, &index, &code);
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(index, -1);
            EXPECT_EQ(code, -1);
            break;
        }
        }
        EXPECT_FALSE(accepted);
        // Exactly one alert: a fault found deep inside nested lists must not be reported again on
        // the way out.
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0], Alert(k.alert));
        EXPECT_EQ(Snapshot(), before);
        // The lock bit is not part of Snapshot, so it is checked separately: no shape may stay
        // locked after a refusal.
        for (Picture::shape* s : Shapes()) EXPECT_EQ(s->flags & Shapes::kShapePointsLocked, 0u);
    }
}

// Texts of 1, 4 and 16 MB are read in time that grows with their length.
TEST_F(SelectionPaths, LongTextsAreReadInLinearTime) {
    // Sizes grow fourfold so that the kind of growth shows: from 1 to 16 MB quadratic work would
    // grow 256 times, the allowed time just 16 times.
    for (size_t megabytes : {1, 4, 16}) {
        SCOPED_TRACE(megabytes);
        const size_t size = megabytes << 20;
        // A single index of up to 16,777,216 digits, which has to end as a position outside the
        // list.
        const std::string digits = "(" + std::string(size, '7') + ")~~";
        // Far more point codes than the four points of c, so this one is refused for its count.
        const std::string points = "(2*{" + std::string(size, '0') + "})~~";
        const auto start = std::chrono::steady_clock::now();
        alerts.shown.clear();
        EXPECT_FALSE(Shapes::interpret_full_selection_path(doc, digits));
        EXPECT_FALSE(Shapes::interpret_item_selection_path(doc, digits, false));
        EXPECT_FALSE(Shapes::interpret_full_selection_path(doc, points));
        // The alerts were cleared once before the three reads, so there must be three, all 552:
        // neither long text counts as malformed.
        EXPECT_EQ(alerts.shown, std::vector<std::string>(3, Alert(552)));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Two seconds for each megabyte, that is 2, 8 and 32 seconds for the three reads together.
        EXPECT_LT(seconds, 2.0 * double(megabytes));
    }
}

} // namespace selection_path_cases
