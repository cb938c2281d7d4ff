// The custom palettes model and file: palettes of every command kind saved
// and read back byte for byte (titles with "<", "&" and non-ASCII), the
// empty file, older cards, lines that end reading, the grid and the Window
// menu's list.
#include "workspace/custom_palettes.h"

#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/strings/string_conversions.h"
#include "workspace/menu_datasource.h"
#include "workspace/palette_item_commands.h"
#include "support/test_support.h"

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Workspace;
using Commands::CCustomPalCommand;

namespace {

// The tests share one model, the CustomPalettes singleton, and reach it through these helpers:
// Placed builds a button for the model to take, Saved turns the model into text and Read turns
// text into palettes. Ids and counts depend on what the model already holds, so nothing may be
// left over from an earlier test.
class CustomPalettesTest : public ::testing::Test {
protected:
    // The palettes go first, while the instance that holds them still exists, and the singleton
    // after them.
    void TearDown() override {
        CustomPalettes::instance().DeleteAllPalettes();
        CustomPalettes::dispose();
    }
    static CustomPalettes& model() { return CustomPalettes::instance(); }
    // A command with a 1 x 1 icon at a cell.
    template <class T, class... A> static T* Placed(short col, short row, A... args) {
        // Returned as a raw pointer for AddObjectButton or AddMenuCommand; the tests do not delete
        // it.
        auto* command = new T(args...);
        auto* icon = new ImageBuffer();
        // The column goes into the blue byte, column 3 giving ff102033, so the icons of
        // neighbouring buttons differ and a mix-up shows in the saved text.
        const unsigned pixel = 0xff102030u + unsigned(col);
        icon->fromRawPixels(1, 1, &pixel, 0u);
        command->replaceIcon(icon);
        command->setGridCol(col);
        command->setGridRow(row);
        command->setColSpan(1);
        return command;
    }
    // Joins the palettes in model order without going through a file. An empty model gives an
    // empty string.
    static std::string Saved() {
        std::ostringstream out;
        for (const auto& palette : model().palettes()) CustomPalettes::WriteCustomPaletteData(*palette, out, true);
        return out.str();
    }
    // The tests empty the model before reading, so that the palettes found afterwards come from
    // this text alone.
    static void Read(const std::string& text) {
        std::istringstream in(text);
        CustomPalettes::ReadCustomPalettes(in);
    }
    // The source must be registered before this is called, since the result of find is
    // dereferenced at once; the menu test calls InitCustomPaletteMenu first. A source that is not
    // a list makes the cast throw.
    static DataBinding::IListDataSource& MenuList() {
        return dynamic_cast<DataBinding::IListDataSource&>(
            *DataBinding::DataSourceRegistry::instance()->find("Custom-Palettes-List-Datasource", false));
    }
};

TEST_F(CustomPalettesTest, EveryKindSavesAndReadsBackToTheSameBytes) {
    // Id -1 asks the model to choose, and the first palette gets 1. The title mixes markup
    // characters with one letter of two and one of three UTF-8 bytes.
    CustomPalette* inks = model().Create(PaletteRect{10, 10, 200, 64}, -1, L"Inks <&> \u00e9\u6f22");
    model().AddObjectButton(inks, Placed<Commands::CCmdSetBrush>(0, 0, "Brushes", "Pencils", "2B", "Soft 2B"));
    model().AddObjectButton(inks, Placed<Commands::CCmdSetPaper>(3, 0, "Papers", "Basic"));
    model().AddObjectButton(inks, Placed<Commands::CCmdSetFlowmap>(4, 0, "Maps", "Waves"));
    model().AddObjectButton(inks, Placed<Commands::CCmdSetPattern>(5, 0, "Patterns", "Tiles"));
    model().AddObjectButton(inks, Placed<Commands::CCmdSetGrad>(0, 1, "Gradients", "Dusk"));
    // This palette brings its own id, 9. The one created after it with -1 gets 2, so a new id does
    // not simply continue from the highest one.
    CustomPalette* more = model().Create(PaletteRect{300, 10, 200, 64}, 9, L"");
    model().AddObjectButton(more, Placed<Commands::CCmdSetWeave>(0, 0, "Weaves", "Tartan"));
    model().AddObjectButton(more, Placed<Commands::CCmdSetNozzle>(1, 0, "Nozzles", "Leaves"));
    model().AddObjectButton(more, Placed<Commands::CCmdSetBrushLook>(2, 0, "Looks", "Chalk"));
    model().AddObjectButton(more, Placed<Commands::CCmdDoScript>(3, 0, "Scripts", "Border"));
    // The menu command's name is a length-prefixed string: the first byte, 4, counts the letters
    // of "Save". No cell is given, unlike for the placed buttons.
    model().AddMenuCommand(more, "MenuFile|Save", reinterpret_cast<const unsigned char*>("\x04Save"));
    model().Create(PaletteRect{}, -1, L"Empty");
    ASSERT_EQ(model().palettes().size(), 3u);
    EXPECT_EQ(inks->id, 1);
    EXPECT_EQ(inks->items.size(), 5u);
    EXPECT_EQ(more->items.size(), 5u);

    const std::string first = Saved();
    // In the card the title's markup characters are escaped and its other characters are UTF-8;
    // the two bytes at the end are the accented e.
    EXPECT_NE(first.find("<card>1,-1,Inks &lt;&amp;&gt; \xc3\xa9"), std::string::npos);
    // Nothing is expected after the comma because the palette was created with an empty title. A
    // card without a title ends reading, so some title must have been written for three palettes
    // to come back.
    EXPECT_NE(first.find("<card>9,-1,"), std::string::npos);
    // A palette without buttons is its card line followed directly by the empty line that closes
    // it.
    EXPECT_NE(first.find("<card>2,-1,Empty</card><version>15</version>\r\r"), std::string::npos);
    // Lines end in a carriage return alone; a line feed would become part of the next line.
    EXPECT_EQ(first.find('\n'), std::string::npos);

    model().DeleteAllPalettes();
    EXPECT_TRUE(model().palettes().empty());
    Read(first);
    ASSERT_EQ(model().palettes().size(), 3u);
    EXPECT_EQ(model().palettes()[0]->title, L"Inks <&> \u00e9\u6f22");
    EXPECT_EQ(model().palettes()[1]->id, 9);
    // Comparing the whole text also covers the buttons, their cells and their icons, which are not
    // looked at one by one after reading.
    EXPECT_EQ(Saved(), first);
}

TEST_F(CustomPalettesTest, NoPalettesWriteAnEmptyFileAndMissingFilesReadNothing) {
    EXPECT_EQ(Saved(), "");
    const orvella_test::ScratchFolder scratch{"orvella-palettes-empty-"};
    const std::string& folder = scratch.path();
    const std::wstring path = utf8_to_w(folder + "/palettes-empty.pal");
    // Saving an empty list must still create the file, here with a length of 0.
    CustomPalettes::SaveCustomPalettes(path, {});
    // Opened at its end, so that tellg gives the file's size.
    std::ifstream in(folder + "/palettes-empty.pal", std::ios::binary | std::ios::ate);
    ASSERT_TRUE(in);
    EXPECT_EQ(in.tellg(), 0);
    // A file that is not there counts as no palettes and raises no error.
    CustomPalettes::LoadCustomPalettes(utf8_to_w(folder + "/no-such-file.pal"));
    EXPECT_TRUE(model().palettes().empty());
}

TEST_F(CustomPalettesTest, CardFormsAndLinesThatEndReading) {
    // The three "first" fields are compared only when the case expects a palette; in the other
    // cases they are fillers.
    struct Case {
        std::string file;
        size_t palettes;
        short firstId;
        std::wstring firstTitle;
        int firstHeight;
    };
    // One complete command as it stands between a card and the empty line that ends its palette.
    // It has no icon, which keeps the case short.
    const std::string button = "Zantiq::Orvella::Commands::CCmdMenuCmd\rNo Icon\r<custom-item key=\"-\" />\r"
                               "<empty/>\r0*0*3,1\rMenuFile|Save\r";
    // The number after the id is -1 in the newer form, where the height reads back as 0, and the
    // height itself in the older one, 120 here. A stray line, an empty title or an id out of range
    // ends reading with no palette. Ids are stored as short, so 40000 has to be refused before it
    // is narrowed, or it would turn into -25536.
    const Case cases[] = {
        {"<card>5,-1,Tools</card><version>15</version>\r\r", 1, 5, L"Tools", 0},
        // No version part: the title is length-prefixed and the rectangle old.
        {"<card>5,120,\x05Tools</card>\r\r", 1, 5, L"Tools", 120},
        {"<card>5,-1,Tools</card><version>15</version>\r" + button + "\r<card>6,-1,B</card><version>15</version>\r\r",
         2, 5, L"Tools", 0},
        // Line feeds are not line ends: the first card swallows the rest.
        {"<card>5,-1,Tools</card><version>15</version>\r\n\r\n<card>6,-1,B</card><version>15</version>\r\r", 1, 5,
         L"Tools", 0},
        {"stray\r<card>5,-1,Tools</card><version>15</version>\r\r", 0, 0, L"", 0},
        {"<card>5,-1,</card><version>15</version>\r\r", 0, 0, L"", 0},
        {"<card>-1,-1,New</card><version>15</version>\r\r", 1, 1, L"New", 0},
        {"<card>40000,-1,Big</card><version>15</version>\r\r", 0, 0, L"", 0},
        // The ids a card may give: -1 (a new one) to 32767.
        {"<card>32767,-1,Last</card><version>15</version>\r\r", 1, 32767, L"Last", 0},
        {"<card>32768,-1,Past</card><version>15</version>\r\r", 0, 0, L"", 0},
        {"<card>0,-1,Zero</card><version>15</version>\r\r", 1, 0, L"Zero", 0},
        {"<card>-2,-1,Below</card><version>15</version>\r\r", 0, 0, L"", 0},
    };
    for (const Case& c : cases) {
        Read(c.file);
        ASSERT_EQ(model().palettes().size(), c.palettes) << c.file;
        if (c.palettes) {
            EXPECT_EQ(model().palettes()[0]->id, c.firstId) << c.file;
            EXPECT_EQ(model().palettes()[0]->title, c.firstTitle) << c.file;
            EXPECT_EQ(model().palettes()[0]->bounds.height, c.firstHeight) << c.file;
        }
        // Emptied after each case, because the size check counts all palettes in the model and the
        // card with id -1 expects to get 1.
        model().DeleteAllPalettes();
    }
    // A card of 512 bytes or more gives its palette and nothing after it.
    Read("<card>7,-1," + std::string(600, 'T') + "</card><version>15</version>\r\r<card>8,-1,B</card>\r\r");
    ASSERT_EQ(model().palettes().size(), 1u);
    // The long card still yields its palette, but palette 8 behind it is not read.
    EXPECT_EQ(model().palettes()[0]->id, 7);
    model().DeleteAllPalettes();
    // An older card's title of 250 8-bit characters, each two bytes in UTF-8
    // and some escaped, is written short enough for the card to read back
    // whole, with the palette after it; the title keeps what fits.
    std::string older = "<card>7,120,\xFA";
    // Every tenth character is an ampersand: 25 of them at five bytes each when escaped and 225
    // letters at two bytes make 575 bytes, more than a card line may have. As it stands in the old
    // file, with one byte a character, the title still fits.
    for (int i = 0; i < 250; ++i) older += i % 10 ? '\xE9' : '&';
    Read(older + "</card>\r\r<card>8,-1,B</card><version>15</version>\r\r");
    ASSERT_EQ(model().palettes().size(), 2u);
    const std::wstring title = model().palettes()[0]->title;
    // The length byte FA is 250, so it has to be read as unsigned for the title to arrive whole.
    ASSERT_EQ(title.size(), 250u);
    const std::string saved = Saved();
    // The position of the first carriage return is the length of the card line.
    EXPECT_LT(saved.find('\r'), 511u);
    model().DeleteAllPalettes();
    Read(saved);
    ASSERT_EQ(model().palettes().size(), 2u);
    const std::wstring kept = model().palettes()[0]->title;
    // Both bounds are needed: the title must have been shortened, yet not by much more than the
    // line's limit requires.
    EXPECT_GT(kept.size(), 150u);
    EXPECT_LT(kept.size(), title.size());
    // What remains is an unchanged beginning of the title, so the cut did not fall inside an
    // escape or a two-byte character.
    EXPECT_EQ(title.compare(0, kept.size(), kept), 0);
    EXPECT_EQ(model().palettes()[1]->id, 8);
    // The shortened title fits, so saving once more takes nothing further away.
    EXPECT_EQ(Saved(), saved);
}

TEST_F(CustomPalettesTest, DropsFindTheFirstFreeCellsAndWideButtonsPushNeighbours) {
    // The rectangle spans 100 to 300 across and 100 to 164 down; the points below are chosen
    // against these edges.
    CustomPalette* palette = model().Create(PaletteRect{100, 100, 200, 64}, -1, L"Grid");
    model().AddObjectButton(palette, Placed<Commands::CCmdSetPaper>(0, 0, "Papers", "A"));
    model().AddObjectButton(palette, Placed<Commands::CCmdSetPaper>(1, 0, "Papers", "B"));
    short column = -1, row = -1;
    // The point lies over cell (0, 0), which is taken, as is (1, 0).
    EXPECT_EQ(model().findDropTarget(nullptr, 105, 105, column, row, 1), palette);
    // The search goes on along the row from the cell under the point, past both taken cells, to
    // column 2.
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(model().findDropTarget(nullptr, 100 + 34, 100 + 34 + 1, column, row, 1), palette);
    // The point is 34 across and 35 down from the palette's corner, which is already the second
    // column and the second row. That cell is free and is returned as it is.
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);
    // Edges count; outside every palette there is no target.
    EXPECT_EQ(model().findDropTarget(nullptr, 300, 164, column, row, 1), palette);
    // The right edge is 100 + 200 = 300, so 301 is the first position outside.
    EXPECT_EQ(model().findDropTarget(nullptr, 301, 164, column, row, 1), nullptr);
    // A hidden palette takes no drops, even at a point inside its rectangle.
    palette->visible = false;
    EXPECT_EQ(model().findDropTarget(nullptr, 105, 105, column, row, 1), nullptr);
    palette->visible = true;

