// What the shell, its screens, commands and panels keep for as long as the
// process runs: each area's object (a setting that outlives documents, a
// screen's own state, the objects an area registers at start-up) is made the
// first time the area asks for it and kept here. The application-services
// object owns the program's one set of parts (TheShellParts()).
#pragma once

#include "utility/owned_parts.h"

namespace Zantiq::Orvella::App {

// One object of each area's type, made on the first request (a part's
// constructor may ask for other parts).
using ShellParts = Utility::OwnedParts;

// The program's parts, kept by the application-services object, which is
// never destroyed: what areas registered from here still answers while
// static objects are torn down at exit.
ShellParts& TheShellParts();

} // namespace Zantiq::Orvella::App
