// Tests of the auto-painting styles: the readings of style file values, the
// style folders with their limits, the settings built from the current
// style, the checked style numbers, the custom style file and the last
// selected style kept across a restart.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ap_style_test_support.h"
#include "autopaint/ap_style_files.h"
#include "autopaint/ap_styles.h"
#include "autopaint/autopaint_startup.h"
#include "content/content_services.h"
#include "platform/classic/memory.h"
#include "platform/xml/xml_document.h"
#include "prefs/settings_store.h"

namespace autopaint_test {
namespace {

using namespace Zantiq::Orvella::AutoPaint;

// Pins how each kind of value text in a style file turns into its stored field: fixed point,
// degrees, whole number, colour, flag and name. Text that can't be read gives a fixed fallback
// value rather than an error, so these tables are the contract for badly written files as well as
// good ones.
TEST(StyleValueReadings, FileTextsReadAsTheirFields) {
    struct FixedCase {
        const char* text;
        int32_t fixed;
    };
    // Fixed values are 16.16, so 0.5 is 0x8000 and 0.4 is 26214.4 cut to 0x6666. Leading spaces
    // and trailing letters are tolerated, text without a number gives 0, and values too large for
    // 32 bits stop at the nearest end. The negative case lands one unit nearer zero than the exact
    // -0x4000, so a change to the rounding shows up here.
    for (const FixedCase& c : std::initializer_list<FixedCase>{{"0.5", 0x8000},
                                                               {"abc", 0},
                                                               {"", 0},
                                                               {"  1.0xyz", 0x10000},
                                                               {"-0.25", -0x4000 + 1},
                                                               {"0.4", 0x6666},
                                                               {"1e40", INT32_MAX},
                                                               {"-1e40", INT32_MIN}})
        EXPECT_EQ(ReadFixedText(c.text), c.fixed) << c.text;
    // Degrees become 16.16 radians at a whole 1143 units a degree. The exact factor is about
    // 1143.8, so 180 degrees gives 205740, slightly less than pi at 205887.
    EXPECT_EQ(ReadDegreesText("180"), 180 * 1143);
    struct WholeCase {
        const char* text;
        int16_t value;
    };
    // Whole numbers drop their fraction and keep the low sixteen bits: 65537 is 0x10001 and reads
    // as 1. The twenty-digit text reads as -1, the low sixteen bits of a maximum integer, so
    // oversized input wraps here where the fixed-point reading clamps.
    for (const WholeCase& c : std::initializer_list<WholeCase>{
             {"2.9", 2}, {" -7", -7}, {"x1", 0}, {"65537", 1}, {"99999999999999999999", -1}})
        EXPECT_EQ(ReadWholeText(c.text), c.value) << c.text;
    struct ColorCase {
        const char* text;
        uint8_t fromClone;
        uint32_t value;
    };
    // With fromClone 0 the value is the colour itself. With fromClone 1 it is a code: 1 for
    // clone-on, 0 for clone-off, in either letter case, and 2 for text that is neither a keyword
    // nor a usable colour. Leading hex digits are enough, so 12zz gives 0x12, but a number needing
    // more than 32 bits gives code 2 instead of being cut.
    for (const ColorCase& c : std::initializer_list<ColorCase>{{"FF0000", 0, 0xFF0000},
                                                               {"Clone-On", 1, 1},
                                                               {"CLONE-OFF", 1, 0},
                                                               {"#FF0000", 1, 2},
                                                               {"12zz", 0, 0x12},
                                                               {"", 1, 2},
                                                               {"FFFFFFFF", 0, 0xFFFFFFFFu},
                                                               {"ffffffff", 0, 0xFFFFFFFFu},
                                                               {"100000000", 1, 2},
                                                               {"123456789", 1, 2}}) {
        const SmartStrokeColor rule = ReadColorText(c.text);
        EXPECT_EQ(rule.fromClone, c.fromClone) << c.text;
        EXPECT_EQ(rule.value, c.value) << c.text;
    }
    // Only the exact spelling True counts as true. Lower case, upper case and 1 are all false, and
    // a null pointer is accepted and reads as false.
    for (const char* no : {"true", "TRUE", "1", "", "False"}) EXPECT_FALSE(StringToBool(no)) << no;
    EXPECT_TRUE(StringToBool("True"));
    EXPECT_FALSE(StringToBool(nullptr));
    // A name may come wrapped in an element of its own; the tags are stripped and the inner text
    // is kept, while a plain name passes through unchanged.
    EXPECT_EQ(ReadStyleName("Watercolour"), L"Watercolour");
    EXPECT_EQ(ReadStyleName("<n>Oils</n>"), L"Oils");
}

// Style files write a point as the decimal mark whatever the user's language is. Under a locale
// with a decimal comma, a locale-bound parser would stop at the point and read 0.75 as 0, and
// might take the comma in the second text as the mark.
TEST(StyleValueReadings, NumbersIgnoreTheUsersLocale) {
    orvella_test::ScopedGlobalLocale comma(orvella_test::CommaDecimalLocale());
    EXPECT_EQ(ReadFixedText("0.75"), 0xC000);
    EXPECT_FLOAT_EQ(_atof("2.5,7"), 2.5f);
}

// Guards the constants compiled into the program, which serve when no style file supplies a value.
// In 16.16 the default randomness 0xCCCD is 0.8, the pressure 0xD99A is 0.85 and the rotation
// 0x32440 is pi, half a turn.
TEST(BuiltInStyles, HoldTheirValues) {
    const AutoPaintingStyle& init = AutoPaintingInitStyle();
    const AutoPaintingStyle& dflt = AutoPaintingDefaultStyle();
    EXPECT_EQ(init.paper, L"<str t=17500 i=001>");
    EXPECT_EQ(init.customStrokeMode, 2);
    EXPECT_EQ(init.shape, 12);
    EXPECT_EQ(init.rotation, 0x28354);
    EXPECT_FALSE(init.randomPressure);
    EXPECT_EQ(dflt.smartStrokeDetail, 0x10000);
    EXPECT_EQ(dflt.randomness, 0xCCCD);
    EXPECT_EQ(dflt.pressure, 0xD99A);
    EXPECT_EQ(dflt.rotation, 0x32440);
    EXPECT_TRUE(dflt.randomRotation);
    const SmartStrokesStyle& passes = DefaultSmartStrokesPasses();
    ASSERT_EQ(passes.passCount, 8);
    // In 16.16 the thresholds are 1.0, 1.0, 0.75, 0.65, 0.6, 0.55, 0.525 and 1.0; the loop counts
    // below are 1, 1, 1, 2, 4, 7, 11 and 16. The last pass therefore goes back to the full
    // threshold while having the largest loop count.
    const int32_t details[8] = {0x10000, 0x10000, 0xC000, 0xA666, 0x999A, 0x8CCD, 0x8666, 0x10000};
    const int32_t loops[8] = {0x10000, 0x10000, 0x10000, 0x20000, 0x40000, 0x70000, 0xB0000, 0x100000};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(passes.detailsThreshold[i], details[i]) << i;
        EXPECT_EQ(passes.loops[i], loops[i]) << i;
        EXPECT_EQ(passes.gradientThreshold[i], 0xF0000);
        // Clone flag 1 with code 2 is the same pair ReadColorText gives for text it can't read, so
        // a default pass sets cloning neither on nor off.
        EXPECT_EQ(passes.color[i].fromClone, 1);
        EXPECT_EQ(passes.color[i].value, 2u);
    }
    EXPECT_EQ(passes.avgStrokeLength[0], 0x20000);
    EXPECT_EQ(passes.avgStrokeLength[7], 0x50000);
}

class StyleFolderTest : public StyleTest {};

// Two files become styles and three entries are passed over: one with an upper-case extension, one
// with broken markup and a folder whose name ends in .xml. A skipped entry takes no number, which
// matters because style numbers are positions in this list.
TEST_F(StyleFolderTest, FilesBecomeStylesInNameOrderAndMissingElementsCarryOver) {
    Ship("Auto Painting Styles/a.xml",
         StyleFile("Watercolour", "smart-blur=\"0.5\" edge-effect=\"2.9\" paper=\"&lt;str t=17500 i=002&gt;\" "
                                  "brush-category=\"Oils\" custom-stroke-mode=\"3\"",
                   "smart-stroke-style=\"2\" smart-stroke-detail=\"0.75\"",
                   "shape=\"4\" random-pressure=\"true\" random-length=\"True\" rotation=\"180\""));
    // No smart-strokes element: its two fields come from the file before.
    Ship("Auto Painting Styles/b.xml", StyleFile("&lt;n&gt;Oils&lt;/n&gt;", "smart-blur=\"abc\""));
    // The extension match is case-sensitive, so this well-formed file is left out even though its
    // content would read.
    Ship("Auto Painting Styles/c.XML", StyleFile("Capitals", ""));
    Ship("Auto Painting Styles/d.xml", "<broken");
    // Writing a file below e.xml makes e.xml a folder, so the reader has to look at what an entry
    // is and not only at its name.
    Ship("Auto Painting Styles/e.xml/inner.xml", StyleFile("Folder", ""));
    ASSERT_TRUE(ReadAutoPaintingStyles());
    ASSERT_EQ(State().styles.count, 2);
    // Entries count from 0 while style numbers count from 1, so entry 0 is style 1.
    const AutoPaintingStyle& a = State().styles.entries[0];
    EXPECT_EQ(a.name, L"Watercolour");
    EXPECT_EQ(a.smartBlur, 0x8000);
    EXPECT_EQ(a.edgeEffect, 2);
    EXPECT_EQ(a.paper, L"<str t=17500 i=002>");
    EXPECT_EQ(TextField(a.brushCategory), "Oils");
    EXPECT_EQ(a.customStrokeMode, 3);
    EXPECT_EQ(a.smartStrokeDetail, 0xC000);
    EXPECT_EQ(a.shape, 4);
    // The file says true in lower case, which isn't the accepted spelling. The next field has True
    // and is set.
    EXPECT_FALSE(a.randomPressure);
    EXPECT_TRUE(a.randomLength);
    EXPECT_EQ(a.rotation, 180 * 1143);
    EXPECT_EQ(a.numberOfStrokes, 0); // element present, attribute absent
    const AutoPaintingStyle& b = State().styles.entries[1];
    // The attribute's escaped brackets are decoded by the XML reader first, giving a name wrapped
    // in tags, and the tags are then stripped.
    EXPECT_EQ(b.name, L"Oils");
    // An attribute that is present but unreadable gives 0. It doesn't fall back to the 0x8000 of
    // the file before.
    EXPECT_EQ(b.smartBlur, 0);
    EXPECT_EQ(b.smartStrokeStyle, 2);
    EXPECT_EQ(b.smartStrokeDetail, 0xC000);
    // The random-strokes element is missing from b.xml too, so the shape 4 from a.xml carries
    // over. Carrying works by element: inside an element that is present, an absent attribute is
    // 0, as with numberOfStrokes above.
    EXPECT_EQ(b.shape, 4);
    // Once styles are in, the folder is not read again.
    Ship("Auto Painting Styles/0.xml", StyleFile("Later", ""));
    // The repeated call still reports success. Had the folder been read again, 0.xml would have
    // sorted first and moved the numbers of both styles.
    EXPECT_TRUE(ReadAutoPaintingStyles());
    EXPECT_EQ(State().styles.count, 2);
}

// Offers more files, more passes and longer texts than the fixed-size records hold. Surplus items
// must be dropped and long texts cut at the field's end, with reading still successful.
TEST_F(StyleFolderTest, ListsStopAtTheirRoomAndLongTextsAreCut) {
    for (int i = 0; i < 32; ++i) {
        char name[32];
        // Two digits keep name order equal to number order; without the padding s10 would sort
        // before s2 and entry 29 would not be s29. The longest path is 28 characters, which fits
        // the buffer with its terminator.
        std::snprintf(name, sizeof name, "Auto Painting Styles/s%02d.xml", i);
        Ship(name, StyleFile("S" + std::to_string(i), "edge-effect=\"" + std::to_string(i) + "\""));
    }
    std::string pass = "<smart-stroke-style-parameters loops=\"1.0\" brush-variant=\"" + std::string(300, 'v') +
                       "\" color=\"clone-on\"/>\n";
    std::string passes;
    // Each pass repeats the same 300-letter variant and clone-on colour, so whichever passes are
    // kept can be checked by index.
    for (int i = 0; i < 25; ++i) passes += pass;
    for (int i = 0; i < 22; ++i)
        Ship("Smart Stroke Styles/p" + std::to_string(100 + i) + ".xml",
             "<smart-strokes-style>" + (i == 1 ? std::string() : passes) + "</smart-strokes-style>");
    // A long name and a long text of several bytes a character.
    std::string accents;
    // Each character here is two bytes in UTF-8, making 400 bytes in all. A cut at 255 bytes would
    // split the 128th character; stopping after 127 whole ones leaves 254.
    for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
    // Replaces the s00.xml written in the loop, so the long texts arrive in entry 0.
    Ship("Auto Painting Styles/s00.xml",
         StyleFile(std::string(400, 'n'), "brush-category=\"" + accents + "\" paper=\"" + std::string(300, 'p') + "\""));

    ASSERT_TRUE(ReadAutoPaintingStyles());
    EXPECT_EQ(State().styles.count, kMaxAutoPaintingStyles);
    // The last place that is checked holds the file of the same number, so the list keeps the
    // first files in name order and drops the later ones.
    EXPECT_EQ(State().styles.entries[29].edgeEffect, 29);
    const AutoPaintingStyle& first = State().styles.entries[0];
    EXPECT_EQ(first.name.size(), kMaxStyleWideText);
    EXPECT_EQ(first.paper.size(), kMaxStyleWideText);
    const std::string category = TextField(first.brushCategory);
    EXPECT_EQ(category.size(), 254u); // whole characters only, within 255 bytes
    EXPECT_EQ(category, accents.substr(0, 254));

    ASSERT_TRUE(ReadSmartStrokesStyles());
    EXPECT_EQ(State().smartStyles.count, kMaxSmartStrokesStyles);
    EXPECT_EQ(State().smartStyles.entries[0].passCount, kMaxSmartStrokePasses);
    // A file without passes still takes its place in the list, and nothing carries over from the
    // twenty-five passes of the file before it.
    EXPECT_EQ(State().smartStyles.entries[1].passCount, 0);
    // Single-byte letters fill the field to its full 255 bytes, unlike the accented text, which
    // stops at 254.
    EXPECT_EQ(TextField(State().smartStyles.entries[0].brushVariant[19]), std::string(255, 'v'));
    EXPECT_EQ(State().smartStyles.entries[0].color[3].value, 1u);
}

// Checks the program's own resource folders instead of scratch files. Both lists are read before
// the loop because each style's smart-strokes number is looked up in the second list.
TEST_F(StyleFolderTest, TheShippedStylesRead) {
    const std::string shipped = orvella_test::resource_path("");
    ASSERT_TRUE(ReadAutoPaintingStylesFrom(utf8_to_w(shipped + "/Auto Painting Styles/")));
    ASSERT_TRUE(ReadSmartStrokesStylesFrom(utf8_to_w(shipped + "/Smart Stroke Styles/")));
    EXPECT_GE(State().styles.count, 3);
    for (int i = 0; i < State().styles.count; ++i) {
        const AutoPaintingStyle& s = State().styles.entries[i];
        EXPECT_FALSE(s.name.empty()) << i;
        // A stroke mode outside 1 to 3 would turn no painting mode on, so a shipped style with
        // such a value would be of no use.
        EXPECT_TRUE(s.customStrokeMode >= 1 && s.customStrokeMode <= 3) << i;
        // The lookup takes numbers from 1 and gives null for one that isn't listed. Zero is
        // allowed as well, since it means the default passes.
        EXPECT_TRUE(s.smartStrokeStyle == 0 || State().smartStyles.number(s.smartStrokeStyle)) << i;
    }
    EXPECT_GE(State().smartStyles.count, 1);
    EXPECT_EQ(State().smartStyles.entries[0].passCount, 8);
}

class SettingsTest : public StyleTest {};

// A fresh state has not been marked as loaded. Filling the settings then resets the record, so the
// 7 is gone, but it must not start reading the style folders, even though one holds a file.
TEST_F(SettingsTest, BeforeLoadingOnlyTheRecordIsCleared) {
    Ship("Auto Painting Styles/a.xml", StyleFile("A", "custom-stroke-mode=\"3\""));
    AutoPaintingSettings s;
    s.speed = 7;
    FillSettingsFromCurrentStyle(s);
    EXPECT_EQ(s.speed, 0);
    EXPECT_EQ(s.smartStrokesStyle.passCount, 0);
    EXPECT_EQ(State().styles.count, 0); // nothing read yet
}

// The custom style is marked current with stroke mode 3, which would turn random strokes on.
// Seeing smart strokes instead proves that with an empty style list the built-in default is used,
// ahead of the custom style.
TEST_F(SettingsTest, WithoutStyleFilesTheDefaultsAndDefaultPassesServe) {
    State().appLoaded = true;
    State().isCustomStyle = true;
    State().customStyle.customStrokeMode = 3;
    const AutoPaintingSettings s = MakeAutoPaintingSettings();
    EXPECT_TRUE(s.smartStrokes);
    EXPECT_TRUE(s.smartSettings);
    EXPECT_FALSE(s.randomStrokes);
    EXPECT_EQ(s.smartStrokeStyle, 1);
    EXPECT_EQ(s.shape, 1);
    EXPECT_EQ(s.randomness, 0xCCCD);
    EXPECT_EQ(s.rotation, 0x32440);
    EXPECT_EQ(s.speed, 0x10000);
    // Compares whole records byte by byte, so the places beyond the eight used passes must match
    // as well.
    EXPECT_EQ(std::memcmp(&s.smartStrokesStyle, &DefaultSmartStrokesPasses(), sizeof(SmartStrokesStyle)), 0);
}

// Follows one state through a listed style, a style with out-of-range numbers and then the custom
// style, rebuilding the settings after each change.
TEST_F(SettingsTest, TheCurrentStyleFillsTheRecord) {
    Ship("Auto Painting Styles/a.xml",
         StyleFile("A", "brush-category=\"Cat\" brush-variant=\"Var\" custom-stroke-mode=\"1\"",
                   "smart-stroke-style=\"1\"", "rotation=\"180\" shape=\"3\""));
    Ship("Auto Painting Styles/b.xml", StyleFile("B", "custom-stroke-mode=\"4\"", "smart-stroke-style=\"9\""));
    Ship("Smart Stroke Styles/p.xml",
         "<s><smart-stroke-style-parameters loops=\"3.0\"/><smart-stroke-style-parameters/></s>");
    State().appLoaded = true;
    AutoPaintingSettings s = MakeAutoPaintingSettings();
    EXPECT_EQ(TextField(s.brushCategory), "Cat");
    EXPECT_EQ(TextField(s.brushVariant), "Var");
    // Stroke mode 1 means source copy, and it excludes the other modes checked on the next line.
    EXPECT_TRUE(s.sourceCopy);
    EXPECT_FALSE(s.smartStrokes || s.smartSettings || s.randomStrokes);
    EXPECT_EQ(s.rotation, 180 * 1143);
    EXPECT_EQ(s.shape, 3);
    // The second pass element has no attributes and still counts. The root element here is called
    // s, so the passes are found whatever the root's name is.
    EXPECT_EQ(s.smartStrokesStyle.passCount, 2);
    EXPECT_EQ(s.smartStrokesStyle.loops[0], 0x30000);

    // A stroke mode outside 1 to 3 leaves every mode off; a smart-strokes
    // number beyond the list gives the default passes.
    State().currentStyle = 2;
    // Style B asks for stroke mode 4 and smart-strokes style 9, while the list holds one
    // smart-strokes style.
    s = MakeAutoPaintingSettings();
    EXPECT_FALSE(s.sourceCopy || s.smartStrokes || s.smartSettings || s.randomStrokes);
    EXPECT_EQ(s.smartStrokesStyle.passCount, 8);

    // The custom style, while current, wins over the number.
    CreateCustomAPStyle(true);
    State().customStyle.shape = 11;
    s = MakeAutoPaintingSettings();
    EXPECT_EQ(s.shape, 11);
    AutoPaintingStyle first;
    // Asking for a number explicitly reads the list even while the custom style is current.
    ASSERT_TRUE(GetCurrentAutoPaintingStyle(first, 1));
    EXPECT_EQ(first.name, L"A");
}

// Style numbers come from the stored record, the style files and the
// controls: one that names no style must not reach past the lists.
TEST_F(SettingsTest, StyleNumbersOutsideTheListsAreChecked) {
    Ship("Auto Painting Styles/a.xml", StyleFile("A", "edge-effect=\"1\""));
    Ship("Auto Painting Styles/b.xml", StyleFile("B", "edge-effect=\"2\""));
    ASSERT_TRUE(ReadAutoPaintingStyles());
    AutoPaintingStyle out;
    SmartStrokesStyle passes;
    // With two styles loaded, 3 is the first number past the end, and 0 catches a lookup that
    // forgets that numbers start at 1. No smart-strokes file exists, so the second lookup must
    // refuse every one of them.
    for (short n : {short(0), short(-1), short(3), short(31), short(32767)}) {
        EXPECT_FALSE(GetCurrentAutoPaintingStyle(out, n)) << n;
        EXPECT_FALSE(GetCurrentSmartStrokesStyle(passes, n)) << n;
    }
    struct Case {
        int32_t current;
        int16_t applied; // edge effect of the style applied
        int32_t after;
    };
    // A number past the end goes to the last style and one below 1 goes to the first: with two
    // styles, 99 becomes 2 and -5 becomes 1. The corrected number is also stored back as the
    // current one.
    for (const Case& c : std::initializer_list<Case>{{1, 1, 1}, {2, 2, 2}, {99, 2, 2}, {-5, 1, 1}, {0, 1, 1}}) {
        State().isCustomStyle = false;
        State().currentStyle = c.current;
        EXPECT_EQ(ChooseStyleToApply(false).edgeEffect, c.applied) << c.current;
        EXPECT_EQ(State().currentStyle, c.after) << c.current;
    }
    // Copying an unlisted style into the custom one copies nothing.
    State().currentStyle = 77;
    State().customStyle = AutoPaintingInitStyle();
    CreateCustomAPStyle(true);
    EXPECT_TRUE(State().isCustomStyle);
    // Making a custom style resets an unlisted number to 1. ChooseStyleToApply would have moved
    // the same 77 to the last style, so the two calls correct differently.
    EXPECT_EQ(State().currentStyle, 1);
    EXPECT_TRUE(State().customStyle == AutoPaintingInitStyle());
    // The built-in default style names smart-strokes style 0: the default
    // passes stand in, as for any number beyond the list.
    AutoPaintingSettings applied;
    ApplyStyleToSettings(AutoPaintingDefaultStyle(), applied);
    EXPECT_EQ(std::memcmp(&applied.smartStrokesStyle, &DefaultSmartStrokesPasses(), sizeof(SmartStrokesStyle)), 0);
    // Applying a listed style drops the custom one.
    SetAutoPaintingStyle(false);
    EXPECT_FALSE(State().isCustomStyle);
    // 0x10000 is 1.0. It shows that the shared settings record was filled, not only the custom
    // flag cleared.
    EXPECT_EQ(State().settings.speed, 0x10000);
}

class StyleFilesTest : public StyleTest {};

// Checks the written text line by line, then sends it through the disk and a fresh state. Fields
// that survive exactly are told apart from the two that don't: the name, which is left alone, and
// the rotation, which loses a little.
TEST_F(StyleFilesTest, TheCustomStyleFileIsWrittenInItsLayoutAndReadsBack) {
    AutoPaintingStyle s;
    // 0x6666 is just under 0.4. It has to be written as the short 0.4 and come back as the same
    // 0x6666, so repeated saves don't make the value drift.
    for (int32_t* f : {&s.smartBlur, &s.smartStrokeDetail, &s.randomness, &s.pressure, &s.length, &s.brushSize,
                       &s.numberOfStrokes})
        *f = 0x6666;
    s.rotation = 0x32440;
    s.paper = L"<str t=17500 i=001>";
    SetTextField(s.brushCategory, "A & \"B\"");
    s.customStrokeMode = 2;
    s.randomLength = true;
    const std::string text = CustomStyleText(s);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The count and the indexes below fix the layout, one attribute a line. A final line break
    // adds no extra entry, because getline returns no empty line after it.
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"utf-8\" ?>");
    // The file gets this fixed name whatever the style's own name field holds.
    EXPECT_EQ(lines[4], "\t\tstyle-name=\"Custom Style\">");
    EXPECT_EQ(lines[7], "\t\t\tsmart-blur=\"0.4\"");
    // The paper text is itself a tag, so its angle brackets must be escaped or the file would not
    // parse again. The quotes and ampersand in the category need the same.
    EXPECT_EQ(lines[10], "\t\t\tpaper=\"&lt;str t=17500 i=001&gt;\"");
    EXPECT_EQ(lines[11], "\t\t\tbrush-category=\"A &amp; &quot;B&quot;\"");
    EXPECT_EQ(lines[13], "\t\t\tcustom-stroke-mode=\"2\">");
    EXPECT_EQ(lines[23], "\t\t\trandom-length=\"True\"");
    EXPECT_EQ(lines[24], "\t\t\tlength=\"0.4\"");
    EXPECT_EQ(lines[26], "\t\t\trotation=\"180.0\"");
    EXPECT_EQ(lines[28], "\t\t\tnumber-of-strokes=\"0.4\">");
    EXPECT_EQ(lines[31], "</auto-painting-style-definition>");

