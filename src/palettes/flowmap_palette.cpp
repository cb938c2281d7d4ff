#include "palettes/flowmap_palette.h"

#include "content/types/typed_libraries.h"
#include "platform/core/main_thread.h"
#include "script/builtin_vocabulary.h"

namespace Zantiq::Orvella::Palettes {

namespace {

using Content::BasePaper;

// Member order of the flow map's parameters; a flow map has no direction.
// As on the paper panel, rows show a grain row's length and columns a
// column's.
constexpr Palettes::GrainParameter kFlowMapParameters[] = {
    {"flowmap-rows", 0.0f, &BasePaper::mColumnReport, nullptr},
    {"flowmap-columns", 0.0f, &BasePaper::mRowReport, nullptr},
    {"toggle-flowmap-invert", 0.0f, nullptr, &BasePaper::mInvert},
    {"flowmap-rotation", 0.0f, &BasePaper::mRotation, nullptr},
    {"flowmap-scale", 1.0f, &BasePaper::mScale, nullptr},
    {"flowmap-contrast", 1.0f, &BasePaper::mContrast, nullptr},
    {"flowmap-brightness", 1.0f, &BasePaper::mBrightness, nullptr},
};

// Rotation, scale, invert, rows, columns, contrast, brightness.
constexpr std::size_t kFlowMapLinkOrder[] = {3, 4, 2, 0, 1, 5, 6};

Content::Library* CurrentFlowMapLibrary() {
    return Content::FlowMapLibrary::Current();
}

bool RenderFlowMap(Content::LibraryItem& item, Platform::ImageBuffer& image) {
    auto* flowMap = dynamic_cast<Content::FlowMap*>(&item);
    return flowMap && flowMap->CreatePreviewPicture(image);
}

constexpr Palettes::GrainPanelKind kFlowMapPanel = {
    "selected-flowmap-id", "selected-flowmap-name",       "current-flowmap-rendered",
    kFlowMapParameters,    std::size(kFlowMapParameters), kFlowMapLinkOrder,
    std::size(kFlowMapLinkOrder), &CurrentFlowMapLibrary, &RenderFlowMap,
};

// The played-back flow map parameters (their recorded numbers); the others
// go on to the receiver registered before.
class FlowMapScriptSetters final : public Script::ChainedBuiltinSettings {
public:
    void SetFloat(short number, float value) override {
        switch (number) {
        case Content::kParamFlowMapRotation: return FlowmapPalette::SetFlowMapRotation(value);
        case Content::kParamFlowMapScale: return FlowmapPalette::SetFlowMapScale(value);
        case Content::kParamFlowMapBrightness: return FlowmapPalette::SetFlowMapBrightness(value);
        case Content::kParamFlowMapContrast: return FlowmapPalette::SetFlowMapContrast(value);
        default:
            if (next) next->SetFloat(number, value);
        }
    }
    void SetShort(short number, short value) override {
        if (next) next->SetShort(number, value);
    }
    void SetBool(short number, bool value) override {
        if (number == Content::kParamFlowMapInvert) return FlowmapPalette::SetFlowMapInvert(value);
        if (next) next->SetBool(number, value);
    }
};

FlowMapScriptSetters& scriptSetters() {
    static FlowMapScriptSetters setters;
    return setters;
}

} // namespace

FlowmapPalette::FlowmapPalette() : GrainItemPanel(kFlowMapPanel) {}

void FlowmapPalette::SetNumber(const char* name, float value) {
    if (DataBinding::RefDataSource<float>* source = Instance()->number(name)) source->setValue(value);
}

void FlowmapPalette::SetFlowMapRotation(float value) { SetNumber("flowmap-rotation", value); }
void FlowmapPalette::SetFlowMapScale(float value) { SetNumber("flowmap-scale", value); }
void FlowmapPalette::SetFlowMapBrightness(float value) { SetNumber("flowmap-brightness", value); }
void FlowmapPalette::SetFlowMapContrast(float value) { SetNumber("flowmap-contrast", value); }

void FlowmapPalette::SetFlowMapInvert(bool value) {
    if (DataBinding::RefDataSource<bool>* source = Instance()->flag("toggle-flowmap-invert")) source->setValue(value);
}

void AttachFlowMapScriptSetters() {
    join_chain(scriptSetters(), &Script::ChainedBuiltinSettings::next);
}

void DetachFlowMapScriptSetters() {
    // Only from the top of the chain: a receiver attached later still hands
    // the others on through these setters.
    FlowMapScriptSetters& setters = scriptSetters();
    if (&Registered<Script::IBuiltinSettings>::get() != &setters) return;
    Registered<Script::IBuiltinSettings>::set(setters.next);
    setters.next = nullptr;
}

} // namespace Zantiq::Orvella::Palettes
