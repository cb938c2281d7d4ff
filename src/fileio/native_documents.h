// Start-up of native documents: the picture model copies documents through
// the native format (canvas::duplicate), which this area provides.
#pragma once

namespace Zantiq::Orvella::FileIO {

// Registers the native writer and reader with the picture model; true.
bool install_native_documents();
void remove_native_documents();

} // namespace Zantiq::Orvella::FileIO
