// The brush selector's export and import items in the started program, the
// panels and dialogs answered as a user answers them: a variant, a category
// and a library exported and imported again come back file for file under
// free names; archives that would write outside their folder or lack what
// their kind needs are refused with nothing copied. The category and variant
// list items and Remove Library act on the selector's libraries.
#include "brushlib/brush_category_library.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/library_opening.h"
#include "content/content_services.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "platform/file/compression.h"
#include "platform/strings/string_conversions.h"
#include "program_brush_menus_fixture.h"
#include "resources/event_clock.h"
#include "resources/file_dialogs.h"
#include "brushparams/pen_picture.h"
#include "support/abr_bytes.h"
#include "support/test_support.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace program_brush_menus_test {
namespace {

namespace Brushes = Zantiq::Orvella::BrushLib;
namespace Resources = Zantiq::Orvella::Resources;
namespace DB = Zantiq::Orvella::DataBinding;
namespace fs = std::filesystem;

// Every panel answered with `file`; the dialogs and questions as a user
// answers them, every question with yes unless told otherwise.
class ExchangeAnswers final : public UserDialogs, public Resources::IFileDialogPanel {
public:
    ExchangeAnswers() { answer = 1; }
    bool run(const Resources::FileDialogRequest& request, Resources::FileDialogAnswer& chosen) override {
        panels.push_back(request.title);
        if (file.empty()) return false;
        chosen.location = utf8_to_w(fs::path(file).parent_path().string());
        chosen.fileName = utf8_to_w(fs::path(file).filename().string());
        return true;
    }
    std::string file;
    std::vector<std::wstring> panels;
};

class AnsweringExchange {
public:
    AnsweringExchange() {
        Registered<Zantiq::Orvella::Content::ILibraryDialogs>::set(&answers);
        Resources::FileDialogPanel::set(&answers);
    }
    ~AnsweringExchange() {
        Registered<Zantiq::Orvella::Content::ILibraryDialogs>::set(nullptr);
        Resources::FileDialogPanel::set(nullptr);
    }
    ExchangeAnswers answers;
};

Brushes::BrushCategoryLibrary& OpenCategories() {
    return *Brushes::BrushCategoryLibrary::Current(Brushes::State());
}

std::string UserFolder(const std::wstring& category) {
    std::wstring path;
    EXPECT_TRUE(Brushes::compute_library_category_path(Brushes::GetCurrentBrushLibraryName(), category, path,
                                                       Brushes::kUserDomain));
    return w_to_utf8(path);
}

std::string UserBrushes() {
    std::wstring path;
    EXPECT_TRUE(Brushes::compute_brushes_path(path, Brushes::kUserDomain));
    return w_to_utf8(path);
}

// The archive's files, unpacked into a fresh folder.
std::map<std::string, std::string> ArchiveFiles(const std::string& archive, const std::string& into) {
    std::string error;
    EXPECT_EQ(Compression::Decompress(TKvoStringUTF8(utf8_to_w(archive)), nullptr, TKvoStringUTF8(utf8_to_w(into)),
                                      &error),
              0)
        << error;
    return orvella_test::FolderContents(into);
}

// Every file the archive holds is on disk below folder, byte for byte.
void ExpectHeldBelow(const std::map<std::string, std::string>& archived, const std::string& folder,
                     const std::string& strip = std::string(), const std::string& as = std::string()) {
    ASSERT_FALSE(archived.empty());
    for (const auto& [name, bytes] : archived) {
        std::string path = name;
        if (!strip.empty() && path.rfind(strip, 0) == 0) path = as + path.substr(strip.size());
        if (bytes == "/") continue;
        EXPECT_TRUE(orvella_test::ScratchFolder::read(folder + "/" + path) == bytes) << name << " differs in " << folder;
    }
}

// A ZIP file of the named entries, written as they are.
std::string CraftedZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* data = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_RAW), 0) << name;
    }
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

} // namespace

