// The method popups: method types classified into a category and submethod
// and back, a new category starting at its first submethod, and the pair
// taken from an installed variant.
#include "brushlib/brush_methods.h"
#include "brushlib_fixture.h"

#include "support/current_brush.h"
#include <map>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushlib_test {

// Each row goes through both directions, so the two conversions must be inverses of each other
// here: type 46 gives the pair (1, 6), and (1, 6) gives 46 again.
TEST(BrushMethods, TypesAndPairsConvertBothWays) {
    const struct {
        int16_t type, category, submethod;
    } cases[] = {
        {3, 0, 0}, {10, 0, 4}, {1, 1, 0}, {46, 1, 6}, {40, 2, 4}, {17, 3, 0}, {33, 3, 3},
        {18, 4, 4}, {30, 5, 8}, {41, 6, 0}, {42, 6, 2}, {45, 7, 1}, {100, 8, 0}, {101, 8, 1}, {104, 8, 4},
    };
    for (const auto& c : cases) {
        // No row expects -1, so a conversion that leaves its outputs untouched fails both checks.
        int16_t category = -1, submethod = -1;
        type_to_method_indexes(c.type, category, submethod);
        EXPECT_EQ(category, c.category) << c.type;
        EXPECT_EQ(submethod, c.submethod) << c.type;
        int16_t type = 0;
        ASSERT_TRUE(method_indexes_to_type(c.category, c.submethod, type)) << c.type;
        EXPECT_EQ(type, c.type);
    }
    // Type 0 counts as unknown too, so a zeroed type must not pass for the first method of
    // category 0.
    for (int16_t unknown : {0, 35, 39, 47, 99}) {
        int16_t category = -1, submethod = -1;
        type_to_method_indexes(unknown, category, submethod);
        EXPECT_EQ(category, kNoMethodCategory) << unknown;
        EXPECT_EQ(submethod, kNoMethodSubmethod) << unknown;
    }
    // The same variable goes through three refused conversions and must still hold 35 at the end:
    // a refusal leaves the caller's type alone.
    int16_t type = 35;
    EXPECT_FALSE(method_indexes_to_type(kNoMethodCategory, kNoMethodSubmethod, type));
    // Category 3 ends at submethod 3, which is type 33 above, so index 4 is the first one past its
    // end.
    EXPECT_FALSE(method_indexes_to_type(3, 4, type)) << "past the drip table";
    EXPECT_FALSE(method_indexes_to_type(-1, 0, type));
    EXPECT_EQ(type, 35);
}

class BrushMethodPopups : public BrushLibraryTest {};

TEST_F(BrushMethodPopups, ANewCategoryStartsAtItsFirstSubmethod) {
    // Type 46 sits at submethod 6, an index category 3 does not have. Carrying it over to the new
    // category would therefore find no type, which makes the reset to 0 visible.
    active_brush().bdef.pen_type = 46;
    inval_method_popup();
    EXPECT_EQ(get_methods_category(), 1);
    EXPECT_EQ(get_methods_subcategory(), 6);
    set_brush_method(3);
    // This handler applies a category change and takes submethod 0, giving type 17. The other
    // handler, called below, applies the submethod as chosen.
    methods_respond_proc_2();
    EXPECT_EQ(active_brush().bdef.pen_type, 17);
    EXPECT_EQ(get_methods_subcategory(), 0);
    set_brush_submethod(2);
    methods_respond_proc();
    EXPECT_EQ(active_brush().bdef.pen_type, 31);
    // A type no table holds keeps its type.
    active_brush().bdef.pen_type = 35;
    // The refresh finds no pair for 35, so the handler that follows has nothing to convert back
    // and must leave the brush as it is.
    inval_method_popup();
    methods_respond_proc();
    EXPECT_EQ(active_brush().bdef.pen_type, 35);
}

} // namespace brushlib_test