    // A wide button placed over column 0 pushes the buttons right of it.
    auto* wide = Placed<Commands::CCmdMenuCmd>(0, 0, "MenuEdit|Undo");
    wide->setColSpan(3);
    wide->setButtonMode(Workspace::kTextButton);
    // Returns the model's item for the button, which compressSpaceRightOf needs below.
    CustomPalettes::CustomItem* added = model().AddMenuCommand(palette, wide);
    ASSERT_TRUE(added);
    // Items keep the order in which they were added, so index 1 is still paper B, which started in
    // column 1.
    CCustomPalCommand* b = model().item(palette->items[1])->command();
    EXPECT_EQ(b->getGridCol(), 4) << "pushed by 3, the overlap at column 0";
    // Narrowed to one column, the rest of the row comes back two columns.
    wide->setButtonMode(Workspace::kIconButton);
    // Changing the mode on the command does not move the neighbours; this call does. Going from
    // three columns to one frees two, so B moves from 4 to 2.
    model().compressSpaceRightOf(*added);
    EXPECT_EQ(b->getGridCol(), 2);

    short lastRow = 0, lastColumn = 0;
    // The row comes before the column here, the reverse of findDropTarget.
    model().FindLastGridPos(*palette, lastRow, lastColumn);
    EXPECT_EQ(lastRow, 0);
    EXPECT_EQ(lastColumn, 2);
    // Moving a button off every palette deletes it; the last one takes its palette.
    const std::vector<std::string> ids = palette->items;
    // The loop runs over a copy of the ids, because each move takes an entry out of palette->items
    // and the last one deletes the palette itself. The point 5000, 5000 lies far outside its
    // rectangle.
    for (const std::string& id : ids) model().MoveObject(id, 5000, 5000);
    EXPECT_TRUE(model().palettes().empty());
}

