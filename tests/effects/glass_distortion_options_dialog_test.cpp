// The options dialog of a Glass Distortion plug-in layer over a recording
// plug-in: the layer's options shown without a render, each change rendering
// the layer while the preview is on, OK storing the options and rendering with
// the preview on, Cancel rendering nothing and going back to the checkpoint.
#include "effects_fixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/focus/glass_distortion_options_dialog.h"
#include "picture/undo.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;

class RecordingGlassLayers final : public Fx::IGlassDistortionLayers {
public:
    void render(const Fx::GlassDistortionOptionsArgs& a) override { rendered.push_back(a); }
    void storeOptions(const Fx::GlassDistortionOptionsArgs& a) override { stored.push_back(a); }
    // Renders that drew (the preview on).
    int drawn() const {
        int n = 0;
        for (const auto& a : rendered) n += a.pluginFlag ? 1 : 0;
        return n;
    }
    std::vector<Fx::GlassDistortionOptionsArgs> rendered, stored;
};

int glassLayerIdentity = 0;

class GlassOptionsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        before = Fx::GlassDistortionLayers::set(&layers);
    }
    void TearDown() override {
        Fx::GlassDistortionLayers::set(before);
        EffectsTest::TearDown();
    }
    template <class T> static DB::TypedDataSource<T>* Source(const char* name) {
        return dynamic_cast<DB::TypedDataSource<T>*>(
            DB::DataSourceRegistry::instance()->find(std::string(name), false));
    }
    // The options list with its shipped file read (the program reads it at start-up).
    static DB::ListDataSource<Fx::GlassDistortionUsing>* Sources() {
        auto* list = dynamic_cast<DB::ListDataSource<Fx::GlassDistortionUsing>*>(
            DB::DataSourceRegistry::instance()->find(Fx::kGlassOptionsUsingList, false));
        if (list == nullptr) return nullptr;
        orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", orvella_test::resources_dir());
        orvella_test::ScopedEnv language("LANG", "en_US.UTF-8");
        if (list->count() == 0) list->load();
        return list;
    }
    static Fx::GlassDistortionOptionsArgs Layer(void* checkpoint = nullptr) {
        Fx::GlassDistortionOptionsArgs a;
        a.usingSource = Fx::kGlassFromImage;
        a.softness = 196608;
        a.amount = 16.0f;
        a.variance = 4;
        a.map = 3;
        a.quality = Fx::kGlassFast;
        a.direction = 65538;
        a.inverted = true;
        a.pluginFlag = true;
        a.pluginLayer = &glassLayerIdentity;
        a.checkpoint = checkpoint;
        return a;
    }

    RecordingGlassLayers layers;
    Fx::IGlassDistortionLayers* before = nullptr;
};

TEST(GlassDistortionOptionsAmount, TheScaleShowsAsItsPowerOfTwoInSteps) {
    const struct {
        float scale, amount;
    } cases[] = {
        {1.0f, 0.0f},
        {16.0f, 4.0f},
        {-16.0f, 4.0f},
        // The half step moves negative powers toward zero.
        {0.5f, -65535.0f / 65536.0f},
        {float(std::pow(2.0, 0.58)), float(int(0.58 * 65536.0 + 0.5)) / 65536.0f},
        // Nothing to take the logarithm of: the least value, never undefined.
        {0.0f, -32768.0f},
        {std::nanf(""), -32768.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scale);
        EXPECT_EQ(Fx::glass_amount_of_scale(k.scale), k.amount);
    }
}

