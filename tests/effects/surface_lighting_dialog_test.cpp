// The Canvas Surface Lighting dialog with a framework dialog of the test's own:
// the sources' first values (exposure at 1.41), the surface values stored
// without a redraw while impasto is hidden, the light edits redrawing the
// canvas and its liquid-ink layers, the preview's clicks and drags (simple
// directions only on snap positions), key 117, OK's records, Cancel and Reset
// back to the copy saved at the first opening, and a refused opening.
#include "effects_fixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "document/edit_area.h"
#include "effects/dialog_memory.h"
#include "effects/semi_modal_dialog.h"
#include "effects/surface/surface_lighting_dialog.h"
#include "platform/core/owned_part.h"
#include "platform/services/user_experience_facets.h"
#include "platform/ui/mouse_event_arguments.h"
#include "support/session_text.h"
#include "support/test_support.h"
#include "tools/dropper_tool.h"
#include "wet/impasto_commands.h"
#include "wet/impasto_lighting.h"
#include "wet/liquid_ink_layer.h"
#include "wet/wet_services.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Wet = Zantiq::Orvella::Wet;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effects_test {
namespace {

namespace DB = Zantiq::Orvella::DataBinding;
namespace Doc = Zantiq::Orvella::Document;
namespace Framework = Zantiq::Orvella::Framework;
namespace Effects = Zantiq::Orvella::Effects;
using Effects::CanvasSurfaceLightingDialog;
using Zantiq::Orvella::Effects::SemiModalDialog;
using LightingDialogHost = Effects::CanvasSurfaceLightingSemiModalDialog<CanvasSurfaceLightingDialog>;

// Finds a registered source by name and casts it to the type the caller expects. The result is
// null both when the name is not registered and when the source holds another type, so T has to
// match exactly: the number of lights, for example, is read and written as a float.
template <class T> DB::TypedDataSource<T>* LightingSource(const char* name) {
    return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
}
// Sets a source as a control of the dialog would. A missing source fails the test, but the ASSERT
// returns only from this helper, so the caller's next lines still run.
template <class T> void SetLighting(const char* name, T value) {
    auto* source = LightingSource<T>(name);
    ASSERT_NE(source, nullptr) << name;
    source->setValue(value, nullptr);
}
// Reads a source's value. ASSERT macros cannot be used in a function that returns a value, so a
// missing source is noted with EXPECT and T{} is returned; a 0 or false after such a failure says
// nothing about the lighting.
template <class T> T LightingValue(const char* name) {
    auto* source = LightingSource<T>(name);
    EXPECT_NE(source, nullptr) << name;
    return source ? source->getValue() : T{};
}
// Fires a dialog event by the name its responder is registered under. The arguments are null by
// default, which the drag test uses for an event that carries no mouse position.
void FireLighting(const char* name, const DB::IEventArguments* arguments = nullptr) {
    DB::EventClick event;
    ASSERT_TRUE(DB::EventResponderRegistry::instance()->bind(name, &event)) << name;
    event.fireEvent(nullptr, arguments);
}
// Presses a button through the responder the dialog handed to its window, so OK and Cancel take
// the path of a real click instead of a direct call on the dialog.
void PressLighting(DB::IEventResponder* responder) {
    DB::EventClick click;
    click.registerForEvent(responder);
    click.fireEvent(nullptr);
}

// A window without any display: it accepts the semi-modal opening and keeps the two responders it
// is given, so that a test can press OK or Cancel later.
class LightingWindow final : public Framework::IDialog {
public:
    int run() override { return 0; }
    // The window deletes itself here, so it must come from new, and a pointer to it must not be
    // used after its release.
    void release() override { delete this; }
    bool openSemiModal(DB::IEventResponder* okResponder, DB::IEventResponder* cancelResponder) override {
        ok = okResponder;
        cancel = cancelResponder;
        return true;
    }
    // Counts through a pointer into the host, because the window may be gone by the time a test
    // reads the number. The host sets the pointer before it hands the window out.
    void resetControls() override { ++*resets; }
    bool isReady() override { return true; }
    DB::IEventResponder* ok = nullptr;
    DB::IEventResponder* cancel = nullptr;
    int* resets = nullptr;
};

// Supplies the dialog's window in place of the program's host. It knows only the surface lighting
// layout and answers null for another name.
class LightingHost final : public Fx::ISemiModalHost {
public:
    Framework::IDialog* loadDialog(const std::wstring& name) override {
        if (name != Fx::kSurfaceLightingLayout) return nullptr;
        // A new window is made for each load and last moves on to it. A test that opens the dialog
        // again must therefore read host.last afresh and not keep the earlier pointer.
        last = new LightingWindow;
        last->resets = &resets;
        return last;
    }
    LightingWindow* last = nullptr;
    int resets = 0;
};

// Counts the canvas's redraws.
struct RedrawCountingWindows : layerops_test::OpenWindows {
    void inval_back(Picture::canvas*, Picture::cruiser*, Rect*) override { ++redraws; }
    int redraws = 0;
};

// Counts the preview's notices.
struct PreviewNotices : DB::IDataListener {
    void onSourceChanged(const DB::IDataSource*) override { ++count; }
    int count = 0;
};

// Stands for the colour panel with one fixed colour. Its bytes 0x33, 0x66 and 0x99 all differ, so
// red, green and blue put in the wrong order would show.
struct PanelColours : Zantiq::Orvella::Tools::IDropperColors {
    uint32_t ActiveColorValue() override { return active; }
    uint32_t active = 0x00336699u;
};

// Gives the dialog what it reaches for outside itself: a window host, the colour panel, the canvas
// windows, a current edit area and a memory for the saved copy. All of them belong to the fixture,
// so one test's saved copy does not reach the next.
class SurfaceLightingTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Wet::impasto_init();
        Wet::install_wet_media_state();
        // The earlier host and colours are kept so that TearDown can put them back; the ones set
        // here are members of this fixture and end with it.
        beforeHost = Fx::SemiModalHost::set(&host);
        beforeColours = Zantiq::Orvella::Tools::DropperColors::set(&colours);
        Registered<Picture::IDocumentWindows>::set(&counting);
        doc = Shown(24, 32);
        // The edit area is built over the canvas, so the canvas has to be shown first.
        area = new Doc::EditArea(Zantiq::Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
        Doc::EditArea::SetCurrent(area);
    }
    void TearDown() override {
        // A failed ASSERT leaves a test before it closes its dialog. Such a dialog is cancelled
        // first, while the edit area, the windows and the host it was opened with are still in
        // place.
        if (SemiModalDialog* open = SemiModalDialog::current()) open->onCancel();
        // The area stops being the current one before it is deleted, so the current area never
        // points at freed memory.
        Doc::EditArea::SetCurrent(nullptr);
        delete area;
        // The redraw counter is a member of this fixture, so the base fixture's windows are
        // registered again before the base TearDown runs.
        Registered<Picture::IDocumentWindows>::set(&windows);
        Zantiq::Orvella::Tools::DropperColors::set(beforeColours);
        Fx::SemiModalHost::set(beforeHost);
        EffectsTest::TearDown();
    }
    // Opens the dialog from its entry; the open one.
    LightingDialogHost* Open() {
        // Goes in by the program's own entry and takes the dialog from SemiModalDialog::current().
        // The result is null when the opening was refused or another kind of dialog is open, so
        // callers check it before use.
        EXPECT_TRUE(Effects::canvas_surface_lighting(doc));
        auto* open = dynamic_cast<LightingDialogHost*>(SemiModalDialog::current());
        EXPECT_NE(open, nullptr);
        return open;
    }
    // Looks the lighting up on each call. It is null for a canvas that has none yet, as the
    // fixture's new canvas is before the first opening.
    emap_impasto* Lighting() { return Wet::impasto_lighting_of(doc); }
    // The lighting's stored record, every slot.
    std::vector<uint8_t> Record(const emap_impasto& e) {
        // The record starts from zeros, so bytes the packing might leave alone compare equal
        // between two records. The result is a copy of the bytes and stays as it was while the
        // lighting is edited.
        Picture::packed_emap_impasto packed{};
        e.pack_emap_impasto(&packed);
        const auto* bytes = reinterpret_cast<const uint8_t*>(&packed);
        return std::vector<uint8_t>(bytes, bytes + sizeof packed);
    }

