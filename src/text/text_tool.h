// The text tool's work on text layers: a click makes a text layer (an undo
// step and a script line) or places the caret in the current one, typed
// keys edit the current text layer, and idle time blinks its caret.
#pragma once

#include <cstdint>

#include "document/doc_event.h"
#include "layerops/layer_operation.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Text {

// The current layer of c when it is a selected text layer with its text; else null.
Picture::text_cruiser* current_edited_text(Picture::canvas* c);

// Typing into the current selected text layer of c. A code of 127 or below
// counts only when printable (32 to 126); 13 breaks the line.
void insert_text_character(Picture::canvas* c, uint16_t code);
void delete_text_character(Picture::canvas* c);
void text_tool_return(Picture::canvas* c);
// 28 left, 29 right.
void text_arrow_key(Picture::canvas* c, uint8_t code);
// Shift with 28 or 29: the selection grows or shrinks by one character.
void text_arrow_key_select(Picture::canvas* c, uint8_t code);
// The caret blink of the current text layer while the text tool is current.
void text_loop(Picture::canvas* c);
// The layer named after its text, cut to fit the name field.
void update_text_layer_name(Picture::text_cruiser* layer);

// A click of the text tool on the layers data source: the caret placed in
// the current text layer when the click lies in its text box, else a new
// text layer at the click (snapped to the grid or the guides), appended on
// top and selected, in one undo step with its "text_create" line. Reports
// kOperationDone only when it made a layer. Made with a point in 16.16
// picture units instead of a click (a played "text_create" line), it makes
// the layer at that point as it stands.
class NewTextLayerCreator : public Zantiq::Orvella::LayerOps::BaseLayerOperation {
public:
    NewTextLayerCreator(Picture::canvas* c, const Zantiq::Orvella::Document::DocEvent* click)
        : BaseLayerOperation(c), mClick(click) {}
    NewTextLayerCreator(Picture::canvas* c, const int fixed[2])
        : BaseLayerOperation(c), mPoint{fixed[0], fixed[1]}, mAtPoint(true) {}
    Zantiq::Orvella::LayerOps::OperationChangeDescription operator()(
        Zantiq::Orvella::LayerOps::LayersDataSource* source) override;
    Picture::text_cruiser* made() const { return mMade; }
    // The click placed the caret or a selection in the current text layer.
    bool placedCaret() const { return mPlacedCaret; }

private:
    // The click's point, snapped; true when it placed the caret instead.
    bool ClickPlacedCaret(int fixed[2]);

    const Zantiq::Orvella::Document::DocEvent* mClick = nullptr;
    int mPoint[2] = {0, 0};
    bool mAtPoint = false;
    Picture::text_cruiser* mMade = nullptr;
    bool mPlacedCaret = false;
};

// Runs a NewTextLayerCreator for the click's canvas; true when the click
// made a layer or placed the caret.
bool create_text_layer(const Zantiq::Orvella::Document::DocEvent& click);
// A text layer made at a point (16.16 picture units) of c, selected and
// current; null when none could be made (the user was told why).
Picture::text_cruiser* create_text_layer_at(Picture::canvas* c, const int fixed[2]);

// Registers the text tool's services with the tools.
void install_text_tool();

} // namespace Zantiq::Orvella::Text
