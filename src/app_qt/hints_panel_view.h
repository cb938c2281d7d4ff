// The hints panel on screen: the first time its dock shows, a web view takes
// the place of the address line and from then on loads the page that the
// hints panel controller publishes. Pages load only from the hints folder.
#pragma once

#include <string>

namespace Zantiq::Orvella::App {

// Watches for the hints dock (once). No web engine starts until it shows.
void RegisterHintsPanelView();

// Whether the panel may show the URL: "about:blank", or a file URL below the
// hints folder (given ending with "/") with no "." or ".." part.
bool HintsPanelMayShow(const std::string& url, const std::string& folder);

} // namespace Zantiq::Orvella::App
