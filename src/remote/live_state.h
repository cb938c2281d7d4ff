// The lists the remote replies read, copied from the program on the main
// thread: the open brush library's categories and variants, the content
// libraries of every type the remote selects, and the menu commands.
#pragma once

#include "remote/api_replies.h"

#include <memory>

namespace Zantiq::Orvella::Connect {

// Main thread only.
std::shared_ptr<const ApiState> copy_program_state();

} // namespace Zantiq::Orvella::Connect
