// Runs a dialog the user-experience framework makes from its layout file,
// over data sources the caller keeps while it runs, or opens it to stay
// beside the documents; the string table's texts and the questions and
// notices the commands put to the user.
#pragma once

#include <functional>
#include <string>

namespace Zantiq::Orvella::App {

// 1 when the user confirmed the dialog; 0 when it was cancelled, when there
// is no framework or when no dialog of that layout could be made.
int RunFrameworkDialog(const std::wstring& layout);
// The same, answering `unshown` when no dialog can be shown (headless).
int RunFrameworkDialogOr(const std::wstring& layout, int unshown);

// Shows a dialog that stays open beside the documents; `finished` hears the
// result once it is closed (1 for OK). When nobody attends the window the
// dialog answers at once, as a run would, and `finished` is called before
// this returns. False when no dialog could be made (`finished` never called).
bool OpenFrameworkDialog(const std::wstring& layout, std::function<void(int)> finished);

// A notice or question through the framework's message box (the alert
// presenter without one); the answer, 1 for the first button.
int AskUser(const std::wstring& text, int buttons);
// Tells the user a text in the framework's message box, or, without a
// framework, through the shell's reporter.
void TellUser(const std::wstring& text);
// The string table's text of "Category|Key".
std::wstring TableText(const std::string& categoryAndKey);

} // namespace Zantiq::Orvella::App
