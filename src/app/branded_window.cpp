/*
 * Shows a branded start window made of a picture and four lines of text. Init reads the layout
 * from an XML file and the picture from a PNG in the same folder; where the layout gives nothing,
 * the built-in frames stay. DoDialog then opens a window of the picture's size, and DrawWindow
 * paints picture and texts into the glue's bitmap and passes the pixels to the screen with an
 * opacity. The order matters: without a picture DoDialog opens nothing, and without the bitmap
 * DrawWindow returns false.
 */
#include "app/branded_window.h"

#include "app/platform_environment.h"
#include "platform/linux/lnx_image_io.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"
#include "platform/xml/xml_document.h"
#include "resources/localized_resources.h"

#include <cstdlib>
#include <sys/stat.h>

namespace Zantiq::Orvella::App {

namespace XML = Platform::XML;

namespace {

bool brandedPathIs(const std::string& path, bool folder) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as a folder. Any failure of the
    // call, not just a missing path, reads as false.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
    return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// atoi's reading: leading blanks, an optional sign, digits up to the first
// other character; a missing attribute is 0. Kept within int.
int brandedAttributeInt(const XML::Node& node, const char* name) {
    const std::string& text = node.attributes[name];
    // strtoll stops at its own limits instead of wrapping, and the next line narrows to int:
    // "99999999999" gives 2147483647.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return int(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
}

// Looks at direct children only and returns null when none has the name, which callers take as
// "keep the present values".
XML::Node* brandedFirstChild(XML::Node& parent, const std::string& name) {
    for (XML::Node* child : parent.children)
        if (child->name == name) return child;
    return nullptr;
}

} // namespace

// On success the path is changed in place to end with a slash, so callers can append a file name
// directly. An empty path has already been refused when back() is called.
bool BrandingFolderExists(std::string& folder) {
    if (!brandedPathIs(folder, true)) return false;
    if (folder.back() != '/') folder += '/';
    return true;
}

BrandedWindowGlue::~BrandedWindowGlue() {
    orderOut();
    if (mContext) CGContextRelease(mContext);
}

void BrandedWindowGlue::CreateAndShowWindow(const Rect& frame, bool show) {
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // An empty or reversed frame is refused before anything is closed, so a window already open
    // stays as it was.
    if (width <= 0 || height <= 0) return;
    orderOut();
    if (mContext) CGContextRelease(mContext);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // With no buffer and a row length of 0, the context allocates its own memory and chooses the
    // row length. Pixels are premultiplied, in the byte order red, green, blue, alpha.
    mContext = CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0, space,
                                     kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    // The context keeps its own reference to the colour space, so ours is released whether or not
    // the context was made.
    CGColorSpaceRelease(space);
    if (mContext) mWindow = BrandedWindowScreen::get().openWindow(width, height, show);
}

void BrandedWindowGlue::flush(double opacity) {
    if (!mContext) return;
    // Pending drawing must reach the bitmap before its pixels are read below.
    CGContextFlush(mContext);
    mOpacity = opacity;
    if (mWindow)
        BrandedWindowScreen::get().showPixels(mWindow, static_cast<const unsigned char*>(CGBitmapContextGetData(mContext)),
                                              int(CGBitmapContextGetWidth(mContext)),
                                              int(CGBitmapContextGetHeight(mContext)), mOpacity);
}

void BrandedWindowGlue::orderOut() {
    if (mWindow) BrandedWindowScreen::get().closeWindow(mWindow);
    // 0 means no window, which makes a second call harmless; the destructors rely on this, as both
    // call it.
    mWindow = 0;
}

CBrandedWindow::CBrandedWindow() : mGlue(std::make_unique<BrandedWindowGlue>()) {
    // Frames are top, left, bottom, right: the first is 150 wide and 20 high at x 380, y 320. They
    // serve any item the layout file gives no place.
    static const Rect kFrames[4] = {{320, 380, 340, 530}, {340, 380, 360, 530}, {320, 530, 340, 605}, {365, 30, 465, 605}};
    for (int i = 0; i < 4; ++i) mItems[i].frame = kFrames[i];
}

CBrandedWindow::~CBrandedWindow() {
    if (mPicture) CGImageRelease(mPicture);
    mGlue->orderOut();
}

void CBrandedWindow::Init(bool) {
    (void)LoadLayout(kLayoutFile, &mItems[0]);
    LoadImages();
    mItems[2].text = getEnvVariableW("FileVersionStr");
}

bool CBrandedWindow::GetPath(std::string& folder) {
    TKvoStringUTF8 resource;
    if (!getLocalizedResource(TKvoStringUTF8("Splash Screen"), resource, false)) return false;
    // The two parts are joined without a separator, so the resource path has to bring its own
    // trailing slash for this to be a folder inside it.
    const std::string candidate = std::string(resource.GetUTF8()) + "Default";
    if (!brandedPathIs(candidate, true)) return false;
    folder = candidate + "/";
    return true;
}

// The path may already be changed when this returns false, so use it only after true.
bool CBrandedWindow::FilesFolder(std::string& folder) {
    if (!GetPath(folder)) return false;
    std::string sub;
    GetString(kSubFolder, sub);
    folder += sub;
    return BrandingFolderExists(folder);
}

bool CBrandedWindow::LoadLayout(file_name_id id, TextItem* items) {
    std::string folder;
    if (!FilesFolder(folder)) return false;
    std::string name;
    GetString(id, name);
    XML::Document document;
    if (name.empty() || !document.load(TKvoStringUTF8(folder + name)) || document.root == nullptr) return false;
    // The items travel as the address of a pointer, which ProcessXML unpacks from its void
    // argument. They must be an array of at least four, one for each name it looks up.
    TextItem* first = items;
    ProcessXML(document, &first);
    return true;
}

void CBrandedWindow::ProcessXML(XML::Document& document, void* context) {
    TextItem* items = *static_cast<TextItem**>(context);
    static const char* const kNames[4] = {"major-message", "minor-message", "version", "copyright"};
    for (int i = 0; i < 4; ++i) {
        XML::Node* chosen = nullptr;
        // The first node of a name counts only if its platform is "mac"; otherwise the second is
        // taken. So "win" then "linux" picks the "linux" node, and a lone "win" node leaves the
        // item unchanged.
        bool seenFirst = false;
        for (XML::Node* child : document.root->children) {
            if (child->name != kNames[i]) continue;
            if (!seenFirst) {
                seenFirst = true;
                if (child->attributes["platform"] == "mac") {
                    chosen = child;
                    break;
                }
                continue;
            }
            chosen = child; // the next one of that name, whatever its platform
            break;
        }
        if (chosen == nullptr) continue;
        if (i == 3) items[i].text = Platform::String::Table::instance()->getString(L"Branding", L"Copyright");
        LoadXmlNode(&items[i], chosen);
    }
}

// Each of font, color and layout may be absent and then leaves its values alone. Inside one that
// is present, a missing number is read as 0, so a color without alpha is fully transparent.
void CBrandedWindow::LoadXmlNode(TextItem* item, XML::Node* node) {
    if (XML::Node* font = brandedFirstChild(*node, "font")) {
        item->size = float(brandedAttributeInt(*font, "size"));
        item->face = font->attributes["face"];
    }
    if (XML::Node* color = brandedFirstChild(*node, "color")) {
        // Only the low byte is kept, so 256 becomes 0 and -1 becomes 255. The parts are packed
        // with alpha on top: 255, 16, 32, 48 gives 0xFF102030.
        auto low = [&](const char* name) { return uint32_t(brandedAttributeInt(*color, name)) & 0xFFu; };
        item->colour = (low("alpha") << 24) | (low("red") << 16) | (low("green") << 8) | low("blue");
    }
    if (XML::Node* layout = brandedFirstChild(*node, "layout")) {
        const int x = brandedAttributeInt(*layout, "x"), y = brandedAttributeInt(*layout, "y");
        const int w = brandedAttributeInt(*layout, "width"), h = brandedAttributeInt(*layout, "height");
        item->frame.left = int16_t(x);
        item->frame.top = int16_t(y);
        // The file gives a size but the frame holds edges: x 30 with width 575 puts the right edge
        // at 605.
        item->frame.right = int16_t(x + w);
        item->frame.bottom = int16_t(y + h);
    }
}

// The name is passed on unchanged. An empty one, or one ending in a slash, names no file and is
// refused with the output cleared.
bool CBrandedWindow::PathAppendDPISuffex(const std::string& name, std::string& out) {
    out.clear();
    if (name.empty() || name.back() == '/') return false;
    out = name;
    return true;
}

void CBrandedWindow::LoadImages() {
    std::string folder;
    if (!FilesFolder(folder)) return;
    std::string name, file;
    GetString(kPictureFile, name);
    if (!PathAppendDPISuffex(name, file)) return;
    const std::string path = folder + file;
    if (!brandedPathIs(path, false)) return;
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.c_str());
    if (provider == nullptr) return;
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    // The image holds its own reference to the provider, so ours can go at once.
    CGDataProviderRelease(provider);
    if (mPicture) CGImageRelease(mPicture);
    // The old picture is gone by now even if the PNG could not be decoded; mPicture is then null
    // and DoDialog returns false.
    mPicture = image;
}

