// The main thread, and the check that state only it may touch is reached from
// it. Such state: the current tool, its replacement, drag state kept between
// events.
#pragma once

#include <cassert>
#include <thread>

namespace Zantiq::Orvella::Platform {

// Answers true on the thread that ran the program's static initialisation.
bool on_main_thread();

} // namespace Zantiq::Orvella::Platform

// Stops a debug build when called off the main thread.
#define ORVELLA_ASSERT_MAIN_THREAD() assert(::Zantiq::Orvella::Platform::on_main_thread() && "main thread only")
