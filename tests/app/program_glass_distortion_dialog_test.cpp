// Effects > Focus > Glass Distortion in the started program, its semi-modal
// dialog answered as a user would: the first preview shows at once, a change
// of source or amount shows on the document, Cancel puts it back with no step
// and no line, OK is one step that records its line, which plays back to the
// same pixels; the sliders come back at the next opening, the lists do not.
// A plug-in layer's options dialog opens from its entry over the current
// layer's options, and its Cancel leaves the shared sliders at its defaults
// and the document at the layer's checkpoint.
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "document/edit_area.h"
#include "effects/focus/glass_distortion_options_dialog.h"
#include "effects/semi_modal_dialog.h"
#include "effects/show_dialogs.h"
#include "effects/tonal/glass_distortion_choices.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "program_fixture.h"
#include "semi_modal_answers.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_glass_distortion_dialog_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;
using Using = Zantiq::Orvella::Effects::GlassDistortionUsing;

// Each test starts the program anew: a running program would keep
// the values the dialog keeps from the test before.
class ProgramGlassDialog : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Orvella::Effects::SemiModalHost::set(&host);
        area = new Orvella::Document::EditArea(Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Orvella::Document::EditArea::SetCurrent(area);
        // Diagonal stripes of two luminances: every displacement shows, and
        // the image's luminance drives one of its own.
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = ((x + 2 * y) / 3) % 2 ? 0x00E0C0A0u : 0x00204060u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        original = Read(doc);
    }
    void TearDown() override {
        if (Orvella::Effects::SemiModalDialog* open = Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        Orvella::Document::EditArea::SetCurrent(nullptr);
        delete area;
        Orvella::Effects::SemiModalHost::set(before);
        DocumentProgramTest::TearDown();
    }
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    static DB::ListDataSource<Using>* Sources() {
        return dynamic_cast<DB::ListDataSource<Using>*>(
            DB::DataSourceRegistry::instance()->find(std::string("glass-distortion-using"), false));
    }
    bool Open() {
        const size_t asked = host.asked.size();
        EXPECT_EQ(shell->handle({"command", "MenuFocus|Glass_Distortion"}), "");
        if (host.asked.size() != asked + 1) return false;
        EXPECT_EQ(host.asked.back(), L"EffectsManager/FX Glass Distortion Dialog");
        return Orvella::Effects::SemiModalDialog::current() != nullptr;
    }
    void Press(DB::IEventResponder* button) {
        ASSERT_NE(button, nullptr);
        app_test::PressAnswer(button);
        EXPECT_EQ(Orvella::Effects::SemiModalDialog::current(), nullptr) << "the dialog closes";
    }
    int Steps() { return countqueue(&doc->undo_queue); }

    app_test::SemiModalAnswers host;
    Orvella::Effects::ISemiModalHost* before = nullptr;
    Orvella::Document::EditArea* area = nullptr;
    Pixels original;
};

