// Composite method keys and their text forms, and the layer lists that follow
// the current layer and change it with undo.
#include "layerops_fixture.h"

#include <functional>

#include "brush/engine/active_brush.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "layerops/brush_text_merge_modes.h"
#include "layerops/merge_modes.h"
#include "picture/undo.h"
#include "platform/prefvalues/qzv_pref.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/current_brush.h"
#include "support/session_text.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace layerops_test {
namespace {

using Umbral::DepthCombine;
using Umbral::MergeModes::LayerCombine;

// The two directions are not exact inverses: several keys share one text, and text that is not
// recognised comes back as key 0.
TEST(MergeModeTexts, KeysAndTextFormsConvertBothWays) {
    // Keys outside 0 to 25, such as 26 and -1, fall back to the same text as key 0, and so do 7
    // and 20 inside the range.
    const std::pair<int, const wchar_t*> methods[] = {
        {8, L"alg_normal"}, {7, L"alg_opacity"}, {26, L"alg_opacity"}, {-1, L"alg_opacity"},
        {25, L"alg_gelcover"}, {0, L"alg_opacity"}, {20, L"alg_opacity"}, {11, L"alg_multiply"}};
    for (const auto& [key, text] : methods)
        EXPECT_EQ(QzvPref::ToString<LayerCombine>(LayerCombine(key)), text) << key;
    EXPECT_EQ(QzvPref::FromString<LayerCombine>(L"alg_gelcover"), 25);
    EXPECT_EQ(QzvPref::FromString<LayerCombine>(L"ALG_NORMAL"), 0); // case matters
    EXPECT_EQ(QzvPref::FromString<LayerCombine>(L""), 0);
    // Depth methods have names and keys of their own, separate from those of the layer methods.
    EXPECT_EQ(QzvPref::FromString<DepthCombine>(L"dalg_replace"), 3);
    EXPECT_EQ(QzvPref::ToString<DepthCombine>(DepthCombine(4)), L"dalg_ignore");
    // Four keys do not survive the round trip. Key 7, for example, becomes "alg_opacity", which
    // reads back as 0; the other keys return unchanged.
    for (int key = 0; key <= 25; ++key) {
        const int back = QzvPref::FromString<LayerCombine>(QzvPref::ToString<LayerCombine>(LayerCombine(key)));
        EXPECT_EQ(back, key == 7 || key == 10 || key == 16 || key == 20 ? 0 : key) << key;
    }
}

class MergeModeListsTest : public LayerOpsTest {
protected:
    // The base fixture is set up first and torn down last, so the lists live entirely within its
    // lifetime.
    void SetUp() override {
        LayerOpsTest::SetUp();
        lists = std::make_unique<Ops::MergeModeLists>();
        // The method keys have gaps, so a row index is not a key: rows 0, 1, 2 and 3 stand for 0,
        // 8, 11 and 12. In the depth list below, row and key are equal.
        for (int key : {0, 8, 11, 12})
            lists->methods().addBack(LayerCombine(key), Ops::merge_mode_text(key));
        for (int key = 0; key < 4; ++key) lists->depths().addBack(DepthCombine(key), Ops::depth_mode_text(key));
    }
    void TearDown() override {
        lists.reset();
        LayerOpsTest::TearDown();
    }
    std::unique_ptr<Ops::MergeModeLists> lists;
};

// Data flows both ways between list and layer: follow() brings the layer's methods into the lists,
// and a pick writes the row's key into the current layer with an undo entry.
TEST_F(MergeModeListsTest, ThePickedMethodChangesTheCurrentLayerWithUndoAndTheListsFollowIt) {
    Picture::canvas* c = Shown(16, 16);
    Picture::layer* l = Layer(c);
    l->composite_method = 11;
    c->set_selected_cruiser(l);
    lists->follow(c);
    // Key 11 sits in the third row, hence index 2.
    EXPECT_EQ(lists->methods().getSelectedIndex(), 2u);
    EXPECT_EQ(lists->depths().getSelectedIndex(), 0u);

    lists->methods().setSelectedIndex(3); // the user picks "alg_screen"
    EXPECT_EQ(l->composite_method, 12);
    lists->depths().setSelectedIndex(2);
    EXPECT_EQ(l->depth_method, 2);
    // Each pick has its own undo entry, so the depth method goes back first and the composite
    // method second.
    Picture::undo(false);
    EXPECT_EQ(l->depth_method, 0);
    Picture::undo(false);
    EXPECT_EQ(l->composite_method, 11);

    // Following a layer changes nothing; without a current layer nothing is selected.
    Picture::layer* other = Layer(c);
    other->composite_method = 8;
    c->set_selected_cruiser(other);
    lists->follow(c);
    // Key 8 is row 1. Moving the list to it must not count as a pick, or a layer would be changed
    // merely by being followed.
    EXPECT_EQ(lists->methods().getSelectedIndex(), 1u);
    EXPECT_EQ(l->composite_method, 11);
    c->set_selected_cruiser(nullptr);
    lists->follow(c);
    EXPECT_EQ(lists->methods().getSelectedIndex(), Zantiq::Orvella::DataBinding::NoSelection);
    // This pick would mean key 0. With no current layer it must reach neither the layer followed
    // last nor any undo entry.
    lists->methods().setSelectedIndex(0); // no layer: nothing to change
    EXPECT_EQ(other->composite_method, 8);
}

} // namespace
} // namespace layerops_test

