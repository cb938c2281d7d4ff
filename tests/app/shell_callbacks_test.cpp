// The shell's callbacks: raster-store errors shown by their keyed message,
// paths written into the raster store's buffer and nothing past them, the
// "change_file" script command, and whether a selection can be brought back.
#include "app/shell_callbacks.h"

#include "selection/frisket_backup.h"
#include "app/headless_documents.h"
#include "app/missing_services.h"
#include "app/ux_bridge.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/rip_host.h"
#include "rip/tile_manager.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/session_text.h"
#include "app_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::App;

class ShellCallbacks : public app_test::ShellFolder {
protected:
    void TearDown() override {
        for (Picture::canvas* document : documents) {
            UntrackDocument(document);
            dispose_picture(document);
        }
        if (!documents.empty()) RIP::ITileManager::finalize();
        Picture::canvas::SetCanvasMainBuffer(nullptr);
        ShellFolder::TearDown();
    }

    Picture::canvas* OpenDocument(const char* fileName) {
        if (documents.empty()) {
            RIP::ITileManager::finalize();
            RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
        }
        Picture::canvas* document = Picture::make_picture(16, 16, TKvoStringUTF8(), 0x00FFFFFF, false, false);
        if (document == nullptr) return nullptr;
        document->setFileName(TKvoStringUTF8(fileName));
        TrackDocument(document);
        documents.push_back(document);
        return document;
    }

    // Plays every token of the session text through the command's handler.
    static bool Replay(const std::vector<unsigned char>& bytes) {
        session_channel* channel = session_init(1, bytes.data(), bytes.size());
        token_header header;
        bool ok = true;
        while (session_get_header(channel, &header) == 0)
            ok = proc_change_file(kRequestReplay, channel, &header, nullptr, false) && ok;
        session_dispose(channel);
        return ok;
    }

    std::vector<Picture::canvas*> documents;
};

TEST_F(ShellCallbacks, RasterStoreErrorsShowTheirKeyedMessage) {
    // Before the framework is loaded, the error still reaches the user.
    ReportError(-108);
    ASSERT_EQ(reporter.lines.size(), 1u);
    EXPECT_NE(reporter.lines[0].find("-108"), std::string::npos);
    ASSERT_TRUE(UXBridge::LoadGantry());
    orvella_test::AtScopeExit unload([] { UXBridge::ShutdownGantry(); });
    reporter.lines.clear();
    ReportError(-108);
    ASSERT_EQ(reporter.lines.size(), 1u);
    EXPECT_EQ(reporter.lines[0], "message Str#|1_-108");

    // Once installed, the raster store's own reports reach the same message.
    InstallShellCallbacks();
    orvella_test::AtScopeExit unregister([] { RIP::RipShellHost::set(nullptr); });
    reporter.lines.clear();
    RIP::RipShellHost::get().ReportRipError(603);
    ASSERT_EQ(reporter.lines.size(), 1u);
    EXPECT_EQ(reporter.lines[0], "message Str#|1_603");
}

TEST_F(ShellCallbacks, PathsNeverPassTheRasterStoresBuffer) {
    FSRef ref;
    const std::string file = scratch.write("swap/tiles", "x");
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr), noErr);
    char buffer[kRasterStorePathBufferSize + 16];
    std::memset(buffer, '#', sizeof buffer);
    GivenFSRefReturnUnicodeChar(ref, buffer);
    EXPECT_EQ(std::string(buffer), file);

    // Nothing is written past the path's terminator.
    EXPECT_EQ(buffer[file.size() + 1], '#');
    // A reference to nothing any more leaves an empty path.
    std::filesystem::remove(file);
    std::memset(buffer, '#', sizeof buffer);
    GivenFSRefReturnUnicodeChar(ref, buffer);
    EXPECT_EQ(buffer[0], '\0');
}

