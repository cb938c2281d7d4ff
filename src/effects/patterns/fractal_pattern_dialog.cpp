// The Make Fractal Pattern dialog: its sources, the preview every change
// refreshes, and the new document its OK (or a played line) makes.
#include "effects/patterns/fractal_pattern_dialog.h"

#include "commands/command_table.h"
#include "commands/menu_refresh.h"
#include "document/documents.h"
#include "effects/effects.h"
#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/picture.h"
#include "picture/picture_create.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "utility/random.h"
#include "utility/tile_memory.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Zantiq::Orvella::Effects {

bool proc_make_fractal_texture(short request, session_channel* channel, token_header* header,
                               char** text, bool alternate);
void rec_make_fractal_texture(const FractalTextureLine& line);

namespace {

constexpr int kFractalBusyCursor = 4, kFractalPlainCursor = -1;
constexpr short kFractalNameList = 1, kFractalNameIndex = 6;
// 128 * 128 * 4 = 65,536 bytes, added to the room of each row before memory is asked about.
constexpr unsigned long long kFractalPreviewBytes = 128ull * 128ull * 4ull;
// Two pi as a float: the angle slider covers one full turn in radians.
constexpr float kFractalLargestAngle = 6.2831855f;

// The room each size button needs besides the preview: buttons 3, 4 and 5
// from the most room down to only 3; below the last nothing is shown.
struct FractalRoom {
    // Four bytes for each pixel of the largest size the row allows: 0x1000000 is 2048 * 2048 * 4,
    // and 0x40000 in the last row is 256 * 256 * 4.
    unsigned long long bytes;
    bool third, fourth, fifth;
};
// The order matters: sizeButtonsByMemory stops at the first row that fits, so a smaller row placed
// earlier would hide the larger ones.
constexpr FractalRoom kFractalRooms[] = {
    {0x1000000ull, true, true, true},
    {0x400000ull, true, true, false},
    {0x100000ull, true, false, false},
    {0x40000ull, false, false, false},
};

// takeSlider passes the field's present value as otherwise, so a source of another kind looks like
// a slider that did not move.
float FractalFieldOf(const DataBinding::IDataSource* source, float otherwise) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
    return typed != nullptr ? typed->getValue() : otherwise;
}

// The 16.16 form of an angle in radians as the line keeps it.
int32_t FractalFixedAngle(double radians) {
    // Adding 0.5 before truncation rounds to the nearest step for the angles used here, which are
    // never negative. A quarter turn, 1.5707963, gives 102943.7, then 102944.2, and is kept as
    // 102944.
    return int32_t(std::trunc(radians * 65536.0 + 0.5));
}

void FractalMenuCommand(const CMDParams&) {
    do_fractal(0);
}

} // namespace

// Each choice doubles the edge: "1" is 128, "3" is 128 << 2 = 512 and "5" is 2048. Any other text
// gives 0, which onSizeRadioChange takes as a choice to ignore.
int fractal_edge_of_choice(const std::wstring& choice) {
    static const wchar_t* const kChoices[] = {L"1", L"2", L"3", L"4", L"5"};
    for (int i = 0; i < 5; ++i)
        if (choice == kChoices[i]) return 128 << i;
    return 0;
}

// The largest choice whose edge is not above the given one, so edges between two sizes go down:
// 512 and 700 both give "3". Anything under 256 gives "1", and anything over 2048 gives "5".
std::wstring fractal_choice_of_edge(int edge) {
    int choice = 1;
    while (choice < 5 && (128 << choice) <= edge)
        ++choice;
    return std::to_wstring(choice);
}

FractalPatternDialog::FractalPatternDialog()
    : mPreview("fractal-preview", &mPreviewImage, false),
      mSize("Dlg-Fractal-Pattern-Radio", L"1", true),
      mPower("Dlg-Fractal-Pattern-Power-Slider", -1.5f, true),
      mFeatureSize("Dlg-Fractal-Pattern-FeatureSize-Slider", 1.0f, true),
      mSoftness("Dlg-Fractal-Pattern-Softness-Slider", 0.0f, true),
      mAngle("Dlg-Fractal-Pattern-Angle-Slider", 0.0f, true),
      mThinness("Dlg-Fractal-Pattern-Thinness-Slider", 1.0f, true),
      mKind("Dlg-Fractal-Pattern-Combobox", 0, false),
      mEnable3("Dlg-Fractal-Pattern-Radio-Enable3", false, false),
      mEnable4("Dlg-Fractal-Pattern-Radio-Enable4", false, false),
      mEnable5("Dlg-Fractal-Pattern-Radio-Enable5", false, false) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Stored values come back as they were left, held to the ranges.
    onSizeRadioChange(&mSize);
    // The listeners are not bound until execute, so the values are pulled in by hand here. Only
    // mSettings is held to the range; the source keeps its own value. No preview is drawn, because
    // mPreviewPixels is still empty and refreshPreview returns at once.
    takeSlider(&mPower, mSettings.power, -3.0f, 1.0f);
    takeSlider(&mFeatureSize, mSettings.featureSize, 0.0f, 1.0f);
    takeSlider(&mSoftness, mSettings.softness, 0.0f, 1.0f);
    takeSlider(&mAngle, mSettings.angle, 0.0f, kFractalLargestAngle);
    takeSlider(&mThinness, mSettings.thinness, 0.0f, 1.0f);
    onChannelComboboxChange(&mKind);
}

