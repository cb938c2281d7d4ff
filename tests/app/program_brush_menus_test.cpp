// The brush, stroke and script items of the brush selector's, Scripts and
// Other menus in the started program, asked and run by command requests as
// the socket hands them over: each is reached, its check mark follows what
// it switches, and the modal menu state disables it. The variant and
// category items run their dialogs and questions as a user answers them and
// change the brush library on disk and in the selector.
#include "app/request_server.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_methods.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_palette.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_selector.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "brushlib/variant_files.h"
#include "brushlib/variant_removal.h"
#include "brushlib/recent_brushes.h"
#include "brushparams/brush_options.h"
#include "brushparams/brush_parameters.h"
#include "commands/command_table.h"
#include "commands/menu_categories.h"
#include "commands/menu_state.h"
#include "content/content_paths.h"
#include "content/content_services.h"
#include "content/types/script_editing.h"
#include "content/types/script_item.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/binding_services.h"
#include "databinding/list_data_source.h"
#include "platform/strings/string_conversions.h"
#include "platform/ui/keyboard_state.h"
#include "brushdef/brush_definition_neighbours.h"
#include "plugins/builtin/liquid_brush.h"
#include "plugins/host/plugin_brushes.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/picture_suite.h"
#include "program_brush_menus_fixture.h"
#include "program_fixture.h"
#include "resources/common_routines.h"
#include "support/session_text.h"
#include "support/test_support.h"
#include "utility/pixel.h"

#include <gtest/gtest.h>
#include <omp.h>

#include "support/current_brush.h"
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace program_brush_menus_test {

namespace Brushes = Zantiq::Orvella::BrushLib;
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
    ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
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
    active_brush().bdef.thinness = active_brush().built_bdef.thinness < 0.5f ? 0.75f : 0.25f;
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
    const bool before = active_brush().bdef.clone_sample != 0;
    EXPECT_EQ(Checked(clone), before);
    ASSERT_EQ(Request(clone), "");
    EXPECT_EQ(active_brush().bdef.clone_sample != 0, !before);
    EXPECT_EQ(Checked(clone), !before);
    ASSERT_EQ(Request(clone), "");
    EXPECT_EQ(Checked(clone), before);
}

// The brush categories of the menus read the chosen brush the shell owns.
TEST_F(ProgramBrushMenus, BrushCategoriesReadTheChosenBrush) {
    const auto saved = active_brush().bdef;
    struct Case {
        int16_t stroke;
        uint8_t wet, clone;
        int32_t dab;
        short rake, wetCategory, cloneCategory, bristles, media;
    } const cases[] = {{2, 1, 1, 3, 1, 1, 1, 1, 0}, {0, 0, 0, 8, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        active_brush().bdef.stroke_type = c.stroke;
        active_brush().bdef.wet = c.wet;
        active_brush().bdef.clone_sample = c.clone;
        active_brush().bdef.dab_type = c.dab;
        EXPECT_EQ(get_update_cat_value(70), c.rake) << c.stroke;
        EXPECT_EQ(get_update_cat_value(71), c.wetCategory);
        EXPECT_EQ(get_update_cat_value(102), c.cloneCategory);
        EXPECT_EQ(get_update_cat_value(73), c.bristles) << c.dab;
        EXPECT_EQ(get_update_cat_value(75), c.media) << c.dab;
    }
    active_brush().bdef = saved;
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

namespace program_brush_menus_test {

namespace DB = Zantiq::Orvella::DataBinding;

Brushes::BrushCategoryLibrary& Categories() { return *Brushes::BrushCategoryLibrary::Current(Brushes::State()); }

// A file of the user's tree of the open library.
std::filesystem::path UserFile(const std::wstring& category, const std::wstring& variant, const wchar_t* prefix,
                               const wchar_t* extension) {
    std::wstring path;
    EXPECT_TRUE(Brushes::compute_library_variant_file_path(Brushes::GetCurrentBrushLibraryName(), category, variant,
                                                           prefix, extension, path, Brushes::kUserDomain));
    return std::filesystem::path(w_to_utf8(path)); // the bytes on disk, whatever the locale
}

// Names the new category in the Add Category dialog.
void NameNewCategory(UserDialogs& dialogs, const std::wstring& name) {
    dialogs.fill["Brushes/Add Category"] = [name] {
        UserDialogs::Type("Save-New-Category-Dialog-Category-Name", name);
        return 1;
    };
}

using DialogsSlot = orvella_test::ScopedSlot<Registered<Zantiq::Orvella::Content::ILibraryDialogs>>;

// The variant and category items are reached; those that remove what the
// user made are enabled only for it, the others follow the generic rule.
TEST_F(ProgramBrushMenus, VariantAndCategoryItemsFollowTheirRules) {
    UserDialogs dialogs;
    const DialogsSlot answering(&dialogs);
    const char* const generic[] = {"MenuFile|New_Brush_Category", "MenuFile|Save_Variant", "MenuFile|Copy_Variant",
                                   "MenuFile|Restore_Default_Variant", "MenuFile|Restore_All_Variants"};
    for (const char* key : generic) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(command_available(key));
        EXPECT_TRUE(Enabled(key));
        in_modal_menu_state = true;
        EXPECT_FALSE(Enabled(key));
        in_modal_menu_state = false;
    }
    ASSERT_TRUE(Brushes::is_application_brush()) << "the start-up brush came with the program";
    for (const char* key : {"MenuFile|Remove_Variant", "MenuBrushPalette|RemoveVariant", "MenuBrushPalette|RemoveCategory"}) {
        EXPECT_TRUE(command_available(key)) << key;
        EXPECT_FALSE(Enabled(key)) << key << ": a shipped brush cannot be removed";
    }
    EXPECT_TRUE(command_available("MenuFile|Remove_Brush_Category"));
    EXPECT_FALSE(Enabled("MenuFile|Remove_Brush_Category")) << "the user has no category of his own";
    // Unanswered dialogs change nothing.
    const std::size_t categories = Categories().ItemCount();
    for (const char* key : generic) {
        if (std::string(key).find("Restore") != std::string::npos) continue;
        EXPECT_EQ(Request(key), "") << key;
    }
    EXPECT_EQ(Categories().ItemCount(), categories);
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"Brushes/Add Category", "Brushes/Save Variant",
                                                       "Brushes/Copy Variant"}));
}

