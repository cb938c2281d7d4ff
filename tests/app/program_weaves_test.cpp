// The weaves in the started program: it starts with the shipped weave
// library and a current weave, choosing a weave in the library's list makes
// it the current weaving, and Fill with weave paints its cloth anchored at
// the document's corner, the same pixels every time.
#include "app/shell.h"
#include "content/types/typed_libraries.h"
#include "content/types/weave_item.h"
#include "content/types/weaving.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/classic/quickdraw.h"
#include "fill_dialog_answers.h"
#include "program_fixture.h"
#include "selection/paint_bucket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace program_weaves_test {

namespace Content = Zantiq::Orvella::Content;

class ProgramWeaves : public app_test::DocumentProgramTest {
protected:
    void TearDown() override {
        Selection::external_set_fill_with(0);
        ShellProgramTest::TearDown();
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0x00FFFFFFu;
    }
    // Chooses a weave the way the panel's list does: by its row.
    void Choose(const std::wstring& key) {
        Content::WeaveLibrary* weaves = Content::WeaveLibrary::Current();
        ASSERT_NE(weaves, nullptr);
        const unsigned long row = weaves->List().getIndexOfKey(weaves->GetItem(key));
        ASSERT_LT(row, weaves->List().count());
        weaves->List().setSelectedIndex(row);
    }
    app_test::FillDialogAnswers fills;
};

TEST_F(ProgramWeaves, ChoosingAWeaveAndFillingPaintsItsCloth) {
    Content::WeaveLibrary* weaves = Content::WeaveLibrary::Current();
    ASSERT_NE(weaves, nullptr) << "the shipped weave library opens";
    EXPECT_EQ(weaves->GetKey(), L"Orvella Weaves");
    EXPECT_GE(weaves->ItemCount(), 5u);
    Content::weaving* current = Content::weaving::instance();
    ASSERT_NE(current, nullptr);
    auto* selected = dynamic_cast<Content::Weave*>(weaves->GetSelected(false));
    ASSERT_NE(selected, nullptr);
    Content::weaving fromSelected;
    ASSERT_TRUE(selected->ToWeaving(&fromSelected));
    EXPECT_EQ(current->threading_text, fromSelected.threading_text) << "the program starts with the selected weave";

    Choose(L"Plain Weave");
    ASSERT_EQ(Content::weaving::instance()->threading_text, "12 -> 400");
    EXPECT_TRUE(Content::WeaveGlobals::instance().weave_installed);
    EXPECT_EQ(Content::WeaveGlobals::instance().h_scale, 3 << 16);

    // Fill with weave, from the menu, paints 3 x 3 cells of blue warp over
    // white weft in a checkerboard from the document's corner.
    ASSERT_EQ(shell->handle({"command", "MenuOther|Fill_Mode_Weave"}), "");
    EXPECT_EQ(Selection::get_fill_with_value(), Selection::kFillWithWeave);
    ASSERT_EQ(fills.Fill(*shell, 3), "");
    const uint32_t blue = 0x0000FF, white = 0xFFFFFF;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(Pixel(x, y), ((x / 3 + y / 3) % 2 == 0) ? blue : white) << x << "," << y;
    const std::vector<uint32_t> first = Read(doc);

    // Undo, then the same fill from a script line: the same pixels.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_NE(Read(doc), first);
    ASSERT_EQ(Play("fill with 3\n"), "");
    EXPECT_EQ(Read(doc), first) << "the fill is deterministic";

    // Another weave, shaded: its threads show dark bands and gaps.
    Choose(L"Point Twill");
    ASSERT_EQ(Content::weaving::instance()->render_type, Content::kWeaveShaded);
    EXPECT_EQ(Selection::get_fill_with_value(), Selection::kFillWithWeave);
    ASSERT_EQ(fills.Fill(*shell, 3), "");
    // Cells of 4 x 4: treadle 0 lifts shafts 0 to 3, so end 0 lies on top:
    // its warp (cyan) on the left, the gap's background on the right.
    EXPECT_EQ(Pixel(0, 0), 0x00FFFFu);
    EXPECT_EQ(Pixel(3, 3), 0x808080u);
    EXPECT_NE(Read(doc), first);
}

// A weave chosen again records nothing new and keeps the current weaving.
// The cloth is anchored at the filled rectangle's corner: a layer placed away
// from the canvas's corner and filled whole shows the cloth from its own
// corner, as the canvas does from its own, row for row, from the Fill
// command and from the fill line alike.
TEST_F(ProgramWeaves, AFillOfAnOffsetLayerIsAnchoredAtTheLayersCorner) {
    Choose(L"Twill");
    ASSERT_EQ(shell->handle({"command", "MenuOther|Fill_Mode_Weave"}), "");
    ASSERT_EQ(fills.Fill(*shell, 3), "");
    const std::vector<uint32_t> cloth = Read(doc);
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    auto* l = dynamic_cast<Picture::layer*>(doc->selected_cruiser);
    ASSERT_NE(l, nullptr);
    const short dh = 7, dv = 5;
    l->h = dh;
    l->v = dv;
    OffsetRect(&l->bounds, short(dh - l->bounds.left), short(dv - l->bounds.top));
    const auto expectCloth = [&](const char* how) {
        SCOPED_TRACE(how);
        const int w = std::min<int>(l->width, doc->width - dh), h = std::min<int>(l->height, doc->height - dv);
        for (int y : {0, 1, 2, h / 2, h - 1})
            for (int x : {0, 1, 2, 3, w / 2, w - 1}) {
                unsigned int pixel = 0;
                ASSERT_TRUE(tile_store::get_row(l->pixel_db.get(), y, x, 1, &pixel));
                EXPECT_EQ(pixel & 0x00FFFFFFu, cloth[size_t(y) * size_t(doc->width) + size_t(x)])
                    << x << "," << y;
            }
    };
    ASSERT_EQ(fills.Fill(*shell, 3), "");
    expectCloth("the Fill command");
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(Play("bucket.txt", "fill with 3\n"), "");
    expectCloth("the fill line");
}

TEST_F(ProgramWeaves, ChoosingTheInstalledWeaveAgainChangesNothing) {
    Choose(L"Tartan");
    Content::weaving* tartan = Content::weaving::instance();
    EXPECT_EQ(tartan->warp_colors[0], 0xFF0000u);
    EXPECT_EQ(tartan->warp_colors[8], 0x00FF00u);
    Content::WeaveLibrary::Current()->GetItem(L"Tartan")->Select();
    EXPECT_EQ(Content::weaving::instance(), tartan);
}

} // namespace program_weaves_test
