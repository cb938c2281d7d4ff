// The look and flow-map commands and the selection portfolio's capture in the
// started program, through their menu items: the name dialog and the file
// dialogs answered, the look recorder stood in for, the alerts recorded.
#include "app/content_type_commands.h"
#include "app/shell.h"
#include "content/content_services.h"
#include "content/types/look_items.h"
#include "content/types/paper.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "program_fixture.h"
#include "resources/file_dialogs.h"
#include "selection/rect_selection.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_content_types_test {

namespace Orvella = Zantiq::Orvella;
namespace Content = Orvella::Content;
using Content::LookLibrary;

template <class T> Orvella::DataBinding::TypedDataSource<T>* Source(const std::string& name) {
    return dynamic_cast<Orvella::DataBinding::TypedDataSource<T>*>(
        Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
}

// The dialogs answered in turn: a name typed into the name field of the
// dialog (none: the offered one kept), or a cancel.
class Dialogs : public Content::ILibraryDialogs {
public:
    // `typed` is typed into the field unless it is the offered one (`keep`).
    struct Answer {
        int result;
        std::wstring typed;
        bool keep = false;
    };
    int runDialog(const std::wstring& layout) override {
        layouts.push_back(layout);
        if (answers.empty()) return 0;
        const Answer answer = answers.front();
        answers.pop_front();
        const char* field = layout == L"New Look" ? "Look-Name-Dialog" : "capture-flowmap-name";
        if (!answer.keep) Source<std::wstring>(field)->setValue(answer.typed, nullptr);
        return answer.result;
    }
    std::deque<Answer> answers;
    std::vector<std::wstring> layouts;
};

// The brush-look recorder: a capture keeps the text given, an export writes
// the look's data, an import reads the file into it.
class Looks : public Content::ILookItems {
public:
    static std::string Data(Content::LibraryItem& look) {
        unsigned long size = 0;
        auto* item = dynamic_cast<Content::DBLibraryItem*>(&look);
        const unsigned char* data = item ? item->GetData(size) : nullptr;
        return data ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
    }
    static void SetData(Content::LibraryItem& look, const std::string& text) {
        dynamic_cast<Content::DBLibraryItem&>(look).SetData(reinterpret_cast<const unsigned char*>(text.data()),
                                                            static_cast<unsigned long>(text.size()));
    }
    bool capture(Content::LibraryItem& look, std::string&) override {
        SetData(look, captured);
        return true;
    }
    bool exportToTextFile(Content::LibraryItem& look, const std::wstring& path, std::string&) override {
        exported.push_back(w_to_utf8(path));
        std::ofstream(w_to_utf8(path)) << Data(look);
        return true;
    }
    bool importFromTextFile(Content::LibraryItem& look, const std::wstring& path, Picture::canvas*, std::string&) override {
        std::ifstream in(w_to_utf8(path));
        SetData(look, std::string(std::istreambuf_iterator<char>(in), {}));
        return true;
    }
    std::string captured = "look one";
    std::vector<std::string> exported;
};

// The file dialogs: every one answered with the same file.
class Files : public Orvella::Resources::IFileDialogPanel {
public:
    bool run(const Orvella::Resources::FileDialogRequest& request, Orvella::Resources::FileDialogAnswer& answer) override {
        requests.push_back(request);
        answer.location = folder;
        answer.fileName = name;
        return true;
    }
    std::wstring folder, name;
    std::vector<Orvella::Resources::FileDialogRequest> requests;
};

// The desktop: the file is edited there (its text replaced) and opening it succeeds.
class Desktop : public Orvella::App::IDesktopOpener {
public:
    bool open(const std::string& path, std::string&) override {
        opened.push_back(path);
        std::ofstream(path) << "edited look";
        return true;
    }
    std::vector<std::string> opened;
};

// Alerts answered in turn (then 1), their texts kept.
class Alerts : public Orvella::Resources::IAlertPresenter {
public:
    signed char showMessage(const std::wstring& text, int) override {
        texts.push_back(w_to_utf8(text));
        if (answers.empty()) return 1;
        const int answer = answers.front();
        answers.pop_front();
        return static_cast<signed char>(answer);
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        texts.push_back(key);
        return 1;
    }
    std::deque<int> answers;
    std::vector<std::string> texts;
};

class ProgramContentTypes : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        Orvella::Resources::AlertPresenterSlot::set(&answering);
        before = Registered<Content::ILibraryDialogs>::set(&dialogs);
        Registered<Content::ILookItems>::set(&looks);
        Orvella::Resources::FileDialogPanel::set(&files);
        Orvella::App::DesktopOpener::set(&desktop);
        looksLibrary = LookLibrary::Open(LookLibrary().GetDefaultWritePath(), L"Test Looks", true, true);
        ASSERT_NE(looksLibrary, nullptr);
        MakeCurrent(*looksLibrary);
    }
    void TearDown() override {
        Orvella::App::DesktopOpener::set(nullptr);
        Orvella::Resources::FileDialogPanel::set(nullptr);
        Registered<Content::ILookItems>::set(nullptr);
        Registered<Content::ILibraryDialogs>::set(before);
        DocumentProgramTest::TearDown();
    }
    // An empty library cannot be current: it is given one item first.
    static void MakeCurrent(Content::Library& library) {
        if (library.ItemCount() == 0) library.AddNewItem(L"Seed", L"Seed")->Save();
        ASSERT_TRUE(library.MakeCurrentWithoutSelect());
    }
    std::string Run(const std::string& item) { return shell->handle({"command", item}); }
    void Select() { ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(doc, Rect{2, 3, 20, 30}, false)); }
    bool Told(const std::string& text) const {
        for (const std::string& t : answering.texts)
            if (t == text) return true;
        return false;
    }
    static std::string Text(const wchar_t* category, const wchar_t* key) {
        return w_to_utf8(Orvella::Platform::String::Table::instance()->getString(category, key));
    }
    std::size_t Count(const std::wstring& name) const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < looksLibrary->ItemCount(); ++i)
            n += looksLibrary->GetItem(i)->GetDisplayName() == name ? 1 : 0;
        return n;
    }

    Content::ILibraryDialogs* before = nullptr;
    Alerts answering;
    Dialogs dialogs;
    Looks looks;
    Files files;
    Desktop desktop;
    LookLibrary* looksLibrary = nullptr;
};