// New Brush Category makes a category of the user's holding the brush as set
// up now and makes it current; a second one of the same name (any case) gets
// a numbered key. Remove Brush Category offers only the user's categories,
// asks, and moves the chosen one's folder to the Trash; a declined question
// keeps it.
TEST_F(ProgramBrushMenus, NewCategoriesAreMadeAndRemoved) {
    UserDialogs dialogs;
    const DialogsSlot answering(&dialogs);
    const std::wstring variant = Brushes::CurrentBrushSelection::getVariantKey();
    const float opacity = active_brush().bdef.opacity < 0.5f ? 0.75f : 0.25f;
    active_brush().bdef.opacity = opacity;
    NameNewCategory(dialogs, L"Mine");
    ASSERT_EQ(Request("MenuFile|New_Brush_Category"), "");
    ASSERT_NE(Categories().GetItem(L"Mine"), nullptr);
    EXPECT_EQ(Brushes::CurrentBrushSelection::getCategoryKey(), L"Mine");
    EXPECT_EQ(Brushes::CurrentBrushSelection::getVariantKey(), variant);
    EXPECT_TRUE(std::filesystem::exists(UserFile(L"Mine", variant, L"", L".xml")));
    EXPECT_FLOAT_EQ(active_brush().bdef.opacity, opacity) << "the copy holds the brush as set up";
    EXPECT_TRUE(Enabled("MenuFile|Remove_Brush_Category"));
    EXPECT_TRUE(Enabled("MenuFile|Remove_Variant")) << "the brush is the user's now";

    struct Case {
        std::wstring typed, key, shown;
    };
    const Case cases[] = {
        {L"mine", L"mine 002", L"mine"},           // taken, letter case aside
        {L"bad/name", L"", L""},                   // cannot name a folder: nothing made
        {std::wstring(46, L'x'), L"", L""},        // longer than 45
        {std::wstring(45, L'y'), std::wstring(45, L'y'), std::wstring(45, L'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(w_to_utf8(c.typed));
        const std::size_t before = Categories().ItemCount();
        NameNewCategory(dialogs, c.typed);
        ASSERT_EQ(Request("MenuFile|New_Brush_Category"), "");
        if (c.key.empty()) {
            EXPECT_EQ(Categories().ItemCount(), before);
            continue;
        }
        ASSERT_NE(Categories().GetItem(c.key), nullptr);
        EXPECT_EQ(Categories().GetItem(c.key)->GetDisplayName(), c.shown);
    }

    // The chooser lists only the user's own categories.
    std::vector<std::wstring> offered;
    dialogs.fill["Libraries/Select Library"] = [&offered] {
        auto* list = UserDialogs::Source<DB::ListDataSource<std::wstring>>("export-library-library-list");
        if (!list) return 0;
        for (unsigned long i = 0; i < list->count(); ++i) offered.push_back(list->getKeyAtIndex(i));
        return list->setSelectedKey(L"Mine") ? 1 : 0;
    };
    const std::filesystem::path folder = UserFile(L"Mine", variant, L"", L".xml").parent_path();
    dialogs.answer = 0;
    ASSERT_EQ(Request("MenuFile|Remove_Brush_Category"), "");
    EXPECT_NE(Categories().GetItem(L"Mine"), nullptr) << "declined";
    EXPECT_TRUE(std::filesystem::exists(folder));
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"Mine", L"mine 002", std::wstring(45, L'y')}));
    dialogs.answer = 1;
    ASSERT_EQ(Request("MenuFile|Remove_Brush_Category"), "");
    EXPECT_EQ(Categories().GetItem(L"Mine"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(std::filesystem::exists(folder.string() + ".jpg")) << "its icon goes too";
    EXPECT_NE(Brushes::CurrentBrushSelection::getCategoryKey(), L"Mine") << "the brush moved to another category";
    EXPECT_EQ(Brushes::State().variants.GetLibraryByKey(L"Mine"), nullptr) << "its variants are forgotten";
    bool trashed = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.folder("data")))
        if (entry.path().filename() == "Mine" && entry.path().string().find("Trash") != std::string::npos) trashed = true;
    EXPECT_TRUE(trashed) << "the folder can be brought back from the Trash";

    // The last variant of a category goes only with the category.
    ASSERT_TRUE(Brushes::goto_brush_by_key(L"mine 002", std::wstring()));
    dialogs.answer = 0;
    ASSERT_EQ(Request("MenuFile|Remove_Variant"), "");
    EXPECT_NE(Categories().GetItem(L"mine 002"), nullptr) << "declined";
    dialogs.answer = 1;
    ASSERT_EQ(Request("MenuFile|Remove_Variant"), "");
    EXPECT_EQ(Categories().GetItem(L"mine 002"), nullptr);
    ASSERT_TRUE(Brushes::goto_brush_by_key(std::wstring(45, L'y'), std::wstring()));
    ASSERT_EQ(Request("MenuBrushPalette|RemoveCategory"), "");
    EXPECT_EQ(Categories().GetItem(std::wstring(45, L'y')), nullptr);
    EXPECT_FALSE(Enabled("MenuFile|Remove_Brush_Category")) << "none of the user's is left";
    EXPECT_EQ(std::count(dialogs.asked.begin(), dialogs.asked.end(), "RemoveLastVariant"), 2);
}

