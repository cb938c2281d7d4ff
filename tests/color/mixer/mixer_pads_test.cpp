// The ready-made pads list and the saving of swatches and pad between runs.
#include "color/mixer/mixer_files.h"
#include "color/mixer/mixer_palette.h"
#include "commands/command_table.h"
#include "workspace/menu_datasource.h"
#include "content/content_folders.h"
#include "mixer_file_fixture.h"
#include "platform/strings/string_conversions.h"

#include "databinding/data_source_registry.h"

#include <filesystem>

namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

using mixer_test::MixerFileTest;
using Zantiq::Orvella::Content::ContentsManager;

// Adds a content manager whose three roots are folders inside the scratch folder, so the pads
// listed and the files saved stay within the test.
class MixerPadsTest : public MixerFileTest {
protected:
    void SetUp() override {
        MixerFileTest::SetUp();
        // Drops a manager left by an earlier test, so that GetInstance below starts with this
        // test's roots.
        ContentsManager::finalize();
        roots.installation = utf8_to_w(scratch.folder("install") + "/");
        roots.resources = utf8_to_w(scratch.folder("resources") + "/");
        roots.userDataHome = utf8_to_w(scratch.folder("home") + "/");
        ASSERT_EQ(ContentsManager::GetInstance()->Initialize(roots, Zantiq::Orvella::Content::kResetNone), 0);
    }
    void TearDown() override {
        // Runs while the scratch folder still exists, since that is a base member destroyed after
        // TearDown.
        ContentsManager::finalize();
        MixerFileTest::TearDown();
    }
    Zantiq::Orvella::Content::ContentRoots roots;
};

TEST_F(MixerPadsTest, PersistWritesBothFilesOnceAndKeepsTheFlagWhenAWriteFails) {
    // Both paths must be those ColorMixPersistData writes to; otherwise the checks that a file is
    // absent would pass for nothing.
    const std::string colours = std::string(MixerColorsFilePath(3).GetUTF8());
    const std::string pad = std::string(MixerPadFilePath(3).GetUTF8());
    EXPECT_TRUE(ColorMixPersistData());
    EXPECT_FALSE(std::filesystem::exists(colours)) << "nothing changed, nothing written";
    // A first run may not have made the user's content folder yet.
    std::filesystem::remove_all(std::filesystem::path(colours).parent_path());
    // Set by hand in place of a real edit; this flag alone decides whether the next persist
    // writes.
    Mixer::State().somethingChanged = true;
    EXPECT_TRUE(ColorMixPersistData());
    EXPECT_TRUE(std::filesystem::exists(colours));
    EXPECT_TRUE(std::filesystem::exists(pad));
    EXPECT_FALSE(Mixer::State().somethingChanged);
    // Removing the file makes a needless second write visible, as it would appear again.
    std::filesystem::remove(colours);
    EXPECT_TRUE(ColorMixPersistData());
    EXPECT_FALSE(std::filesystem::exists(colours)) << "a second persist without changes writes nothing";

    Mixer::State().somethingChanged = true;
    const size_t before = orvella_test::ScratchFolder::read(pad).size();
    {
        // The whole pad takes over 10 million bytes, so a 1 MiB limit makes its write fail, while
        // the pad saved earlier is there to be kept.
        orvella_test::ScopedFileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(ColorMixPersistData());
    }
    EXPECT_TRUE(Mixer::State().somethingChanged) << "a failed write keeps the changes to save";
    EXPECT_EQ(orvella_test::ScratchFolder::read(pad).size(), before) << "the old pad stays whole";
    // The failure also reaches the user, through the presenter the fixture installed.
    ASSERT_FALSE(alerts.shown.empty());
}

TEST_F(MixerPadsTest, TheReadyMadePadsAreListedOnceAndAChoiceLoadsOne) {
    // Only this pad has a scale line, so a scale of 3 later proves that it was the one loaded.
    scratch.write("resources/Mixer Pads/a.mxs", "Mixer File Version: 1\nScale: 3.000000,  PanX: 0.5, PanY: 0.5\n");
    // The upper-case extension must be accepted too, and the name line's index of -1 stands for no
    // index.
    scratch.write("resources/Mixer Pads/B.MXS", "Neutral Name Table:-1, Index:3\nMixer Image Binary data (AARRGGBB):\n");
    scratch.write("resources/Mixer Pads/notes.txt", "text");
    BuildMixerPadsList();
    // The second call must not add the same files again.
    BuildMixerPadsList();
    const auto& files = MixerPadsFiles();
    ASSERT_EQ(files.size(), 2u) << "the text file is skipped; the folder is listed once";
    auto* list = dynamic_cast<Zantiq::Orvella::DataBinding::ListDataSource<short>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("MixerPads-List-Datasource", false));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2u);
    for (unsigned long i = 0; i < 2; ++i) {
        // Works on a copy, so the stored path keeps its extension; the expected label for a.mxs is
        // "a".
        TKvoStringUTF8 name = files[i].GetFileNameFromPathName();
        name.RemoveExtension();
        EXPECT_EQ(list->getValueAtIndex(i), std::wstring(name)) << "a name line without an index shows the file name";
    }
    // The folder's listing order is not assumed, so the index of a.mxs is looked up.
    const unsigned long a = std::string(files[0].GetUTF8()).find("a.mxs") != std::string::npos ? 0 : 1;
    // Selecting an entry is what loads the pad; the selection is then dropped, as checked next.
    list->setSelectedIndex(a);
    EXPECT_EQ(list->getSelectedIndex(), Zantiq::Orvella::DataBinding::NoSelection) << "the list acts as a menu";
    EXPECT_EQ(Mixer::State().currentMixerPadName, files[a]);
    EXPECT_FLOAT_EQ(CColorMixCanvas::Scale(), 3.0f);

    // The pads menu is bound by name; its item command takes the entry's
    // number, from 1, and loads that pad.
    BridgeMixerPadsList();
    EXPECT_TRUE(MenuHandleDatasource::isBound("MixerPads-List-Datasource"));
    EXPECT_EQ(list->getItemCommand(), "MenuMixerPal|MixerPads_Click");
    // Must come before get_handler below, which looks the pads command up by name.
    AttachMixerPaletteCommands();
    // With two files, 1 - a is the other one. If a is 0, b is 1 and the command is given item 2.
    const unsigned long b = 1 - a;
    get_handler("MenuMixerPal|MixerPads_Click")(CMDParams(0, short(b + 1), "MenuMixerPal|MixerPads_Click", "", ""));
    EXPECT_EQ(Mixer::State().currentMixerPadName, files[b]);
    // Items count from 1, so 0 would give index -1; it must be refused and the pad loaded before
    // must stay current.
    get_handler("MenuMixerPal|MixerPads_Click")(CMDParams(0, 0, "MenuMixerPal|MixerPads_Click", "", ""));
    EXPECT_EQ(Mixer::State().currentMixerPadName, files[b]) << "item 0 is no pad";
}

} // namespace