// The handlers are cut off first, then mPreview lets go of mPreviewImage, which is a member of
// this dialog and goes away with it.
FractalPatternDialog::~FractalPatternDialog() {
    mSize.unregisterForChangeNotifications(&mSizeBinding);
    mPower.unregisterForChangeNotifications(&mPowerBinding);
    mFeatureSize.unregisterForChangeNotifications(&mFeatureBinding);
    mSoftness.unregisterForChangeNotifications(&mSoftnessBinding);
    mAngle.unregisterForChangeNotifications(&mAngleBinding);
    mThinness.unregisterForChangeNotifications(&mThinnessBinding);
    mKind.unregisterForChangeNotifications(&mKindBinding);
    mPreview.setValue(nullptr, nullptr);
}

void FractalPatternDialog::takeSlider(const DataBinding::IDataSource* source, float& field,
                                      float least, float most) {
    const float v = FractalFieldOf(source, field);
    // A NaN compares false with both bounds, so clamp would not hold it and it would reach the
    // settings. Infinities are dropped here too rather than moved to an end of the range.
    if (!std::isfinite(v)) return;
    const float held = std::clamp(v, least, most);
    // A value held to the same end again changes nothing, so it costs no new synthesis. With power
    // at -3, a source reporting -5 is held to -3 and stops here.
    if (held == field) return;
    field = held;
    refreshPreview();
}

void FractalPatternDialog::onSizeRadioChange(const DataBinding::IDataSource*) {
    const std::wstring choice = mSize.getValue();
    // Unknown text leaves the last good choice in mSizeChoice, which is what execute reads after
    // OK.
    if (choice == mSizeChoice || fractal_edge_of_choice(choice) == 0) return;
    mSizeChoice = choice;
    refreshPreview();
}

void FractalPatternDialog::onPowerSliderChange(const DataBinding::IDataSource* source) {
    takeSlider(source, mSettings.power, -3.0f, 1.0f);
}
void FractalPatternDialog::onFeatureSizeSliderChange(const DataBinding::IDataSource* source) {
    takeSlider(source, mSettings.featureSize, 0.0f, 1.0f);
}
void FractalPatternDialog::onSoftnessSliderChange(const DataBinding::IDataSource* source) {
    takeSlider(source, mSettings.softness, 0.0f, 1.0f);
}
void FractalPatternDialog::onAngleSliderChange(const DataBinding::IDataSource* source) {
    takeSlider(source, mSettings.angle, 0.0f, kFractalLargestAngle);
}
void FractalPatternDialog::onThinnessSliderChange(const DataBinding::IDataSource* source) {
    takeSlider(source, mSettings.thinness, 0.0f, 1.0f);
}

void FractalPatternDialog::onChannelComboboxChange(const DataBinding::IDataSource*) {
    const short index = mKind.getValue();
    // The combobox counts from 0 and the settings from 1, so indexes 0 to 2 become kinds 1 to 3.
    // Others are ignored, and so is the kind already set.
    if (index < 0 || index > 2 || short(index + 1) == mSettings.kind) return;
    mSettings.kind = short(index + 1);
    refreshPreview();
}

void FractalPatternDialog::onDataChanged() {
    refreshPreview();
}

