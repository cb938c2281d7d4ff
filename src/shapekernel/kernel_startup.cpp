// The kernel's start-up step, which makes the main thread's scan converter and
// evaluators before anything renders.
#include "shapekernel/kernel_startup.h"

#include "shapekernel/bezier_evaluator.h"
#include "shapekernel/scan_converter.h"

namespace Zantiq::Orvella::ShapeKernel {

CBezierEvaluator* the_bezier_evaluator() {
    thread_local CBezierEvaluator evaluator;
    if (!evaluator.Ready() && !evaluator.Init(9)) return nullptr;
    return &evaluator;
}

bool init_object_procs() {
    return the_scan_converter() != nullptr && the_bezier_evaluator() != nullptr && SharedBezierEvaluator() != nullptr;
}

} // namespace Zantiq::Orvella::ShapeKernel
