// Tests of the application utility routines: units, the typed-number parser, the
// window-size resource, the system check, angles, brush selection and the small helpers.
#include "resources/alerts.h"
#include "resources/app_utilities.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/flippers.h"
#include "resources/resource_manager.h"
#include "resources/string_encodings.h"

#include "platform/strings/string_table.h"
#include "platform/ui/ui_geometry.h"

#include "platform/classic/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using Zantiq::Orvella::Resources::AlertPresenterSlot;
using Zantiq::Orvella::Resources::BrushSelectionSlot;
using Zantiq::Orvella::Resources::CanvasFilesSlot;
using Zantiq::Orvella::Resources::IAlertPresenter;
using Zantiq::Orvella::Resources::IBrushSelection;
using Zantiq::Orvella::Resources::ICanvasFiles;

// Alert presenter that shows nothing and keeps each text and key in call order, so a test can
// count the alerts and compare them by position. Both methods drop their remaining arguments and
// answer 1.
class RecordingBox : public IAlertPresenter {
public:
    signed char showMessage(const std::wstring& text, int) override {
        texts.push_back(text);
        return 1;
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string&, const std::string&,
                                 const std::string&) override {
        keys.push_back(key);
        return 1;
    }
    std::vector<std::wstring> texts;
    std::vector<std::string> keys;
};

// A length-prefixed buffer of 256 bytes holding text.
struct PBuf {
    // The text may be at most 255 bytes, because its length goes into the single byte b[0] and the
    // copy fills the 255 bytes after it.
    explicit PBuf(const std::string& s) {
        b[0] = static_cast<unsigned char>(s.size());
        std::memcpy(b + 1, s.data(), s.size());
    }
    // Zeroed before the constructor body runs, so the bytes after the text are zero.
    unsigned char b[256] = {};
};

} // namespace

TEST(AppUtilities, UnitConversions) {
    // The arguments are value, unit code, resolution and the size a percentage is taken of. 300
    // pixels at resolution 300 make 1.0 of unit 2, which is 72.27 of unit 4, 2.54 of unit 3 and
    // 0.5 of unit 6.
    EXPECT_DOUBLE_EQ(1.0, pixels2units(300, 2, 300, 0));
    EXPECT_DOUBLE_EQ(72.27, pixels2units(300, 4, 300, 0));
    EXPECT_DOUBLE_EQ(12.0, units2pixels(1, 5, 72.27, 0));
    // Unit 7 is a percentage of the last argument and leaves the resolution out: 50 of 200 pixels
    // is 25, and 25 of 200 gives 50 back.
    EXPECT_DOUBLE_EQ(25.0, pixels2units(50, 7, 300, 200));
    EXPECT_DOUBLE_EQ(50.0, units2pixels(25, 7, 300, 200));
    EXPECT_DOUBLE_EQ(2.54, pixels2units(300, 3, 300, 0));
    EXPECT_DOUBLE_EQ(0.5, pixels2units(300, 6, 300, 0));
    EXPECT_DOUBLE_EQ(600.0, units2pixels(1, 6, 300, 0));
    // Codes on either side of the range 2 to 7 pass the value through unchanged in both
    // directions.
    for (short unit : {0, 1, 8, -3}) {
        EXPECT_DOUBLE_EQ(123.5, pixels2units(123.5, unit, 300, 10));
        EXPECT_DOUBLE_EQ(123.5, units2pixels(123.5, unit, 300, 10));
    }
    // Each unit converts back to the same number of pixels.
    for (short unit = 2; unit <= 7; ++unit)
        EXPECT_NEAR(417.0, units2pixels(pixels2units(417, unit, 150, 800), unit, 150, 800), 1e-9);
}

