// Apply Marbling's dialog in the started program: Effects > Esoterica > Apply
// Marbling opens it modally with one step made from its sliders and the
// small picture of the document; the check box previews on the document;
// Cancel changes nothing; OK applies one undo step and keeps the list for the
// next opening, which starts at step 1; Add, Save, Back and Next walk the
// list, unsaved edits dropped; the direction sets the pull's sign; the
// quality rounds half away from zero; Reset starts again from one step; Save
// All keeps the steps as a recipe in the preset store and Load brings them
// back.
#include "answering_dialogs.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "effects/effects_manager.h"
#include "effects/esoterica/marbling_dialog.h"
#include "effects/esoterica/marbling_recipes.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_apply_marbling_test {

namespace Fx = Zantiq::Orvella::Effects;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

// Each test starts the program anew: a running program would keep
// the dialog's kept steps from the test before.
class ProgramApplyMarbling : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        dialogs.install();
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = ((x / 4 + y / 6) % 2) ? 0x00E0B030u : 0x00203080u | uint32_t(x % 7) << 16;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    void TearDown() override {
        dialogs.uninstall();
        DocumentProgramTest::TearDown();
    }
    static DB::TypedDataSource<float>* Slider(const char* name) { return app_test::RegisteredSource<float>(name); }
    static void Set(const char* name, float v) {
        if (auto* s = Slider(name)) s->setValue(v, nullptr);
        else ADD_FAILURE() << name << " is not registered";
    }
    static void Press(const char* event) {
        auto* handler = DB::EventResponderRegistry::instance()->find(event);
        ASSERT_NE(handler, nullptr) << event;
        handler->onEvent(nullptr, nullptr, nullptr);
    }
    static std::wstring Text(const char* name) {
        auto* s = app_test::RegisteredSource<std::wstring>(name);
        return s ? s->getValue() : L"(none)";
    }
    static void Choose(const char* name, const std::wstring& v) {
        if (auto* s = app_test::RegisteredSource<std::wstring>(name)) s->setValue(v, nullptr);
        else ADD_FAILURE() << name;
    }
    static void Switch(bool on) {
        if (auto* s = app_test::RegisteredSource<bool>(Fx::kMarblingPreviewName)) s->setValue(on, nullptr);
        else ADD_FAILURE() << "no preview switch";
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    void Open() { EXPECT_EQ(shell->handle({"command", "MenuEsoterica|Apply_Marbling"}), ""); }
    // What the effect makes of `list` with `quality`, by a run of its own,
    // taken back after.
    Pixels Expected(std::vector<Fx::MarbleStep> list, int16_t quality) {
        Fx::EsotericaApplyMarblingArguments a;
        a.steps = list;
        a.step_index = int32_t(list.size()) - 1;
        a.current_step = list.back();
        a.quality = quality;
        const Pixels before = Read(doc);
        EXPECT_TRUE(Fx::EffectsManager::getInstance()->scriptEffect(Fx::kApplyMarblingName, &a,
                                                                    Fx::kApplyMarblingUndoCode));
        const Pixels out = Read(doc);
        EXPECT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Read(doc), before);
        return out;
    }
    app_test::AnsweringDialogHost dialogs;
};