    LightingHost host;
    Fx::SurfaceLightingMemory memory;
    // Lends the fixture's memory to the program's slot. Members are destroyed in reverse order, so
    // this must stay below memory: the loan then ends before the object it points to.
    orvella_test::ScopedLoan<OwnedPart<Fx::SurfaceLightingMemory>> memorySlot{
        Fx::DialogMemoryOfProgram().surfaceLighting, &memory};
    PanelColours colours;
    RedrawCountingWindows counting;
    Fx::ISemiModalHost* beforeHost = nullptr;
    Zantiq::Orvella::Tools::IDropperColors* beforeColours = nullptr;
    Picture::canvas* doc = nullptr;
    Doc::EditArea* area = nullptr;
};

TEST_F(SurfaceLightingTest, OpeningMakesTheLightingAndStartsTheSourcesFromItWithExposureAt141) {
    // The canvas begins without a lighting, which shows that the one found below was made by the
    // opening.
    ASSERT_EQ(Lighting(), nullptr);
    LightingDialogHost* open = Open();
    ASSERT_NE(open, nullptr);
    emap_impasto* e = Lighting();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(doc->depth_db.valid());
    // The preview is attached to the lighting while the dialog is open; other tests check that it
    // is detached once the dialog closes.
    EXPECT_EQ(e->preview_delegate != nullptr, true);
    open->onCancel();

    // A lighting of the user's own.
    e->amount = 150;
    // Stored values are whole numbers in two scales: amount in hundredths, so 150 is 1.5 on its
    // slider, and picture, shine and reflection in 1/4096, so 2048 is 0.5 and 512 is 0.125.
    e->picture = 2048;
    e->shine = 1000;
    e->reflection = 512;
    e->exposure = 0.8f;
    e->illuminants[0].brightness = 1.25f;
    e->illuminants[0].concentration = 17;
    ASSERT_TRUE(e->set_curr_illuminant_color(0x00FF8000u));
    // The first opening has already filled the memory. Clearing the flag makes the next one save
    // the user's values set above in place of that earlier copy.
    memory.initialized = false;
    doc->impasto_enabled = true;
    open = Open();
    ASSERT_NE(open, nullptr);
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-amount"), 1.5f);
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-picture"), 0.5f);
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-shine"), 1000.0f / 4096.0f);
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-reflection"), 0.125f);
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-brightness"), 1.25f);
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-concentration"), 17.0f);
    // This source holds the number of lights, not the index of the selected one.
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-light"), 1.0f);
    EXPECT_EQ(LightingValue<unsigned>("surface-lighting-selected-color"), 0x00FF8000u);
    EXPECT_TRUE(LightingValue<bool>("surface-lighting-enable-impasto"));
    EXPECT_FALSE(LightingValue<bool>("surface-lighting-simple-direction-control"));
    EXPECT_TRUE(LightingValue<bool>("surface-lighting-enabled-light-slider"));
    // The exposure slider starts at 1.41; the lighting keeps 0.8 until it moves.
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-exposure"), 1.41f);
    // The source and the lighting differ on purpose here: showing 1.41 must not write it into the
    // lighting. Only the edit on the next line does that.
    EXPECT_FLOAT_EQ(e->exposure, 0.8f);
    SetLighting("surface-lighting-exposure", 1.2f);
    EXPECT_FLOAT_EQ(e->exposure, 1.2f);

    // The preview: 200 x 200 opaque words in the window's byte order, drawn.
    auto* preview = LightingSource<Zantiq::Orvella::Platform::ImageBuffer*>("surface-lighting-preview");
    ASSERT_NE(preview, nullptr);
    const Zantiq::Orvella::Platform::ImageBuffer* image = preview->getValue();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 200u);
    ASSERT_EQ(image->height, 200u);
    bool opaque = true, drawn = false;
    // One pass gathers both answers: opaque stays true only if the top byte is 255 in each of the
    // 40000 words, while drawn needs just one word that is not opaque white.
    for (size_t i = 0; i < 200u * 200u; ++i) {
        opaque = opaque && (image->pixels[i] >> 24) == 255u;
        drawn = drawn || image->pixels[i] != 0xFFFFFFFFu;
    }
    EXPECT_TRUE(opaque);
    EXPECT_TRUE(drawn);
    const auto rect = LightingValue<Zantiq::Orvella::Platform::Rect>("surface-lighting-preview-rect");
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, 200);
    EXPECT_EQ(rect.height, 200);
}

