// The current gradient kept in step with the ramp settings and the gradient
// controls: installing a gradient, changing its type, order, angle and
// spirality, following the current colours, the gradient selector and the
// icons of library gradients.
#include "content/types/current_gradient.h"

#include "content/content_library.h"
#include "content/types/gradient_ramp.h"
#include "content/types/typed_libraries.h"
#include "platform/classic/fix_math.h"
#include "platform/core/main_thread.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::Content {

namespace {

// Keeps three views of the current gradient in agreement: the edit item held by the program's
// content, the shared ramp settings, and what the gradient controls show. An option change writes
// the new value, makes the gradient the fill source and then dispatches updates. The panel refresh
// reads angle and spirality back from the ramp settings, so those must be written before it runs.
// Selection goes from the selector or an index to the current library. The icon builder borrows
// the same ramp settings and table for library items.
CurrentGradientState& Current() {
    return ContentOfProgram().currentGradient.get();
}

bool ModalFlag() {
    return GradientControls().in_moveable_modal();
}

// The panel preview re-rendered with the current angle and spirality.
void RefreshPanel(bool angle = true, bool spirality = true) {
    IGradientControls& c = GradientControls();
    c.needUpdatePreview();
    if (angle) c.setGradientAngle(ramp_angle());
    if (spirality) c.setGradientSpirality(ramp_spirality());
}

void SetFillWithGradient() {
    GradientControls().set_fill_with(kFillSourceGradient);
}

// Reads the source back from the controls, so SetFillWithGradient has to run first for the
// gradient to be the value sent.
void DispatchFillWith(bool flag) {
    IGradientControls& c = GradientControls();
    c.update_short(kGradFillWithCategory, c.fill_with(), flag);
}

// The fill source, both previews and the panel's angle or spirality after
// one of them changed.
void AfterRampGeometryChange(bool angle, bool spirality, bool flag) {
    IGradientControls& c = GradientControls();
    SetFillWithGradient();
    c.update_void(kGradPreviewCategory, flag);
    RefreshPanel(angle, spirality);
    DispatchFillWith(flag);
    c.update_void(kGradFillPreviewCategory, flag);
}

std::string DisplayNameText(const Gradient& g) {
    return w_to_utf8(g.GetDisplayName());
}

} // namespace

Gradient& GetEditItem() {
    return Current().edit;
}

// Takes type, angle and spirality from g but name and order from the edit item, so the controls
// show one gradient only when g is the edit item, as set_ramp_internal passes it.
void update_ramp_statics(Gradient& g) {
    ORVELLA_ASSERT_MAIN_THREAD();
    IGradientControls& c = GradientControls();
    const bool flag = ModalFlag();
    ramp_type_index() = g.Type;
    ramp_angle() = g.Angle;
    // Zero is replaced in g itself, so the gradient and the ramp setting end up with the same
    // spirality.
    if (g.Spirality == 0) g.Spirality = 65536;
    ramp_spirality() = g.Spirality;
    if (g.Revision == kGradientControlPoints) c.loadNewRampDefinition(g);
    SetFillWithGradient();
    Gradient& edit = GetEditItem();
    c.update_text(kGradNameCategory, DisplayNameText(edit), flag);
    c.update_short(kGradOrderCategory, edit.GradOrder, flag);
    c.update_short(kGradTypeCategory, ramp_type_index(), flag);
    c.update_void(kGradPreviewCategory, flag);
    RefreshPanel();
    c.update_void(kLinearGradCategory, flag);
    DispatchFillWith(flag);
    c.update_void(kGradFillPreviewCategory, flag);
    grad_angle_update_proc(flag);
}

// The argument serves only as a null check: the values come from the edit item, which must already
// hold the copied gradient.
void set_ramp_internal(Gradient* g) {
    if (g == nullptr) return;
    ORVELLA_ASSERT_MAIN_THREAD();
    Gradient& edit = GetEditItem();
    update_ramp_statics(edit);
    GradientControls().set_up_new_brushes();
    ramp_changed() = true;
    GradientControls().needUpdatePreview();
    const GradientLibrary* library = GradientLibrary::Current();
    // Without a current library the change is still recorded, with an empty library key.
    GradientRecorder().recordGradientChange(library ? library->GetKey() : std::wstring(), edit.GetKey());
}

