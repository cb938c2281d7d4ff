// What the mixer pad tests start from: the one pad set up and bare, scale 1,
// pan centred, the default background, a 400 by 300 view, the oil paint
// tool, no key held and no wells loaded; plus recorders of the mixer's update
// categories and data-source notifications, and a keyboard the tests hold.
#pragma once

#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_state.h"
#include "color/mixer/mixer_view_sources.h"
#include "commands/quiet_palette_object.h"
#include "commands/update_dispatch.h"
#include "databinding/palette_object_proxy.h"
#include "databinding/typed_data_source.h"
#include "platform/ui/ui_geometry.h"
#include "support/data_source_lookup.h"
#include "tools/tool.h"
#include "utility/pixel_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mixer_test {

// The keys the pad reads: modifiers and the space bar, and the cursor set.
class HeldKeys : public Zantiq::Orvella::Tools::IToolEnvironment {
public:
    bool IsSpaceDown() override { return space; }
    uint32_t CurrentModifiers() override { return modifiers; }
    void SetCursor(int number) override { cursor = number; }
    bool space = false;
    uint32_t modifiers = 0;
    int cursor = -1;
};

// A control of the update table that counts what its category sends.
class CategoryRecorder : public orvella_test::QuietPaletteObject<> {
public:
    explicit CategoryRecorder(short category) : mCategory(category) { update_table_manager(true, category, this); }
    ~CategoryRecorder() override { update_table_manager(false, mCategory, this); }
    void Update(bool) override { ++updates; }
    void SetShort(short value, bool) override { shorts.push_back(value); }

    int updates = 0;
    std::vector<short> shorts;

private:
    short mCategory;
};

// Counts the notifications of one data source.
class SourceWatch : public Zantiq::Orvella::DataBinding::IDataListener {
public:
    explicit SourceWatch(const std::string& name)
        : mSource(orvella_test::registered_source<bool>(name) ? static_cast<Zantiq::Orvella::DataBinding::IDataSource*>(
                                                                     orvella_test::registered_source<bool>(name))
                                                               : orvella_test::registered_source<short>(name)) {
        if (mSource) mSource->registerForChangeNotifications(this, false);
    }
    ~SourceWatch() override {
        if (mSource) mSource->unregisterForChangeNotifications(this);
    }
    void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override { ++changes; }
    bool found() const { return mSource != nullptr; }
    int changes = 0;

private:
    Zantiq::Orvella::DataBinding::IDataSource* mSource;
};

class MixerPadTest : public ::testing::Test {
protected:
    static constexpr short kViewWidth = 400;
    static constexpr short kViewHeight = 300;

    void SetUp() override {
        mBeforeKeys = Zantiq::Orvella::Tools::ToolEnvironment::set(&keys);
        CColorMixCanvas& pad = CColorMixCanvas::instance();
        pad.MouseUp();
        pad.MouseEnter(); // no key held: any temporary tool switch ends
        pad.Clear(); // the first one sets the pad up for good
        ASSERT_TRUE(pad.IsSetUp());
        ASSERT_EQ(pad.SetupColorMixCanvas(), kMixerOk);
        CColorMixCanvas::SetParams(1.0f, gCRPoint{0.5f, 0.5f}, 0xFFFFFFFBu, false);
        pad.generatePixelRowPointers(0, 0, 1, 1, kViewWidth, kViewHeight);
        pad.SelectTool(kMixerToolOil);
        if (CColorMixCanvas::IsMixerBrushLoading()) CColorMixCanvas::ToggleUseMixerBrushLoading();
        if (CColorMixCanvas::IsSubtractiveMode()) CColorMixCanvas::ToggleMixingMode();
        CColorMixCanvas::SetMixerBrushSize(24.0f);
        CColorMixCanvas::SetFlatWellsFromMixerBrush(false);
        CColorMixCanvas::Set2DWellsFromMixerBrush(false);
        Zantiq::Orvella::Platform::Rect r;
        pad.GetUpdateRect(r);
        Zantiq::Orvella::Color::Mixer::State().somethingChanged = false;
    }
    void TearDown() override {
        CColorMixCanvas::instance().MouseUp();
        keys = HeldKeys{};
        CColorMixCanvas::instance().MouseEnter();
        Zantiq::Orvella::Tools::ToolEnvironment::set(mBeforeKeys);
    }

    CColorMixCanvas& pad() { return CColorMixCanvas::instance(); }
    // The pad word at (x, y) written directly.
    void Paint(int x, int y, uint32_t word) { CColorMixCanvas::Canvas()->Row(y)[x] = CPixel(word); }
    uint32_t PadWord(int x, int y) { return CColorMixCanvas::Canvas()->Row(y)[x]; }
    bool NeedsUpdate() { return Zantiq::Orvella::Color::Mixer::NeedsUpdate(); }
    short PublishedTool() {
        auto* source = orvella_test::registered_source<short>("current-mixer-tool");
        return source ? source->getValue() : short(-999);
    }

    HeldKeys keys;

private:
    Zantiq::Orvella::Tools::IToolEnvironment* mBeforeKeys = nullptr;
};

} // namespace mixer_test