// The preview's words become red, green, blue, alpha bytes: red and blue
// exchanged, alpha 255.
TEST_F(SurfaceLightingTest, ThePreviewSwapsRedAndBlueAndTellsItsListeners) {
    LightingDialogHost* open = Open();
    ASSERT_NE(open, nullptr);
    emap_impasto* e = Lighting();
    auto* preview = LightingSource<Zantiq::Orvella::Platform::ImageBuffer*>("surface-lighting-preview");
    PreviewNotices notices;
    // Registered after the opening, so drawing done while the dialog opened is not counted and the
    // count below can be exact.
    preview->registerForChangeNotifications(&notices, false);
    ASSERT_NE(e->preview_delegate, nullptr);
    Zantiq::Orvella::Platform::ImageBuffer& image = e->preview_delegate->getPreviewImageBufer();
    // The words are written straight into the preview's buffer and converted in place by the
    // notice. In 0x00123456 the bytes 0x12 and 0x56 trade places, 0x34 stays and the top byte
    // becomes 0xFF, which gives 0xFF563412.
    image.pixels[0] = 0x00123456u;
    image.pixels[1] = 0x00FF0000u;
    e->preview_delegate->notifyPreviewDraw(*e);
    EXPECT_EQ(image.pixels[0], 0xFF563412u);
    EXPECT_EQ(image.pixels[1], 0xFF0000FFu);
    EXPECT_EQ(notices.count, 1);
    // The listener is a local object, so it has to be unregistered before the test ends and the
    // dialog is closed by TearDown.
    preview->unregisterForChangeNotifications(&notices);
}

