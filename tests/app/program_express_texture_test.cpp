// Express Texture in the started program: the menu item opens the
// semi-modal dialog, answered as a user would: it opens on paper with the
// default amounts and shows its preview at once, a change of source or amount
// shows on the document, OK is one undo step that records its line, which
// plays back to the same pixels; the amounts come back at the next opening
// while the source starts on paper again, and Cancel leaves nothing. The
// "express_texture" line gives the same pixels every run; a line whose source
// names no texture changes nothing and leaves no step.
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/edit_area.h"
#include "effects/effects_manager.h"
#include "effects/semi_modal_dialog.h"
#include "effects/surface/express_texture_choices.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_express_texture_test {

using Pixels = std::vector<uint32_t>;

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;

class ProgramExpressTexture : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Orvella::Effects::SemiModalHost::set(&host);
        // The semi-modal dialog works on the document of the current view.
        area = new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Orvella::Effects::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    // Opens the dialog from the menu; false when it did not stay open.
    bool Open() {
        const size_t asked = host.asked.size();
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Express_Texture"}), "");
        if (host.asked.size() != asked + 1) return false;
        EXPECT_EQ(host.asked.back(), L"EffectsManager/FX Express Texture Dialog");
        return Orvella::Effects::SemiModalDialog::current() != nullptr;
    }
    void Press(DB::IEventResponder* button) {
        ASSERT_NE(button, nullptr);
        app_test::PressAnswer(button);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog closes";
    }
    static DB::TypedDataSource<float>* Amount(const char* name) {
        return dynamic_cast<DB::TypedDataSource<float>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    static DB::ListDataSource<Orvella::Effects::ExpressTextureUsing>* Sources() {
        return dynamic_cast<DB::ListDataSource<Orvella::Effects::ExpressTextureUsing>*>(
            DB::DataSourceRegistry::instance()->find(std::string(Orvella::Effects::kExpressUsingList), false));
    }
    // Colour bands across the document.
    void Bands() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = (x / 5) % 2 ? 0x00C03020u : 0x002050A0u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    static bool Grey(uint32_t p) {
        return ((p >> 16) & 255) == ((p >> 8) & 255) && ((p >> 8) & 255) == (p & 255);
    }

    app_test::SemiModalAnswers host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
};

TEST_F(ProgramExpressTexture, TheMenuItemAndTheLineExpressTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("ExpressTexture"), nullptr) << "registered by the started program";
    Bands();
    const Pixels before = Read(doc);
    int steps = Steps();
    std::string recorded;
    Pixels applied;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Open());
        auto* sources = Sources();
        ASSERT_NE(sources, nullptr);
        EXPECT_EQ(sources->count(), 3u) << "the shipped list";
        EXPECT_EQ(sources->getSelectedKey(), Orvella::Effects::ExpressTextureUsing::kPaper);
        ASSERT_NE(Amount("express-texture-grain"), nullptr);
        EXPECT_EQ(Amount("express-texture-threshold")->getValue(), 1.1f);
        EXPECT_EQ(Amount("express-texture-grain")->getValue(), 0.8f);
        EXPECT_EQ(Amount("express-texture-contrast")->getValue(), 3.0f);
        const Pixels paper = Read(doc);
        EXPECT_NE(paper, before) << "the first preview shows at once";
        for (const uint32_t p : paper) ASSERT_TRUE(Grey(p)) << std::hex << p;
        ASSERT_TRUE(sources->setSelectedKey(Orvella::Effects::ExpressTextureUsing::kImageLuminance));
        const Pixels image = Read(doc);
        EXPECT_NE(image, paper);
        Amount("express-texture-contrast")->setValue(1.0f, nullptr);
        Amount("express-texture-threshold")->setValue(0.5f, nullptr);
        const Pixels lower = Read(doc);
        EXPECT_NE(lower, image);
        Amount("express-texture-grain")->setValue(0.5f, nullptr);
        applied = Read(doc);
        EXPECT_NE(applied, lower);
        Press(host.last->ok);
        recorded = channel.text();
    }
    EXPECT_NE(recorded.find("express_texture using 2 thresh1  0.50000 thresh2  0.50000 contrast  1.00000"),
              std::string::npos)
        << recorded;
    EXPECT_EQ(Read(doc), applied);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("express.txt", recorded), "");
    EXPECT_EQ(Read(doc), applied) << "the line plays back to the same pixels";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // Opened again: the amounts as they were left, the source on paper
    // again; Cancel leaves no change, no step and no line.
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Open());
        EXPECT_EQ(Sources()->getSelectedKey(), Orvella::Effects::ExpressTextureUsing::kPaper);
        EXPECT_EQ(Amount("express-texture-grain")->getValue(), 0.5f);
        EXPECT_NE(Read(doc), before);
        Press(host.last->cancel);
        EXPECT_EQ(channel.text(), "");
    }
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);

    // The image's own luminance as its texture.
    const std::string line = "express_texture using 2 thresh1 0.9 thresh2 0.5 contrast 2\n";
    steps = Steps();
    ASSERT_EQ(Play("express.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_NE(first, before);
    for (const uint32_t p : first) ASSERT_TRUE(Grey(p)) << std::hex << p;
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("express.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramExpressTexture, ALineWhoseSourceNamesNoTextureChangesNothing) {
    Bands();
    const Pixels before = Read(doc);
    const int steps = Steps();
    ASSERT_EQ(Play("express.txt", "express_texture using 4 thresh1 1 thresh2 1 contrast 1\n"), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_express_texture_test
