/*
 * Keeps one reference picture and renders it into an image buffer that the interface sees through
 * data sources. Opening a file replaces the picture, then sizes the buffer from the rect source,
 * fits the zoom, centres the view and draws; later changes of the rect repeat only the sizing and
 * drawing. Each render goes through a transform built from scale, viewCenter and the buffer's
 * size, and ends by publishing the buffer's address. The panel, its sources and the drag state are
 * module-wide, created on start and taken down in a fixed order by RefImage_Finalize.
 */
#include "palettes/ref_image_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "commands/command_table.h"
#include "commands/item_name_rows.h"
#include "commands/palette_dispatch.h"
#include "fileio/common_file_dialog.h"
#include "fileio/dialog_locations.h"
#include "fileio/file_types.h"
#include "formats/file_types.h"
#include "utility/file_type_table.h"
#include "palettes/picture_file_canvas.h"
#include "fileio/riff_document.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "resample/resize_image.h"
#include "selection/drop_layers.h"

namespace Zantiq::Orvella::Palettes {

using DataBinding::DataSource;

namespace {

using Zantiq::Orvella::Commands::ItemNames::command_number;
constexpr short kSetToolCommand = command_number("Set ReferenceImage Tool"),
                kClearCommand = command_number("Clear reference image"),
                kOpenCommand = command_number("Open reference image");

// The panel's sources, alive from RefImage_Init (or first use) to
// RefImage_Finalize, so that a later start in the same process registers
// them anew.
struct Sources {
    // Holds a borrowed pointer to the panel's own panelImage, or null; releasePanelImage withdraws
    // it before the memory goes.
    DataSource<Platform::ImageBuffer*> image{"ref-image", nullptr, false};
    DataSource<Platform::Rect> rect{"ref-image-rect", Platform::Rect{}, false};
    DataSource<std::wstring> title{"ref-image-title", L"", false};
    // 204 is the dropper's cursor, matching the tool the panel's constructor selects when none is
    // chosen.
    DataSource<int> cursor{"ref-image-cursor", 204, false};
    // This and imageVisible are kept opposite: OpenFile shows the image and hides the text,
    // RefImage_Clear does the reverse.
    DataSource<bool> textVisible{"ref-image-text-visible", true, false};
    DataSource<bool> imageVisible{"ref-image-image-visible", false, false};
};

std::unique_ptr<Sources>& TheSources() {
    static std::unique_ptr<Sources> sources;
    return sources;
}

// Creates the set on demand, so after RefImage_Finalize any call makes a new one. References taken
// from the old set do not survive that.
Sources& sources() {
    std::unique_ptr<Sources>& s = TheSources();
    if (!s) s = std::make_unique<Sources>();
    return *s;
}

std::unique_ptr<RefImageSettings>& ThePanel() {
    static std::unique_ptr<RefImageSettings> panel;
    return panel;
}

// A missing key and an empty entry both give the fallback.
std::wstring RefTableText(const wchar_t* category, const wchar_t* key, const wchar_t* fallback) {
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(category, key, found);
    return found && !text.empty() ? text : std::wstring(fallback);
}

// Publishes the panel image (or none) and tells the listeners even when the
// pointer stays, since the pixels behind it changed.
void PublishRefImage(Platform::ImageBuffer* image) {
    Sources& s = sources();
    s.image.getValueDirect() = image;
    s.image.notify(nullptr);
}

// The last part of a path, extension included; the whole path without "/".
std::wstring RefFileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return utf8_to_w(slash == std::string::npos ? path : path.substr(slash + 1));
}

} // namespace

void IRefImageShell::tell(const std::wstring& message) { Commands::CommandHost().Report(w_to_utf8(message)); }