// Save Variant proposes the current variant's name, saves the brush under
// the typed name into the chosen category, and asks before replacing; a
// name that cannot name a file saves nothing. Remove Variant asks and
// deletes the user's variant, the first variant left becoming the brush.
TEST_F(ProgramBrushMenus, VariantsAreSavedAndRemoved) {
    UserDialogs dialogs;
    const DialogsSlot answering(&dialogs);
    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    const std::wstring shown = Brushes::CurrentBrushSelection::getVariantDisplayName();
    std::wstring proposed, preselected;
    std::wstring typed = L"My Round";
    dialogs.fill["Brushes/Save Variant"] = [&] {
        auto* name = UserDialogs::Source<DB::DataSource<std::wstring>>("Save-Variant-Dialog-Variant-Name");
        auto* list = UserDialogs::Source<DB::ListDataSource<std::wstring>>("category-list");
        if (!name || !list) return 0;
        proposed = name->getValue();
        preselected = list->getKeyAtIndex(list->getSelectedIndex());
        name->setValue(typed, nullptr);
        return 1;
    };
    ASSERT_EQ(Request("MenuFile|Save_Variant"), "");
    EXPECT_EQ(proposed, shown);
    EXPECT_EQ(preselected, category);
    const std::filesystem::path saved = UserFile(category, L"My Round", L"", L".xml");
    EXPECT_TRUE(std::filesystem::exists(saved));
    Brushes::BrushVariantLibrary* variants = Brushes::BrushVariantLibrary::Current(Brushes::State());
    ASSERT_NE(variants, nullptr);
    ASSERT_NE(variants->GetItem(L"My Round"), nullptr) << "listed in the selector";

    // Saving again over it is asked first.
    const auto written = std::filesystem::last_write_time(saved);
    dialogs.answer = 0;
    ASSERT_EQ(Request("MenuFile|Save_Variant"), "");
    EXPECT_EQ(std::filesystem::last_write_time(saved), written) << "declined: not replaced";
    EXPECT_EQ(dialogs.asked.back(), "ReplaceVariant");
    typed = L"no:good";
    ASSERT_EQ(Request("MenuFile|Save_Variant"), "");
    EXPECT_EQ(variants->GetItem(L"no:good"), nullptr);
    EXPECT_FALSE(reporter.lines.empty()) << "the refused name is told";

    ASSERT_TRUE(Brushes::goto_brush_by_key(category, L"My Round"));
    EXPECT_TRUE(Enabled("MenuBrushPalette|RemoveVariant"));
    dialogs.answer = 0;
    ASSERT_EQ(Request("MenuBrushPalette|RemoveVariant"), "");
    EXPECT_TRUE(std::filesystem::exists(saved)) << "declined";
    EXPECT_EQ(dialogs.asked.back(), "RemoveVariant");
    dialogs.answer = 1;
    ASSERT_EQ(Request("MenuBrushPalette|RemoveVariant"), "");
    EXPECT_FALSE(std::filesystem::exists(saved));
    variants = Brushes::BrushVariantLibrary::Current(Brushes::State());
    EXPECT_EQ(variants->GetItem(L"My Round"), nullptr);
    EXPECT_EQ(Brushes::CurrentBrushSelection::getVariantKey(), variants->GetItem(std::size_t(0))->GetKey());
}

// Copy Variant offers the library's other categories, the first chosen, and
// copies the variant's files into the chosen one.
TEST_F(ProgramBrushMenus, CopyVariantOffersTheOtherCategories) {
    UserDialogs dialogs;
    const DialogsSlot answering(&dialogs);
    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    const std::wstring variant = Brushes::CurrentBrushSelection::getVariantKey();
    std::vector<std::wstring> offered;
    unsigned long chosen = 99;
    dialogs.fill["Brushes/Copy Variant"] = [&] {
        auto* list = UserDialogs::Source<DB::ListDataSource<short>>("Dialog-Copy-Variant-Brush");
        if (!list) return 0;
        chosen = list->getSelectedIndex();
        for (unsigned long i = 0; i < list->count(); ++i) offered.push_back(list->getValueAtIndex(i));
        list->setSelectedIndex(offered.size() - 1);
        return 1;
    };
    ASSERT_EQ(Request("MenuFile|Copy_Variant"), "");
    EXPECT_EQ(chosen, 0u);
    ASSERT_EQ(offered.size(), Categories().ItemCount() - 1);
    EXPECT_EQ(std::find(offered.begin(), offered.end(), Brushes::CurrentBrushSelection::getCategoryDisplayName()),
              offered.end()) << "never the category it is in";
    Zantiq::Orvella::Content::LibraryItem* last = Categories().GetItem(Categories().ItemCount() - 1);
    const std::wstring target = last->GetKey() == category ? Categories().GetItem(Categories().ItemCount() - 2)->GetKey()
                                                           : last->GetKey();
    const std::filesystem::path copy = UserFile(target, variant, L"", L".xml");
    EXPECT_TRUE(std::filesystem::exists(copy));
    auto* targetVariants = dynamic_cast<Brushes::BrushVariantLibrary*>(Brushes::State().variants.GetLibraryByKey(target));
    ASSERT_NE(targetVariants, nullptr);
    EXPECT_NE(targetVariants->GetItem(variant), nullptr);
    // Leave the library as it was for the tests after.
    ASSERT_TRUE(Brushes::goto_brush_by_key(target, variant));
    dialogs.answer = 1;
    ASSERT_EQ(Request("MenuFile|Remove_Variant"), "");
    EXPECT_FALSE(std::filesystem::exists(copy));
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, variant));
}

