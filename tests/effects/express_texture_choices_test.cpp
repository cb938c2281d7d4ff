// The Express Texture dialog's texture sources: their key texts both ways
// (other values than the Glass Distortion ones), the shipped list file, and
// the persistent list: the index it stores, a new list starting on the paper
// item, and a stored index that is no number leaving the list and the dialog
// usable.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "databinding/binding_fixture.h"
#include "databinding/list_data_source.h"
#include "effects/surface/express_texture_choices.h"
#include "effects/surface/express_texture_dialog.h"
#include "effects/tonal/glass_distortion_choices.h"
#include "platform/prefvalues/qzv_pref.h"
#include "support/test_support.h"

namespace effects_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;
namespace DB = Zantiq::Orvella::DataBinding;
using ExpressUsingList = DB::ListDataSource<Fx::ExpressTextureUsing>;

TEST(ExpressTextureChoices, KeyTextsConvertExactlyAndOtherValuesWritePaper) {
    const struct {
        const wchar_t* text;
        // The value the text is read as; 0 stands for a text that names none of the three sources.
        // Matching is exact, so capitals or a trailing space already give 0.
        int value;
    } cases[] = {{L"u_paper", 1},
                 {L"u_image_luminance", 2},
                 {L"u_original_luminance", 3},
                 {L"u_3d_brush_strokes", 0},
                 {L"u_current_selection", 0},
                 {L"U_PAPER", 0},
                 {L"", 0},
                 {L"u_paper ", 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(int(QzvPref::FromString<Fx::ExpressTextureUsing>(k.text)), k.value);
        // Rows with 0 are left out of the way back, because 0 is written as u_paper and not as the
        // text it was read from.
        if (k.value) EXPECT_EQ(QzvPref::ToString(Fx::ExpressTextureUsing(k.value)), k.text);
    }
    // Values on both sides of the named range 1 to 3, and two far from it, all fitting the
    // one-byte type. Reading and writing are therefore not inverse here: 0 is written as u_paper,
    // which reads back as 1.
    for (const int value : {0, 4, -1, 127}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(QzvPref::ToString(Fx::ExpressTextureUsing(value)), L"u_paper");
    }
    // The same text names another value of the Glass Distortion sources.
    EXPECT_EQ(int(QzvPref::FromString<Fx::GlassDistortionUsing>(L"u_original_luminance")), 4);
    static_assert(sizeof(Fx::ExpressTextureUsing) == 1);
}

// Adds the resource folder and a fixed language to the binding fixture, for lists that are read
// from the shipped files. Both are environment settings held in optionals, so that they last from
// SetUp to TearDown.
class ExpressTextureListTest : public DB::Testing::BindingTest {
protected:
    void SetUp() override {
        BindingTest::SetUp();
        resources.emplace("ORVELLA_RESOURCES", orvella_test::resources_dir());
        language.emplace("LANG", "en_US.UTF-8");
    }
    void TearDown() override {
        // The base fixture is taken down while both variables are still set; they are then
        // released in the reverse order of SetUp.
        BindingTest::TearDown();
        language.reset();
        resources.reset();
    }
    // The user's own list file, which takes the place of the shipped one.
    void writeOwnList(const std::string& items) {
        // The file is named after the list itself, and has to be written before the registry is
        // initialized and the list built.
        writeFile(mFolder + "/Orvella/data-sources/" + Fx::kExpressUsingList + ".xml",
                  "<?xml version=\"1.0\"?><list>" + items + "</list>");
    }
    std::optional<orvella_test::ScopedEnv> resources, language;
};

TEST_F(ExpressTextureListTest, TheShippedListStartsOnPaperAndStoresItsIndex) {
    DB::DataSourceRegistry::instance()->initialize();
    {
        ExpressUsingList list(Fx::kExpressUsingList, Fx::ExpressTextureUsing::kPaper, true);
        ASSERT_EQ(list.count(), 3u);
        EXPECT_EQ(list.getSelectedKey(), Fx::ExpressTextureUsing::kPaper);
        EXPECT_EQ(list.getValueAtIndex(0), L"Paper");
        // Positions count from 0 in file order and are not the key's value: this key is 3 but
        // stands at index 2.
        EXPECT_EQ(list.getIndexOfKey(Fx::ExpressTextureUsing::kOriginalLuminance), 2u);
        ASSERT_TRUE(list.setSelectedKey(Fx::ExpressTextureUsing::kOriginalLuminance));
    }
    // Stored on the way out, yet the next list starts on paper again.
    ExpressUsingList again(Fx::kExpressUsingList, Fx::ExpressTextureUsing::kPaper, true);
    EXPECT_EQ(again.getSelectedKey(), Fx::ExpressTextureUsing::kPaper);
    const auto* stored =
        DB::BindingServices()->serializerInstance()->entry(Fx::kExpressUsingList, false);
    ASSERT_NE(stored, nullptr);
    // The index is stored, not the key's value, which would be 3, nor its text.
    EXPECT_EQ(stored->value, "2");
}

TEST_F(ExpressTextureListTest, AStoredIndexThatIsNoNumberKeepsThePaperItem) {
    // "1.5" and "2x" begin with a usable index, so a reader that stopped at the first odd
    // character would select item 1 or 2 instead of paper. The long row of nines is too large for
    // 64 bits, and "-1" is a number but no position in the list.
    for (const char* text : {"paper", "-1", "", "1.5", "2x", "99999999999999999999999"}) {
        SCOPED_TRACE(text);
        writeFile(prefsPath(), prefsDocument({{Fx::kExpressUsingList, text}}));
        // Each pass writes a new preferences file at the same path, so this comes after the write
        // and before the registry starts again.
        DB::DataSourceSerializer::ForgetValidation();
        DB::DataSourceRegistry::instance()->initialize();
        std::unique_ptr<ExpressUsingList> list;
        ASSERT_NO_THROW(list = std::make_unique<ExpressUsingList>(
                            Fx::kExpressUsingList, Fx::ExpressTextureUsing::kPaper, true));
        EXPECT_EQ(list->count(), 3u);
        EXPECT_EQ(list->getSelectedKey(), Fx::ExpressTextureUsing::kPaper);
        // The list must also be registered under its name, which a constructor that gave up
        // halfway on the bad index would not ensure.
        EXPECT_EQ(DB::BindingServices()->findDataSource(Fx::kExpressUsingList, false),
                  static_cast<DB::IDataSource*>(list.get()));
        // Released before the dialog is built, so that the lookup below finds the dialog's list
        // and not this one.
        list.reset();
        // The dialog builds the same list: it opens on paper.
        std::unique_ptr<Fx::ExpressTextureDialog> dialog;
        ASSERT_NO_THROW(dialog = std::make_unique<Fx::ExpressTextureDialog>());
        const auto* again = dynamic_cast<const ExpressUsingList*>(
            DB::BindingServices()->findDataSource(Fx::kExpressUsingList, false));
        // Null covers both a name that is not registered and a source of another type.
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getSelectedKey(), Fx::ExpressTextureUsing::kPaper);
        dialog.reset();
        // Closes the registry once the list and the dialog are gone, as the next pass initializes
        // it again.
        DB::DataSourceRegistry::instance()->finalize();
    }
}

// The starting key is missing from this file, so the list has no selection and its selected key
// reads as 0. Written as text, that 0 becomes u_paper like any other value without a name,
// although no item here carries that key.
TEST_F(ExpressTextureListTest, AListWithoutPaperSelectsNothingAndWritesPaper) {
    writeOwnList("<item key=\"u_image_luminance\" value=\"Image\" />"
                 "<item key=\"u_original_luminance\" value=\"Original\" enabled=\"no\" />"
                 "<item key=\"u_3d_brush_strokes\" value=\"Strokes\" />");
    DB::DataSourceRegistry::instance()->initialize();
    ExpressUsingList list(Fx::kExpressUsingList, Fx::ExpressTextureUsing::kPaper, true);
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list.getSelectedIndex(), DB::NoSelection);
    EXPECT_EQ(int(list.getSelectedKey()), 0);
    // A disabled item still counts and keeps its place: three items in all, with this one at index
    // 1.
    EXPECT_FALSE(list.getIsEnabledAtIndex(1));
    EXPECT_EQ(int(list.getKeyAtIndex(2)), 0) << "a key of another list names nothing here";
    std::wstring text;
    list.toString(text);
    EXPECT_EQ(text, L"u_paper");
}

} // namespace
} // namespace effects_test