DataSource<Platform::ImageBuffer*>& RefImageSource() { return sources().image; }
DataSource<Platform::Rect>& RefImageRectSource() { return sources().rect; }
DataSource<std::wstring>& RefImageTitleSource() { return sources().title; }
DataSource<int>& RefImageCursorSource() { return sources().cursor; }
DataSource<bool>& RefImageTextVisibleSource() { return sources().textVisible; }
DataSource<bool>& RefImageImageVisibleSource() { return sources().imageVisible; }

// This state outlives the panel, so its owner pointer has to be cleared before the panel goes.
RefImageDragState& RefImageDrag() {
    static RefImageDragState state;
    return state;
}

RefImageSettings* RefImagePanel() { return ThePanel().get(); }

// The text is looked up once and kept for the rest of the process, so a later change of the string
// table does not reach it.
const std::wstring& getDefaultTitle() {
    static std::wstring title;
    if (title.empty()) title = RefTableText(L"Panel", L"RefImage", L"Reference Image");
    return title;
}

// ---- the panel

RefImageSettings::RefImageSettings()
    : mouseDownHandler("onRefImageMouseDown", this, &RefImageSettings::onDragStart),
      dragHandler("onRefImageDrag", this, &RefImageSettings::onDragContinue),
      mouseUpHandler("onRefImageMouseUp", this, &RefImageSettings::onDragEnd),
      zoomDoubleClickHandler("onRefImgZoomDoubleClick", this, &RefImageSettings::onZoomDoubleClick),
      panDoubleClickHandler("onRefImgPanDoubleClick", this, &RefImageSettings::onPanDoubleClick),
      modifiersChangedHandler("onReferenceImageModifiersChanged", this, &RefImageSettings::OnModifierKeyChanged) {
    UpdateTransform();
    // A tool chosen before the panel existed is kept. The call goes through the button code
    // because RefImage_SetTool takes codes, not tools.
    if (RefImageDrag().selected == kRefToolNone) RefImage_SetTool(ToolToUITool(kRefToolDropper));
    // The panel follows the size the framework lays its image out at.
    mRectBinding.bind(&sources().rect, this, &RefImageSettings::onRectChanged, true);
}

RefImageSettings::~RefImageSettings() {
    // Cancelling clears the shared owner pointer, which would otherwise still point at this panel
    // after its destruction.
    if (ownsDrag()) CancelTool();
    Clear();
}

void RefImageSettings::onRectChanged(const DataBinding::IDataSource*) {
    const Platform::Rect& r = sources().rect.getValue();
    Resize(r.width, r.height);
    Redraw();
}

// True from BeginTool until the drag state is reset. The other drag handlers rely on it to ignore
// moves that follow a press this panel did not take.
bool RefImageSettings::ownsDrag() const {
    const RefImageDragState& d = RefImageDrag();
    return d.owner == this && d.replacement != kRefToolNone;
}

void RefImageSettings::releasePanelImage() {
    // Listeners are told of null first, so none of them is left holding the address of freed
    // pixels.
    PublishRefImage(nullptr);
    panelImage.releaseMemory();
}

// Pins viewCenter, a point in the picture, to the middle of the panel image at the current scale,
// with an identity matrix. The middle is in 16.16, so a width of 301 gives 150.5, or 9863168.
// ImageToDoc and DocToImage use the result, so it must be rebuilt after scale, centre or size
// change.
void RefImageSettings::UpdateTransform() {
    int picture[2] = {viewCenter.x, viewCenter.y};
    int window[2] = {int32_t((int64_t(panelImage.width) << 16) >> 1), int32_t((int64_t(panelImage.height) << 16) >> 1)};
    int matrix[4] = {kRefImageOne, 0, 0, kRefImageOne};
    transforms.Init(picture, window, scale, matrix);
}

