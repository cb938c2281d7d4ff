// Shape attributes: the per-layer procedures on a tree of groups and shapes,
// their undo, the defaults of the current tool, the shape preference record
// in the settings store, the "set_shape_attr" and "set_def_shape_attr"
// lines read, written, played and range-checked, and the Shape Attributes
// dialog's OK and Cancel in both modes.
#include "../layerops/layer_script_fixture.h"

#include <cstring>
#include <functional>

#include "commands/update_dispatch.h"
#include "picture/undo.h"
#include "prefs/prefs_dialog_host.h"
#include "prefs/record_store_locations.h"
#include "prefs/settings_store.h"
#include "script/builtin_vocabulary.h"
#include "script/script_parsers.h"
#include "shapes/shape_attribute_scripts.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_attributes_dialog.h"
#include "shapes/shape_defaults.h"
#include "support/data_source_lookup.h"
#include "support/test_support.h"
#include "polygon_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Shapes = Zantiq::Orvella::Shapes;
namespace PrefsDialog = Zantiq::Orvella::Prefs::PrefsDialog;

namespace shape_attributes_cases {

// 1.0 in 16.16 fixed point, the form of stroke width, miter limit and flatness in the current
// attributes. 3 * kOne / 2 is therefore 1.5, or 0x18000.
constexpr int32_t kOne = 0x10000;
using Zantiq::Orvella::Shapes::ShapeAttributesDialog;
using Zantiq::Orvella::Commands::DispatchCache;

// A host whose tool and window the test chooses; the window answers when
// the test closes it.
class TestHost : public Shapes::IShapeAttributesHost {
public:
    // The tool number decides where a setter's value goes. The cases below give 11 and 12 their
    // switches in the preference record, 13 and 14 theirs in the default shape, and 23 neither.
    int current_tool() override { return tool; }
    uint32_t main_colour() override { return main; }
    uint32_t secondary_colour() override { return secondary; }
    // The secondary colour comes first here, the reverse of the order in which the getters stand.
    // Swapping the two would exchange stroke and fill, since the tests expect the stroke in main
    // and the fill in secondary.
    void set_current_colours(uint32_t s, uint32_t m) override {
        secondary = s;
        main = m;
    }
    // Keeps the callback instead of running it, so a test can change values while the dialog
    // counts as open and then end it through close(). With window false the layout is still noted,
    // but the callback is dropped and false tells the caller that nothing opened.
    bool show_dialog(const std::wstring& layout, std::function<void(int)> done) override {
        shown = layout;
        if (!window) return false;
        finished = std::move(done);
        return true;
    }
    // Ends the dialog with 1 for OK or 0 for Cancel. The callback is moved out and the member
    // cleared before the call, so finished is already empty while the callback runs and a dialog
    // opened from inside it would not be overwritten. A dialog must be open: calling an empty
    // std::function throws.
    void close(int result) {
        auto done = std::move(finished);
        finished = nullptr;
        done(result);
    }
    // -1 matches none of the tool numbers used in these tests, so a test that depends on the tool
    // has to set it first.
    int tool = -1;
    uint32_t main = 0, secondary = 0xFFFFFF;
    bool window = true;
    std::wstring shown;
    std::function<void(int)> finished;
};

// Points the settings store at a scratch folder, so tests that save defaults do not write to a
// real user's settings. Both arguments of GetDefaultFileName are ignored: one file name serves
// every request.
class FolderWorkspace : public Zantiq::Orvella::Prefs::IWorkspaceContent {
public:
    explicit FolderWorkspace(std::string folder) : mFolder(std::move(folder)) {}
    // The slash is added here because the folder is handed in without a trailing one and the path
    // is expected to be ready for a file name.
    TKvoStringUTF8 GetUserFolderPath() override { return TKvoStringUTF8((mFolder + "/").c_str()); }
    TKvoStringUTF8 GetDefaultFileName(int, int) override { return TKvoStringUTF8("Settings.sqlite"); }

private:
    std::string mFolder;
};

// A snapshot of every attribute the procedures and undo touch.
struct Attrs {
    // Of() fills these members by position, so their order is part of its contract. A new
    // attribute has to be added here, in operator== and in Of(), or undo could lose it without a
    // test noticing.
    uint32_t flags, fill, stroke;
    int32_t width, miter;
    int16_t flatness, fill_opacity, stroke_opacity;
    uint8_t cap_join;
    std::string name;
    bool operator==(const Attrs& o) const {
        return flags == o.flags && fill == o.fill && stroke == o.stroke && width == o.width && miter == o.miter &&
               flatness == o.flatness && fill_opacity == o.fill_opacity && stroke_opacity == o.stroke_opacity &&
               cap_join == o.cap_join && name == o.name;
    }
};
// Copies the values out, the name into its own std::string, so the snapshot stays as it was when
// the shape is edited later. The shape's shape_value lands in miter and its shape_short in
// flatness.
Attrs Of(const Picture::shape* s) {
    return {s->flags,          s->fill_color,     s->stroke_color,   s->stroke_width, s->shape_value,
            s->shape_short,    s->fill_opacity,   s->stroke_opacity, s->cap_join,     s->name.GetUTF8()};
}

// Gives each test its own host, preference record and tree. The attribute state, the default shape
// and the registrations are global and outlive a test, so SetUp sets them anew and TearDown takes
// the registrations back.
class ShapeAttributesTest : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        Shapes::ShapeAttributesHost::set(&host);
        Shapes::init_shape_defaults();
        // Clears the current values that an earlier test may have left in the global state.
        Shapes::shape_attributes() = Shapes::ShapeAttributeState{};
        PrefsDialog::MakeNewShapePrefsRecord(record);
        // 2 is the fill bit alone. In these flags fill is 2, stroke is 4 and even-odd is 8, which
        // is why the later checks for stroke and even-odd without fill expect 0xC.
        PrefsDialog::setField<uint32_t>(record, Shapes::ShapePrefs::default_flags, 2);
        // The record is registered by address and changed in place afterwards, so it has to live
        // as long as the registration. That is why it is a fixture member and why TearDown
        // registers null.
        PrefsDialog::RegisterShapePrefsRecord(record);
        Shapes::attach_shape_attribute_scripts(true);
        doc = Document(40, 40);
        doc->document_canvas = true;
        // The tree: a selected group holding shape a, a pixel layer and a
        // group with shape b; a selected top-level shape c; an unselected d.
        group = Group(doc, true);
        // Neither a nor b is selected itself, and b even sits in an unselected inner group. Both
        // count as selected only through the outer group, so a check on b shows that the walk goes
        // down more than one level.
        a = Add(group, Square(1), false);
        pixels = Layer(group);
        inner = Group(group, false);
        b = Add(inner, Square(5), false);
        c = Add(doc, Square(10), true);
        d = Add(doc, Square(20), false);
        // All four shapes start alike, so any difference found later comes from the code under
        // test. Opacity -1 is 0xFFFF, fully opaque. cap_join 0x21 holds the cap 1 in the low four
        // bits and the join 2 in the high four.
        for (Picture::shape* s : {a, b, c, d}) {
            s->flags |= Picture::kCruiserHasFill;
            s->fill_color = 0x112233;
            s->stroke_color = 0x445566;
            s->stroke_width = 2 * kOne;
            s->shape_value = 7 * kOne;
            s->shape_short = 1;
            s->fill_opacity = -1;
            s->stroke_opacity = -1;
            s->cap_join = 0x21;
            s->name.FromUTF8("before");
        }
        // A dialog opened on the selection has to cope with 2.0 on a and c against 3.0 here; it
        // then starts from 0.
        b->stroke_width = 3 * kOne; // the selection disagrees on the width
        doc->selected_cruiser = c;
    }
    // A test that stops at a failed ASSERT can leave the dialog open. It is cancelled first, while
    // the host, the record and the tree its callback may use are still in place; only then are the
    // registrations taken back and the undo entries dropped.
    void TearDown() override {
        // Both conditions are needed: close() calls the stored callback, and without one the call
        // would throw.
        if (ShapeAttributesDialog::Current() != nullptr && host.finished) host.close(0);
        Shapes::attach_shape_attribute_scripts(false);
        PrefsDialog::RegisterShapePrefsRecord(nullptr);
        Shapes::ShapeAttributesHost::set(nullptr);
        doc->dispose_undo_redo();
        LayerTokens::TearDown();
    }
    // Appends at the end of the parent's children and returns the item with its own type, so the
    // caller can build and keep a shape or a group in one expression.
    template <class T>
    T* Add(Picture::cruiser_group* parent, T* item, bool selected) {
        item->selected = selected;
        append_cruiser(&parent->children, item);
        return item;
    }
    // The parent may be the document itself, since a canvas is passed here as a group. The kind
    // has to be set by hand because code that walks the tree tells groups, shapes and layers apart
    // by it.
    Picture::cruiser_group* Group(Picture::cruiser_group* parent, bool selected) {
        auto* g = new Picture::cruiser_group;
        g->kind = Picture::kCruiserGroup;
        return Add(parent, g, selected);
    }
    // A square of side 4 with its first corner at (at, at): Square(10) runs from (10, 10) to (14,
    // 14). The four squares used, at 1, 5, 10 and 20, do not overlap and fit the 40 by 40
    // document. The bounds are worked out last, once the points exist.
    static Picture::shape* Square(double at) {
        Picture::shape* s = shape_tests::StraightPolygon({{at, at}, {at + 4, at}, {at + 4, at + 4}, {at, at + 4}}, true,
                                                [](Shapes::control_point&, int) {});
        s->kind = Picture::kCruiserShape;
        Shapes::shape_bounds(s);
        return s;
    }

    TestHost host;
    unsigned char record[Shapes::kShapePrefsBytes] = {};
    Picture::canvas* doc = nullptr;
    Picture::cruiser_group* group = nullptr;
    Picture::cruiser_group* inner = nullptr;
    Picture::layer* pixels = nullptr;
    Picture::shape *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(ShapeAttributesTest, EachProcedureChangesTheSelectedShapesInGroupsOnly) {
    // set puts a value into the current attributes, proc carries it to one shape, and changed
    // tells whether a shape now has it. The procedure takes no value of its own, so set has to run
    // before the walk.
    struct Case {
        const char* what;
        std::function<void(Shapes::current_shape_attributes&)> set;
        Shapes::layer_proc proc;
        std::function<bool(const Picture::shape&)> changed;
    };
    // Cap and join share one byte: from 0x21, cap 2 gives 0x22, and join 0x13 is cut to 3 and
    // gives 0x31. Flatness goes from fixed point to a whole number with halves rounded up, so
    // 0x18000 becomes 2 and 0x14001 becomes 1. The name is a length byte followed by its
    // characters, here 3 and then abc.
    const Case cases[] = {
        {"stroke on", [](auto& v) { v.has_stroke = true; }, Shapes::set_has_stroke_proc,
         [](const Picture::shape& s) { return (s.flags & Picture::kCruiserHasStroke) != 0; }},
        {"fill off", [](auto& v) { v.has_fill = false; }, Shapes::set_has_fill_proc,
         [](const Picture::shape& s) { return (s.flags & Picture::kCruiserHasFill) == 0; }},
        {"even-odd", [](auto& v) { v.even_odd_fill = true; }, Shapes::set_even_odd_fill_proc,
         [](const Picture::shape& s) { return (s.flags & Shapes::kShapePathEvenOdd) != 0; }},
        {"cap keeps the join", [](auto& v) { v.cap = 2; }, Shapes::set_cap_proc,
         [](const Picture::shape& s) { return s.cap_join == 0x22; }},
        {"join keeps the cap, low four bits", [](auto& v) { v.join = 0x13; }, Shapes::set_join_proc,
         [](const Picture::shape& s) { return s.cap_join == 0x31; }},
        {"stroke colour", [](auto& v) { v.stroke = 0xABCDEF; }, Shapes::set_stroke_proc,
         [](const Picture::shape& s) { return s.stroke_color == 0xABCDEF; }},
        {"fill colour", [](auto& v) { v.fill = 0x010203; }, Shapes::set_fill_proc,
         [](const Picture::shape& s) { return s.fill_color == 0x010203; }},
        {"stroke opacity", [](auto& v) { v.stroke_opacity = 0x8000; }, Shapes::set_stroke_opacity_proc,
         [](const Picture::shape& s) { return uint16_t(s.stroke_opacity) == 0x8000; }},
        {"fill opacity", [](auto& v) { v.fill_opacity = 0x1234; }, Shapes::set_fill_opacity_proc,
         [](const Picture::shape& s) { return uint16_t(s.fill_opacity) == 0x1234; }},
        {"width", [](auto& v) { v.stroke_width = 9 * kOne; }, Shapes::set_stroke_width_proc,
         [](const Picture::shape& s) { return s.stroke_width == 9 * kOne; }},
        {"miter limit", [](auto& v) { v.miter_limit = 4 * kOne; }, Shapes::set_miter_limit_proc,
         [](const Picture::shape& s) { return s.shape_value == 4 * kOne; }},
        {"flatness 1.5 rounds to 2", [](auto& v) { v.flatness = 3 * kOne / 2; }, Shapes::set_flatness_proc,
         [](const Picture::shape& s) { return s.shape_short == 2; }},
        {"flatness 1.25 rounds to 1", [](auto& v) { v.flatness = 5 * kOne / 4 + 1; }, Shapes::set_flatness_proc,
         [](const Picture::shape& s) { return s.shape_short == 1; }},
        {"name", [](auto& v) { v.name[0] = 3; std::memcpy(v.name + 1, "abc", 3); }, Shapes::set_name_proc,
         [](const Picture::shape& s) { return std::string(s.name.GetUTF8()) == "abc"; }},
    };
    // Each round ends with the shapes undone, so the next one starts from the SetUp values. The
    // current attributes are not reset and keep what earlier rounds set.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        std::vector<Attrs> before;
        for (Picture::shape* s : {a, b, c, d}) before.push_back(Of(s));
        const uint32_t pixel_flags = pixels->flags;
        // The undo entry has to be opened before the first shape changes, because it must hold the
        // old values, and it is closed with done_with_undo before undo is called.
        ASSERT_TRUE(Shapes::open_shape_attribute_undo());
        each.set(Shapes::shape_attributes().sn);
        Shapes::for_all_selected_shapes(each.proc);
        Picture::done_with_undo();
        EXPECT_TRUE(each.changed(*a));
        EXPECT_TRUE(each.changed(*b));
        EXPECT_TRUE(each.changed(*c));
        EXPECT_TRUE(Of(d) == before[3]) << "an unselected shape stays";
        // The pixel layer lies inside the selected group, so the walk can meet it; a shape
        // procedure must not touch its flags.
        EXPECT_EQ(pixels->flags, pixel_flags);
        // Undo gives every shape exactly what it had, the cap and join too.
        Picture::undo(false);
        EXPECT_TRUE(Of(a) == before[0]);
        EXPECT_TRUE(Of(b) == before[1]);
        EXPECT_TRUE(Of(c) == before[2]);
        // Redo must bring the new value back even to the nested shape b. The undo after it returns
        // the tree to its starting values for the next case.
        Picture::redo();
        EXPECT_TRUE(each.changed(*b));
        Picture::undo(false);
    }
    // Null and other kinds are left alone.
    Shapes::set_has_stroke_proc(nullptr);
    Shapes::set_fill_proc(pixels);
    // The two questions differ for a mixed group: one shape is enough for holds_shapes, while a
    // single child of another kind makes only_shapes false.
    EXPECT_TRUE(Shapes::holds_shapes(group));
    EXPECT_FALSE(Shapes::only_shapes(group)); // it holds a pixel layer
    EXPECT_TRUE(Shapes::only_shapes(inner));
}

