// The recorder's own handlers, registered first by initialize_scripts.
#include "script/vocabulary.h"

void register_builtin_script_handlers() {}
