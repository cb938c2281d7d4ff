/*
 * Builds and draws the start-up splash: up to four JPEG pictures with the branding picture over
 * them. ProcessXML reads from the layout where the pictures go and which list positions a first
 * launch shows; LoadImages then picks the files and decodes them, and DrawWindowBackground paints
 * them. The layout has to be read before the images load, or its positions are still zero. One
 * slot owns the process's only splash: ShowSplash fills it, and DisposeSplash or a failed DoDialog
 * empties it.
 */
#include "app/splash_screen.h"

#include "app/feature.h"
#include "app/missing_services.h"
#include "content/content_folders.h"
#include "platform/file/file_iterator.h"
#include "platform/linux/lnx_image_io.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sys/stat.h>

namespace Zantiq::Orvella::App {

namespace XML = Platform::XML;

namespace {

// A static inside the function is made at the first call, so the slot exists whenever start-up
// code first asks for it.
std::unique_ptr<CSplashScreen>& splashSlot() {
    static std::unique_ptr<CSplashScreen> splash;
    return splash;
}

// Missing or unreadable text gives 0 through strtof, and "inf" or "nan" is turned into 0, so the
// drawing arithmetic gets finite numbers only.
float splashAttributeFloat(const XML::Node& node, const char* name) {
    const float v = std::strtof(node.attributes[name].c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0f;
}

CSplashScreen::Thumbnails::Box splashBox(const XML::Node& node) {
    return {splashAttributeFloat(node, "x"), splashAttributeFloat(node, "y"), splashAttributeFloat(node, "width"),
            splashAttributeFloat(node, "height")};
}

// Case does not matter, but only the three-letter ending counts: "a.Jpg" is taken, "a.jpeg" is
// not. A dot before the last slash belongs to a folder and is no extension.
bool splashHasJpegExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.'), slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext == "JPG";
}

} // namespace

// Each non-null entry holds one reference of its own, which is also why Thumbnails cannot be
// copied.
CSplashScreen::Thumbnails::~Thumbnails() {
    for (CGImageRef& image : images) {
        if (image) CGImageRelease(image);
        image = nullptr;
    }
}

CSplashScreen::CSplashScreen(std::string gloryShotBase) : mGloryShotBase(std::move(gloryShotBase)) {}

void CSplashScreen::GetString(file_name_id id, std::string& name) {
    switch (id) {
    case kLayoutFile: name = "splash.layout"; return;
    case kPictureFile: name = "splash.png"; return;
    case kSubFolder: name.clear(); return;
    }
    error("Unknown file type.");
}

// False from either step makes ShowSplash drop the splash.
bool CSplashScreen::DoDialog(bool show) {
    if (!CBrandedWindow::DoDialog(show)) return false;
    return DrawWindow(255);
}

void CSplashScreen::ProcessXML(XML::Document& document, void* context) {
    CBrandedWindow::ProcessXML(document, context);
    XML::Node* chosen = nullptr;
    bool seenFirst = false;
    for (XML::Node* child : document.root->children) {
        if (child->name != "gloryshots") continue;
        // The first block is taken only when its platform is "mac"; otherwise the second is,
        // whatever its platform. A single block for another platform leaves the boxes and indexes
        // at zero.
        if (seenFirst || child->attributes["platform"] == "mac") {
            chosen = child;
            break;
        }
        seenFirst = true;
    }
    if (chosen == nullptr) return;
    bool sourceRead = false;
    int destinations = 0;
    for (XML::Node* child : chosen->children) {
        if (child->name == "source" && !sourceRead) {
            mThumbnails.source = splashBox(*child);
            sourceRead = true;
        } else if (child->name == "destination" && destinations < 4) {
            // Counted before the order is checked, so an entry with a bad order still uses up one
            // of the four.
            ++destinations;
            // An order outside 0 to 3 has no destination to fill.
            const long order = std::strtol(child->attributes["order"].c_str(), nullptr, 10);
            if (order < 0 || order > 3) continue;
            mThumbnails.destinations[order] = splashBox(*child);
            const long index = std::strtol(child->attributes["index"].c_str(), nullptr, 10);
            // Clamped before narrowing to 16 bits: 70000 becomes 65535 instead of wrapping to
            // 4464, and -1 becomes 0.
            mThumbnails.indexByOrder[order] = uint16_t(std::clamp(index, 0L, 65535L));
        }
    }
}

// Appends to the list without clearing it. The order matters, since the layout's indexes count
// positions in this list.
void CSplashScreen::GetGloryShots(std::vector<std::string>& list) {
    std::string base = mGloryShotBase.empty() ? Framework::ICombinedServices::resourcesFolder() : mGloryShotBase;
    if (base.empty()) return;
    if (base.back() != '/') base += '/';
    const std::string folder = base + "images/GloryShots/";
    std::unique_ptr<Platform::FileIterator> it(Platform::FileIterator::Create(TKvoStringUTF8(folder)));
    for (TKvoStringUTF8 entry = it->First(); it->More(); entry = it->Next()) {
        const std::string path = entry.GetUTF8();
        struct stat st {};
        if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        if (splashHasJpegExtension(path)) list.push_back(path);
    }
}

// The sign of an earlier launch is a file in the content folder. Where that cannot be checked,
// because the contents are not ready or the name is empty, the answer is true.
bool CSplashScreen::IsFirstLaunch() {
    Content::ContentsManager* contents = Content::ContentsManager::GetInstance();
    if (contents == nullptr || !contents->IsInitialized()) return true;
    const std::wstring name = Content::ContentsManager::GetDefaultFileName(1);
    if (name.empty()) return true;
    const std::string path = w_to_utf8(contents->GetPath(3) + name);
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0;
}

// One index out of range empties the whole choice, so the caller falls back to random pictures
// rather than showing a partial set.
bool CSplashScreen::GetInitialImages(const std::vector<std::string>& all, std::vector<std::string>& chosen) {
    chosen.clear();
    for (uint16_t index : mThumbnails.indexByOrder) {
        if (index >= all.size()) {
            chosen.clear();
            return false;
        }
        chosen.push_back(all[index]);
    }
    return true;
}

// The list comes by value because picked entries are taken out of it, which keeps the four
// different without touching the caller's list.
void CSplashScreen::GetRandomImages(std::vector<std::string> all, std::vector<std::string>& chosen) {
    chosen.clear();
    if (all.size() < 4) return;
    // Seeded with whole seconds, so two starts within the same second pick the same pictures from
    // the same list.
    std::minstd_rand random(uint32_t(std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count()));
    (void)random();
    for (int i = 0; i < 4; ++i) {
        const std::size_t n = all.size();
        // Scales the draw to at least 0 and below 1. With ten entries left, 0.37 gives position 3;
        // the min below guards the last position against rounding.
        const double u = double(random() - random.min()) / double(random.max() - random.min() + 1.0);
        const std::size_t k = std::min(n - 1, std::size_t(u * double(n)));
        chosen.push_back(all[k]);
        RemoveGloryShotAt(all, int(k));
    }
}

void CSplashScreen::RemoveGloryShotAt(std::vector<std::string>& list, int index) {
    if (index >= 0 && std::size_t(index) < list.size()) list.erase(list.begin() + index);
}

// The caller owns the returned image and must release it. The provider can be released at once,
// since the image keeps its own reference to the data.
CGImageRef CSplashScreen::CreateImageFromPath(const std::string& path) {
    if (path.empty() || path.size() > 1023) return nullptr;
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.c_str());
    if (provider == nullptr) return nullptr;
    CGImageRef image = CGImageCreateWithJPEGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return image;
}