void install_startup_gradient(Gradient& item) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Gradient& edit = GetEditItem();
    // An item that is already the edit item needs no copy.
    if (&edit != &item) edit = item;
    ramp_type_index() = edit.Type;
    ramp_angle() = edit.Angle;
    if (edit.Spirality == 0) edit.Spirality = 65536;
    ramp_spirality() = edit.Spirality;
    ramp_changed() = true;
    // The library is asked of the item passed in, not of the edit item; an item without a library
    // is installed with no notice sent.
    if (Library* library = item.GetLibrary()) library->onItemInstalledId(item.GetUniqueId());
}

void set_ramp_by_index(short index) {
    ORVELLA_ASSERT_MAIN_THREAD();
    GradientLibrary* library = GradientLibrary::Current();
    // A negative index is refused before the cast to std::size_t, which would turn -1 into the
    // largest position.
    if (library == nullptr || index < 0) return;
    LibraryItem* item = library->GetItem(std::size_t(index));
    // Skipping the item whose key the edit item already has keeps options changed on the edit item
    // from being replaced by a fresh copy.
    if (item != nullptr && item->GetKey() != GetEditItem().GetKey()) library->SelectByKey(item->GetKey());
}

// The ramp angle is written before the refresh because the panel and the angle field read it from
// there. It is also the value compared, so a repeated angle dispatches nothing.
void set_grad_angle(int32_t angle, bool flag) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (angle == ramp_angle()) return;
    ramp_angle() = angle;
    AfterRampGeometryChange(true, false, flag);
    GetEditItem().Angle = angle;
    grad_angle_update_proc(flag);
}

void set_grad_spirality(int32_t spirality, bool flag) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (spirality == ramp_spirality()) return;
    ramp_spirality() = spirality;
    AfterRampGeometryChange(false, true, flag);
    GetEditItem().Spirality = spirality;
}

namespace {

// The shared tail of a type or order change.
void AfterOptionChange(bool previewFlag, short category, short value) {
    // The caller has already written the option into the edit item, from which the recorder call
    // at the end takes both type and order, whichever of them changed.
    IGradientControls& c = GradientControls();
    const bool flag = ModalFlag();
    ramp_changed() = true;
    SetFillWithGradient();
    c.update_void(kGradPreviewCategory, previewFlag);
    RefreshPanel();
    c.update_void(kLinearGradCategory, flag);
    c.update_void(kGradFillPreviewCategory, flag);
    c.update_short(category, value, flag);
    DispatchFillWith(flag);
    c.update_menu_category(kGradientMenuCategory, ramp_changed());
    const Gradient& edit = GetEditItem();
    GradientRecorder().recordGradientOptions(edit.Type, edit.GradOrder);
}

} // namespace

// The type is held both in the edit item and as a ramp setting, and the two are written together
// before the shared tail reads them.
void external_set_ramp_type(short type) {
    ORVELLA_ASSERT_MAIN_THREAD();
    GetEditItem().Type = type;
    ramp_type_index() = type;
    AfterOptionChange(true, kGradTypeCategory, type);
}

void external_set_ramp_grad_order(short order) {
    ORVELLA_ASSERT_MAIN_THREAD();
    GetEditItem().GradOrder = order;
    AfterOptionChange(ModalFlag(), kGradOrderCategory, order);
}

short get_global_ramp_type() {
    return GetEditItem().Type;
}

short get_global_ramp_grad_order() {
    return GetEditItem().GradOrder;
}

void update_global_ramp() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Gradient& edit = GetEditItem();
    // A sample count of -1 marks the two-colour gradient; with any other count neither the
    // gradient nor the controls are touched.
    if (edit.Samples != -1) return;
    IGradientControls& c = GradientControls();
    const bool flag = ModalFlag();
    edit.RevOneBgColor = RampColours().background_colour();
    edit.RevOneFgColor = RampColours().main_colour();
    ramp_changed() = true;
    c.update_text(kGradNameCategory, DisplayNameText(edit), flag);
    c.update_void(kGradPreviewCategory, flag);
    RefreshPanel();
    c.update_void(kLinearGradCategory, true);
    c.update_void(kGradFillPreviewCategory, flag);
}