// Restore Default Variant throws away the cached edits of the current
// variant, reads it again and records its line; Restore All Variants (or
// Restore Default Variant with the option key held) asks first and then does
// so for every variant of the library.
TEST_F(ProgramBrushMenus, RestoreThrowsAwayTheCachedEdits) {
    UserDialogs dialogs;
    const DialogsSlot answering(&dialogs);
    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    const std::wstring variant = Brushes::CurrentBrushSelection::getVariantKey();
    const std::filesystem::path cached = UserFile(category, variant, L"c_", L".xml");
    ASSERT_EQ(Request("MenuFile|Restore_Default_Variant"), "");
    const float opacity = active_brush().bdef.opacity;
    const float edited = opacity < 0.5f ? 0.8f : 0.2f;
    // The option key, held or not while the item runs.
    struct Keys : Zantiq::Orvella::Platform::IKeyboardState {
        uint32_t HeldModifiers() override { return held; }
        uint32_t held = 0;
    } keys;
    const orvella_test::ScopedSlot<Zantiq::Orvella::Platform::KeyboardState> keyboard(&keys);
    constexpr uint32_t kOption = 0x0800;
    struct Case {
        const char* key;
        uint32_t held;
        int answer;
        bool restored;
        bool alertsOff;
    };
    const Case cases[] = {
        {"MenuFile|Restore_Default_Variant", 0, 0, true, false},        // asks nothing
        {"MenuFile|Restore_Default_Variant", kOption, 0, false, false}, // every variant: asked, declined
        {"MenuFile|Restore_All_Variants", 0, 0, false, false},          // declined
        {"MenuFile|Restore_All_Variants", 0, 1, true, false},
        {"MenuFile|Restore_All_Variants", kOption, 1, true, false},     // still every variant
        {"MenuFile|Restore_All_Variants", 0, 1, false, true},           // nobody asked: no
        {"MenuFile|Restore_Default_Variant", 0, 0, true, true},         // asks nothing, alerts or not
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " held " + std::to_string(c.held) + " answered " + std::to_string(c.answer) +
                     (c.alertsOff ? " alerts off" : ""));
        SetNoAlerts(c.alertsOff);
        keys.held = c.held;
        active_brush().bdef.opacity = edited;
        Brushes::update_brush_cache(true);
        ASSERT_TRUE(std::filesystem::exists(cached));
        dialogs.answer = c.answer;
        std::string recorded;
        {
            orvella_test::RecordingChannel channel;
            ASSERT_EQ(Request(c.key), "");
            recorded = channel.text();
        }
        EXPECT_EQ(recorded.find("restore_current_variant") != std::string::npos, c.restored) << recorded;
        EXPECT_EQ(std::filesystem::exists(cached), !c.restored);
        EXPECT_FLOAT_EQ(active_brush().bdef.opacity, c.restored ? opacity : edited);
    }
    SetNoAlerts(false);
    EXPECT_EQ(std::count(dialogs.asked.begin(), dialogs.asked.end(), "RestoreAllVariants"), 4);
}

// The Save Variant dialog's New Category button adds a category to its list
// that is made only when the dialog is confirmed with it chosen: its
// folder, its icon and the variant saved into it. Cancelled, nothing is
// left on disk.
TEST_F(ProgramBrushMenus, SaveVariantMakesItsNewCategoryOnlyOnOK) {
    UserDialogs dialogs;
    const DialogsSlot answering(&dialogs);
    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    NameNewCategory(dialogs, L"Fresh");
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        std::wstring chosen;
        dialogs.fill["Brushes/Save Variant"] = [&chosen, answer] {
            DB::IEventResponder* add = DB::EventResponderRegistry::instance()->find("add-new-category");
            auto* list = UserDialogs::Source<DB::ListDataSource<std::wstring>>("category-list");
            if (!add || !list) return 0;
            add->onEvent(nullptr, nullptr, nullptr);
            chosen = list->getKeyAtIndex(list->getSelectedIndex());
            UserDialogs::Type("Save-Variant-Dialog-Variant-Name", L"Fresh Round");
            return answer;
        };
        ASSERT_EQ(Request("MenuFile|Save_Variant"), "");
        EXPECT_EQ(chosen, L"Fresh") << "the new category is chosen in the list";
        const std::filesystem::path saved = UserFile(L"Fresh", L"Fresh Round", L"", L".xml");
        EXPECT_EQ(std::filesystem::exists(saved), answer == 1);
        EXPECT_EQ(std::filesystem::exists(saved.parent_path().string() + ".jpg"), answer == 1) << "its icon";
        EXPECT_EQ(Categories().GetItem(L"Fresh") != nullptr, answer == 1);
    }
    EXPECT_EQ(Brushes::CurrentBrushSelection::getCategoryKey(), category) << "saving does not switch the brush";
    ASSERT_TRUE(Brushes::delete_category(L"Fresh"));
}

// A new category asked for in the Save Variant dialog under a name no
// category can be made of is told and leaves nothing chosen: confirming then
// saves nothing anywhere, and no folder is made.
TEST_F(ProgramBrushMenus, SaveVariantRefusesANewCategoryWithoutAKey) {
    UserDialogs dialogs;
    const DialogsSlot answering(&dialogs);
    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    NameNewCategory(dialogs, L"bad/name");
    std::vector<std::wstring> listed;
    unsigned long selected = 0;
    dialogs.fill["Brushes/Save Variant"] = [&] {
        DB::IEventResponder* add = DB::EventResponderRegistry::instance()->find("add-new-category");
        auto* list = UserDialogs::Source<DB::ListDataSource<std::wstring>>("category-list");
        if (!add || !list) return 0;
        add->onEvent(nullptr, nullptr, nullptr);
        for (unsigned long i = 0; i < list->count(); ++i) listed.push_back(list->getKeyAtIndex(i));
        selected = list->getSelectedIndex();
        UserDialogs::Type("Save-Variant-Dialog-Variant-Name", L"Keyless Round");
        return 1;
    };
    const std::size_t told = alerts.texts.size();
    ASSERT_EQ(Request("MenuFile|Save_Variant"), "");
    EXPECT_EQ(listed.size(), Categories().ItemCount()) << "no entry for the refused category";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), std::wstring()), 0);
    EXPECT_EQ(selected, Zantiq::Orvella::DataBinding::NoSelection);
    EXPECT_EQ(alerts.texts.size(), told + 2) << "the refused name and the unsaved variant are told";
    EXPECT_FALSE(std::filesystem::exists(UserFile(category, L"Keyless Round", L"", L".xml")));
    EXPECT_FALSE(std::filesystem::exists(UserFile(L"bad", L"name", L"", L".xml").parent_path()));
    EXPECT_EQ(Brushes::CurrentBrushSelection::getCategoryKey(), category);
}