TEST_F(GlassOptionsTest, TheLayersOptionsShowWithoutARenderAndEachChangeRenders) {
    Fx::GlassDistortionOptionsDialog dialog;
    ASSERT_NE(Sources(), nullptr);
    dialog.setEffectParams(Layer());
    EXPECT_EQ(Source<float>(Fx::kGlassSoftnessName)->getValue(), 3.0f);
    EXPECT_EQ(Source<float>(Fx::kGlassAmountName)->getValue(), 4.0f);
    EXPECT_EQ(Source<float>(Fx::kGlassVarianceName)->getValue(), 4.0f);
    EXPECT_TRUE(Source<bool>(Fx::kGlassInvertedName)->getValue());
    EXPECT_TRUE(Source<bool>(Fx::kGlassPreviewName)->getValue());
    EXPECT_EQ(Sources()->getSelectedKey(), Fx::GlassDistortionUsing::kImageLuminance);
    ASSERT_TRUE(dialog.initialize());
    EXPECT_TRUE(layers.rendered.empty()) << "opening renders nothing";
    EXPECT_EQ(dialog.arguments().amount, 16.0f) << "the scale stays until the amount changes";

    Source<float>(Fx::kGlassAmountName)->setValue(1.0f, nullptr);
    ASSERT_EQ(layers.rendered.size(), 1u);
    const Fx::GlassDistortionOptionsArgs& a = layers.rendered.back();
    EXPECT_EQ(a.amount, 2.0f);
    // What the dialog has no control of travels unchanged.
    EXPECT_EQ(a.map, 3);
    EXPECT_EQ(a.quality, Fx::kGlassFast);
    EXPECT_EQ(a.direction, 65538);
    EXPECT_EQ(a.pluginLayer, &glassLayerIdentity);
    EXPECT_TRUE(a.pluginFlag);
    ASSERT_TRUE(Sources()->setSelectedKey(Fx::GlassDistortionUsing::kCurrentSelection));
    EXPECT_EQ(layers.rendered.back().usingSource, 5) << "the layers' list offers the selection";
    Sources()->notifyPropertyChanged(DB::ListProperty::kList);
    EXPECT_EQ(layers.rendered.size(), 2u) << "a change other than the selection renders nothing";
    dialog.onLibraryItemChanged(Fx::kPaperLibraryCode);
    EXPECT_EQ(layers.rendered.size(), 2u) << "not driven by the paper";

    // The preview off: the record follows, the layer draws nothing; OK stores
    // the options as they are, turns the preview on and draws twice.
    Source<bool>(Fx::kGlassPreviewName)->setValue(false, nullptr);
    Source<float>(Fx::kGlassVarianceName)->setValue(7.0f, nullptr);
    EXPECT_EQ(layers.drawn(), 2);
    EXPECT_EQ(layers.rendered.back().variance, 7);
    dialog.onOK();
    ASSERT_EQ(layers.stored.size(), 1u);
    EXPECT_EQ(layers.stored[0].variance, 7);
    EXPECT_FALSE(layers.stored[0].pluginFlag) << "stored with the preview off";
    EXPECT_EQ(layers.drawn(), 4);
    EXPECT_TRUE(Source<bool>(Fx::kGlassPreviewName)->getValue());
}

TEST_F(GlassOptionsTest, AKeyTheListLacksLeavesItUnselectedAndOkWithThePreviewOnDrawsOnce) {
    Fx::GlassDistortionOptionsDialog dialog;
    ASSERT_NE(Sources(), nullptr);
    Fx::GlassDistortionOptionsArgs layer = Layer();
    layer.usingSource = 0x107; // one byte of it: 7, no such key
    dialog.setEffectParams(layer);
    EXPECT_EQ(Sources()->getSelectedIndex(), DB::NoSelection);
    EXPECT_EQ(dialog.arguments().usingSource, 0);
    ASSERT_TRUE(dialog.initialize());
    dialog.onOK();
    EXPECT_EQ(layers.stored.size(), 1u);
    EXPECT_EQ(layers.drawn(), 1);
}

TEST_F(GlassOptionsTest, CancelRendersNothingAndGoesBackToTheCheckpoint) {
    Picture::canvas* c = Shown(8, 8);
    const Image original = Noise(8, 8, 9);
    Write(c, original);
    // The checkpoint, then a step that stands for the layer's renders.
    void* checkpoint = Picture::get_undo_checkpoint();
    Fx::GlassDistortionArgs change;
    change.usingSource = Fx::kGlassFromImage;
    change.amount = 8.0f;
    ASSERT_TRUE(Fx::run_glass_distortion(change));
    const Image changed = Read(c);
    ASSERT_NE(changed, original);
    {
        Fx::GlassDistortionOptionsDialog dialog;
        dialog.setEffectParams(Layer());
        ASSERT_TRUE(dialog.initialize());
        dialog.onCancel();
        Source<float>(Fx::kGlassAmountName)->setValue(2.0f, nullptr);
        EXPECT_TRUE(layers.rendered.empty()) << "after Cancel nothing renders";
        EXPECT_EQ(Read(c), changed) << "no checkpoint: nothing reverted";
    }
    Fx::GlassDistortionOptionsDialog dialog;
    dialog.setEffectParams(Layer(checkpoint));
    ASSERT_TRUE(dialog.initialize());
    dialog.onCancel();
    EXPECT_EQ(Read(c), original) << "back to the checkpoint";
    EXPECT_TRUE(layers.stored.empty());
}

} // namespace
} // namespace effects_test
