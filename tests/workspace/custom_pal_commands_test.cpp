// The custom palette commands' text form: every kind written and read back,
// the icon block and its refusal of blocks that do not describe their own
// pixels, the custom-item and grid lines, and names the registry knows.
#include "workspace/custom_pal_commands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace Zantiq::Orvella::Commands;
using Zantiq::Orvella::Workspace::CustomPalButtonMode;

namespace {

// Returns a borrowed pointer and leaves ownership with the unique_ptr. The result is null when the
// command is null or of another kind, so tests check it or the command before using it. On a
// temporary, as in As<T>(CommandFromText(text))->GetKey(), the command lives until the end of the
// full expression, which is long enough for the comparison around it, but the pointer must not be
// kept.
template <class T> T* As(const std::unique_ptr<CCommand>& command) { return dynamic_cast<T*>(command.get()); }

// A w x h icon whose pixel i has ARGB value argb(i).
ImageBuffer* Icon(unsigned w, unsigned h, unsigned (*argb)(unsigned)) {
    // fromRawPixels gets a bare pointer, so this vector must hold at least w * h values. Index i
    // runs on through the rows, which is why the callers' lambdas need no x and y.
    std::vector<unsigned> values(w * h);
    for (unsigned i = 0; i < values.size(); ++i) values[i] = argb(i);
    // The caller gets a raw pointer. The tests hand it to replaceIcon or SetIcon and do not delete
    // it themselves.
    auto* icon = new ImageBuffer();
    icon->fromRawPixels(w, h, values.data(), 0u);
    return icon;
}

// A carriage return closes a line, so "a\r\rb\r" gives "a", "" and "b". A line feed has no meaning
// here and stays inside its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Text after the last carriage return is not added to the result. The check is non-fatal, so
    // the caller still gets the finished lines to compare.
    EXPECT_TRUE(line.empty()) << "text must end with a carriage return";
    return lines;
}

