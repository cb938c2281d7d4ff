// The tear, burn and bevel layers' options dialogs.
#include "app/edge_options_dialog.h"
#include "app/shell_parts.h"

#include <cmath>
#include <cstring>

#include "app/bevel_dialog_previews.h"
#include "app/lens_settings_bytes.h"
#include "color/current_color.h"
#include "databinding/data_source_names.h"
#include "effects/semi_modal_dialog.h"
#include "platform/core/main_thread.h"
#include "platform/services/app_services.h"
#include "plugins/host/edge_host_suite.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::App {
namespace {

using LensBytes::get16;
using LensBytes::get32;
using LensBytes::put16;
using LensBytes::put32;
namespace DB = DataBinding;

constexpr int kKindAt = 8;          // the effect kind, in the machine's order
// Byte 18 is also the offset of the bevel table's document preview switch, so the user's choice
// reaches onOK through the working record. No control table has byte 19; onOK clears it.
constexpr int kDocumentPreviewAt = 18;
constexpr int kQuickRenderAt = 19;
// The numbers start at 1 and serve as index plus one into the kinds table in show, so that table
// has to keep this order.
constexpr int64_t kBurnKind = 1, kTearKind = 2, kBevelKind = 3;

// Takes the high part of each 16-bit channel. The cast to uint16_t keeps channels above 0x7FFF
// from counting as negative. The factor is a hair above 1/256, yet 65535 gives 255.999, cut to
// 255, so no channel spills into its neighbour.
uint32_t colour_to_pixel(const uint8_t* at) {
    auto byte = [](uint16_t channel) { return uint32_t(std::trunc(double(float(channel)) * 0.0039063)); };
    return byte(uint16_t(get16(at))) << 16 | byte(uint16_t(get16(at + 2))) << 8 | byte(uint16_t(get16(at + 4)));
}

} // namespace

namespace EdgeFields {

// The factor is 1/65536, so a field of 0x8000 reads as 0.5.
float fixed_to_float(int32_t field) { return float(field) * 1.52587890625e-05f; }

// The range is tested before the cast, because converting a double that does not fit an int32_t is
// undefined. For example 0.25 becomes 16384.5 and is cut to 16384. On failure the field is left
// unwritten.
bool float_to_fixed(float value, int32_t& field) {
    if (!std::isfinite(value) || std::fabs(value) >= 32768.0f) return false;
    field = int32_t(double(value) * 65536.0 + 0.5);
    return true;
}

// Rounds to the nearest whole degree, so 45.5 degrees (0x2D8000) gives 46. The sum is made in 64
// bits because adding the half could overflow a field near the top of the range.
float degrees_to_radians(int32_t field) {
    const int64_t d = (int64_t(field) + 0x8000) >> 16;
    return float(d) * 3.1415927f / 180.0f;
}

bool radians_to_degrees(float radians, int32_t& field) {
    const float degrees = radians * 180.0f / 3.1415927f;
    if (!std::isfinite(degrees) || std::fabs(degrees) >= 32768.0f) return false;
    // Whole degrees toward zero; an angle that a float's rounding leaves a
    // hair short of a whole degree (170 degrees in radians reads back as
    // 169.99998) is that degree, not the one below.
    const float nearest = std::round(degrees);
    const float whole = std::fabs(degrees - nearest) < 1e-3f ? nearest : std::trunc(degrees);
    // The shift is made on the unsigned value so that negative angles keep their bit pattern: -45
    // becomes 0xFFD30000.
    field = int32_t(uint32_t(int32_t(whole)) << 16);
    return true;
}

// Both ends pass: with a range of 0 to 1 the field 65536 is accepted and 65537 is not. Doubles
// hold every int32_t exactly, where a float would blur large fields.
bool within(const EdgeControl& control, int32_t field) {
    // Both forms are 16.16: a fixed value, or whole degrees shifted left.
    return double(field) >= double(control.lo) * 65536.0 && double(field) <= double(control.hi) * 65536.0;
}

} // namespace EdgeFields