namespace layerops_test {
namespace {

// The text area's side as a test sees it.
struct TextSide : Ops::ITextCompositing {
    int current_method() override { return method; }
    // Keeps both the key and the row index it is given, so a test can check that the two arrive
    // together.
    void set_text_composite_method(int m, unsigned long index) override {
        method = m;
        shownIndex = index;
    }
    int method = 8;
    // Starts at a value that is no row of the four-row list, so a later 0 can only come from a
    // call.
    unsigned long shownIndex = 99;
};

// One object serves two lists with separate sources: the brush list reads and changes the chosen
// brush, the text list goes through the installed text side.
TEST_F(MergeModeListsTest, TheBrushAndTextListsFollowTheirValuesAndAPickChangesThem) {
    TextSide text;
    orvella_test::ScopedSlot<Ops::TextCompositing> installed(&text);
    // The active brush is shared by the whole program, so its mode is saved here and put back at
    // the end.
    const int16_t brushBefore = active_brush().bdef.merge_mode;
    active_brush().bdef.merge_mode = 11;
    Ops::BrushAndTextMergeModes other(Zantiq::Orvella::Brush::ChosenBrush::get());
    for (int key : {0, 8, 11, 12}) {
        other.brush().addBack(LayerCombine(key), Ops::merge_mode_text(key));
        other.text().addBack(LayerCombine(key), Ops::merge_mode_text(key));
    }
    other.update();
    EXPECT_EQ(other.brush().getSelectedIndex(), 2u);
    EXPECT_EQ(other.text().getSelectedIndex(), 1u);
    // The script tables have to be up before the pick, because changing the brush also writes a
    // script line that the channel records.
    reset_session_channels();
    ASSERT_TRUE(initialize_scripts());
    {
        orvella_test::RecordingChannel channel;
        other.brush().setSelectedIndex(3);
        EXPECT_EQ(active_brush().bdef.merge_mode, 12);
        // The recorded line carries the key 12, not the row index 3.
        EXPECT_EQ(channel.text(), "merge_mode 12\n");
    }
    kill_all_sessions();
    terminate_script_tables();
    other.text().setSelectedIndex(0);
    EXPECT_EQ(text.method, 0);
    EXPECT_EQ(text.shownIndex, 0u);
    active_brush().bdef.merge_mode = brushBefore;
}

// A brush of the test's own, handed to the list in place of the program's.
struct OwnBrush : Zantiq::Orvella::Brush::IChosenBrush {
    const Zantiq::Orvella::Brush::ActiveBrush& brush() override { return held; }
    // An empty edit is skipped, since calling an empty std::function throws. Requests to bind are
    // only counted.
    void change(const std::function<void(Zantiq::Orvella::Brush::ActiveBrush&)>& edit, bool bind) override {
        if (edit) edit(held);
        binds += bind ? 1 : 0;
    }
    Zantiq::Orvella::Brush::ActiveBrush held;
    int binds = 0;
};

TEST_F(MergeModeListsTest, TheBrushListShowsAndChangesTheBrushItIsHanded) {
    TextSide text;
    orvella_test::ScopedSlot<Ops::TextCompositing> installed(&text);
    const int16_t programBefore = active_brush().bdef.merge_mode;
    // The program's brush gets another mode than the handed one, so the row tells which was read:
    // 12 would show row 3, while 11 shows row 2.
    active_brush().bdef.merge_mode = 12;
    OwnBrush own;
    // The stored value is 0x030B, or 779; only its low byte, 11, may be looked up in the list.
    own.held.bdef.merge_mode = int16_t(0x0300 | 11); // the high byte is not the mode
    Ops::BrushAndTextMergeModes other(own);
    for (int key : {0, 8, 11, 12}) other.brush().addBack(LayerCombine(key), Ops::merge_mode_text(key));
    other.update();
    EXPECT_EQ(other.brush().getSelectedIndex(), 2u) << "the handed brush's mode, not the program's";
    reset_session_channels();
    ASSERT_TRUE(initialize_scripts());
    {
        orvella_test::RecordingChannel channel;
        other.brush().setSelectedIndex(1);
        EXPECT_EQ(channel.text(), "merge_mode 8\n");
    }
    kill_all_sessions();
    terminate_script_tables();
    // The pick replaces the whole value: the 0x0300 is gone and exactly 8 is left.
    EXPECT_EQ(own.held.bdef.merge_mode, 8);
    EXPECT_EQ(own.binds, 0) << "a merge mode asks for no new methods";
    EXPECT_EQ(active_brush().bdef.merge_mode, 12) << "the program's brush is left alone";
    // Restores the shared brush for whatever test runs next.
    active_brush().bdef.merge_mode = programBefore;
}

} // namespace
} // namespace layerops_test