TEST_F(ShapeAttributesTest, DefaultSwitchesFollowTheCurrentTool) {
    using Shapes::ShapePrefs::flags;
    struct Case {
        int tool;
        bool fill;
        bool on;
        uint32_t record_flags;  // after, from 0x1A
        uint32_t shape_flags;   // default shape's, from 2
    };
    // The record starts at 0x1A, bits 1, 3 and 4. Fill on adds bits 0 and 2 (0x1A | 0x05 = 0x1F),
    // fill off clears them and changes nothing, and stroke off clears bits 1 and 3, leaving 0x10.
    // For tools 13 and 14 the default shape changes instead: fill off takes 2 to 0, stroke on
    // takes 2 to 6.
    const Case cases[] = {
        {11, true, true, 0x1F, 2},    // pen: bits 0 and 2 together
        {12, true, false, 0x1A, 2},
        {11, false, false, 0x10, 2},  // stroke: bits 1 and 3
        {13, true, false, 0x1A, 0},   // rectangle: only the default shape
        {14, false, true, 0x1A, 6},
        {23, true, false, 0x1A, 2},   // any other tool: nothing stored
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.tool);
        // Both places are reset for every row, because the setters leave their result in global
        // state and the expected values count from 0x1A and 2.
        Shapes::set_shape_prefs_u32(flags, 0x1A);
        Shapes::default_shape().flags = 2;
        host.tool = each.tool;
        if (each.fill)
            Shapes::set_pb_shape_default_fill(each.on);
        else
            Shapes::set_pb_shape_default_stroke(each.on);
        EXPECT_EQ(Shapes::shape_prefs_u32(flags), each.record_flags);
        EXPECT_EQ(Shapes::default_shape().flags, each.shape_flags);
        // The bar's cached switch follows the call itself, not what was stored: even tool 23,
        // which stores nothing, leaves the new value there.
        const short category = each.fill ? Shapes::kPBDefaultFillCategory : Shapes::kPBDefaultStrokeCategory;
        ASSERT_TRUE(DispatchCache::instance()->hasBoolValue(category)) << "the category is set with any tool";
        EXPECT_EQ(DispatchCache::instance()->getBoolValue(category), each.on);
    }
    // A new record: pen shapes are stroked, not filled.
    Shapes::set_shape_prefs_u32(flags, 0x1A);
    // In 0x1A the fill bits 0 and 2 are clear and the stroke bits 1 and 3 are set. The host's tool
    // is still 23 from the last row, so these getters answer for the pen whatever tool is current.
    EXPECT_FALSE(Shapes::GetDefaultPenShapeFill());
    EXPECT_TRUE(Shapes::GetDefaultPenShapeStroke());
}