TEST_F(ProgramApplyMarbling, TheDialogPreviewsCancelsAppliesOneStepAndKeepsItsList) {
    const Pixels before = Read(doc);
    const int steps = Steps();
    Pixels closed, shown;
    std::wstring label;
    int pictureWidth = 0, pictureHeight = 0;
    dialogs.work = [&] {
        EXPECT_NE(Slider(Fx::kMarblingSpacingName), nullptr) << "the sliders are registered while it shows";
        label = Text(Fx::kMarblingStepLabelName);
        auto* picture = app_test::RegisteredSource<Zantiq::Orvella::Platform::ImageBuffer*>(
            Fx::kMarblingPreviewImageName);
        if (picture && picture->getValue()) {
            pictureWidth = int(picture->getValue()->width);
            pictureHeight = int(picture->getValue()->height);
        }
        closed = Read(doc);
        Switch(true);
        shown = Read(doc);
        return 0;
    };
    Open();
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item opens the dialog";
    EXPECT_EQ(dialogs.asked[0], Fx::kApplyMarblingLayout);
    EXPECT_EQ(label, L"Step 0 of 0");
    EXPECT_EQ(std::max(pictureWidth, pictureHeight), Fx::kMarblingPreviewEdge);
    EXPECT_EQ(doc->width >= doc->height ? pictureWidth : pictureHeight, Fx::kMarblingPreviewEdge);
    EXPECT_EQ(closed, before) << "the document preview starts off";
    EXPECT_NE(shown, before) << "switched on, the marbling shows on the document";
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(shown, Expected({Fx::MarbleStep{}}, 1)) << "the sliders' one step, nearest samples";

    // A slider moved changes the single step the effect applies; OK with the
    // preview on applies what it showed.
    Fx::MarbleStep moved;
    moved.pull = 2.0f;
    const Pixels expected = Expected({moved}, 1);
    dialogs.work = [&] {
        Set(Fx::kMarblingPullName, 2.0f);
        shown = Read(doc);
        return 1;
    };
    Open();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Read(doc), expected) << "OK applies what the preview showed";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_FALSE(Fx::EffectsManager::getInstance()->runOpen());
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";

    // The next opening starts at step 1 of the kept list; Reset forgets it.
    dialogs.work = [&] {
        label = Text(Fx::kMarblingStepLabelName);
        Press("onResetEffect");
        EXPECT_FLOAT_EQ(Slider(Fx::kMarblingPullName)->getValue(), 0.5f);
        return 0;
    };
    Open();
    EXPECT_EQ(label, L"Step 1 of 1");
    dialogs.work = [&] {
        label = Text(Fx::kMarblingStepLabelName);
        return 0;
    };
    Open();
    EXPECT_EQ(label, L"Step 0 of 0") << "after Reset the next opening starts afresh";
    EXPECT_EQ(Read(doc), before);
}

TEST_F(ProgramApplyMarbling, StepsAreAddedWalkedAndSavedAndOkKeepsTheEditedOne) {
    const Pixels before = Read(doc);
    Fx::MarbleStep first, second, third;
    first.pull = 1.0f;
    second.pull = -3.0f; // direction "2"
    third.pull = 1.0f;
    third.horizontal = 0;
    third.waviness = 2.0f;
    std::vector<std::wstring> labels;
    Pixels applied;
    dialogs.work = [&] {
        Set(Fx::kMarblingPullName, 1.0f);
        Press(Fx::kMarblingAddEvent);
        labels.push_back(Text(Fx::kMarblingStepLabelName));
        Set(Fx::kMarblingPullName, 3.0f);
        Choose(Fx::kMarblingDirectionName, L"2");
        Press(Fx::kMarblingAddEvent);
        labels.push_back(Text(Fx::kMarblingStepLabelName));
        Press(Fx::kMarblingNextEvent); // at the last step: nothing
        labels.push_back(Text(Fx::kMarblingStepLabelName));
        Press(Fx::kMarblingBackEvent);
        labels.push_back(Text(Fx::kMarblingStepLabelName));
        EXPECT_FLOAT_EQ(Slider(Fx::kMarblingPullName)->getValue(), 1.0f) << "step 1's pull shows";
        EXPECT_EQ(Text(Fx::kMarblingDirectionName), L"1") << "and its direction";
        Press(Fx::kMarblingBackEvent); // at step 1: nothing
        labels.push_back(Text(Fx::kMarblingStepLabelName));
        // An edit dropped by Next, one kept by Save.
        Set(Fx::kMarblingPullName, 9.0f);
        Press(Fx::kMarblingNextEvent);
        EXPECT_FLOAT_EQ(Slider(Fx::kMarblingPullName)->getValue(), 3.0f);
        EXPECT_EQ(Text(Fx::kMarblingDirectionName), L"2") << "a negative pull shows reversed";
        Press(Fx::kMarblingBackEvent);
        EXPECT_FLOAT_EQ(Slider(Fx::kMarblingPullName)->getValue(), 1.0f) << "the edit without Save was dropped";
        Press(Fx::kMarblingNextEvent);
        Choose(Fx::kMarblingDirectionName, L"3");
        Set(Fx::kMarblingPullName, 1.0f);
        Set(Fx::kMarblingWavinessName, 2.0f);
        // The quality slider rounds half away from zero.
        Set(Fx::kMarblingQualityName, 2.5f);
        EXPECT_FLOAT_EQ(Slider(Fx::kMarblingQualityName)->getValue(), 3.0f);
        return 1;
    };
    Open();
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"Step 1 of 1", L"Step 2 of 2", L"Step 2 of 2", L"Step 1 of 2",
                                                 L"Step 1 of 2"}));
    applied = Read(doc);
    EXPECT_NE(applied, before);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(applied, Expected({Fx::MarbleStep{}, first, third}, 3))
        << "OK applies the list with the edited step in its place, without a preview";

    // The kept list opens at step 1 with its direction.
    dialogs.work = [&] {
        EXPECT_EQ(Text(Fx::kMarblingStepLabelName), L"Step 1 of 2");
        Press(Fx::kMarblingNextEvent);
        EXPECT_EQ(Text(Fx::kMarblingDirectionName), L"3");
        EXPECT_FLOAT_EQ(Slider(Fx::kMarblingWavinessName)->getValue(), 2.0f);
        Press("onResetEffect");
        return 0;
    };
    Open();
    EXPECT_EQ(Read(doc), before);
}

