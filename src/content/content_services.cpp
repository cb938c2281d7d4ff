// The headless defaults of the content library's registered interfaces.
#include "content/content_services.h"

#include <cstdio>

namespace Zantiq::Orvella::Content {

void IContentReporter::report(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

} // namespace Zantiq::Orvella::Content
