// The colour mixer's controls on screen, over a pad of the test's own: the
// pad view makes and renders the pad when it shows and shows exactly the rows
// the pad serves, redraws only the pad's update rectangle when
// "mixer-needs-update" rises, hands presses, drags and releases to the pad at
// view pixels and tells modifier keys held over it; the swatch grid draws the
// colours its list's captions name and fires pick or store with the swatch's
// index; a menu button runs its items and lists through the command table.
#include "commands/command_table.h"
#include "databinding/color_swatch_event.h"
#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/list_data_source.h"
#include "platform/services/color_mixer.h"
#include "platform/ui/ui_geometry.h"
#include "ui/layout_files.h"
#include "ui/mixer_widgets.h"
#include "ui_fixture.h"

#include <QDockWidget>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::UI;
using orvella_test::ScratchFolder;
using orvella_test::UiTest;

using MixerWidgets = UiTest;

// A pad that records what the view asks and serves rows whose words name
// their view pixel and the pad's generation, so that a redraw shows.
class FakePad : public Framework::IColorMixCanvas {
public:
    // Only a reference to the flag is kept, so the source must outlive the pad; the tests declare
    // `needs` first for that reason.
    explicit FakePad(DataBinding::DataSource<bool>& needs) : mNeeds(needs) {}
    int GetWidth() override { return 1600; }
    int GetHeight() override { return 1600; }
    unsigned int GetBackgroundColor() const override { return 0xFFFFFFFBu; }
    void SetBackgroundColor(unsigned int) override {}
    int MouseDown(int x, int y, int id) override { return record("down", x, y, id); }
    int MouseDrag(int x, int y, int id) override { return record("drag", x, y, id); }
    int MouseUp(int x, int y, int id) override { return record("up", x, y, id); }
    int MouseEnter() override {
        events.push_back("enter");
        return 1;
    }
    void Initialize() override { ++initialized; }
    // Fetching the rectangle also lowers the flag, and this happens while the view is still
    // answering the raise. A test can therefore read the flag as false right after setting it to
    // true.
    void GetUpdateRect(Platform::Rect& out) override {
        out = update;
        ++updateRectCalls;
        mNeeds.setValue(false, nullptr);
    }
    bool HasCanvas() const override { return true; }
    int GetCurrentCursor() override { return cursor; }
    bool ToggleBrushLoading() override { return false; }
    bool IsBrushLoading() override { return false; }
    // Renders into a buffer that starts at the requested corner, not at the view's origin, while
    // the words still name view pixels. For a request of 10, 20, 30 by 15, the first word is that
    // of pixel 10,20, and index 30 starts the row of pixel 10,21.
    void generatePixelRowPointers(short x, short y, short w, short h, short vw, short vh) override {
        requests.push_back(QRect(x, y, w, h));
        view = QSize(vw, vh);
        mWidth = w;
        // Each request replaces the whole buffer, so row pointers handed out for an earlier
        // request must not be used after this.
        mRows.assign(size_t(w) * size_t(h), 0);
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
                mRows[size_t(row) * size_t(w) + size_t(column)] = word(x + column, y + row);
    }
    // The row counts from the top of the last request, so it must be below that request's height.
    // Before anything is rendered the answer is null.
    unsigned int* getPixelRowPointer(short row) override {
        return mRows.empty() ? nullptr : mRows.data() + size_t(row) * size_t(mWidth);
    }

    // The word served for a view pixel; the top byte is the pad's own, which
    // the view does not show.
    unsigned int word(int x, int y) const {
        // Generation 2 at pixel 10,20 gives 0xAB020A14. A coordinate keeps only its low byte,
        // which is enough to tell pixels apart because the views here are at most 120 pixels wide.
        // The generation has to stay below 256 or it would run into the top byte.
        return 0xAB000000u | uint32_t(generation) << 16 | uint32_t(x & 0xFF) << 8 | uint32_t(y & 0xFF);
    }

