// Preprocessed with the effects framework's include folders: it stands on the
// canvas edits and below the user-experience framework, so no Qt header of
// the interface framework is found.
#include "effects/effects_manager.h"
#include "canvasedit/super_soften.h"
#include "ui/user_experience.h"