// The loop index decides which variation a kind gets, so the ten commands together cover the
// button modes, both spans, a caption, an icon with pixels and an icon without.
TEST(CustomPalCommandText, EveryKindReadsBackAsWritten) {
    // Positions matter: the loop gives indexes 1, 2 and 3 a caption or icon, and the checks after
    // it expect the brush at 0 and the menu command at 9.
    std::vector<std::unique_ptr<CCustomPalCommand>> kinds;
    // Angle brackets here, an ampersand and double quotes in the next entry and apostrophes in the
    // script's name must all come back unchanged from the quoted attributes of the tag line.
    kinds.push_back(std::make_unique<CCmdSetBrush>("Brushes", "Pencils", "2B Pencil", "Soft <pencil> \u00e9"));
    kinds.push_back(std::make_unique<CCmdSetPaper>("Papers", "Basic & \"Fine\""));
    kinds.push_back(std::make_unique<CCmdSetFlowmap>("Flow Maps", "Waves"));
    kinds.push_back(std::make_unique<CCmdSetPattern>("Patterns", "Tiles"));
    kinds.push_back(std::make_unique<CCmdSetGrad>("Gradients", "Sunset"));
    kinds.push_back(std::make_unique<CCmdSetWeave>("Weaves", "Tartan"));
    kinds.push_back(std::make_unique<CCmdSetNozzle>("Nozzles", "Leaves"));
    kinds.push_back(std::make_unique<CCmdSetBrushLook>("Looks", "Chalk"));
    kinds.push_back(std::make_unique<CCmdDoScript>("Scripts", "Border 'x'"));
    kinds.push_back(std::make_unique<CCmdMenuCmd>("MenuFile|Save"));
    for (size_t i = 0; i < kinds.size(); ++i) {
        CCustomPalCommand& command = *kinds[i];
        command.setGridCol(short(i));
        command.setGridRow(2);
        // Span and mode are chosen together, because the grid line has a text flag but no field
        // that tells icon from wide icon. With flag 0, span 1 reads back as an icon button and
        // span 3 as a wide one. Odd indexes therefore pair icon with 1 and even ones pair wide
        // icon with 3; text buttons (0, 3, 6, 9) occur with both spans.
        command.setColSpan(i % 2 ? 1 : 3);
        command.setButtonMode(i % 3 == 0 ? Zantiq::Orvella::Workspace::kTextButton
                                          : i % 2 ? Zantiq::Orvella::Workspace::kIconButton
                                                  : Zantiq::Orvella::Workspace::kWideIconButton);
        if (i == 1) command.setCaption("Mine \u2603");
        if (i == 3) command.replaceIcon(new ImageBuffer()); // an icon whose bytes did not decode
        // Pixel 1 is 80010203 and pixel 5 is 80050a0f: half-transparent, with three different
        // colour bytes, so a lost alpha or swapped channels would change the text.
        if (i == 2) command.replaceIcon(Icon(3, 2, [](unsigned p) { return 0x80000000u | (p * 0x10203u); }));
        const std::string text = CommandText(command);
        std::unique_ptr<CCommand> back = CommandFromText(text);
        // Fatal, because the lines below dereference the command.
        ASSERT_TRUE(back) << text;
        auto* read = dynamic_cast<CCustomPalCommand*>(back.get());
        ASSERT_TRUE(read);
        EXPECT_STREQ(read->GetCommandName(), command.GetCommandName());
        EXPECT_EQ(read->GetKey(), command.GetKey());
        EXPECT_EQ(read->getCaption(), command.getCaption());
        EXPECT_EQ(read->getGridCol(), command.getGridCol());
        EXPECT_EQ(read->getGridRow(), 2);
        EXPECT_EQ(read->getButtonMode(), command.getButtonMode()) << i;
        // This also covers what has no comparison of its own above, such as the icon's pixels and
        // the column span, since both are part of the text.
        EXPECT_EQ(CommandText(*back), text) << "a second write gives the same bytes";
        // Kinds that are not library commands skip this check. The cast to a reference throws if
        // the original is not a library command although the copy read back is.
        if (auto* lib = dynamic_cast<CCustomPalLibCommand*>(read))
            EXPECT_EQ(lib->getLibraryKey(), dynamic_cast<CCustomPalLibCommand&>(command).getLibraryKey());
    }
    // The loop works through the base class, so fields of a single kind, the variant and the menu
    // command, are checked here.
    EXPECT_EQ(As<CCmdSetBrush>(CommandFromText(CommandText(*kinds[0])))->getVariant(), "2B Pencil");
    EXPECT_EQ(As<CCmdMenuCmd>(CommandFromText(CommandText(*kinds[9])))->getMenuCommand(), "MenuFile|Save");
}

// Pins the exact lines, where the round trip above would also accept a format changed in the
// writer and the reader alike.
TEST(CustomPalCommandText, LinesOfAPaperCommandWithEscapedKeyAndIcon) {
    CCmdSetPaper paper("Papers", "a<b>&\"c'");
    // The caption equals the key, and the expected tag line accordingly has no name attribute.
    paper.setCaption("a<b>&\"c'");
    paper.replaceIcon(Icon(3, 2, [](unsigned p) { return 0xff000000u | (p << 16); }));
    // The count is 3 * 2 pixels * 4 bytes + 8 for the rectangle = 32. The rectangle lines are two
    // pairs, 0 to 2 for the height and 0 to 3 for the width. The paper was never put on a grid,
    // which gives column and row -1 and span 0.
    const std::vector<std::string> expected = {
        "Zantiq::Orvella::Commands::CCmdSetPaper",
        "Has Icon with Alpha", "32", "0", "2", "0", "3",
        "ff000000 ff010000 ff020000 ff030000 ff040000 ff050000",
        "<custom-item key=\"a&lt;b&gt;&amp;&quot;c&apos;\" />",
        "<empty/>",
        "-1*-1*0,0",
        "Papers"};
    EXPECT_EQ(Lines(CommandText(paper)), expected);
}

