// The image and selection portfolios in the started program: a layer kept
// through the image portfolio panel's Add Image and placed back by a script
// line and by a double click, with one undo step each; path selections
// loaded from a selection portfolio item, items without usable data leaving
// the selection alone; and an old selection portfolio file converted.
#include "app/icon_capture.h"
#include "app/legacy_import_commands.h"
#include "app/portfolio_commands.h"
#include "commands/command_table.h"
#include "content/content_services.h"
#include "content/types/portfolio_items.h"
#include "content/types/stored_libraries.h"
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "masks/frisket.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "platform/classic/memory.h"
#include "program_reference_layers_fixture.h"
#include "platform/image/image_buffer.h"
#include "resources/resource_fork.h"
#include "selection/rect_selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_reference_layers_test {
namespace {

namespace Content = Zantiq::Orvella::Content;
namespace App = Zantiq::Orvella::App;
using Content::PortfolioImage;
using Content::PortfolioImageLibrary;
using Content::PortfolioSelection;
using Content::PortfolioSelectionLibrary;

// The name dialog answered with a name typed into its field.
class PortfolioNames : public Content::ILibraryDialogs {
public:
    int runDialog(const std::wstring& layout) override {
        layouts.push_back(layout);
        auto* field = dynamic_cast<Zantiq::Orvella::DataBinding::TypedDataSource<std::wstring>*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("save-portfolio-image-name", false));
        if (field == nullptr) return 0;
        field->setValue(typed, nullptr);
        return 1;
    }
    int ask(const std::string& box, int) override {
        asked.push_back(box);
        return replace ? 1 : 2;
    }
    std::wstring typed;
    bool replace = false;
    std::vector<std::wstring> layouts;
    std::vector<std::string> asked;
};