// The factor is about 180 / pi, so the input is radians in 16.16 and the result degrees in 16.16,
// cut toward zero. A right angle, 102944, gives 5898239, one unit short of 90 * 65536.
int32_t grad_angle_degrees(int32_t angle) {
    return int32_t(std::trunc(double(angle) * 57.29560852050781));
}

std::string grad_angle_text(int32_t angle) {
    // Adding 32768, half a degree, before the shift rounds to the nearest degree: 5898239 becomes
    // 5931007, which shifts down to 90. The clamp makes an angle that rounds to 360 read 359, and
    // a negative one read 0.
    const int32_t whole = std::clamp((grad_angle_degrees(angle) + 32768) >> 16, 0, 359);
    // The format is resource text: only its first "{1}" is filled.
    std::string text = GradientControls().degree_format();
    const std::size_t at = text.find("{1}");
    // A format without the placeholder yields the bare number.
    if (at == std::string::npos) return std::to_string(whole);
    return text.replace(at, 3, std::to_string(whole));
}

void grad_angle_update_proc(bool flag) {
    IGradientControls& c = GradientControls();
    c.update_fixed(kGradAngleCategory, grad_angle_degrees(ramp_angle()), flag);
    c.setGradientAngle(ramp_angle());
    c.update_text(kGradAngleCategory, grad_angle_text(ramp_angle()), flag);
}

// The ellipse's radii are half the ring's size less 6 pixels. For a ring from 0 to 100 both ways
// and a 9 x 9 knob at angle 0, the centre is 50, dx is 44 and dy is 0, so the knob spans 89 to 98
// across and 45 to 54 down.
Rect grad_ring_knob(const Rect& ring, const Rect& knob) {
    const int cx = (ring.left + ring.right) / 2, cy = (ring.top + ring.bottom) / 2;
    const int64_t rx = int64_t((ring.right - ring.left) / 2 - 6) << 16;
    const int64_t ry = int64_t((ring.bottom - ring.top) / 2 - 6) << 16;
    // FracCos and FracSin return fractions with 30 fractional bits; dropping 14 leaves 16.16,
    // where 1.0 is 65536.
    const int64_t c = FracCos(ramp_angle()) >> 14, s = FracSin(ramp_angle()) >> 14;
    // The product of two 16.16 numbers needs 64 bits. Dividing by 65536 brings it back to 16.16,
    // and adding half before the shift rounds to a whole pixel.
    const int dx = int((c * rx / 65536 + 32768) >> 16);
    const int dy = int((s * ry / 65536 + 32768) >> 16);
    const int width = knob.right - knob.left, height = knob.bottom - knob.top;
    Rect out;
    out.left = short(cx + dx - 1 - width / 2);
    // Screen y grows downward, so dy is subtracted and a growing angle moves the knob
    // counterclockwise.
    out.top = short(cy - dy - 1 - height / 2);
    out.right = short(out.left + width);
    out.bottom = short(out.top + height);
    return out;
}

// The selector is made on first use whatever the argument says. A reference must not be kept
// across finalize, which destroys it; the next call makes a new one with index 0.
CCompIntfGradSelector& CCompIntfGradSelector::getInstance(bool) {
    CurrentGradientState& state = Current();
    if (!state.selector) state.selector = std::make_unique<CCompIntfGradSelector>();
    return *state.selector;
}

void CCompIntfGradSelector::finalize() {
    Current().selector.reset();
}

// The index changes only once the library has made the selection, so a failure leaves the old one
// standing.
bool CCompIntfGradSelector::SelectByKey(const std::wstring& key) {
    GradientLibrary* library = GradientLibrary::Current();
    if (library == nullptr) return false;
    LibraryItem* item = library->GetItem(key);
    if (item == nullptr || library->SelectByKey(item->GetKey()) == nullptr) return false;
    index = int32_t(library->GetSelectedVisibleIndex(false));
    return true;
}

