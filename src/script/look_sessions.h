// The recorder behind look items: a look's session captured from the
// current set-up, played back, written as script text and read from it.
#pragma once

namespace Zantiq::Orvella::Script {

// Registers the look sessions with the look items (start-up); Detach puts
// the headless default back.
void AttachLookSessions();
void DetachLookSessions();

} // namespace Zantiq::Orvella::Script
