// The resources folder of the source tree the program was built from, used
// when the program is started from its build folder with no installed
// resources beside it. Defined in a file the build generates.
#pragma once

namespace Zantiq::Orvella::App {

const char* source_resources_folder();

} // namespace Zantiq::Orvella::App
