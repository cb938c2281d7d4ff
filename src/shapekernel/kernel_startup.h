// The kernel's start-up step, which makes the calling thread's scan converter
// and its two Bezier evaluators (the kernel's own and the document shapes'),
// each of depth 9.
#pragma once

namespace Zantiq::Orvella::ShapeKernel {

class CBezierEvaluator;

// False when one of them cannot be made; the start-up then ends.
bool init_object_procs();

// The evaluator that renders the document's vector shapes: one per thread,
// made with depth 9 on first use; null while it cannot be made.
CBezierEvaluator* the_bezier_evaluator();

} // namespace Zantiq::Orvella::ShapeKernel
