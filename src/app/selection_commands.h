// The Select menu's commands on the selection as a whole (All, None, Invert,
// Reselect, Show/Hide Marquee) and Float, attached to the command table, and
// the marquee the edit area draws around the selection.
#pragma once

namespace Zantiq::Orvella::Document {
class EditArea;
class IOverlayContext;
} // namespace Zantiq::Orvella::Document

class canvas;

namespace Zantiq::Orvella::App {

void attach_selection_commands();

// Whether the document shows a selection marquee: a selection is present and
// its marquee is not hidden.
bool selection_marquee_shown(canvas* document);
// The window points the marquee goes round (x and y of each corner, in
// order round the outline); false when there is no outline to draw.
bool selection_marquee_corners(Document::EditArea& area, int corners[8]);
// Outlines the selection's bounds in the edit area's window coordinates
// (dashes of black and white, so it shows on any picture).
void draw_selection_marquee(Document::IOverlayContext& context, Document::EditArea& area);

} // namespace Zantiq::Orvella::App
