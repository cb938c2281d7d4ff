// The lists the remote replies read, copied from the program on the main
// thread: the open brush library's categories and variants, the content
// libraries of every type the remote selects, and the menu commands.
#pragma once

#include "platform/image/image_forward.h"
#include "remote/api_replies.h"

#include <memory>
#include <string>

namespace Zantiq::Orvella::Remote {

// The icon as PNG; one whose larger side is above 256 pixels is sent with a
// larger side of 128 (nearest pixel). Empty when it cannot be encoded.
std::string icon_png(const Platform::ImageBuffer& icon);

// Main thread only.
std::shared_ptr<const ApiState> copy_program_state();

} // namespace Zantiq::Orvella::Remote
