// The e-mail command's pieces: the attachment's name and type by format, the
// JPEG quality steps, the names refused, the dialog's sources and the private
// outbox.
#include "app/headless_documents.h"
#include "app/send_email.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "picture/canvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace send_email_test {
namespace {

namespace App = Zantiq::Orvella::App;
namespace DB = Zantiq::Orvella::DataBinding;

// PNG, GIF and the empty format all give file type 3, so only the name tells them apart: a format
// without an extension of its own leaves "a" as it is.
TEST(SendEmail, TheFormatGivesTheExtensionAndFileType) {
    const struct {
        const wchar_t* format;
        const char* name;
        short type;
    } cases[] = {{L"JPEG", "a.jpg", 9}, {L"PNG", "a.png", 3}, {L"TIFF", "a.tif", 2}, {L"GIF", "a", 3}, {L"", "a", 3}};
    for (const auto& c : cases) {
        const App::EmailAttachment a = App::EmailAttachmentFor("a", c.format);
        EXPECT_EQ(a.fileName, c.name);
        EXPECT_EQ(a.fileType, c.type);
    }
}

TEST(SendEmail, JpegQualityStepsSetQualityAndSmoothingOthersLeaveThem) {
    const struct {
        double x;
        float expected; // 0: unchanged
    } cases[] = {{0.0, 0.3f}, {0.25, 0.5f}, {0.5, 0.65f}, {0.75, 0.8f}, {1.0, 1.0f}, {0.6, 0.0f}, {0.1, 0.0f}};
    for (const auto& c : cases) {
        // Neither starting value equals any step's result, so a setting that was left alone can be
        // told from one that was set.
        App::JpegSettings() = {0.42f, 0.1f};
        // The position is passed in 16.16 fixed point: 0.25 becomes 16384, a step, while 0.6
        // truncates to 39321, which matches none and must return false.
        EXPECT_EQ(App::ApplyJpegQualityStep(int32_t(c.x * 65536.0)), c.expected != 0.0f) << c.x;
        EXPECT_FLOAT_EQ(App::JpegSettings().quality, c.expected != 0.0f ? c.expected : 0.42f) << c.x;
        EXPECT_FLOAT_EQ(App::JpegSettings().smoothing, c.expected != 0.0f ? c.expected : 0.1f) << c.x;
    }
    // The settings outlive this test, so they go back to their defaults instead of keeping the
    // last case's values.
    App::JpegSettings() = {};
}

// An empty answer means the name is accepted. Dots are refused only when they are the whole name
// or come with a slash, so "..x" passes where ".." does not.
TEST(SendEmail, AttachmentNamesAreOneFileName) {
    for (const char* bad : {"", ".", "..", "../x", "a/b", "/etc/passwd"})
        EXPECT_FALSE(App::AttachmentNameProblem(bad).empty()) << bad;
    for (const char* good : {"x", "my \"picture\"", "it's..fine", "Ünïcode ✓", "..x"})
        EXPECT_TRUE(App::AttachmentNameProblem(good).empty()) << good;
}

TEST(SendEmail, DialogSourcesStartFromTheDocumentAndLiveWithTheData) {
    Zantiq::Orvella::Picture::canvas document(false);
    document.setFileName(TKvoStringUTF8(std::string("Still Life.rif")));
    {
        App::SendEmailDialogData data(&document);
        EXPECT_EQ(std::string(data.imageName()), "Still Life.rif");
        EXPECT_EQ(data.fileType(), L"PNG");
        EXPECT_EQ(data.jpegQuality(), 0);
        EXPECT_FALSE(data.jpegSelected());
        // The cast gives null both for a missing source and for one of another value type, so the
        // assertion below covers either.
        auto* format = dynamic_cast<DB::TypedDataSource<std::wstring>*>(
            DB::DataSourceRegistry::instance()->find("Dialog-SendEmail-FileType", false));
        ASSERT_NE(format, nullptr);
        format->setValue(L"JPEG", nullptr);
        EXPECT_TRUE(data.jpegSelected());
        format->setValue(L"TIFF", nullptr);
        EXPECT_FALSE(data.jpegSelected());
    }
    // The data was destroyed at the end of the block, and its names must have left the registry
    // with it.
    EXPECT_EQ(DB::DataSourceRegistry::instance()->find("Dialog-SendEmail-FileType", false), nullptr);
    EXPECT_EQ(DB::DataSourceRegistry::instance()->find("JPEG-file-type-selected", false), nullptr);
}

TEST(SendEmail, TheOutboxIsPrivateAndGoesWithItsFiles) {
    std::string folder;
    {
        App::PrivateMailOutbox outbox;
        folder = outbox.folder();
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(outbox.folder(), folder) << "one folder for the program's run";
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        // The mask drops the file type bits from the mode, leaving the permissions: 0700 gives
        // access to the owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        // The temporary stream closes at the end of this statement, so the outbox has a finished
        // file to remove along with its folder.
        std::ofstream(folder + "waiting.png") << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    // Without an outbox nothing is written or sent.
    Zantiq::Orvella::Picture::canvas document(false);
    EXPECT_FALSE(App::send_via_email(&document, TKvoStringUTF8(std::string("x.png")), 3));
}

} // namespace
} // namespace send_email_test
