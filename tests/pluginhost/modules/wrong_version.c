/* A module built for another version of the plug-in interface: the host
 * must refuse it without calling its entry function, which would abort. */
#include <stdlib.h>

#include "orvella_plugin.h"

int32_t orvella_plugin_interface_version(void) { return kXqzInterfaceVersion + 98; }

int32_t orvella_plugin_main(const char* selector, void* message) {
    (void)selector;
    (void)message;
    abort();
}
