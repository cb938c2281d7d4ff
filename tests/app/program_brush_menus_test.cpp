// The brush, stroke and script items of the brush selector's, Scripts and
// Other menus in the started program, asked and run by command requests as
// the socket hands them over: each is reached, its check mark follows what
// it switches, and the modal menu state disables it.
#include "app/request_server.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_palette.h"
#include "brushlib/brush_selector.h"
#include "brushlib/recent_brushes.h"
#include "brushparams/brush_options.h"
#include "brushparams/brush_parameters.h"
#include "commands/command_table.h"
#include "commands/menu_state.h"
#include "content/types/script_editing.h"
#include "content/types/script_item.h"
#include "databinding/data_source.h"
#include "program_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace program_brush_menus_test {

namespace Brushes = Zantiq::Orvella::BrushLibrary;
using Zantiq::Orvella::App::ParseRequest;
using Zantiq::Orvella::App::Request;

// Counts the notifications of one data source.
class CountingListener : public Zantiq::Orvella::DataBinding::IDataListener {
public:
    explicit CountingListener(Zantiq::Orvella::DataBinding::DataSource<bool>& source) : mSource(source) {
        mSource.registerForChangeNotifications(this, false);
    }
    ~CountingListener() override { mSource.unregisterForChangeNotifications(this); }
    void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override { ++count; }
    int count = 0;

private:
    Zantiq::Orvella::DataBinding::DataSource<bool>& mSource;
};

class ProgramBrushMenus : public app_test::DocumentProgramTest {
protected:
    // The request line as the socket reads it, then run by the shell.
    std::string Request(const std::string& key) {
        Zantiq::Orvella::App::Request request;
        std::string error;
        if (!ParseRequest("command " + key, request, error)) return error;
        return shell->handle(request);
    }
    static bool Checked(const char* key) { return is_command_checked(key, ""); }
    static bool Enabled(const char* key) { return is_command_enabled(key, ""); }
};

// Every item of the families is reached in the started program, is enabled
// with and without a document, and is disabled in the modal menu state.
TEST_F(ProgramBrushMenus, EveryItemIsReachedAndFollowsTheModalMenuState) {
    const char* const keys[] = {
        "MenuBrushPalette|CategoriesAsIcons", "MenuBrushPalette|CategoriesAsList",
        "MenuBrushPalette|VariantsAsIcons",   "MenuBrushPalette|VariantsAsList",
        "MenuBrushPalette|ShowRecent",        "MenuBrushPalette|ShowPreview",
        "MenuFile|Set_Default_Variant",       "MenuOther|Toggle_Snap_To_Path",
        "MenuColorsPal|Use_Clone_Color",
    };
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(command_available(key));
        EXPECT_TRUE(Enabled(key));
        in_modal_menu_state = true;
        EXPECT_FALSE(Enabled(key)) << "disabled while the menus are modal";
        in_modal_menu_state = false;
    }
    // The two that wait for something to act on.
    EXPECT_TRUE(command_available("MenuUnkown|BuildBrush"));
    EXPECT_TRUE(command_available("MenuUnknown|DeleteStroke"));
    EXPECT_FALSE(Enabled("MenuUnknown|DeleteStroke")) << "no stroke has been saved";
    EXPECT_TRUE(command_available("MenuScriptsPal|Edit_Script"));

    ASSERT_EQ(shell->handle({"close-all", "without-asking"}), "");
    ASSERT_EQ(canvas::GetCanvasMainBuffer(), nullptr);
    for (const char* key : keys) EXPECT_TRUE(Enabled(key)) << key << " needs no document";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The four view items are two pairs of radio items: each run checks its own