void CBrandedWindow::DisposeImages() {
    if (mPicture) CGImageRelease(mPicture);
    // Cleared so that the destructor does not release the image a second time.
    mPicture = nullptr;
}

bool CBrandedWindow::DoDialog(bool show) {
    if (mPicture == nullptr) return false;
    Rect frame{};
    // Frame edges are 16-bit, so a larger picture is capped at 32767 instead of wrapping to a
    // negative size.
    frame.bottom = int16_t(std::min<size_t>(CGImageGetHeight(mPicture), INT16_MAX));
    frame.right = int16_t(std::min<size_t>(CGImageGetWidth(mPicture), INT16_MAX));
    mGlue->CreateAndShowWindow(frame, show);
    return true;
}

bool CBrandedWindow::DrawWindow(unsigned char alpha) {
    CGContextRef context = mGlue->context();
    if (mPicture == nullptr || context == nullptr) return false;
    // The last drawing is wiped first, since transparent parts of the picture would otherwise let
    // the old text show through.
    CGContextClearRect(context, CGRectMake(0, 0, CGFloat(CGImageGetWidth(mPicture)), CGFloat(CGImageGetHeight(mPicture))));
    DrawWindowBackground(context);
    DisplayText(context, mItems, 4);
    // 255 becomes full opacity and 128 about 0.5; the opacity goes along with the pixels and is
    // not drawn into them.
    mGlue->flush(alpha / 255.0);
    return true;
}

// The caller must have checked that mPicture is set, as its size is read here without a test.
void CBrandedWindow::DrawWindowBackground(CGContextRef context) {
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(CGImageGetWidth(mPicture)), CGFloat(CGImageGetHeight(mPicture))),
                       mPicture);
}

// An empty string keeps the text already there. Before DoDialog has made a bitmap the redraw does
// nothing, but the texts are kept for the next one; afterwards it shows the window at full
// opacity.
void CBrandedWindow::SetInfo(const std::wstring& major, const std::wstring& minor) {
    if (!major.empty()) mItems[0].text = major;
    if (!minor.empty()) mItems[1].text = minor;
    (void)DrawWindow(255);
}

} // namespace Zantiq::Orvella::App
