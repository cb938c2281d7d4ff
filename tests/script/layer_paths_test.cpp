// Selecting layers by recorded layer paths, over a fake layer list.
#include "script_fixture.h"

#include "script/layer_paths.h"

#include <map>

namespace script_test {
namespace {

using Zantiq::Orvella::Script::IScriptLayers;
using Zantiq::Orvella::Script::layer_position_index;
using Zantiq::Orvella::Script::ScriptLayersSlot;

// Layers named by letters; a group holds its children first to last.
struct FakeLayer {
    std::string name;
    std::vector<FakeLayer*> children; // non-empty (or group set) for a group
    // IsGroup reads this flag alone, so having children does not by itself make a fake layer a
    // group.
    bool group = false;
};

// Stands in for the document's layers and logs what is done to them: Select and OpenGroup append
// the layer's one-letter name, so the strings show order as well as membership, while MakeCurrent
// overwrites, leaving the last name given.
class FakeLayers : public IScriptLayers {
public:
    bool HasCurrentLayer() override { return !current.empty(); }
    void InvalidateSelection() override { ++invalidations; }
    // The opened log and the counters are left alone here, so a test must clear them or compare
    // against an earlier value.
    void DeselectAll() override {
        selected.clear();
        current.clear();
    }
    int Count(layer g) override { return int(list(g).size()); }
    // The checked at() throws for an index outside the list, including a -1 that becomes huge as
    // size_t, so a missing position that is not caught first fails the test.
    layer At(layer g, int i) override { return list(g).at(size_t(i)); }
    bool IsGroup(layer l) override { return as(l)->group; }
    void OpenGroup(layer l) override { opened += as(l)->name; }
    bool HasCurrentFloating() override { return !current.empty(); }
    void MakeCurrent(layer l) override { current = as(l)->name; }
    void Select(layer l) override { selected += as(l)->name; }
    void ResetMasksAndFloaters() override { ++resets; }

    // Layer handles are const pointers; casting the const away is valid because the layers behind
    // them are non-const members of the fixture.
    static FakeLayer* as(layer l) { return const_cast<FakeLayer*>(static_cast<const FakeLayer*>(l)); }
    // A null handle stands for the document's own top list, any other for that group's children.
    std::vector<FakeLayer*>& list(layer g) { return g ? as(g)->children : top; }

    std::vector<FakeLayer*> top;
    std::string current, selected, opened;
    int invalidations = 0, resets = 0;
};

class LayerPaths : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Document list A (first), G (a group of X, Y, Z), C (last).
        g.group = true;
        g.children = {&x, &y, &z};
        layers.top = {&a, &g, &c};
        // The slot holds a pointer to a fixture member, so TearDown clears it before the member is
        // destroyed.
        ScriptLayersSlot::set(&layers);
    }
    void TearDown() override {
        ScriptLayersSlot::set(nullptr);
        ScriptTest::TearDown();
    }
    FakeLayer a{"A", {}}, g{"G", {}}, c{"C", {}}, x{"X", {}}, y{"Y", {}}, z{"Z", {}};
    FakeLayers layers;
};

// Positions count back from the end: index = count - position, so of 3 layers position 1 is index
// 2 and position 2 is index 1. The first layer is written 0, and a position equal to the count,
// which would also give index 0, is refused with -1, as are larger and negative ones. An empty
// list has no valid position, not even 0.
TEST(LayerPositions, LastIsOneAndFirstIsZero) {
    struct Case {
        int count;
        long position;
        int index;
    };
    const Case cases[] = {{3, 1, 2}, {3, 2, 1}, {3, 0, 0}, {3, 3, -1}, {3, 9, -1}, {1, 0, 0},
                          {1, 1, -1}, {0, 0, -1}, {5, 4, 1}, {3, -1, -1}};
    for (const auto& k : cases) EXPECT_EQ(layer_position_index(k.count, k.position), k.index) << k.count << "/" << k.position;
}

