// The documents' and the picture model's dialogs in the program: the New
// document dialog, Guide Options and the other dialogs they run by layout
// name, made by the user-interface framework, their caution alerts, and the
// question before a layer that is not plain pixels becomes an image layer.
#pragma once

#include "app/file_commands.h"

namespace Zantiq::Orvella::App {

void install_document_dialogs();

// File > New's dialog (the framework's "File New Dialog"): false when it was
// cancelled or cannot be shown, the settings then untouched.
bool AskNewDocument(NewDocumentSettings& settings);

} // namespace Zantiq::Orvella::App