TEST_F(ShapeAttributesTest, BarSettersTouchShapesOnlyWithACanvasAndColourPanelFollowsTheTool) {
    // The colour panel with a drawing tool sets the default colour; the same
    // colour again changes and notifies nothing.
    host.tool = 11;
    // The foreground colour belongs to the stroke and the background colour to the fill. With tool
    // 11 the colour goes to the defaults, so c keeps its own stroke colour.
    Shapes::ShapesPB_OnColorPalFgChange(0x123456);
    EXPECT_EQ(Shapes::GetDefaultShapeStrokeColor(), 0x123456u);
    EXPECT_EQ(c->stroke_color, 0x445566u);
    // With an editing tool it goes to the selected shapes.
    host.tool = 16;
    Shapes::ShapesPB_OnColorPalBgChange(0x654321);
    EXPECT_EQ(c->fill_color, 0x654321u);
    // b gets the colour through its outer group, while the unselected d keeps its old one. The
    // default fill stays 0, so with an editing tool the colour goes to the shapes and not to the
    // defaults as well.
    EXPECT_EQ(b->fill_color, 0x654321u);
    EXPECT_EQ(d->fill_color, 0x112233u);
    EXPECT_EQ(Shapes::GetDefaultShapeFillColor(), 0u);
    // Without a main canvas only the current value changes.
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    // With no canvas the setter still has to store the value, and it must not reach into the
    // document it can no longer find.
    Shapes::set_pb_shape_stroke(true);
    EXPECT_TRUE(Shapes::GetCurrentShapeStroke());
    Picture::canvas::SetCanvasMainBuffer(doc);
    EXPECT_EQ(c->flags & Picture::kCruiserHasStroke, 0u);
    // The current value is already true from the call above, yet the shape changes now. The setter
    // must therefore apply the value even when it equals the current one.
    Shapes::set_pb_shape_stroke(true);
    EXPECT_NE(c->flags & Picture::kCruiserHasStroke, 0u);
    // The bar's switches are enabled for a group that holds a shape.
    Shapes::UpdateShapePB(group);
    ASSERT_TRUE(DispatchCache::instance()->hasEnableValue(Shapes::kPBShapeStrokeCategory));
    EXPECT_TRUE(DispatchCache::instance()->getEnableValue(Shapes::kPBShapeStrokeCategory));
    Shapes::UpdateShapePB(pixels);
    EXPECT_FALSE(DispatchCache::instance()->getEnableValue(Shapes::kPBShapeStrokeCategory));
}