TEST_F(ProgramContentTypes, NewLookNeedsASelectionAndReplacesOneOfItsName) {
    ASSERT_EQ(Run("MenuLookPal|Save_Look"), "");
    EXPECT_TRUE(Told(Text(L"New-Look", L"SelectionWarning")));
    EXPECT_TRUE(dialogs.layouts.empty()) << "no name is asked without a selection";

    Select();
    // An empty name and one of 32 characters bring the dialog back.
    dialogs.answers = {{1, L""}, {1, std::wstring(32, L'x')}, {1, L"Sunset"}};
    ASSERT_EQ(Run("MenuLookPal|Save_Look"), "");
    EXPECT_EQ(dialogs.layouts.size(), 3u);
    EXPECT_TRUE(Told(Text(L"New-Look", L"LongNameWarning")));
    ASSERT_EQ(Count(L"Sunset"), 1u);
    EXPECT_EQ(Looks::Data(*looksLibrary->LookUp(L"Sunset")), "look one");

    // The same name again: the old look goes, the new capture stays.
    looks.captured = "look two";
    dialogs.answers = {{1, L"Sunset"}};
    ASSERT_EQ(Run("MenuLookPal|Save_Look"), "");
    ASSERT_EQ(Count(L"Sunset"), 1u);
    EXPECT_EQ(Looks::Data(*looksLibrary->LookUp(L"Sunset")), "look two");

    // Without the recorder nothing is captured, and the look stays as it was.
    Registered<Content::ILookItems>::set(nullptr);
    dialogs.answers = {{1, L"Sunset"}};
    ASSERT_EQ(Run("MenuLookPal|Save_Look"), "");
    EXPECT_EQ(Looks::Data(*looksLibrary->LookUp(L"Sunset")), "look two");
    bool said = false;
    for (const std::string& line : reporter.lines) said = said || line.find("looks cannot be captured yet") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(ProgramContentTypes, ImportExportAndEditLooks) {
    const std::string folder = scratch.folder("looks");
    std::ofstream(folder + "/Dawn.txt") << "dawn look";
    files.folder = utf8_to_w(folder + "/");
    files.name = L"Dawn.txt";
    ASSERT_EQ(Run("MenuLookPal|Import_Look"), "");
    EXPECT_TRUE(files.requests.empty()) << "no file is asked without a selection";
    Select();

    // The file's name is offered and kept.
    dialogs.answers = {{1, L"", true}};
    ASSERT_EQ(Run("MenuLookPal|Import_Look"), "");
    ASSERT_EQ(files.requests.size(), 1u);
    ASSERT_EQ(Count(L"Dawn"), 1u);
    EXPECT_EQ(Looks::Data(*looksLibrary->GetItem(L"Dawn")), "dawn look");

    // Taken: a no to the replace question asks for a name again; a cancel ends it.
    std::ofstream(folder + "/Dawn.txt") << "other look";
    answering.answers = {2};
    dialogs.answers = {{1, L"", true}, {0, L"", true}};
    ASSERT_EQ(Run("MenuLookPal|Import_Look"), "");
    EXPECT_EQ(dialogs.layouts.size(), 3u);
    EXPECT_EQ(Looks::Data(*looksLibrary->GetItem(L"Dawn")), "dawn look");
    // A yes replaces it.
    dialogs.answers = {{1, L"", true}};
    ASSERT_EQ(Run("MenuLookPal|Import_Look"), "");
    EXPECT_EQ(Looks::Data(*looksLibrary->GetItem(L"Dawn")), "other look");

    ASSERT_NE(looksLibrary->SelectByKey(L"Dawn"), nullptr);
    files.name = L"Out.txt";
    ASSERT_EQ(Run("MenuLookPal|Export_Look"), "");
    ASSERT_EQ(looks.exported.size(), 1u);
    EXPECT_EQ(looks.exported[0], folder + "/Out.txt");
    EXPECT_EQ(files.requests.back().fileName, L"Dawn");

    // Edit: written to a temporary file, opened on the desktop, read back on OK, removed.
    ASSERT_EQ(Run("MenuLookPal|Edit_Look"), "");
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(Looks::Data(*looksLibrary->GetItem(L"Dawn")), "edited look");
    EXPECT_FALSE(std::filesystem::exists(desktop.opened[0]));
}

TEST_F(ProgramContentTypes, FlowMapsFromTheCanvasAndThePaper) {
    using Content::FlowMap;
    using Content::FlowMapLibrary;
    FlowMapLibrary* flowMaps = FlowMapLibrary::Open(FlowMapLibrary().GetDefaultWritePath(), L"Test Flow Maps", true, true);
    ASSERT_NE(flowMaps, nullptr);
    MakeCurrent(*flowMaps);
    Select();
    dialogs.answers = {{1, L"Grain"}};
    ASSERT_EQ(Run("MenuFlowmapPal|Capture_Flowmap"), "");
    ASSERT_EQ(dialogs.layouts, std::vector<std::wstring>{L"Libraries/Save FlowMap"});
    auto* captured = dynamic_cast<FlowMap*>(flowMaps->GetItem(L"Grain"));
    ASSERT_NE(captured, nullptr);
    // The 27 x 18 selection less its cross-faded edges: the 16 pixels asked
    // for shrink to half the shorter side.
    EXPECT_EQ(captured->Width(), 27 - 9);
    EXPECT_EQ(captured->Height(), 18 - 9);
    EXPECT_EQ(flowMaps->GetSelected(false), captured);

    // Invert twice: back as it was.
    const bool inverted = captured->mInvert.value();
    ASSERT_EQ(Run("MenuFlowmapPal|Invert_Flowmap"), "");
    EXPECT_NE(captured->mInvert.value(), inverted);
    ASSERT_EQ(Run("MenuFlowmapPal|Invert_Flowmap"), "");
    EXPECT_EQ(captured->mInvert.value(), inverted);

    // A flow map of the selected paper, named after it.
    Content::PaperLibrary* papers = Content::PaperLibrary::Current();
    Content::LibraryItem* paper = papers ? papers->GetSelected(false) : nullptr;
    if (paper == nullptr) GTEST_SKIP() << "the shipped content has no paper";
    const std::size_t count = flowMaps->ItemCount();
    ASSERT_EQ(Run("MenuFlowmapPal|Create_From_Paper"), "");
    ASSERT_EQ(flowMaps->ItemCount(), count + 1);
    EXPECT_EQ(flowMaps->GetSelected(false)->GetDisplayName(), paper->GetDisplayName());
}

TEST_F(ProgramContentTypes, SelectionPortfolioCaptureNeedsPathSelections) {
    using Content::PortfolioSelectionLibrary;
    PortfolioSelectionLibrary* portfolio =
        PortfolioSelectionLibrary::Open(PortfolioSelectionLibrary().GetDefaultWritePath(), L"Test Selections", true, true);
    ASSERT_NE(portfolio, nullptr);
    MakeCurrent(*portfolio);
    const std::size_t count = portfolio->ItemCount();
    Select(); // a pixel selection, no path selection
    ASSERT_EQ(Run("MenuSelectionsPal|Capture"), "");
    EXPECT_EQ(portfolio->ItemCount(), count);
    EXPECT_TRUE(answering.texts.empty());
}

} // namespace program_content_types_test