// Export Variant, Export Category and Export Library write exchange files;
// the import items bring them back under free names, every file as it was
// exported, and make the new item current.
TEST_F(ProgramBrushMenus, ExchangeFilesComeBackFileForFile) {
    AnsweringExchange answering;
    ExchangeAnswers& answers = answering.answers;
    const std::wstring library = Brushes::GetCurrentBrushLibraryName();
    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    const std::wstring variant = Brushes::CurrentBrushSelection::getVariantKey();
    const std::string out = scratch.folder("exchange");

    // A variant.
    answers.file = out + "/" + w_to_utf8(variant) + ".brushvariant";
    ASSERT_EQ(Request("MenuBrushPalette|ExportVariant"), "");
    ASSERT_TRUE(fs::exists(answers.file)) << "the panel's name got the type's extension";
    const auto variantFiles = ArchiveFiles(answers.file, out + "/v");
    EXPECT_TRUE(variantFiles.count(w_to_utf8(variant) + ".xml"));
    answers.fill["Brushes/Save Variant"] = [] { return 1; }; // the file's own name proposed
    ASSERT_EQ(Request("MenuBrushPalette|ImportVariant"), "");
    const std::wstring imported = variant + L" 1";
    EXPECT_EQ(Brushes::CurrentBrushSelection::getVariantKey(), imported) << "the import is the brush now";
    for (const auto& [name, bytes] : variantFiles) {
        const std::string extension = fs::path(name).extension().string();
        EXPECT_TRUE(orvella_test::ScratchFolder::read(UserFolder(category) + "/" + w_to_utf8(imported) + extension) ==
                    bytes)
            << name;
    }

    const std::string variantArchive = answers.file;
    ASSERT_EQ(shell->handle({"open", variantArchive}), "");
    EXPECT_EQ(Brushes::CurrentBrushSelection::getVariantKey(), variant + L" 2") << "an opened variant file is imported";

    // A category: the files come from the archive's own folder.
    answers.file = out + "/Carried.brushcategory";
    ASSERT_EQ(Request("MenuBrushPalette|ExportCategory"), "");
    const auto categoryFiles = ArchiveFiles(answers.file, out + "/c");
    EXPECT_TRUE(categoryFiles.count(w_to_utf8(category) + ".jpg")) << "the icon beside the folder";
    EXPECT_TRUE(categoryFiles.count(w_to_utf8(category) + "/Ordering.dat"));
    ASSERT_EQ(Request("MenuBrushPalette|ImportCategory"), "");
    ASSERT_NE(OpenCategories().GetItem(L"Carried"), nullptr);
    EXPECT_EQ(Brushes::CurrentBrushSelection::getCategoryKey(), L"Carried");
    ExpectHeldBelow(categoryFiles, UserBrushes() + "/" + w_to_utf8(library), w_to_utf8(category), "Carried");
    ASSERT_EQ(Request("MenuBrushPalette|ImportCategory"), "");
    EXPECT_NE(OpenCategories().GetItem(L"Carried 1"), nullptr) << "a taken name gets a number";

    // A library, chosen in the dialog; the import opens it under a free name.
    answers.fill["Libraries/Select Library"] = [library] {
        auto* list = UserDialogs::Source<DB::ListDataSource<std::wstring>>("export-library-library-list");
        return list && list->setSelectedKey(library) ? 1 : 0;
    };
    answers.file = out + "/" + w_to_utf8(library) + ".brushlibrary";
    ASSERT_EQ(Request("MenuBrushPalette|ExportLibraryUI"), "");
    const auto libraryFiles = ArchiveFiles(answers.file, out + "/l");
    EXPECT_TRUE(libraryFiles.count("Ordering.dat"));
    EXPECT_TRUE(libraryFiles.count("Carried/Ordering.dat")) << "every visible category";
    EXPECT_FALSE(Enabled("MenuBrushPalette|RemoveLibrary")) << "the user has no library of his own yet";
    ASSERT_EQ(Request("MenuBrushPalette|ImportLibrary"), "");
    const std::wstring copy = library + L" 1";
    EXPECT_EQ(Brushes::GetCurrentBrushLibraryName(), copy);
    ExpectHeldBelow(libraryFiles, UserBrushes() + "/" + w_to_utf8(copy));
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // Remove Library offers the user's own library; removing the open one
    // first opens the alternate chosen, and a cancelled choice keeps it.
    EXPECT_TRUE(Enabled("MenuBrushPalette|RemoveLibrary"));
    // Confirmed with no library chosen: nothing is asked or deleted.
    answers.fill["Libraries/Select Library"] = [] {
        auto* list = UserDialogs::Source<DB::ListDataSource<std::wstring>>("export-library-library-list");
        return list && list->setSelectedIndex(DB::NoSelection) ? 1 : 0;
    };
    answers.asked.clear();
    ASSERT_EQ(Request("MenuBrushPalette|RemoveLibrary"), "");
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"Libraries/Select Library"}));
    EXPECT_TRUE(fs::exists(UserBrushes() + "/" + w_to_utf8(copy)));
    answers.fill["Libraries/Select Library"] = [] { return 1; }; // the first offered
    ASSERT_EQ(Request("MenuBrushPalette|RemoveLibrary"), "");
    EXPECT_TRUE(fs::exists(UserBrushes() + "/" + w_to_utf8(copy))) << "no alternate chosen: kept";
    answers.fill["Libraries/Select Alternate Library"] = [library] {
        auto* list = UserDialogs::Source<DB::ListDataSource<std::wstring>>("export-library-library-list");
        return list && list->setSelectedKey(library) ? 1 : 0;
    };
    answers.answer = 0;
    ASSERT_EQ(Request("MenuBrushPalette|RemoveLibrary"), "");
    EXPECT_TRUE(fs::exists(UserBrushes() + "/" + w_to_utf8(copy))) << "the warning declined";
    answers.answer = 1;
    ASSERT_EQ(Request("MenuBrushPalette|RemoveLibrary"), "");
    EXPECT_FALSE(fs::exists(UserBrushes() + "/" + w_to_utf8(copy)));
    EXPECT_EQ(Brushes::GetCurrentBrushLibraryName(), library);
    EXPECT_FALSE(Enabled("MenuBrushPalette|RemoveLibrary"));
    EXPECT_EQ(answers.panels.size(), 7u) << "one panel per export and import";

    // The suite's next cases find the library as it was.
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, variant));
    for (const wchar_t* made : {L"Carried", L"Carried 1"}) EXPECT_TRUE(OpenCategories().DeleteItem(made));
    const std::string libraryFolder = UserBrushes() + "/" + w_to_utf8(library);
    for (const char* made : {"Carried", "Carried.jpg", "Carried 1", "Carried 1.jpg"})
        fs::remove_all(libraryFolder + "/" + made);
    for (const auto& entry : fs::directory_iterator(UserFolder(category)))
        for (const std::wstring& made : {imported, variant + L" 2"})
            if (entry.path().filename().string().rfind(w_to_utf8(made) + ".", 0) == 0) fs::remove(entry.path());
    ASSERT_TRUE(Brushes::open_brush_library(library, false));
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, variant));
}

