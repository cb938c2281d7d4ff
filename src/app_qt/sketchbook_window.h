// The sketchbook on screen: its messages and questions as message boxes, the
// New Page and New Sketch Pad dialogs, the open, save, import and export
// panels, and the Sketchbook panel beside the canvas: the book's pages as
// previews (a click opens a page) and the sketch-pad brush drawer.
#pragma once

namespace Zantiq::Orvella::App {

void RegisterSketchbookWindow();

} // namespace Zantiq::Orvella::App
