// The default framework-folder lookup of the application services: files the
// framework reads at run time (the data-source list files, for instance) are
// found relative to the user's folder for this version of the program.
#include "platform/services/app_services.h"

#include "platform/strings/kvo_string.h"

namespace Zantiq::Orvella::Framework {

std::wstring ICombinedServices::getFrameworkPath() {
    return getUserFolderPath();
}

std::wstring ICombinedServices::getFrameworkPath(const std::wstring& relative) {
    const std::wstring folder = getFrameworkPath();
    // Without a folder the relative path would be looked up from the working
    // directory; there is nothing to find then.
    if (folder.empty()) return {};
    const std::wstring path = folder + relative;
    return FileExists(TKvoStringUTF8(path)) ? path : std::wstring();
}

} // namespace Zantiq::Orvella::Framework