// One control: its row, the source of the row's value type and, for a
// colour with a focus event, the event that makes it follow the current
// colour.
struct EdgeOptionsDialog::Slot {
    // Points into the table given to setTarget, which therefore has to outlive the slot.
    const EdgeControl* row = nullptr;
    EdgeOptionsDialog* owner = nullptr;
    // Just one of the three sources is made, chosen by the row's form; source() and store() rely
    // on this.
    std::unique_ptr<DB::ResettableDataSource<float>> number;
    std::unique_ptr<DB::ResettableDataSource<uint32_t>> colour;
    std::unique_ptr<DB::ResettableDataSource<bool>> onOff;
    DB::ReflectBinding<EdgeOptionsDialog> listener;
    std::unique_ptr<DB::EventHandler<Slot>> focus;

    // Only moves the following to this control. Its colour stays until the current colour next
    // changes.
    void onFocus(const DB::IEventSender*, const DB::IEventArguments*) { owner->focusedColour = this; }

    DB::IDataSource* source() const {
        if (number) return number.get();
        if (colour) return colour.get();
        return onOff.get();
    }
    void reset() const {
        if (number) number->reset();
        if (colour) colour->reset();
        if (onOff) onOff->reset();
    }
    // The body runs before the members are destroyed, so the source and the listener both still
    // exist while they are parted.
    ~Slot() {
        if (DB::IDataSource* s = source()) s->unregisterForChangeNotifications(&listener);
    }
};

EdgeOptionsDialog::EdgeOptionsDialog() {
    // The application's current colour; renders follow it only while open.
    (void)Color::CurrentColor::instance();
    // The lookup may give null; the dialog then works without following the current colour. The
    // pointer is borrowed, not owned.
    currentColour = _AppServices()->findDataSource(DB::DataSourceNames::kCurrentColorRGB, false);
    if (currentColour != nullptr)
        currentColourListener.bind(currentColour, this, &EdgeOptionsDialog::onGlobalColorChanged, false);
}

// The current colour's source can outlive the dialog, so the listener is taken off it first;
// otherwise a later colour change would call into a destroyed dialog.
EdgeOptionsDialog::~EdgeOptionsDialog() {
    if (currentColour != nullptr) currentColour->unregisterForChangeNotifications(&currentColourListener);
    // The controls go last made first.
    while (!slots.empty()) slots.pop_back();
}

// Keeps only the pointer and the span, copying neither the request nor the rows. It has to come
// before setupDialog, which builds the slots from them.
void EdgeOptionsDialog::setTarget(const XqzEdgeDialogRequest* target, std::span<const EdgeControl> rows,
                                  bool previewed) {
    request = target;
    controls = rows;
    withPreviews = previewed;
}

void EdgeOptionsDialog::setupDialog(const std::vector<uint8_t>& record) {
    // The previews were built on this dialog and focusedColour points at a slot, so both are
    // dropped before the slots go.
    previews.reset();
    focusedColour = nullptr;
    slots.clear();
    // A record of another size leaves the dialog without controls, since the table's offsets hold
    // only for the full record.
    if (record.size() != kXqzEdgeSettingsSize) return;
    for (const EdgeControl& row : controls) {
        auto slot = std::make_unique<Slot>();
        slot->row = &row;
        slot->owner = this;
        const uint8_t* at = record.data() + row.offset;
        switch (row.form) {
        case EdgeFieldForm::Fixed:
            slot->number = std::make_unique<DB::ResettableDataSource<float>>(
                row.name, EdgeFields::fixed_to_float(int32_t(get32(at))), false);
            break;
        case EdgeFieldForm::Degrees:
            slot->number = std::make_unique<DB::ResettableDataSource<float>>(
                row.name, EdgeFields::degrees_to_radians(int32_t(get32(at))), false);
            break;
        case EdgeFieldForm::Colour:
            slot->colour = std::make_unique<DB::ResettableDataSource<uint32_t>>(row.name, colour_to_pixel(at), false);
            break;
        case EdgeFieldForm::Switch:
            slot->onOff = std::make_unique<DB::ResettableDataSource<bool>>(row.name, *at != 0, false);
            break;
        }
        // Bound after the source has its starting value, so filling the dialog does not count as a
        // change and renders nothing.
        slot->listener.bind(slot->source(), this, &EdgeOptionsDialog::onValueChanged, false);
        // The handler keeps the slot's address, which stays the same when the owning pointer moves
        // into the vector below.
        if (slot->colour && row.focus != nullptr)
            slot->focus = std::make_unique<DB::EventHandler<Slot>>(row.focus, slot.get(), &Slot::onFocus);
        if (slot->colour && focusedColour == nullptr) focusedColour = slot.get();
        slots.push_back(std::move(slot));
    }
    if (withPreviews && request != nullptr) previews = std::make_unique<BevelPreviews>(*this, request->calls, record);
}