// The number of pixel lines is the pixel count divided by ten, rounded up: 10 pixels fill one
// line, 20 fill two, and 21 need a third line for the last value.
TEST(CustomPalCommandText, PixelLinesHoldTenValues) {
    struct Case { unsigned w, h; size_t pixelLines; };
    for (const Case c : {Case{10, 1, 1}, Case{5, 4, 2}, Case{7, 3, 3}}) {
        CCmdMenuCmd menu("MenuEdit|Undo");
        menu.SetIcon(Icon(c.w, c.h, [](unsigned p) { return 0xff000000u + p; }));
        std::vector<std::string> lines = Lines(CommandText(menu));
        // name, header, count, four rectangle lines, then the pixel lines.
        size_t pixelLines = 0;
        for (size_t i = 7; i < lines.size() && lines[i].rfind("<custom-item", 0) != 0; ++i) ++pixelLines;
        EXPECT_EQ(pixelLines, c.pixelLines) << c.w << "x" << c.h;
        // The count grows with the pixels, not with the lines: 48, 88 and 92 for the three cases.
        EXPECT_EQ(lines[2], std::to_string(c.w * c.h * 4 + 8));
    }
}

// Without "with Alpha" in the header the top byte of a pixel is not taken as its alpha: 00ff8040
// is read as ffff8040 rather than as a fully transparent pixel.
TEST(CustomPalCommandText, OlderIconHeaderMeansOpaque) {
    const std::string text = std::string("Zantiq::Orvella::Commands::CCmdMenuCmd\r") +
                             "Has Icon\r12\r0\r1\r0\r1\r00ff8040\r<custom-item key=\"-\" />\r<empty/>\r0*0*3,1\rMenuX\r";
    std::unique_ptr<CCommand> back = CommandFromText(text);
    ASSERT_TRUE(back);
    ImageBuffer* icon = As<CCmdMenuCmd>(back)->GetIcon();
    ASSERT_TRUE(icon);
    // Fatal, so that pixel 0 is not read from an icon of another size.
    ASSERT_EQ(icon->width, 1u);
    EXPECT_EQ(icon->getARGBPixels().get()[0], 0xffff8040u);
}

// Icon blocks that do not describe exactly their own pixels are refused
// before any pixel is read; the command is then unreadable.
TEST(CustomPalCommandText, IconBlocksThatLieAboutTheirSizeAreRefused) {
    // A block is consistent when its count is height * width * 4 + 8 and both sides are positive.
    // In the fourth block -2 * -3 gives 6 and so the right count of 32, which leaves the signs as
    // the only reason to refuse it. The huge block would need 3600000008 bytes, more than a signed
    // 32-bit count can hold.
    const char* blocks[] = {
        "Has Icon with Alpha\r9999\r0\r1\r0\r1\rff000000\r",          // count larger than the rectangle
        "Has Icon with Alpha\r12\r0\r2\r0\r2\rff000000\r",            // rectangle larger than the count
        "Has Icon with Alpha\r8\r0\r-3\r0\r-2\r\r",                   // negative rectangle, count 8
        "Has Icon with Alpha\r32\r2\r0\r3\r0\rff\rff\rff\rff\rff\rff\r", // both sides negative, product matches
        "Has Icon with Alpha\r2147483647\r0\r30000\r0\r30000\r\r",    // huge
        "Has Icon with Alpha\r12\r0\r1\r0\r1\rzz\r",                  // not hexadecimal
        "Has Icon with Alpha\r12\r0\r1\r0\r",                         // cut short
    };
    for (const char* block : blocks) {
        // The lines after the block are valid, so a refusal can come only from the block. After
        // the block that is cut short, the tag line stands where the last rectangle value belongs.
        const std::string text = std::string("Zantiq::Orvella::Commands::CCmdMenuCmd\r") + block +
                                 "<custom-item key=\"-\" />\r<empty/>\r0*0*3,1\rMenuX\r";
        EXPECT_FALSE(CommandFromText(text)) << block;
    }
    // "No Icon" and a count below 1 give a command without an icon.
    for (const char* block : {"No Icon\r", "Has Icon with Alpha\r0\r"}) {
        // With a count of 0 the tag line follows at once; there are no rectangle or pixel lines to
        // skip.
        const std::string text = std::string("Zantiq::Orvella::Commands::CCmdMenuCmd\r") + block +
                                 "<custom-item key=\"-\" />\r<empty/>\r0*0*3,1\rMenuX\r";
        std::unique_ptr<CCommand> back = CommandFromText(text);
        ASSERT_TRUE(back) << block;
        EXPECT_EQ(As<CCmdMenuCmd>(back)->GetIcon(), nullptr);
    }
}

