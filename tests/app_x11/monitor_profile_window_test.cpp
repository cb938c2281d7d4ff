// The program's window on an X server shows the documents through the
// monitor's colour profile that the root window publishes (_ICC_PROFILE, as
// colour daemons set it): the canvas shows each pixel as LittleCMS converts
// it from the document's profile into the monitor's, the view follows the
// property as it is set, changed and removed (sRGB again), and a profile that
// cannot serve a monitor leaves it sRGB with a word, once. The reader itself
// finds the further monitors' profiles (_ICC_PROFILE_1...) and refuses what
// is not a profile's bytes.
#include "app_qt/monitor_profiles.h"
#include "app_qt/window_fixture.h"
#include "colormgmt/cm_profile.h"
#include "colormgmt/cm_settings.h"
#include "colormgmt/cms_manager.h"
#include "colormgmt/test_profiles.h"
#include "resources/alerts.h"

#include "x11_environment.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace {

namespace ColorMgmt = Zantiq::Orvella::ColorMgmt;
using Zantiq::Orvella::App::MonitorProfileProperty;
using Zantiq::Orvella::App::X11MonitorProfiles;

// The colour of the test's documents' paper.
constexpr uint32_t kPaper = 0xC86428u;

// Runs the event loop until `done`, five seconds at most.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000) return false;
        QTest::qWait(5);
    }
    return true;
}

class MonitorProfileWindow : public window_test::WindowTest {
protected:
    void SetUp() override {
        if (!x11_test::ServerRunning()) GTEST_SKIP() << "no Xvfb to start";
        WindowTest::SetUp();
        ColorMgmt::setProfileFailureTeller([this](const std::string& message) { told.push_back(message); });
    }
    void TearDown() override {
        if (!x11_test::ServerRunning()) return;
        root.remove("_ICC_PROFILE");
        // The program's window hears of it before the next test.
        EXPECT_TRUE(WaitFor([] { return ColorMgmt::displayProfilesGeneration() == shownGeneration(); }));
        ColorMgmt::setProfileFailureTeller([](const std::string& message) { ::error(message.c_str()); });
        WindowTest::TearDown();
    }
    // The generation at which the display is sRGB again.
    static uint64_t shownGeneration() {
        return ColorMgmt::displayProfile().data() == ColorMgmt::builtInRGBProfileData()
                   ? ColorMgmt::displayProfilesGeneration()
                   : ~uint64_t(0);
    }
    // A new document on paper of kPaper, in its window in front, as the
    // shell opens one.
    void NewPaperDocument() {
        Picture::canvas* made = Zantiq::Orvella::App::NewHeadlessDocument(120, 90, "Paper", kPaper);
        ASSERT_NE(made, nullptr);
        screen_check::Settle();
        document = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_EQ(document, made);
        ASSERT_EQ(DocumentPixel(60, 45), kPaper);
        area = screen_check::AreaOf(document);
        ASSERT_NE(area, nullptr);
        view = area->view();
    }
    // What the canvas view shows in the middle of the picture.
    uint32_t Shown() {
        screen_check::Settle();
        const QImage& shown = area->view()->windowImage();
        const QPoint middle = (area->pictureWindowRect() & QRect(QPoint(0, 0), shown.size())).center();
        if (shown.isNull() || !shown.rect().contains(middle)) return ~0u;
        return shown.pixel(middle) & 0xFFFFFFu;
    }
    // The paper as LittleCMS shows it from the document's profile on a
    // monitor in `monitor`, with the settings' intent.
    uint32_t OnMonitor(const std::vector<uint8_t>& monitor) {
        ColorMgmt::Profile into;
        EXPECT_TRUE(into.init(monitor.data(), monitor.size()));
        const cmsUInt32Number format = TYPE_BGRA_8;
        cmsHTRANSFORM peer = cmsCreateTransform(document->cm_document->getCurrentProfile()->handle(), format,
                                                into.handle(), format,
                                                cmsUInt32Number(ColorMgmt::getRenderingIntent()),
                                                cmsFLAGS_HIGHRESPRECALC | cmsFLAGS_COPY_ALPHA);
        EXPECT_NE(peer, nullptr);
        const uint32_t paper = kPaper;
        uint32_t shown = 0;
        if (peer) cmsDoTransform(peer, &paper, &shown, 1);
        if (peer) cmsDeleteTransform(peer);
        return shown & 0xFFFFFFu;
    }

