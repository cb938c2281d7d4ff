// The Image Warp dialog over a document: drags add warps of the chosen
// profile and of the strength at that moment, composing in order; the
// circle is redrawn only when the drag's length changes by a pixel; Reset
// empties the list and shows the picture unwarped; a profile number outside
// 0 to 2 makes the effect refuse the list.
#include "effects_fixture.h"

#include <string>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "document/doc_event.h"
#include "effects/surface/image_warp_dialog.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;

class ImageWarpDialogTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        doc = Shown(40, 40);
        original = Noise(40, 40, 6);
        Write(doc, original);
        ASSERT_TRUE(manager->registerEffect(Fx::kImageWarpName, std::make_unique<Fx::ImageWarpEffect>()));
    }
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    Picture::canvas* doc = nullptr;
    Image original;
};

TEST_F(ImageWarpDialogTest, DragsAddWarpsResetEmptiesThemAndAnUnknownProfileIsRefused) {
    Fx::ImageWarpDialog dialog;
    ASSERT_TRUE(dialog.initialize());
    EXPECT_EQ(Read(doc), original) << "no warp yet";
    ASSERT_NE(Source<float>(Fx::ImageWarpDialog::kSizeName), nullptr);
    ASSERT_NE(Source<std::wstring>(Fx::ImageWarpDialog::kOptionsName), nullptr);

    Source<std::wstring>(Fx::ImageWarpDialog::kOptionsName)->setValue(L"2", nullptr);
    Source<float>(Fx::ImageWarpDialog::kSizeName)->setValue(1.0f, nullptr);
    dialog.addWarp(20, 20, 28, 20);
    Source<float>(Fx::ImageWarpDialog::kSizeName)->setValue(0.25f, nullptr);
    dialog.addWarp(10, 10, 10, 14);
    ASSERT_EQ(dialog.arguments().warpFuncs.size(), 2u);
    const auto& first = dialog.arguments().warpFuncs[0];
    EXPECT_EQ(first.kind, 2);
    EXPECT_NEAR(first.offsetX, -0.2, 1e-9) << "the strength when it was added";
    EXPECT_NEAR(dialog.arguments().warpFuncs[1].offsetY, -0.025, 1e-9);
    const Image warped = Read(doc);
    EXPECT_NE(warped, original);

    dialog.onResetEffect(nullptr, nullptr);
    EXPECT_TRUE(dialog.arguments().warpFuncs.empty());
    EXPECT_EQ(Read(doc), original) << "Reset shows the picture unwarped";

    // An unknown profile: the whole list is refused, the picture stays.
    Source<std::wstring>(Fx::ImageWarpDialog::kOptionsName)->setValue(L"7", nullptr);
    dialog.addWarp(20, 20, 28, 20);
    EXPECT_EQ(Read(doc), original);
    dialog.onCancel();
    dialog.cancelEffect();
}

TEST(ImageWarpEventDelegate, TheCircleFollowsTheDragLengthByWholePixels) {
    Fx::ImageWarpEventDelegate drag(nullptr, Point{50, 50}, Point{10, 10});
    drag.moved(Point{50, 50});
    EXPECT_EQ(drag.radius(), 0.0) << "a click draws no circle";
    drag.moved(Point{50, 60}); // v 50, h 60: ten pixels right
    EXPECT_EQ(drag.radius(), 10.0);
    const Rect box = drag.drawn();
    EXPECT_EQ(box.top, 40);
    EXPECT_EQ(box.left, 40) << "about the start";
    EXPECT_EQ(box.bottom, 61);
    EXPECT_EQ(box.right, 61);
    drag.moved(Point{50, 60}); // the same length
    drag.moved(Point{51, 60}); // sqrt(101): less than a pixel longer
    EXPECT_EQ(drag.radius(), 10.0);
    drag.moved(Point{50, 55});
    EXPECT_EQ(drag.radius(), 5.0) << "it shrinks too";
}

} // namespace
} // namespace effects_test