TEST_F(ProgramGlassDialog, PreviewsCancelsAndAppliesInOneStepThatPlaysBack) {
    const int steps = Steps();
    Pixels byImage;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Open());
        const Pixels first = Read(doc);
        EXPECT_NE(first, original) << "the first preview, by the paper, shows at once";
        DB::ListDataSource<Using>* sources = Sources();
        ASSERT_NE(sources, nullptr);
        ASSERT_EQ(sources->count(), 4u) << "the shipped list";
        EXPECT_EQ(sources->getSelectedKey(), Using::kPaper);
        ASSERT_TRUE(sources->setSelectedKey(Using::kImageLuminance));
        byImage = Read(doc);
        EXPECT_NE(byImage, first);
        auto* amount = Source<float>("glass-distortion-amount");
        ASSERT_NE(amount, nullptr);
        amount->setValue(2.0f, nullptr);
        EXPECT_NE(Read(doc), byImage) << "four times as strong";
        Press(host.last->cancel);
        EXPECT_EQ(channel.text(), "");
    }
    EXPECT_EQ(Read(doc), original) << "Cancel: as before";
    EXPECT_EQ(Steps(), steps);

    std::string recorded;
    Pixels applied;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Open());
        EXPECT_EQ(Source<float>("glass-distortion-amount")->getValue(), 2.0f) << "the last amount comes back";
        EXPECT_EQ(Sources()->getSelectedKey(), Using::kPaper) << "the lists start afresh";
        ASSERT_TRUE(Sources()->setSelectedKey(Using::kImageLuminance));
        Source<float>("glass-distortion-amount")->setValue(0.0f, nullptr);
        EXPECT_EQ(Read(doc), byImage);
        Source<bool>("glass-distortion-inverted")->setValue(true, nullptr);
        applied = Read(doc);
        EXPECT_NE(applied, byImage);
        Press(host.last->ok);
        recorded = channel.text();
    }
    EXPECT_EQ(Read(doc), applied);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(recorded.rfind("glass_distortion ", 0), 0u) << recorded;
    EXPECT_NE(recorded.find("using 3"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("inv 1"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original) << "undo restores exactly";
    ASSERT_EQ(Play("glass.txt", recorded), "");
    EXPECT_EQ(Read(doc), applied) << "the line plays back to the same pixels";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A current plug-in layer, rendering as the effect would with its options.
class GlassLayerStandIn final : public Orvella::Effects::IGlassDistortionLayers {
public:
    bool currentOptions(Orvella::Effects::GlassDistortionOptionsArgs& options) override {
        options = layer;
        return true;
    }
    void render(const Orvella::Effects::GlassDistortionOptionsArgs& options) override {
        if (options.pluginFlag) ++renders;
    }
    void storeOptions(const Orvella::Effects::GlassDistortionOptionsArgs& options) override { stored = options; }
    Orvella::Effects::GlassDistortionOptionsArgs layer, stored;
    int renders = 0;
};

TEST_F(ProgramGlassDialog, TheLayerOptionsDialogOpensFromItsEntryAndCancelGoesBackToTheCheckpoint) {
    GlassLayerStandIn layers;
    struct Registration {
        Orvella::Effects::IGlassDistortionLayers* was;
        ~Registration() { Orvella::Effects::GlassDistortionLayers::set(was); }
    } registration{Orvella::Effects::GlassDistortionLayers::set(&layers)};
    const Orvella::Effects::EffectDialogEntry* entry = nullptr;
    for (const auto& e : Orvella::Effects::effect_dialog_entries())
        if (std::string(e.dialogClass) == "GlassDistortionOptionsDialog") entry = &e;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->command, nullptr) << "no menu item: its layer opens it";

    // The checkpoint the layer's making left, then a step standing for it.
    layers.layer.checkpoint = Picture::get_undo_checkpoint();
    layers.layer.amount = 4.0f;
    layers.layer.softness = 5 * 65536;
    layers.layer.pluginFlag = true; // the layer shows its renders
    ASSERT_EQ(Play("glass.txt", "glass_distortion scale 4 using 3 normalize 0 nsamples 1\n"), "");
    ASSERT_NE(Read(doc), original);
    ASSERT_TRUE(Orvella::Effects::show_effect_dialog_entry(*entry, false));
    ASSERT_NE(Orvella::Effects::SemiModalDialog::current(), nullptr) << "open beside the document";
    EXPECT_EQ(host.asked.back(), L"EffectsManager/FX Glass Distortion Options Dialog");
    EXPECT_EQ(Source<float>("glass-distortion-amount")->getValue(), 2.0f) << "the layer's scale 4";
    EXPECT_EQ(Source<float>("glass-distortion-softness")->getValue(), 5.0f);
    EXPECT_EQ(layers.renders, 0) << "opening renders nothing";
    Source<float>("glass-distortion-variance")->setValue(3.0f, nullptr);
    EXPECT_EQ(layers.renders, 1);
    Press(host.last->cancel);
    EXPECT_EQ(Read(doc), original) << "back to the checkpoint";
    EXPECT_EQ(layers.renders, 1) << "Cancel renders nothing";

    // The shared sliders start from the options dialog's defaults.
    ASSERT_TRUE(Open());
    EXPECT_EQ(Source<float>("glass-distortion-softness")->getValue(), 0.0f);
    EXPECT_EQ(Source<float>("glass-distortion-amount")->getValue(), 0.58f);
    EXPECT_EQ(Source<float>("glass-distortion-variance")->getValue(), 1.0f);
    EXPECT_FALSE(Source<bool>("glass-distortion-inverted")->getValue());
    Press(host.last->cancel);
}

} // namespace program_glass_distortion_dialog_test
