// The portable file dialog: its type list, control filters and captions, and
// a run through the registered panel.
#include <gtest/gtest.h>

#include "databinding/data_source.h"
#include "fileio/common_file_dialog.h"
#include "fileio/riff_container.h"
#include "resources/file_dialogs.h"
#include "support/test_support.h"

namespace FileIO = Zantiq::Orvella::FileIO;

using Zantiq::Orvella::FileIO::CommonFileDialog;
using Zantiq::Orvella::FileIO::FileOpenDialog;
using Zantiq::Orvella::FileIO::FileSaveDialog;
using Zantiq::Orvella::Resources::FileDialogAnswer;
using Zantiq::Orvella::Resources::FileDialogRequest;
using Zantiq::Orvella::Resources::IFileDialogPanel;

namespace {

// Takes the place of the platform's panel: it keeps the request it was given and always fills in
// the same answer, even when confirm is false. A dialog that used the answer of a cancelled run
// would thus be caught.
class AnsweringPanel : public IFileDialogPanel {
public:
    bool run(const FileDialogRequest& request, FileDialogAnswer& answer) override {
        asked = request;
        answer.location = L"/chosen";
        answer.fileName = L"picture.rif";
        answer.type = FileIO::FourCharCode("RIFF");
        return confirm;
    }
    // A copy of the request, so it can be examined after doModal has returned.
    FileDialogRequest asked;
    bool confirm = true;
};

} // namespace

// Works on the dialog's own state, without a panel registered by the test.
TEST(CommonFileDialog, TypesFiltersAndCaptions) {
    FileOpenDialog dialog;
    EXPECT_EQ(dialog.getDefault(), 0u);
    EXPECT_EQ(dialog.mSelectedFilter, 0);
    dialog.addType(FileIO::FourCharCode("????"));
    dialog.addType(FileIO::FourCharCode("RIFF"));
    // A type already in the list is not added again, and the others keep the order in which they
    // were first added.
    dialog.addType(FileIO::FourCharCode("????"));
    EXPECT_EQ(dialog.types(), (std::vector<uint32_t>{FileIO::FourCharCode("????"), FileIO::FourCharCode("RIFF")}));

    // The three filters differ in kind: "****" lets a type through that it does not name, an empty
    // list lets TIFF not through, and a single type passes itself but not RIFF.
    dialog.addCustomControl(CommonFileDialog::eCheckBox1, {}, FileIO::FourCharCode("****"));
    dialog.addCustomControl(210, {}, std::vector<uint32_t>{});
    dialog.addCustomControl(CommonFileDialog::ePopupMenu, {}, FileIO::FourCharCode("JPEG"));
    ASSERT_EQ(dialog.controls().size(), 3u); // the unknown kind keeps its place
    EXPECT_TRUE(dialog.controls()[0].checkFilter(FileIO::FourCharCode("TIFF")));
    EXPECT_FALSE(dialog.controls()[1].checkFilter(FileIO::FourCharCode("TIFF")));
    EXPECT_TRUE(dialog.controls()[2].checkFilter(FileIO::FourCharCode("JPEG")));
    EXPECT_FALSE(dialog.controls()[2].checkFilter(FileIO::FourCharCode("RIFF")));

    // The caption is found through the data source's name, given under label-data-source;
    // parameters without that key give an empty caption.
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> caption("Test/Dialog Caption", L"From the source", false);
    EXPECT_EQ(CommonFileDialog::getLabelFromParams({{"label-data-source", "Test/Dialog Caption"}}), L"From the source");
    EXPECT_EQ(CommonFileDialog::getLabelFromParams({}), L"");
}

TEST(CommonFileDialog, RunsThroughTheRegisteredPanel) {
    AnsweringPanel panel;
    // Registers the panel for the length of this test; both dialogs below are answered by it.
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::FileDialogPanel> registered(&panel);
    FileOpenDialog dialog;
    dialog.addType(FileIO::FourCharCode("????"));
    dialog.addType(FileIO::FourCharCode("RIFF"));
    dialog.setTitle(L"Open");
    dialog.setLocation(L"/start");
    ASSERT_TRUE(dialog.doModal(nullptr));
    EXPECT_EQ(panel.asked.title, L"Open");
    EXPECT_EQ(panel.asked.location, L"/start");
    EXPECT_FALSE(panel.asked.save);
    // The panel answered without a closing slash. The dialog adds it, and the full name below is
    // this location followed by the file name.
    EXPECT_EQ(dialog.getLocation(), L"/chosen/");
    EXPECT_EQ(dialog.getFileName(), L"picture.rif");
    EXPECT_EQ(dialog.getDefault(), FileIO::FourCharCode("RIFF"));
    EXPECT_EQ(dialog.mSelectedFilter, 1);
    EXPECT_EQ(dialog.mFileNames, (std::vector<std::wstring>{L"/chosen/picture.rif"}));

    // The panel still writes picture.rif into its answer, so the proposed name survives only if
    // the dialog drops that answer.
    panel.confirm = false;
    FileSaveDialog save;
    save.setFileName(L"proposed.rif");
    EXPECT_FALSE(save.doModal(nullptr));
    EXPECT_TRUE(panel.asked.save);
    EXPECT_EQ(save.getFileName(), L"proposed.rif"); // a cancelled run changes nothing
}
