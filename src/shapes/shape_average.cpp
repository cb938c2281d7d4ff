// Averaging selected anchors.
#include "shapes/shape_average.h"

#include <cmath>

#include "databinding/data_source.h"
#include "commands/menu_refresh.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/point_selection.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_tokens.h"
#include "shapes/shape_walk.h"

namespace Zantiq::Orvella::Shapes {

namespace Script = Zantiq::Orvella::Script;

namespace {

// Totals of the anchor coordinates, brought from 16.16 fixed point to whole units, with the number
// of anchors that went in.
struct AverageSum {
    double x = 0, y = 0;
    int n = 0;
};

// The index is checked against the shape's own record count, so an anchor that no longer fits adds
// neither to the sum nor to n.
void AddAnchor(void* context, Picture::shape* s, int16_t index) {
    auto* sum = static_cast<AverageSum*>(context);
    int count = 0;
    const control_point* p = shape_points(s, count);
    if (p == nullptr || index < 0 || index >= count) return;
    sum->x += p[index].point.x / 65536.0;
    sum->y += p[index].point.y / 65536.0;
    ++sum->n;
}

struct AverageMove {
    int32_t x = 0, y = 0;
    average_axes axes;
};

// Writes one absolute target into each anchor, so the order of the visits makes no difference.
// Record 0 is repeated just after the last record, and that copy has to follow whenever record 0
// moves.
void MoveAnchor(void* context, Picture::shape* s, int16_t index) {
    const auto* m = static_cast<AverageMove*>(context);
    int count = 0;
    control_point* p = shape_points(s, count);
    if (p == nullptr || index < 0 || index >= count) return;
    if (m->axes.x) p[index].point.x = m->x;
    if (m->axes.y) p[index].point.y = m->y;
    if (index == 0) p[count] = p[0];
}

// The starting call hands the shape's data to the undo entry while the anchors are still in their
// old places; the closing call works out the bounds from the moved ones.
void AroundShape(void*, Picture::shape* s, bool starting) {
    inval_shape_with_wings(s);
    if (starting) {
        add_shape_data_swap(s);
    } else {
        shape_bounds(s);
    }
}

// The two 16-bit switches of token 206, in their order in the token.
struct AverageValues {
    int16_t x = 1, y = 1;
};

const Script::TokenDescriptor<AverageValues> kAverageLine{
    kAveragePointsToken,
    "average_points",
    {{"x", &AverageValues::x, {0, 1}, {0, 1}, "%d", Script::ShortValue(106, 0, 1)},
     {"y", &AverageValues::y, {0, 1}, {0, 1}, "%d", Script::ShortValue(106, 0, 1)}}};

// A played line also replaces the stored axes, so the dialog next opens on them. The result is
// true even when too few anchors were selected to average.
bool PlayAverage(const AverageValues& v) {
    averaging_axes() = {v.x != 0, v.y != 0};
    if (do_average(Picture::canvas::GetCanvasMainBuffer())) rec_average(v.x != 0, v.y != 0);
    return true;
}

} // namespace

average_axes& averaging_axes() {
    static average_axes axes;
    return axes;
}

// The count lives in the shared selection state. It is zeroed first so that an earlier scan cannot
// add to this one, and each call with a canvas overwrites it.
bool average_legal(Picture::canvas* c) {
    if (c == nullptr) return false;
    point_selection_state& st = point_selection();
    st.cps_count = 0;
    return control_point_scan(c) && st.cps_count >= 2;
}

bool do_average(Picture::canvas* c) {
    if (!average_legal(c)) return false;
    AverageSum sum;
    for_all_selected_cpts(c, &AddAnchor, nullptr, &sum);
    if (sum.n < 2) return false;
    AverageMove move;
    move.axes = averaging_axes();
    // Back to fixed point: anchors at x 10.0 and 13.0 sum to 23.0, average 11.5, and give 753664.
    move.x = int32_t(std::trunc(sum.x / sum.n * 65536.0 + 0.5));
    move.y = int32_t(std::trunc(sum.y / sum.n * 65536.0 + 0.5));
    // The undo entry must exist before the first anchor moves; without one the shapes are left as
    // they are.
    if (!init_operations_undo(kAveragePointsToken, c) || newest_undo_entry(c) == nullptr) return false;
    for_all_selected_cpts(c, &MoveAnchor, &AroundShape, &move);
    Picture::done_with_undo();
    c->changes = true;
    menu_update();
    return true;
}

bool average_cpts(Picture::canvas* c) {
    if (!do_average(c)) return false;
    rec_average(averaging_axes().x, averaging_axes().y);
    return true;
}

bool ask_average_axes(const dialog_runner& run) {
    average_axes& axes = averaging_axes();
    // With both axes off, which a script line can store, the dialog opens on "3".
    const wchar_t* shown = axes.x && axes.y ? L"1" : axes.y ? L"2" : L"3";
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> radio("Dialog-Average-Points-Radio", shown, true);
    if (!run || run(kAveragePointsLayout) != 1) return false;
    const std::wstring chosen = radio.getValue();
    if (chosen == L"1")
        axes = {true, true};
    else if (chosen == L"2")
        axes = {false, true};
    else if (chosen == L"3")
        axes = {true, false};
    return true;
}

bool average_points_command(Picture::canvas* c, const dialog_runner& run) {
    // Legality is tested before the dialog so that it does not open for nothing; do_average tests
    // it once more afterwards.
    if (!average_legal(c) || !ask_average_axes(run)) return false;
    return average_cpts(c);
}

bool proc_average(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kAverageLine, PlayAverage, request, channel, header, text);
}

void install_shape_average() {
    attach_script_handler("proc_average", proc_average);
}

} // namespace Zantiq::Orvella::Shapes
