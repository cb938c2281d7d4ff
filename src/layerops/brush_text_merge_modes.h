// The two other merge-mode lists the palettes bind to by name: the current
// brush variant's merge mode ("brush-merge-modes"; a pick writes the brush
// and records parameter 208 merge_mode) and the composite method of text
// ("text-merge-modes"; a pick goes to the text area through
// ITextCompositing).
#pragma once

#include "databinding/list_data_source.h"
#include "layerops/merge_modes.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Brush {
class IChosenBrush;
}

namespace Zantiq::Orvella::LayerOps {

// The text area's composite method: shown (as a list index in its update
// category) and applied to the current text layer with undo. The text area
// registers it.
class ITextCompositing {
public:
    virtual ~ITextCompositing() = default;
    virtual int current_method() { return 0; }
    virtual void set_text_composite_method(int /*method*/, unsigned long /*index*/) {}
};
using TextCompositing = Registered<ITextCompositing>;

// The brush list shows and changes `brush`, the chosen brush it is handed.
class BrushAndTextMergeModes {
public:
    explicit BrushAndTextMergeModes(Brush::IChosenBrush& brush);
    ~BrushAndTextMergeModes();
    BrushAndTextMergeModes(const BrushAndTextMergeModes&) = delete;
    BrushAndTextMergeModes& operator=(const BrushAndTextMergeModes&) = delete;

    DataBinding::ListDataSource<Umbral::MergeModes::LayerCombine>& brush() { return mBrush; }
    DataBinding::ListDataSource<Umbral::MergeModes::LayerCombine>& text() { return mText; }
    // Selects the brush's merge mode (its low byte) and the text method
    // without changing either.
    void update();

private:
    void brushChosen();
    void textChosen();

    Brush::IChosenBrush& mChosen;
    DataBinding::ListDataSource<Umbral::MergeModes::LayerCombine> mBrush;
    DataBinding::ListDataSource<Umbral::MergeModes::LayerCombine> mText;
    MemberWatch<BrushAndTextMergeModes> mBrushWatch{*this, &BrushAndTextMergeModes::brushChosen};
    MemberWatch<BrushAndTextMergeModes> mTextWatch{*this, &BrushAndTextMergeModes::textChosen};
    bool mFollowing = false;
};

} // namespace Zantiq::Orvella::LayerOps
