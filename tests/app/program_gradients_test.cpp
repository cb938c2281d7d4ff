// Gradients in the started program without a window: the shipped gradient
// library opens with a current gradient, choosing a gradient as the
// Gradients palette does makes it current and the fill source, and the fill
// command and the paint bucket lay its ramp; the same lines give the same
// pixels.
#include "commands/palette_dispatch.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/strings/string_conversions.h"
#include "program_fixture.h"
#include "selection/paint_bucket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace program_gradients_test {

namespace C = Zantiq::Orvella::Content;
namespace DB = Zantiq::Orvella::DataBinding;

// Each test starts the program anew: a running program would keep
// the fill a test chooses from the test before.
class ProgramGradients : public app_test::OwnStartProgramTest {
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
    // Chooses the row of the current gradient library as the palette does.
    void Choose(const std::wstring& key) {
        using Libraries = DB::ListDataSource<DB::ILibrary*>;
        auto* list = dynamic_cast<Libraries*>(DB::DataSourceRegistry::instance()->find("gradient-library-list", false));
        ASSERT_NE(list, nullptr);
        auto* library = dynamic_cast<C::Library*>(list->getKeyAtIndex(list->getSelectedIndex()));
        ASSERT_NE(library, nullptr);
        for (std::size_t row = 0; row < library->ItemCount(); ++row)
            if (library->GetItem(row)->GetKey() == key) {
                library->List().setSelectedIndex((unsigned long)row);
                return;
            }
        FAIL() << "no gradient of that key";
    }
    template <class T> void SetSource(const char* name, T value) {
        auto* source = dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(name, false));
        ASSERT_NE(source, nullptr) << name;
        source->setValue(value, nullptr);
    }
    // The "Set Grad Type" palette function as the type popup reports to it.
    static void SetGradType(short type) {
        namespace Cmd = Zantiq::Orvella::Commands;
        const Cmd::PaletteAction* action = Cmd::PaletteActions::instance().find(401);
        ASSERT_NE(action, nullptr);
        CMDParams params;
        Cmd::PaletteCall call{params, nullptr, 0, 0, false, {}};
        call.value = type;
        (*action)(call);
    }
    static int Distance(uint32_t a, uint32_t b) {
        int d = 0;
        for (int shift = 0; shift <= 16; shift += 8) d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        return d;
    }
};

TEST_F(ProgramGradients, TheShippedGradientsOpenWithACurrentGradient) {
    C::GradientLibrary* library = C::GradientLibrary::Current();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetKey(), L"Orvella Gradients");
    EXPECT_GE(library->ItemCount(), 5u);
    for (std::size_t i = 0; i < library->ItemCount(); ++i) {
        auto* g = dynamic_cast<C::Gradient*>(library->GetItem(i));
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->DataComplete()) << ::w_to_utf8(g->GetKey());
    }
    EXPECT_FALSE(C::GetEditItem().GetKey().empty());
    // Start-up does not turn the paint bucket to the gradient.
    EXPECT_EQ(Selection::get_fill_with_value(), Selection::kFillWithColour);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramGradients, AChosenGradientFillsTheDocumentWithItsRamp) {
    Choose(L"Rainbow");
    EXPECT_EQ(C::GetEditItem().GetKey(), L"Rainbow");
    EXPECT_EQ(Selection::get_fill_with_value(), Selection::kFillWithGradient);
    EXPECT_EQ(C::ramp_type_index(), C::kRampLinear);
    // Effects > Fill with the gradient: a quarter turn runs red at the
    // bottom to violet at the top.
    ASSERT_EQ(Play("fill.txt", "fill with 1\n"), "");
    EXPECT_LE(Distance(Pixel(5, doc->height - 1), 0xFF0000u), 40) << std::hex << Pixel(5, doc->height - 1);
    EXPECT_LE(Distance(Pixel(5, 0), 0xFF00FFu), 40) << std::hex << Pixel(5, 0);
    EXPECT_EQ(Pixel(0, 7), Pixel(doc->width - 1, 7)) << "a vertical ramp is level across";
    const std::vector<uint32_t> first = Read(doc);
    // The same line again gives the same pixels.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Pixel(5, 0), 0xFFFFFFu);
    ASSERT_EQ(Play("fill.txt", "fill with 1\n"), "");
    EXPECT_EQ(Read(doc), first);
}

TEST_F(ProgramGradients, ThePaletteControlsAndTheBucketLayARadialRampFromTheClick) {
    Choose(L"Sunset");
    // The palette's type function: spiral, then radial (as Sunset is) again;
    // a type no ramp has is refused.
    SetGradType(3);
    EXPECT_EQ(C::GetEditItem().Type, C::kRampSpiral);
    SetGradType(7);
    EXPECT_EQ(C::GetEditItem().Type, C::kRampSpiral);
    SetGradType(2);
    EXPECT_EQ(C::ramp_type_index(), C::kRampRadial);
    // The panel's angle, in 16.16 radians (45 degrees).
    SetSource<int>("selected-gradient-angle", 51472);
    EXPECT_EQ(C::ramp_angle(), 51472);
    ASSERT_EQ(Play("bucket.txt",
                   "new_tool 30\n"
                   "paint_bucket_options_5 layer 0 with 1 tolerance 32 feather 0 antialias 0\n"
                   "paint_bucket_click_3 x 30 y 20\n"),
              "");
    // The click is the centre: the first colour there, the last far away.
    EXPECT_LE(Distance(Pixel(30, 20), 0xFFEC8Cu), 6) << std::hex << Pixel(30, 20);
    const int fx = doc->width - 1, fy = doc->height - 1;
    EXPECT_LE(Distance(Pixel(fx, fy), 0x3C145Au), 40) << std::hex << Pixel(fx, fy);
    EXPECT_EQ(Pixel(30 + 9, 20), Pixel(30 - 9, 20)) << "rings around the click";
    EXPECT_EQ(Pixel(30, 20 + 9), Pixel(30 + 9, 20));
}

} // namespace program_gradients_test