namespace brushlib_test {

// Keeps which update categories were last enabled or disabled.
class EnablingControls : public IBrushControls {
public:
    void enable_category(int16_t category, bool enabled) override { enabled_[category] = enabled; }
    // A category that was never reported reads as disabled; told() tells the two apart.
    bool enabled(int16_t category) const {
        const auto found = enabled_.find(category);
        return found != enabled_.end() && found->second;
    }
    bool told(int16_t category) const { return enabled_.count(category) > 0; }

private:
    std::map<int16_t, bool> enabled_;
};

class BrushMethodControls : public BrushLibraryTest {
protected:
    EnablingControls controls;
    // Declared after the recorder because members are destroyed in reverse order: the slot goes
    // first and never outlives the object it points to.
    orvella_test::ScopedSlot<Registered<IBrushControls>> controlsSlot{&controls};
};

TEST_F(BrushMethodControls, WetControlsFollowDabStrokeAndMethod) {
    // Neighbouring rows vary one field at a time. Dab 3 with method 24 is wet at stroke 0 but not
    // at stroke 3, yet dab 27 is wet at stroke 3 with method 22, so no single field decides the
    // answer.
    const struct {
        int32_t dab;
        int16_t stroke, method;
        bool wet;
    } cases[] = {
        {3, 3, 24, false}, {3, 0, 24, true},  {3, 0, 23, true},  {3, 0, 25, false}, {27, 3, 22, true},
        {27, 0, 23, false}, {45, 0, 24, true}, {48, 0, 22, true}, {51, 0, 22, false}, {6, 0, 22, false},
    };
    for (const auto& c : cases) {
        active_brush().bdef.dab_type = c.dab;
        active_brush().bdef.stroke_type = c.stroke;
        active_brush().bdef.pen_type = c.method;
        inval_method_popup();
        EXPECT_EQ(host.wetControls, c.wet) << c.dab << " " << c.stroke << " " << c.method;
        EXPECT_EQ(active_brush().bdef.pen_type, c.method) << "a refresh keeps the method";
        EXPECT_EQ(controls.enabled(kUpdateNozzleRank2Invert), c.stroke == 3);
    }
}

TEST_F(BrushMethodControls, PopupsCloneAndGrainControlsFollowTheBrush) {
    // A reference to the active brush: assignments below change it at once, but the host and the
    // controls hear of them only at the next inval_method_popup().
    BrushDef::BrushDefinition& b = active_brush().bdef;
    b.dab_type = 0;
    b.stroke_type = 0;
    b.pen_type = 13; // hard cover cloning
    inval_method_popup();
    EXPECT_TRUE(host.cloneControls);
    // The expected value comes from the brush itself, so this checks that the controls agree with
    // it, whichever answer it gives.
    EXPECT_EQ(controls.enabled(kUpdateBrushMethod), b.uses_methods());
    EXPECT_EQ(controls.enabled(kUpdateBrushSubmethod), b.uses_methods());
    EXPECT_EQ(controls.enabled(kUpdateBrushGrain), b.uses_grain());
    EXPECT_EQ(controls.enabled(kUpdateExpressionGrainInvert), b.uses_grain());
    b.pen_type = 1;
    b.clone_sample = 1;
    inval_method_popup();
    EXPECT_TRUE(host.cloneControls) << "a brush that samples its clone source keeps them";
    b.clone_sample = 0;
    inval_method_popup();
    EXPECT_FALSE(host.cloneControls);
    // Direction grain wants the grain animator 3 as well as grain.
    b.pen_type = 4; // grainy flat cover
    b.grain_animator = 3;
    inval_method_popup();
    // Needed before the comparison, because an unreported category also reads as false and would
    // match a brush without grain.
    ASSERT_TRUE(controls.told(kUpdateDirectionGrain));
    EXPECT_EQ(controls.enabled(kUpdateDirectionGrain), b.uses_grain());
    b.grain_animator = 1;
    inval_method_popup();
    EXPECT_FALSE(controls.enabled(kUpdateDirectionGrain));
}

} // namespace brushlib_test
