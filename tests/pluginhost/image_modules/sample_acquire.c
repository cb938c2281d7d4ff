/* The sample acquire image plug-in, built against the image plug-in header alone. */
#include "orvella_image_plugin.h"

ORVELLA_IMAGE_PLUGIN_DECLARE_VERSION;

/* Counts its selectors in the run's data word and succeeds. */
__attribute__((visibility("default"))) void PluginMain(int16_t selector, void* parameters, intptr_t* data,
                                                       int16_t* result) {
    (void)selector;
    (void)parameters;
    *data += 1;
    *result = 0;
}
