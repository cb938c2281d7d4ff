#include "brush/engine/engine_context.h"

OrvellaGlobalContext glbOrvella;
OrvellaGlobalFunctions glbFunc;

void BEInit(const OrvellaGlobalContext& context, const OrvellaGlobalFunctions& functions) {
    glbOrvella = context;
    glbFunc = functions;
}
