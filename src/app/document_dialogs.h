// The documents' and the picture model's dialogs in the program: the New
// document dialog, Guide Options and the other dialogs they run by layout
// name, made by the user-interface framework, and their caution alerts.
#pragma once

namespace Zantiq::Orvella::App {

void install_document_dialogs();

} // namespace Zantiq::Orvella::App