TEST(AppUtilities, TypedNumbers) {
    // The alerts' texts are the shipped ones, read afresh.
    orvella_test::ScopedEnv resources("ORVELLA_RESOURCES", orvella_test::resources_dir());
    Zantiq::Orvella::Platform::String::Table::finalize();
    // Declared after resources and so destroyed before it: the second finalize still runs while
    // the environment override is in place.
    orvella_test::AtScopeExit freshTable([] { Zantiq::Orvella::Platform::String::Table::finalize(); });
    RecordingBox box;
    SetNoAlerts(false);
    // Declared after box, so the slot lets go of the pointer before box is destroyed.
    orvella_test::ScopedSlot<AlertPresenterSlot> restoreAlertPresenter(&box);
    struct Case {
        const char* text;
        double min, max;
        bool ok;
        // Compared only when ok is true; a failing case expects the start value of out instead.
        double value;
    };
    // Blank text and a lone percent sign both read as 0. "1e3" is 1000, which fails against 0 to
    // 100 but passes with min 1 and max 0, since a max below min turns the range test off. That
    // does not relax the syntax: "12a" fails either way.
    const Case cases[] = {
        {"1.5", 0, 10, true, 1.5},
        {"   ", 0, 10, true, 0},
        {"", 0, 10, true, 0},
        {"  12%", 0, 100, true, 12},
        {"%", 0, 100, true, 0},
        {"-2.5e1", -100, 100, true, -25},
        {"1e3", 0, 100, false, 0},
        {"1e3", 1, 0, true, 1000},  // max below min: no range
        {"12a", 0, 100, false, 0},
        {"12a", 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        // The parser rewrites its buffer in place, so each call needs a fresh one.
        PBuf p(c.text);
        // No case yields -7, so finding it afterwards proves that a failed parse left the output
        // untouched.
        double out = -7;
        EXPECT_EQ(c.ok, GetDoubleFromString(p.b, &out, c.min, c.max, false)) << c.text;
        EXPECT_DOUBLE_EQ(c.ok ? c.value : -7, out) << c.text;
    }
    // Three of the cases failed, but their last argument was false, so no alert was raised.
    EXPECT_TRUE(box.texts.empty());

    // With alerts asked for: 13 for a value out of range, 87 for bad text.
    double out = 0;
    PBuf big("1e3");
    EXPECT_FALSE(GetDoubleFromString(big.b, &out, 0, 100, true));
    PBuf bad("12a");
    EXPECT_FALSE(GetDoubleFromString(bad.b, &out, 0, 100, true));
    PBuf badNoRange("12a");
    EXPECT_FALSE(GetDoubleFromString(badNoRange.b, &out, 1, 0, true));  // no range: no alert
    // An assertion rather than an expectation, because the next checks index texts[0] and
    // texts[1]. Three failures give two alerts, as the one without a range stays silent.
    ASSERT_EQ(2u, box.texts.size());
    EXPECT_EQ(std::wstring(Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Str#", L"1_13")),
              box.texts[0]);
    EXPECT_EQ(std::wstring(Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Str#", L"1_87")),
              box.texts[1]);

    // The buffer now holds the text NUL-terminated, the locale's decimal point made '.'.
    PBuf p("2" + std::string(1, get_decimal_point()) + "5");
    EXPECT_TRUE(GetDoubleFromString(p.b, &out, 0, 10, false));
    EXPECT_DOUBLE_EQ(2.5, out);
    // Read from byte 0, where the length used to be: the parser moves the text down over the
    // length byte.
    EXPECT_STREQ("2.5", reinterpret_cast<char*>(p.b));
}

TEST(AppUtilities, WindowSizeFromTheRectangleResource) {
    short w = 0, h = 0;
    // No resource has been made under this number, so the 100 by 100 default is expected. The
    // zeros set above show that the call wrote both values.
    get_window_size(32000, 0, &w, &h);
    EXPECT_EQ(100, w);
    EXPECT_EQ(100, h);

    InstallFlippers();
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time from sharing a file.
    const fs::path file = fs::temp_directory_path() / ("nrct_" + std::to_string(::getpid()) + ".rsrc");
    ASSERT_EQ(noErr, CreateResourceFileAtPath(file.c_str()));
    ResFileRefNum ref = -1;
    ASSERT_EQ(noErr, OpenResourceFileAtPath(file.c_str(), fsRdWrPerm, &ref));
    // The first word is the number of rectangles, followed by top, left, bottom and right of each.
    // The first gives width 220 - 20 = 200 and height 110 - 10 = 100, the second width 45 + 5 = 50
    // and height 5 + 5 = 10.
    const int16_t words[] = {2, 10, 20, 110, 220, -5, -5, 5, 45};
    Handle data = NewHandle(sizeof words);
    std::memcpy(*data, words, sizeof words);
    // From here the resource file owns the handle, so the test must not dispose of it; closing the
    // file releases it.
    AddResource(data, FourCC("nrct"), 32001, reinterpret_cast<const unsigned char*>("\0"));
    WriteResource(data);
    UpdateResFile(ref);
    CloseResFile(ref);
    // Closing and reopening makes the lookups below read what was stored on disk, not the handle
    // that was still in memory. The file must stay open while they run.
    ASSERT_EQ(noErr, OpenResourceFileAtPath(file.c_str(), fsRdPerm, &ref));

    get_window_size(32001, 0, &w, &h);
    EXPECT_EQ(200, w);
    EXPECT_EQ(100, h);
    get_window_size(32001, 1, &w, &h);
    EXPECT_EQ(50, w);
    EXPECT_EQ(10, h);
    // A rectangle past the count stays at the default.
    get_window_size(32001, 2, &w, &h);
    EXPECT_EQ(100, w);
    EXPECT_EQ(100, h);
    // A negative index falls back to the default just as one past the count does.
    get_window_size(32001, -1, &w, &h);
    EXPECT_EQ(100, w);
    CloseResFile(ref);
    fs::remove(file);
}

TEST(AppUtilities, SystemCheck) {
    // The version is a global that other tests in the process share, so it is put back at the end.
    const int saved = MacOsVersion;
    MacOsVersion = 0x1049;
    EXPECT_TRUE(checkOS("mac"));
    EXPECT_FALSE(checkOS("mac-leopard"));
    MacOsVersion = 0x1050;
    EXPECT_TRUE(checkOS("mac"));
    EXPECT_TRUE(checkOS("mac-leopard"));
    EXPECT_FALSE(checkOS("win"));
    // Names are matched with case, so "MAC" is as unknown as "win", and an unknown name gives
    // false.
    EXPECT_FALSE(checkOS("MAC"));
    MacOsVersion = saved;
}

TEST(AppUtilities, AnglesAndClock) {
    namespace Resources = Zantiq::Orvella::Resources;
    // The expected value takes the same steps, working in double and rounding to float once, which
    // is why exact equality can be asked for.
    EXPECT_EQ(static_cast<float>(90.0 * 3.141592653589793 / 180.0), Resources::deg2rad_double_pi(90.0f));
    // Here the product with 180 is rounded to float before the division in double; changing that
    // order could change the last bit.
    EXPECT_EQ(static_cast<float>(double(1.5f * 180.0f) / 3.141592653589793), Resources::rad2deg_double_pi(1.5f));
    EXPECT_EQ(180.0f, Resources::rad2deg_double_pi(Resources::deg2rad_double_pi(180.0f)));
    // Not the single-precision pi of Platform::Math: the last bit differs.
    namespace Math = Zantiq::Orvella::Platform::Math;
    // These inputs were picked because the two versions of pi round differently there. Others can
    // agree, 0 for one, so they cannot be swapped freely.
    EXPECT_NE(Resources::deg2rad_double_pi(-359.8f), Math::deg2rad(-359.8f));
    EXPECT_NE(Resources::rad2deg_double_pi(-3.599f), Math::rad2deg(-3.599f));

    EXPECT_EQ(30u, UtlGetDblTime());
    struct ShortDoubleClick : IEventClock {
        UInt32 double_click_ticks() override { return 21; }
    } short_double_click;
    EventClock::set(&short_double_click);
    EXPECT_EQ(21u, UtlGetDblTime());
    // The clock is a local object, so the pointer to it must be dropped before the test returns.
    EventClock::set(nullptr);
}

TEST(AppUtilities, BrushStateHelperRecordsAndSelects) {
    // Brush library with fixed answers to the queries and a log of the actions, which lets the
    // test check the order of calls as well as their arguments.
    struct Brushes : IBrushSelection {
        std::vector<unsigned char> currentDefinition() override { return {1, 2, 3}; }
        std::wstring categoryKey() override { return L"Oils"; }
        std::wstring variantKey() override { return L"Round"; }
        std::wstring libraryName() override { return L"Painter Brushes"; }
        bool gotoBrushByKey(const TKvoStringUTF8& c, const TKvoStringUTF8& v) override {
            log.push_back("goto " + std::string(c.GetUTF8()) + "/" + v.GetUTF8());
            // Success depends on the category alone, so an empty variant is still accepted.
            return !c.IsEmpty();
        }
        void setCurrentSize(float s) override { log.push_back("size " + std::to_string(int(s))); }
        void updateBrushGlobals() override { log.push_back("globals"); }
        void buildCurrentVariant(bool a, bool b) override {
            log.push_back(std::string("build ") + (a ? "1" : "0") + (b ? "1" : "0"));
        }
        std::vector<std::string> log;
    } brushes;

    CBrushStateHelper helper;
    EXPECT_FALSE(helper.setBrush("Pens", "Fine", 4));  // no brush library
    orvella_test::ScopedSlot<BrushSelectionSlot> restoreBrushSelection(&brushes);
    EXPECT_TRUE(helper.setBrush("Pens", "Fine", 4));
    // The helper records the brush the library reports as current, not the Pens/Fine that was
    // asked for.
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), helper.mDefinition);
    EXPECT_EQ(L"Oils", helper.mCategoryKey);
    EXPECT_EQ(L"Round", helper.mVariantKey);
    EXPECT_EQ(L"Painter Brushes", helper.mLibraryName);
    EXPECT_EQ((std::vector<std::string>{"goto Pens/Fine", "size 4", "globals", "build 00"}), brushes.log);

    brushes.log.clear();
    // A size of 0 sends no size call, and a failed selection still refreshes the globals and
    // rebuilds the variant; only the result tells of the failure.
    EXPECT_FALSE(helper.setBrush("", "", 0));
    EXPECT_EQ((std::vector<std::string>{"goto /", "globals", "build 00"}), brushes.log);
    brushes.log.clear();
    // Unlike setBrush, this only selects: no size, globals or build call follows.
    EXPECT_TRUE(helper.gotoBrush("Pens", ""));
    EXPECT_EQ((std::vector<std::string>{"goto Pens/"}), brushes.log);
}

TEST(AppUtilities, CanvasFiles) {
    FSRef ref;
    EXPECT_EQ(paramErr, getCanvasFSRef(nullptr, &ref));
    EXPECT_EQ(paramErr, getCanvasParentFSRef(nullptr, &ref));

    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("canvas_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "picture.riff";
    // The file is created, though empty, because an FSRef can only refer to something that exists.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fclose(f);

    // Answers from its own path and ignores the canvas, so no real canvas is needed.
    struct Files : ICanvasFiles {
        TKvoStringUTF8 fullPath(const Picture::canvas&) override { return TKvoStringUTF8(path.string()); }
        TKvoStringUTF8 folderPath(const Picture::canvas&) override { return TKvoStringUTF8(path.parent_path().string()); }
        fs::path path;
    } files;
    files.path = file;
    orvella_test::ScopedSlot<CanvasFilesSlot> restoreCanvasFiles(&files);
    const Picture::canvas& doc = *reinterpret_cast<const Picture::canvas*>(&files);  // only passed through

    ASSERT_EQ(noErr, getCanvasFSRef(&doc, &ref));
    TKvoStringUTF8 path;
    EXPECT_EQ(noErr, setParentFromFSRef(path, &ref));
    // The result is the path of the file itself, not of its folder, whatever the function's name
    // suggests.
    EXPECT_EQ(TKvoStringUTF8(file.string()), path);
    ASSERT_EQ(noErr, getCanvasParentFSRef(&doc, &ref));

    delete_canvas_file(const_cast<Picture::canvas&>(doc));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_NE(noErr, getCanvasFSRef(&doc, &ref));
    delete_canvas_file(const_cast<Picture::canvas&>(doc));  // nothing left: nothing happens
    CanvasFilesSlot::set(nullptr);
    fs::remove_all(dir);
}

TEST(AppUtilities, PixelMapAndNameOrder) {
    unsigned int pixels[6] = {};
    PixMap pm;
    // The function takes a pointer to a pointer, as a handle is, so the address of a local pointer
    // serves without any allocation.
    PixMap* pmp = &pm;
    dummy_up_pixmap(&pmp, 2, 3, pixels);
    EXPECT_EQ(reinterpret_cast<Ptr>(pixels), pm.baseAddr);
    // Three pixels of 4 bytes make a row of 12, or 0x0C; the top bit, 0x8000, marks the record as
    // a PixMap rather than a BitMap.
    EXPECT_EQ(static_cast<SInt16>(0x800C), pm.rowBytes);
    EXPECT_EQ(0, pm.bounds.top);
    EXPECT_EQ(0, pm.bounds.left);
    EXPECT_EQ(2, pm.bounds.bottom);
    EXPECT_EQ(3, pm.bounds.right);

    preview_mask_component(2);
    EXPECT_EQ(2, preview_component);

    // Strings at 0 "abc", 4 "abd", 8 "ab", 11 "\xC8" (negative as a signed byte), 13 "abc".
    const unsigned char block[] = {3, 'a', 'b', 'c', 3, 'a', 'b', 'd', 2, 'a', 'b', 1, 0xC8, 3, 'a', 'b', 'c'};
    pascal_gtr_name_array = NewHandle(sizeof block);
    std::memcpy(*pascal_gtr_name_array, block, sizeof block);
    struct Case {
        short a, b;
        bool gtr;
    };
    // The numbers are byte offsets of length bytes in the block. "abc" beats its own prefix "ab",
    // equal strings give false, and 0xC8 counts as -56, below 'a' at 97. Offset 16 holds 'c', read
    // as a length of 99 that overruns the 17-byte block; that, 200 and -1 all give false.
    const Case cases[] = {{4, 0, true}, {0, 4, false}, {0, 8, true}, {8, 0, false},
                          {0, 13, false}, {11, 0, false}, {0, 11, true},
                          {16, 0, false}, {200, 0, false}, {-1, 0, false}};
    for (Case c : cases) {
        short a = c.a, b = c.b;
        EXPECT_EQ(c.gtr, pascal_gtr(&a, &b)) << c.a << " " << c.b;
    }
    DisposeHandle(pascal_gtr_name_array);
    // Cleared after disposal so the global does not dangle; the comparison then has to answer
    // false without names.
    pascal_gtr_name_array = nullptr;
    short a = 0, b = 0;
    EXPECT_FALSE(pascal_gtr(&a, &b));
}

TEST(AppUtilities, DialogStubs) {
    init_utility();
    term_utility();
    EXPECT_EQ(nullptr, GetCenterDialog(128));
    EXPECT_EQ(nullptr, GetCenterDialogNoShow(128));
    EXPECT_FALSE(myDialogSelect(nullptr, nullptr, nullptr));
    // Five different start values show below that none of the getters writes to its target,
    // whether it returns true or false.
    short s = 5;
    int i = 6;
    long l = 7;
    double d = 8;
    float f = 9;
    EXPECT_TRUE(GetShortIText(nullptr, &s));
    EXPECT_TRUE(GetIntIText(nullptr, &i));
    EXPECT_TRUE(GetLongIText(nullptr, &l));
    EXPECT_FALSE(GetDoubleIText(nullptr, &d));
    EXPECT_FALSE(GetFloatIText(nullptr, &f));
    EXPECT_EQ(5, s);
    EXPECT_EQ(6, i);
    EXPECT_EQ(7, l);
    EXPECT_EQ(8, d);
    EXPECT_EQ(9, f);
    EXPECT_EQ(0.0, QGetDoubleIText(nullptr));
    EXPECT_TRUE(preview_init());
    // These calls have no result to check; the test passes if both return.
    Zantiq::Orvella::Resources::CEventHandlingHelper::waitForXNullEvents(3);
    Zantiq::Orvella::Resources::CEventHandlingHelper::waitForEmptyMessageQueue();
}