    State().customStyle = s;
    State().customStyle.name = L"Kept";
    ASSERT_TRUE(WriteCustomStyle());
    // Dropping the state means that every field checked below, apart from the name set again by
    // hand, must have come from the file.
    Restart();
    State().customStyle.name = L"Kept";
    ASSERT_TRUE(ReadCustomStyle());
    const AutoPaintingStyle& back = State().customStyle;
    // Reading the file also makes the custom style current, with no separate call.
    EXPECT_TRUE(State().isCustomStyle);
    EXPECT_EQ(back.name, L"Kept"); // the name is not read from the file
    EXPECT_EQ(back.paper, s.paper);
    EXPECT_EQ(TextField(back.brushCategory), "A & \"B\"");
    // The rotation 0x32440, or 205888, is written as 180.0 and read as 180 times 1143, which is
    // 205740: a loss of 148 units.
    EXPECT_EQ(back.rotation, 180 * 1143); // degrees back to radians, a little below the value written
    EXPECT_EQ(back.smartBlur, 0x6666);
    EXPECT_TRUE(back.randomLength);
}

// White space inside a text field is written as character references: a
// tab, a line break or a return written plainly would read back as a space.
TEST_F(StyleFilesTest, TabsAndLineBreaksInTheCustomStyleReadBackAsThemselves) {
    // The cases put tabs inside a text, at both ends and alone, then add line feeds, returns and
    // the two together. XML readers fold a plain return and line feed into one line feed, so that
    // pair needs references for both characters.
    struct Case {
        std::wstring paper;
        std::string category, variant;
    } const cases[] = {
        {L"<str\tt=17500>", "Oils\tThick", "\t"},
        {L"\tleading", "trailing\t", "two\t\ttabs"},
        {L"line\nbreak", "return\rhere", "both\r\n\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        // Starting from a new state keeps one case's texts out of the next, and the second restart
        // below leaves the file as their only source.
        Restart();
        State().customStyle = AutoPaintingInitStyle();
        State().customStyle.paper = c.paper;
        SetTextField(State().customStyle.brushCategory, c.category);
        SetTextField(State().customStyle.brushVariant, c.variant);
        State().isCustomStyle = true;
        ASSERT_TRUE(WriteCustomStyle());
        Restart();
        ASSERT_TRUE(ReadCustomStyle());
        EXPECT_EQ(State().customStyle.paper, c.paper);
        EXPECT_EQ(TextField(State().customStyle.brushCategory), c.category);
        EXPECT_EQ(TextField(State().customStyle.brushVariant), c.variant);
    }
}

// Plays two quits and starts: first with a listed style, which is kept as a number in the settings
// store, then with a custom style, which is kept as a file. On the second start the file decides,
// although a number is stored too.
TEST_F(StyleFilesTest, TheChosenStyleSurvivesARestart) {
    Ship("Auto Painting Styles/a.xml", StyleFile("A", "edge-effect=\"1\""));
    Ship("Auto Painting Styles/b.xml", StyleFile("B", "edge-effect=\"2\" custom-stroke-mode=\"3\""));
    AutoPaintingFinishedLoading();
    ASSERT_TRUE(ReadAutoPaintingStyles());
    State().currentStyle = 2;
    SaveAutoPaintingStyle();
    // Saving with a listed style current must leave no custom file, because the next start would
    // take that file in preference to the number.
    EXPECT_FALSE(std::filesystem::exists(w_to_utf8(CustomStylePath())));
    Handle record = OrvellaSettings::GetByOstAndId(kLastStyleRecordType, 1);
    ASSERT_NE(record, nullptr);
    int16_t stored = 0;
    // A handle points to a pointer, so one dereference gives the bytes. Copying two of them reads
    // the number without assuming its alignment, and the test then disposes of the handle itself.
    std::memcpy(&stored, *record, 2);
    DisposeHandle(record);
    EXPECT_EQ(stored, 2);

    Restart();
    AutoPaintingFinishedLoading();
    EXPECT_EQ(State().currentStyle, 2);
    EXPECT_FALSE(State().isCustomStyle);
    // Style B has stroke mode 3, so this flag shows that loading also applied the remembered style
    // to the settings.
    EXPECT_TRUE(State().settings.randomStrokes);

    // Quitting with the custom style current writes it; the next start takes it.
    CreateCustomAPStyle(true);
    State().customStyle.smartBlur = 0x8000;
    SaveAutoPaintingStyle();
    EXPECT_TRUE(std::filesystem::exists(w_to_utf8(CustomStylePath())));
    Restart();
    AutoPaintingFinishedLoading();
    EXPECT_TRUE(State().isCustomStyle);
    EXPECT_EQ(State().customStyle.smartBlur, 0x8000);
    EXPECT_TRUE(State().settings.randomStrokes); // the custom style copied style B
}

// The record keeps a 16-bit style number: one beyond that range is stored
// as the nearest number it can hold, never wrapped onto another style.
TEST_F(StyleFilesTest, AStyleNumberBeyondSixteenBitsIsStoredAtTheNearestEnd) {
    // Plain narrowing would turn 65537 into 1, a real style, and 40000 into -25536. The pairs on
    // either side of each limit check that the clamp starts exactly there.
    struct Case {
        int32_t current;
        int16_t stored;
    } const cases[] = {
        {2, 2},          {32767, 32767},   {32768, 32767},   {40000, 32767},
        {65537, 32767},  {-32768, -32768}, {-32769, -32768}, {-40000, -32768},
    };
    for (const Case& c : cases) {
        State().currentStyle = c.current;
        SaveLastSelectedAPStyle();
        Handle record = OrvellaSettings::GetByOstAndId(kLastStyleRecordType, 1);
        ASSERT_NE(record, nullptr) << c.current;
        // The size is checked before the copy, so a short record fails the test instead of being
        // read past its end.
        ASSERT_GE(GetHandleSize(record), Size(2));
        int16_t stored = 0;
        std::memcpy(&stored, *record, 2);
        DisposeHandle(record);
        EXPECT_EQ(stored, c.stored) << c.current;
    }
}

// The messages of the content folders' reporter while it lives.
class StyleReports : public Zantiq::Orvella::Content::IContentReporter {
public:
    // Registering returns the reporter that was there before, and the destructor puts it back.
    // Such objects must therefore end in the reverse order of their creation, which block scope
    // gives. The registry holds a plain pointer to this object, so it has to outlive the calls
    // being watched.
    StyleReports() { mBefore = Registered<Zantiq::Orvella::Content::IContentReporter>::set(this); }
    ~StyleReports() override { Registered<Zantiq::Orvella::Content::IContentReporter>::set(mBefore); }
    void report(const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;

private:
    Zantiq::Orvella::Content::IContentReporter* mBefore = nullptr;
};

// A custom style file the program cannot read is the user's: quitting keeps
// its bytes, whether a listed style is current (the file stays where it is)
// or a new custom style is (the file is set aside and the new one written),
// and says so.
TEST_F(StyleFilesTest, AnUnreadableCustomStyleFileIsKeptAtQuit) {
    // The entity refers to itself, so expanding it would never end; the parser has to refuse the
    // file instead of following it.
    const std::string selfReferencing = "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY a \"&a;\">]>\n"
                                        "<auto-painting-style-definition>&a;</auto-painting-style-definition>\n";
    const std::string chain = "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY a \"&b;\"><!ENTITY b \"&c;\">"
                              "<!ENTITY c \"&a;\">]>\n<auto-painting-style-definition>&a;"
                              "</auto-painting-style-definition>\n";
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY l0 \"lol\">";
    // Each entity holds ten references to the one before. With l0 as three letters, l9 would
    // expand to a billion copies, about three billion bytes, from a file of well under a kilobyte
    // or two.
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" +
                  [&] {
                      std::string ten;
                      for (int j = 0; j < 10; ++j) ten += "&l" + std::to_string(i - 1) + ";";
                      return ten;
                  }() +
                  "\">";
    laughs += "]>\n<auto-painting-style-definition>&l9;</auto-painting-style-definition>\n";
    // The last case keeps 60 characters: the 39 of the declaration line and 21 of the root
    // element's opening tag, so the text ends inside a tag.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a self-referencing entity", selfReferencing},
        {"a chain of entities back to the first", chain},
        {"entities that expand a billion times", laughs},
        {"a cut-off file", StyleFile("", "edge-effect=\"1\"").substr(0, 60)},
    };
    Ship("Auto Painting Styles/a.xml", StyleFile("A", "edge-effect=\"1\""));
    for (const auto& c : cases) {
        // The same bytes are written again for both kinds of quit, since the two keep them in
        // different places.
        for (const bool newCustomStyle : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (newCustomStyle ? ", a new custom style current" : ""));
            const std::string path = w_to_utf8(CustomStylePath());
            const std::string aside = path + ".damaged";
            // The name must be free, or the file would be set aside under a numbered name and the
            // check below would look in the wrong place.
            std::filesystem::remove(aside);
            // The scratch folder's write takes a path relative to its root, so the full path is
            // converted first.
            mScratch->write(std::filesystem::relative(path, mScratch->path()).string(), c.text);
            Restart();
            // Created before loading, so that messages from both the start and the quit are
            // counted.
            StyleReports reports;
            AutoPaintingFinishedLoading();
            // A file that fails to read must not make the custom style current. The listed style
            // is used instead.
            ASSERT_FALSE(State().isCustomStyle);
            if (newCustomStyle) {
                CreateCustomAPStyle(true);
                State().customStyle.smartBlur = 0x8000;
            }
            SaveAutoPaintingStyle();
            const std::string kept = newCustomStyle ? aside : path;
            ASSERT_TRUE(std::filesystem::exists(kept));
            EXPECT_EQ(orvella_test::ScratchFolder::read(kept), c.text);
            // One message for the whole start and quit: the user hears of the file once, with its
            // path and what became of it.
            ASSERT_EQ(reports.messages.size(), 1u);
            EXPECT_NE(reports.messages[0].find(path), std::string::npos) << reports.messages[0];
            EXPECT_NE(reports.messages[0].find("could not be read"), std::string::npos) << reports.messages[0];
            EXPECT_NE(reports.messages[0].find("kept"), std::string::npos) << reports.messages[0];
            if (newCustomStyle) {
                EXPECT_NE(reports.messages[0].find(aside), std::string::npos) << reports.messages[0];
                // The new custom style is the one the next start takes.
                Restart();
                AutoPaintingFinishedLoading();
                EXPECT_TRUE(State().isCustomStyle);
                EXPECT_EQ(State().customStyle.smartBlur, 0x8000);
                // Removes the new, readable custom file, leaving the next case to supply its own.
                std::filesystem::remove(path);
            }
        }
    }
    const std::string path = w_to_utf8(CustomStylePath());
    // An empty file holds nothing to keep: it goes as a readable one does.
    {
        mScratch->write(std::filesystem::relative(path, mScratch->path()).string(), "");
        Restart();
        StyleReports reports;
        AutoPaintingFinishedLoading();
        SaveAutoPaintingStyle();
        // With a listed style current the custom file is deleted at quit, which is allowed here
        // because there are no bytes to lose.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(reports.messages.empty());
    }
    // A name beside the file that is taken already is not replaced.
    mScratch->write(std::filesystem::relative(path, mScratch->path()).string(), selfReferencing);
    // Takes up the first name the damaged file would get, so the quit has to find another.
    mScratch->write(std::filesystem::relative(path + ".damaged", mScratch->path()).string(), "earlier");
    Restart();
    StyleReports reports;
    AutoPaintingFinishedLoading();
    CreateCustomAPStyle(true);
    SaveAutoPaintingStyle();
    EXPECT_EQ(orvella_test::ScratchFolder::read(path + ".damaged"), "earlier");
    // The next free name adds a number after the suffix. Both the older file and the new one
    // survive.
    EXPECT_EQ(orvella_test::ScratchFolder::read(path + ".damaged-2"), selfReferencing);
}