void CSplashScreen::LoadImages() {
    CBrandedWindow::LoadImages();
    std::vector<std::string> all;
    GetGloryShots(all);
    // Random pictures are used on later launches, and on a first launch whose indexes do not fit
    // the list. With fewer than four files nothing is chosen and the slots stay null.
    if (!IsFirstLaunch() || !GetInitialImages(all, mChosen)) GetRandomImages(all, mChosen);
    for (std::size_t i = 0; i < 4; ++i) {
        CGImageRef& slot = mThumbnails.images[i];
        // The old picture is released before its slot is filled again, so loading twice does not
        // leak.
        if (slot) CGImageRelease(slot);
        slot = i < mChosen.size() ? CreateImageFromPath(mChosen[i]) : nullptr;
    }
}

// Scales the whole image so that its source part lands exactly on the destination, and clips away
// the rest.
void CSplashScreen::DrawScaledSubimage(CGContextRef context, CGImageRef image, CGRect source, CGRect destination) {
    const CGFloat w = CGFloat(CGImageGetWidth(image)), h = CGFloat(CGImageGetHeight(image));
    CGContextSaveGState(context);
    CGContextClipToRect(context, destination);
    const bool same = source.origin.x == destination.origin.x && source.origin.y == destination.origin.y &&
                      source.size.width == destination.size.width && source.size.height == destination.size.height;
    // Equal boxes need no scaling, and an empty source would divide by zero; both draw the image
    // at its own size from the origin.
    if (!same && source.size.width > 0 && source.size.height > 0) {
        const float sx = float(destination.size.width) / float(source.size.width);
        const float sy = float(destination.size.height) / float(source.size.height);
        // For a source at (10, 20) sized 100 x 50 and a destination at (200, 100) sized 50 x 25,
        // both scales are 0.5 and the image starts at (195, 90). Source point (10, 20) then falls
        // on (200, 100).
        CGContextDrawImage(context,
                           CGRectMake(destination.origin.x - sx * source.origin.x,
                                      destination.origin.y - sy * source.origin.y, w * sx, h * sy),
                           image);
    } else {
        CGContextDrawImage(context, CGRectMake(0, 0, w, h), image);
    }
    CGContextRestoreGState(context);
}