// Runs four sliders twice, with impasto hidden and then shown. The value must reach the lighting
// both times, but the canvas is redrawn only in the second pass.
TEST_F(SurfaceLightingTest, SurfaceValuesAreStoredTruncatedAndRedrawOnlyWhileImpastoShows) {
    LightingDialogHost* open = Open();
    ASSERT_NE(open, nullptr);
    emap_impasto* e = Lighting();
    auto* preview = LightingSource<Zantiq::Orvella::Platform::ImageBuffer*>("surface-lighting-preview");
    PreviewNotices notices;
    preview->registerForChangeNotifications(&notices, false);
    struct Case {
        const char* name;
        float value;
        // A pointer to the lighting's member lets one loop check four different fields; stored is
        // the number expected in the hidden pass.
        int16_t Picture::CEmap::*field;
        int16_t stored;
    };
    const Case cases[] = {
        {"surface-lighting-amount", 1.57f, &Picture::CEmap::amount, 157},
        {"surface-lighting-picture", 0.4f, &Picture::CEmap::picture, 1638},
        {"surface-lighting-shine", 0.75f, &Picture::CEmap::shine, 3072},
        {"surface-lighting-reflection", 0.33f, &Picture::CEmap::reflection, 1351},
    };
    // Hidden comes first because the table's numbers belong to the unhalved values.
    for (bool shown : {false, true}) {
        doc->impasto_enabled = shown;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (shown ? " shown" : " hidden"));
            // The shown pass uses half the value, so the field really has to change again: amount
            // goes from 157 to 78, since 0.785 x 100 is 78.5 and the fraction is dropped.
            const float value = shown ? c.value / 2.0f : c.value;
            // Fractions are cut off, not rounded: 0.33 x 4096 is 1351.68 and is stored as 1351.
            // Amount alone uses the factor 100.
            const auto stored = int16_t(std::trunc(value * (c.field == &Picture::CEmap::amount ? 100.0f : 4096.0f)));
            // Holds the formula above against numbers written by hand, so that a slip in the
            // formula cannot agree with the same slip in the dialog.
            if (!shown) EXPECT_EQ(stored, c.stored);
            // Cleared for each slider, after the display flag was set, so that exactly one redraw
            // can be asked of one edit.
            counting.redraws = 0;
            notices.count = 0;
            SetLighting(c.name, value);
            EXPECT_EQ(e->*c.field, stored);
            // Shown: the canvas is redrawn; never the preview.
            EXPECT_EQ(counting.redraws, shown ? 1 : 0);
            EXPECT_EQ(notices.count, 0);
        }
    }
    preview->unregisterForChangeNotifications(&notices);
}

