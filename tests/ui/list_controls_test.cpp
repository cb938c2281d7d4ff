// The list controls of palettes: a drop-down and a list of rows bound to a
// list source by name, showing its entries and selection as they change and
// selecting the entry the user chooses; the shipped brush selector's layout
// reads; a picture label shows its image and tells the pointer over it.
#include "databinding/data_source.h"
#include "databinding/item_interfaces.h"
#include "databinding/item_preview_event.h"
#include "databinding/list_data_source.h"
#include "platform/image/image_buffer.h"
#include "platform/ui/mouse_event_arguments.h"
#include "support/golden_image.h"
#include "ui/layout_files.h"
#include "ui_fixture.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTest>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::UI;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;
using Names = DataBinding::ListDataSource<std::wstring>;

using ListControls = UiTest;

// The two sources are filled before the window starts, so the first checks cover what the controls
// take over when built and the later ones cover changes made while they live. Each binding is
// tested both ways: a control's choice must reach the source's selected key, and a change of the
// source must reach the control.
TEST_F(ListControls, RowsFollowTheListAndAChoiceSelectsIt) {
    ScratchFolder folder;
    folder.write("Palettes/Lists.xml", "<palette name=\"Lists\"><choicelist source=\"test-choices\"/>"
                                       "<itemlist source=\"test-rows\" icons=\"true\"/></palette>");
    Names choices("test-choices", std::wstring(), false);
    Names rows("test-rows", std::wstring(), false);
    for (const wchar_t* key : {L"a", L"b", L"c"}) {
        // The arguments are key, shown value and whether the entry is enabled. For L"c" the box
        // gets the text "choice c" while the source reports the key "c", so the checks can tell
        // the two apart.
        choices.addBack(key, std::wstring(L"choice ") + key, true);
        rows.addBack(key, std::wstring(L"row ") + key, true);
    }
    // Selected before start, so the list has to pick up a selection that already exists. The
    // choices get none, which is the opposite case for the box.
    rows.setSelectedIndex(1);
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Lists");
    // ASSERT leaves the test at once, which is needed here because the pointer is dereferenced
    // next. EXPECT would carry on and crash.
    ASSERT_NE(palette, nullptr);
    auto* box = palette->findChild<QComboBox*>();
    auto* list = palette->findChild<QListWidget*>();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(2), QStringLiteral("choice c"));
    // A QComboBox makes its first entry current when entries are added to an empty box, so -1
    // holds only if the control puts the source's lack of a selection back.
    EXPECT_EQ(box->currentIndex(), -1);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 1);

    // Setting the index in code emits currentIndexChanged but not activated, so this stands in for
    // the user only as long as the control reacts to the index change.
    box->setCurrentIndex(2);
    EXPECT_EQ(choices.getSelectedKey(), L"c");
    list->setCurrentRow(0);
    EXPECT_EQ(rows.getSelectedKey(), L"a");

    // Changes of the lists show at once; a disabled entry cannot be chosen.
    rows.addBack(L"d", L"row d", false);
    // Asserted before item(3) is used, since QListWidget returns null for a row it does not have.
    ASSERT_EQ(list->count(), 4);
    EXPECT_FALSE(list->item(3)->flags() & Qt::ItemIsEnabled);
    // The opposite direction to setCurrentRow above: the program selects in the source and the
    // list has to move its current row from 0 to 2.
    rows.setSelectedIndex(2);
    EXPECT_EQ(list->currentRow(), 2);
    choices.addBack(L"d", L"choice d", false);
    ASSERT_EQ(box->count(), 4);
    // Whether a single entry is enabled is kept in the box's model, not in the box. QComboBox uses
    // a QStandardItemModel by default, and the cast gives null if the control ever installs
    // another kind.
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(3)->isEnabled());
    // The entry before the new one must stay enabled, so disabling one entry may not spread to the
    // others.
    EXPECT_TRUE(model->item(2)->isEnabled());
    // Cleared while "c" is still the selected key, so the box must also cope with losing its
    // selected entry.
    choices.clear();
    EXPECT_EQ(box->count(), 0);
}

TEST_F(ListControls, TheBrushSelectorLayoutReads) {
    std::string error;
    const auto layout = ReadPaletteLayout(shippedLayouts() + "/Palettes/Brushes.xml", error);
    ASSERT_TRUE(layout) << error;
    ScratchFolder folder;
    // Each bad layout has one fault, so a failure points at one rule: a list without a source,
    // then a flag value of "yes" on a list that has its source, then a drop-down without a source.
    // The write call returns the path that the reader is given.
    EXPECT_FALSE(ReadPaletteLayout(folder.write("a.xml", "<palette name=\"P\"><itemlist/></palette>"), error));
    EXPECT_FALSE(ReadPaletteLayout(folder.write("b.xml", "<palette name=\"P\"><itemlist source=\"x\" icons=\"yes\"/></palette>"), error));
    EXPECT_FALSE(ReadPaletteLayout(folder.write("c.xml", "<palette name=\"P\"><choicelist/></palette>"), error));
}

