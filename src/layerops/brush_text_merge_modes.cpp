// The brush and text merge-mode lists.
#include "layerops/brush_text_merge_modes.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "script/session.h"

namespace Zantiq::Orvella::LayerOps {

namespace {

constexpr short kBrushMergeParameter = 208;

} // namespace

BrushAndTextMergeModes::BrushAndTextMergeModes(Brush::IChosenBrush& brush)
    : mChosen(brush), mBrush("brush-merge-modes", Umbral::MergeModes::LayerCombine(0), false),
      mText("text-merge-modes", Umbral::MergeModes::LayerCombine(0), false) {
    // The lists take their first selection before the watches are registered, so filling them
    // isn't heard as a pick.
    update();
    mBrush.registerForChangeNotifications(&mBrushWatch, false);
    mText.registerForChangeNotifications(&mTextWatch, false);
}

// The watches leave the lists as they go.
BrushAndTextMergeModes::~BrushAndTextMergeModes() = default;

void BrushAndTextMergeModes::update() {
    // While this is set, brushChosen and textChosen return at once, so a notification raised by
    // the selections below isn't written back to the brush or the text as if the user had picked.
    mFollowing = true;
    // A merge_mode of 0x0103 selects key 3, since the bits above the low byte are masked off.
    mBrush.setSelectedKey(Umbral::MergeModes::LayerCombine(
        mChosen.definition().merge_mode & 0xFF));
    mText.setSelectedKey(Umbral::MergeModes::LayerCombine(TextCompositing::get().current_method()));
    mFollowing = false;
}

void BrushAndTextMergeModes::brushChosen() {
    if (mFollowing) return;
    const unsigned long index = mBrush.getSelectedIndex();
    // With no selection, or an index past the end, the key falls back to 0, which is still written
    // to the brush and recorded.
    const int key = index != DataBinding::NoSelection && index < mBrush.count() ? int(mBrush.getKeyAtIndex(index)) : 0;
    mChosen.choose([key](BrushDef::BrushDefinition& b) { b.merge_mode = int16_t(key); }, false);
    rec_short_parameter_change(kBrushMergeParameter, short(key));
}

void BrushAndTextMergeModes::textChosen() {
    if (mFollowing) return;
    const unsigned long index = mText.getSelectedIndex();
    // Unlike the brush list, an invalid index here changes nothing.
    if (index == DataBinding::NoSelection || index >= mText.count()) return;
    TextCompositing::get().set_text_composite_method(int(mText.getKeyAtIndex(index)), index);
}

} // namespace Zantiq::Orvella::LayerOps
