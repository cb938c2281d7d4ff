// The start-up step the shell runs for the shape kernel: the main thread's
// scan converter and Bezier evaluators exist afterwards and render.
#include "app/missing_services.h"
#include "shapekernel/bezier_evaluator.h"
#include "shapekernel/kernel_startup.h"
#include "shapekernel/scan_converter.h"

#include <gtest/gtest.h>

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace {

TEST(ShapeKernelStartup, TheShellsStepMakesTheKernelsConverterAndEvaluators) {
    Zantiq::Orvella::App::IStartupSubsystems steps;
    ASSERT_TRUE(steps.initObjectProcs());
    ShapeKernel::CScanConverterBase* sc = ShapeKernel::the_scan_converter();
    ASSERT_NE(sc, nullptr);
    ASSERT_NE(ShapeKernel::the_bezier_evaluator(), nullptr);
    EXPECT_EQ(ShapeKernel::the_bezier_evaluator()->Depth(), 9);
    EXPECT_NE(ShapeKernel::the_bezier_evaluator(), ShapeKernel::SharedBezierEvaluator());
    // The converter the program made fills a square.
    ASSERT_TRUE(sc->StartRender(true, 8, 8));
    const int one = 0x10000;
    sc->AddEdge(2 * one, 2 * one, 6 * one, 2 * one);
    sc->AddEdge(6 * one, 2 * one, 6 * one, 6 * one);
    sc->AddEdge(6 * one, 6 * one, 2 * one, 6 * one);
    sc->AddEdge(2 * one, 6 * one, 2 * one, 2 * one);
    long total = 0;
    ASSERT_TRUE(sc->Render(&total, [](void* c, int, int, int count, int* coverage) {
        for (int i = 0; i < count; ++i) *static_cast<long*>(c) += coverage[i];
    }));
    EXPECT_EQ(total, 16L * one);
}

} // namespace
