// The started program with its window: a layer with a layer mask shows
// through its mask on the canvas exactly as the document's composite says,
// with the mask enabled and disabled; the document saved and opened again
// through the File menu keeps its mask and shows the same; a channel shown
// alone or as an overlay is what the canvas draws.
#include "window_fixture.h"

#include "app/file_commands.h"
#include "masks/channel_list.h"
#include "masks/channel_view.h"
#include "masks/layer_mask.h"
#include "picture/document_windows_neighbour.h"
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;
namespace Layers = Zantiq::Orvella::Layers;

namespace {

using window_test::WindowTest;
using Zantiq::Orvella::App::FilePanels;

class MaskedProgram : public WindowTest {
protected:
    void Redraw(Picture::canvas* c) {
        Registered<Picture::IDocumentWindows>::get().invalidate(c->GetEditArea());
        screen_check::Settle();
    }
    // The mask's values: 0 over the left third, 128 over the middle third,
    // the outside value (255) on the right.
    static void Shape(layer_mask* m, int width, int height) {
        const Rect full = m->GetFullRect();
        std::vector<uint8_t> row(static_cast<size_t>(width));
        for (int x = 0; x < width; ++x) row[size_t(x)] = x < width / 3 ? 0 : x < 2 * width / 3 ? 128 : 255;
        for (int y = 0; y < height; ++y)
            ASSERT_EQ(m->database->pb_put_mask_packed(short(y - full.top), short(-full.left), short(width), row.data()),
                      RIP::PixelStatus::done);
    }
    static std::vector<uint8_t> MaskValues(layer_mask* m, int width, int height) {
        std::vector<uint8_t> all(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y) EXPECT_TRUE(layer_mask_row(m, y, 0, width, all.data() + size_t(y) * width));
        return all;
    }
    static Picture::cruiser* Named(Picture::canvas* c, const char* name) {
        Picture::cruiser* found = nullptr;
        Layers::for_all_floaters_in_group(c, [&](Picture::cruiser* item) {
            if (item->name.GetUTF8() && std::string(item->name.GetUTF8()) == name) found = item;
        });
        return found;
    }
};

TEST_F(MaskedProgram, ALayerShowsThroughItsMaskAndKeepsItInTheDocumentFile) {
    MakeTwoLayers();
    Picture::cruiser* sky = Named(document, "Sky");
    ASSERT_NE(sky, nullptr);
    const std::vector<uint32_t> unmasked = screen_check::Composite(document);
    // The mask is made through the layers panel's operation, over the canvas.
    ASSERT_TRUE(new_layer_mask(sky, Rect{0, 0, document->height, document->width}, 255));
    ASSERT_NE(sky->mask, nullptr);
    Shape(sky->mask, document->width, document->height);
    Redraw(document);
    EXPECT_EQ(Mismatch(), "");
    // At actual pixels the window's tiles are compared with the rows export
    // writes, pixel for pixel.
    Menu("MenuWindow|Zoom_to_Actual_Pixels");
    screen_check::Settle();
    ASSERT_EQ(document->zoom, 0x10000);
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
    const std::vector<uint32_t> masked = screen_check::Composite(document);
    EXPECT_NE(masked, unmasked) << "the mask hides part of the stroke";

    // Disabled, the layer shows whole; enabled again, masked again.
    sky->mask->enabled = false;
    Redraw(document);
    EXPECT_EQ(screen_check::Composite(document), unmasked);
    EXPECT_EQ(Mismatch(), "");
    sky->mask->enabled = true;
    Redraw(document);
    EXPECT_EQ(Mismatch(), "");

    // Saved and opened again from the File menu: the mask and the picture.
    orvella_test::ScratchFolder scratch;
    window_test::ChosenFiles chosen;
    chosen.path = scratch.path() + "/masked.rif";
    FilePanels::set(&chosen);
    Menu("MenuFile|Save_As");
    const std::vector<uint8_t> values = MaskValues(sky->mask, document->width, document->height);
    Picture::canvas* original = document;
    // A copy opens as a new document (the file itself is open already).
    chosen.path = scratch.path() + "/copy.rif";
    std::filesystem::copy_file(scratch.path() + "/masked.rif", chosen.path);
    Menu("MenuFile|Open");
    screen_check::Settle();
    FilePanels::set(nullptr);
    EXPECT_TRUE(chosen.told.empty()) << chosen.told.front();
    document = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document, original);
    Picture::cruiser* back = Named(document, "Sky");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->mask, nullptr);
    EXPECT_EQ(MaskValues(back->mask, document->width, document->height), values);
    EXPECT_EQ(screen_check::Composite(document), masked);
    Redraw(document);
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
}