// A closed square outline of path selections, selected and rendered.
frisket* Square(int left, int top, int side) {
    auto* f = new frisket();
    f->flags = FRI_SELECTED | FRI_RENDERED;
    f->points = NewHandle(5 * sizeof(frisket_point));
    auto* p = reinterpret_cast<frisket_point*>(*f->points);
    const int32_t l = left << 16, t = top << 16, r = (left + side) << 16, b = (top + side) << 16;
    const frisket_point corners[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    std::memcpy(p, corners, sizeof corners);
    f->point_count = 4;
    (void)frisket_bounds(f);
    return f;
}

std::string PackedSquare(int left, int top, int side) {
    Utility::queue q;
    initqueue(&q);
    append_frisket(&q, Square(left, top, side));
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(pack_frisket_queue(&q, 0, false, bytes, error)) << error;
    free_frisket_queue(&q);
    return std::string(bytes.begin(), bytes.end());
}

void SetData(Content::DBLibraryItem& item, const std::string& bytes) {
    item.SetData(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
}

// The name dialog answered, and a current image portfolio of one item (an
// empty library cannot be current).
class PortfolioPanels {
public:
    PortfolioPanels() {
        before = Registered<Content::ILibraryDialogs>::set(&names);
        PortfolioImageLibrary* images =
            PortfolioImageLibrary::Open(PortfolioImageLibrary().GetDefaultWritePath(), L"Test Images", true, true);
        EXPECT_NE(images, nullptr);
        if (images == nullptr) return;
        if (images->ItemCount() == 0) images->AddNewItem(L"Seed", L"Seed")->Save();
        EXPECT_TRUE(images->MakeCurrentWithoutSelect());
    }
    ~PortfolioPanels() { Registered<Content::ILibraryDialogs>::set(before); }
    PortfolioNames names;
    Content::ILibraryDialogs* before = nullptr;
};

TEST_F(ProgramReferenceLayers, ALayerKeptInTheImagePortfolioIsPlacedBackWhereAScriptSays) {
    PortfolioPanels panels;
    PortfolioImageLibrary* library = PortfolioImageLibrary::Current();
    ASSERT_NE(library, nullptr);
    Picture::layer* painted = PaintedLayer();
    ASSERT_NE(painted, nullptr);
    const Rect bounds = painted->bounds;
    // The item keeps the layer's pixel block and its border around the bounds.
    const int16_t columns = painted->width, rows = painted->height;
    const int16_t borderX = int16_t(bounds.left - painted->h), borderY = int16_t(bounds.top - painted->v);
    const std::wstring name = L"Wasser \u00FC\u6C34";
    panels.names.typed = name;
    ASSERT_EQ(Command("MenuImagePortfolio|Add_Image"), "");
    ASSERT_EQ(panels.names.layouts.size(), 1u);
    // The layer went into the portfolio and left the document.
    auto* item = dynamic_cast<PortfolioImage*>(library->GetItem(name));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->width, columns);
    EXPECT_EQ(item->height, rows);
    EXPECT_EQ(item->offsetX, borderX);
    EXPECT_EQ(item->offsetY, borderY);
    EXPECT_TRUE(item->HasData());
    EXPECT_EQ(Current(), nullptr);

    const int steps = Steps();
    ASSERT_EQ(Play("portfolio_place \"" + w_to_utf8(name) + "\" x 30 y 40\n"), "");
    Picture::layer* placed = Current();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->bounds.left, 30);
    EXPECT_EQ(placed->bounds.top, 40);
    EXPECT_EQ(std::wstring(placed->name.GetWide()), name);
    EXPECT_EQ(Steps(), steps + 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(placed, 10 + x - bounds.left + 30, 20 + y - bounds.top + 40) & 0x00FFFFFFu,
                      uint32_t(10 * x + 1000 * y))
                << x << "," << y;

    // A double click in the panel places it at the origin, on top.
    item->OnDoubleClick();
    ASSERT_NE(Current(), placed);
    EXPECT_EQ(Current()->bounds.left, 0);
    EXPECT_EQ(Current()->bounds.top, 0);
    EXPECT_EQ(Steps(), steps + 2);

    // The same name again: the user refuses, and nothing is replaced.
    const std::size_t count = library->ItemCount();
    panels.names.replace = false;
    ASSERT_EQ(Command("MenuImagePortfolio|Add_Image"), "");
    EXPECT_EQ(panels.names.asked.back(), "ReplacePortfolioItem");
    EXPECT_EQ(library->ItemCount(), count);
    EXPECT_NE(Current(), nullptr) << "the layer stays when it is not stored";
}

// With only the canvas, Add Image is greyed (the canvas cannot go into the
// portfolio), and a request to run it is answered that it did not run, with
// nothing asked or kept. With a layer it is offered.
TEST_F(ProgramReferenceLayers, AddImageWithOnlyTheCanvasIsGreyed) {
    PortfolioPanels panels;
    ASSERT_NE(PortfolioImageLibrary::Current(), nullptr);
    ASSERT_EQ(doc->selected_cruiser, nullptr);
    const std::size_t count = PortfolioImageLibrary::Current()->ItemCount();
    EXPECT_FALSE(get_command_state("MenuImagePortfolio|Add_Image", {}).enabled);
    EXPECT_NE(Command("MenuImagePortfolio|Add_Image"), "") << "the request says the item did not run";
    EXPECT_TRUE(panels.names.layouts.empty()) << "no name is asked for the canvas";
    EXPECT_EQ(PortfolioImageLibrary::Current()->ItemCount(), count);

    ASSERT_NE(PaintedLayer(), nullptr);
    EXPECT_TRUE(get_command_state("MenuImagePortfolio|Add_Image", {}).enabled);
}

