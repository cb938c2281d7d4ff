// Lets ORVELLA_SIMD_FORM choose the pixel kernels' instruction-set form for
// every test of this program.
#include "support/simd_form_environment.h"
