// The layers panel's thumbnails in the started program: a stroke, an undo and
// a change of the layer list queue the rows of exactly the layers they
// touched, the main loop's idle step and the deferred refresh then send every
// notice, and the rows' images show the layers' new pixels.
#include "program_fixture.h"

#include <algorithm>
#include <set>
#include <vector>

#include "app/main_dispatcher.h"
#include "databinding/layer_item.h"
#include "databinding/layers_model.h"
#include "layerops/layer_operation.h"
#include "palettes/thumbnail.h"
#include "palettes/thumbnails.h"
#include "platform/image/image_buffer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

namespace DataBinding = Zantiq::Orvella::DataBinding;
using Zantiq::Orvella::Platform::ImageBuffer;

class ProgramThumbnails : public app_test::DocumentProgramTest {
protected:
    // The layers whose rows the next refresh tells the layers panel of.
    std::vector<Picture::cruiser*> Queued() const {
        const std::set<Picture::cruiser*>& pending = doc->thumbnails->PendingLayers();
        return {pending.begin(), pending.end()};
    }
    bool IsQueued(Picture::cruiser* layer) const { return doc->thumbnails->PendingLayers().count(layer) != 0; }
    static std::vector<Picture::cruiser*> Sorted(std::vector<Picture::cruiser*> layers) {
        std::sort(layers.begin(), layers.end());
        return layers;
    }
    // The main loop's idle step, then the deferred refresh's timer step as
    // often as it re-arms itself.
    void Refresh(bool asked = true) {
        EventRecord idle{};
        idle.what = nullEvent;
        Zantiq::Orvella::App::MainDispatcher::instance()->Dispatch(idle);
        CThumbnailUpdateTimer* timer = CThumbnailUpdateTimer::instance();
        if (asked) EXPECT_TRUE(timer->IsArmed()) << "the idle step asks for the refresh";
        for (int pass = 0; pass < 100 && timer->IsArmed(); ++pass) {
            // As the timer fires: the fired timer goes, then its step runs.
            timer->StopTimer();
            timer->OnTimer();
        }
        EXPECT_FALSE(timer->IsArmed()) << "the refresh comes to an end";
        EXPECT_TRUE(Queued().empty()) << "every row was told of";
    }
    static short Size() {
        return short(Zantiq::Orvella::LayerOps::OrvellaLayersDataSource()->GetThumbnailSize());
    }
    // The row's image as the layers panel reads it, copied.
    static std::vector<unsigned int> RowImage(Picture::cruiser* layer) {
        const ImageBuffer* image = DataBinding::LayerServices().getCruiserPreview(layer);
        if (image == nullptr || image->pixels == nullptr) return {};
        return std::vector<unsigned int>(image->pixels, image->pixels + image->width * image->height);
    }
    static std::string Stroke(int x0, int x1, int y) {
        return "stroke_start\n"
               "pnt x " + std::to_string(x0) + ".0 y " + std::to_string(y) + ".0 time 100 prs 1.0\n"
               "pnt x " + std::to_string((x0 + x1) / 2) + ".0 y " + std::to_string(y) + ".0 time 101 prs 1.0\n"
               "pnt x " + std::to_string(x1) + ".0 y " + std::to_string(y) + ".0 time 102 prs 1.0\nstroke_end\n";
    }
};

TEST_F(ProgramThumbnails, AStrokeAnUndoAndALayerChangeRefreshTheirLayersThumbnails) {
    Refresh(false);
    ASSERT_GT(Size(), 0);
    // A new layer: its row and the canvas's are told of.
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    Picture::cruiser* made = doc->selected_cruiser;
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, static_cast<Picture::cruiser*>(doc));
    EXPECT_EQ(Queued(), Sorted({made, doc}));
    Refresh();
    const std::vector<unsigned int> empty = RowImage(made), paper = RowImage(doc);
    ASSERT_FALSE(empty.empty());
    ASSERT_FALSE(paper.empty());
    CThumbnail* canvasImage = doc->thumbnails->Retrieve(doc, Size());
    ASSERT_NE(canvasImage, nullptr);

    // A stroke on it: only its image goes and only its row is told of; the
    // row then shows the paint.
    const int y = doc->height / 2;
    ASSERT_EQ(Play("stroke.txt", Stroke(doc->width / 8, doc->width * 7 / 8, y)), "");
    EXPECT_EQ(Queued(), std::vector<Picture::cruiser*>{made});
    EXPECT_TRUE(doc->thumbnails->IsDirty(made, Size()));
    EXPECT_EQ(doc->thumbnails->Retrieve(doc, Size()), canvasImage) << "the canvas's image stays";
    Refresh();
    const std::vector<unsigned int> painted = RowImage(made);
    EXPECT_NE(painted, empty) << "the row shows the stroke";
    EXPECT_EQ(RowImage(doc), paper);

    // Undo and redo: every image goes, the layer's row is told of, and it
    // shows the layer empty and then the same stroke again.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_TRUE(doc->thumbnails->IsDirty(made, Size()));
    EXPECT_TRUE(IsQueued(made));
    Refresh();
    EXPECT_EQ(RowImage(made), empty);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Redo"}), "");
    EXPECT_TRUE(IsQueued(made));
    Refresh();
    EXPECT_EQ(RowImage(made), painted) << "the same stroke gives the same thumbnail";

    // The layer deleted: the canvas's row follows, showing the paper again.
    ASSERT_EQ(shell->handle({"command", "MenuLayers|Delete_Layer"}), "");
    EXPECT_TRUE(IsQueued(doc));
    Refresh();
    EXPECT_EQ(RowImage(doc), paper);
}

} // namespace