// A layer that cannot be stored leaves the item as it was: its bytes and
// numbers; an item without a layer places nothing, and the line still plays.
TEST_F(ProgramReferenceLayers, AnItemThatCannotBeFilledOrPlacedKeepsWhatItHad) {
    PortfolioImage item(L"kept");
    SetData(item, "old bytes");
    item.width = 3;
    item.height = 4;
    // An empty group has no size to keep.
    Picture::cruiser_group empty;
    empty.kind = Picture::kCruiserGroup;
    initqueue(&empty.children);
    std::string error;
    EXPECT_FALSE(App::StoreLayerInPortfolio(item, &empty, error));
    EXPECT_FALSE(App::StoreLayerInPortfolio(item, nullptr, error));
    unsigned long size = 0;
    const unsigned char* data = item.GetData(size);
    ASSERT_EQ(size, 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "old bytes");
    EXPECT_EQ(item.width, 3);
    // The bytes are no document: nothing is placed.
    EXPECT_EQ(App::PortfolioLayer(item, nullptr, error), nullptr);
    PortfolioImage none(L"none");
    EXPECT_EQ(App::PortfolioLayer(none, nullptr, error), nullptr);
    const int steps = Steps();
    EXPECT_FALSE(App::PlacePortfolioImage(item, Point{0, 0}));
    EXPECT_EQ(Steps(), steps);
    // An item the library does not hold asks the user; nothing is placed.
    (void)Play("portfolio_place \"no such item\" x 1 y 2\n");
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ProgramReferenceLayers, StoredPathSelectionsLoadAsTheSelectionAndBadItemsLeaveIt) {
    PortfolioSelection item(L"Quadrat \u00E9");
    SetData(item, PackedSquare(10, 20, 30));
    const int32_t offset[2] = {5 << 16, 7 << 16};
    std::string error;
    ASSERT_TRUE(App::LoadPortfolioSelection(item, doc, offset, error)) << error;
    EXPECT_TRUE(doc->has_path_selection);
    EXPECT_EQ(doc->selection_bounds.left, 15);
    EXPECT_EQ(doc->selection_bounds.top, 27);
    ASSERT_EQ(countqueue(&doc->frisket_queue), 1);
    const Rect loaded = doc->selection_bounds;

    // No data, bytes that do not unpack, a bare outline of a broken size:
    // the selection stays as it was.
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {{"no data", ""}, {"damaged packed bytes", std::string("TKSF\x05\0\0\0", 8)},
                          {"a bare outline of 20 bytes", std::string(20, '\x01')}};
    for (const Case& c : cases) {
        PortfolioSelection bad(L"bad");
        if (!c.bytes.empty()) SetData(bad, c.bytes);
        const int steps = Steps();
        EXPECT_FALSE(App::LoadPortfolioSelection(bad, doc, offset, error)) << c.what;
        EXPECT_TRUE(doc->has_path_selection) << c.what;
        EXPECT_EQ(countqueue(&doc->frisket_queue), 1) << c.what;
        EXPECT_EQ(doc->selection_bounds.left, loaded.left) << c.what;
        EXPECT_EQ(Steps(), steps) << c.what;
    }

    // The bare form: 24 bytes are one outline of three points.
    const int32_t triangle[6] = {0, 0, 40 << 16, 0, 0, 40 << 16};
    PortfolioSelection bare(L"bare");
    SetData(bare, std::string(reinterpret_cast<const char*>(triangle), sizeof triangle));
    const int32_t none[2] = {0, 0};
    ASSERT_TRUE(App::LoadPortfolioSelection(bare, doc, none, error)) << error;
    frisket* outline = first_frisket(&doc->frisket_queue);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->point_count, 2);
    EXPECT_EQ(countqueue(&doc->frisket_queue), 1);
}