// A library item that only has an id.
class IdItem : public DataBinding::ILibraryItem {
public:
    explicit IdItem(std::wstring id) : mId(std::move(id)) {}
    std::wstring GetKey() const override { return mId; }
    // Differs from the key on purpose: for the id "one" it gives "items|one", so the hover test
    // can see that the unique id is reported and not the key.
    std::wstring GetUniqueId() const override { return L"items|" + mId; }
    std::wstring GetDisplayName() const override { return mId; }
    bool IsVisible() const override { return true; }
    std::string GetType() const override { return "ITEM"; }
    void Select() override {}
    // Having no icon is told by a null pointer together with size 0. The size is written in this
    // case too, so the caller does not read an unset value.
    const unsigned char* GetIcon(unsigned long& size) const override {
        size = 0;
        return nullptr;
    }

private:
    std::wstring mId;
};

// Keeps the ids a hover named.
class HoverResponder : public DataBinding::EventResponder {
public:
    HoverResponder() : EventResponder("test-hover") {}
    void onEvent(const DataBinding::IEvent*, const DataBinding::IEventSender*,
                 const DataBinding::IEventArguments* arguments) override {
        // Arguments of another type, or null ones, make the cast give null and are passed over, so
        // ids grows only for item previews.
        if (const auto* preview = dynamic_cast<const DataBinding::LibraryItemPreviewEventArgs*>(arguments))
            ids.push_back(preview->itemId());
    }
    std::vector<std::wstring> ids;
};

TEST_F(ListControls, AHoveredRowNamesItsItemAndAPictureLabelShowsItsFile) {
    ScratchFolder folder;
    folder.write("Palettes/Items.xml", "<palette name=\"Items\"><itemlist source=\"test-items\" hover=\"test-hover\"/>"
                                       "<label source=\"test-picture\" picture=\"true\"/></palette>");
    // The source holds plain pointers to these items and does not own them. They are declared
    // first because locals are destroyed in reverse order, so the source goes before its items do.
    IdItem first(L"one"), second(L"two");
    DataBinding::ListDataSource<DataBinding::ILibraryItem*> items("test-items", nullptr, false);
    items.addBack(&first, L"one", true);
    items.addBack(&second, L"two", true);
    orvella_test::PngContent png;
    png.width = 3;
    png.height = 2;
    png.colorType = 2; // RGB
    // Three bytes for each of the 3 x 2 pixels, 18 in all, as colour type 2 requires.
    png.samples.assign(3 * 2 * 3, 200);
    const std::string picture = folder.write("preview.png", orvella_test::EncodePng(png));
    DataBinding::DataSource<std::wstring> path("test-picture", std::wstring(), false);
    HoverResponder hover;
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Items");
    ASSERT_NE(palette, nullptr);
    auto* list = palette->findChild<QListWidget*>();
    auto* label = palette->findChild<QLabel*>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(label, nullptr);
    // The signal is emitted directly, so the test does not depend on where the rows lie on screen.
    // Row 1 goes first, so the expected order differs from the list's order and a wrong row would
    // show.
    emit list->itemEntered(list->item(1));
    emit list->itemEntered(list->item(0));
    EXPECT_EQ(hover.ids, (std::vector<std::wstring>{L"items|two", L"items|one"}));
    // The path is set only after the window is up, so the label has to load the picture on a
    // change of the source.
    path.setValue(std::wstring(picture.begin(), picture.end()), nullptr);
    EXPECT_EQ(label->pixmap().size(), QSize(3, 2));
    // The source's value is a string, so a label that ignored the picture flag would show the path
    // as its text.
    EXPECT_TRUE(label->text().isEmpty());
}

// A solid RGB picture of width x height as PNG bytes.
std::string SolidPng(uint32_t width, uint32_t height, uint8_t red, uint8_t green, uint8_t blue) {
    orvella_test::PngContent png;
    png.width = width;
    png.height = height;
    png.colorType = 2; // RGB
    // Adds one red, green, blue triple per pixel. A 204 x 44 picture gets 8976 triples, or 26928
    // bytes.
    for (uint32_t i = 0; i < width * height; ++i) png.samples.insert(png.samples.end(), {red, green, blue});
    return orvella_test::EncodePng(png);
}

