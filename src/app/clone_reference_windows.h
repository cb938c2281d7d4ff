// The program's side of the clone reference document: its own document
// window, placed beside its owner's, which closes with the owner.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the document windows the clone reference document opens in.
void install_clone_reference_windows();

} // namespace Zantiq::Orvella::App