// A variant whose files cannot be copied is told: Copy Variant leaves the
// target without it, New Brush Category still saves the brush's settings
// into the new category and says that its files did not come along.
TEST_F(ProgramBrushMenus, AFailedCopyIsTold) {
    UserDialogs dialogs;
    const DialogsSlot answering(&dialogs);
    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    dialogs.fill["Brushes/Save Variant"] = [] {
        UserDialogs::Type("Save-Variant-Dialog-Variant-Name", L"Lost Round");
        return 1;
    };
    ASSERT_EQ(Request("MenuFile|Save_Variant"), "");
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, L"Lost Round"));
    // Its definition goes behind the program's back; the list still has it.
    const std::filesystem::path file = UserFile(category, L"Lost Round", L"", L".xml");
    const std::filesystem::path aside = file.string() + ".aside";
    std::filesystem::rename(file, aside);

    std::wstring target;
    dialogs.fill["Brushes/Copy Variant"] = [&target] {
        auto* list = UserDialogs::Source<DB::ListDataSource<short>>("Dialog-Copy-Variant-Brush");
        if (!list || list->count() == 0) return 0;
        target = list->getValueAtIndex(0);
        return 1;
    };
    std::size_t told = alerts.texts.size();
    ASSERT_EQ(Request("MenuFile|Copy_Variant"), "");
    ASSERT_FALSE(target.empty());
    ASSERT_EQ(alerts.texts.size(), told + 1);
    EXPECT_NE(alerts.texts.back().find("Lost Round"), std::string::npos) << alerts.texts.back();
    Categories().ForEachItem([&](Zantiq::Orvella::Content::LibraryItem* item) {
        if (item->GetKey() != category)
            EXPECT_FALSE(std::filesystem::exists(UserFile(item->GetKey(), L"Lost Round", L"", L".xml")));
    });

    told = alerts.texts.size();
    NameNewCategory(dialogs, L"Lost");
    ASSERT_EQ(Request("MenuFile|New_Brush_Category"), "");
    EXPECT_EQ(alerts.texts.size(), told + 1) << "the files left behind are told";
    ASSERT_NE(Categories().GetItem(L"Lost"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(UserFile(L"Lost", L"Lost Round", L"", L".xml"))) << "its settings are saved";
    EXPECT_EQ(Brushes::CurrentBrushSelection::getCategoryKey(), L"Lost");

    // Put back as it was for the tests after.
    ASSERT_TRUE(Brushes::delete_category(L"Lost"));
    std::filesystem::rename(aside, file);
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, L"Lost Round"));
    ASSERT_TRUE(Brushes::delete_current_variant(false));
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A category and a variant named outside ASCII are written under those
// names and read back the same when the library is opened again.
TEST_F(ProgramBrushMenus, NamesOutsideAsciiSaveAndReopen) {
    UserDialogs dialogs;
    const DialogsSlot answering(&dialogs);
    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    const std::wstring variant = Brushes::CurrentBrushSelection::getVariantKey();
    const std::wstring folderName = L"\u00d6lfarben \u6c34\u5f69", variantName = L"Runder Pinsel \u00fc";
    NameNewCategory(dialogs, folderName);
    ASSERT_EQ(Request("MenuFile|New_Brush_Category"), "");
    ASSERT_NE(Categories().GetItem(folderName), nullptr);
    dialogs.fill["Brushes/Save Variant"] = [&variantName] {
        UserDialogs::Type("Save-Variant-Dialog-Variant-Name", variantName);
        return 1;
    };
    ASSERT_EQ(Request("MenuFile|Save_Variant"), "");
    const std::filesystem::path saved = UserFile(folderName, variantName, L"", L".xml");
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(saved.parent_path().filename().string(), w_to_utf8(folderName)) << "the folder bears the name";
    const std::string before = orvella_test::ScratchFolder::read(saved.string());
    ASSERT_FALSE(before.empty());

    ASSERT_TRUE(Brushes::open_brush_library(Brushes::GetCurrentBrushLibraryName(), false));
    ASSERT_NE(Categories().GetItem(folderName), nullptr);
    EXPECT_EQ(Categories().GetItem(folderName)->GetDisplayName(), folderName);
    ASSERT_TRUE(Brushes::goto_brush_by_key(folderName, variantName));
    EXPECT_EQ(Brushes::CurrentBrushSelection::getVariantKey(), variantName);
    EXPECT_EQ(orvella_test::ScratchFolder::read(saved.string()), before) << "reading changes nothing";

    ASSERT_TRUE(Brushes::delete_category(folderName));
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, variant));
}

// A category that came with the program is hidden, not deleted, by Remove
// Category; the brush moves to a category still shown.
TEST_F(ProgramBrushMenus, RemoveCategoryHidesAShippedCategory) {
    UserDialogs dialogs;
    const DialogsSlot answering(&dialogs);
    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    ASSERT_FALSE(Brushes::FilterUserCategoriesOnly(category)) << "the start-up category is shipped";
    dialogs.fill["Brushes/Save Variant"] = [] {
        UserDialogs::Type("Save-Variant-Dialog-Variant-Name", L"Own Round");
        return 1;
    };
    ASSERT_EQ(Request("MenuFile|Save_Variant"), "");
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, L"Own Round"));
    ASSERT_TRUE(Enabled("MenuBrushPalette|RemoveCategory")) << "the brush is the user's";
    dialogs.answer = 1;
    ASSERT_EQ(Request("MenuBrushPalette|RemoveCategory"), "");
    Zantiq::Orvella::Content::LibraryItem* item = Categories().GetItem(category);
    ASSERT_NE(item, nullptr) << "kept";
    EXPECT_FALSE(item->IsVisible());
    EXPECT_NE(Brushes::CurrentBrushSelection::getCategoryKey(), category);
    EXPECT_EQ(dialogs.asked.back(), "RemoveCategoryWarning");
    // Shown again and the user's variant removed, for the tests after.
    item->SetVisible(true);
    ASSERT_TRUE(item->SaveHeader());
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, L"Own Round"));
    ASSERT_TRUE(Brushes::delete_current_variant(false));
    EXPECT_FALSE(std::filesystem::exists(UserFile(category, L"Own Round", L"", L".xml")));
}