// A library item with an icon and, when given, a picture of its own for lists.
class PicturedItem : public IdItem {
public:
    PicturedItem(std::wstring id, std::string icon, std::string picture)
        : IdItem(std::move(id)), mIcon(std::move(icon)), mPicture(std::move(picture)) {}
    const unsigned char* GetIcon(unsigned long& size) const override { return Bytes(mIcon, size); }
    // An empty picture string means the item has none of its own, and the icon is handed out
    // instead with its own size.
    const unsigned char* GetListPicture(unsigned long& size) const override {
        return mPicture.empty() ? GetIcon(size) : Bytes(mPicture, size);
    }

private:
    // The pointer leads into the string passed in and the caller does not own it. Pass only
    // strings that outlive its use, such as the members here, which live as long as the item.
    static const unsigned char* Bytes(const std::string& bytes, unsigned long& size) {
        size = static_cast<unsigned long>(bytes.size());
        return reinterpret_cast<const unsigned char*>(bytes.data());
    }
    std::string mIcon, mPicture;
};

// The colour at the middle of a row's picture as the list shows it.
QColor MiddleOf(const QListWidget& list, int row) {
    // QIcon scales a pixmap down to the asked size but not up. The middle is taken from the image
    // actually returned, so it is right at either size: a 102 x 22 result is read at 51, 11.
    const QImage shown = list.item(row)->icon().pixmap(list.iconSize()).toImage();
    return shown.pixelColor(shown.width() / 2, shown.height() / 2);
}

// Rows of pictures show each item's picture for lists (a brush variant's
// stroke) at the size the layout gives, its icon when it has no such
// picture, and name the item when the pointer rests on it.
TEST_F(ListControls, RowsShowTheItemsListPicturesAtTheirSizeAndTheirNamesOnHover) {
    ScratchFolder folder;
    folder.write("Palettes/Strokes.xml", "<palette name=\"Strokes\"><itemlist source=\"test-strokes\" icons=\"true\" "
                                         "iconwidth=\"102\" iconheight=\"22\"/></palette>");
    // Green appears in neither stroke, so a row that wrongly showed its icon would fail the colour
    // checks. The strokes are exactly twice the row's 102 x 22, so they scale without a change of
    // proportions.
    const std::string square = SolidPng(8, 8, 0, 200, 0);
    PicturedItem red(L"Red Stroke", square, SolidPng(204, 44, 220, 0, 0));
    PicturedItem blue(L"Blue Stroke", square, SolidPng(204, 44, 0, 0, 220));
    PicturedItem plain(L"Plain", square, std::string());
    DataBinding::ListDataSource<DataBinding::ILibraryItem*> items("test-strokes", nullptr, false);
    for (PicturedItem* item : {&red, &blue, &plain}) items.addBack(item, item->GetDisplayName(), true);
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Strokes");
    ASSERT_NE(palette, nullptr);
    auto* list = palette->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->iconSize(), QSize(102, 22));
    // The icon must hold the picture at its full size and leave the scaling to the view. On an
    // empty list value(0) gives an invalid size, so the check fails without a crash.
    EXPECT_EQ(list->item(0)->icon().availableSizes().value(0), QSize(204, 44)) << "the stroke, not the icon";
    EXPECT_EQ(MiddleOf(*list, 0), QColor(220, 0, 0));
    EXPECT_EQ(MiddleOf(*list, 1), QColor(0, 0, 220)) << "each row its own picture";
    EXPECT_EQ(list->item(2)->icon().availableSizes().value(0), QSize(8, 8)) << "the icon of an item without";
    for (int row = 0; row < 3; ++row) EXPECT_EQ(list->item(row)->toolTip(), list->item(row)->text());
    // The loop above would also pass if text and tooltip were both empty, so one name is checked
    // literally.
    EXPECT_EQ(list->item(1)->toolTip(), QStringLiteral("Blue Stroke"));

    // A size that is no number of pixels is a fault of the file.
    std::string error;
    EXPECT_FALSE(ReadPaletteLayout(
        folder.write("c.xml", "<palette name=\"P\"><itemlist source=\"x\" icons=\"true\" iconwidth=\"0\"/></palette>"),
        error));
    // The message has to name the faulty attribute, so that whoever edits the layout can find it.
    EXPECT_NE(error.find("iconwidth"), std::string::npos) << error;
    EXPECT_FALSE(ReadPaletteLayout(
        folder.write("d.xml", "<palette name=\"P\"><itemlist source=\"x\" iconheight=\"wide\"/></palette>"), error));
}