TEST_F(CustomPalettesTest, WindowMenuListFollowsThePalettesAndTogglesThem) {
    CustomPalettes::InitCustomPaletteMenu();
    // Without palettes there is no separator either, so the menu gets no stray line.
    EXPECT_EQ(MenuList().count(), 0u);
    for (const wchar_t* title : {L"A", L"B", L"C"}) model().Create(PaletteRect{}, -1, title);
    // The flag is set directly on the palette, so the list is rebuilt by hand before it is
    // checked.
    model().palettes()[2]->visible = false;
    CustomPalettes::RebuildCustomPalettesMenu();
    DataBinding::IListDataSource& list = MenuList();
    // One separator and three palettes. The separator holds index 0, so palette n is found at
    // index n + 1.
    ASSERT_EQ(list.count(), 4u);
    EXPECT_EQ(list.getValueAtIndex(0), L"MenuFile|(-");
    EXPECT_EQ(list.getValueAtIndex(3), L"C");
    EXPECT_TRUE(list.getIsEnabledAtIndex(1));
    EXPECT_TRUE(list.getIsEnabledAtIndex(2));
    // An entry's enabled state stands for its palette's visible flag, and C was hidden above.
    EXPECT_FALSE(list.getIsEnabledAtIndex(3));
    // Choosing an entry (item k + 1 of the menu) flips its flag, which shows
    // or hides its palette.
    MenuHandleDatasource::onCommand("Custom-Palettes-List-Datasource", 4);
    // Menu items count from 1 and the separator is item 1, so item 4 is list index 3 and
    // palettes()[2].
    EXPECT_TRUE(model().palettes()[2]->visible);
    MenuHandleDatasource::onCommand("Custom-Palettes-List-Datasource", 2);
    EXPECT_FALSE(model().palettes()[0]->visible);
    // The list shows the new state without another rebuild.
    EXPECT_FALSE(list.getIsEnabledAtIndex(1));
}

} // namespace

