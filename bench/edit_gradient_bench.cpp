// The Edit Gradient dialog on one core: one drag step of an inner point of a
// 24-point gradient (the message read, the point moved and reordered, the
// gradient committed, the 8192-colour ramp refilled and the 360-colour
// editor map rebuilt), in milliseconds per step.
#include <benchmark/benchmark.h>

#include "content/content_library.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_item.h"
#include "content/types/gradient_points.h"
#include "content/types/gradient_ramp.h"
#include "palettes/edit_gradient_dialog.h"
#include "palettes/gradient_point_table.h"
#include "platform/services/user_experience_facets.h"
#include "thread_clock.h"

#include <string>

namespace edit_gradient_bench {
namespace {

namespace C = Zantiq::Orvella::Content;
using Zantiq::Orvella::Palettes::EditGradientDialog;

class ShownDialog final : public Zantiq::Orvella::Framework::IDialog {
public:
    int run() override { return 0; }
    void release() override { delete this; }
    bool openSemiModal(Zantiq::Orvella::DataBinding::IEventResponder*,
                       Zantiq::Orvella::DataBinding::IEventResponder*) override {
        return true;
    }
};

class Host final : public Zantiq::Orvella::Effects::ISemiModalHost {
public:
    Zantiq::Orvella::Framework::IDialog* loadDialog(const std::wstring&) override { return new ShownDialog; }
};

void BM_EditGradientPointDrag(benchmark::State& state) {
    C::GradientRampState ramp;
    C::GradientRampState* rampBefore = C::ContentOfProgram().gradientRamp.lend(&ramp);
    Host host;
    auto* hostBefore = Zantiq::Orvella::Effects::SemiModalHost::set(&host);
    C::GradientPointRow row;
    row.count = 24;
    for (int i = 0; i < 24; ++i) {
        row.points[size_t(i)] = {0, 0, int32_t(int64_t(i) * 0x10000 / 23), uint32_t(i * 0x0B3D71) & 0xFFFFFFu, 0};
        row.segments[size_t(i)] = {0, C::kGradientBlendHueUp, C::kGradientSegmentSpare};
    }
    if (!C::GetEditItem().SetControlPoints(row) || !Zantiq::Orvella::Palettes::showEditGradientDialog()) {
        state.SkipWithError("the dialog did not open");
        return;
    }
    auto* dialog = dynamic_cast<EditGradientDialog*>(Zantiq::Orvella::Effects::SemiModalDialog::current());
    dialog->message.setValue("mouse-event|select-slider|12", nullptr);
    double seconds = 0;
    int step = 0;
    for (auto _ : state) {
        const std::string drag = "mouse-event|move-slider|" + std::to_string(dialog->pointSelected()) + ";" +
                                 std::to_string(150 + (step++ % 60));
        const double start = thread_clock::ThreadSeconds();
        dialog->message.setValue(drag, nullptr);
        seconds += thread_clock::ThreadSeconds() - start;
    }
    state.counters["ms_per_drag_step"] = 1000 * seconds / double(state.iterations());
    dialog->onCancel();
    Zantiq::Orvella::Palettes::GradientPointTable::instance().discard();
    Zantiq::Orvella::Effects::SemiModalHost::set(hostBefore);
    C::ContentOfProgram().gradientRamp.lend(rampBefore);
}

BENCHMARK(BM_EditGradientPointDrag)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace
} // namespace edit_gradient_bench