// item and clears its partner's.
TEST_F(ProgramBrushMenus, SelectorViewsAreCheckedInPairs) {
    ASSERT_NE(Brushes::State().selector, nullptr);
    struct Case {
        const char* run;
        const char* partner;
    };
    const Case cases[] = {
        {"MenuBrushPalette|CategoriesAsList", "MenuBrushPalette|CategoriesAsIcons"},
        {"MenuBrushPalette|CategoriesAsIcons", "MenuBrushPalette|CategoriesAsList"},
        {"MenuBrushPalette|VariantsAsIcons", "MenuBrushPalette|VariantsAsList"},
        {"MenuBrushPalette|VariantsAsList", "MenuBrushPalette|VariantsAsIcons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        ASSERT_EQ(Request(c.run), "");
        EXPECT_TRUE(Checked(c.run));
        EXPECT_FALSE(Checked(c.partner));
    }
    EXPECT_TRUE(Brushes::State().selector->VariantsAsList());
    EXPECT_TRUE(Brushes::State().selector->CategoriesAsIcons());
}

// Recent brushes and the stroke preview each switch their own flag only; the
// selector's category and variant flags end where they began, their
// listeners told twice per run.
TEST_F(ProgramBrushMenus, RecentBrushesAndPreviewSwitchOnlyTheirOwnFlag) {
    Brushes::BrushSelector* selector = Brushes::State().selector.get();
    ASSERT_NE(selector, nullptr);
    ASSERT_NE(Brushes::State().recent, nullptr);
    struct Case {
        const char* key;
        std::function<bool()> on;
    };
    const Case cases[] = {
        {"MenuBrushPalette|ShowRecent", [] { return Brushes::State().recent->show.getValue(); }},
        {"MenuBrushPalette|ShowPreview", [] { return Brushes::IsBrushVariantPreviewVisible(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const bool categories = selector->showCategories.getValue(), variants = selector->showVariants.getValue();
        const bool before = c.on();
        EXPECT_EQ(Checked(c.key), before);
        CountingListener categoryHeard(selector->showCategories), variantHeard(selector->showVariants);
        for (int run = 1; run <= 2; ++run) {
            ASSERT_EQ(Request(c.key), "");
            EXPECT_EQ(c.on(), run == 1 ? !before : before);
            EXPECT_EQ(Checked(c.key), c.on());
            EXPECT_EQ(selector->showCategories.getValue(), categories);
            EXPECT_EQ(selector->showVariants.getValue(), variants);
        }
        EXPECT_EQ(categoryHeard.count, 4);
        EXPECT_EQ(variantHeard.count, 4);
    }
}

// Build Brush is enabled only while a dab-shaping setting differs from the
// built dab, and building ends that.
TEST_F(ProgramBrushMenus, BuildBrushWaitsForAChangedDab) {
    const char* key = "MenuUnkown|BuildBrush";
    ASSERT_FALSE(pdef_modified());
    EXPECT_FALSE(Enabled(key)) << "the dab is built";
    EXPECT_NE(Request(key), "") << "refused while there is nothing to build";
    glbOrvella.bdef.thinness = glbOrvella.built_bdef.thinness < 0.5f ? 0.75f : 0.25f;
    ASSERT_TRUE(pdef_modified());
    EXPECT_TRUE(Enabled(key));
    ASSERT_EQ(Request(key), "");
    EXPECT_FALSE(pdef_modified());
    EXPECT_FALSE(Enabled(key));
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Align to path and clone colour are switched from the menu and shown as
// checked while on (align to path through its own option's state).
TEST_F(ProgramBrushMenus, AlignToPathAndCloneColourToggle) {
    const bool align = brush_params_data_source().GetAlignToPath();
    ASSERT_EQ(Request("MenuOther|Toggle_Snap_To_Path"), "");
    EXPECT_NE(brush_params_data_source().GetAlignToPath(), align);
    ASSERT_EQ(Request("MenuOther|Toggle_Snap_To_Path"), "");
    EXPECT_EQ(brush_params_data_source().GetAlignToPath(), align);

    const char* clone = "MenuColorsPal|Use_Clone_Color";
    const bool before = glbOrvella.bdef.clone_sample != 0;
    EXPECT_EQ(Checked(clone), before);
    ASSERT_EQ(Request(clone), "");
    EXPECT_EQ(glbOrvella.bdef.clone_sample != 0, !before);
    EXPECT_EQ(Checked(clone), !before);
    ASSERT_EQ(Request(clone), "");
    EXPECT_EQ(Checked(clone), before);
}

// Edit Script opens the selected script of the current library in the
// script editor; with none selected it is disabled. Insert Script Delay is
// enabled only while a script is being recorded.
TEST_F(ProgramBrushMenus, EditScriptAndScriptDelayWaitForTheirScript) {
    struct Editor : Zantiq::Orvella::Content::IScriptEditing {
        void EditScript(Zantiq::Orvella::Content::Script& item) override { edited.push_back(&item); }
        std::vector<Zantiq::Orvella::Content::Script*> edited;
    } editor;
    orvella_test::ScopedSlot<Registered<Zantiq::Orvella::Content::IScriptEditing>> editing(&editor);
    namespace Store = Zantiq::Orvella::Content::ScriptStore;
    EXPECT_FALSE(Enabled("MenuScriptsPal|Edit_Script")) << "no script library is open yet";

    EXPECT_FALSE(Enabled("MenuOther|Insert_Script_Delay")) << "nothing is being recorded";
    ASSERT_EQ(Request("MenuScriptsPal|Record_Script"), "");
    EXPECT_TRUE(Enabled("MenuOther|Insert_Script_Delay"));
    EXPECT_EQ(Request("MenuOther|Insert_Script_Delay"), "");
    ASSERT_EQ(Request("MenuScriptsPal|Record_Script"), "");
    EXPECT_FALSE(Enabled("MenuOther|Insert_Script_Delay"));
    const short number = Store::Current();
    ASSERT_GE(number, 0);
    ASSERT_TRUE(Store::SelectScript(number));
    EXPECT_TRUE(Enabled("MenuScriptsPal|Edit_Script"));
    EXPECT_EQ(Request("MenuScriptsPal|Edit_Script"), "");
    ASSERT_EQ(editor.edited.size(), 1u);
    EXPECT_EQ(editor.edited.front(), Store::GetItemByScriptNo(number));
}

// A command request the socket refuses never reaches the command table.
TEST_F(ProgramBrushMenus, RefusedRequestsRunNothing) {
    const bool recent = Brushes::State().recent->show.getValue();
    EXPECT_NE(Request(std::string(250, 'x') + "|ShowRecent"), "") << "a key longer than 255 bytes";
    EXPECT_NE(Request("MenuBrushPalette|Show\x01Recent"), "") << "a control character";
    EXPECT_NE(Request("MenuBrushPalette|NoSuchItem"), "");
    EXPECT_EQ(Brushes::State().recent->show.getValue(), recent);
}

} // namespace program_brush_menus_test