// A name that belongs to a colour or a switch gives null too, as only slots with a number source
// are compared.
DB::TypedDataSource<float>* EdgeOptionsDialog::number(const char* name) const {
    for (const auto& slot : slots)
        if (slot->number && std::strcmp(slot->row->name, name) == 0) return slot->number.get();
    return nullptr;
}

DB::TypedDataSource<uint32_t>* EdgeOptionsDialog::colour(const char* name) const {
    for (const auto& slot : slots)
        if (slot->colour && std::strcmp(slot->row->name, name) == 0) return slot->colour.get();
    return nullptr;
}

// Compares in the stored form, so a move too small to alter the field returns false and causes no
// render. With 45 degrees stored, 45.3 is cut to 45 and nothing happens.
bool EdgeOptionsDialog::store(const Slot& slot) {
    uint8_t* at = working.data() + slot.row->offset;
    switch (slot.row->form) {
    case EdgeFieldForm::Fixed:
    case EdgeFieldForm::Degrees: {
        int32_t field = 0;
        const float value = slot.number->getValue();
        const bool fits = slot.row->form == EdgeFieldForm::Fixed ? EdgeFields::float_to_fixed(value, field)
                                                                  : EdgeFields::radians_to_degrees(value, field);
        if (!fits || !EdgeFields::within(*slot.row, field) || field == int32_t(get32(at))) return false;
        put32(at, uint32_t(field));
        return true;
    }
    case EdgeFieldForm::Colour: {
        const uint32_t pixel = slot.colour->getValue();
        // Multiplying by 257 repeats the byte in both halves, 0x80 to 0x8080, so white fills the
        // whole 16-bit range and colour_to_pixel reads the same byte back.
        const int16_t channels[3] = {int16_t((pixel >> 16 & 0xFF) * 257), int16_t((pixel >> 8 & 0xFF) * 257),
                                     int16_t((pixel & 0xFF) * 257)};
        if (get16(at) == channels[0] && get16(at + 2) == channels[1] && get16(at + 4) == channels[2]) return false;
        for (int i = 0; i < 3; ++i) put16(at + 2 * i, channels[i]);
        return true;
    }
    case EdgeFieldForm::Switch: {
        const uint8_t byte = slot.onOff->getValue() ? 1 : 0;
        if (*at == byte) return false;
        *at = byte;
        return true;
    }
    }
    return false;
}

// The working copy is updated before the previews and the render, since both read it. When store
// returns false, neither is touched.
void EdgeOptionsDialog::onValueChanged(const DB::IDataSource* source) {
    if (working.size() != kXqzEdgeSettingsSize) return;
    for (const auto& slot : slots)
        if (slot->source() == source) {
            if (!store(*slot)) return;
            if (previews) previews->fieldChanged(*slot->row, working.data());
            executeEffect();
            return;
        }
}

