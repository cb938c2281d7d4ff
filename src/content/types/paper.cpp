// Installing papers and flow maps: the grain build, the library's installed
// item, the recording of the choice and of setting changes, the preview.
#include "content/types/paper.h"

#include "content/library.h"
#include "content/types/typed_libraries.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::Content {

namespace {

// Copies an item of class T the way its operator= does.
template <class T> LibraryItem* CloneOf(T& original) {
    auto* copy = new T();
    try {
        *copy = original;
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

// A grain value as the previews show it: grey, opaque over white.
unsigned int ShownOverWhite(unsigned int word) {
    const unsigned g = word & 0xFF;
    return 0xFF000000u | (((g * (510 - g)) * 65793u + 2048u) >> 24) * 0x010101u;
}

// Draws a preview of `item`'s grain into `image`: the grain is built from
// the item's scale and rotation into a state of its own (with the sizes of
// `like`), and `draw(state, pixels)` fills the image from it. Without a
// grain of its own the preview shows white rather than read a body it does
// not have. False for an image with no pixels or wider than a grain row.
template <class Draw>
bool DrawGrainPreview(BasePaper& item, const GrainStorage& like, Platform::ImageBuffer& image, Draw&& draw) {
    if (image.width == 0 || image.height == 0 || image.width > 32767) return false;
    StandAlonePaperState preview(like);
    preview.State().CreateGrainBody(&item, item.mScale.value(), item.mRotation.value());
    unsigned int* pixels = image.getPixels();
    if (!pixels) return false;
    if (!preview.State().Storage().body) {
        for (unsigned long i = 0; i < image.width * image.height; ++i) pixels[i] = 0xFFFFFFFFu;
        return true;
    }
    draw(preview.State(), pixels);
    return true;
}

} // namespace

// ---- paper

void Paper::RebuildInstalledGrain() {
    Grains().paperState.CreateGrainBody(this, mScale.value(), mRotation.value());
}

void Paper::Select() {
    RebuildInstalledGrain();
    Library* library = GetLibrary();
    PaperLibrary* current = PaperLibrary::Current();
    if (!library || !current) return;
    PaperRecorder().recordPaperChange(current->GetKey(), GetKey());
    library->onItemInstalledId(GetUniqueId());
}

std::unique_ptr<IContentCommand> Paper::GetCommand() const {
    return CommandFor<PaperLibraryTraits>(*this);
}

std::unique_ptr<IContentCommand> FlowMap::GetCommand() const {
    return CommandFor<FlowMapLibraryTraits>(*this);
}

LibraryItem* Paper::Clone() {
    return CloneOf(*this);
}

void BasePaper::RecordSetting(int16_t parameter, bool isFlag, float value) {
    if (parameter == 0 || !RebuildOnChange()) return;
    if (isFlag) PaperRecorder().recordShort(parameter, value != 0.0f ? 1 : 0);
    else PaperRecorder().recordLong(parameter, SettingFixed(value));
}

void BasePaper::onRotationChanged(const DataBinding::IDataSource*) {
    RecordSetting(RecordedParameters().rotation, false, mRotation.value());
}
void BasePaper::onScaleChanged(const DataBinding::IDataSource*) {
    RecordSetting(RecordedParameters().scale, false, mScale.value());
}
void BasePaper::onInvertChanged(const DataBinding::IDataSource*) {
    RecordSetting(RecordedParameters().invert, true, mInvert.value() ? 1.0f : 0.0f);
}
void BasePaper::onDirectionChanged(const DataBinding::IDataSource*) {
    RecordSetting(RecordedParameters().direction, true, mDirection.value() ? 1.0f : 0.0f);
}
void BasePaper::onBrightnessChanged(const DataBinding::IDataSource*) {
    RecordSetting(RecordedParameters().brightness, false, mBrightness.value());
}
void BasePaper::onContrastChanged(const DataBinding::IDataSource*) {
    RecordSetting(RecordedParameters().contrast, false, mContrast.value());
}

const BasePaper::RecordedNumbers& Paper::RecordedParameters() const {
    static constexpr RecordedNumbers kPaper{kParamPaperRotation,   kParamPaperScale,      kParamPaperInvert,
                                            kParamPaperDirection,  kParamPaperBrightness, kParamPaperContrast};
    return kPaper;
}

const BasePaper::RecordedNumbers& FlowMap::RecordedParameters() const {
    // The direction setting has no effect on a flow map.
    static constexpr RecordedNumbers kFlowMap{kParamFlowMapRotation, kParamFlowMapScale,      kParamFlowMapInvert,
                                              0,                     kParamFlowMapBrightness, kParamFlowMapContrast};
    return kFlowMap;
}


bool Paper::onAttributeChanged() {
    const bool loaded = DataLoaded();
    const bool changed = RebuildOnChange();
    return loaded ? true : changed;
}

bool Paper::GetDirectionalGrain() {
    PaperLibrary* library = PaperLibrary::Current();
    if (!library) return false;
    auto* paper = dynamic_cast<Paper*>(library->GetSelected(false));
    return paper && paper->mDirection.value();
}

bool Paper::CreatePreviewPicture(Platform::ImageBuffer& image) {
    return DrawGrainPreview(*this, Grains().paper, image, [&image](PaperState& grain, unsigned int* pixels) {
        for (unsigned long y = 0; y < image.height; ++y) {
            unsigned int* row = pixels + y * image.width;
            grain.GetGrainExpanded(short(y), 0, short(image.width), row);
            for (unsigned long x = 0; x < image.width; ++x) row[x] = ShownOverWhite(row[x]);
        }
    });
}

// ---- flow map

void FlowMap::RebuildInstalledGrain() {
    Grains().flowMapState.CreateGrainBody(this, mScale.value(), mRotation.value());
}

void FlowMap::Select() {
    RebuildInstalledGrain();
    Library* library = GetLibrary();
    FlowMapLibrary* current = FlowMapLibrary::Current();
    if (!library || !current) return;
    PaperRecorder().recordFlowMapChange(current->GetKey(), GetKey());
    library->onItemInstalledId(GetUniqueId());
}

LibraryItem* FlowMap::Clone() {
    return CloneOf(*this);
}


bool FlowMap::CreatePreviewPicture(Platform::ImageBuffer& image) {
    const auto draw = [this, &image](PaperState& grain, unsigned int* pixels) {
        // The whole grain reduced: every step-th value along its longer side.
        unsigned long step = Width() < Height() ? static_cast<unsigned long>(Height()) / image.height
                                                : static_cast<unsigned long>(Width()) / image.width;
        if (step < 1) step = 1;
        for (unsigned long y = 0; y < image.height; ++y)
            for (unsigned long x = 0; x < image.width; ++x) {
                unsigned int word = 0;
                grain.GetGrainExpanded(short(y * step), short(x * step), 1, &word);
                pixels[y * image.width + x] = ShownOverWhite(word);
            }
    };
    return DrawGrainPreview(*this, Grains().flowMap, image, draw);
}

FlowMap* FlowMap::CreateFromCurrentPaper(Paper* paper) {
    FlowMapLibrary* library = FlowMapLibrary::Current();
    if (!paper || !library || !paper->GrainData()) return nullptr;
    auto* made = new FlowMap(paper->GetDisplayName());
    *made = *paper;
    const std::wstring key = made->GetKey();
    made->SetFileName(key + L"." + library->getDefaultExt());
    library->Add(made, true);
    made->Save(made->GetFileName());
    return made;
}

} // namespace Zantiq::Orvella::Content
