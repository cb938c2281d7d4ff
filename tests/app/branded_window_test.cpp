// The branded windows and the splash screen: the layout file's elements and
// their platform rule, the picture and its window, the splash's glory shots
// showing through the picture's openings, and the splash's lifetime.
#include "app/branded_window.h"
#include "app/feature.h"
#include "app/splash_screen.h"
#include "platform/xml/xml_document.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>

using namespace Zantiq::Orvella::App;

namespace branded_window_test {
namespace {

using namespace Zantiq::Orvella;
using App::CBrandedWindow;
using App::CSplashScreen;
using App::TextItem;

const char kDefaultFolder[] = "en.lproj/Splash Screen/Default";

// A branded window over "test.layout" and the shipped splash picture.
class LayoutWindow : public CBrandedWindow {
public:
    bool DoDialog(bool show) override { return CBrandedWindow::DoDialog(show); }
    void GetString(file_name_id id, std::string& name) override {
        name = id == kLayoutFile ? "test.layout" : id == kPictureFile ? "splash.png" : "";
    }
};

class BrandedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string from = orvella_test::resource_path(kDefaultFolder);
        scratch.folder(kDefaultFolder);
        for (const char* name : {"splash.png", "splash.layout"})
            std::filesystem::copy_file(from + "/" + name, scratch / (std::string(kDefaultFolder) + "/" + name));
    }
    void TearDown() override { App::DisposeSplash(); }
    void WriteLayout(const std::string& body) {
        scratch.write(std::string(kDefaultFolder) + "/test.layout", "<?xml version=\"1.0\"?><branding>" + body + "</branding>");
    }
    void AddGloryShots(int count) {
        scratch.folder("images/GloryShots");
        for (int i = 0; i < count; ++i)
            std::filesystem::copy_file(orvella_test::resource_path("images/GloryShots/glory-" + std::to_string(i + 1) + ".jpg"),
                                       scratch / ("images/GloryShots/shot-" + std::to_string(i) + ".JPG"));
        scratch.write("images/GloryShots/notes.txt", "not a picture");
    }
    // The window's pixel at (x, y) from the top left: red, green, blue, alpha.
    static std::array<int, 4> Pixel(CGContextRef context, int x, int y) {
        const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(context)) +
                            std::size_t(y) * CGBitmapContextGetBytesPerRow(context) + std::size_t(x) * 4;
        return {bytes[0], bytes[1], bytes[2], bytes[3]};
    }

    orvella_test::ScratchFolder scratch;
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", scratch.path()};
    orvella_test::ScopedEnv language{"LANG", "en_GB.UTF-8"};
};

TEST_F(BrandedWindow, LayoutElementsFollowThePlatformRule) {
    struct Case {
        const char* body;
        Rect version;
        uint32_t colour;
        float size;
    } cases[] = {
        // One element for another platform sets nothing.
        {"<version platform=\"win\"><layout x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></version>", {320, 530, 340, 605}, 0, 14.0f},
        // Such an element first: the next one of the name counts, whatever its platform.
        {"<version platform=\"win\"><layout x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></version>"
         "<version platform=\"win\"><layout x=\"10\" y=\"20\" width=\"30\" height=\"40\"/><font size=\"9\"/></version>",
         {20, 10, 60, 40}, 0, 9.0f},
        // No platform at all: passed over for the next one.
        {"<version><font size=\"30\"/></version><version><font size=\"11\"/>"
         "<color red=\"300\" green=\"2\" blue=\"3\" alpha=\"255\"/></version>",
         {320, 530, 340, 605}, 0xFF2C0203u, 11.0f},
        {"<version platform=\"mac\"><color red=\" 7abc\" alpha=\"-1\"/><font size=\"12\" face=\"Serif\"/></version>",
         {320, 530, 340, 605}, 0xFF070000u, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        WriteLayout(c.body);
        LayoutWindow window;
        window.Init(false);
        const TextItem& v = window.textItem(2);
        EXPECT_EQ(std::tie(v.frame.top, v.frame.left, v.frame.bottom, v.frame.right),
                  std::tie(c.version.top, c.version.left, c.version.bottom, c.version.right));
        EXPECT_EQ(v.colour, c.colour);
        EXPECT_EQ(v.size, c.size);
        // The other items keep their starting frames.
        EXPECT_EQ(window.textItem(3).frame.left, 30);
    }
}

TEST_F(BrandedWindow, MissingOrBrokenFilesLeaveTheDefaults) {
    WriteLayout("<major-message platform=\"mac\"><font size=\"40\"/>");
    LayoutWindow broken;
    broken.Init(false);
    EXPECT_EQ(broken.textItem(0).size, 14.0f);
    EXPECT_NE(broken.picture(), nullptr);
    std::filesystem::remove(scratch / (std::string(kDefaultFolder) + "/splash.png"));
    LayoutWindow noPicture;
    noPicture.Init(false);
    EXPECT_EQ(noPicture.picture(), nullptr);
    EXPECT_FALSE(noPicture.DoDialog(true));
    EXPECT_FALSE(noPicture.DrawWindow(255));
}

TEST_F(BrandedWindow, SetInfoKeepsAnEmptyMessageAndDrawsAgain) {
    WriteLayout("");
    LayoutWindow window;
    window.Init(false);
    ASSERT_TRUE(window.DoDialog(false));
    window.SetInfo(L"Loading", L"brushes");
    window.SetInfo(L"Plug-ins", L"");
    EXPECT_EQ(window.textItem(0).text, L"Plug-ins");
    EXPECT_EQ(window.textItem(1).text, L"brushes");
    EXPECT_EQ(window.windowOpacity(), 1.0);
    ASSERT_TRUE(window.DrawWindow(128));
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 128 / 255.0);
    // The picture fills the window: an opaque corner, a see-through opening.
    EXPECT_EQ(Pixel(window.windowContext(), 5, 5)[3], 255);
    EXPECT_EQ(Pixel(window.windowContext(), 100, 270)[3], 0);
}