TEST_F(ProgramApplyMarbling, ARecipeSavedFromTheDialogLoadsBackIntoIt) {
    const Pixels before = Read(doc);
    Fx::MarbleStep first, second;
    first.pull = 2.0f;
    second.pull = -1.5f;
    second.horizontal = 0;
    std::wstring label;
    float pullShown = 0, qualityShown = 0;
    std::wstring directionShown;
    std::vector<std::wstring> listed;
    // The main dialog builds two steps and saves them; the name dialog
    // answers "Swirl".
    dialogs.work = [&] {
        const std::wstring asked = dialogs.asked.back();
        if (asked == Fx::kSaveMarblingLayout) {
            auto* name = app_test::RegisteredSource<std::wstring>(Fx::kMarblingRecipeNameName);
            EXPECT_NE(name, nullptr);
            if (name) name->setValue(L"Swirl", nullptr);
            return 1;
        }
        Set(Fx::kMarblingPullName, 2.0f);
        Press(Fx::kMarblingAddEvent);
        Set(Fx::kMarblingPullName, 1.5f);
        Choose(Fx::kMarblingDirectionName, L"4");
        Press(Fx::kMarblingAddEvent);
        Set(Fx::kMarblingQualityName, 2.0f);
        Press(Fx::kMarblingSaveAllEvent);
        return 0;
    };
    Open();
    ASSERT_EQ(dialogs.asked.size(), 2u);
    // A fresh opening loads it: the list, step 1 and its sliders, the quality.
    dialogs.work = [&] {
        const std::wstring asked = dialogs.asked.back();
        if (asked == Fx::kLoadMarblingLayout) {
            auto* list = dynamic_cast<DB::IListDataSource*>(
                DB::DataSourceRegistry::instance()->find(Fx::kMarblingRecipeListName, false));
            EXPECT_NE(list, nullptr);
            if (!list) return 0;
            for (unsigned long i = 0; i < list->count(); ++i) listed.push_back(list->getValueAtIndex(i));
            list->setSelectedIndex(list->getIndexOfValue(L"Swirl"));
            return 1;
        }
        Press("onResetEffect");
        Set(Fx::kMarblingQualityName, 4.0f);
        Press(Fx::kMarblingLoadEvent);
        label = Text(Fx::kMarblingStepLabelName);
        pullShown = Slider(Fx::kMarblingPullName)->getValue();
        qualityShown = Slider(Fx::kMarblingQualityName)->getValue();
        Press(Fx::kMarblingNextEvent);
        directionShown = Text(Fx::kMarblingDirectionName);
        return 1;
    };
    Open();
    EXPECT_NE(std::find(listed.begin(), listed.end(), L"Swirl"), listed.end());
    EXPECT_EQ(label, L"Step 1 of 2");
    EXPECT_FLOAT_EQ(pullShown, 2.0f);
    EXPECT_FLOAT_EQ(qualityShown, 2.0f);
    EXPECT_EQ(directionShown, L"4") << "step 2's negative vertical pull";
    const Pixels applied = Read(doc);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(applied, Expected({Fx::MarbleStep{}, first, second}, 2));
    EXPECT_NE(applied, before);
}

} // namespace program_apply_marbling_test
