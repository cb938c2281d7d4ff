// The weave item of a weave library: a weaving draft stored as one 6,408-byte
// data block and five rendering numbers as attributes. Converting it into the
// current weaving and back, and installing it when chosen (the current
// weaving, the fibre controls, the weaves panel and the recorded choice).
#pragma once

#include "content/content_library.h"
#include "content/db_library_item.h"
#include "platform/core/registered.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Zantiq::Orvella::Content {

class weaving;

// Where the choice of a weave is recorded (the script recorder registers
// it). Default: nothing is recorded.
class IWeaveRecorder {
public:
    virtual ~IWeaveRecorder() = default;
    virtual void recordWeavingChange(const std::wstring& /*library*/, const std::wstring& /*weave*/) {}
};
inline IWeaveRecorder& WeaveRecorder() {
    return Registered<IWeaveRecorder>::get();
}

// The controls, panel and fill source an installed weave brings in step
// (the program registers them). Default: no controls.
class IWeaveControls {
public:
    virtual ~IWeaveControls() = default;
    // The control update categories.
    virtual void updateShort(int16_t /*category*/, int16_t /*value*/) {}
    virtual void updateFixed(int16_t /*category*/, int32_t /*value*/) {}
    virtual void updateText(int16_t /*category*/, const std::wstring& /*value*/) {}
    virtual void notify(int16_t /*category*/) {}
    // Re-evaluates a menu update category.
    virtual void updateMenuCategory(int16_t /*category*/) {}
    // Makes weave the fill source of the paint bucket and the fill command.
    virtual void setFillWithWeave() {}
    // The weaves panel: re-render its preview, and its display size.
    virtual void previewChanged() {}
    virtual void setDisplaySize(int32_t /*width*/, int32_t /*height*/) {}
};
inline IWeaveControls& WeaveControls() {
    return Registered<IWeaveControls>::get();
}

// Update categories of the weave controls.
enum WeaveCategory : int16_t {
    kWeaveFiberTypeCategory = 340,
    kWeaveHScaleCategory = 341,
    kWeaveHThicknessCategory = 342,
    kWeaveLibraryNameCategory = 343,
    kWeaveControlsCategory = 344,
    kWeaveHeightCategory = 345,
    kWeaveVScaleCategory = 346,
    kWeaveVThicknessCategory = 347,
    kWeaveWidthCategory = 338,
    kWeaveInstalledMenuCategory = 96,
    kFillPreviewUpdateCategory = 139,
};

// The fibre settings shared by the weave controls.
struct WeaveGlobals {
    int32_t h_scale = 0;     // 16.16
    int32_t v_scale = 0;     // 16.16
    int16_t cell_width = 0;  // warp thickness + spacing
    int16_t cell_height = 0; // weft thickness + spacing
    int32_t h_thickness = 0; // 16.16 fraction of the cell width
    int32_t v_thickness = 0; // 16.16 fraction of the cell height
    bool weave_installed = false;
    // The unique id of the weave installed last (empty at start).
    std::wstring installed_item_id;

    static WeaveGlobals& instance() { return ContentOfProgram().weaveFibres.get(); }
};

// Derives the four fibre settings from the current weaving and pushes them to
// their controls; nothing is recorded.
void setup_fiber_scale_sliders();

// Layout of a weave's data block.
struct WeaveBlock {
    static constexpr std::size_t kSize = 6408;
    static constexpr std::size_t kTextSize = 1024;
    static constexpr std::size_t kThreading = 0, kWarpColors = 1024, kTreadling = 2048, kWeftColors = 3072;
    static constexpr std::size_t kShaftCount = 4096, kTreadleCount = 4098, kTieup = 4100;
    static constexpr std::size_t kBackground = 5124, kColorLetters = 5128, kPalette = 5384;
};

class Weave : public DBLibraryItem {
public:
    Weave() = default;
    explicit Weave(const std::wstring& key) : DBLibraryItem(key) {}

    std::string GetType() const override { return "WEAVE"; }
    // Installs the weave and tells its library.
    void Select() override;
    LibraryItem* Clone() override;
    void SaveAttributes(Attributes& attributes) const override;
    // Raises QzvPref::Detail::BadConversion for a missing or malformed number.
    void LoadAttributes(Attributes& attributes) override;
    std::unique_ptr<IContentCommand> GetCommand() const override;

    // Copies the weaving's numbers and draft into the item; false for null.
    bool FromWeaving(const weaving* w);
    // Fills the weaving from the item; false (weaving unchanged) for null or
    // an item without a whole data block.
    bool ToWeaving(weaving* w);

    // A data block of the weaving's draft.
    static std::string BlockOf(const weaving& w);

    int16_t mRenderType = 1;
    int16_t mWarpThickness = 2;
    int16_t mWarpSpacing = 1;
    int16_t mWeftThickness = 2;
    int16_t mWeftSpacing = 1;
};

} // namespace Zantiq::Orvella::Content
