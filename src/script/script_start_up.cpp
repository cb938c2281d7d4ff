// The script area's start-up row: the paper, nozzle, weave and gradient
// lines and the looks' recorded sessions.
#include "script/gradient_tokens.h"
#include "script/look_sessions.h"
#include "script/nozzle_tokens.h"
#include "script/paper_tokens.h"
#include "script/weave_tokens.h"
#include "utility/start_up_rows.h"

namespace Zantiq::Orvella::Script {

namespace {

bool start_script_lines() {
    AttachPaperScripts();
    AttachNozzleScripts();
    // Looks are captured, played back and exchanged as recorded sessions.
    AttachLookSessions();
    AttachWeaveScripts();
    AttachGradientScripts();
    return true;
}

} // namespace

extern const Utility::StartUpRow kScriptLinesStartUp{.name = "script-lines",
                                                     .phase = Utility::StartUpPhase::modules,
                                                     .after = {"brush-engine"},
                                                     .run = &start_script_lines};

} // namespace Zantiq::Orvella::Script
