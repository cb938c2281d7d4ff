// The content library's parts: each made on first use and kept, a lent part
// answering while it is lent, and every door of the content area reaching
// its part of the program's library.
#include "content/content_library.h"

#include "content/content_folders.h"
#include "content/types/color_set_library.h"
#include "content/types/gradient_ramp.h"
#include "content/types/paper_grain.h"
#include "content/types/pattern_item.h"
#include "content/types/script_item.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "content/types/weave_item.h"
#include "content/types/weave_language.h"
#include "content/types/weaving.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace content_library_test {
namespace {

using namespace Zantiq::Orvella::Content;

struct Counter {
    int value = 0;
};

TEST(ContentPart, IsMadeOnFirstUseAndKeptWhileAnotherIsLent) {
    ContentPart<Counter> part;
    EXPECT_EQ(part.lent(), nullptr);
    Counter& made = part.get();
    made.value = 7;
    EXPECT_EQ(&part.get(), &made);

    Counter mine;
    EXPECT_EQ(part.lend(&mine), nullptr);
    EXPECT_EQ(part.lent(), &mine);
    EXPECT_EQ(&part.get(), &mine);
    // A second loan returns the first, which a guard puts back.
    Counter other;
    {
        orvella_test::ScopedLoan<ContentPart<Counter>> loan{part, &other};
        EXPECT_EQ(&part.get(), &other);
    }
    EXPECT_EQ(&part.get(), &mine);

    // Back from the loan: the made part, with what it held.
    EXPECT_EQ(part.lend(nullptr), &mine);
    EXPECT_EQ(&part.get(), &made);
    EXPECT_EQ(part.get().value, 7);
}

TEST(ContentLibrary, EachDoorReachesItsPartOfTheProgramsLibrary) {
    ContentLibrary& library = ContentOfProgram();
    EXPECT_EQ(&ContentOfProgram(), &library);
    EXPECT_EQ(ContentsManager::GetInstance(), &library.folders.get());
    EXPECT_EQ(&Collections(), &library.typedCollections.get());
    EXPECT_EQ(&StoredCollectionsOf(), &library.storedCollections.get());
    EXPECT_EQ(&ColorSetLibrary::Collection(), &library.colorSets.get().sets);
    EXPECT_EQ(&ColorSetLibrary::Changed(), &library.colorSets.get().changed);
    EXPECT_EQ(&ScriptCollectionsOf(), &library.scriptCollections.get());
    EXPECT_EQ(&Grains(), &library.grains.get());
    EXPECT_EQ(&Weavings(), &library.weaving.get());
    EXPECT_EQ(&WeaveGlobals::instance(), &library.weaveFibres.get());
    EXPECT_EQ(&PatternLanguage(), &library.patternLanguage.get());
    EXPECT_EQ(&GradientRamp(), &library.gradientRamp.get());

    // The pattern scale is kept in its part.
    const int32_t scale = GetPatternScale();
    SetPatternScale(0x18000);
    EXPECT_EQ(library.patternScale.get().scale, 0x18000);
    SetPatternScale(scale);

    // A lent manager answers for the content folders while it is lent.
    ContentsManager mine;
    {
        orvella_test::ScopedLoan<ContentPart<ContentsManager>> loan{library.folders, &mine};
        EXPECT_EQ(ContentsManager::GetInstance(), &mine);
    }
    EXPECT_NE(ContentsManager::GetInstance(), &mine);
}

} // namespace
} // namespace content_library_test