// Hears the pointer events of a picture label, in the order they come.
class PointerResponder : public DataBinding::EventResponder {
public:
    // The responders share one log by reference, which keeps the order across different events.
    // The vector must outlive them and is therefore declared before them in the test.
    PointerResponder(const std::string& name, std::vector<std::string>& log) : EventResponder(name), log(log) {}
    void onEvent(const DataBinding::IEvent*, const DataBinding::IEventSender*,
                 const DataBinding::IEventArguments* arguments) override {
        // An event without mouse arguments is still logged, as the name followed by "none", so it
        // makes the comparison fail instead of going unnoticed.
        const auto* mouse = dynamic_cast<const Framework::MouseEventArguments*>(arguments);
        log.push_back(getName() + (mouse ? " " + std::to_string(mouse->point.x) + "," + std::to_string(mouse->point.y)
                                         : std::string(" none")));
    }
    std::vector<std::string>& log;
};

TEST_F(ListControls, APictureLabelShowsItsImageAndTellsThePointerInItsPixels) {
    ScratchFolder folder;
    folder.write("Palettes/Pointed.xml",
                 "<palette name=\"Pointed\"><label source=\"test-image\" picture=\"true\" mouse=\"test-pad\"/>"
                 "<label text=\"Plain\" source=\"test-image\" picture=\"true\"/></palette>");
    Platform::ImageBuffer image;
    // The number holds alpha in its highest byte and red in its lowest, so 0xFF0000FF is red and
    // 0xFFFF0000 below is blue.
    image.makeSolidPicture(40, 30, 0xFF0000FFu); // red, opaque
    DataBinding::DataSource<Platform::ImageBuffer*> source("test-image", &image, false);
    std::vector<std::string> log;
    // The names are the layout's mouse prefix "test-pad" with a suffix for each kind of event. A
    // responder with a differently spelled name would hear nothing.
    PointerResponder down("test-pad-onMouseDown", log), drag("test-pad-onDrag", log), up("test-pad-onMouseUp", log);
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Pointed");
    ASSERT_NE(palette, nullptr);
    const QList<QLabel*> labels = palette->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    QLabel* pad = labels[0];
    ASSERT_EQ(pad->pixmap().size(), QSize(40, 30));
    EXPECT_EQ(pad->pixmap().toImage().pixel(3, 3), qRgb(255, 0, 0));
    // A changed image shows at its notice.
    image.makeSolidPicture(40, 30, 0xFFFF0000u); // blue
    // The image was repainted in place and the source still holds the same pointer, so nothing
    // tells the label of the change until this call.
    source.notify(nullptr);
    EXPECT_EQ(pad->pixmap().toImage().pixel(3, 3), qRgb(0, 0, 255));
    // Moves without a press tell nothing; press, drag, release in order.
    QTest::mouseMove(pad, QPoint(5, 5));
    QTest::mousePress(pad, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    // A move event names no button as its cause but lists the left one as held, which is what
    // makes it a drag. It is built by hand to state both exactly.
    QMouseEvent move(QEvent::MouseMove, QPointF(17, 20), pad->mapToGlobal(QPointF(17, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pad, &move);
    QTest::mouseRelease(pad, Qt::LeftButton, Qt::NoModifier, QPoint(17, 20));
    const QPoint origin = pad->contentsRect().topLeft();
    // Positions are sent in the label's coordinates but reported from the corner of its contents.
    // With a corner at 1,1 the press at 10,12 would be expected as 9,11.
    const auto at = [&](const char* name, int x, int y) {
        return std::string(name) + " " + std::to_string(x - origin.x()) + "," + std::to_string(y - origin.y());
    };
    // The whole log is compared, so this also proves that the move before the press left no entry.
    EXPECT_EQ(log, (std::vector<std::string>{at("test-pad-onMouseDown", 10, 12), at("test-pad-onDrag", 17, 20),
                                             at("test-pad-onMouseUp", 17, 20)}));
    // The plain label keeps its text and tells no events.
    log.clear();
    QTest::mousePress(labels[1], Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::mouseRelease(labels[1], Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_TRUE(log.empty());
}

TEST_F(ListControls, APointerPrefixOnALabelWithoutAPictureIsAFaultOfTheFile) {
    ScratchFolder folder;
    // The two layouts' labels differ only in the picture flag, so the flag alone decides whether
    // the mouse prefix is accepted.
    const std::string bad =
        folder.write("Bad.xml", "<palette name=\"Bad\"><label source=\"test-image\" mouse=\"test-pad\"/></palette>");
    const std::string good = folder.write(
        "Good.xml", "<palette name=\"Good\"><label source=\"test-image\" picture=\"true\" mouse=\"test-pad\"/></palette>");
    std::string error;
    EXPECT_FALSE(ReadPaletteLayout(bad, error));
    EXPECT_NE(error.find("picture"), std::string::npos) << error;
    // Emptied so that the message shown if the good layout fails cannot be the one left by the bad
    // layout.
    error.clear();
    const auto read = ReadPaletteLayout(good, error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->controls.size(), 1u);
    // The prefix is kept as written, without any of the event suffixes.
    EXPECT_EQ(read->controls[0].event, "test-pad");
}

} // namespace