void CSplashScreen::DrawWindowBackground(CGContextRef context) {
    const auto rect = [](const Thumbnails::Box& b) { return CGRectMake(b.x, b.y, b.width, b.height); };
    // The pictures are painted first, so the base class's background goes over them and they show
    // only where it lets them through.
    for (int i = 0; i < 4; ++i)
        if (mThumbnails.images[i])
            DrawScaledSubimage(context, mThumbnails.images[i], rect(mThumbnails.source), rect(mThumbnails.destinations[i]));
    CBrandedWindow::DrawWindowBackground(context);
}

CSplashScreen* CurrentSplash() { return splashSlot().get(); }

// The flag reaches Init only when the splash is made; a later call shows the existing one and
// ignores it.
void ShowSplash(bool flag) {
    if (Feature::Enabled("Chromeless-Mode")) return;
    std::unique_ptr<CSplashScreen>& splash = splashSlot();
    if (!splash) {
        splash = std::make_unique<CSplashScreen>();
        splash->Init(flag);
    }
    if (!splash->DoDialog(true)) splash.reset();
}

void set_splash_screen_info(const std::wstring& major, const std::wstring& minor) {
    if (!Feature::Enabled("Spalsh-screen-text")) return;
    if (CSplashScreen* splash = CurrentSplash()) splash->SetInfo(major, minor);
}

void DisposeSplash() { splashSlot().reset(); }

} // namespace Zantiq::Orvella::App

void Zantiq::Orvella::App::IStartupSubsystems::showSplash() {
    ShowSplash(false);
    std::wstring message;
    // The text is set after ShowSplash because it needs a splash to go to; if none stayed,
    // set_splash_screen_info does nothing.
    if (GetIndexString(message, 400, 222)) set_splash_screen_info(message, L"");
}

void Zantiq::Orvella::App::IStartupSubsystems::disposeSplash() { DisposeSplash(); }