void FractalPatternDialog::refreshPreview() {
    // mShown is true only while execute has the dialog up, and the size check makes sure the
    // buffer can take the full preview that make writes into it.
    if (!mShown || mPreviewPixels.size() != size_t(kPreviewEdge) * kPreviewEdge) return;
    Registered<Picture::IDocumentWindows>::get().set_cursor(kFractalBusyCursor);
    // The preview draws from a copy of the random stream: every refresh shows
    // the phases the pattern of this edge will get, and the stream is left
    // for the pattern itself.
    const int streamState = ::Zantiq::Orvella::Utility::seed;
    // The seed and this flag together are the state of the shared random stream. Both are put back
    // below whether make succeeds or fails, so a new early return between the two steps would
    // disturb the stream.
    const bool streamGoing = ::Zantiq::Orvella::Utility::random_going;
    if (!mSynthesis.make(mSettings, kPreviewEdge, nullptr, true, mPreviewPixels.data()))
        std::fill(mPreviewPixels.begin(), mPreviewPixels.end(), 0xFF000000u);
    ::Zantiq::Orvella::Utility::seed = streamState;
    ::Zantiq::Orvella::Utility::random_going = streamGoing;
    mPreviewImage.fromRawPixels(kPreviewEdge, kPreviewEdge, mPreviewPixels.data(), 0xFF000000u);
    Registered<Picture::IDocumentWindows>::get().set_cursor(kFractalPlainCursor);
    // mPreview still points at the same mPreviewImage and only the pixels behind it changed, so
    // the change has to be announced by hand.
    mPreview.notify(nullptr);
}

// Takes the first row for which the preview and the row's room fit together; the first row asks
// for 65,536 + 16,777,216 = 16,842,752 bytes. If no row fits, any stays false and execute gives up
// before showing the dialog.
void FractalPatternDialog::sizeButtonsByMemory(bool& any) {
    any = false;
    for (const FractalRoom& room : kFractalRooms) {
        if (!Utility::TileMemoryPrep(kFractalPreviewBytes + room.bytes)) continue;
        mEnable3.setValue(room.third, nullptr);
        mEnable4.setValue(room.fourth, nullptr);
        mEnable5.setValue(room.fifth, nullptr);
        any = true;
        return;
    }
}

