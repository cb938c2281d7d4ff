// The splash screen shown while the program starts: the branding picture
// ("splash.png" with "splash.layout" in the branding folder), with up to four
// pictures of artwork (the glory shots, JPEG files in the resources folder's
// "images/GloryShots/") showing through the picture's transparent openings.
// One splash per process, managed by ShowSplash, set_splash_screen_info and
// DisposeSplash.
#pragma once

#include "app/branded_window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

class CSplashScreen : public CBrandedWindow {
public:
    // Where the glory shots go: the part of each picture that fills a
    // destination, the destinations (drawing coordinates, origin at the lower
    // left), the list positions the first launch shows, and the pictures.
    struct Thumbnails {
        struct Box {
            float x = 0, y = 0, width = 0, height = 0;
        };
        Box source;
        Box destinations[4];
        uint16_t indexByOrder[4] = {0, 0, 0, 0};
        CGImageRef images[4] = {nullptr, nullptr, nullptr, nullptr};
        Thumbnails() = default;
        Thumbnails(const Thumbnails&) = delete;
        Thumbnails& operator=(const Thumbnails&) = delete;
        ~Thumbnails();
    };

    // The folder below which "images/GloryShots/" is looked for; empty
    // means the resources folder.
    explicit CSplashScreen(std::string gloryShotBase = {});

    bool DoDialog(bool show) override;
    void LoadImages() override;
    void GetString(file_name_id id, std::string& name) override;
    void ProcessXML(Platform::XML::Document& document, void* context) override;
    void DrawWindowBackground(CGContextRef context) override;

    // The JPEG files of the glory-shot folder, in listing order.
    void GetGloryShots(std::vector<std::string>& list);
    bool IsFirstLaunch();
    // The four entries the layout's indexes name; false when one is out of range.
    bool GetInitialImages(const std::vector<std::string>& all, std::vector<std::string>& chosen);
    // Four different entries at random; none when fewer than four.
    void GetRandomImages(std::vector<std::string> all, std::vector<std::string>& chosen);
    static void RemoveGloryShotAt(std::vector<std::string>& list, int index);
    static CGImageRef CreateImageFromPath(const std::string& path);
    static void DrawScaledSubimage(CGContextRef context, CGImageRef image, CGRect source, CGRect destination);

    const Thumbnails& thumbnails() const { return mThumbnails; }
    // The files of the chosen glory shots, in destination order.
    const std::vector<std::string>& chosenGloryShots() const { return mChosen; }

private:
    std::string mGloryShotBase;
    Thumbnails mThumbnails;
    std::vector<std::string> mChosen;
};

// The splash of this process; null when none shows.
CSplashScreen* CurrentSplash();
// Shows the splash unless the program runs without its chrome; no splash
// stays when there is no branding picture.
void ShowSplash(bool flag);
// Replaces the splash's messages (with the splash text feature on).
void set_splash_screen_info(const std::wstring& major, const std::wstring& minor);
// Takes the splash away; harmless when none shows.
void DisposeSplash();

} // namespace Zantiq::Orvella::App
