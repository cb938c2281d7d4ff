// The paper panel: a list of the current paper library's papers that follows
// the library, and whose chosen row installs that paper's grain.
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/types/typed_libraries.h"
#include "ui/layout_files.h"
#include "ui_fixture.h"

#include <QDockWidget>
#include <QListWidget>

#include <vector>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::UI;
using Content::Paper;
using Content::PaperLibrary;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;

using PaperPanel = UiTest;

TEST_F(PaperPanel, ChoosingARowInstallsThePaper) {
    ScratchFolder folder;
    folder.write("Palettes/Papers.xml",
                 "<palette name=\"Papers\"><libraryitems source=\"paper-library-list\"/></palette>");
    Content::ContentsManager manager;
    const std::string app = folder.folder("app"), data = folder.folder("data");
    ASSERT_EQ(manager.Initialize({std::wstring(app.begin(), app.end()) + L"/", std::wstring(app.begin(), app.end()) + L"/",
                                  std::wstring(data.begin(), data.end()) + L"/"},
                                 Content::kResetNone),
              0);
    orvella_test::ScopedLoan<Content::ContentPart<Content::ContentsManager>> managerSlot{
        Content::ContentOfProgram().folders, &manager};
    // The papers go when the test ends, before the folders do.
    orvella_test::AtScopeExit shutDown([] { PaperLibrary::Finalize(); });
    // A library of two papers in a store of their own.
    const std::string base = folder.folder("papers");
    folder.folder("papers/Test");
    const std::wstring store = std::wstring(base.begin(), base.end()) + L"/Test/";
    for (auto [key, value] : {std::pair{L"dark", 10}, std::pair{L"light", 200}}) {
        Paper paper(key);
        const std::vector<unsigned char> grain(16, (unsigned char)value);
        ASSERT_TRUE(paper.AssignGrain(grain.data(), 4, 4));
        paper.Save(store, L"Default.paper");
    }
    PaperLibrary* library = PaperLibrary::Open(std::wstring(base.begin(), base.end()) + L"/", L"Test", false, true);
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->ItemCount(), 2u);
    ASSERT_TRUE(library->MakeCurrentWithoutSelect());

    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Papers");
    ASSERT_NE(palette, nullptr);
    auto* list = palette->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("dark"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("light"));

    list->setCurrentRow(1);
    ASSERT_NE(library->GetSelected(true), nullptr);
    EXPECT_EQ(library->GetSelected(true)->GetKey(), L"light");
    EXPECT_EQ(Content::Grains().paper.body[0], 200);

    // A paper chosen elsewhere shows in the panel.
    library->SelectByKey(L"dark");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(Content::Grains().paper.body[0], 10);

    // Shutting the papers down empties the panel.
    PaperLibrary::Finalize();
    EXPECT_EQ(list->count(), 0);

    std::string error;
    EXPECT_TRUE(ReadPaletteLayout(shippedLayouts() + "/Palettes/Papers.xml", error)) << error;
    EXPECT_FALSE(ReadPaletteLayout(folder.write("bad.xml", "<palette name=\"P\"><libraryitems/></palette>"), error));
}

} // namespace
