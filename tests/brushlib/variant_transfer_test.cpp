// Variants copied and moved between categories: their files go with them
// into the user's tree, a name already taken is not overwritten, a failed
// copy leaves nothing behind, and a move never loses the variant.
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_transfer.h"
#include "brushlib_fixture.h"

#include "support/current_brush.h"
#include <filesystem>
#include <sstream>

namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace brushlib_test {
namespace {

class VariantTransfer : public BrushLibraryTest {
protected:
    void SetUp() override {
        BrushLibraryTest::SetUp();
        StartContents();
        AppFile("Lib/Alpha.jpg", "alpha icon");
        AppFile("Lib/Alpha/One.xml", VariantText(5));
        AppFile("Lib/Alpha/One.nib", "one's dab");
        AppFile("Lib/Alpha/Two.xml", VariantText(7));
        AppFile("Lib/Beta.jpg", "beta icon");
        AppFile("Lib/Beta/Three.xml", VariantText(9));
        AppFile("Lib/Beta/One.xml", VariantText(11));
        ASSERT_TRUE(open_brush_library(L"Lib", false));
    }
    BrushVariantLibrary* Variants(const std::wstring& category) {
        auto* item = dynamic_cast<BrushCategory*>(BrushCategoryLibrary::Current(state)->GetItem(category));
        return item ? item->GetVariantLibrary() : nullptr;
    }
    std::string User(const std::string& relative) { return userBrushes + "Lib/" + relative; }
    bool Exists(const std::string& relative) { return std::filesystem::exists(User(relative)); }
};

// A copy carries the variant's files into the user's folder of the other
// category, under its own name or, when that is taken, the first free one.
TEST_F(VariantTransfer, ACopyCarriesTheFilesUnderAFreeName) {
    std::wstring made;
    ASSERT_TRUE(CopyBrushToCategory(L"Alpha", L"Two", L"Beta", false, &made));
    EXPECT_EQ(made, L"Two");
    EXPECT_TRUE(Exists("Beta/Two.xml"));
    ASSERT_NE(Variants(L"Beta")->GetItem(L"Two"), nullptr) << "the category shows the copy at once";
    EXPECT_NE(Variants(L"Alpha")->GetItem(L"Two"), nullptr) << "the original stays";
    EXPECT_TRUE(goto_brush_by_key(L"Beta", L"Two"));
    EXPECT_FLOAT_EQ(active_brush().bdef.radius, 7.0f);

    // Beta has a One already: the copy takes the next free name, with its dab file.
    ASSERT_TRUE(CopyBrushToCategory(L"Alpha", L"One", L"Beta", false, &made));
    EXPECT_EQ(made, L"One 2");
    EXPECT_EQ(Read(User("Beta/One 2.nib")), "one's dab");
    EXPECT_EQ(Read(appResources + "/Brushes/Lib/Beta/One.xml"), VariantText(11)) << "never overwritten";
    // Kept names are never taken over.
    EXPECT_FALSE(CopyBrushToCategory(L"Alpha", L"One", L"Beta", true, &made));
    EXPECT_FALSE(Exists("Beta/One 3.xml"));
}

// A copy stands on its own: the substitution entry its original names is
// not carried over, everything else is; the original keeps it.
TEST_F(VariantTransfer, ACopyDropsTheSubstitutionLink) {
    AppFile("Lib/Alpha/Linked.xml", VariantText(6, [](BrushDef::BrushDefinition& b) {
                b.substitution_table = 3;
                b.substitution_index = 2;
            }));
    Variants(L"Alpha")->Reload();
    ASSERT_TRUE(CopyBrushToCategory(L"Alpha", L"Linked", L"Beta", false));
    for (const std::string& file : {User("Beta/Linked.xml"), appResources + "/Brushes/Lib/Alpha/Linked.xml"}) {
        SCOPED_TRACE(file);
        std::istringstream in(Read(file));
        BrushDef::BrushDefinition read;
        ASSERT_TRUE(read.open_from_XML(in, std::wstring()));
        const bool original = file.find("Alpha") != std::string::npos;
        EXPECT_EQ(read.substitution_table, original ? 3 : -1);
        EXPECT_EQ(read.substitution_index, original ? 2 : -1);
        EXPECT_FLOAT_EQ(read.radius, 6.0f);
    }
}

// Names that could leave the brush tree, unknown categories and unknown
// variants are refused with nothing written.
TEST_F(VariantTransfer, WhatCannotBeCopiedIsRefused) {
    const struct {
        const wchar_t *from, *variant, *to;
    } cases[] = {
        {L"..", L"One", L"Beta"}, {L"Alpha", L"../One", L"Beta"}, {L"Alpha", L"One", L".."},
        {L"Alpha", L"Nothing", L"Beta"}, {L"Gamma", L"One", L"Beta"}, {L"Alpha", L"One", L"Gamma"},
    };
    for (const auto& c : cases) EXPECT_FALSE(CopyBrushToCategory(c.from, c.variant, c.to, false)) << U(c.variant);
    EXPECT_FALSE(std::filesystem::exists(User("Beta")) && !std::filesystem::is_empty(User("Beta")));
}

// When a file of the copy cannot be written, the files written before it
// are taken away again.
TEST_F(VariantTransfer, AFailedCopyLeavesNothingBehind) {
    std::filesystem::create_directories(User("Beta/One 2.nib")); // a folder where the dab file goes
    EXPECT_FALSE(CopyBrushToCategory(L"Alpha", L"One", L"Beta", false));
    EXPECT_FALSE(Exists("Beta/One 2.xml"));
    EXPECT_EQ(Variants(L"Beta")->GetItem(L"One 2"), nullptr);
    ASSERT_FALSE(host.reports.empty());
}

// A move copies, then takes the original out: the program's own variant is
// hidden, the user's own is deleted with its files. A category's last
// visible variant does not move, and nothing is copied for it.
TEST_F(VariantTransfer, AMoveTakesTheOriginalOutOnlyWhenItCan) {
    ASSERT_TRUE(MoveBrushToCategory(L"Alpha", L"Two", L"Beta"));
    ASSERT_NE(Variants(L"Beta")->GetItem(L"Two"), nullptr);
    ASSERT_NE(Variants(L"Alpha")->GetItem(L"Two"), nullptr) << "the program's variant stays on disk";
    EXPECT_FALSE(Variants(L"Alpha")->GetItem(L"Two")->IsVisible());

    EXPECT_FALSE(MoveBrushToCategory(L"Alpha", L"One", L"Beta")) << "Alpha's last visible variant";
    EXPECT_FALSE(Exists("Beta/One 2.xml"));
    EXPECT_TRUE(Variants(L"Alpha")->GetItem(L"One")->IsVisible());

    // The user's own variant moves back out of Beta with its files.
    ASSERT_TRUE(goto_brush_by_key(L"Beta", L"Two"));
    ASSERT_TRUE(MoveBrushToCategory(L"Beta", L"Two", L"Alpha"));
    EXPECT_FALSE(Exists("Beta/Two.xml"));
    EXPECT_EQ(Variants(L"Beta")->GetItem(L"Two"), nullptr);
    EXPECT_NE(state.installed_variant, L"Two") << "the brush in use moved to a neighbour";
    EXPECT_EQ(state.installed_category, L"Beta");
    ASSERT_NE(Variants(L"Alpha")->GetItem(L"Two 2"), nullptr);
    EXPECT_FALSE(MoveBrushToCategory(L"Beta", L"Three", L"Beta")) << "into its own category";
}

} // namespace
} // namespace brushlib_test