// Makes one edit after another and asks three things of each: the lighting took it, the ink
// layer's image was rebuilt, and the canvas was redrawn at least once.
TEST_F(SurfaceLightingTest, LightEditsReachTheLightingTheCanvasAndTheLiquidInkLayers) {
    liquid_ink_layer* ink = liquid_ink_layer::Create(doc, true);
    ASSERT_NE(ink, nullptr);
    LightingDialogHost* open = Open();
    ASSERT_NE(open, nullptr);
    emap_impasto* e = Lighting();
    // The ink layer's image is rebuilt from its fields after each change:
    // stray words written into it go.
    const auto Spoil = [&] {
        // A known word is put at the image's first pixel. If an edit does not rebuild the layer,
        // the word is still there and Redrawn answers false.
        const uint32_t stray = 0x12345678u;
        EXPECT_TRUE(tile_store::put_row(ink->image(), 0, 0, 1, &stray));
    };
    const auto Redrawn = [&] {
        uint32_t word = 0;
        EXPECT_TRUE(tile_store::get_row(ink->image(), 0, 0, 1, &word));
        return word != 0x12345678u;
    };
    struct Edit {
        const char* what;
        std::function<void()> run;
        std::function<bool()> took;
    };
    // The order counts. The edit to three lights comes before the colour, so the colour goes to
    // the light selected then, and simple directions come last because they leave one light and
    // disable the light slider. The concentration is cut to a whole number, 40.7 to 40.
    const std::vector<Edit> edits = {
        {"brightness", [] { SetLighting("surface-lighting-brightness", 1.5f); },
         [&] { return e->illuminants[e->curr_illuminant].brightness == 1.5f; }},
        {"concentration", [] { SetLighting("surface-lighting-concentration", 40.7f); },
         [&] { return e->illuminants[e->curr_illuminant].concentration == 40; }},
        {"exposure", [] { SetLighting("surface-lighting-exposure", 0.9f); }, [&] { return e->exposure == 0.9f; }},
        {"lights", [] { SetLighting("surface-lighting-light", 3.0f); }, [&] { return e->num_illuminants == 3; }},
        {"colour", [] { SetLighting("surface-lighting-selected-color", 0x00804020u); },
         [&] {
             // Channels are stored as fractions of 255. The division is done in double and then
             // narrowed to float, so the comparison can be exact: 0x80 is 128 / 255.
             const float* c = e->illuminants[e->curr_illuminant].color;
             return c[0] == float(128.0 / 255.0) && c[1] == float(64.0 / 255.0) && c[2] == float(32.0 / 255.0);
         }},
        {"simple directions", [] { SetLighting("surface-lighting-simple-direction-control", true); },
         [&] { return e->simple_direction_mode && !LightingValue<bool>("surface-lighting-enabled-light-slider"); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        Spoil();
        counting.redraws = 0;
        edit.run();
        EXPECT_TRUE(edit.took());
        EXPECT_TRUE(Redrawn());
        // Only a lower bound is asked: how often one edit redraws the canvas is left open, unlike
        // for the surface sliders.
        EXPECT_GT(counting.redraws, 0);
    }
    // The lighting's news came back to the sources: the selected light of
    // the new count is the last, and simple directions left one light.
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-light"), float(e->num_illuminants));
    EXPECT_EQ(LightingValue<unsigned>("surface-lighting-selected-color"), e->get_curr_illuminant_color());

    // The display switch.
    counting.redraws = 0;
    // The switch is fired after the simple-direction edit and with its own cleared counter, so the
    // redraw seen here belongs to the switch.
    SetLighting("surface-lighting-enable-impasto", true);
    EXPECT_TRUE(doc->impasto_enabled);
    EXPECT_GT(counting.redraws, 0);

    // The colour panel's colour goes to the selected light.
    open->onColorSelectChanged();
    EXPECT_EQ(LightingValue<unsigned>("surface-lighting-selected-color"), colours.active);
    const float* c = e->illuminants[e->curr_illuminant].color;
    // The panel's 0x00336699 splits into 51, 102 and 153, so the light's red becomes 51 / 255, or
    // 0.2.
    EXPECT_EQ(c[0], float(0x33 / 255.0));
    EXPECT_EQ(c[1], float(0x66 / 255.0));
    EXPECT_EQ(c[2], float(0x99 / 255.0));
}

// Follows one preview through its mouse events and the delete key. The steps build on one another:
// the press that adds a light supplies the second one that the key later removes.
TEST_F(SurfaceLightingTest, PreviewClicksAddAndSelectLightsAndDragsMoveTheSelectedOne) {
    LightingDialogHost* open = Open();
    ASSERT_NE(open, nullptr);
    emap_impasto* e = Lighting();
    const Zantiq::Orvella::Framework::MouseEventArguments empty(60, 150);
    // No light is drawn at (60, 150), so the press adds one. It becomes index 1, is selected, and
    // the light source follows to 2.
    FireLighting("surface-lighting-preview-onMouseDown", &empty);
    ASSERT_EQ(e->num_illuminants, 2);
    EXPECT_EQ(e->curr_illuminant, 1);
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-light"), 2.0f);
    // A press on the first light selects it; a drag moves it (x is h, y is v).
    const Point first = e->illum_preview[0].position;
    const Zantiq::Orvella::Framework::MouseEventArguments onFirst(first.h, first.v);
    FireLighting("surface-lighting-preview-onMouseDown", &onFirst);
    EXPECT_EQ(e->curr_illuminant, 0);
    float before[3];
    // The direction is kept from before the drag, to show that the light itself turned and not
    // only its mark in the preview.
    std::copy(std::begin(e->illuminants[0].direction), std::end(e->illuminants[0].direction), before);
    const Zantiq::Orvella::Framework::MouseEventArguments to(140, 70);
    FireLighting("surface-lighting-preview-onDrag", &to);
    // The place is drawn back from the direction: within a pixel.
    EXPECT_NEAR(e->illum_preview[0].position.h, 140, 1);
    EXPECT_NEAR(e->illum_preview[0].position.v, 70, 1);
    EXPECT_NE(e->illuminants[0].direction[0], before[0]);
    FireLighting("surface-lighting-preview-onMouseUp", &to);
    // Events without mouse arguments do nothing.
    const Point moved = e->illum_preview[0].position;
    // No position comes with this event; the handler has to leave the light where it is instead of
    // reading null arguments.
    FireLighting("surface-lighting-preview-onDrag");
    EXPECT_EQ(e->illum_preview[0].position.h, moved.h);
    EXPECT_EQ(e->illum_preview[0].position.v, moved.v);

    // Key 117 removes the selected light, but never the only one.
    open->onSemiModalKeyDownOnDialog(12);
    // Another key, 12, leaves both lights in place, so the removal below is due to key 117.
    EXPECT_EQ(e->num_illuminants, 2);
    open->onSemiModalKeyDownOnDialog(117);
    EXPECT_EQ(e->num_illuminants, 1);
    open->onSemiModalKeyDownOnDialog(117);
    EXPECT_EQ(e->num_illuminants, 1);
    // A refused count changes nothing.
    SetLighting("surface-lighting-light", 25.0f);
    EXPECT_EQ(e->num_illuminants, 1);
}

// With simple directions on, a drag counts only when the pointer is exactly on one of the eight
// snap positions; one pixel beside it the light must not move.
TEST_F(SurfaceLightingTest, SimpleDirectionDragsMoveTheLightOnlyOntoSnapPositions) {
    LightingDialogHost* open = Open();
    ASSERT_NE(open, nullptr);
    emap_impasto* e = Lighting();
    SetLighting("surface-lighting-simple-direction-control", true);
    ASSERT_TRUE(e->simple_direction_mode);
    ASSERT_EQ(e->snap_locations.size(), 8u);
    const Point place = e->illum_preview[e->curr_illuminant].position;
    const Point snap = e->snap_locations[3].position;
    // One pixel to the right of the snap position: near, but not on it.
    const Zantiq::Orvella::Framework::MouseEventArguments near(snap.h + 1, snap.v);
    FireLighting("surface-lighting-preview-onDrag", &near);
    EXPECT_EQ(e->illum_preview[e->curr_illuminant].position.h, place.h);
    EXPECT_EQ(e->illum_preview[e->curr_illuminant].position.v, place.v);
    const Zantiq::Orvella::Framework::MouseEventArguments exact(snap.h, snap.v);
    FireLighting("surface-lighting-preview-onDrag", &exact);
    EXPECT_NEAR(e->illum_preview[e->curr_illuminant].position.h, snap.h, 1);
    EXPECT_NEAR(e->illum_preview[e->curr_illuminant].position.v, snap.v, 1);
    // Makes sure that the chosen snap position is more than a pixel from the starting place.
    // Otherwise the two checks above would pass for a light that never moved.
    EXPECT_TRUE(std::abs(snap.h - place.h) > 1 || std::abs(snap.v - place.v) > 1);
    // Turned off again: the light slider is enabled.
    SetLighting("surface-lighting-simple-direction-control", false);
    EXPECT_FALSE(e->simple_direction_mode);
    EXPECT_TRUE(LightingValue<bool>("surface-lighting-enabled-light-slider"));
}

// OK records impasto_lighting, and impasto_toggle with the new state only
// when the display switch changed; the recorded text plays back.
TEST_F(SurfaceLightingTest, OkRecordsTheLightingAndTheDisplaySwitchOnlyWhenItChanged) {
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "switched" : "not switched");
        // The first round may leave its own state behind, so each begins with the display off;
        // only then does setting the switch to true count as a change.
        doc->impasto_enabled = false;
        LightingDialogHost* open = Open();
        ASSERT_NE(open, nullptr);
        SetLighting("surface-lighting-picture", 0.4f);
        SetLighting("surface-lighting-amount", 1.5f);
        if (flip) SetLighting("surface-lighting-enable-impasto", true);
        // The channel is opened after the edits, so its text holds what OK recorded.
        orvella_test::RecordingChannel recording;
        PressLighting(host.last->ok);
        EXPECT_EQ(SemiModalDialog::current(), nullptr);
        const std::string text = recording.text();
        // The amount is recorded in hundredths, so the slider's 1.5 reads 150, as the picture's
        // 0.4 reads 1638.
        const size_t lighting = text.find("impasto_lighting amount 150 picture ");
        ASSERT_NE(lighting, std::string::npos) << text;
        // The picture, in 1/4096 units, under its own word, as Apply Surface
        // Texture's line has it; the shine kept at its opening value.
        EXPECT_NE(text.find(" picture 1638 shine "), std::string::npos) << text;
        const size_t toggle = text.find("impasto_toggle visible 1");
        if (flip) {
            ASSERT_NE(toggle, std::string::npos) << text;
            // The lighting's line has to come before the switch's, so that a playback sets the
            // light before it shows the impasto.
            EXPECT_GT(toggle, lighting);
        } else {
            EXPECT_EQ(text.find("impasto_toggle"), std::string::npos) << text;
        }
        EXPECT_EQ(Lighting()->preview_delegate, nullptr);
        // The text reads back into the same token.
        bool ok = false;
        (void)orvella_test::session_from_text(text, &ok);
        EXPECT_TRUE(ok) << text;
    }
}

