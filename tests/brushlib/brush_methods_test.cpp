// The method popups: method types classified into a category and submethod
// and back, a new category starting at its first submethod, and the pair
// taken from an installed variant.
#include "brush/library/brush_methods.h"
#include "brushlib_fixture.h"

namespace brushlib_test {

TEST(BrushMethods, TypesAndPairsConvertBothWays) {
    const struct {
        int16_t type, category, submethod;
    } cases[] = {
        {3, 0, 0}, {10, 0, 4}, {1, 1, 0}, {46, 1, 6}, {40, 2, 4}, {17, 3, 0}, {33, 3, 3},
        {18, 4, 4}, {30, 5, 8}, {41, 6, 0}, {42, 6, 2}, {45, 7, 1}, {100, 8, 0}, {101, 8, 1}, {104, 8, 4},
    };
    for (const auto& c : cases) {
        int16_t category = -1, submethod = -1;
        type_to_method_indexes(c.type, category, submethod);
        EXPECT_EQ(category, c.category) << c.type;
        EXPECT_EQ(submethod, c.submethod) << c.type;
        int16_t type = 0;
        ASSERT_TRUE(method_indexes_to_type(c.category, c.submethod, type)) << c.type;
        EXPECT_EQ(type, c.type);
    }
    for (int16_t unknown : {0, 35, 39, 47, 99}) {
        int16_t category = -1, submethod = -1;
        type_to_method_indexes(unknown, category, submethod);
        EXPECT_EQ(category, kNoMethodCategory) << unknown;
        EXPECT_EQ(submethod, kNoMethodSubmethod) << unknown;
    }
    int16_t type = 35;
    EXPECT_FALSE(method_indexes_to_type(kNoMethodCategory, kNoMethodSubmethod, type));
    EXPECT_FALSE(method_indexes_to_type(3, 4, type)) << "past the drip table";
    EXPECT_FALSE(method_indexes_to_type(-1, 0, type));
    EXPECT_EQ(type, 35);
}

class BrushMethodPopups : public BrushLibraryTest {};

TEST_F(BrushMethodPopups, ANewCategoryStartsAtItsFirstSubmethod) {
    glbOrvella.bdef.pen_type = 46;
    inval_method_popup();
    EXPECT_EQ(get_methods_category(), 1);
    EXPECT_EQ(get_methods_subcategory(), 6);
    set_brush_method(3);
    methods_respond_proc_2();
    EXPECT_EQ(glbOrvella.bdef.pen_type, 17);
    EXPECT_EQ(get_methods_subcategory(), 0);
    set_brush_submethod(2);
    methods_respond_proc();
    EXPECT_EQ(glbOrvella.bdef.pen_type, 31);
    // A type no table holds keeps its type.
    glbOrvella.bdef.pen_type = 35;
    inval_method_popup();
    methods_respond_proc();
    EXPECT_EQ(glbOrvella.bdef.pen_type, 35);
}

} // namespace brushlib_test
