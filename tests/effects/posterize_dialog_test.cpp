// The Posterize dialogs' own rules: a slider value as a level count, and the
// plug-in layer's dialog, which renders through the plug-in, keeps the layer's
// count, hears no change when the count is the slider's already, and on Cancel
// renders the opening count and takes a layer it made away through its
// checkpoint.
#include "effects_fixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "databinding/data_source_registry.h"
#include "effects/tonal/posterize_dialog.h"
#include "effects/tonal/transfer_correction.h"
#include "effects/tonal/negative_effect.h"
#include "picture/undo.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

TEST(PosterizeLevels, ASliderValueIsTakenTowardZero) {
    const struct {
        float value;
        int levels;
    } cases[] = {{7.9f, 7},   {2.0f, 2},       {128.0f, 128},    {1.9f, 1},
                 {128.5f, 128}, {-2.5f, -2}, {1e9f, 32767},    {-1e9f, -32768},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(Fx::posterize_levels_of(c.value), c.levels) << c.value;
}

// The plug-in's side: what it was asked to render, store and drop.
class RecordingPosterizeLayer final : public Fx::IPosterizeLayerPlugin {
public:
    void options(const Fx::PosterizePluginsArguments& a) override { rendered.push_back(a.levels); }
    void ok(void* layer, float levels, bool isNew) override {
        okLayer = layer;
        okLevels = levels;
        okNew = isNew;
    }
    void cancel(void* layer) override { cancelled = layer; }
    std::vector<int> rendered;
    void* okLayer = nullptr;
    float okLevels = 0;
    bool okNew = false;
    void* cancelled = nullptr;
};

class PosterizePluginDialog : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        before = Fx::PosterizeLayerPlugin::set(&plugin);
    }
    void TearDown() override {
        Fx::PosterizeLayerPlugin::set(before);
        EffectsTest::TearDown();
    }
    static Fx::PosterizePluginsArguments Layer(int levels, void* checkpoint = nullptr) {
        Fx::PosterizePluginsArguments a;
        a.levels = int16_t(levels);
        a.pluginLayer = &layerIdentity;
        a.checkpoint = checkpoint;
        a.isNew = checkpoint != nullptr;
        return a;
    }
    static inline int layerIdentity = 0;
    RecordingPosterizeLayer plugin;
    Fx::IPosterizeLayerPlugin* before = nullptr;
};

// A listener that counts the notices of the levels source.
struct LevelsNotices {
    void heard(const Zantiq::Orvella::DataBinding::IDataSource*) { ++count; }
    int count = 0;
};

TEST_F(PosterizePluginDialog, ItRendersTheLayersCountAndStoresTheSlidersOnOK) {
    Fx::PosterizePluginsDlg dialog;
    dialog.setEffectParams(Layer(20));
    ASSERT_TRUE(dialog.initialize());
    EXPECT_EQ(plugin.rendered, std::vector<int>{20}) << "the layer's own count, not the restored one";
    // The slider moves: the layer renders each count it can; 1 and 129 render nothing.
    Zantiq::Orvella::DataBinding::DataSource<float> slider("posterize-test-slider", 0.0f, false);
    for (float v : {33.7f, 1.0f, 129.0f, 5.0f}) {
        slider.setValue(v, nullptr);
        dialog.onLevelsSliderChanged(&slider);
    }
    EXPECT_EQ(plugin.rendered, (std::vector<int>{20, 33, 5}));
    dialog.onOK();
    EXPECT_EQ(plugin.okLayer, &layerIdentity);
    EXPECT_EQ(plugin.okLevels, 5.0f);
    EXPECT_FALSE(plugin.okNew);
    EXPECT_EQ(plugin.cancelled, nullptr);

    // Without a layer nothing renders.
    Fx::PosterizePluginsDlg empty;
    Fx::PosterizePluginsArguments none = Layer(12);
    none.pluginLayer = nullptr;
    empty.setEffectParams(none);
    plugin.rendered.clear();
    ASSERT_TRUE(empty.initialize());
    EXPECT_TRUE(plugin.rendered.empty());
}

TEST_F(PosterizePluginDialog, AnEqualCountSendsNoNoticeAndAnotherOneDoes) {
    Fx::PosterizePluginsDlg dialog;
    auto* levels = dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<float>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(std::string(Fx::kPosterizeLevelsName),
                                                                          false));
    ASSERT_NE(levels, nullptr);
    levels->setValue(8.0f, nullptr);
    LevelsNotices notices;
    Zantiq::Orvella::DataBinding::ReflectBinding<LevelsNotices> listener;
    listener.bind(levels, &notices, &LevelsNotices::heard, false);
    dialog.setEffectParams(Layer(8));
    EXPECT_EQ(notices.count, 0);
    dialog.setEffectParams(Layer(9));
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(levels->getValue(), 9.0f);
    levels->unregisterForChangeNotifications(&listener);
}

TEST_F(PosterizePluginDialog, CancelRendersTheOpeningCountAndTakesAMadeLayerAway) {
    Picture::canvas* c = Shown(8, 8);
    const Image original = Noise(8, 8, 5);
    Write(c, original);
    // The menu action's checkpoint, then the change that stands for the new layer.
    void* checkpoint = Picture::get_undo_checkpoint();
    Fx::NegativeArgs negative;
    ASSERT_TRUE(Fx::run_tonal_effect(Fx::kNegativeName, negative, Fx::kNegativeToken));
    ASSERT_NE(Read(c), original);

    Fx::PosterizePluginsDlg dialog;
    dialog.setEffectParams(Layer(16, checkpoint));
    ASSERT_TRUE(dialog.initialize());
    Zantiq::Orvella::DataBinding::DataSource<float> slider("posterize-test-slider", 40.0f, false);
    dialog.onLevelsSliderChanged(&slider);
    plugin.rendered.clear();
    dialog.onCancel();
    ASSERT_FALSE(plugin.rendered.empty());
    EXPECT_EQ(plugin.rendered.back(), 16) << "the opening count rendered last";
    EXPECT_EQ(dialog.edited().levels, 16);
    EXPECT_EQ(plugin.cancelled, &layerIdentity);
    EXPECT_EQ(Read(c), original) << "the layer made by the menu action is gone";
}

} // namespace
} // namespace effects_test