TEST_F(SurfaceLightingTest, CancelGoesBackToTheCopySavedAtTheFirstOpeningAndRecordsNothing) {
    // The lighting is made before the first opening, so the copy saved then holds the values below
    // and not those of a newly made lighting.
    ASSERT_TRUE(Wet::create_impasto(doc));
    emap_impasto* e = Lighting();
    e->amount = 130;
    e->shine = 2000;
    e->exposure = 1.1f;
    // The fields were changed by hand, so the map is computed again before the record that later
    // states are compared with is taken.
    ASSERT_TRUE(e->compute_map());
    doc->impasto_enabled = true;
    const std::vector<uint8_t> atFirstOpening = Record(*e);

    LightingDialogHost* open = Open();
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(memory.initialized);
    SetLighting("surface-lighting-amount", 0.5f);
    // Changes the number of lights as well as single values, so going back has to restore the
    // whole set of lights.
    SetLighting("surface-lighting-light", 4.0f);
    SetLighting("surface-lighting-brightness", 0.3f);
    SetLighting("surface-lighting-selected-color", 0x00102030u);
    {
        // The inner block limits the recording to the Cancel itself.
        orvella_test::RecordingChannel recording;
        PressLighting(host.last->cancel);
        EXPECT_EQ(recording.text(), "");
    }
    EXPECT_EQ(SemiModalDialog::current(), nullptr);
    EXPECT_EQ(host.resets, 1);
    EXPECT_EQ(Record(*e), atFirstOpening);
    // The display was on at the opening and is off after Cancel. The switch is not part of the
    // record compared above, so it is checked separately.
    EXPECT_FALSE(doc->impasto_enabled);
    EXPECT_EQ(e->preview_delegate, nullptr);
    // Neither the lighting nor the saved copy may keep a pointer to the preview of a dialog that
    // has closed; the copy is written back on later resets.
    EXPECT_EQ(memory.saved.preview_delegate, nullptr);

    // OK keeps edits; the second opening does not refresh the saved copy, so
    // Reset goes back to the first one.
    open = Open();
    ASSERT_NE(open, nullptr);
    SetLighting("surface-lighting-amount", 0.7f);
    PressLighting(host.last->ok);
    // OK keeps 0.7 as 70, so the lighting now differs from the saved copy. Without that difference
    // the Reset below could not tell the first opening from a later one.
    EXPECT_EQ(e->amount, 70);
    open = Open();
    ASSERT_NE(open, nullptr);
    SetLighting("surface-lighting-shine", 0.9f);
    FireLighting("surface-lighting-onReset");
    // Reset drops both the shine edit of this opening and the amount of 70 that an earlier OK had
    // accepted.
    EXPECT_EQ(Record(*e), atFirstOpening);
    // The four sliders show the reset values, whatever the lighting holds.
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-amount"), 1.0f);
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-picture"), 1.0f);
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-shine"), 0.4f);
    EXPECT_FLOAT_EQ(LightingValue<float>("surface-lighting-reflection"), 0.0f);
    EXPECT_EQ(SemiModalDialog::current(), open); // Reset leaves the dialog open
    open->onCancel();
}

