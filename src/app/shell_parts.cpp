/*
 * Hands out the parts held by the application-services singleton.
 */
#include "app/shell_parts.h"

#include "app/app_services_impl.h"

namespace Zantiq::Orvella::App {

ShellParts& TheShellParts() { return AppServicesImpl::instance()->parts(); }

} // namespace Zantiq::Orvella::App