namespace {

// A button's view modes: text and wide icon cover three columns, icon one;
// the buttons right of it in its row make room or close up, other rows stay.
TEST_F(CustomPalettesTest, ViewModesMoveOnlyTheLaterButtonsOfTheRow) {
    CustomPalette* palette = model().Create(PaletteRect{0, 0, 400, 64}, -1, L"Modes");
    // The gap between columns 5 and 7 is deliberate: it shows that the later buttons move by the
    // same distance instead of being packed together.
    for (short col : {4, 5, 7}) model().AddObjectButton(palette, Placed<Commands::CCmdSetPaper>(col, 0, "Papers", "P"));
    // Also in column 5, but in row 1, so it would move along with the others if rows were not kept
    // apart.
    model().AddObjectButton(palette, Placed<Commands::CCmdSetPaper>(5, 1, "Papers", "Q"));
    const std::vector<std::string> ids = palette->items;
    CustomPalettes::CustomItem& first = *model().item(ids[0]);
    // Reads the columns in the order the buttons were added: the three of row 0, then the one in
    // row 1, which is the last value in the expected lists.
    const auto columns = [&] {
        std::vector<short> out;
        for (const std::string& id : ids) out.push_back(model().item(id)->command()->getGridCol());
        return out;
    };
    struct Step {
        Workspace::CustomPalButtonMode mode;
        std::vector<short> columns;
        short span;
    };
    // The steps build on each other, each starting from the layout the one before left. Going from
    // one column to three adds two, so 5 and 7 become 7 and 9, and narrowing takes the same two
    // away. A mode with an unchanged span must not shift the row a second time.
    const Step steps[] = {
        {Workspace::kTextButton, {4, 7, 9, 5}, 3},     // column 5 to 7, the rest two right
        {Workspace::kWideIconButton, {4, 7, 9, 5}, 3}, // its three columns are its own
        {Workspace::kWideIconButton, {4, 7, 9, 5}, 3}, // the mode it shows: nothing moves
        {Workspace::kIconButton, {4, 5, 7, 5}, 1},     // two columns back
        {Workspace::kIconButton, {4, 5, 7, 5}, 1},
    };
    for (const Step& step : steps) {
        // Unlike setButtonMode on the command, this also sets the span and moves the neighbours.
        setCustomPaletteItemMode(first, step.mode);
        EXPECT_EQ(first.command()->getButtonMode(), step.mode);
        EXPECT_EQ(first.command()->getColSpan(), step.span) << int(step.mode);
        EXPECT_EQ(columns(), step.columns) << int(step.mode);
    }
}

// An icon read from a file keeps its proportions within 128 pixels and
// makes the button an icon; a file that is no picture leaves it empty.
TEST_F(CustomPalettesTest, IconsFromFilesAreBoundedAndAnUnreadableFileLeavesTheIconEmpty) {
    orvella_test::ScratchFolder scratch{"orvella-palette-icons-"};
    CustomPalette* palette = model().Create(PaletteRect{0, 0, 400, 64}, -1, L"Icons");
    model().AddObjectButton(palette, Placed<Commands::CCmdSetPaper>(0, 0, "Papers", "P"));
    model().AddObjectButton(palette, Placed<Commands::CCmdSetPaper>(1, 0, "Papers", "R"));
    CustomPalettes::CustomItem& item = *model().item(palette->items[0]);
    CCustomPalCommand* next = model().item(palette->items[1])->command();
    struct Case {
        unsigned long width, height, wantWidth, wantHeight;
    };
    // The longer side is brought down to 128 and the other follows: 250 * 128 / 500 = 64, and 128
    // * 128 / 300 = 54.6, which is cut to 54. A picture of 100 x 60 is within the bound and is not
    // enlarged.
    for (const Case& c : {Case{500, 250, 128, 64}, Case{100, 60, 100, 60}, Case{128, 300, 54, 128}}) {
        ImageBuffer picture;
        picture.makeBlankPicture(c.width, c.height);
        const std::string path = scratch.path() + "/icon.png";
        ASSERT_TRUE(picture.saveToPNG(TKvoStringUTF8(utf8_to_w(path))));
        // Starting from a text button makes the neighbour move away first, so that the icon has
        // something to undo: column 1 goes to 3 and back to 1.
        setCustomPaletteItemMode(item, Workspace::kTextButton);
        EXPECT_TRUE(setCustomPaletteItemIconFromFile(item, utf8_to_w(path)));
        EXPECT_EQ(item.command()->GetIcon()->width, c.wantWidth);
        EXPECT_EQ(item.command()->GetIcon()->height, c.wantHeight);
        EXPECT_EQ(item.command()->getButtonMode(), Workspace::kIconButton);
        EXPECT_EQ(next->getGridCol(), 1) << "pushed by the text button, back beside the icon";
    }
    // The name ends in .png but the content is plain text, so the result depends on the bytes and
    // not on the extension.
    const std::string text = scratch.write("notes.png", "no picture");
    EXPECT_FALSE(setCustomPaletteItemIconFromFile(item, utf8_to_w(text)));
    // The command still has an icon object after the failure, but one without pixels. Code that
    // draws it must check the pixels and not just the pointer.
    EXPECT_EQ(item.command()->GetIcon()->pixels, nullptr);
    EXPECT_EQ(item.command()->getButtonMode(), Workspace::kIconButton);
    EXPECT_FALSE(setCustomPaletteItemIconFromFile(item, utf8_to_w(scratch.path() + "/missing.png")));

    renameCustomPaletteItem(item, L"Grain <&> \u00e9");
    // The caption is held as plain UTF-8; escaping belongs to the written text.
    EXPECT_EQ(item.command()->getCaption(), "Grain <&> \xc3\xa9");
    renameCustomPaletteItem(item, L"");
    // An empty name is kept as an empty caption and does not fall back to the key.
    EXPECT_EQ(item.command()->getCaption(), "");
}

} // namespace