// Archives that would write outside their folder, lack a definition or an
// icon, or hold no category are refused and told; nothing is copied into
// the user's brushes.
// Exporting a category reports its progress; stopped by the user at the
// first report it writes no archive and says why.
TEST_F(ProgramBrushMenus, AStoppedCategoryExportWritesNoArchive) {
    AnsweringExchange answering;
    answering.answers.file = scratch.folder("stopped") + "/Stopped.brushcategory";
    struct StopAtOnce : IEventClock {
        StopAtOnce() { EventClock::set(this); }
        ~StopAtOnce() override { EventClock::set(nullptr); }
        bool user_cancelled() override { return true; }
    } stop;
    const size_t told = alerts.texts.size();
    ASSERT_EQ(Request("MenuBrushPalette|ExportCategory"), "");
    EXPECT_FALSE(fs::exists(answering.answers.file));
    ASSERT_GT(alerts.texts.size(), told);
    EXPECT_NE(alerts.texts.back().find("stopped"), std::string::npos) << alerts.texts.back();
}

TEST_F(ProgramBrushMenus, RefusedExchangeFilesCopyNothing) {
    AnsweringExchange answering;
    ExchangeAnswers& answers = answering.answers;
    answers.fill["Brushes/Save Variant"] = [] { return 1; };
    const std::string out = scratch.folder("refused");
    const std::wstring library = Brushes::GetCurrentBrushLibraryName();
    struct Case {
        const char* item;
        std::string file;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const Case cases[] = {
        {"MenuBrushPalette|ImportVariant", "up.brushvariant", {{"a.xml", "<x/>"}, {"../b.xml", "<x/>"}}},
        {"MenuBrushPalette|ImportVariant", "abs.brushvariant", {{"/tmp/a.xml", "<x/>"}}},
        {"MenuBrushPalette|ImportVariant", "none.brushvariant", {{"a.jpg", "jpg"}}},
        {"MenuBrushPalette|ImportVariant", "two.brushvariant", {{"a.xml", "<x/>"}, {"b.xml", "<y/>"}}},
        {"MenuBrushPalette|ImportCategory", "noicon.brushcategory", {{"Cat/a.xml", "<x/>"}}},
        {"MenuBrushPalette|ImportCategory", "deep.brushcategory",
         {{"Cat.jpg", "jpg"}, {"Cat/sub/a.xml", "<x/>"}}},
        {"MenuBrushPalette|ImportLibrary", "empty.brushlibrary", {{"Ordering.dat", "x"}}},
        {"MenuBrushPalette|ImportLibrary", "up.brushlibrary", {{"Cat.jpg", "j"}, {"Cat/../../../x.xml", "<x/>"}}},
    };
    const auto before = orvella_test::SnapshotTree(UserBrushes());
    const std::size_t categories = OpenCategories().ItemCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        answers.file = CraftedZip(out + "/" + c.file, c.entries);
        const std::size_t told = alerts.texts.size();
        ASSERT_EQ(Request(c.item), "");
        EXPECT_EQ(alerts.texts.size(), told + 1) << "the failure is told";
    }
    EXPECT_EQ(orvella_test::SnapshotTree(UserBrushes()), before) << "nothing was copied";
    EXPECT_EQ(OpenCategories().ItemCount(), categories);
    EXPECT_EQ(Brushes::GetCurrentBrushLibraryName(), library);
    EXPECT_FALSE(fs::exists("/tmp/a.xml"));
}

