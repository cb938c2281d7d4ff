// Opening a document the way the open command does: a file chosen in the
// open dialog (its folder remembered), choosing only, a cancelled dialog, a
// file already open made active instead of read again, and nozzles that
// must be native documents.
#include "fileio_fixture.h"

#include "databinding/data_source_registry.h"
#include "fileio/dialog_locations.h"
#include "fileio/open_dispatch.h"
#include "fileio/riff_container.h"
#include "resources/file_dialogs.h"

#include <fstream>
#include <memory>

namespace Picture = Zantiq::Orvella::Picture;

namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

using Zantiq::Orvella::Resources::FileDialogAnswer;
using Zantiq::Orvella::Resources::FileDialogRequest;
using Zantiq::Orvella::Resources::IFileDialogPanel;

// Stands in for the open dialog: a test sets the folder, the file and whether the user confirms,
// then reads back from asked and runs what was requested and how often.
class ChoosingPanel : public IFileDialogPanel {
public:
    // The answer is filled in even when confirm is false, so a cancelled run differs from a
    // confirmed one only in the returned bool.
    bool run(const FileDialogRequest& request, FileDialogAnswer& answer) override {
        asked = request;
        ++runs;
        answer.location = folder;
        answer.fileName = file;
        return confirm;
    }
    FileDialogRequest asked;
    std::wstring folder, file;
    bool confirm = true;
    int runs = 0;
};

// Knows one open document. Folder and name must both match exactly, so a test has to give the
// folder with its trailing slash, as folder() does.
class OneOpenDocument : public FileIO::IOpenDocuments {
public:
    Picture::canvas* find_open(const std::string& f, const std::string& n) override {
        return f == folder && n == name ? document : nullptr;
    }
    void make_active(Picture::canvas* c) override { activated = c; }
    std::string folder, name;
    Picture::canvas* document = nullptr;
    Picture::canvas* activated = nullptr;
};

// Widens byte by byte without decoding, which keeps the text intact only for ASCII paths.
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

} // namespace

class ReadFileTest : public FileIOTest {
protected:
    // Both variables point into the scratch folder before the registry is touched, so anything its
    // initialization looks up through them stays there.
    void SetUp() override {
        FileIOTest::SetUp();
        mHome = std::make_unique<orvella_test::ScopedEnv>("HOME", mStore.root());
        mConfig = std::make_unique<orvella_test::ScopedEnv>("XDG_CONFIG_HOME", mStore.root() + "/config");
        auto* registry = Zantiq::Orvella::DataBinding::DataSourceRegistry::instance();
        // The registry is shared by the whole process, so an earlier test may already have
        // initialized it.
        if (!registry->isInitialized()) registry->initialize();
        // A native document on disk.
        std::ofstream(path(), std::ios::binary) << Save(Document(5, 6));
    }
    std::string folder() const { return mStore.root() + "/"; }
    std::string path() const { return folder() + "doc.rif"; }

    // Held by pointer because they are created in SetUp yet must last through the test body.
    std::unique_ptr<orvella_test::ScopedEnv> mHome, mConfig;
};

TEST_F(ReadFileTest, TheOpenDialogChoosesTheFileAndItsFolderIsRemembered) {
    ChoosingPanel panel;
    // Given without a trailing slash, while the resulting path and the remembered folder are
    // expected with the separator in place.
    panel.folder = wide(mStore.root());
    panel.file = L"doc.rif";
    // Declared after the panel, so the registration ends before the panel it points to is
    // destroyed.
    orvella_test::ScopedSlot<Zantiq::Orvella::Resources::FileDialogPanel> registered(&panel);
    FileIO::ReadFileRequest request;
    request.title = L"Open a picture";
    // The path is empty, so the file has to come from the panel.
    const FileIO::ReadFileOutcome out = FileIO::read_file("", request);
    ASSERT_EQ(out.result, FileIO::ReadFileOutcome::Result::Opened) << out.error;
    Keep(out.document);
    EXPECT_EQ(out.path, path());
    EXPECT_EQ(out.type, FileIO::kNativeFileType);
    EXPECT_EQ(panel.asked.title, L"Open a picture");
    // Must stop the test on failure, since the next lines index the first two types; further types
    // are allowed.
    ASSERT_GE(panel.asked.types.size(), 2u);
    EXPECT_EQ(panel.asked.types[0], FileIO::FourCharCode("????"));
    EXPECT_EQ(panel.asked.types[1], FileIO::FourCharCode("RIFF"));
    EXPECT_EQ(FileIO::FileLocation(FileIO::DialogLocation::FileOpen)->get(), wide(folder()));

    // Choosing only: the path comes back, nothing is read.
    request.place = true;
    const FileIO::ReadFileOutcome chosen = FileIO::read_file("", request);
    EXPECT_EQ(chosen.result, FileIO::ReadFileOutcome::Result::Chosen);
    EXPECT_EQ(chosen.document, nullptr);
    EXPECT_EQ(chosen.path, path());

    // The request still has place set, so this cancels a dialog that was only choosing.
    panel.confirm = false;
    EXPECT_EQ(FileIO::read_file("", request).result, FileIO::ReadFileOutcome::Result::Cancelled);
}

TEST_F(ReadFileTest, AFileAlreadyOpenIsMadeActiveInsteadOfReadAgain) {
    OneOpenDocument open;
    open.folder = folder();
    open.name = "doc.rif";
    open.document = Document(2, 2);
    orvella_test::ScopedSlot<Registered<FileIO::IOpenDocuments>> slot(&open);
    const FileIO::ReadFileOutcome out = FileIO::read_file(path(), {});
    EXPECT_EQ(out.result, FileIO::ReadFileOutcome::Result::AlreadyOpen);
    // The open document is reported through make_active alone, so there is nothing here to Keep.
    EXPECT_EQ(out.document, nullptr);
    EXPECT_EQ(open.activated, open.document);
    // Reverting reads the file all the same.
    FileIO::ReadFileRequest revert;
    // The slot is still registered and would still match this path; only the revert flag makes the
    // result differ.
    revert.revert = true;
    const FileIO::ReadFileOutcome again = FileIO::read_file(path(), revert);
    ASSERT_EQ(again.result, FileIO::ReadFileOutcome::Result::Opened) << again.error;
    Keep(again.document);
}

TEST_F(ReadFileTest, NozzlesMustBeNativeDocuments) {
    std::ofstream(folder() + "picture.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
    FileIO::ReadFileRequest nozzle;
    nozzle.nozzle = true;
    const FileIO::ReadFileOutcome out = FileIO::read_file(folder() + "picture.png", nozzle);
    EXPECT_EQ(out.result, FileIO::ReadFileOutcome::Result::Failed);
    EXPECT_FALSE(out.error.empty());
    // The same nozzle request as before with only the path changed, showing that the flag itself
    // does not refuse native files.
    const FileIO::ReadFileOutcome native = FileIO::read_file(path(), nozzle);
    ASSERT_EQ(native.result, FileIO::ReadFileOutcome::Result::Opened) << native.error;
    Keep(native.document);
}
