// The program's one script library state.
#include "script/script_state.h"

script_library_state& script_state() {
    static script_library_state state;
    return state;
}