namespace {

// The places kept beside the palettes file: written and put back by id (a
// palette the text does not name stays where it is); a text that breaks the
// form is refused whole, with why, and moves nothing.
TEST_F(CustomPalettesTest, PlacesGoBackByIdAndABrokenPlacesTextMovesNothing) {
    // The four numbers of a rectangle all differ, and so do the two palettes, so swapped fields or
    // swapped palettes cannot go unnoticed.
    CustomPalette* inks = model().Create(PaletteRect{431, 287, 210, 70}, 3, L"Inks");
    CustomPalette* tools = model().Create(PaletteRect{517, 333, 300, 90}, 7, L"Tools");
    tools->visible = false;
    // Taken before the palettes are moved and before the third one exists, so it holds ids 3 and 7
    // but not 8.
    const std::string saved = model().placesText();
    inks->bounds = PaletteRect{1, 2, 3, 4};
    tools->bounds = PaletteRect{5, 6, 7, 8};
    tools->visible = true;
    CustomPalette* fresh = model().Create(PaletteRect{9, 9, 9, 9}, 8, L"Fresh");
    std::string why;
    ASSERT_TRUE(model().applyPlaces(saved, why)) << why;
    EXPECT_EQ(std::make_tuple(inks->bounds.x, inks->bounds.y, inks->bounds.width, inks->bounds.height, inks->visible),
              std::make_tuple(431, 287, 210, 70, true));
    EXPECT_EQ(std::make_tuple(tools->bounds.x, tools->bounds.y, tools->bounds.width, tools->bounds.height,
                              tools->visible),
              std::make_tuple(517, 333, 300, 90, false));
    EXPECT_EQ(fresh->bounds.x, 9) << "a palette the text does not name stays";

    // The opening shared by the refused texts and the accepted one at the end.
    const std::string head = "<?xml version=\"1.0\"?>\n<custompaletteplaces>";
    const std::string good = "<palette id=\"3\" x=\"10\" y=\"20\" width=\"30\" height=\"40\" visible=\"true\"/>";
    // The field why is a piece the message must contain: the name of the wrong element or
    // attribute, or a few words on the fault. The attribute cases show that a coordinate must be a
    // plain whole number (not 1e3) of limited size, that a width may not be negative, that an id
    // must fit the model's range and that visible may not be left out. In the last case the spaces
    // alone reach the size limit and the tags push the text past it.
    const struct {
        std::string text;
        const char* why;
    } refused[] = {
        {"not xml <", "well-formed"},
        {"<?xml version=\"1.0\"?>\n<palettelayout/>", "<palettelayout>"},
        {head + "<place id=\"3\"/></custompaletteplaces>", "<place>"},
        {head + good + good + "</custompaletteplaces>", "placed twice"},
        {head + "<palette id=\"3\" x=\"1e3\" y=\"0\" width=\"0\" height=\"0\" visible=\"true\"/></custompaletteplaces>",
         "\"x\""},
        {head + "<palette id=\"3\" x=\"0\" y=\"0\" width=\"-5\" height=\"0\" visible=\"true\"/></custompaletteplaces>",
         "\"width\""},
        {head + "<palette id=\"3\" x=\"0\" y=\"100001\" width=\"0\" height=\"0\" visible=\"true\"/></custompaletteplaces>",
         "\"y\""},
        {head + "<palette id=\"40000\" x=\"0\" y=\"0\" width=\"0\" height=\"0\" visible=\"true\"/></custompaletteplaces>",
         "\"id\""},
        {head + "<palette id=\"3\" x=\"0\" y=\"0\" width=\"0\" height=\"0\"/></custompaletteplaces>", "\"visible\""},
        {head + good + std::string(CustomPalettes::kMostPlacesBytes, ' ') + "</custompaletteplaces>", "larger"},
    };
    for (const auto& one : refused) {
        // Emptied so that a message from the case before cannot satisfy the check.
        why.clear();
        EXPECT_FALSE(model().applyPlaces(one.text, why)) << one.text.substr(0, 120);
        EXPECT_NE(why.find(one.why), std::string::npos) << why;
        // The text with the repeated palette begins with a valid entry that would put x at 10.
        // Staying at 431 shows that the whole text is checked before any palette is moved.
        EXPECT_EQ(inks->bounds.x, 431) << "nothing moved by " << one.text.substr(0, 120);
    }
    // The same entry is accepted on its own, so the refusals above came from what was added to it.
    ASSERT_TRUE(model().applyPlaces(head + good + "</custompaletteplaces>", why)) << why;
    EXPECT_EQ(std::make_tuple(inks->bounds.x, inks->bounds.y, inks->bounds.width, inks->bounds.height),
              std::make_tuple(10, 20, 30, 40));
}

} // namespace