TEST(CustomPalCommandText, CustomItemAndGridLineForms) {
    struct Case {
        const char* item;
        const char* grid;
        const char* key;
        const char* caption;
        short col, row, span;
        int mode; // -1: unreadable
        bool legacy;
    };
    // The grid line is column*row*span, then an optional flag. Flag 1 gives mode 0; flag 0 or no
    // flag gives mode 1 for span 1 and mode 2 for the other spans here, 3 and 0. A tag without a
    // name uses its key as the caption. A line that is no tag with a non-empty key is taken whole
    // as a bare key, even if it looks like a tag. An empty item line or a grid line without a span
    // makes the command unreadable.
    const Case cases[] = {
        {"<custom-item key=\"k\" name=\"Shown\" />", "2*0*1,0", "k", "Shown", 2, 0, 1, 1, false},
        {"<custom-item   key=\"k&amp;\"/>", "2*0*3,0", "k&", "k&", 2, 0, 3, 2, false},
        {"bare key", "2*0*1", "bare key", "bare key", 2, 0, 1, 1, true},
        {"<custom-item key=\"\" />", "1*1*1,1", "<custom-item key=\"\" />", "<custom-item key=\"\" />", 1, 1, 1, 0,
         true},
        {"<custom-item key=\"k\" />", "-1*-1*0,0", "k", "k", -1, -1, 0, 2, false},
        {"<custom-item key=\"k\" />", "4*5", "", "", 0, 0, 0, -1, false},
        {"", "1*1*1,0", "", "", 0, 0, 0, -1, false},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("Zantiq::Orvella::Commands::CCmdSetFlowmap\rNo Icon\r") + c.item +
                                 "\r<empty/>\r" + c.grid + "\rMaps\r";
        std::unique_ptr<CCommand> back = CommandFromText(text);
        // Rows with mode -1 have no command to inspect, so their remaining columns are
        // placeholders.
        if (c.mode < 0) {
            EXPECT_FALSE(back) << c.item << " " << c.grid;
            continue;
        }
        auto* read = As<CCmdSetFlowmap>(back);
        ASSERT_TRUE(read) << c.item;
        EXPECT_EQ(read->GetKey(), c.key);
        EXPECT_EQ(read->getCaption(), c.caption);
        EXPECT_EQ(read->isLegacyForm(), c.legacy);
        EXPECT_EQ(read->getGridCol(), c.col);
        EXPECT_EQ(read->getGridRow(), c.row);
        EXPECT_EQ(read->getColSpan(), c.span);
        EXPECT_EQ(int(read->getButtonMode()), c.mode) << c.grid;
    }
}

// A bare key of an older file that escaping would lengthen past the tag
// line's limit is written bare again, so that the command reads back.
TEST(CustomPalCommandText, LongBareKeyIsWrittenBareAgain) {
    // The key has 234 characters. Escaping its four angle brackets and two quotes makes 256 of
    // them, and the tag around the key would add 22 more.
    const std::string key = "a<b>\"" + std::string(225, 'k') + "\"<c>";
    const std::string text =
        "Zantiq::Orvella::Commands::CCmdSetFlowmap\rNo Icon\r" + key + "\r<empty/>\r0*0*1,0\rMaps\r";
    std::unique_ptr<CCommand> read = CommandFromText(text);
    ASSERT_TRUE(read);
    const std::string again = CommandText(*read);
    EXPECT_EQ(Lines(again)[2], key);
    std::unique_ptr<CCommand> back = CommandFromText(again);
    ASSERT_TRUE(back) << again;
    EXPECT_EQ(As<CCmdSetFlowmap>(back)->GetKey(), key);
    EXPECT_TRUE(As<CCmdSetFlowmap>(back)->isLegacyForm());
    EXPECT_EQ(CommandText(*back), again);
}

