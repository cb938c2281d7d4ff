// The process's outline font list follows the platform's font list: once
// that list is shut down, the fonts handed out afterwards are made over the
// new platform list, never read from the faces of the one let go of.
#include "platform/font/kvo_font.h"
#include "platform/strings/kvo_string.h"
#include "shapekernel/font_cache.h"
#include "shapekernel/outline_font_list.h"

#include <gtest/gtest.h>

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace outline_font_list_test {

TKvoFont* PlatformFace(const char* name) {
    TKvoFont* found = nullptr;
    TFontList::GetFontList()->FindFont(TKvoStringUTF8(name), kKvoFontTypeAny, 0, 0, found, -1);
    return found;
}

TEST(ProcessFontList, AfterAShutDownFontsComeFromTheNewPlatformList) {
    ShapeKernel::CFontList* before = ShapeKernel::the_font_list();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(ShapeKernel::the_font_list(), before)
        << "the same list while its platform list lives";
    ShapeKernel::CFont* sans = before->LoadFont(TKvoStringUTF8("DejaVu Sans"));
    ASSERT_NE(sans, nullptr);
    EXPECT_EQ(sans->PlatformFont(), PlatformFace("DejaVu Sans"));

    for (int round = 0; round < 2; ++round) {
        TFontList::ShutDown();
        ShapeKernel::CFontList* after = ShapeKernel::the_font_list();
        ASSERT_NE(after, nullptr);
        ShapeKernel::CFont* again = after->LoadFont(TKvoStringUTF8("DejaVu Sans"));
        ASSERT_NE(again, nullptr) << "round " << round;
        // The face is the new platform list's, and it can be read.
        EXPECT_EQ(again->PlatformFont(), PlatformFace("DejaVu Sans")) << "round " << round;
        EXPECT_STREQ(again->PlatformFont()->Name().GetUTF8(), "DejaVu Sans");
        EXPECT_NE(after->First(), nullptr);
    }
    TFontList::ShutDown();
}

} // namespace outline_font_list_test
