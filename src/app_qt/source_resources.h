// The resources folders the program looks in when none is named: where an
// installation keeps them, from the program's folder, and the source tree's
// for a program started from its build folder. Defined in a file the build
// generates.
#pragma once

namespace Zantiq::Orvella::App {

// The installed resources folder (share/orvella/resources under the prefix),
// relative to the folder of the installed program, or absolute when the
// installation's folders were given as absolute paths.
const char* installed_resources_folder();

const char* source_resources_folder();

} // namespace Zantiq::Orvella::App