// A channel shown alone replaces the picture on the canvas by its values;
// shown as an overlay, the picture stays under its colour where it is set.
TEST_F(MaskedProgram, AShownChannelIsWhatTheCanvasDraws) {
    user_mask* channel = new_user_mask(document, document, TKvoStringUTF8("Alpha"));
    ASSERT_NE(channel, nullptr);
    const int width = document->width, height = document->height;
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) row[size_t(x)] = x < width / 2 ? 0 : 255;
    for (int y = 0; y < height; ++y)
        ASSERT_EQ(channel->database->pb_put_mask_packed(short(y), 0, short(width), row.data()), RIP::PixelStatus::done);
    mask_list_reset();
    mask_entry* entry = find_mask_entry_from_user_mask(channel);
    ASSERT_NE(entry, nullptr);
    mask_entry* composite = get_nth_mask(document, 0);

    auto* area = screen_check::AreaOf(document);
    ASSERT_NE(area, nullptr);
    const QImage& shown = static_cast<Zantiq::Orvella::Document::QtUi::EditAreaView*>(view)->windowImage();
    // The window pixel that shows a picture pixel (none: 1, no colour).
    const QRect inView = area->pictureWindowRect() & QRect(QPoint(0, 0), shown.size());
    auto windowPixel = [&](int h, int v) -> uint32_t {
        Point in{int16_t(v), int16_t(h)}, out{};
        area->picture_point_to_window_point(&in, &out);
        if (!inView.contains(out.h, out.v)) return 1;
        return uint32_t(shown.pixel(out.h, out.v)) & 0xFFFFFFu;
    };

    // Alone: two flat tones, one for each half, unlike the blank picture.
    EXPECT_EQ(Masks::set_mask_visibility(document, entry, true), 1);
    EXPECT_EQ(Masks::set_mask_visibility(document, composite, false), 1);
    ASSERT_TRUE(document->view_mask_only);
    screen_check::Settle();
    const uint32_t left = windowPixel(width / 4, height / 2), right = windowPixel(3 * width / 4, height / 2);
    EXPECT_NE(left, right);
    int checked = 0;
    // The view shows the picture reduced: points away from its edges and
    // from the middle line, where window pixels blend two picture pixels.
    for (int y = 10; y < height - 10; y += height / 7)
        for (int x = 10; x < width - 10; x += width / 9) {
            if (std::abs(x - width / 2) < 10 || windowPixel(x, y) == 1) continue;
            ++checked;
            EXPECT_EQ(windowPixel(x, y), x < width / 2 ? left : right) << x << ", " << y;
        }
    EXPECT_GT(checked, 20);
    EXPECT_TRUE((left == 0 && right == 0xFFFFFF) || (left == 0xFFFFFF && right == 0)) << std::hex << left << " " << right;

    // The composite shown again: the channel is an overlay; hidden, the
    // canvas is the document once more.
    EXPECT_EQ(Masks::set_mask_visibility(document, composite, true), 1);
    EXPECT_TRUE(document->view_mask_overlay);
    screen_check::Settle();
    EXPECT_NE(windowPixel(width / 4, height / 2), windowPixel(3 * width / 4, height / 2));
    EXPECT_EQ(Masks::set_mask_visibility(document, entry, false), 0);
    screen_check::Settle();
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
}

} // namespace