    int initialized = 0;
    int updateRectCalls = 0;
    // Tests raise this before they cause a redraw; pixels drawn earlier keep the old number in
    // their words, which separates redrawn pixels from those left alone.
    int generation = 1;
    int cursor = 206;
    Platform::Rect update;
    std::vector<QRect> requests;
    QSize view;
    // Pointer calls in the order they came, as words such as "down 30 40 0": the call, the view
    // pixel, then the id.
    std::vector<std::string> events;

private:
    int record(const char* what, int x, int y, int id) {
        events.push_back(std::string(what) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                         std::to_string(id));
        return 1;
    }
    DataBinding::DataSource<bool>& mNeeds;
    std::vector<unsigned int> mRows;
    // The row length of the last request, used as the stride into the buffer.
    int mWidth = 0;
};

struct PadSource : Framework::IColorMixerSource {
    Framework::IColorMixCanvas* pad = nullptr;
    Framework::IColorMixCanvas* getColorMixer() override { return pad; }
};

// Registers a pad for the test's duration.
struct RegisteredPad {
    // The address of this object's own member is registered, so the object must stay where it was
    // made. The tests declare it before the view that uses the pad, so the view is destroyed while
    // the pad is still registered.
    explicit RegisteredPad(Framework::IColorMixCanvas* pad) {
        source.pad = pad;
        Framework::ColorMixerSource::set(&source);
    }
    ~RegisteredPad() { Framework::ColorMixerSource::set(nullptr); }
    PadSource source;
};

// Whether the view shows, at each pixel, the pad's word of the generation
// `generations` holds for it (row after row).
void expectPicture(const MixerPadView& view, FakePad& pad, const std::vector<int>& generations) {
    const QImage& picture = view.picture();
    // Guards the indexing below. A failed assertion leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(generations.size(), size_t(picture.width()) * size_t(picture.height()));
    // The pad's word depends on its current generation, so the loop sets that generation pixel by
    // pixel; the kept value must be put back on both ways out.
    const int kept = pad.generation;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            pad.generation = generations[size_t(y) * size_t(picture.width()) + size_t(x)];
            // The picture is expected to be opaque: the pad's top byte is replaced by 0xFF, so the
            // word 0xAB010503 for pixel 5,3 must show as 0xFF010503.
            const uint32_t wanted = 0xFF000000u | (pad.word(x, y) & 0x00FFFFFFu);
            if (picture.pixel(x, y) != wanted) {
                // FAIL returns from the function, so the generation is restored first. Stopping at
                // the first wrong pixel also keeps a broken picture from filling the log.
                pad.generation = kept;
                FAIL() << "pixel " << x << "," << y << " is " << std::hex << picture.pixel(x, y) << ", not "
                       << wanted;
            }
        }
    pad.generation = kept;
}

// The generations of a whole view of one generation.
std::vector<int> allOf(const QSize& size, int generation) {
    return std::vector<int>(size_t(size.width()) * size_t(size.height()), generation);
}

TEST_F(MixerWidgets, ThePadIsMadeOnceAndShownWholeAsItsRowsSay) {
    DataBinding::DataSource<bool> needs("mixer-needs-update", false, false);
    FakePad pad(needs);
    {
        // Without a pad the view shows nothing and asks nobody.
        MixerPadView empty;
        empty.resize(50, 40);
        empty.show();
        EXPECT_TRUE(empty.picture().isNull());
        // There is nothing to compare here: the press passes if the view takes it without a pad to
        // hand it to.
        QTest::mousePress(&empty, Qt::LeftButton, {}, QPoint(5, 5));
    }
    RegisteredPad registered(&pad);
    MixerPadView view;
    view.resize(120, 90);
    EXPECT_EQ(pad.initialized, 0) << "nothing is made before the view shows";
    view.show();
    EXPECT_EQ(pad.initialized, 1);
    ASSERT_FALSE(pad.requests.empty());
    // Only the last request is checked, so the view may render more than once while it is being
    // shown.
    EXPECT_EQ(pad.requests.back(), QRect(0, 0, 120, 90));
    EXPECT_EQ(pad.view, QSize(120, 90));
    ASSERT_EQ(view.picture().size(), QSize(120, 90));
    expectPicture(view, pad, allOf(QSize(120, 90), 1));

    // A resize renders it all again at the new size; a second show makes
    // nothing new.
    pad.generation = 2;
    // A visible widget gets its resize event during this call, so the new request can be checked
    // without running the event loop.
    view.resize(70, 60);
    EXPECT_EQ(pad.requests.back(), QRect(0, 0, 70, 60));
    EXPECT_EQ(pad.view, QSize(70, 60));
    expectPicture(view, pad, allOf(QSize(70, 60), 2));
    view.hide();
    view.show();
    EXPECT_EQ(pad.initialized, 1);
}