TEST_F(ProgramReferenceLayers, AnOldSelectionPortfolioOpensAsTheCurrentLibrary) {
    namespace R = Zantiq::Orvella::Resources;
    R::StoredResourceMap map;
    int16_t id = 128;
    for (const char* name : {"Kreis", "Quadrat"}) {
        R::StoredResource r;
        r.type = FourCC("FSKT");
        r.id = id++;
        r.hasName = true;
        r.name = name;
        const std::string bytes = PackedSquare(0, 0, 10 * id - 1270);
        r.data.assign(bytes.begin(), bytes.end());
        map.resources.push_back(r);
    }
    std::string file;
    ASSERT_TRUE(R::SerializeResourceMap(map, file));
    scratch.write("old/Alte Auswahl", file);
    ASSERT_TRUE(App::ImportLegacySelectionPortfolio(utf8_to_w(scratch.folder("old") + "/"), L"Alte Auswahl"));
    PortfolioSelectionLibrary* library = PortfolioSelectionLibrary::Current();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetKey(), L"Alte Auswahl");
    ASSERT_EQ(library->ItemCount(), 2u);
    auto* second = dynamic_cast<PortfolioSelection*>(library->GetItem(L"Quadrat"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width, 30);
    EXPECT_EQ(second->height, 30);
    unsigned long iconSize = 0;
    EXPECT_NE(second->GetIcon(iconSize), nullptr);
    // Loading it centres it in the document.
    second->Install();
    EXPECT_TRUE(doc->has_path_selection);
    const Rect& b = doc->selection_bounds;
    EXPECT_NEAR((b.left + b.right) / 2, doc->width / 2, 1);
    EXPECT_NEAR((b.top + b.bottom) / 2, doc->height / 2, 1);
}

TEST_F(ProgramReferenceLayers, IconPixelsKeepTheirTransparencyOrAreLaidOntoWhite) {
    struct Case {
        unsigned int composite;
        bool keepAlpha;
        unsigned int icon;
    };
    const Case cases[] = {
        {0xFF123456u, false, 0xFFFFFFFFu}, // fully transparent: white
        {0xFF123456u, true, 0x00123456u},  // or alpha 0
        {0x7F000000u, false, 0xFF7F7F7Fu}, // alpha 128 of black: 127
        {0x00FF8000u, false, 0xFFFF8000u}, // opaque stays
        {0x00FF8000u, true, 0xFFFF8000u},
    };
    for (const Case& c : cases) EXPECT_EQ(App::IconPixel(c.composite, c.keepAlpha), c.icon) << std::hex << c.composite;
}

// A selection of 256 x 64 becomes a square icon, each axis scaled on its own;
// nothing selected makes none and leaves the picture given alone.
TEST_F(ProgramReferenceLayers, AnIconIsCapturedFromTheSelectedAreaAsASquare) {
    std::vector<unsigned int> row(256);
    for (int x = 0; x < 256; ++x) row[std::size_t(x)] = x < 128 ? 0x00FF0000u : 0x000000FFu;
    for (int y = 0; y < 64; ++y) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), 100 + y, 50, 256, row.data()));
    Zantiq::Orvella::Platform::ImageBuffer icon;
    icon.makeSolidPicture(2, 2, 0xFF00FF00u);
    const unsigned long size = 128;
    EXPECT_FALSE(App::CaptureIcon(&icon, size, false));
    EXPECT_EQ(icon.width, 2u);
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(doc, Rect{100, 50, 164, 306}, false));
    ASSERT_TRUE(App::CaptureIcon(&icon, size, false));
    ASSERT_EQ(icon.width, 128u);
    ASSERT_EQ(icon.height, 128u);
    // The picture's own pixel form of red and blue.
    const auto stored = [](unsigned int argb) {
        Zantiq::Orvella::Platform::ImageBuffer one;
        one.fromRawPixels(1, 1, &argb, 0u);
        return one.getPixels()[0];
    };
    const unsigned int* pixels = icon.getPixels();
    for (int y : {0, 64, 127}) {
        EXPECT_EQ(pixels[y * 128 + 10], stored(0xFFFF0000u)) << y;
        EXPECT_EQ(pixels[y * 128 + 63], stored(0xFFFF0000u)) << y;
        EXPECT_EQ(pixels[y * 128 + 64], stored(0xFF0000FFu)) << y;
        EXPECT_EQ(pixels[y * 128 + 120], stored(0xFF0000FFu)) << y;
    }
    const unsigned long none = 0;
    EXPECT_FALSE(App::CaptureIcon(&icon, none, false));
    EXPECT_EQ(icon.width, 128u);
}

} // namespace
} // namespace program_reference_layers_test
