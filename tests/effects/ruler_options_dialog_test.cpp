// Ruler Options over a document: the unit's text form, the effect that sets
// the document's ruler unit (and refuses a unit past picas), and the dialog:
// a choice shows at once, Cancel puts the remembered unit back whatever the
// document showed before, OK remembers the choice and marks the document
// changed, and none of it touches a pixel or writes a script line.
#include "effects_fixture.h"

#include <string>

#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "effects/ruler_options_dialog.h"
#include "effects/show_dialogs.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;

class RulerOptionsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        doc = Shown(20, 24);
        original = Noise(24, 20, 3);
        Write(doc, original);
        ASSERT_NE(doc->ruler, nullptr);
        doc->ruler->unit = 1;
        doc->changes = false;
        steps = Steps(doc);
    }
    // The dialog's list, its items read from the list file as the started
    // program's registry reads them.
    static DB::ListDataSource<Fx::RulerUnits>* Units() {
        auto* list = dynamic_cast<DB::ListDataSource<Fx::RulerUnits>*>(
            DB::DataSourceRegistry::instance()->find(std::string(Fx::RulerOptionsDialog::kListName), false));
        if (list != nullptr && list->count() == 0) {
            orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", orvella_test::resources_dir());
            orvella_test::ScopedEnv language("LANG", "en_US.UTF-8");
            list->load();
            (void)list->setSelectedKey(Fx::u_inches);
        }
        return list;
    }
    void ExpectUntouched() {
        EXPECT_EQ(Read(doc), original) << "no pixel changes";
        EXPECT_EQ(Steps(doc), steps) << "no undo step";
    }
    Picture::canvas* doc = nullptr;
    Image original;
    int steps = 0;
};

TEST_F(RulerOptionsTest, TheUnitsTextFormReadsOnlyItsFiveNames) {
    const struct {
        const wchar_t* text;
        Fx::RulerUnits units;
    } names[] = {{L"u_pixels", Fx::u_pixels}, {L"u_inches", Fx::u_inches}, {L"u_cm", Fx::u_cm},
                 {L"u_points", Fx::u_points}, {L"u_picas", Fx::u_picas}};
    for (const auto& n : names) {
        EXPECT_EQ(Fx::ruler_units_from_text(n.text), n.units);
        EXPECT_EQ(Fx::ruler_units_text(n.units), n.text);
    }
    for (const wchar_t* other : {L"", L"U_INCHES", L"u_inch", L"inches", L"u_picas "})
        EXPECT_EQ(Fx::ruler_units_from_text(other), Fx::u_pixels) << "unknown text is pixels";
    EXPECT_EQ(Fx::ruler_units_text(Fx::RulerUnits(5)), L"u_pixels");
    EXPECT_EQ(Fx::ruler_units_text(Fx::RulerUnits(255)), L"u_pixels");
}

TEST_F(RulerOptionsTest, TheEffectSetsTheRulerUnitAndRefusesOnePastPicas) {
    Fx::Effect* effect = manager->findEffect(Fx::kRulerOptionsName);
    ASSERT_NE(effect, nullptr) << "registered with the built-in effects";
    Fx::RulerOptionsArguments args;
    for (Fx::RulerUnits units : {Fx::u_pixels, Fx::u_cm, Fx::u_picas}) {
        args.units = units;
        ASSERT_TRUE(effect->execute(&args, nullptr, false, false, false));
        EXPECT_EQ(doc->ruler->unit, units + 1);
        EXPECT_TRUE(effect->record(&args));
    }
    for (int bad : {5, 200}) {
        args.units = Fx::RulerUnits(bad);
        EXPECT_FALSE(effect->acceptsArguments(&args));
        EXPECT_FALSE(effect->execute(&args, nullptr, false, false, false));
        EXPECT_FALSE(effect->record(&args));
        EXPECT_EQ(doc->ruler->unit, Fx::u_picas + 1) << "a refused unit changes nothing";
    }
    Fx::IEffectArguments other;
    EXPECT_FALSE(effect->execute(&other, nullptr, false, false, false)) << "another effect's arguments";
    ExpectUntouched();
}

TEST_F(RulerOptionsTest, AChoiceShowsAtOnceAndCancelPutsTheRememberedUnitBack) {
    DB::ListDataSource<Fx::RulerUnits>* units = nullptr;
    {
        Fx::RulerOptionsDialog dialog;
        units = Units();
        ASSERT_NE(units, nullptr);
        ASSERT_EQ(units->count(), 5u);
        ASSERT_TRUE(dialog.initialize());
        EXPECT_EQ(dialog.remembered(), Fx::u_inches) << "inches on first use";
        EXPECT_EQ(units->getSelectedKey(), Fx::u_inches);
        ASSERT_TRUE(units->setSelectedIndex(Fx::u_cm));
        EXPECT_EQ(doc->ruler->unit, 3) << "centimetres on the rulers at once";
        // Only a change of the selection counts.
        for (const char* other : {"list", "items-enabled"}) {
            doc->ruler->unit = 5;
            DB::PropertyChangedEventArgs ignored(other);
            dialog.onRulerUnitsChanged(nullptr, &ignored);
            EXPECT_EQ(doc->ruler->unit, 5) << other;
        }
        doc->ruler->unit = 4; // what the document showed before matters not
        dialog.onCancel();
        EXPECT_EQ(doc->ruler->unit, 2) << "the remembered unit, inches";
        EXPECT_EQ(dialog.remembered(), Fx::u_inches);
        EXPECT_FALSE(doc->changes);
    }
    ExpectUntouched();
}

TEST_F(RulerOptionsTest, OKRemembersTheChoiceAndMarksTheDocumentChanged) {
    Fx::RulerOptionsDialog dialog;
    DB::ListDataSource<Fx::RulerUnits>* units = Units();
    ASSERT_NE(units, nullptr);
    ASSERT_TRUE(dialog.initialize());
    ASSERT_TRUE(units->setSelectedIndex(Fx::u_picas));
    dialog.onOK();
    EXPECT_EQ(doc->ruler->unit, 5);
    EXPECT_EQ(dialog.remembered(), Fx::u_picas);
    EXPECT_TRUE(doc->changes) << "the document keeps its unit";
    ExpectUntouched();
}

TEST_F(RulerOptionsTest, OKWithAnEmptyListKeepsTheRememberedUnitAndTheRulers) {
    Fx::RulerOptionsDialog dialog;
    DB::ListDataSource<Fx::RulerUnits>* units = Units();
    ASSERT_NE(units, nullptr);
    const Fx::RulerUnits before = dialog.remembered();
    units->clear(); // as a missing or empty list file leaves it
    doc->ruler->unit = 4;
    ASSERT_TRUE(dialog.initialize());
    dialog.onOK();
    EXPECT_EQ(dialog.remembered(), before) << "no unit was chosen: none is remembered";
    EXPECT_EQ(doc->ruler->unit, 4);
    EXPECT_FALSE(doc->changes);
    units->clear(); // the next test reads the list file again
    ExpectUntouched();
}

} // namespace
} // namespace effects_test