// False means that memory ran out before the dialog could be shown, and do_fractal answers it with
// the alert. Every later ending returns true, even a failed makeDocument, so that the caller does
// not add a second alert.
bool FractalPatternDialog::execute() {
    ORVELLA_ASSERT_MAIN_THREAD();
    mSizeBinding.bind(&mSize, this, &FractalPatternDialog::onSizeRadioChange, false);
    mPowerBinding.bind(&mPower, this, &FractalPatternDialog::onPowerSliderChange, false);
    mFeatureBinding.bind(&mFeatureSize, this, &FractalPatternDialog::onFeatureSizeSliderChange,
                         false);
    mSoftnessBinding.bind(&mSoftness, this, &FractalPatternDialog::onSoftnessSliderChange, false);
    mAngleBinding.bind(&mAngle, this, &FractalPatternDialog::onAngleSliderChange, false);
    mThinnessBinding.bind(&mThinness, this, &FractalPatternDialog::onThinnessSliderChange, false);
    mKindBinding.bind(&mKind, this, &FractalPatternDialog::onChannelComboboxChange, false);

    bool any = false;
    sizeButtonsByMemory(any);
    if (!any) return false;
    try {
        mPreviewPixels.assign(size_t(kPreviewEdge) * kPreviewEdge, 0xFF000000u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Framework::IDialog* dialog = SemiModalHost::get().loadDialog(kFractalPatternLayout);
    // A layout that does not load ends quietly: true keeps do_fractal from blaming memory.
    if (dialog == nullptr) return true;
    // This must come before refreshPreview, which does nothing while mShown is false; the dialog
    // would otherwise open on the plain fill.
    mShown = true;
    refreshPreview();
    const int answer = dialog->run();
    dialog->release();
    mShown = false;
    mPreviewPixels = {};
    if (answer != 1) return true;
    // A size button the memory did not allow stays unmade.
    const int edge = fractal_edge_of_choice(mSizeChoice);
    // The choice can come from a stored value as well as a click, so it may name a button that is
    // off this time. Edges 128 and 256 need no flag, since even the last row of kFractalRooms has
    // room for them.
    if ((edge == 512 && !mEnable3.getValue()) || (edge == 1024 && !mEnable4.getValue()) ||
        (edge == 2048 && !mEnable5.getValue())) {
        (void)stop_alert(kOutOfMemoryAlert);
        return true;
    }
    (void)makeDocument(edge);
    return true;
}

bool FractalPatternDialog::makeDocument(int edge) {
    // Cleared first, so that after a failure mMade does not still point at an earlier picture.
    mMade = nullptr;
    // A power of two shares no bit with the number below it: 512 & 511 is 0, while 600 & 599 is
    // 592. The lower bound also turns away the 0 that fractal_edge_of_choice gives for unknown
    // text.
    if (edge < 128 || edge > Imaging::kLargestFractalEdge || (edge & (edge - 1)) != 0) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    // The pattern is made with the angle the line keeps, so that its
    // playback makes the same pixels.
    Imaging::FractalSettings settings = mSettings;
    // For example 0.1 becomes 6554 / 65536, about 0.100006. Only the local copy is rounded;
    // mSettings keeps the slider's own value.
    settings.angle = float(double(FractalFixedAngle(double(settings.angle))) / 65536.0);
    Registered<Picture::IDocumentWindows>::get().set_cursor(kFractalBusyCursor);
    TKvoStringUTF8 base;
    if (!GetIndexString(base, kFractalNameList, kFractalNameIndex)) base.FromUTF8("Untitled");
    // The index moves on even if the picture then fails, so a number may be skipped but is not
    // given out twice here.
    const std::string name =
        std::string(base.GetUTF8()) + "-" + std::to_string(Document::untitled_index++);
    // The document is named as the other new documents are: by its name
    // alone, which its window shows.
    const TKvoStringUTF8 path(name.substr(0, 255).c_str());
    Picture::canvas* c = Picture::make_picture(short(edge), short(edge), path, 0, true, true);
    // The null test must stay first, as make draws into c here instead of a pixel buffer. Unlike
    // in refreshPreview, the random stream is not put back afterwards.
    bool made = c != nullptr && mSynthesis.make(settings, edge, c, false, nullptr);
    if (made) {
        c->paper_color = 0x00FFFFFFu;
        made = Document::make_edit_window(c, nullptr, true);
    }
    Registered<Picture::IDocumentWindows>::get().set_cursor(kFractalPlainCursor);
    // A canvas that got no pattern or no window is still this method's to dispose of. The memory
    // alert is for the case where there was no canvas at all.
    if (!made) {
        if (c != nullptr)
            Picture::dispose_picture(c);
        else
            (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    c->changes = true;
    menu_update();
    mMade = c;
    // Only a pattern that was made is recorded.
    RecMakeFractalTexture(edge);
    return true;
}

FractalTextureLine FractalPatternDialog::line(int edge) const {
    FractalTextureLine l;
    l.edge = int16_t(edge);
    l.power = mSettings.power;
    l.featureSize = mSettings.featureSize;
    l.softness = mSettings.softness;
    // This rounds the same mSettings.angle in the same way as makeDocument, so the line holds
    // exactly the angle the pixels were made with.
    l.angle = FractalFixedAngle(double(mSettings.angle));
    l.thinness = mSettings.thinness;
    return l;
}

void FractalPatternDialog::RecMakeFractalTexture(int edge) const {
    rec_make_fractal_texture(line(edge));
}

// Loads a recorded line through the same handlers the sliders use, so its values are held to the
// same ranges. An edge that is not one of the five sizes goes down to one: 700 becomes "3", which
// is 512.
void FractalPatternDialog::takeLine(const FractalTextureLine& l) {
    mSize.setValue(fractal_choice_of_edge(l.edge), nullptr);
    onSizeRadioChange(&mSize);
    // The handler is called by hand because the listeners are bound only in execute. Were they
    // bound already, the second call would find the value unchanged and do nothing.
    const auto take =
        [this](DataBinding::DataSource<float>& source, double value,
               void (FractalPatternDialog::*handler)(const DataBinding::IDataSource*)) {
            source.setValue(float(value), nullptr);
            (this->*handler)(&source);
        };
    take(mPower, l.power, &FractalPatternDialog::onPowerSliderChange);
    take(mFeatureSize, l.featureSize, &FractalPatternDialog::onFeatureSizeSliderChange);
    take(mSoftness, l.softness, &FractalPatternDialog::onSoftnessSliderChange);
    // Undoes FractalFixedAngle: 102944 / 65536 is about 1.5708.
    take(mAngle, double(l.angle) / 65536.0, &FractalPatternDialog::onAngleSliderChange);
    take(mThinness, l.thinness, &FractalPatternDialog::onThinnessSliderChange);
    // The line keeps no output kind: a played pattern is a height pattern,
    // as the dialog opens with.
    mKind.setValue(0, nullptr);
    onChannelComboboxChange(&mKind);
}

// The dialog lives on the stack, so its listeners and preview are gone once this returns. The
// argument is not used.
void do_fractal(short) {
    FractalPatternDialog dialog;
    if (!dialog.execute()) (void)stop_alert(kOutOfMemoryAlert);
}

// Gives the menu command and the script handler their functions; the start-up row below names this
// as its step.
void attach_fractal_pattern() {
    attach_command(kFractalPatternCommand, &FractalMenuCommand, &CMDGenericUpdate);
    attach_script_handler("proc_make_fractal_texture", proc_make_fractal_texture);
}
// Its start-up.
extern const EffectStartUpRow kFractalPatternStartUp{
    "fractal-pattern", {"declared-effects"}, &without_services<&attach_fractal_pattern>};

} // namespace Zantiq::Orvella::Effects
