// The preferences dialog's host as the program gives it: the dialog's undo
// levels are the document undo limit itself, so a change in the dialog trims
// the open document's undo and redo queues at once, and its user defaults are
// the user's defaults file; its dialogs are the framework's, made from their
// layouts.
#pragma once

namespace Zantiq::Orvella::App {

// Installs the program's preferences-dialog host and hands the preferences
// the shell's preference and shape records to edit (idempotent).
void RegisterAppPrefsDialogHost();

} // namespace Zantiq::Orvella::App
