// The "Set Transform" dialog of a reference layer.
#include "layerops/set_transform_dialog.h"

#include <cmath>

#include "layerops/reference_layers.h"
#include "layerops/reference_tokens.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_records.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_table.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::LayerOps {

namespace {

// Radians in one degree: typed angles are multiplied by it, and stored ones divided by it for
// display.
constexpr double kTransformDegree = 3.14159265358979323846 / 180.0;

// Rounds to 16.16, so 1.25 becomes 81920. NaN (the one value unequal to itself) and results
// outside 32 bits give 0, because casting them would be undefined; a huge typed angle therefore
// becomes no turn.
int32_t TransformFixedOfReal(double v) {
    const double t = std::trunc(v * 65536.0 + 0.5);
    if (!(t == t) || t >= 2147483647.0 || t <= -2147483648.0) return 0;
    return int32_t(t);
}

// NaN fails both comparisons and so is refused too.
bool ScaleAccepted(float v) {
    return v >= 1.0f && v <= 1000.0f;
}

// The search goes on after the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, as it would match at every position.
std::wstring ReplaceInText(std::wstring text, const std::wstring& what, const std::wstring& with) {
    for (size_t at = text.find(what); at != std::wstring::npos;
         at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// A function static, so a runner can be installed at any point of start-up. Until then it is
// empty, which run() tests for.
TransformDialogRunner& SetTransformRunner() {
    static TransformDialogRunner runner;
    return runner;
}

} // namespace

// The bindings keep this object's address and call back into it, which is why the class cannot be
// copied.
SetTransformDialog::SetTransformDialog() {
    mHorizontalBinding.bind(&horizontal, this, &SetTransformDialog::onHorizontalChanged, false);
    mVerticalBinding.bind(&vertical, this, &SetTransformDialog::onVerticalChanged, false);
}

void SetTransformDialog::onHorizontalChanged(const DataBinding::IDataSource*) {
    const float v = horizontal.getValue();
    // Values outside the accepted range, such as a 0 on the way to a full number, are not copied.
    // Typing 150 sets the vertical scale to 150, whose own handler then finds both equal and
    // stops.
    if (aspectRatio.getValue() && ScaleAccepted(v) && vertical.getValue() != v)
        vertical.setValue(v, nullptr);
}

void SetTransformDialog::onVerticalChanged(const DataBinding::IDataSource*) {
    const float v = vertical.getValue();
    if (aspectRatio.getValue() && ScaleAccepted(v) && horizontal.getValue() != v)
        horizontal.setValue(v, nullptr);
}

bool SetTransformDialog::run(const TransformDialogRunner& runDialog) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    // This test has to come before the static_cast below, which checks nothing itself.
    if (c == nullptr || !runDialog || !is_reference_with_source(c->selected_cruiser)) return false;
    auto* l = static_cast<Picture::layer*>(c->selected_cruiser);
    Registered<Picture::IDocumentWindows>::get().set_cursor(-1);
    const Rect s = l->reference_source->bounds;
    const standard_xform now = transform_to_standard_xform(l->reference_transform);
    bool found = false;
    std::wstring text =
        Platform::String::Table::instance()->getString(L"Set-Transform", L"ReferenceImage", found);
    if (!found || text.empty()) text = L"Reference image: {1} x {2} pixels (height x width)";
    // {1} takes the height and {2} the width: a source 800 wide and 600 high reads "600 x 800".
    text = ReplaceInText(ReplaceInText(text, L"{1}", std::to_wstring(s.bottom - s.top)), L"{2}",
                         std::to_wstring(s.right - s.left));
    reference.setValue(text, nullptr);
    // 16.16 to percent: 0x8000 shows as 50.
    const float h = float(now.h_scale / 65536.0 * 100.0), v = float(now.v_scale / 65536.0 * 100.0);
    // The aspect box first, so that filling the scales copies nothing.
    aspectRatio.setValue(std::fabs(h - v) < 0.1f, nullptr);
    horizontal.setValue(h, nullptr);
    vertical.setValue(v, nullptr);
    angle.setValue(float(now.angle / 65536.0 / kTransformDegree), nullptr);
    slant.setValue(float(now.slant / 65536.0 / kTransformDegree), nullptr);
    retainAlpha.setValue(l->reference_option, nullptr);
    fast.setValue(l->reference_aux != 0, nullptr);
    // The sources are not filled again between rounds, so a refused scale comes back with
    // everything the user typed.
    do {
        if (runDialog(kSetTransformLayout) != 1) return false;
    } while (!ScaleAccepted(horizontal.getValue()) || !ScaleAccepted(vertical.getValue()));
    const double slantDegrees = slant.getValue();
    // Unlike a refused scale, this ends the dialog. At 90 degrees the matrix's second column would
    // lie along its first, leaving no inverse.
    if (slantDegrees >= 80.0 && slantDegrees <= 90.0) return false;
    // The layer may have gone while the dialog showed.
    if (Picture::canvas::GetCanvasMainBuffer() != c || c->selected_cruiser != l ||
        !is_reference_with_source(l))
        return false;
    standard_xform next;
    // Percent to factor: 150 becomes 1.5, then 98304.
    next.h_scale = TransformFixedOfReal(horizontal.getValue() * 0.01);
    next.v_scale = TransformFixedOfReal(vertical.getValue() * 0.01);
    next.angle = TransformFixedOfReal(angle.getValue() * kTransformDegree);
    next.slant = TransformFixedOfReal(slantDegrees * kTransformDegree);
    // The source's middle stays where it shows now.
    Picture::ref_trans t = l->reference_transform;
    // Scaling before halving keeps the half pixel: edges 0 and 5 give 327680 >> 1 = 163840, which
    // is 2.5. The product needs 64 bits once the edges add up to 32768.
    const int32_t middle[2] = {int32_t((int64_t(s.left + s.right) * 65536) >> 1),
                               int32_t((int64_t(s.top + s.bottom) * 65536) >> 1)};
    int32_t before[2] = {middle[0], middle[1]}, after[2] = {middle[0], middle[1]};
    // The old matrix must map the middle before the new one is written into the same transform.
    reference_to_instance(t, before);
    standard_xform_to_transform(next, t);
    reference_to_instance(t, after);
    // Moves the destination by the drift of the middle: if it showed at x = 100 and would now show
    // at 130, dest_x drops by 30.
    t.dest_x = ::Zantiq::Orvella::Utility::WrapAdd(t.dest_x, ::Zantiq::Orvella::Utility::WrapSub(before[0], after[0]));
    t.dest_y = ::Zantiq::Orvella::Utility::WrapAdd(t.dest_y, ::Zantiq::Orvella::Utility::WrapSub(before[1], after[1]));
    const int16_t interpolation = fast.getValue() ? 1 : 0;
    if (!set_reference_transform(c, l, t, retainAlpha.getValue(), interpolation)) return false;
    // Recorded only after the change succeeded, and from the layer itself, so the line holds what
    // the layer ended up with.
    rec_set_transform(l->reference_transform, l->reference_option, l->reference_aux);
    return true;
}

SetTransformDialog& SetTransform() {
    static SetTransformDialog dialog;
    return dialog;
}

void install_set_transform_runner(TransformDialogRunner run) {
    SetTransformRunner() = std::move(run);
}

bool set_transform_dialog() {
    return SetTransform().run(SetTransformRunner());
}

} // namespace Zantiq::Orvella::LayerOps