TEST_F(MixerWidgets, ARaisedUpdateFlagRedrawsOnlyThePadsRectangle) {
    DataBinding::DataSource<bool> needs("mixer-needs-update", false, false);
    FakePad pad(needs);
    RegisteredPad registered(&pad);
    MixerPadView view;
    view.resize(100, 80);
    view.show();
    // Showing renders the view without fetching an update rectangle, so the count at the end of
    // the test comes from raised flags alone.
    ASSERT_EQ(pad.updateRectCalls, 0);

    struct Case {
        const char* what;
        Platform::Rect update;
        // Worked out for the second case: x runs from -5 to 45 and is cut to 0, leaving 45
        // columns; y runs from 70 to 110 and is cut at 80, leaving 10 rows.
        QRect drawn; // what the view asks for, limited to the view
    } const cases[] = {
        {"inside", {10, 20, 30, 15}, QRect(10, 20, 30, 15)},
        {"over the left and bottom edges", {-5, 70, 50, 40}, QRect(0, 70, 45, 10)},
        {"the whole pad, zoomed out", {-32000, -32000, 64000, 64000}, QRect(0, 0, 100, 80)},
    };
    int generation = 1;
    // The generation expected at each pixel, carried from case to case. Pixels outside a case's
    // rectangle must still show what an earlier case drew there, so a view that redraws too much
    // fails.
    std::vector<int> shown = allOf(QSize(100, 80), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Raised before the flag, so that whatever the view fetches in answer carries a number not
        // yet in the picture.
        pad.generation = ++generation;
        pad.update = c.update;
        const size_t asked = pad.requests.size();
        needs.setValue(true, nullptr);
        EXPECT_FALSE(needs.getValue()) << "fetching the rectangle lowers the flag";
        ASSERT_EQ(pad.requests.size(), asked + 1);
        EXPECT_EQ(pad.requests.back(), c.drawn);
        EXPECT_EQ(pad.view, QSize(100, 80));
        // QRect's bottom and right are the last pixels inside it, hence the inclusive loops: for
        // 0, 70, 45 by 10 they are 79 and 44.
        for (int y = c.drawn.top(); y <= c.drawn.bottom(); ++y)
            for (int x = c.drawn.left(); x <= c.drawn.right(); ++x) shown[size_t(y) * 100 + size_t(x)] = generation;
        expectPicture(view, pad, shown);
    }
    // An empty rectangle, or one beside the view, draws nothing.
    pad.update = {200, 10, 30, 30};
    const size_t asked = pad.requests.size();
    needs.setValue(true, nullptr);
    EXPECT_EQ(pad.requests.size(), asked);
    // Three cases and this one: the rectangle is fetched even when nothing of it lies in the view,
    // and fetching it is what lowers the flag.
    EXPECT_EQ(pad.updateRectCalls, 4);
}

TEST_F(MixerWidgets, PressDragAndReleaseReachThePadAtViewPixels) {
    DataBinding::DataSource<bool> needs("mixer-needs-update", false, false);
    FakePad pad(needs);
    RegisteredPad registered(&pad);
    MixerPadView view;
    view.resize(100, 80);
    view.show();
    QTest::mouseMove(&view, QPoint(20, 30)); // no button: no drag
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mouseMove(&view, QPoint(35, 47));
    QTest::mouseMove(&view, QPoint(130, 90)); // beyond the view: the pad decides
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(130, 90));
    // A right click must add no event, neither a press nor a release.
    QTest::mouseClick(&view, Qt::RightButton, {}, QPoint(10, 10));
    // Mouse moves may bring enter events as well, which are not the subject here, so they are
    // dropped before the order is compared.
    std::vector<std::string> pointer;
    for (const std::string& e : pad.events)
        if (e != "enter") pointer.push_back(e);
    EXPECT_EQ(pointer, (std::vector<std::string>{"down 30 40 0", "drag 35 47 0", "drag 130 90 0", "up 130 90 0"}));
}