void EdgeOptionsDialog::onGlobalColorChanged(const DB::IDataSource* source) {
    const auto* typed = dynamic_cast<const DB::TypedDataSource<uint32_t>*>(source);
    if (typed == nullptr || focusedColour == nullptr) return;
    // Focus is given only to slots with a colour source, so the pointer is set here. The mask
    // drops the top byte to fit the control's 0x00RRGGBB form. The change then runs through
    // onValueChanged like one made by hand.
    focusedColour->colour->setValue(typed->getValue() & 0x00FFFFFFu, nullptr);
}

// One slider drag can cause many failing renders; the flag keeps that to a single alert and is
// cleared by the next success.
void EdgeOptionsDialog::rendered(int32_t result) {
    if (result == kXqzNoError) {
        failureTold = false;
        return;
    }
    if (failureTold) return;
    failureTold = true;
    (void)note_alert_plugin(0, result, nullptr);
}

void EdgeOptionsDialog::executeEffect() {
    if (!executeEnabled || request == nullptr || working.size() != kXqzEdgeSettingsSize) return;
    // The plug-in checks the settings, and renders only when they differ
    // from those last rendered; with document preview off it waits for OK.
    rendered(request->calls->redo(request->layer, working.data(), 0));
}

void EdgeOptionsDialog::onOK() {
    if (request == nullptr || working.size() != kXqzEdgeSettingsSize) return;
    // The final render is a full one, and is made even without preview.
    working[kQuickRenderAt] = 0;
    // With document preview off the earlier changes were not rendered, so the last argument
    // becomes true here, where executeEffect passes 0.
    if (executeEnabled) rendered(request->calls->redo(request->layer, working.data(), working[kDocumentPreviewAt] == 0));
    // Cleared after the final render, so a change that arrives while the dialog closes renders
    // nothing more.
    executeEnabled = false;
    // The request's settings are written only here, and also when the final render failed.
    std::memcpy(request->settings, working.data(), working.size());
}

void EdgeOptionsDialog::onCancel() {
    // The request keeps the settings the layer had; the plug-in shows them.
    executeEnabled = false;
}

// Goes back to the values the layer had when the dialog was set up, not to fixed defaults.
void EdgeOptionsDialog::onReset() {
    for (const auto& slot : slots) slot->reset();
}

namespace {

class EdgeDialogs final : public Plugins::Host::IEdgeLayerDialog {
public:
    int32_t show(const XqzEdgeDialogRequest& request) override {
        ORVELLA_ASSERT_MAIN_THREAD();
        // The kind is copied out bytewise because the packed record promises no alignment for a
        // 64-bit read.
        int64_t kind = 0;
        std::memcpy(&kind, request.settings + kKindAt, sizeof kind);
        // Without windows there is nobody to ask: the settings stay as they are.
        if (kind < kBurnKind || kind > kBevelKind || !Effects::SemiModalHost::isRegistered()) return kXqzNoError;
        struct Kind {
            const wchar_t* layout;
            std::span<const EdgeControl> controls;
        };
        const Kind kinds[] = {{kBurnOptionsDialogLayout, kBurnControls},
                              {kTearDialogLayout, kTearControls},
                              {kBevelDialogLayout, kBevelControls}};
        const Kind& chosen = kinds[kind - 1];
        // The dialog works on this copy, so the request's own settings stay as they were unless
        // onOK writes them.
        const std::vector<uint8_t> live(request.settings, request.settings + kXqzEdgeSettingsSize);
        return Effects::createAndShowModal<EdgeOptionsDialog>(chosen.layout, live, [&](EdgeOptionsDialog& dialog) {
            dialog.setTarget(&request, chosen.controls, kind == kBevelKind);
        });
    }
};

} // namespace

void attach_edge_layer_dialogs() {
    Plugins::Host::EdgeLayerDialog::set(&TheShellParts().held<EdgeDialogs>());
}

} // namespace Zantiq::Orvella::App