TEST_F(ShapeAttributesTest, ThePreferenceRecordGoesToTheStoreAndBack) {
    orvella_test::ScratchFolder folder;
    FolderWorkspace workspace(folder.path());
    // Locals are destroyed in reverse order, so the slot goes before the workspace it points to,
    // and the workspace before the folder. Declaring them in another order could leave the slot
    // with a dangling pointer.
    orvella_test::ScopedSlot<Zantiq::Orvella::Prefs::WorkspaceContentSlot> scoped(&workspace);
    // set_shape_defaults copies the current values into the defaults and stores them.
    host.tool = 13;
    Shapes::current_shape_attributes& v = Shapes::shape_attributes().sn;
    // These values differ from the SetUp ones so that a field which is not copied shows up. The
    // width 6.5 and the flatness 1.5 have fractions: the width must keep its fraction, the
    // flatness is rounded.
    v.has_fill = false;
    v.has_stroke = true;
    v.even_odd_fill = true;
    v.fill = 0x0000FF;
    v.stroke = 0x00FF00;
    v.fill_opacity = 0x4000;
    v.stroke_opacity = 0xFFFF;
    v.cap = 2;
    v.join = 1;
    v.miter_limit = 5 * kOne;
    v.stroke_width = 6 * kOne + kOne / 2;
    v.flatness = 3 * kOne / 2;
    Shapes::set_shape_defaults();
    // This d hides the fixture's shape of the same name; from here to the end of the test it is
    // the default shape.
    const Picture::shape& d = Shapes::default_shape();
    // Fill is off, stroke gives 4 and even-odd gives 8, together 0xC. Join 1 in the high four bits
    // and cap 2 in the low four make 0x12 below, and flatness 1.5 rounds up to 2.
    EXPECT_EQ(d.flags & (Picture::kCruiserHasFill | Picture::kCruiserHasStroke | Shapes::kShapePathEvenOdd), 0xCu);
    EXPECT_EQ(d.cap_join, 0x12);
    EXPECT_EQ(d.shape_short, 2);
    EXPECT_EQ(host.main, 0x00FF00u);
    EXPECT_EQ(host.secondary, 0x0000FFu);
    // The store hands out a handle that the caller has to dispose of, as is done below after each
    // read.
    Handle stored = OrvellaSettings::GetByOstAndId(Shapes::kShapePrefsType, Shapes::kShapePrefsId);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(GetHandleSize(stored), Size(Shapes::kShapePrefsBytes));
    // The bytes in the store must equal the registered record, so set_shape_defaults has to update
    // the record before it saves it.
    EXPECT_EQ(std::memcmp(*stored, record, Shapes::kShapePrefsBytes), 0);
    DisposeHandle(stored);
    // 0xE covers the fill, stroke and even-odd bits, so other bits in the record do not matter
    // here. The width stays in fixed point (6.5 is 425984), while the flatness is kept as the
    // rounded whole number.
    EXPECT_EQ(Shapes::shape_prefs_u32(Shapes::ShapePrefs::default_flags) & 0xE, 0xCu);
    EXPECT_EQ(Shapes::shape_prefs_u32(Shapes::ShapePrefs::stroke_width), uint32_t(6 * kOne + kOne / 2));
    EXPECT_EQ(Shapes::shape_prefs_u16(Shapes::ShapePrefs::flatness), 2);
    EXPECT_EQ(Shapes::shape_prefs_u16(Shapes::ShapePrefs::cap), 2);

    // Settings written come back byte for byte; null does nothing.
    unsigned char mine[Shapes::kShapePrefsBytes];
    // The pattern gives 1, 8, 15 and so on, modulo 256. Since 7 and 256 share no factor, a value
    // returns only after 256 bytes, so a shifted, swapped or skipped byte shows in the comparison.
    for (std::size_t i = 0; i < sizeof mine; ++i) mine[i] = uint8_t(i * 7 + 1);
    Shapes::write_shapes_settings(mine);
    Shapes::write_shapes_settings(nullptr);
    unsigned char back[Shapes::kShapePrefsBytes] = {};
    Shapes::read_shapes_settings(back);
    Shapes::read_shapes_settings(nullptr);
    EXPECT_EQ(std::memcmp(back, mine, sizeof mine), 0);
    stored = OrvellaSettings::GetByOstAndId(Shapes::kShapePrefsType, Shapes::kShapePrefsId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::memcmp(*stored, mine, sizeof mine), 0);
    DisposeHandle(stored);
}

// ---- script lines

std::string WriteBack(const std::string& text) {
    // Reads the text into token bytes and writes those bytes out as text again. The result is the
    // form the writer chooses, with values already clamped. A failed read is reported but does not
    // stop the caller's test.
    bool ok = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(text, &ok);
    EXPECT_TRUE(ok) << text;
    return orvella_test::session_to_text(bytes);
}

