// The main thread is the one that initialises the program's statics.
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Platform {

namespace {
const std::thread::id sMainThread = std::this_thread::get_id();
}

// Before the statics are set up (another static's initialiser) only the main
// thread runs.
bool on_main_thread() { return sMainThread == std::thread::id() || std::this_thread::get_id() == sMainThread; }

} // namespace Zantiq::Orvella::Platform