// Counts the modifier events the view fires.
struct ModifierWatch : DataBinding::EventResponder {
    // The responder is matched by this name, which has to be the one the view fires.
    ModifierWatch() : EventResponder("onMixerModifiersChanged") {}
    void onEvent(const DataBinding::IEvent*, const DataBinding::IEventSender*,
                 const DataBinding::IEventArguments*) override {
        ++fired;
    }
    int fired = 0;
};

TEST_F(MixerWidgets, ModifierKeysOverThePadAreToldAndTheCursorFollowsTheTool) {
    DataBinding::DataSource<bool> needs("mixer-needs-update", false, false);
    FakePad pad(needs);
    RegisteredPad registered(&pad);
    ModifierWatch watch;
    DataBinding::EventResponderRegistry::instance()->add(&watch);
    MixerPadView view;
    view.resize(100, 80);
    view.show();
    pad.cursor = 204;
    // Keys count only while the pointer is over the pad, so the enter event is sent by hand
    // instead of relying on where the real pointer is.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(&view, &enter);
    EXPECT_EQ(pad.events, std::vector<std::string>{"enter"});
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor) << "the sample tool's cursor";

    struct Case {
        Qt::Key key;
        // Events expected for the press alone; the release must add as many again, so a modifier
        // key gives two in all and an ordinary key none.
        int fires;
    } const cases[] = {{Qt::Key_Alt, 1}, {Qt::Key_Control, 1}, {Qt::Key_Shift, 1}, {Qt::Key_Space, 1}, {Qt::Key_A, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        const int before = watch.fired;
        QTest::keyPress(&view, c.key);
        EXPECT_EQ(watch.fired, before + c.fires);
        QTest::keyRelease(&view, c.key);
        EXPECT_EQ(watch.fired, before + 2 * c.fires) << "the release is told too";
    }
    // The pad's tool changed with the keys: the cursor shows the new one.
    pad.cursor = 205;
    QTest::keyPress(&view, Qt::Key_Space);
    // The shape was a cross until now, so an open hand proves that the view asked the pad for its
    // cursor again on the key press.
    EXPECT_EQ(view.cursor().shape(), Qt::OpenHandCursor);
    QTest::keyRelease(&view, Qt::Key_Space);

    // Away from the pad the keys are not its business.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    const int before = watch.fired;
    QTest::keyPress(&view, Qt::Key_Alt);
    QTest::keyRelease(&view, Qt::Key_Alt);
    EXPECT_EQ(watch.fired, before);
    DataBinding::EventResponderRegistry::instance()->remove(&watch);
}

TEST_F(MixerWidgets, CursorNumbersHaveTheirShapes) {
    struct Case {
        int number;
        Qt::CursorShape shape;
    } const cases[] = {{204, Qt::CrossCursor}, {205, Qt::OpenHandCursor}, {206, Qt::CrossCursor},
                       {208, Qt::BitmapCursor}, {209, Qt::BitmapCursor}, {215, Qt::PointingHandCursor},
                       {255, Qt::CrossCursor},  {0, Qt::ArrowCursor},    {-1, Qt::ArrowCursor}};
    for (const Case& c : cases) EXPECT_EQ(MixerCursor(c.number).shape(), c.shape) << c.number;
    // Both numbers give a bitmap cursor, so the shape alone cannot tell them apart and their
    // images are compared.
    EXPECT_NE(MixerCursor(208).pixmap().toImage(), MixerCursor(209).pixmap().toImage())
        << "zoom in and out look different";
}

