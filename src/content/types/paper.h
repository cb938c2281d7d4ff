// The paper item (installing it builds the grain every grain-sensitive brush
// samples) and the flow map item (its grain steers particle brushes and the
// watercolour flow). Both record their choice and their settings into a
// running script through the recorder the script area registers.
#pragma once

#include "content/types/base_paper.h"
#include "content/types/paper_grain.h"
#include "platform/core/registered.h"
#include "platform/image/image_forward.h"

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::Content {

// Where paper and flow map changes are recorded (the script recorder).
// Default: nothing is recorded.
class IPaperRecorder {
public:
    virtual ~IPaperRecorder() = default;
    virtual void recordPaperChange(const std::wstring& /*library*/, const std::wstring& /*paper*/) {}
    virtual void recordFlowMapChange(const std::wstring& /*library*/, const std::wstring& /*flowMap*/) {}
    virtual void recordLong(int16_t /*parameter*/, int32_t /*value*/) {}
    virtual void recordShort(int16_t /*parameter*/, int16_t /*value*/) {}
};

// The panel of a content type, told which item is installed. Default: none.
class IContentPanels {
public:
    virtual ~IContentPanels() = default;
    // type: the content type's exported-library four-character code.
    virtual void updateSelectors(unsigned /*type*/, LibraryItem* /*item*/) {}
};

inline IPaperRecorder& PaperRecorder() {
    return Registered<IPaperRecorder>::get();
}
inline IContentPanels& ContentPanels() {
    return Registered<IContentPanels>::get();
}

// Parameter numbers of the paper settings in recorded scripts.
enum PaperParameter : int16_t {
    kParamPaperInvert = 4,
    kParamPaperScale = 7,
    kParamPaperContrast = 124,
    kParamPaperBrightness = 125,
    kParamPaperDirection = 151,
    kParamPaperRotation = 268,
};

// A float setting as a recorded 16.16 value.
inline int32_t SettingFixed(float value) {
    return int32_t(value * 65536.0f + 0.5f);
}

class Paper : public BasePaper {
public:
    Paper() = default;
    explicit Paper(const std::wstring& key) : BasePaper(key) {}

    std::string GetType() const override { return "PAPER"; }
    // Makes the paper's library current and installs the paper.
    std::unique_ptr<IContentCommand> GetCommand() const override;
    // Installs the paper: builds the paper grain, tells its library and
    // records the change.
    void Select() override;
    LibraryItem* Clone() override;
    Paper& operator=(Paper& other) {
        BasePaper::operator=(other);
        return *this;
    }

    // The rebuild of a setting change without recording.
    bool onAttributeChanged();

    // The grain at full size from its origin, tiled and turned as the paper
    // is, shown over white; false for an image without pixels or too wide.
    bool CreatePreviewPicture(Platform::ImageBuffer& image);

    // The process-wide paper grain, as the stroke being painted reads it.
    static void GetGrain(short v, short h, short count, unsigned char* out, bool interpolate) {
        Grains().paperState.GetGrain(v, h, count, out, interpolate);
    }
    // The same at document positions, as the strokes lay it there: what the
    // effects read.
    static void GetDocumentGrain(short v, short h, short count, unsigned char* out, bool interpolate) {
        Grains().paperState.GetDocumentGrain(v, h, count, out, interpolate);
    }
    // The same with the offsets of the brush engine's last dab.
    static void GetStrokeGrain(short v, short h, short count, unsigned char* out, bool interpolate) {
        Grains().paperState.GetStrokeGrain(v, h, count, out, interpolate);
    }
    static void GetGrainExpanded(short v, short h, short count, unsigned int* out) {
        Grains().paperState.GetGrainExpanded(v, h, count, out);
    }
    // A new paper captured from a grey image (see CreateFromGrey) or made as
    // a halftone screen (see MakeFromPattern), added to the current paper
    // library, selected and saved into "<name>.paper" there; null, nothing
    // changed, when the grain cannot be made, there is no current library or
    // the name cannot name a file in its folder.
    static Paper* Capture(const unsigned char* grey, int width, int height, const std::wstring& name,
                          float crossfade);
    static Paper* Make(const std::wstring& name, float period, float angle, short spotType);
    // The directional-grain setting of the current paper library's selected paper.
    static bool GetDirectionalGrain();

protected:
    void RebuildInstalledGrain() override;
    const RecordedNumbers& RecordedParameters() const override;
};

class FlowMap : public BasePaper {
public:
    FlowMap() = default;
    explicit FlowMap(const std::wstring& key) : BasePaper(key) {}

    std::string GetType() const override { return "FLOWMAP"; }
    std::unique_ptr<IContentCommand> GetCommand() const override;
    // Installs the flow map grain, tells its library and records the change.
    void Select() override;
    LibraryItem* Clone() override;
    FlowMap& operator=(FlowMap& other) {
        BasePaper::operator=(other);
        return *this;
    }
    // A paper copied into a flow map: its settings, icon and grain.
    FlowMap& operator=(Paper& paper) {
        BasePaper::operator=(paper);
        return *this;
    }

    // The whole grain reduced by a whole-number step to fit the image.
    bool CreatePreviewPicture(Platform::ImageBuffer& image);
    // A new flow map of the paper's grain and settings, named after the
    // paper, added to the current flow map library, selected and saved there;
    // null without a paper, its grain, or a current flow map library.
    static FlowMap* CreateFromCurrentPaper(Paper* paper);

    static void GetGrain(short v, short h, short count, unsigned char* out, bool interpolate) {
        Grains().flowMapState.GetGrain(v, h, count, out, interpolate);
    }
    static void GetGrainExpanded(short v, short h, short count, unsigned int* out) {
        Grains().flowMapState.GetGrainExpanded(v, h, count, out);
    }

protected:
    void RebuildInstalledGrain() override;
    const RecordedNumbers& RecordedParameters() const override;
    // Large grains show whole: every (longer side / 64)-th value.
    int IconStep(const GrainStorage& grain) const override {
        const int longer = grain.cols < grain.rows ? grain.rows : grain.cols;
        return longer > 127 ? longer >> 6 : 1;
    }
};

// Parameter numbers of the flow map settings in recorded scripts.
enum FlowMapParameter : int16_t {
    kParamFlowMapScale = 213,
    kParamFlowMapBrightness = 214,
    kParamFlowMapContrast = 215,
    kParamFlowMapInvert = 216,
    kParamFlowMapRotation = 269,
};

} // namespace Zantiq::Orvella::Content