void RefImageSettings::Resize(int32_t width, int32_t height) {
    // Without a picture no buffer is made; ShowOpenedRefImage calls this again with the current
    // rect once one has been loaded.
    if (refPicture == nullptr) return;
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An unchanged size keeps the buffer and its published address; Redraw then overwrites the
    // pixels in place.
    if (static_cast<unsigned long>(width) == panelImage.width && static_cast<unsigned long>(height) == panelImage.height)
        return;
    releasePanelImage();
    if (width == 0 || height == 0) return;
    panelImage.makeBlankPicture(static_cast<unsigned long>(width), static_cast<unsigned long>(height));
    // Without memory for the pixels the panel shows no image.
    if (panelImage.pixels == nullptr) return;
    PublishRefImage(&panelImage);
    UpdateTransform();
}

void RefImageSettings::Redraw() {
    if (refPicture != nullptr && panelImage.pixels != nullptr) {
        const unsigned long w = panelImage.width, h = panelImage.height;
        // Rect takes 16-bit sides, bottom before right, hence the cap at 32767 and the height
        // first.
        Rect area{0, 0, int16_t(std::min<unsigned long>(h, 32767)), int16_t(std::min<unsigned long>(w, 32767))};
        UpdateTransform();
        // The composition picks its smoothing from the picture's own zoom.
        const int32_t savedZoom = refPicture->zoom;
        // The picture's zoom is only borrowed for this one render and put back straight after it.
        refPicture->zoom = scale;
        refPicture->Image(panelImage.pixels, area, transforms, false, refPicture, true);
        refPicture->zoom = savedZoom;
        unsigned int* p = panelImage.pixels;
        // Swaps red and blue and sets the alpha byte, so 0x00123456 becomes 0xFF563412.
        // SampleImageWinPt undoes the swap when it reads a colour back, so the two must change
        // together.
        for (unsigned long i = 0, n = w * h; i < n; ++i) {
            const unsigned int q = p[i];
            p[i] = 0xFF000000u | ((q & 0xFFu) << 16) | (q & 0xFF00u) | ((q >> 16) & 0xFFu);
        }
    }
    PublishRefImage(panelImage.pixels != nullptr ? &panelImage : nullptr);
}

// Takes the smaller of the two ratios so that the whole picture shows, and never goes above 1.0. A
// 1200 by 400 picture in a 300 by 200 panel has ratios 0.25 and 0.5, so scale becomes 16384. Only
// scale is set; the caller has to rebuild the transform and redraw.
void RefImageSettings::ZoomToFit() {
    if (refPicture == nullptr) return;
    const Platform::Rect& r = sources().rect.getValue();
    const double pw = double(uint16_t(refPicture->width)), ph = double(uint16_t(refPicture->height));
    // A panel laid out at no width or height has no fitting zoom: the zoom
    // stays until the panel has room.
    if (r.width <= 0 || r.height <= 0 || pw <= 0 || ph <= 0) return;
    const double sx = (double(r.width) * 65536.0) / (pw * 65536.0) * 65536.0;
    const double sy = (double(r.height) * 65536.0) / (ph * 65536.0) * 65536.0;
    const int64_t fit = std::min(int64_t(sx), int64_t(sy));
    // The lower bound of 1 keeps scale usable as a divisor when the grabber moves the view.
    scale = int32_t(std::clamp<int64_t>(fit, 1, kRefImageOne));
}

void RefImageSettings::CenterImage() {
    if (refPicture == nullptr) {
        viewCenter = Utility::Fixed2DVector(0, 0);
        return;
    }
    // The factor is 0.5 in 16.16, so a 640 by 480 picture is centred on 320, 240.
    viewCenter = Utility::Fixed2DVector(int32_t(uint16_t(refPicture->width)) << 16, int32_t(uint16_t(refPicture->height)) << 16) *
                 (kRefImageOne / 2);
}

// Input and output are 16.16. The answer is only as fresh as the last UpdateTransform.
Utility::Fixed2DVector RefImageSettings::ImageToDoc(Utility::Fixed2DVector panelPoint) const {
    int in[2] = {panelPoint.x, panelPoint.y}, out[2] = {0, 0};
    transforms.window_fixed_to_picture_fixed(in, out);
    return Utility::Fixed2DVector(out[0], out[1]);
}

