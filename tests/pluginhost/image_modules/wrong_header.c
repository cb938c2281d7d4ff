/* A module that declares another image plug-in header version: the host must
 * close it without calling its entry function. */
#include <stdlib.h>

#include "orvella_image_plugin.h"

__attribute__((visibility("default"))) const uint32_t orvella_image_plugin_header_version = 99;

__attribute__((visibility("default"))) void PluginMain(int16_t selector, void* parameters, intptr_t* data,
                                                       int16_t* result) {
    (void)selector;
    (void)parameters;
    (void)data;
    (void)result;
    abort();
}