TEST_F(MixerWidgets, SwatchCaptionsNameTheirColours) {
    struct Case {
        const wchar_t* caption;
        // The colour packed as red, green, blue from the high byte down: 224, 29, 45 are 0xE0,
        // 0x1D, 0x2D. No value means the caption is refused as a whole, be it for a part over 255,
        // a missing or misplaced part, too many digits or text after the end.
        std::optional<uint32_t> rgb;
    } const cases[] = {
        {L"R:224, G:29, B: 45", 0xE01D2Du},
        {L"R:0, G:0, B: 0", 0x000000u},
        {L"R:255, G:255, B: 255", 0xFFFFFFu},
        {L"R: 1,G:2,B:3", 0x010203u},
        {L"R:256, G:0, B: 0", std::nullopt},
        {L"R:1, G:2", std::nullopt},
        {L"R:1, G:2, B: 3 and more", std::nullopt},
        {L"G:1, R:2, B: 3", std::nullopt},
        {L"R:, G:2, B: 3", std::nullopt},
        {L"R:00001, G:2, B: 3", std::nullopt},
        {L"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Copies the wide caption character by character into a narrow string for the trace, which
        // works because the captions are plain ASCII.
        SCOPED_TRACE(std::string(c.caption, c.caption + wcslen(c.caption)));
        EXPECT_EQ(ParseSwatchCaption(c.caption), c.rgb);
    }
}

// Keeps what each swatch click said.
struct SwatchWatch : DataBinding::EventResponder {
    SwatchWatch() : EventResponder("test-swatch-click") {}
    void onEvent(const DataBinding::IEvent*, const DataBinding::IEventSender*,
                 const DataBinding::IEventArguments* arguments) override {
        // Arguments of another kind, or none at all, fail the cast and are not recorded, so a
        // click fired with the wrong arguments shows as a missing entry.
        if (const auto* swatch = dynamic_cast<const DataBinding::IColorSwatchEventArgs*>(arguments))
            clicks.emplace_back(swatch->isPick(), swatch->swatchIndex());
    }
    std::vector<std::pair<bool, int>> clicks;
};

TEST_F(MixerWidgets, SwatchesShowTheirCaptionsColoursAndTellPickOrStore) {
    ScratchFolder folder;
    folder.write("Palettes/Mixer.xml", "<palette name=\"Mixer\"><mixerswatches source=\"test-mixer-swatches\" "
                                       "event=\"test-swatch-click\"/><mixerswatches source=\"test-late-swatches\" "
                                       "event=\"test-swatch-click\"/></palette>");
    // Made before the palette is built, so the first grid finds it at once; the second grid's
    // source does not exist yet.
    DataBinding::ListDataSource<int> list("test-mixer-swatches", -1, false);
    list.addBack(0, L"R:224, G:29, B: 45");
    list.addBack(1, L"R:3, G:153, B: 64");
    list.addBack(7, L"not a colour");
    SwatchWatch watch;
    DataBinding::EventResponderRegistry::instance()->add(&watch);
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Mixer");
    ASSERT_NE(palette, nullptr);
    const QList<MixerSwatchGrid*> grids = palette->findChildren<MixerSwatchGrid*>();
    ASSERT_EQ(grids.size(), 2);
    // The grids are taken in the order the layout names them, so this is the one on the list
    // above.
    MixerSwatchGrid* grid = grids[0];
    ASSERT_EQ(grid->swatches().size(), 3u);
    EXPECT_EQ(grid->swatches()[0].rgb, 0xE01D2Du);
    EXPECT_EQ(grid->swatches()[1].rgb, 0x039940u);
    // A caption that names no colour still keeps its swatch, so that a colour can be stored there.
    EXPECT_EQ(grid->swatches()[2].rgb, std::nullopt);
    // The index is the entry's key in the list, 7, not its position, 2.
    EXPECT_EQ(grid->swatches()[2].index, 7);

    grid->resize(200, 40);
    // Grabbing paints the widget into an image directly, without waiting for a paint event.
    const QImage drawn = grid->grab().toImage();
    EXPECT_EQ(drawn.pixel(grid->cellRect(0).center()) & 0xFFFFFFu, 0xE01D2Du);
    EXPECT_EQ(drawn.pixel(grid->cellRect(1).center()) & 0xFFFFFFu, 0x039940u);

    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1).center());
    QTest::mouseClick(grid, Qt::LeftButton, Qt::ShiftModifier, grid->cellRect(0).center());
    QTest::mouseClick(grid, Qt::RightButton, {}, grid->cellRect(2).center());
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(199, 39)); // no swatch there
    // A plain left click picks; a left click with Shift and a right click both store. The right
    // click reports key 7 for the third cell, and the click in the far corner reports nothing.
    EXPECT_EQ(watch.clicks, (std::vector<std::pair<bool, int>>{{true, 1}, {false, 0}, {false, 7}}));

    // A changed list shows at once.
    list.clear();
    list.addBack(0, L"R:1, G:2, B: 3");
    // No events are processed between the change and this check, so the grid must follow its list
    // directly.
    ASSERT_EQ(grid->swatches().size(), 1u);
    EXPECT_EQ(grid->swatches()[0].rgb, 0x010203u);

    // A list made after the palette is found once the event loop runs, and
    // followed from then on.
    EXPECT_TRUE(grids[1]->swatches().empty());
    {
        DataBinding::ListDataSource<int> late("test-late-swatches", -1, false);
        late.addBack(3, L"R:9, G:8, B: 7");
        // Needed only for the grid to find the new list. The entry added further down must show
        // without another pass of the event loop.
        QCoreApplication::processEvents();
        ASSERT_EQ(grids[1]->swatches().size(), 1u);
        EXPECT_EQ(grids[1]->swatches()[0].index, 3);
        late.addBack(4, L"R:1, G:1, B: 1");
        EXPECT_EQ(grids[1]->swatches().size(), 2u);
    }
    DataBinding::EventResponderRegistry::instance()->remove(&watch);
}