TEST_F(ShapeAttributesTest, SetShapeAttrReadsWritesAndPlaysOnlyItsPresentFields) {
    // The thirteen numbers say which fields follow, in the order stroke, its colour, width,
    // opacity, cap, join, miter limit, fill, its colour, opacity, even-odd, flatness, name. The
    // third one announces the width.
    const std::string line =
        "set_shape_attr recordlist 0 0 1 0 0 0 0 0 0 0 0 0 0\nstroke_width  4.0\nend_shape_attributes\n";
    bool ok = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(line, &ok);
    ASSERT_TRUE(ok);
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    ASSERT_EQ(session_get_header(channel, &header), 0);
    EXPECT_EQ(header.token, Shapes::kShapeAttrLineToken);
    // 34 is the 8-byte header plus thirteen 2-byte flags, and 4 is the width in fixed point.
    // Absent fields take no room, and the length counts the header too.
    EXPECT_EQ(header.length, 34u + 4u);
    session_dispose(channel);

    const std::vector<Attrs> before = {Of(a), Of(b), Of(c)};
    std::string recorded;
    ASSERT_TRUE(Play(line, &recorded));
    EXPECT_NE(recorded.find("stroke_width  4.0"), std::string::npos) << recorded;
    for (Picture::shape* s : {a, b, c}) EXPECT_EQ(s->stroke_width, 4 * kOne);
    EXPECT_EQ(d->stroke_width, 2 * kOne);
    EXPECT_EQ(a->fill_color, 0x112233u) << "absent fields stay";
    // One undo entry takes it back.
    Picture::undo(false);
    EXPECT_TRUE(Of(a) == before[0]);
    EXPECT_TRUE(Of(b) == before[1]);

    // Every field, written back as read; values out of range are clamped.
    const std::string all =
        "set_shape_attr recordlist 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
        "stroke 1\nstroke_color red 1 green 2 blue 3\nstroke_width 80\nstroke_opacity 1.000\ncap 7\njoin 1\n"
        "miter_limit  7.5\nfill 0\nfill_color red 255 green 0 blue 300\nfill_opacity 0.500\neven_odd_fill 1\n"
        "flatness  2.5\nshape_name \"Leaf\"\nend_shape_attributes\n";
    // Width 80 is cut to 50, cap 7 to 2 and blue 300 to 255. Writing the result once more must
    // change nothing, which shows that clamped values are themselves valid input.
    const std::string written = WriteBack(all);
    EXPECT_NE(written.find("stroke_width 50.0\n"), std::string::npos) << written;
    EXPECT_NE(written.find("cap 2\n"), std::string::npos) << written;
    EXPECT_NE(written.find("fill_color red 255 green 0 blue 255\n"), std::string::npos) << written;
    EXPECT_NE(written.find("shape_name \"Leaf\"\n"), std::string::npos) << written;
    EXPECT_EQ(WriteBack(written), written);
    ASSERT_TRUE(Play(all));
    EXPECT_EQ(uint16_t(c->stroke_opacity), 0xFFFF) << "1.0 is the opaque 16-bit value";
    // 0.5 of 65536 is 0x8000. 1.0 would be 65536 and does not fit 16 bits, so it is held as 65535.
    EXPECT_EQ(uint16_t(b->fill_opacity), 0x8000);
    EXPECT_EQ(c->cap_join, 0x12);
    EXPECT_EQ(std::string(a->name.GetUTF8()), "Leaf");
    // Flatness 2.5 lies on the half and rounds up to 3.
    EXPECT_EQ(a->shape_short, 3);
    EXPECT_EQ(c->flags & (Picture::kCruiserHasFill | Picture::kCruiserHasStroke | Shapes::kShapePathEvenOdd), 0xCu);
}

TEST_F(ShapeAttributesTest, BrokenAttributeLinesAndTokensAreRefused) {
    const char* const lines[] = {
        "set_shape_attr recordlist 1 0 0 0 0 0 0 0 0 0 0 0\nstroke 1\nend_shape_attributes\n",     // 12 flags
        "set_shape_attr recordlist 1 0 0 0 0 0 0 0 0 0 0 0 0\nend_shape_attributes\n",           // line missing
        "set_shape_attr recordlist 1 0 0 0 0 0 0 0 0 0 0 0 0\nstroke 1 2\nend_shape_attributes\n", // trailing
        "set_shape_attr recordlist 0 0 0 0 0 0 0 0 0 0 0 0 0\n",                                  // no end line
        "set_def_shape_attr stroke 1 s_color red 0 green 0 blue 0\nend_def_shape_attr\n",
    };
    for (const char* line : lines) {
        // Starts as true so that a reader which refuses a line without clearing the result is
        // caught.
        bool ok = true;
        (void)orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
    // Tokens with a flag out of range, a value out of range or a length that
    // does not match their fields play nothing.
    struct Token {
        const char* what;
        std::vector<int16_t> shorts; // after the header
        uint32_t length;
    };
    // Each token breaks one rule. A complete one has 8 + 26 + 2 = 36 bytes here, so the first two
    // are wrong in a value alone. The third claims 40 bytes but needs 36. The last flags a width,
    // which takes 4 bytes and needs 38, but has room for 2.
    const Token tokens[] = {
        {"flag 2", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 36},
        {"cap 3", {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3}, 36},
        {"length too long", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 40},
        {"length too short", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 36},
    };
    for (const Token& t : tokens) {
        SCOPED_TRACE(t.what);
        session_channel* out = token_start(1, 2);
        const token_header header{uint16_t(Shapes::kShapeAttrLineToken), 0, t.length};
        token_put_inner(out, reinterpret_cast<const char*>(&header), 8, 6);
        for (int16_t v : t.shorts) token_put_inner(out, reinterpret_cast<const char*>(&v), 2, 1);
        // Fills up to the claimed length with zeros, so that reading the token does not run out of
        // bytes. Of these tokens the one of 40 bytes needs it, with two more shorts.
        while (int(get_session_offset(out)) < int(t.length)) {
            const int16_t pad = 0;
            token_put_inner(out, reinterpret_cast<const char*>(&pad), 2, 1);
        }
        token_end(out);
        // The bytes are copied before the channel that owns the buffer is disposed of; the second
        // channel then reads the copy.
        const std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(*out->buffer),
                                               reinterpret_cast<unsigned char*>(*out->buffer) + out->capacity);
        session_dispose(out);
        session_channel* in = session_init(1, bytes.data(), bytes.size());
        token_header read{};
        ASSERT_EQ(session_get_header(in, &read), 0);
        const uint8_t cap_join = c->cap_join;
        // The replay has to return false and leave the shapes alone. The cap and join of c are
        // watched because a cap of 3, if let through, would show there.
        EXPECT_FALSE(Shapes::proc_set_shape_attributes(kRequestReplay, in, &read, nullptr, false));
        EXPECT_EQ(c->cap_join, cap_join);
        session_dispose(in);
    }
}

