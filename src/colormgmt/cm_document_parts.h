// What colour management registers for documents at start-up.
#pragma once

namespace Zantiq::Orvella::ColorMgmt {

// Every new canvas gets its colour state, the picture model its profiles and
// transforms, native documents their "PRFL" profile record, and the edit
// area shows its bands through the document's display transform.
void install_document_colour();

}  // namespace Zantiq::Orvella::ColorMgmt