Utility::Fixed2DVector RefImageSettings::DocToImage(Utility::Fixed2DVector picturePoint) const {
    int in[2] = {picturePoint.x, picturePoint.y}, out[2] = {0, 0};
    transforms.picture_fixed_to_window_fixed(in, out);
    return Utility::Fixed2DVector(out[0], out[1]);
}

Utility::Fixed2DVector RefImageSettings::GetCurrentImageSize() const {
    // Read from the laid-out rect rather than panelImage, so the size is known even while no
    // buffer exists.
    const Platform::Rect& r = sources().rect.getValue();
    return Utility::Fixed2DVector(int32_t(int64_t(r.width) << 16), int32_t(int64_t(r.height) << 16));
}

Utility::Fixed2DVector RefImageSettings::GetCurrentDocumentSize() const {
    if (refPicture == nullptr) return Utility::Fixed2DVector(0, 0);
    return Utility::Fixed2DVector(int32_t(refPicture->width) << 16, int32_t(refPicture->height) << 16);
}

// The new picture is read, flattened and scaled before anything shown is touched, so each failure
// leaves the old one in place. Until it is stored in refPicture the canvas belongs to this method,
// and the failing paths dispose of it. Nothing is drawn here; the caller follows up with
// ShowOpenedRefImage.
bool RefImageSettings::OpenFile(const std::string& path, std::string& why) {
    Picture::canvas* c = ReadPictureCanvas(path, why);
    if (c == nullptr) return false;
    if (c->width <= 0 || c->height <= 0) {
        why = path + " holds no pixels";
        FileIO::dispose_document(c);
        return false;
    }
    // One flat picture: hidden layers go, the others are composited down.
    c->flags &= ~uint32_t(Picture::kCruiserHidden);
    (void)Selection::drop_all(c, false);
    // The tighter side decides: 4000 by 3000 gives the factors 0.4 and 0.53, and 0.4 leads to 1600
    // by 1200. A factor of 1 or more means the picture already fits, and it is not enlarged.
    const float factor = std::min(float(kRefImageMaxSide) / float(c->width), float(kRefImageMaxSide) / float(c->height));
    if (factor < 1.0f && !resize_image(c, double(factor), true)) {
        why = path + " could not be scaled down to " + std::to_string(kRefImageMaxSide) + " pixels a side";
        FileIO::dispose_document(c);
        return false;
    }
    // A drag begun on the old picture must not carry on over the new one.
    if (ownsDrag()) CancelTool();
    releasePanelImage();
    if (refPicture != nullptr) FileIO::dispose_document(refPicture);
    refPicture = c;
    sources().title.setValue(RefFileNameOf(path), nullptr);
    sources().textVisible.setValue(false, nullptr);
    sources().imageVisible.setValue(true, nullptr);
    return true;
}

bool RefImageSettings::Open() {
    namespace F = Framework;
    FileIO::FileOpenDialog dialog;
    dialog.setTitle(RefTableText(L"RefImage", L"OpenImageDialogTitle", L"Open Reference Image"));
    constexpr uint32_t kAnyType = 0x3F3F3F3Fu; // "????"
    dialog.addType(kAnyType);
    dialog.setDefault(kAnyType);
    for (uint32_t code : Utility::FileTypeCodesIn(&Utility::FileTypeRow::picked)) {
        // The native type reads through the document registry, the
        // pictures of other programs through the picture readers.
        const FileIO::FileType* t = FileIO::file_types().by_code(code);
        if ((t != nullptr && t->read) || Formats::CanRead(Formats::TypeFromCode(code))) dialog.addType(code);
    }
    Resources::IFileDialogLocations* folder = FileIO::FileLocation(FileIO::DialogLocation::ReferenceImages);
    if (folder != nullptr) {
        dialog.setLocation(folder->get());
        dialog.setDataSource(folder->dataSource());
    }
    if (!dialog.doModal(nullptr)) return false;
    // The folder is remembered as soon as the dialog is confirmed, even if reading the file then
    // fails.
    if (folder != nullptr) folder->set(dialog.getLocation());
    const std::string path = w_to_utf8(dialog.getLocation() + dialog.getFileName());
    std::string why;
    if (OpenFile(path, why)) return true;
    RefImageShell::get().tell(RefTableText(L"RefImage", L"OpenImageFailed", L"The picture could not be opened.") +
                              L"\n" + utf8_to_w(why));
    return false;
}

