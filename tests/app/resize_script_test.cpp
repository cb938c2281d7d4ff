// The script face of Resize Image: the text line read and written, damaged
// lines refused, and a played token resizing the current document.
#include "app/resize_script.h"

#include "app/headless_documents.h"
#include "app/shell_callbacks.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "rip/tile_manager.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/session_text.h"
#include "app_fixture.h"

#include <gtest/gtest.h>

namespace RIP = Zantiq::Orvella::RIP;

namespace {

using namespace Zantiq::Orvella::App;

// Gives the test a document to resize and a way to play session bytes against it. TearDown
// releases the document and the tile manager even when an assertion ends the test early.
class ResizeScript : public app_test::ShellFolder {
protected:
    void TearDown() override {
        // Still null when the test stopped before make_picture succeeded.
        if (document != nullptr) dispose_picture(document);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
        RIP::ITileManager::finalize();
        ShellFolder::TearDown();
    }

    // Plays tokens until no header can be read. The call stands left of &&, so later tokens still
    // run after one fails; a session without tokens gives true.
    static bool Replay(const std::vector<unsigned char>& bytes) {
        session_channel* channel = session_init(1, bytes.data(), bytes.size());
        token_header header;
        bool ok = true;
        while (session_get_header(channel, &header) == 0)
            ok = proc_resize_image(kRequestReplay, channel, &header, nullptr, false) && ok;
        session_dispose(channel);
        return ok;
    }

    Zantiq::Orvella::Picture::canvas* document = nullptr;
};

TEST_F(ResizeScript, LineReadsWritesAndPlaysBack) {
    ASSERT_TRUE(InstallHeadlessPlayback());
    // Runs on leaving the test body, a failed ASSERT included, and so before TearDown disposes of
    // the document.
    orvella_test::AtScopeExit playback([] { RemoveHeadlessPlayback(); });
    InstallResizeImageScript();
    RIP::ITileManager::finalize();
    RIP::ITileManager::instance()->SetPhysicalMemoryUsage(75);
    document = Zantiq::Orvella::Picture::make_picture(16, 16, TKvoStringUTF8(), 0x00FFFFFF, false, false);
    ASSERT_NE(document, nullptr);
    // Replay passes no document, so the target has to be set here first.
    Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(document);

    bool ok = false;
    const auto bytes = orvella_test::session_from_text("resize_image scale 1.5\n", &ok);
    ASSERT_TRUE(ok);
    // The number is padded to eight characters, hence two spaces before 1.50000 but one before
    // 100.00000.
    EXPECT_NE(orvella_test::session_to_text(bytes).find("resize_image scale  1.50000"), std::string::npos);
    EXPECT_TRUE(Replay(bytes));
    // 16 * 1.5 = 24 on both sides.
    EXPECT_EQ(document->width, 24);
    EXPECT_EQ(document->height, 24);

    // Scales out of range are brought to the nearest end of 0.01 .. 100.
    const auto clamped = orvella_test::session_from_text("resize_image scale 500\n", &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(orvella_test::session_to_text(clamped).find("scale 100.00000"), std::string::npos);
    for (const char* line : {"resize_image\n", "resize_image scale 2 more\n", "resize_image size 2\n"}) {
        // ok is still true from the clamped line, so a refusal has to write false.
        orvella_test::session_from_text(line, &ok);
        EXPECT_FALSE(ok) << line;
    }
}

} // namespace