TEST_F(ShellCallbacks, ChangeFileMakesTheNamedDocumentCurrent) {
    ASSERT_TRUE(InstallHeadlessPlayback());
    orvella_test::AtScopeExit playback([] { RemoveHeadlessPlayback(); });
    InstallShellCallbacks();
    Picture::canvas* first = OpenDocument("Sky.rif");
    Picture::canvas* second = OpenDocument("Sea.rif");
    ASSERT_TRUE(first && second);
    Picture::canvas::SetCanvasMainBuffer(first);

    bool ok = false;
    const std::vector<unsigned char> bytes = orvella_test::session_from_text("change_file \"Sea.rif\"\n", &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(orvella_test::session_to_text(bytes).find("change_file \"Sea.rif\""), std::string::npos);
    EXPECT_TRUE(Replay(bytes));
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), second);

    // A name no open document has changes nothing.
    EXPECT_TRUE(Replay(orvella_test::session_from_text("change_file \"Moon.rif\"\n")));
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), second);

    // Lines that do not parse.
    for (const char* line : {"change_file Sea.rif\n", "change_file \"Sea.rif\" more\n", "change_file \"Sea\n"}) {
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
}

// The token keeps the name as a length byte and its bytes, padded to an even
// length; the script list shows the name over the whole of it.
TEST_F(ShellCallbacks, ChangeFileTokensHoldThePaddedNameAndListIt) {
    ASSERT_TRUE(InstallHeadlessPlayback());
    orvella_test::AtScopeExit playback([] { RemoveHeadlessPlayback(); });
    InstallShellCallbacks();
    struct Case {
        const char* line;
        const char* hex;
        const char* listed;
    };
    const Case cases[] = {
        {"change_file \"Sea.rif\"\n", "003B000000000010075365612E726966", "15@8+8 0..0 0..0 0..0 ;\n"},
        {"change_file \"Sky1.rif\"\n", "003B00000000001208536B79312E72696600", "15@8+10 0..0 0..0 0..0 ;\n"},
        {"change_file \"\"\n", "003B00000000000A0000", "15@8+2 0..0 0..0 0..0 ;\n"},
    };
    for (const Case& c : cases) {
        const orvella_test::LineForms forms = orvella_test::session_line_forms(c.line);
        ASSERT_TRUE(forms.read) << c.line;
        EXPECT_EQ(forms.hex, c.hex) << c.line;
        EXPECT_EQ(forms.listed, c.listed) << c.line;
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(c.line)), c.line);
    }
}

TEST_F(ShellCallbacks, ADamagedRecordedNameIsRefused) {
    // A token whose length says more than any name can hold (sessions keep
    // their numbers big-endian).
    constexpr uint32_t kLength = 8 + 4096;
    std::vector<unsigned char> bytes(kLength, 'x');
    const unsigned char head[8] = {0, 59, 0, 0, 0, 0, kLength >> 8, kLength & 0xFF};
    std::memcpy(bytes.data(), head, sizeof head);
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header read{};
    ASSERT_EQ(session_get_header(channel, &read), 0);
    EXPECT_FALSE(proc_change_file(kRequestReplay, channel, &read, nullptr, false));
    EXPECT_FALSE(proc_change_file(kRequestWrite, channel, &read, nullptr, false));
    session_dispose(channel);
}

TEST_F(ShellCallbacks, ReselectNeedsADocumentWithASelection) {
    EXPECT_FALSE(can_reselect());
    Picture::canvas* document = OpenDocument("Sky.rif");
    ASSERT_NE(document, nullptr);
    Picture::canvas::SetCanvasMainBuffer(document);
    EXPECT_FALSE(can_reselect());
    document->selection_visible = true;
    EXPECT_TRUE(can_reselect());
    document->selection_visible = false;
    EXPECT_FALSE(AppHandleSpecialKey('a', false, false, false, false));
}

// A selection put aside answers for itself whether it can come back.
TEST_F(ShellCallbacks, ReselectAsksTheSelectionPutAside) {
    Picture::canvas* document = OpenDocument("Sky.rif");
    ASSERT_NE(document, nullptr);
    Picture::canvas::SetCanvasMainBuffer(document);
    for (bool had_selection : {false, true}) {
        document->has_mask_selection = had_selection;
        document->selection_backup = new frisket_backup(document, true);
        document->has_mask_selection = false;
        EXPECT_EQ(can_reselect(), had_selection);
        delete document->selection_backup;
        document->selection_backup = nullptr;
    }
}

} // namespace