void RefImageSettings::Clear() {
    if (ownsDrag()) CancelTool();
    releasePanelImage();
    if (refPicture != nullptr) FileIO::dispose_document(refPicture);
    // Nulling the pointer makes a repeated call harmless: RefImage_Finalize clears the panel, and
    // its destructor then clears it again.
    refPicture = nullptr;
}

// ---- free functions

void RefImage_Init() {
    ORVELLA_ASSERT_MAIN_THREAD();
    (void)sources();
    // The constructor binds to the rect source. A repeated call keeps the existing panel and its
    // picture.
    if (!ThePanel()) ThePanel() = std::make_unique<RefImageSettings>();
    sources().title.setValue(getDefaultTitle(), nullptr);
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    // The handlers look the panel up by index at each call instead of holding a pointer to it.
    actions.attach(kSetToolCommand, [](const Commands::PaletteCall& call) { RefImage_SetTool(call.value); });
    actions.attach(kClearCommand, [](const Commands::PaletteCall&) { RefImage_Clear(0); });
    actions.attach(kOpenCommand, [](const Commands::PaletteCall&) { RefImage_Open(0); });
}

// The order matters. Clearing and the panel's destructor both publish through the sources, so the
// sources go last; dropped earlier, they would be created again by that very use. Resetting the
// drag state also forgets the selected tool, so the next start begins with the dropper.
void RefImage_Finalize() {
    ORVELLA_ASSERT_MAIN_THREAD();
    RefImage_Clear(0);
    Commands::PaletteActions& actions = Commands::PaletteActions::instance();
    for (short number : {kSetToolCommand, kClearCommand, kOpenCommand}) actions.detach(number);
    ThePanel().reset();
    RefImageDrag() = RefImageDragState{};
    TheSources().reset();
}

namespace {
// Resize comes first because it allocates the buffer that Redraw fills. Zoom and centre are then
// set anew, since those left from the previous picture mean nothing for this one.
void ShowOpenedRefImage(RefImageSettings& panel) {
    const Platform::Rect& r = sources().rect.getValue();
    panel.Resize(r.width, r.height);
    panel.ZoomToFit();
    panel.CenterImage();
    panel.Redraw();
}
} // namespace

void RefImage_Open(int panel) {
    RefImageSettings* p = panel == 0 ? RefImagePanel() : nullptr;
    if (p == nullptr || !p->Open()) return;
    ShowOpenedRefImage(*p);
}

// Unlike RefImage_Open it shows no dialog or message; the reason for a failure goes back in `why`.
bool RefImage_OpenFile(int panel, const std::string& path, std::string& why) {
    RefImageSettings* p = panel == 0 ? RefImagePanel() : nullptr;
    if (p == nullptr) {
        why = "there is no reference image panel " + std::to_string(panel);
        return false;
    }
    if (!p->OpenFile(path, why)) return false;
    ShowOpenedRefImage(*p);
    return true;
}

void RefImage_Clear(int panel) {
    RefImageSettings* p = panel == 0 ? RefImagePanel() : nullptr;
    if (p == nullptr) return;
    sources().textVisible.setValue(true, nullptr);
    sources().imageVisible.setValue(false, nullptr);
    sources().title.setValue(getDefaultTitle(), nullptr);
    p->Clear();
    // With the picture gone nothing is rendered, and the listeners are told once more that there
    // is no image.
    p->Redraw();
}

} // namespace Zantiq::Orvella::Palettes