TEST_F(BrandedWindow, TheSplashShowsGloryShotsThroughItsOpenings) {
    AddGloryShots(2);
    App::ShowSplash(false);
    CSplashScreen* splash = App::CurrentSplash();
    ASSERT_NE(splash, nullptr);
    // The first launch shows the entries the layout names (0 to 3): with two
    // shots index 2 is out of range, and fewer than four give no random choice.
    EXPECT_TRUE(splash->chosenGloryShots().empty());
    EXPECT_EQ(Pixel(splash->windowContext(), 100, 270)[3], 0);
    App::DisposeSplash();
    App::DisposeSplash();
    EXPECT_EQ(App::CurrentSplash(), nullptr);

    AddGloryShots(0);
    for (int i = 2; i < 4; ++i)
        std::filesystem::copy_file(orvella_test::resource_path("images/GloryShots/glory-" + std::to_string(i + 1) + ".jpg"),
                                   scratch / ("images/GloryShots/more-" + std::to_string(i) + ".jpg"));
    App::ShowSplash(false);
    splash = App::CurrentSplash();
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->chosenGloryShots().size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NE(splash->thumbnails().images[i], nullptr);
    // Each opening shows its shot, scaled to the opening; the picture around stays.
    for (int x : {100, 250, 395, 540}) EXPECT_EQ(Pixel(splash->windowContext(), x, 270)[3], 255) << x;
    const auto frame = Pixel(splash->windowContext(), 5, 5);
    const auto shot = Pixel(splash->windowContext(), 100, 270);
    EXPECT_NE(std::tie(frame[0], frame[1], frame[2]), std::tie(shot[0], shot[1], shot[2]));
}

TEST_F(BrandedWindow, ChoosingGloryShots) {
    CSplashScreen splash(scratch.path());
    const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
    std::vector<std::string> chosen;
    splash.GetRandomImages(five, chosen);
    ASSERT_EQ(chosen.size(), 4u);
    EXPECT_EQ(std::set<std::string>(chosen.begin(), chosen.end()).size(), 4u);
    splash.GetRandomImages({"a", "b", "c"}, chosen);
    EXPECT_TRUE(chosen.empty());
    // The indexes of a fresh layout are all 0: the same entry four times.
    ASSERT_TRUE(splash.GetInitialImages({"a"}, chosen));
    EXPECT_EQ(chosen, std::vector<std::string>(4, "a"));
    EXPECT_FALSE(splash.GetInitialImages({}, chosen));
    EXPECT_TRUE(chosen.empty());
}

TEST_F(BrandedWindow, ASourceTheSizeOfItsDestinationDrawsUnscaledAndClipped) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef picture = CGBitmapContextCreate(nullptr, 10, 10, 8, 0, space, kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    auto* bytes = static_cast<unsigned char*>(CGBitmapContextGetData(picture));
    for (int i = 0; i < 100; ++i) bytes[i * 4] = bytes[i * 4 + 3] = 255;
    CGImageRef red = CGBitmapContextCreateImage(picture);
    CGContextRef window = CGBitmapContextCreate(nullptr, 20, 20, 8, 0, space, kCGImageAlphaPremultipliedLast | kCGBitmapByteOrder32Big);
    CSplashScreen::DrawScaledSubimage(window, red, CGRectMake(4, 4, 8, 8), CGRectMake(4, 4, 8, 8));
    // Drawn at (0, 0) at its own size (the lower-left 10 x 10), cut to the destination.
    EXPECT_EQ(Pixel(window, 5, 15)[3], 255); // x 5, y 4 from the bottom
    EXPECT_EQ(Pixel(window, 11, 15)[3], 0);  // inside the destination, outside the picture
    EXPECT_EQ(Pixel(window, 2, 17)[3], 0);   // inside the picture, outside the destination
    CGImageRelease(red);
    CGContextRelease(window);
    CGContextRelease(picture);
    CGColorSpaceRelease(space);
}

TEST_F(BrandedWindow, NoSplashWithoutAPictureOrWithoutChrome) {
    setFeaturesEnabled({"Chromeless-Mode"});
    App::ShowSplash(false);
    EXPECT_EQ(App::CurrentSplash(), nullptr);
    setFeaturesEnabled({});
    std::filesystem::remove(scratch / (std::string(kDefaultFolder) + "/splash.png"));
    App::ShowSplash(false);
    EXPECT_EQ(App::CurrentSplash(), nullptr);
    App::set_splash_screen_info(L"nothing", L"to show");
}

} // namespace
} // namespace branded_window_test
