// The open documents a replayed clone-source choice searches: the shell's
// list of documents, on screen and headless alike.
#pragma once

namespace Zantiq::Orvella::App {

void install_clone_source_documents();

} // namespace Zantiq::Orvella::App