TEST_F(ShapeAttributesTest, SetDefShapeAttrSetsTheDefaultsAndWritesItsFiveLines) {
    orvella_test::ScratchFolder folder;
    FolderWorkspace workspace(folder.path());
    orvella_test::ScopedSlot<Zantiq::Orvella::Prefs::WorkspaceContentSlot> scoped(&workspace);
    host.tool = 13;
    const std::string text =
        "set_def_shape_attr stroke 1 s_color red 0 green 128 blue 255\n"
        "set_def_shape_attr2 s_width  2.5 s_opacity 1.000 cap 1 join 2 m_limit 10.0 fill 0\n"
        "set_def_shape_attr3 f_color red 10 green 20 blue 30\n"
        "set_def_shape_attr4 f_opacity 0.250 eo_fill 1 flatness   3\n"
        "end_def_shape_attr\n";
    // This text is already in the writer's own form, down to the padding of the numbers, so it
    // must come back unchanged.
    EXPECT_EQ(WriteBack(text), text);
    std::string recorded;
    ASSERT_TRUE(Play(text, &recorded));
    // The stroke's opacity as the defaults hold it (65535 of 65536), written
    // so that it reads back.
    std::string held = text;
    // 65535 / 65536 is 0.99998 when rounded to five places. With three decimals it would read
    // 1.000 and stand for 65536 instead.
    held.replace(held.find("s_opacity 1.000"), 15, "s_opacity 0.99998");
    EXPECT_EQ(recorded, held);
    // The fixture's shape d is hidden here by the default shape.
    const Picture::shape& d = Shapes::default_shape();
    // Colours are packed with red highest and blue lowest: 0, 128, 255 gives 0x0080FF, and 10, 20,
    // 30 gives 0x0A141E. Opacity 0.25 is 0x4000, and cap 1 with join 2 gives 0x21.
    EXPECT_EQ(d.stroke_color, 0x0080FFu);
    EXPECT_EQ(d.fill_color, 0x0A141Eu);
    EXPECT_EQ(d.stroke_width, 5 * kOne / 2);
    EXPECT_EQ(uint16_t(d.stroke_opacity), 0xFFFF);
    EXPECT_EQ(uint16_t(d.fill_opacity), 0x4000);
    EXPECT_EQ(d.cap_join, 0x21);
    EXPECT_EQ(d.shape_short, 3);
    EXPECT_EQ(d.flags & (Picture::kCruiserHasFill | Picture::kCruiserHasStroke | Shapes::kShapePathEvenOdd), 0xCu);
    EXPECT_EQ(c->stroke_color, 0x445566u) << "no shape changes";
}

// ---- the dialog

TEST_F(ShapeAttributesTest, DialogInSelectionModeEditsLiveAndOkRecordsOnlyTheChanges) {
    // Collects the script text that the dialog records when it closes with OK.
    orvella_test::RecordingChannel channel;
    ASSERT_TRUE(ShapeAttributesDialog::Show(false));
    EXPECT_EQ(host.shown, L"Shape Attributes");
    ShapeAttributesDialog* dialog = ShapeAttributesDialog::Current();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(ShapeAttributesDialog::Show(false)) << "one at a time";
    // The selection disagrees on the width: the dialog starts from 0.
    EXPECT_EQ(orvella_test::registered_source<float>("shape-stroke-width")->getValue(), 0.0f);
    // The selected shapes agree on these two, so the dialog shows their real values: cap 1 from
    // the low half of 0x21, and fill type 0 because the even-odd bit is off.
    EXPECT_EQ(orvella_test::registered_source<short>("shape-endcap")->getValue(), 1);
    EXPECT_EQ(orvella_test::registered_source<short>("shape-fill-type")->getValue(), 0);
    // Setting the source changes the selected shapes at once, before OK. b, which began at 3.0, is
    // brought to the same width as the others.
    orvella_test::registered_source<float>("shape-stroke-width")->setValue(4.0f, nullptr);
    for (Picture::shape* s : {a, b, c}) EXPECT_EQ(s->stroke_width, 4 * kOne);
    EXPECT_EQ(d->stroke_width, 2 * kOne);
    host.close(1);
    EXPECT_EQ(ShapeAttributesDialog::Current(), nullptr);
    EXPECT_TRUE(doc->changes);
    const std::string text = channel.text();
    // The dialog holds values for all attributes, but the recorded line flags the width alone, so
    // playing it on other shapes leaves the rest of their attributes as they are.
    EXPECT_NE(text.find("set_shape_attr recordlist 0 0 1 0 0 0 0 0 0 0 0 0 0\nstroke_width  4.0\n"),
              std::string::npos)
        << text;
}

TEST_F(ShapeAttributesTest, DialogCancelRestoresEveryShapeAndDefaultsModeTouchesNoShape) {
    const std::vector<Attrs> before = {Of(a), Of(b), Of(c), Of(d)};
    ASSERT_TRUE(ShapeAttributesDialog::Show(false));
    orvella_test::registered_source<float>("shape-fill-opacity")->setValue(1.0f, nullptr);
    // This source carries the join, which goes to the high four bits while the low four keep the
    // cap: 0x01 | 0x20 is 0x21.
    orvella_test::registered_source<short>("shape-miter")->setValue(2, nullptr);
    orvella_test::registered_source<bool>("shape-stroke")->setValue(true, nullptr);
    orvella_test::registered_source<unsigned int>("shape-fill-color")->setValue(0x00FF00u, nullptr);
    EXPECT_EQ(uint16_t(a->fill_opacity), 0xFFFF) << "1.0 is 65535, not 65536";
    EXPECT_EQ(b->cap_join, (0x21 & 0x0F) | 0x20);
    EXPECT_EQ(c->fill_color, 0x00FF00u);
    // Cancel must take back four separate live edits together, and restore each shape to its own
    // values: b returns to a width of 3.0, the others to 2.0.
    host.close(0);
    EXPECT_TRUE(Of(a) == before[0]);
    EXPECT_TRUE(Of(b) == before[1]);
    EXPECT_TRUE(Of(c) == before[2]);
    EXPECT_TRUE(Of(d) == before[3]);

    // Defaults mode with the pen tool: the pen switches of a new record.
    orvella_test::ScratchFolder folder;
    FolderWorkspace workspace(folder.path());
    orvella_test::ScopedSlot<Zantiq::Orvella::Prefs::WorkspaceContentSlot> scoped(&workspace);
    host.tool = 11;
    ASSERT_TRUE(ShapeAttributesDialog::Show(true));
    EXPECT_FALSE(orvella_test::registered_source<bool>("shape-fill")->getValue());
    EXPECT_TRUE(orvella_test::registered_source<bool>("shape-stroke")->getValue());
    orvella_test::registered_source<float>("shape-stroke-width")->setValue(8.0f, nullptr);
    EXPECT_EQ(c->stroke_width, before[2].width) << "defaults mode draws nothing";
    host.close(0);
    // 3.0 is the width that init_shape_defaults gave the default shape in SetUp. The edit to 8.0
    // is held by the dialog until OK, so Cancel has nothing to restore.
    EXPECT_EQ(Shapes::default_shape().stroke_width, 3 * kOne) << "Cancel keeps the defaults";
    ASSERT_TRUE(ShapeAttributesDialog::Show(true));
    orvella_test::RecordingChannel channel;
    orvella_test::registered_source<float>("shape-stroke-width")->setValue(8.0f, nullptr);
    host.close(1);
    EXPECT_EQ(Shapes::default_shape().stroke_width, 8 * kOne);
    EXPECT_TRUE(Of(c) == before[2]);
    EXPECT_NE(channel.text().find("set_def_shape_attr2 s_width  8.0"), std::string::npos) << channel.text();

    // No window: the dialog does not open and leaves no undo entry.
    host.window = false;
    Picture::undo_stack_entry* newest = newest_undo_entry(doc);
    EXPECT_FALSE(ShapeAttributesDialog::Show(false));
    EXPECT_EQ(newest_undo_entry(doc), newest);
    EXPECT_EQ(ShapeAttributesDialog::Current(), nullptr);
}

} // namespace shape_attributes_cases