    Zantiq::Orvella::Document::QtUi::EditArea* area = nullptr;
    x11_test::RootProperties root;
    std::vector<std::string> told;
};

// A profile published before the program starts: its first documents show
// through it.
class MonitorProfileAtStart : public MonitorProfileWindow {
public:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}

protected:
    void SetUp() override {
        if (x11_test::ServerRunning()) root.set("_ICC_PROFILE", cm_test::wideRgbProfile());
        MonitorProfileWindow::SetUp();
    }
};

TEST_F(MonitorProfileAtStart, TheFirstDocumentsShowThroughIt) {
    EXPECT_EQ(ColorMgmt::displayProfile().name(), L"Wide test RGB");
    ASSERT_NO_FATAL_FAILURE(NewPaperDocument());
    EXPECT_EQ(Shown(), OnMonitor(cm_test::wideRgbProfile()));
}

TEST_F(MonitorProfileWindow, TheCanvasShowsThroughTheMonitorsProfileWhileTheRootWindowPublishesOne) {
    ASSERT_NO_FATAL_FAILURE(NewPaperDocument());
    EXPECT_EQ(Shown(), kPaper) << "no profile published: the monitor is sRGB and shows the document as it is";

    const std::vector<uint8_t> wide = cm_test::wideRgbProfile();
    const uint32_t onWide = OnMonitor(wide);
    ASSERT_NE(onWide, kPaper);
    root.set("_ICC_PROFILE", wide);
    ASSERT_TRUE(WaitFor([&] { return Shown() != kPaper; })) << "the view follows the property";
    EXPECT_EQ(Shown(), onWide);
    EXPECT_EQ(ColorMgmt::displayProfile().name(), L"Wide test RGB");
    // A document opened now starts out on the monitor's profile.
    ASSERT_NO_FATAL_FAILURE(NewPaperDocument());
    EXPECT_EQ(Shown(), onWide);
    // Another profile published in its place: the same primaries with
    // another gamma.
    std::vector<uint8_t> other;
    {
        cmsCIExyY white;
        cmsWhitePointFromTemp(&white, 6504);
        const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
        cmsToneCurve* curves[3] = {gamma, gamma, gamma};
        cmsHPROFILE made = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsFreeToneCurve(gamma);
        cm_test::describe(made, "Other test RGB");
        other = cm_test::savedProfile(made);
    }
    const uint32_t onOther = OnMonitor(other);
    ASSERT_NE(onOther, onWide);
    root.set("_ICC_PROFILE", other);
    ASSERT_TRUE(WaitFor([&] { return Shown() != onWide; }));
    EXPECT_EQ(Shown(), onOther);
    // Removed: sRGB again, and the document shows as it is.
    root.remove("_ICC_PROFILE");
    ASSERT_TRUE(WaitFor([&] { return Shown() == kPaper; }));
    EXPECT_TRUE(told.empty()) << told.front();
}

