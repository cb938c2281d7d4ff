// Runs a dialog the user-experience framework makes from its layout file,
// over data sources the caller keeps while it runs.
#pragma once

#include <string>

namespace Zantiq::Orvella::App {

// 1 when the user confirmed the dialog; 0 when it was cancelled, when there
// is no framework or when no dialog of that layout could be made.
int RunFrameworkDialog(const std::wstring& layout);

} // namespace Zantiq::Orvella::App
