// Older include name of the preference framework's conversion exception; the
// definition lives in qzv_pref_bad_conversion.h.
#pragma once

#include "platform/qzv_pref_bad_conversion.h"
