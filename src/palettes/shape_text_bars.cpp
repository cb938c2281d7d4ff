// The shapes and text property bars.
#include "palettes/shape_text_bars.h"

#include "databinding/data_source_names.h"
#include "layers/layer_view.h"
#include "picture/picture.h"
#include "shapes/shape_attributes.h"
#include "text/text_controls.h"
#include "text/text_object.h"
#include "tools/dropper_tool.h"

namespace Zantiq::Orvella::Palettes {

// ---------------------------------------------------------------- shapes bar

ShapesBar::ShapesBar()
    : mStroke("selected-shape-stroke-color-id", DataBinding::DataSourceNames::kSelectedShapeStrokeColor, true),
      mFill("selected-shape-fill-color-id", DataBinding::DataSourceNames::kSelectedShapeFillColor, true) {}

ShapesBar* ShapesBar::Instance() {
    static ShapesBar bar;
    return &bar;
}

// The guard keeps a second call from binding the handlers twice. Both selectors may take a swatch
// colour while initialising, so the shape defaults are shown over it before the handlers are
// bound. The binds call their handlers at once, which then write back the colours just shown;
// bound earlier, they would write the swatch colours into the defaults.
void ShapesBar::Initialize() {
    if (mInitialized) return;
    mInitialized = true;
    mStroke.Initialize();
    mFill.Initialize();
    UpdateFromApp();
    (void)mStroke.colourBindings().bind(this, &ShapesBar::OnStrokeColorChanged, true);
    (void)mFill.colourBindings().bind(this, &ShapesBar::OnFillColorChanged, true);
}

void ShapesBar::UpdateFromApp() {
    Shapes::UpdateShapeDefaultStrokeColor();
    Shapes::UpdateShapeDefaultFillColor();
}

void ShapesBar::OnStrokeColorChanged(const DataBinding::IDataSource*) {
    Shapes::set_pb_shape_default_stroke_color(mStroke.colour().getValue());
}

void ShapesBar::OnFillColorChanged(const DataBinding::IDataSource*) {
    Shapes::set_pb_shape_default_fill_color(mFill.colour().getValue());
}

// ---------------------------------------------------------------- text bar

uint32_t ITextBarNeighbours::foreColour() { return Tools::DropperColors::get().ActiveColorValue(); }

// Update() may run here inside OnTextColorChanged. It raises mUpdating before it sets the bar's
// colour, so the nested change ends there instead of coming back to this method.
void ITextBarNeighbours::setForeColour(uint32_t colour) {
    Tools::DropperColors::get().SetRGB(colour, 1);
    // Without the colour area no colour controls refresh the bar.
    TextBar::Instance()->Update();
}

// The colour is written only when the result is true, so a caller must supply its own value on
// false, as TextBar::Update does with the foreground colour.
bool ITextBarNeighbours::activeTextColour(uint32_t& colour) {
    const Picture::text_cruiser* layer = Text::current_text_layer();
    if (layer == nullptr || layer->text == nullptr) return false;
    colour = layer->text->color.value;
    return true;
}

TextBar::TextBar()
    : mColour("selected-text-color-id", DataBinding::DataSourceNames::kSelectedTextFillColor, true) {}

TextBar* TextBar::Instance() {
    static TextBar bar;
    return &bar;
}

// Update() replaces any swatch colour the selector took while initialising, and the handler is
// bound last so that neither step reaches the foreground colour.
void TextBar::Initialize() {
    if (mInitialized) return;
    mInitialized = true;
    mColour.Initialize();
    Update();
    // Not called at once: starting up leaves the current colour alone.
    (void)mColour.colourBindings().bind(this, &TextBar::OnTextColorChanged, false);
}

// The flag tells a colour shown by the program from one picked by the user. If the active text
// layer has 0x00336699 and the foreground is 0, showing the layer's colour must leave the
// foreground at 0; without the flag the handler would pass 0x00336699 on to setForeColour.
void TextBar::Update() {
    mUpdating = true;
    ITextBarNeighbours& neighbours = TextBarNeighbours::get();
    uint32_t colour = 0;
    if (!neighbours.activeTextColour(colour)) colour = neighbours.foreColour();
    mColour.colour().setValue(colour, nullptr);
    mUpdating = false;
}

void TextBar::OnTextColorChanged(const DataBinding::IDataSource*) {
    if (mUpdating) return;
    TextBarNeighbours::get().setForeColour(mColour.colour().getValue());
}

namespace {

// The text tool's controls first (they were registered before), then the bar.
class TextBarFollowingLayers final : public Layers::ITextBar {
public:
    void Update() override {
        if (mBefore != nullptr) mBefore->Update();
        TextBar::Instance()->Update();
    }
    Layers::ITextBar* mBefore = nullptr;
};

} // namespace

// The slot holds one bar, so the follower takes it and passes each update on to the bar it
// replaced. The text tool must have registered its bar before this call. Storing the follower as
// its own mBefore would make Update() call itself without end.
void AttachTextBarToLayers() {
    static TextBarFollowingLayers follower;
    Layers::ITextBar* before = Registered<Layers::ITextBar>::set(&follower);
    // A later start in the same process finds its own follower there.
    if (before != &follower) follower.mBefore = before;
}

} // namespace Zantiq::Orvella::Palettes