// A played stroke of 20 points along row 60, from column 40 to 154.
std::string RowStroke() {
    std::string s = "stroke_start\n";
    for (int i = 0; i < 20; ++i)
        s += "pnt x " + std::to_string(40 + 6 * i) + ".0 y 60.0 time " + std::to_string(100 + 4 * i) + " prs 1.0\n";
    return s + "stroke_end\n";
}

// The sample plug-in's brush, built into the program: its script line
// makes it the method, it stamps its dabs along a played stroke
// (undone as one step, the same pixels on one thread as on many), the line
// is recorded again, and a variant saved with it keeps its identifier and
// settings and paints the same when chosen from the selector.
TEST_F(ProgramBrushMenus, TheSampleBrushPaintsRecordsAndKeepsItsVariant) {
    namespace Plugins = Zantiq::Orvella::Plugins::Host;
    ASSERT_TRUE(Plugins::plugin_brush_is_loaded("Orvella Sample Dab Built In"));
    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    const std::wstring before = Brushes::CurrentBrushSelection::getVariantKey();
    const std::string stroke = RowStroke();
    const std::vector<uint32_t> blank = Read(doc);
    // Chosen in the method popups (the plug-in category, then the sample's
    // entry after the built-in brushes), the brush is recorded as its script
    // line; played, the line chooses it.
    int16_t sample_entry = 0;
    for (const auto* b : Plugins::registry().plugin_brushes)
        if (b->identifier == "Orvella Sample Dab Built In") sample_entry = int16_t(b->menu_index - 100);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        Brushes::set_brush_method(Brushes::kPluginMethodCategory);
        Brushes::methods_respond_proc_2();
        Brushes::set_brush_submethod(sample_entry);
        Brushes::methods_respond_proc();
        recorded = channel.text();
    }
    EXPECT_NE(recorded.find("plugin_method \"Orvella Sample Dab Built In\""), std::string::npos) << recorded;
    ASSERT_TRUE(Plugins::plugin_brush_is_active(Brush::ActiveBrushOwner::get().brush()));
    Brushes::set_brush_method(1);
    Brushes::methods_respond_proc_2();
    ASSERT_FALSE(Plugins::plugin_brush_is_active(Brush::ActiveBrushOwner::get().brush()));
    ASSERT_EQ(Play("plugin_method \"Orvella Sample Dab Built In\"\n"), "");
    ASSERT_TRUE(Plugins::plugin_brush_is_active(Brush::ActiveBrushOwner::get().brush()));
    ASSERT_EQ(Play(stroke), "");
    const std::vector<uint32_t> painted = Read(doc);
    const uint32_t colour = active_brush().BSR.cur_color & 0xFFFFFFu;
    // Dabs of radius 8 along the row: painted in the brush's colour at the
    // middle of the stroke, nothing far off it.
    EXPECT_EQ(painted[size_t(60) * size_t(doc->width) + 100] & 0xFFFFFFu, colour);
    EXPECT_EQ(painted[size_t(67) * size_t(doc->width) + 100] & 0xFFFFFFu, colour);
    EXPECT_EQ(painted[size_t(80) * size_t(doc->width) + 100], blank[size_t(80) * size_t(doc->width) + 100]);
    ASSERT_TRUE(execute_command("MenuEdit|Undo", CMDParams(0, 0, "MenuEdit|Undo", "", "MenuEdit|Undo")));
    EXPECT_TRUE(Read(doc) == blank) << "the stroke is undone as one step";
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    ASSERT_EQ(Play(stroke), "");
    omp_set_num_threads(threads);
    EXPECT_TRUE(Read(doc) == painted) << "one thread paints the same pixels";

    // Saved as a variant: the identifier and the brush's settings go with it.
    UserDialogs dialogs;
    const DialogsSlot answering(&dialogs);
    dialogs.fill["Brushes/Save Variant"] = [] {
        UserDialogs::Type("Save-Variant-Dialog-Variant-Name", L"Sample Dab");
        return 1;
    };
    ASSERT_EQ(Request("MenuFile|Save_Variant"), "");
    const std::filesystem::path saved = UserFile(category, L"Sample Dab", L"", L".xml");
    ASSERT_TRUE(std::filesystem::exists(saved));
    // Another variant of the category (one read from its file) is an
    // ordinary brush again.
    Brushes::BrushVariantLibrary* variants = Brushes::BrushVariantLibrary::Current(Brushes::State());
    ASSERT_NE(variants, nullptr);
    std::wstring other;
    for (std::size_t i = 0; i < variants->ItemCount() && other.empty(); ++i) {
        const std::wstring key = variants->GetItem(i)->GetKey();
        if (key != before && key != L"Sample Dab") other = key;
    }
    ASSERT_FALSE(other.empty());
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, other));
    EXPECT_FALSE(Plugins::plugin_brush_is_active(Brush::ActiveBrushOwner::get().brush()))
        << "an ordinary variant unlocks the plug-in brush";
    ASSERT_TRUE(execute_command("MenuEdit|Undo", CMDParams(0, 0, "MenuEdit|Undo", "", "MenuEdit|Undo")));
    ASSERT_TRUE(Read(doc) == blank);
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, L"Sample Dab"));
    EXPECT_TRUE(Plugins::plugin_brush_is_active(Brush::ActiveBrushOwner::get().brush()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(active_brush().bdef.identifier)), "\x1bOrvella Sample Dab Built In");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(active_brush().bdef.private_data)), "\x06size=8");
    ASSERT_EQ(Play(stroke), "");
    EXPECT_TRUE(Read(doc) == painted) << "the variant paints as the brush it was saved from";
    // The options button steps the brush's dab size (8, 16, 4, 8), which the
    // brush then packs into a variant.
    for (const char* size : {"\x07size=16", "\x06size=4", "\x06size=8"}) {
        ASSERT_EQ(Request("Plugin Brush Options"), "");
        BrushDef::BrushDefinition packed = active_brush().bdef;
        Registered<BrushDef::IPluginBrushes>::get().plugin_brush_variant_save(packed);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(packed.private_data)), size);
    }

    dialogs.answer = 1;
    ASSERT_EQ(Request("MenuBrushPalette|RemoveVariant"), "");
    // The variant the test began with loses its edit (the plug-in method).
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, before));
    ASSERT_EQ(Request("MenuFile|Restore_Default_Variant"), "");
    EXPECT_FALSE(Plugins::plugin_brush_is_active(Brush::ActiveBrushOwner::get().brush()));
}
// The built-in hue, saturation, value, glow, overlay, add-grain, confusion,
// scratch remover, graphic print, blur, comb, relief, sharpen and liquid brushes, each chosen by its script line under a blue
// current colour: a played stroke reworks the paint under it and nothing
// beside it, is undone as one step, and plays back to the same pixels on one
// thread.
TEST_F(ProgramBrushMenus, EachBuiltInBrushReworksThePaintUnderItsStroke) {
    namespace Plugins = Zantiq::Orvella::Plugins::Host;
    const std::string stroke = RowStroke();
    auto undo = [] { return execute_command("MenuEdit|Undo", CMDParams(0, 0, "MenuEdit|Undo", "", "MenuEdit|Undo")); };
    ASSERT_EQ(Play("edit_fill apreture_type 0 amount 1 red1 200 green1 100 blue1 60\n"), "");
    const std::vector<uint32_t> filled = Read(doc);
    const size_t on = size_t(60) * size_t(doc->width) + 100, off = size_t(90) * size_t(doc->width) + 100;
    // Glow lights the paint toward the current colour: black would leave it.
    const uint32_t colour = *engine_context().current_rgb;
    auto choose_colour = [](uint32_t rgb) {
        *engine_context().current_rgb = rgb;
        *engine_context().current_hsv = Utility::rgb2hsv(rgb);
        set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), rgb);
        brush_color_change(engine(), active_brush());
    };
    // Each brush's stroke reworks `before` under it and nothing beside it,
    // undoes as one step and plays back to the same pixels on one thread.
    // `anywhere`: some pixel of the stroke's row changes, for brushes whose
    // overlapping dabs may turn a pattern back at any one pixel.
    auto reworks = [&](const char* identifier, const std::vector<uint32_t>& before, bool anywhere) {
        SCOPED_TRACE(identifier);
        ASSERT_TRUE(Plugins::plugin_brush_is_loaded(identifier));
        ASSERT_EQ(Play(std::string("plugin_method \"") + identifier + "\"\n"), "");
        ASSERT_TRUE(Plugins::plugin_brush_is_active(Brush::ActiveBrushOwner::get().brush()));
        ASSERT_EQ(Play(stroke), "");
        const std::vector<uint32_t> painted = Read(doc);
        const auto row_start = painted.begin() + std::ptrdiff_t(on - 100);
        if (anywhere)
            EXPECT_FALSE(std::equal(row_start, row_start + doc->width, before.begin() + std::ptrdiff_t(on - 100)))
                << "reworked under the stroke";
        else
            EXPECT_NE(painted[on] & 0xFFFFFFu, before[on] & 0xFFFFFFu) << "reworked under the stroke";
        EXPECT_EQ(painted[off], before[off]) << "nothing beside it";
        ASSERT_TRUE(undo());
        EXPECT_TRUE(Read(doc) == before) << "undone as one step";
        const int threads = omp_get_max_threads();
        omp_set_num_threads(1);
        ASSERT_EQ(Play(stroke), "");
        omp_set_num_threads(threads);
        EXPECT_TRUE(Read(doc) == painted) << "one thread paints the same pixels";
        ASSERT_TRUE(undo());
    };
    choose_colour(0x0000FFu);
    for (const char* identifier : {"XQZ VKJ Hue Brush", "XQZ VKJ Hue Add Brush", "XQZ VKJ Hue Sat Brush",
                                   "XQZ VKJ Sat Add Brush", "XQZ VKJ Val Add Brush", "XQZ VKJ Val Add Sat Sub Brush",
                                   "XQZ VKJ Glow Brush", "XQZ VKJ Overlay Brush", "XQZ WQK Add Grain Brush"})
        reworks(identifier, filled, false);
    // Confusion, Scratch Remover and the filter brushes leave flat paint as
    // it is (or, Graphic Print, only recurve it): they rework a pattern
    // around the stroke's row, a checker or, for the relief and the comb
    // (which keep a checker), stripes.
    auto lay = [&](int (*parity)(int x, int y)) {
        std::vector<uint32_t> row(size_t(doc->width));
        for (int y = 40; y < 80; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = parity(x, y) ? filled[0] : filled[0] ^ 0x00FFFFFFu;
            EXPECT_EQ(Plugins::picture_suite_functions().PutPictureRow(doc, kPictureLayerColor, int16_t(y), 0,
                                                                       int16_t(doc->width), row.data()),
                      kXqzNoError);
        }
        return Read(doc);
    };
    const std::vector<uint32_t> checkered = lay([](int x, int y) { return (x + y) % 2; });
    for (const char* identifier : {"XQZ WQK Confusion Brush", "XQZ WQK Scratch Remover Brush",
                                   "XQZ WQK Graphic Print Brush", "XQZ WQK Blur Brush", "XQZ WQK Sharpen Brush"})
        reworks(identifier, checkered, true);
    // The liquid brushes move the checker's pixels about under the stroke.
    for (const auto& brush : Zantiq::Orvella::Plugins::Builtin::LiquidBrush::kBrushes) reworks(brush.identifier, checkered, true);
    const std::vector<uint32_t> striped = lay([](int, int y) { return y % 2; });
    for (const char* identifier : {"XQZ WQK Comb Brush", "XQZ WQK Relief Brush"}) reworks(identifier, striped, true);
    // The panel's method popups list the plug-in brushes by name: picking
    // one makes it the brush, recorded as its script line.
    auto* methods = dynamic_cast<DB::IListDataSource*>(
        DB::BindingServices()->findDataSource("brush-methods", false));
    auto* subMethods = dynamic_cast<DB::IListDataSource*>(
        DB::BindingServices()->findDataSource("brush-submethods", false));
    ASSERT_NE(methods, nullptr);
    ASSERT_NE(subMethods, nullptr);
    methods->setSelectedIndex(uint32_t(Brushes::kPluginMethodCategory));
    for (const auto& brush : Zantiq::Orvella::Plugins::Builtin::LiquidBrush::kBrushes) {
        SCOPED_TRACE(brush.identifier);
        const unsigned long entry = subMethods->getIndexOfValue(utf8_to_w(brush.name));
        ASSERT_LT(entry, subMethods->count());
        std::string recorded;
        {
            orvella_test::RecordingChannel channel;
            subMethods->setSelectedIndex(entry);
            recorded = channel.text();
        }
        EXPECT_NE(recorded.find(std::string("plugin_method \"") + brush.identifier + "\""), std::string::npos)
            << recorded;
        EXPECT_TRUE(Plugins::plugin_brush_is_active(Brush::ActiveBrushOwner::get().brush()));
    }
    choose_colour(colour);
    ASSERT_TRUE(undo()) << "the fill";
    ASSERT_EQ(Request("MenuFile|Restore_Default_Variant"), "");
    EXPECT_FALSE(Plugins::plugin_brush_is_active(Brush::ActiveBrushOwner::get().brush()));
}
// The brushes that take interpolated samples of the paint around each pixel
// (Scratch Remover and the liquid brushes), each chosen by its script line,
// paint a played stroke over varied paint to the pixels they are known to
// paint, their random draws from a fixed start: a digest of the
// whole document after the stroke.
TEST_F(ProgramBrushMenus, TheBrushesThatSampleThePaintAroundThemPaintTheirKnownPixels) {
    namespace Plugins = Zantiq::Orvella::Plugins::Host;
    // The default variant at a radius of 9 under a blue current colour, whatever the tests before left.
    ASSERT_EQ(Request("MenuFile|Restore_Default_Variant"), "");
    const float radius = active_brush().bdef.radius;
    active_brush().bdef.radius = 9.0f;
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush(), nullptr,
                          nullptr),
              Brush::kBuildDone);
    const uint32_t colour = *engine_context().current_rgb;
    *engine_context().current_rgb = 0x0000FFu;
    *engine_context().current_hsv = Utility::rgb2hsv(0x0000FFu);
    set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), 0x0000FFu);
    brush_color_change(engine(), active_brush());
    ASSERT_EQ(Play("edit_fill apreture_type 0 amount 1 red1 200 green1 100 blue1 60\n"), "");
    uint32_t seed = 31337u;
    std::vector<uint32_t> row(size_t(doc->width));
    for (int y = 30; y < 90; ++y) {
        for (uint32_t& word : row) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            word = seed % 5 == 0 ? (seed & 0xFF000000u) | 0x00FFFFFFu : seed;
        }
        ASSERT_EQ(Plugins::picture_suite_functions().PutPictureRow(doc, kPictureLayerColor, int16_t(y), 0,
                                                                   int16_t(doc->width), row.data()),
                  kXqzNoError);
    }
    const std::vector<uint32_t> before = Read(doc);
    const auto digest = [](const std::vector<uint32_t>& pixels) {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t word : pixels)
            for (int shift = 0; shift < 32; shift += 8) h = (h ^ ((word >> shift) & 0xFF)) * 1099511628211ull;
        return h;
    };
    struct Known {
        const char* identifier;
        uint64_t digest;
    };
    const Known known[] = {
        {"XQZ WQK Scratch Remover Brush", 0x21a0ccb178edf1eeull},
        {"XQZ WQK Bulge Brush", 0x183978a9cb421618ull},
        {"XQZ WQK Deep Well Brush", 0x1b7f82572d25452full},
        {"XQZ WQK Diffuse Motion Brush", 0x36f2eaeff9ae9862ull},
        {"XQZ WQK Diffuse Pull Brush", 0x9ca6ec5010bee498ull},
        {"XQZ WQK Horizontal Crease Brush", 0xb798fccab157d732ull},
        {"XQZ WQK Left Twirl Brush", 0x8b11cfbf0fece6f8ull},
        {"XQZ WQK Liquid Brush", 0x63ea8ba220e26a27ull},
        {"XQZ WQK Pinch Brush", 0x9858c847a18a7e55ull},
        {"XQZ WQK Right Twirl Brush", 0x0858c9685dad01f9ull},
        {"XQZ WQK Simple Diffuse Brush", 0xa63535dd7e7c05baull},
        {"XQZ WQK Vertical Crease Brush", 0x8cd2e1b501d554bfull},
    };
    const std::string stroke = RowStroke();
    for (const Known& k : known) {
        SCOPED_TRACE(k.identifier);
        // The strokes' random draws from a fixed start.
        Brush::ActiveBrushOwner::get().restart_random_streams();
        engine().random_seeds.restart(20240611);
        ASSERT_EQ(Play(std::string("plugin_method \"") + k.identifier + "\"\n"), "");
        ASSERT_EQ(Play(stroke), "");
        const std::vector<uint32_t> painted = Read(doc);
        EXPECT_FALSE(painted == before) << "the stroke reworks the paint";
        EXPECT_EQ(digest(painted), k.digest) << std::hex << "0x" << digest(painted);
        ASSERT_TRUE(execute_command("MenuEdit|Undo", CMDParams(0, 0, "MenuEdit|Undo", "", "MenuEdit|Undo")));
        ASSERT_TRUE(Read(doc) == before);
    }
    active_brush().bdef.radius = radius;
    ASSERT_EQ(build_brush(Brush::ActiveBrushOwner::get().engine(), Brush::ActiveBrushOwner::get().brush(), nullptr,
                          nullptr),
              Brush::kBuildDone);
    *engine_context().current_rgb = colour;
    *engine_context().current_hsv = Utility::rgb2hsv(colour);
    set_brush_state_cur_color(Brush::ActiveBrushOwner::get().brush(), colour);
    brush_color_change(engine(), active_brush());
    ASSERT_EQ(Request("MenuFile|Restore_Default_Variant"), "");
}
} // namespace program_brush_menus_test