namespace shape_attributes_cases {

const char* const kAllAttributes =
    "set_shape_attr recordlist 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
    "stroke 1\nstroke_color red 1 green 2 blue 3\nstroke_width 80\nstroke_opacity 1.000\ncap 7\njoin 1\n"
    "miter_limit  7.5\nfill 0\nfill_color red 255 green 0 blue 300\nfill_opacity 0.500\neven_odd_fill 1\n"
    "flatness  2.5\nshape_name \"Leaf\"\nend_shape_attributes\n";
// Its token has 42 bytes: header 0 to 7, flags 8 to 33, width 34 to 37, the name's length at 38
// and its three letters from 39. The damaged tokens below rely on these offsets, so a change to
// this text moves them.
const char* const kWidthAndName =
    "set_shape_attr recordlist 0 0 1 0 0 0 0 0 0 0 0 0 1\nstroke_width  4.0\nshape_name \"Odd\"\nend_shape_attributes\n";
// The shortest valid token: header and flags alone, 34 bytes, which the reader must accept
// although it changes nothing.
const char* const kNoAttributes = "set_shape_attr recordlist 0 0 0 0 0 0 0 0 0 0 0 0 0\nend_shape_attributes\n";
// This form has no flags, since every field is present. Its token is therefore a fixed 46 bytes,
// with the cap at 22 and the join at 24.
const char* const kDefaults =
    "set_def_shape_attr stroke 1 s_color red 0 green 128 blue 255\n"
    "set_def_shape_attr2 s_width  2.5 s_opacity 1.000 cap 1 join 2 m_limit 10.0 fill 0\n"
    "set_def_shape_attr3 f_color red 10 green 20 blue 30\n"
    "set_def_shape_attr4 f_opacity 0.250 eo_fill 1 flatness   3\n"
    "end_def_shape_attr\n";

// Each attribute line's token bytes, what the script list shows of them and
// the text written back; refused lines; damaged tokens neither written nor
// played, and what the list shows of them.
TEST_F(ShapeAttributesTest, AttributeTokensHoldTheFlagsThenThePresentValues) {
    struct Case {
        std::string line;
        // Holds whether the line is read, its token bytes in hex, and the list's entries. An entry
        // begins with a kind, the byte offset and the size, followed by ranges: 4@48+2 0..2 is a
        // cap at byte 48, two bytes long, from 0 to 2.
        orvella_test::LineForms forms;
        // Empty means that the line comes back exactly as it was given.
        std::string written;
    };
    // Numbers in the bytes are big-endian: width 80 is clamped to 50 and stored as 00320000, and
    // the list's limit 3276800 is the same 50 * 65536. A flag of 5 is stored as 1 and cap -1 as 0.
    // A name takes its length byte, its letters and a zero if needed to reach an even size: Leaf
    // takes 6 bytes, Odd takes 4.
    const Case cases[] = {
        {kAllAttributes,
         {true, "00D600000000004E000100010001000100010001000100010001000100010001000100010001020300320000000100000002000100078000000000FF00FF00008000000100028000044C65616600",
          "2@34+2 0..0 0..0 0..0 ;14@36+4 359..0 0..0 0..0 ;5@40+4 0..0 0..3276800 0..0 ;5@44+4 0..0 0..65536 0..0 ;4@48+2 0..2 0..0 0..0 ;4@50+2 0..2 0..0 0..0 ;5@52+4 0..0 0..3276800 0..0 ;2@56+2 0..0 0..0 0..0 ;14@58+4 366..0 0..0 0..0 ;5@62+4 0..0 0..65536 0..0 ;2@66+2 0..0 0..0 0..0 ;5@68+4 0..0 65536..6553600 0..0 ;15@72+2 0..0 0..0 0..0 ;\n"},
         "set_shape_attr recordlist 1 1 1 1 1 1 1 1 1 1 1 1 1\nstroke 1\nstroke_color red 1 green 2 blue 3\nstroke_width 50.0\nstroke_opacity 1.000\ncap 2\njoin 1\nmiter_limit  7.5\nfill 0\nfill_color red 255 green 0 blue 255\nfill_opacity 0.500\neven_odd_fill 1\nflatness  2.5\nshape_name \"Leaf\"\nend_shape_attributes\n"},
        {kWidthAndName,
         {true, "00D600000000002A000000000001000000000000000000000000000000000000000100040000034F6464", "5@34+4 0..0 0..3276800 0..0 ;15@38+2 0..0 0..0 0..0 ;\n"},
         ""},
        {kNoAttributes, {true, "00D60000000000220000000000000000000000000000000000000000000000000000", "\n"}, ""},
        {"set_shape_attr recordlist 0 0 0 0 5 0 0 0 0 0 0 0 0\ncap -1\nend_shape_attributes\n",
         {true, "00D600000000002400000000000000000001000000000000000000000000000000000000", "4@34+2 0..2 0..0 0..0 ;\n"},
         "set_shape_attr recordlist 0 0 0 0 1 0 0 0 0 0 0 0 0\ncap 0\nend_shape_attributes\n"},
        {kDefaults, {true, "00E300000000002E0001000080FF000280000001000000010002000A00000000000A141E00004000000100030000", "2@8+2 0..0 0..0 0..0 ;14@10+4 359..0 0..0 0..0 ;5@14+4 0..0 0..3276800 0..0 ;5@18+4 0..0 0..65536 0..0 ;4@22+2 0..2 0..0 0..0 ;4@24+2 0..2 0..0 0..0 ;5@26+4 0..0 0..3276800 0..0 ;2@30+2 0..0 0..0 0..0 ;14@32+4 366..0 0..0 0..0 ;5@36+4 0..0 0..65536 0..0 ;2@40+2 0..0 0..0 0..0 ;5@42+4 0..0 65536..6553600 0..0 ;\n"}, ""},
        {"set_def_shape_attr stroke 4 s_color red 0 green 128 blue 999\n"
         "set_def_shape_attr2 s_width 99 s_opacity 2 cap 9 join -2 m_limit 0 fill 1\n"
         "set_def_shape_attr3 f_color red 10 green 20 blue 30\n"
         "set_def_shape_attr4 f_opacity 0 eo_fill 0 flatness 0.2\n"
         "end_def_shape_attr\n",
         {true, "00E300000000002E0001000080FF003200000001000000020000000000000001000A141E00000000000000003333", "2@8+2 0..0 0..0 0..0 ;14@10+4 359..0 0..0 0..0 ;5@14+4 0..0 0..3276800 0..0 ;5@18+4 0..0 0..65536 0..0 ;4@22+2 0..2 0..0 0..0 ;4@24+2 0..2 0..0 0..0 ;5@26+4 0..0 0..3276800 0..0 ;2@30+2 0..0 0..0 0..0 ;14@32+4 366..0 0..0 0..0 ;5@36+4 0..0 0..65536 0..0 ;2@40+2 0..0 0..0 0..0 ;5@42+4 0..0 65536..6553600 0..0 ;\n"},
         "set_def_shape_attr stroke 1 s_color red 0 green 128 blue 255\n"
         "set_def_shape_attr2 s_width 50.0 s_opacity 1.000 cap 2 join 0 m_limit  0.0 fill 1\n"
         "set_def_shape_attr3 f_color red 10 green 20 blue 30\n"
         "set_def_shape_attr4 f_opacity 0.000 eo_fill 0 flatness 0.2\n"
         "end_def_shape_attr\n"},
        {"set_shape_attr recordlist 1 1 0 0 0 0 0 0 0 0 0 0 0\nstroke_color red 1 green 2 blue 3\nstroke 1\n"
         "end_shape_attributes\n",
         {false, "", ""},
         ""},
        {"set_shape_attr recordlist 0 0 0 0 0 0 0 0 0 0 0 0 0\nend_shape_attributes now\n", {false, "", ""}, ""},
        {"set_shape_attr recordlist 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nend_shape_attributes\n", {false, "", ""}, ""},
        {"set_shape_attr 0 0 0 0 0 0 0 0 0 0 0 0 0\nend_shape_attributes\n", {false, "", ""}, ""},
        {"set_shape_attr recordlist 0 0 0 0 0 0 0 0 0 0 0 0 1\nshape_name Leaf\nend_shape_attributes\n",
         {false, "", ""},
         ""},
        {"set_def_shape_attr stroke 1 s_color red 0 green 128 blue 255\n"
         "set_def_shape_attr2 s_width  2.5 s_opacity 1.000 cap 1 join 2 m_limit 10.0 fill 0\n"
         "set_def_shape_attr4 f_opacity 0.250 eo_fill 1 flatness   3\n"
         "end_def_shape_attr\n",
         {false, "", ""},
         ""},
        {"set_def_shape_attr stroke 1 s_color red 0 green 128 blue 255\n"
         "set_def_shape_attr2 s_width  2.5 s_opacity 1.000 cap 1 join 2 m_limit 10.0 fill 0\n"
         "set_def_shape_attr3 f_color red 10 green 20 blue 30\n"
         "set_def_shape_attr4 f_opacity 0.250 eo_fill 1 flatness   3\n"
         "end_def_shape_attr x\n",
         {false, "", ""},
         ""},
        {"set_def_shape_attr stroke 1 s_color red 0 green 128 blue 255\n"
         "set_def_shape_attr2 s_width  2.5 s_opacity 1.000 cap 1 join 2 m_limit 10.0\n"
         "set_def_shape_attr3 f_color red 10 green 20 blue 30\n"
         "set_def_shape_attr4 f_opacity 0.250 eo_fill 1 flatness   3\n"
         "end_def_shape_attr\n",
         {false, "", ""},
         ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvella_test::session_line_forms(c.line), c.forms) << c.line;
        // A refused line has no token to write, so the text is compared for accepted lines alone.
        if (c.forms.read) EXPECT_EQ(orvella_test::session_rewritten(c.line), c.written.empty() ? c.line : c.written);
    }
    // Tokens made from good ones: each edit at a byte, or bytes added or cut.
    struct Damaged {
        const char* line;
        size_t at;
        std::vector<unsigned char> bytes; // put at `at`
        int grow;                         // bytes added (cut when negative), the header's length with them
        std::string outcome;              // written text, the writer's result, the list
    };
    // Flags are 2-byte numbers from byte 8 on, so byte 9 is the low half of the first and byte 13
    // that of the third. Setting byte 9 to 1 promises a stroke value at 34, where the token
    // already ends. 0x7F at byte 34 makes the width 32516. A quote inside a name is not refused
    // but written as a space.
    const Damaged damaged[] = {
        {kNoAttributes, 9, {2}, 0, "/3/\n"},            // a flag of 2
        {kNoAttributes, 9, {1}, 0, "/3/2@34+2 0..0 0..0 0..0 ;refused\n"},            // a flag with no value after it
        {kNoAttributes, 0, {}, 2, "/3/\n"},             // two bytes more than the flags
        {kWidthAndName, 13, {0}, 0, "/3/15@34+2 0..0 0..0 0..0 ;\n"},           // the width's flag off: its value left over
        {kWidthAndName, 34, {0x7F}, 0, "/3/5@34+4 0..0 0..3276800 0..0 ;refused\n"},        // a width beyond 50
        {kWidthAndName, 39, {'"'}, 0,
         "set_shape_attr recordlist 0 0 1 0 0 0 0 0 0 0 0 0 1\nstroke_width  4.0\nshape_name \" dd\"\nend_shape_attributes\n/0/5@34+4 0..0 0..3276800 0..0 ;15@38+2 0..0 0..0 0..0 ;\n"},         // a quote in the name
        {kWidthAndName, 38, {5}, 0, "/3/5@34+4 0..0 0..3276800 0..0 ;15@38+2 0..0 0..0 0..0 ;refused\n"},           // a name longer than its token
        {kDefaults, 0, {}, 2, "/3/refused\n"},
        {kDefaults, 0, {}, -2, "/3/refused\n"},
        {kDefaults, 22, {0, 3}, 0, "/3/2@8+2 0..0 0..0 0..0 ;14@10+4 359..0 0..0 0..0 ;5@14+4 0..0 0..3276800 0..0 ;5@18+4 0..0 0..65536 0..0 ;4@22+2 0..2 0..0 0..0 ;refused\n"},            // cap 3
    };
    for (const Damaged& d : damaged) {
        std::vector<unsigned char> bytes = orvella_test::session_from_text(d.line);
        // The edit overwrites bytes in place and must fit inside the original token, because it is
        // done before the size changes. Growing then adds zeros at the end, and a negative grow
        // cuts from the end.
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + long(d.at));
        if (d.grow > 0) bytes.insert(bytes.end(), size_t(d.grow), 0);
        if (d.grow < 0) bytes.resize(bytes.size() - size_t(-d.grow));
        const uint32_t length = uint32_t(bytes.size());
        // Writes the final size into header bytes 4 to 7, highest byte first: 36 becomes 00 00 00
        // 24 in hex. The header then agrees with the real size, so a refusal comes from the damage
        // itself and not from a length that no longer fits.
        for (int i = 0; i < 4; ++i) bytes[size_t(4 + i)] = uint8_t(length >> (24 - 8 * i));
        EXPECT_EQ(orvella_test::session_outcome(bytes), d.outcome) << orvella_test::session_hex(bytes);
    }
}

} // namespace shape_attributes_cases