// Plants bad records straight in the settings store and starts the program on them. With a single
// listed style both ends of the list are 1, so too high and too low lead to the same number.
TEST_F(StyleFilesTest, AStoredNumberNamingNoStyleFallsBackToTheFirst) {
    Ship("Auto Painting Styles/a.xml", StyleFile("A", "edge-effect=\"1\""));
    for (int16_t bad : {int16_t(77), int16_t(0), int16_t(-3)}) {
        Handle h = NewHandle(2);
        ASSERT_NE(h, nullptr);
        std::memcpy(*h, &bad, 2);
        ASSERT_TRUE(OrvellaSettings::UpdateByOstAndId(h, kLastStyleRecordType, 1, TKvoStringUTF8("")));
        DisposeHandle(h);
        Restart();
        AutoPaintingFinishedLoading();
        EXPECT_EQ(State().currentStyle, 1) << bad;
        // Applying the style after the start must keep the corrected number and not bring back the
        // stored one.
        SetAutoPaintingStyle(false);
        EXPECT_EQ(State().currentStyle, 1) << bad;
    }
    // A record too short for a number is passed over.
    Handle h = NewHandle(1);
    ASSERT_TRUE(OrvellaSettings::UpdateByOstAndId(h, kLastStyleRecordType, 1, TKvoStringUTF8("")));
    DisposeHandle(h);
    Restart();
    State().currentStyle = 1;
    AutoPaintingFinishedLoading();
    EXPECT_EQ(State().currentStyle, 1);
}

} // namespace
} // namespace autopaint_test