TEST(CustomPalCommandText, RegistryNamesAndStreamsOfCommands) {
    const std::string paper = "No Icon\r<custom-item key=\"p\" />\r<empty/>\r0*0*1,0\rPapers\r";
    // Three attempts are lined up in one stream: an empty name, an unknown name, and a known name
    // with "class " in front, which the registry accepts.
    std::istringstream in("\rNot A Kind\rclass Zantiq::Orvella::Commands::CCmdSetPaper\r" + paper + "next\r");
    CCommandMgr& registry = *CCommandMgr::getInstance();
    // A failed read uses up just the name line. The second call therefore meets "Not A Kind" and
    // the third the real command.
    EXPECT_EQ(registry.DeserializeCommand(in), nullptr);
    EXPECT_EQ(registry.DeserializeCommand(in), nullptr);
    // The registry returns a raw pointer, which the test takes over.
    std::unique_ptr<CCommand> read(registry.DeserializeCommand(in));
    ASSERT_TRUE(dynamic_cast<CCmdSetPaper*>(read.get()));
    std::string line;
    // The command has read exactly its own lines, so the next line is still there for whoever
    // reads the stream after it.
    ASSERT_TRUE(ReadLine(in, line, 255));
    EXPECT_EQ(line, "next");
    // Over-long lines make the command unreadable.
    EXPECT_FALSE(CommandFromText(std::string(256, 'x') + "\r"));
    EXPECT_FALSE(CommandFromText("Zantiq::Orvella::Commands::CCmdSetPaper\rNo Icon\r<custom-item key=\"p\" />\r"
                                 "<empty/>\r0*0*1,0\r" + std::string(511, 'L') + "\r"));
    for (const char* name : {"Zantiq::Orvella::Commands::CCmdSetBrush", "Zantiq::Orvella::Commands::CCmdSetPaper",
                             "Zantiq::Orvella::Commands::CCmdSetFlowmap", "Zantiq::Orvella::Commands::CCmdSetPattern",
                             "Zantiq::Orvella::Commands::CCmdSetGrad", "Zantiq::Orvella::Commands::CCmdSetWeave",
                             "Zantiq::Orvella::Commands::CCmdSetNozzle", "Zantiq::Orvella::Commands::CCmdSetBrushLook",
                             "Zantiq::Orvella::Commands::CCmdDoScript", "Zantiq::Orvella::Commands::CCmdMenuCmd"}) {
        // Written text starts with GetCommandName(), and reading looks that name up again. The
        // name a factory is registered under must therefore match the one its command reports.
        CCommandMgr::Factory make = registry.GetCreateType(name);
        ASSERT_TRUE(make) << name;
        std::unique_ptr<CCommand> made(make());
        EXPECT_STREQ(made->GetCommandName(), name);
    }
}

TEST(CustomPalCommandText, BrushCaptionFollowsTheVariantUnlessNamed) {
    // The variant and the caption are both "2B", which counts as having no custom name.
    CCmdSetBrush brush("Brushes", "Pencils", "2B", "2B");
    EXPECT_FALSE(brush.hasCustomName());
    std::unique_ptr<CCommand> back = CommandFromText(CommandText(brush));
    ASSERT_TRUE(As<CCmdSetBrush>(back));
    EXPECT_EQ(As<CCmdSetBrush>(back)->getCaption(), "2B");
    // Without a preference the button shows the stroke: wide icon, 3 columns.
    EXPECT_EQ(brush.getButtonMode(), Zantiq::Orvella::Workspace::kWideIconButton);
    EXPECT_EQ(brush.getColSpan(), 3);
}

TEST(CustomPalCommandText, MenuCommandKeepsItsFirstIcon) {
    CCmdMenuCmd menu("MenuEdit|Undo");
    EXPECT_EQ(menu.GetIcon(), nullptr);
    auto* first = new ImageBuffer();
    first->makeBlankPicture(2, 2);
    // The refused icon stays with the caller. This one lives on the stack and is destroyed before
    // the menu command, so the command must not keep a pointer to it.
    ImageBuffer second;
    EXPECT_TRUE(menu.SetIcon(first));
    EXPECT_FALSE(menu.SetIcon(&second));
    EXPECT_EQ(menu.GetIcon(), first);
}

} // namespace