// A start-up forgets the copy saved by the run before: the next opening saves
// the lighting it finds.
TEST_F(SurfaceLightingTest, AStartUpForgetsTheSavedCopyAndTheNextOpeningSavesAgain) {
    ASSERT_TRUE(Wet::create_impasto(doc));
    emap_impasto* e = Lighting();
    e->amount = 40;
    // The saved copy gets 90 and the lighting keeps 40, so the values below show which of the two
    // was used.
    memory.saved = *e;
    memory.saved.amount = 90;
    memory.initialized = true;
    Fx::install_surface_lighting();
    EXPECT_FALSE(memory.initialized);
    LightingDialogHost* open = Open();
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(memory.initialized);
    // 40 comes from the lighting. A copy that had been kept would still hold 90, and the Cancel
    // below would write that into the lighting.
    EXPECT_EQ(memory.saved.amount, 40);
    open->onCancel();
    EXPECT_EQ(e->amount, 40);
}

// Another semi-modal window is open: the dialog never shows and the lighting
// and its display stay as the user had them.
TEST_F(SurfaceLightingTest, ARefusedOpeningChangesNothing) {
    ASSERT_TRUE(Wet::create_impasto(doc));
    emap_impasto* e = Lighting();
    // The copy is saved before the changes below, so an opening that failed and then went back to
    // it would lose 180 and 0.6 and show up in the record.
    memory.saved = *e;
    memory.initialized = true;
    e->amount = 180;
    e->illuminants[0].brightness = 0.6f;
    ASSERT_TRUE(e->compute_map());
    doc->impasto_enabled = true;
    const std::vector<uint8_t> before = Record(*e);

    // Uses the same layout name because that is the only one the test's host can load a window
    // for.
    struct Other : SemiModalDialog {
        Other() : SemiModalDialog(Fx::kSurfaceLightingLayout, false) {}
    };
    auto* other = new Other;
    ASSERT_TRUE(other->open());
    EXPECT_FALSE(Effects::canvas_surface_lighting(doc));
    EXPECT_EQ(SemiModalDialog::current(), other);
    EXPECT_EQ(Record(*e), before);
    EXPECT_TRUE(doc->impasto_enabled);
    // The refused dialog must not leave its preview attached to the lighting.
    EXPECT_EQ(e->preview_delegate, nullptr);
    other->onCancel();
}

} // namespace
} // namespace effects_test