// Global because the command table is given a plain function, which cannot carry a counter of its
// own.
int gMenuRuns = 0;
void runMenuProbe(const CMDParams&) { ++gMenuRuns; }

TEST_F(MixerWidgets, AMenuButtonRunsItsItemsAndListsItsSource) {
    ScratchFolder folder;
    folder.write("Palettes/Menu.xml",
                 "<palette name=\"Menu\"><menubutton text=\"MixerBar|Menu\">"
                 "<item key=\"MenuEdit|Fade\"/><separator/><item key=\"MenuMixerPal|Restore\"/>"
                 "<submenu title=\"MenuMixerPal|MixerPads_Click\"><list source=\"test-pads\"/></submenu>"
                 "</menubutton></palette>");
    DataBinding::ListDataSource<std::wstring> pads("test-pads", std::wstring(), false);
    pads.addBack(L"a", L"Pad A");
    pads.addBack(L"b", L"Pad B");
    // The counter lives as long as the program, so it is cleared in case the test is repeated in
    // the same run.
    gMenuRuns = 0;
    ASSERT_TRUE(attach_command("MenuEdit|Fade", &runMenuProbe, &CMDGenericUpdate));
    // This item has an entry in the table, but one that stands for an unavailable command; the
    // menu must show it disabled, not leave it out.
    ASSERT_TRUE(attach_command("MenuMixerPal|Restore", &CMDNotAvailable, &CMDGenericUpdate));
    QtUserExperience& ux = start(folder.path());
    QDockWidget* palette = ux.mainWindow().palette("Menu");
    ASSERT_NE(palette, nullptr);
    auto* button = palette->findChild<QToolButton*>(QStringLiteral("MixerBar|Menu"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Mixer"));
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);

    pads.addBack(L"c", L"Pad C"); // after the build: shown when the menu opens
    pads.setSelectedKey(L"b");
    // Emitting the signal brings the menu up to date as opening it would, without putting a popup
    // on the screen. The actions are read only afterwards, since the update may change them.
    emit menu->aboutToShow();
    const QList<QAction*> actions = menu->actions();
    // Two items, the separator and the submenu.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->objectName(), QStringLiteral("MenuEdit|Fade"));
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_FALSE(actions[2]->isEnabled()) << "an item with no command to run is disabled";
    QMenu* sub = actions[3]->menu();
    ASSERT_NE(sub, nullptr);
    const QList<QAction*> entries = sub->actions();
    // The two pads known when the menu was built and the one added since.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[2]->text(), QStringLiteral("Pad C"));
    EXPECT_TRUE(entries[1]->isChecked()) << "the selected pad is checked";
    actions[0]->trigger();
    EXPECT_EQ(gMenuRuns, 1) << "an item runs its command";
    entries[0]->trigger();
    // The selection was "b" before the pick, so "a" can only come from the entry triggered.
    EXPECT_EQ(pads.getSelectedKey(), L"a") << "a pick selects its entry";
}

} // namespace
