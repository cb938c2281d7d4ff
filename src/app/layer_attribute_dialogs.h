// The dialogs of a layer's and a document's descriptive attributes: Layer
// Attributes (name, position, note and the layer's part in the document's
// web image map), the liquid-ink and watercolour layers' own dialogs (name,
// position and note, and the ink's threshold and shading amount), and File
// Info (the document's note and whether it is the image map's default
// link). Each is modal and changes nothing until OK; the layer dialogs then
// change the layer in one undo step that replays from a script.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/picture_forward.h"
#include "platform/binding/data_binding_events.h"
#include "platform/strings/kvo_string.h"

#include <cstdint>
#include <string>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kLiquidInkOptionsScriptLine{"proc_liquid_ink_options", 22, "liquid_ink_options", -1, nullptr, -1, 325, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::App {

// Layer names hold at most this many characters.
inline constexpr unsigned long kLayerNameMost = 31;
// Flag bits of the image map: on a layer its area and the area's form, on
// the document whether its note is the map's default link.
inline constexpr uint32_t kImageMapRect = 0x800, kImageMapCircle = 0x1000, kImageMapPolygon = 0x2000,
                          kImageMapDefault = 0x800;
// The script's ranges of the liquid-ink layer's threshold and amount.
inline constexpr float kInkThresholdLeast = -0.5f, kInkThresholdMost = 2.0f, kInkAmountMost = 10.0f;

class LayerDialog {
public:
    static constexpr const char* kNameSource = "Layer-Attribute-Name";
    static constexpr const char* kTopSource = "Layer-Attribute-PosTop";
    static constexpr const char* kLeftSource = "Layer-Attribute-PosLeft";
    static constexpr const char* kNoteLabelSource = "Layer-Attribute-NoteLabel";
    static constexpr const char* kNotesSource = "Layer-Attribute-Notes";
    static constexpr const char* kOkEnabledSource = "Layer-Attribute-OK-Enabled";

    LayerDialog();
    virtual ~LayerDialog() = default;
    LayerDialog(const LayerDialog&) = delete;
    LayerDialog& operator=(const LayerDialog&) = delete;

    // The name check of every edit: an empty name or one too long keeps OK
    // disabled; growing past the limit says so once.
    virtual void onNameFilterChanged(const DataBinding::IDataSource* source);

    TKvoStringUTF8 noteCaption;
    DataBinding::DataSource<TKvoStringUTF8> name{kNameSource, TKvoStringUTF8(), false};
    DataBinding::DataSource<float> posTop{kTopSource, 0.0f, false};
    DataBinding::DataSource<float> posLeft{kLeftSource, 0.0f, false};
    DataBinding::DataSource<std::wstring> noteLabel{kNoteLabelSource, std::wstring(), false};
    DataBinding::DataSource<TKvoStringUTF8> notes{kNotesSource, TKvoStringUTF8(), false};
    DataBinding::DataSource<bool> okEnabled{kOkEnabledSource, true, false};

protected:
    // Fills the shared fields, shows the layout modally and reads them back
    // on OK (top and left truncated to whole pixels).
    bool run(const wchar_t* layout, TKvoStringUTF8& name, short& top, short& left, TKvoStringUTF8& note);
    virtual bool showModal(const wchar_t* layout);

private:
    bool mShown = false;
    DataBinding::ReflectBinding<LayerDialog> mNameBinding;
};

class LayerAttributeDialog final : public LayerDialog {
public:
    static constexpr const char* kWwwSource = "Layer-Attribute-WWW";
    static constexpr const char* kPolySource = "Layer-Attribute-Poly";
    static constexpr const char* kRadioSource = "Layer-Attribute-Radio";

    LayerAttributeDialog();
    // The dialog "Layer Attribute": on OK the edited values come back.
    bool execute(TKvoStringUTF8& name, short& top, short& left, bool& www, bool polygonAllowed, short& areaForm,
                 TKvoStringUTF8& note);
    void onWWWChanged(const DataBinding::IDataSource* source);

    TKvoStringUTF8 urlCaption;
    bool polygonAllowed = false;
    DataBinding::DataSource<bool> www{kWwwSource, false, false};
    DataBinding::DataSource<bool> poly{kPolySource, false, false};
    DataBinding::DataSource<std::wstring> radio{kRadioSource, L"0", false};

private:
    void showWww();
    DataBinding::ReflectBinding<LayerAttributeDialog> mWwwBinding;
};

class LiquidLayerDialog final : public LayerDialog {
public:
    static constexpr const char* kThresholdSource = "Dialog-Liquid-Ink-Layer-Threshold";
    static constexpr const char* kAmountSource = "Dialog-Liquid-Ink-Layer-Amount";
    // The dialog "Liquid Ink Layer"; on OK the edited values come back, the
    // threshold and amount held to the ranges a script line can give.
    bool execute(TKvoStringUTF8& name, short& top, short& left, TKvoStringUTF8& note, float& threshold, float& amount);

    DataBinding::DataSource<float> threshold{kThresholdSource, 0.0f, false};
    DataBinding::DataSource<float> amount{kAmountSource, 0.0f, false};
};

class WatercolorLayerDialog final : public LayerDialog {
public:
    bool execute(TKvoStringUTF8& name, short& top, short& left, TKvoStringUTF8& note);
};

// The area form of a layer's image-map bits: 0 rectangle, 1 circle, 2 polygon.
short ImageMapAreaForm(uint32_t flags);
// The flags with the image-map bits of the dialog's answer.
uint32_t WithImageMap(uint32_t flags, bool www, short areaForm);

// Layer Attributes for a layer; true when the user pressed OK.
bool do_floater_options(Picture::cruiser* layer);
// The liquid-ink and watercolour layers' dialogs, applied in one undo step
// with their script lines; true on OK.
bool do_liquid_ink_layer_options(Picture::cruiser* layer);
bool do_water_color_layer_options(Picture::cruiser* layer);
// File Info for the main document: the document, or null without one.
Picture::canvas* get_picture_info();

// The line "liquid_ink_options threshold T amount A" (token 325): it sets
// the current liquid-ink layer's threshold and amount and redraws it.
bool proc_liquid_ink_options(short request, session_channel* channel, token_header* header, char** text,
                             bool alternate);

// Binds File > Get Info and the line above.
void AttachLayerAttributeDialogs();

} // namespace Zantiq::Orvella::App