// Only records the position; the library's selection follows when OnSelectionChanged runs.
bool CCompIntfGradSelector::SelectByIndex(int i) {
    GradientLibrary* library = GradientLibrary::Current();
    if (library == nullptr || i < 0 || std::size_t(i) >= library->ItemCount()) return false;
    index = i;
    return true;
}

namespace {

void DispatchSelector() {
    IGradientControls& c = GradientControls();
    c.update_void(kCurrentGradCategory, false);
    // The fill selector shows the gradient only while the gradient is the fill source, so
    // otherwise it is not updated.
    if (c.fill_with() == kFillSourceGradient) c.update_void(kFillSelectorCategory, false);
}

} // namespace

void CCompIntfGradSelector::OnSelectionChanged() {
    if (GradientLibrary* library = GradientLibrary::Current(); library != nullptr && index >= 0) {
        LibraryItem* item = library->GetItem(std::size_t(index));
        if (item != nullptr && item->GetKey() != GetEditItem().GetKey()) library->SelectByKey(item->GetKey());
    }
    DispatchSelector();
}

void update_grad_selector() {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The key passes through a length-prefixed string of at most 255 bytes.
    std::string key = w_to_utf8(GetEditItem().GetKey());
    if (key.size() > 255) key.resize(255);
    const std::wstring wkey = utf8_to_w(key);
    CCompIntfGradSelector& selector = CCompIntfGradSelector::getInstance(true);
    if (GradientLibrary* library = GradientLibrary::Current()) {
        if (library->GetItem(wkey) != nullptr && library->SelectByKey(wkey) != nullptr)
            selector.index = int32_t(library->GetSelectedVisibleIndex(false));
    }
    selector.OnSelectionChanged();
    DispatchSelector();
}

// The angle comes from the ramp setting while type and order come from the edit item, so a
// gradient must be installed before this runs.
void init_grads() {
    grad_angle_update_proc(false);
    const Gradient& edit = GetEditItem();
    GradientControls().update_short(kGradTypeCategory, edit.Type, false);
    GradientControls().update_short(kGradOrderCategory, edit.GradOrder, false);
}

// The renderer receives just a buffer and its size, so the item's type, angle and spirality reach
// it through the shared ramp settings.
bool render_gradient_icon(const Gradient& item, std::vector<uint32_t>& pixels64) {
    ramp_type_index() = item.Type;
    ramp_angle() = item.Angle;
    ramp_spirality() = item.Spirality;
    pixels64.assign(64 * 64, 0u);
    return render_grad_square(pixels64.data(), 64, 64);
}

void build_ramp_icons() {
    ORVELLA_ASSERT_MAIN_THREAD();
    GradientLibrary* library = GradientLibrary::Current();
    if (library == nullptr) return;
    GradientRampState& s = GradientRamp();
    for (std::size_t i = 0; i < library->ItemCount(); ++i) {
        auto* item = dynamic_cast<Gradient*>(library->GetItem(i));
        unsigned long size = 0;
        // Items that already have an icon are skipped, so a later call retries just those still
        // without one.
        if (item == nullptr || item->GetIcon(size) != nullptr) continue;
        // With lib_item set and the table marked changed, test_update_ramp fills the table from
        // this item instead of the edit item.
        s.lib_item = item;
        s.changed = true;
        std::vector<uint32_t> square;
        test_update_ramp();
        if (sample_ramp() != nullptr && render_gradient_icon(*item, square)) {
            Platform::ImageBuffer image;
            image.makeBlankPicture(64, 64);
            if (image.pixels != nullptr) {
                // The top byte is forced to full: 0x00336699 becomes 0xFF336699.
                for (std::size_t k = 0; k < square.size(); ++k) image.pixels[k] = 0xFF000000u | square[k];
                // The item is saved only if the reduced icon was taken.
                if (item->SetIconFromImage(image, 30)) item->Save();
            }
        }
        s.lib_item = nullptr;
    }
    // The table was last filled from a library item: the next use rebuilds
    // it from the edit item.
    s.changed = true;
}

} // namespace Zantiq::Orvella::Content
