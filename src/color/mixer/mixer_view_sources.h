// The two data sources the mixer pad publishes to its view: whether the view
// must fetch the update rectangle and redraw ("mixer-needs-update"), and the
// selected mixer tool ("current-mixer-tool"). Both live with the one pad.
#pragma once

namespace Zantiq::Orvella::Color::Mixer {

// Stores the value and tells the listeners when it changes.
void SetNeedsUpdate(bool value);
bool NeedsUpdate();
void PublishCurrentTool(short tool);
short PublishedCurrentTool();

} // namespace Zantiq::Orvella::Color::Mixer