TEST_F(LayerPaths, PathsSelectWhatTheyName) {
    struct Case {
        const char* path;
        bool ok;
        const char* selected;
        const char* current;
        const char* opened;
        const char* alert; // fragment, null for none
    };
    // Commas name several layers in one list and a slash goes into a group. "/2/1,0" takes
    // position 2 of A, G, C, which is index 3 - 2 = 1, so G is opened; inside it 1 is Z and 0 is
    // X. The first layer selected stays current. Selection goes along with reading, so "/1," and
    // "/1x" fail with C already selected, and "/2/5" with G already opened. The run of nines
    // exceeds 64 bits and must still count as missing, not wrap to a real position.
    const Case cases[] = {
        {"", true, "", "", "", nullptr},
        {"/0", true, "A", "A", "", nullptr},
        {"/1,2", true, "CG", "C", "", nullptr},
        {"/2/0", true, "X", "X", "G", nullptr},
        {"/2/1,0", true, "ZX", "Z", "G", nullptr},
        {"/1,2/2", true, "CY", "C", "G", nullptr},
        {"1", false, "", "", "", nullptr},          // no leading slash
        {"/", false, "", "", "", nullptr},          // no digits
        {"/1,", false, "C", "C", "", nullptr},      // "," not followed by a digit
        {"/9", false, "", "", "", "does not exist"},
        {"/99999999999999999999", false, "", "", "", "does not exist"},
        {"/1x", false, "C", "C", "", "not well formed"},
        {"/1/0", false, "", "", "", "not a layer group"},
        {"/2/5", false, "", "", "G", "does not exist"},
        {"/2/0/0", false, "", "", "G", "not a layer group"},
        {"/2", true, "G", "G", "", nullptr}, // a group itself can be selected
    };
    // The selected and current names are not cleared between cases: each call has to drop the
    // previous selection itself, even when it refuses the path.
    for (const auto& k : cases) {
        alerts.shown.clear();
        layers.opened.clear();
        const int resets = layers.resets;
        EXPECT_EQ(set_float_path(k.path), k.ok) << k.path;
        EXPECT_EQ(layers.selected, k.selected) << k.path;
        EXPECT_EQ(layers.current, k.current) << k.path;
        EXPECT_EQ(layers.opened, k.opened) << k.path;
        // Masks and floaters are reset exactly once a call, for refused paths too.
        EXPECT_EQ(layers.resets, resets + 1) << k.path;
        if (k.alert) {
            // Fatal, because the next line reads the first alert.
            ASSERT_EQ(alerts.shown.size(), 1u) << k.path;
            EXPECT_NE(alerts.shown[0].find(k.alert), std::string::npos) << k.path << ": " << alerts.shown[0];
        } else {
            // The streamed message is evaluated only when the check fails, that is, when there is
            // an alert to index.
            EXPECT_TRUE(alerts.shown.empty()) << k.path << ": " << alerts.shown[0];
        }
    }
}

TEST_F(LayerPaths, SelectingDeselectsFirstAndRedrawsWhenALayerWasCurrent) {
    // Leaves A current, which is the condition for the redraw counted below.
    ASSERT_TRUE(set_float_path("/0"));
    const int before = layers.invalidations;
    ASSERT_TRUE(set_float_path("/1"));
    // Select appends, so "AC" would show here if A had not been deselected first.
    EXPECT_EQ(layers.selected, "C");
    EXPECT_EQ(layers.invalidations, before + 1);
}

TEST_F(LayerPaths, InsideAGroupThePathMustStartWithASlash) {
    EXPECT_FALSE(float_select_path(&g, "0"));
    EXPECT_TRUE(float_select_path(&g, "/0"));
    // Positions count within the group passed in, so "/0" is X and not the document's A. As names
    // are appended, a lone "X" also shows that the refused "0" selected nothing.
    EXPECT_EQ(layers.selected, "X");
}

TEST_F(LayerPaths, WithoutADocumentEveryPositionIsMissing) {
    ScriptLayersSlot::set(nullptr); // the default: no document
    // An empty path names no layer, so it succeeds even with no document.
    EXPECT_TRUE(set_float_path(""));
    EXPECT_FALSE(set_float_path("/0"));
    // One alert in total: it comes from "/0", so the empty path raised none.
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("does not exist"), std::string::npos);
}

} // namespace
} // namespace script_test