TEST_F(MonitorProfileWindow, AProfileThatCannotServeTheMonitorLeavesItSrgbWithAWordOnce) {
    ASSERT_NO_FATAL_FAILURE(NewPaperDocument());
    root.set("_ICC_PROFILE", cm_test::wideRgbProfile());
    ASSERT_TRUE(WaitFor([&] { return Shown() != kPaper; }));
    const struct {
        const char* what;
        std::vector<uint8_t> data;
        bool words;
        std::string why;
    } cases[] = {
        {"a CMYK profile", cm_test::cmykProfile(), false, "it is a CMYK profile, and a monitor shows RGB"},
        {"not a profile", std::vector<uint8_t>(200, 7), false, ""},
        {"not bytes", std::vector<uint8_t>(cm_test::srgbProfile()), true, "it is not stored as bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        const uint64_t before = ColorMgmt::displayProfilesGeneration();
        root.set("_ICC_PROFILE", c.data, c.words);
        ASSERT_TRUE(WaitFor([&] { return !told.empty(); })) << "the user is told why";
        ASSERT_EQ(told.size(), 1u);
        const std::string start = "The colour profile of monitor 1 (the X root window's _ICC_PROFILE) cannot be used (";
        EXPECT_EQ(told[0].rfind(start, 0), 0u) << told[0];
        if (!c.why.empty()) EXPECT_NE(told[0].find("(" + c.why + ")"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("; the monitor is taken to be sRGB."), std::string::npos) << told[0];
        EXPECT_EQ(Shown(), kPaper);
        // Published again, the same profile is not told of again.
        root.set("_ICC_PROFILE", c.data, c.words);
        root.set("_ICC_PROFILE", cm_test::wideRgbProfile());
        ASSERT_TRUE(WaitFor([&] { return Shown() != kPaper; }));
        root.set("_ICC_PROFILE", c.data, c.words);
        ASSERT_TRUE(WaitFor([&] { return Shown() == kPaper; }));
        EXPECT_EQ(told.size(), 1u);
        EXPECT_GT(ColorMgmt::displayProfilesGeneration(), before);
        root.set("_ICC_PROFILE", cm_test::wideRgbProfile());
        ASSERT_TRUE(WaitFor([&] { return Shown() != kPaper; }));
    }
}

// The reader of the root window, on a connection of its own: the further
// monitors' properties, what is none and what is not a profile's bytes, and
// the changes of the properties it read.
TEST(X11MonitorProfiles, ReadsEachMonitorsPropertyAndHearsItsChanges) {
    if (!x11_test::ServerRunning()) GTEST_SKIP() << "no Xvfb to start";
    EXPECT_EQ(MonitorProfileProperty(0), "_ICC_PROFILE");
    EXPECT_EQ(MonitorProfileProperty(2), "_ICC_PROFILE_2");
    x11_test::RootProperties root;
    X11MonitorProfiles profiles(x11_test::DisplayName().c_str());
    ASSERT_TRUE(profiles.connected());
    EXPECT_GE(profiles.descriptor(), 0);
    const std::vector<uint8_t> wide = cm_test::wideRgbProfile(), cmyk = cm_test::cmykProfile();
    root.set("_ICC_PROFILE_1", wide);
    root.set("_ICC_PROFILE_2", cmyk, true);
    std::vector<ColorMgmt::MonitorProfile> read = profiles.read(3);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(read[0].data.empty());
    EXPECT_TRUE(read[0].why.empty()) << "none published is no fault";
    EXPECT_EQ(read[0].source, "the X root window's _ICC_PROFILE");
    EXPECT_TRUE(read[1].data == wide);
    EXPECT_TRUE(read[1].why.empty());
    EXPECT_TRUE(read[2].data.empty());
    EXPECT_EQ(read[2].why, "it is not stored as bytes");
    EXPECT_FALSE(profiles.changed()) << "nothing changed since";
    // A property of one of the monitors read changes; another does not count.
    root.set("_ICC_PROFILE_1", cmyk);
    root.set("_ICC_PROFILE_9", wide);
    EXPECT_TRUE(WaitFor([&] { return profiles.changed(); }));
    root.set("_ICC_PROFILE_9", cmyk);
    root.set("SOMETHING_ELSE", wide);
    QTest::qWait(50);
    EXPECT_FALSE(profiles.changed());
    EXPECT_TRUE(profiles.read(2)[1].data == cmyk);
    // A profile larger than a megabyte comes in pieces, whole.
    std::vector<uint8_t> large(3 * 1024 * 1024 + 5);
    for (size_t i = 0; i < large.size(); ++i) large[i] = uint8_t(i * 7);
    root.set("_ICC_PROFILE", large);
    EXPECT_TRUE(profiles.read(1)[0].data == large);
    for (const char* name : {"_ICC_PROFILE", "_ICC_PROFILE_1", "_ICC_PROFILE_2", "_ICC_PROFILE_9", "SOMETHING_ELSE"})
        root.remove(name);
    // Without a server there is nothing to read, and no fault.
    X11MonitorProfiles none(":4095");
    EXPECT_FALSE(none.connected());
    EXPECT_EQ(none.descriptor(), -1);
    ASSERT_EQ(none.read(1).size(), 1u);
    EXPECT_TRUE(none.read(1)[0].data.empty());
    EXPECT_FALSE(none.changed());
}

} // namespace