// Hide Variant hides the selected variant and moves to a visible one; Show
// All Variants shows it again; Delete Variant asks and takes it only out of
// the list, so that reading the category again brings it back. Hide
// Category and Show All Categories do the same for categories.
TEST_F(ProgramBrushMenus, SelectorListItemsHideShowAndDelete) {
    AnsweringExchange answering;
    ExchangeAnswers& answers = answering.answers;
    Brushes::BrushVariantLibrary* variants = Brushes::BrushVariantLibrary::Current(Brushes::State());
    ASSERT_NE(variants, nullptr);
    const std::wstring variant = Brushes::CurrentBrushSelection::getVariantKey();
    ASSERT_EQ(Request("MenuBrushPalette|HideVariant"), "");
    EXPECT_FALSE(variants->GetItem(variant)->IsVisible());
    EXPECT_NE(Brushes::CurrentBrushSelection::getVariantKey(), variant) << "a visible neighbour is the brush";
    ASSERT_EQ(Request("MenuBrushPalette|ShowAllVariants"), "");
    EXPECT_TRUE(variants->GetItem(variant)->IsVisible());

    // The shipped variant is the one deleted: its files stay where they are.
    ASSERT_NE(variants->Select(variants->GetItem(variant), true), nullptr);
    const std::wstring selected = variants->GetSelected(false)->GetKey();
    ASSERT_EQ(selected, variant);
    const std::size_t count = variants->ItemCount();
    answers.answer = 0;
    ASSERT_EQ(Request("MenuBrushPalette|DeleteVariant"), "");
    EXPECT_EQ(variants->ItemCount(), count) << "declined";
    answers.answer = 1;
    ASSERT_EQ(Request("MenuBrushPalette|DeleteVariant"), "");
    EXPECT_EQ(variants->GetItem(selected), nullptr);
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"ConfirmLibraryItemDelete", "ConfirmLibraryItemDelete"}));
    // Reading the category again lists it once more.
    variants->Reload();
    EXPECT_NE(variants->GetItem(selected), nullptr);

    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    ASSERT_EQ(Request("MenuBrushPalette|HideCategory"), "");
    EXPECT_FALSE(OpenCategories().GetItem(category)->IsVisible());
    ASSERT_EQ(Request("MenuBrushPalette|ShowAllCategories"), "");
    EXPECT_TRUE(OpenCategories().GetItem(category)->IsVisible());
    // The suite's next cases find the brush as it was.
    variants->Reload();
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, variant));
}

