// Canvas > Resize and Canvas > Resample: the two dialogs of the document's
// new pixel size and resolution, run over the document in front through the
// framework's dialogs.
#pragma once

namespace Zantiq::Orvella::App {

// Canvas > Resize: the Resize dialog; OK resamples by one uniform scale.
void RunCanvasResize();

// Attaches Canvas > Resample to the command table (at start-up, once).
void AttachResampleCommand();

} // namespace Zantiq::Orvella::App