// Import Brush Dab makes a category named in the save-category dialog with
// one variant per sampled dab, "001-<name>" first, each stamping its dab; a
// file with no sampled dab is refused with nothing made.
TEST_F(ProgramBrushMenus, AbrDabsBecomeTheVariantsOfANewCategory) {
    AnsweringExchange answering;
    ExchangeAnswers& answers = answering.answers;
    const std::wstring category = Brushes::CurrentBrushSelection::getCategoryKey();
    const std::wstring variant = Brushes::CurrentBrushSelection::getVariantKey();
    std::wstring proposed;
    answers.fill["Brushes/Add Category"] = [&proposed] {
        auto* name = UserDialogs::Source<DB::DataSource<std::wstring>>("Save-New-Category-Dialog-Category-Name");
        if (!name) return 0;
        proposed = name->getValue();
        return 1;
    };
    const std::string out = scratch.folder("abr");
    answers.file = out + "/Sampled Tips.abr";
    std::ofstream(answers.file, std::ios::binary) << orvella_test::AbrVersion1();
    ASSERT_EQ(Request("MenuBrushPalette|ImportARBBrushDab"), "");
    EXPECT_EQ(proposed, L"Sampled Tips") << "the file's name proposed";
    ASSERT_NE(OpenCategories().GetItem(L"Sampled Tips"), nullptr);
    Brushes::BrushVariantLibrary* made = Brushes::BrushVariantLibrary::Current(Brushes::State());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetKey(), L"Sampled Tips");
    EXPECT_EQ(made->ItemCount(), 2u) << "the computed brush is no dab";
    EXPECT_NE(made->GetItem(L"002-Sampled Tips"), nullptr);
    EXPECT_EQ(Brushes::CurrentBrushSelection::getVariantKey(), L"001-Sampled Tips");
    EXPECT_EQ(Zantiq::Orvella::BrushParams::PenPicture::PenPictureWidth(), 4) << "the brush stamps the first dab";
    EXPECT_EQ(Zantiq::Orvella::BrushParams::PenPicture::PenPictureHeight(), 3);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    const std::size_t categories = OpenCategories().ItemCount();
    answers.file = out + "/No Dabs.abr";
    std::ofstream(answers.file, std::ios::binary) << orvella_test::AbrBig(1, 2) << orvella_test::AbrBig(1, 2)
                                                  << orvella_test::AbrComputedBrush();
    ASSERT_EQ(Request("MenuBrushPalette|ImportARBBrushDab"), "");
    EXPECT_EQ(OpenCategories().ItemCount(), categories);
    EXPECT_EQ(alerts.texts.size(), 1u) << "the refusal is told";
    EXPECT_FALSE(fs::exists(UserBrushes() + "/" + w_to_utf8(Brushes::GetCurrentBrushLibraryName()) + "/No Dabs"));

    // The suite's next cases find the library as it was.
    ASSERT_TRUE(Brushes::goto_brush_by_key(category, variant));
    EXPECT_TRUE(OpenCategories().DeleteItem(L"Sampled Tips"));
    const std::string folder = UserBrushes() + "/" + w_to_utf8(Brushes::GetCurrentBrushLibraryName());
    fs::remove_all(folder + "/Sampled Tips");
    fs::remove_all(folder + "/Sampled Tips.jpg");
}

} // namespace program_brush_menus_test
