// The portfolios in documents: storing a layer as a native document in an
// image-portfolio item and placing it back as a new layer with undo, loading
// stored path selections as the document's selection, and the program's
// services behind the portfolio panels and their script lines.
#include "app/portfolio_commands.h"
#include "app/shell_parts.h"

#include "app/missing_services.h"
#include "commands/menu_refresh.h"
#include "content/content_services.h"
#include "content/library_collection.h"
#include "content/types/legacy_library_converter.h"
#include "content/types/portfolio_items.h"
#include "content/types/stored_libraries.h"
#include "databinding/data_source.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "fileio/riff_document.h"
#include "layerops/duplicate_operations.h"
#include "layerops/layer_operation.h"
#include "layerops/layer_picking.h"
#include "layerops/list_operations.h"
#include "layers/duplicate_layers.h"
#include "layers/layer_create.h"
#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "masks/frisket_queue_ops.h"
#include "masks/frisket_render.h"
#include "masks/selection_library_scripts.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_records.h"
#include "platform/core/registered.h"
#include "platform/image/image_buffer.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "resources/string_lists.h"
#include "script/portfolio_tokens.h"
#include "script/session.h"
#include "selection/selection_state.h"
#include "tools/tool_selector.h"
#include "utility/queues.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::App {

namespace {

using Content::PortfolioImage;
using Content::PortfolioImageLibrary;
using Content::PortfolioSelection;

// The undo code of a placement and of a loaded selection.
constexpr short kPortfolioPlaceUndo = 103;
// The name a layer placed over a floating selection takes: list 400, entry 115.
constexpr short kPlacedOverFloaterList = 400, kPlacedOverFloaterEntry = 115;
// The layer adjuster.
constexpr short kLayerAdjusterTool = 2;
// The icon of a stored item is at most this many pixels across.
constexpr unsigned long kPortfolioIconSide = 128;

// Suspends broadcasting for the length of a scope and puts back the state it found, so a pause
// inside another pause does not end the outer one. Copying is deleted because each copy's
// destructor would resume once more.
class PortfolioRecordingPause {
public:
    PortfolioRecordingPause() : mPrevious(temp_suspend_broadcasting()) {}
    ~PortfolioRecordingPause() { temp_resume_broadcasting(mPrevious); }
    PortfolioRecordingPause(const PortfolioRecordingPause&) = delete;
    PortfolioRecordingPause& operator=(const PortfolioRecordingPause&) = delete;

private:
    bool mPrevious;
};

// A document that goes with its layers when the holder does.
struct PortfolioScratchDocument {
    Picture::canvas* document = nullptr;
    // Disposing the document takes the layers still linked in it along. A layer that must outlive
    // the holder has to be unlinked first, as PortfolioLayer does with the one it returns.
    ~PortfolioScratchDocument() {
        if (document) FileIO::dispose_document(document);
    }
};

// The composite of a document of w x h pixels as an icon.
bool PortfolioIconOf(Picture::canvas* document, int w, int h, Platform::ImageBuffer& icon) {
    // The whole picture is gathered in one block of w times h pixels, row after row, and then
    // handed to the icon. Both sizes must be positive; StoreLayerInPortfolio has checked them
    // before it calls.
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    std::vector<unsigned int> pixels;
    try {
        pixels.resize(std::size_t(w) * std::size_t(h));
    } catch (const std::bad_alloc&) {
        // Want of memory becomes a plain false, so the caller can report it and leave the item as
        // it was.
        return false;
    }
    model.composite_start();
    for (int y = 0; y < h; ++y)
        if (!model.pb_get_composited(document, y, 0, w, pixels.data() + std::size_t(y) * std::size_t(w)))
            return false;
    icon.fromRawPixelsInvertedAlpha(unsigned(w), unsigned(h), pixels.data());
    // The conversion's result is judged by the buffer itself: no pixels means that no icon was
    // made.
    return icon.pixels != nullptr;
}

} // namespace

// ---- storing a layer

bool StoreLayerInPortfolio(PortfolioImage& item, Picture::cruiser* layer, std::string& error) {
    if (layer == nullptr) {
        error = "there is no layer to store";
        return false;
    }
    // Sizes and offsets depend on the kind of layer. A group is measured afresh from its rectangle
    // and keeps offset 0; a picture gives its own pixel size; any other layer gives the size of
    // its bounds. The offset is the distance from the layer's position to its bounds: with
    // bounds.left 12 and h 10, offsetX is 2.
    int16_t width = 0, height = 0, offsetX = 0, offsetY = 0;
    if (layer->kind == Picture::kCruiserGroup) {
        Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(layer));
        width = int16_t(layer->bounds.right - layer->bounds.left);
        height = int16_t(layer->bounds.bottom - layer->bounds.top);
    } else if (auto* pixels = dynamic_cast<Picture::picture*>(layer)) {
        width = pixels->width;
        height = pixels->height;
        offsetX = int16_t(layer->bounds.left - layer->h);
        offsetY = int16_t(layer->bounds.top - layer->v);
    } else {
        width = int16_t(layer->bounds.right - layer->bounds.left);
        height = int16_t(layer->bounds.bottom - layer->bounds.top);
        offsetX = int16_t(layer->bounds.left - layer->h);
        offsetY = int16_t(layer->bounds.top - layer->v);
    }
    if (width <= 0 || height <= 0) {
        error = "the layer is empty";
        return false;
    }
    // A copy of the layer goes into the stored document, so the layer never
    // leaves its own document, whatever fails.
    PortfolioScratchDocument holder;
    // One pixel by one is enough here, because this document only carries the layer into the
    // written bytes. The icon is composited from a second document that has the layer's real size.
    holder.document = Picture::make_picture(1, 1, TKvoStringUTF8(), 0xFFFFFFFFu, false, true);
    Picture::cruiser* copy = holder.document ? Layers::duplicate_cruiser(nullptr, layer, &layer->bounds) : nullptr;
    if (copy == nullptr) {
        error = "there was no memory for the layer's document";
        return false;
    }
    // Linked in before the queue's head, the copy becomes the last child, which is the end
    // PortfolioLayer takes its layer from. From here on the holder disposes of it on a failure.
    insqueue(holder.document->children.prev, &copy->link);
    Registered<Picture::IPluginHost>::get().assign_parent_pic(holder.document, copy);
    std::ostringstream stream(std::ios::binary);
    std::string writeError;
    FileIO::RiffWriteOptions options;
    if (!FileIO::write_RIFF(stream, holder.document, options, writeError)) {
        error = "the layer could not be written: " + writeError;
        return false;
    }
    const std::string bytes = stream.str();
    // The icon: the copy moved to the origin of a document of the layer's size.
    remqueue(&copy->link);
    // At this point the copy is linked in no document, so neither holder would free it. That is
    // why the failure below disposes of it by hand, until the insertion into the second document
    // hands it over again.
    PortfolioScratchDocument iconHolder;
    iconHolder.document = Picture::make_picture(height, width, TKvoStringUTF8(), 0xFFFFFFFFu, false, true);
    if (iconHolder.document == nullptr) {
        dispose_cruiser(copy);
        error = "there was no memory for the layer's icon";
        return false;
    }
    insqueue(iconHolder.document->children.prev, &copy->link);
    Registered<Picture::IPluginHost>::get().assign_parent_pic(iconHolder.document, copy);
    // Moving by the negated corner brings the bounds to 0, 0: a copy at left 40, top 25 moves by
    // -40 and -25. Without it the part outside the layer-sized document would be missing from the
    // icon.
    Layers::translate_group(copy, short(-copy->bounds.left), short(-copy->bounds.top));
    Platform::ImageBuffer icon;
    if (!PortfolioIconOf(iconHolder.document, width, height, icon)) {
        error = "the layer's icon could not be made";
        return false;
    }
    // Only now is the item changed: bytes, icon and sizes together.
    item.ReleaseData();
    // The bytes were taken before the copy was moved for the icon, so the stored layer still has
    // its original position.
    item.SetData(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    (void)item.SetIconFromImage(icon, kPortfolioIconSide);
    item.width = width;
    item.height = height;
    item.offsetX = offsetX;
    item.offsetY = offsetY;
    return true;
}

// ---- placing it back

Picture::cruiser* PortfolioLayer(PortfolioImage& item, const Point* at, std::string& error) {
    // Reads the stored document back and returns its last layer, linked nowhere; the caller owns
    // it and must insert or dispose of it. Null comes with a reason in error. An item without
    // positive sizes counts as empty, and its data is not even asked for.
    unsigned long size = 0;
    const unsigned char* data = item.width > 0 && item.height > 0 ? item.GetData(size) : nullptr;
    if (data == nullptr || size == 0) {
        error = "the item holds no layer";
        return nullptr;
    }
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
    FileIO::RiffReadOptions options;
    FileIO::RiffReadResult read = FileIO::open_RIFF(stream, long(size), TKvoStringUTF8("image"), options);
    if (read.document == nullptr) {
        error = "the item's layer cannot be read: " + read.error;
        return nullptr;
    }
    // From here every return disposes of the document that was read, along with whatever layers
    // remain in it.
    PortfolioScratchDocument holder{read.document};
    Utility::queue& layers = holder.document->children;
    // An initialised empty queue points to itself, while one never set up holds null; both mean
    // there is no layer to take.
    if (layers.next == nullptr || layers.next == &layers) {
        error = "the item's document holds no layer";
        return nullptr;
    }
    Picture::cruiser* placed = Picture::cruiser::FromLink(layers.prev);
    // The layer must leave the queue before the holder goes, or it would be disposed of together
    // with the document.
    remqueue(&placed->link);
    // Null links mark a layer that is in no document. PlacePortfolioImage relies on this: after
    // the insertion it reads a next that is still null as a sign that the layer was not taken in.
    placed->link.next = placed->link.prev = nullptr;
    // A group's members stay where they were stored; another layer's
    // content moves so that its top-left corner lands on the point (a
    // shape's points with it: it is drawn from them).
    if (at != nullptr && placed->kind != Picture::kCruiserGroup) {
        // The move is the distance from the present corner to the wanted one: with at->h 100 and
        // bounds.left 30, dh is 70. The shape's points take the same move in 16.16 fixed point, 70
        // * 65536 = 4587520.
        const short dh = short(at->h - placed->bounds.left), dv = short(at->v - placed->bounds.top);
        Layers::translate_group(placed, dh, dv);
        if (placed->kind == Picture::kCruiserShape)
            Registered<Picture::IShapes>::get().shape_trans_fixed(static_cast<Picture::shape*>(placed), dh * 65536,
                                                         dv * 65536);
    }
    placed->name = TKvoStringUTF8(item.GetDisplayName());
    return placed;
}

// An empty id finds nothing without a lookup, and an id that belongs to another type of library
// item gives null through the cast.
PortfolioImage* PortfolioImageById(const std::wstring& uniqueId) {
    if (uniqueId.empty()) return nullptr;
    return dynamic_cast<PortfolioImage*>(Content::LibraryCollection::lookUpLibraryItemByItemId(uniqueId, true));
}

bool DropPortfolioImage(const std::wstring& uniqueId, Picture::canvas* document, Point at) {
    PortfolioImage* item = PortfolioImageById(uniqueId);
    if (item == nullptr || document == nullptr) return false;
    // Placement works on the current main buffer, so the document dropped on is made active first.
    // The second test catches the case where the switch did not happen, and the layer is then not
    // put into another document.
    if (Picture::canvas::GetCanvasMainBuffer() != document) Document::make_buffer_active(document);
    if (Picture::canvas::GetCanvasMainBuffer() != document) return false;
    item->Install(at.v, at.h);
    // True says that the item was told to install itself at the point, vertical coordinate first;
    // it does not tell whether a layer came of it.
    return true;
}

// Goes down into groups and marks the selected paths inside them as rendered. The group's own
// flags stay as they are, and a path that is not selected keeps the rendered flag it had.
void convert_selected_to_rendered(Utility::queue* paths) {
    for_each_frisket(paths, [](frisket* f) {
        if (f->group) convert_selected_to_rendered(&f->subpaths);
        else if (f->flags & FRI_SELECTED) f->flags |= FRI_RENDERED;
    });
}

bool PlacePortfolioImage(PortfolioImage& item, Point at) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return false;
    bool placed = false;
    {
        // Broadcasting stays suspended to the end of this block, so the steps of the placement are
        // not sent out one by one.
        PortfolioRecordingPause quiet;
        std::string error;
        if (Picture::cruiser* layer = PortfolioLayer(item, &at, error)) {
            Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
            Picture::ISelections& selections = Registered<Picture::ISelections>::get();
            Registered<Picture::IPluginHost>::get().assign_parent_pic(document, layer);
            if (layer->kind == Picture::kCruiserGroup) Layers::compute_group_rect(static_cast<Picture::cruiser_group*>(layer));
            // The selected item may be the canvas itself. The tests against document below treat
            // that like having no layer selected.
            Picture::cruiser* current = document->selected_cruiser;
            bool overFloater = false;
            if (current != nullptr && current != document) {
                Picture::cruiser_group* group = model.find_tightest_enclosing_group(document, current);
                // True when both the current item and the group closest around it are image
                // layers, and that group is not the canvas: the current item then floats on
                // another image layer. It is that floater which is dropped further down.
                overFloater = group != nullptr && group != document && group->kind == Picture::kCruiserImage &&
                              current->kind == Picture::kCruiserImage;
            }
            if (overFloater) {
                TKvoStringUTF8 name;
                if (GetIndexString(name, kPlacedOverFloaterList, kPlacedOverFloaterEntry)) layer->name = name;
            }
            // The last argument tells the insertion whether a real layer is selected; it is false
            // for no selection and for the canvas.
            LayerOps::CreateLayer insert(document, layer, current != nullptr && current != document);
            LayerOps::OrvellaLayersDataSource()->PerformOperation(insert);
            // Still unlinked means that the insertion failed and the layer still belongs to this
            // method, so it is disposed of here. In the other branch the document owns it.
            if (layer->link.next == nullptr) {
                dispose_cruiser(layer);
            } else {
                if (overFloater) {
                    (void)selections.drop_floater_on_layer(document, current, false);
                    model.deselect_floater(document, false);
                } else if (current != nullptr && current != document) {
                    // An ordinary selected layer gives way to the new one. With nothing or only
                    // the canvas selected, neither branch runs and the lines below do the
                    // selecting alone.
                    LayerOps::select_floater(document, layer, false, false);
                }
                layer->selected = true;
                model.set_floating_picture(document, layer, true, true);
                if (init_other_undo(document, Picture::undo_op::layer_added, kPortfolioPlaceUndo, false))
                    if (Picture::undo_stack_entry* entry = newest_undo_entry(document)) {
                        // The layer_added entry has to know its canvas and the layer that was
                        // added. Both can be filled in only now, as the layer had to be in the
                        // document first.
                        entry->canvas_ = document;
                        entry->predecessor = layer;
                    }
                Picture::done_with_undo();
                document->changes = true;
                if (auto* pixels = dynamic_cast<Picture::picture*>(layer); pixels && layer->kind != Picture::kCruiserGroup)
                    convert_selected_to_rendered(&pixels->frisket_queue);
                selections.inval_floating_selection(document, layer, nullptr);
                model.flo_reset(true);
                (void)Tools::set_tool(kLayerAdjusterTool);
                placed = true;
            }
        } else {
            Registered<IShellReporter>::get().report(
                "the portfolio item \"" + w_to_utf8(item.GetKey()) + "\" was not placed: " + error);
        }
    }
    // The pause ended with the block above, so the placement goes out as one line with its point
    // and the item's key.
    rec_portfolio_place(at.v, at.h, item.GetKey());
    ::menu_update();
    return placed;
}

// ---- path selections

namespace {

// The item's path selections in a queue of their own; false when the item
// has none or they cannot be read.
bool PortfolioSelectionPaths(PortfolioSelection& item, Utility::queue& paths, std::string& error) {
    // Two stored forms are accepted. Data starting with the four-byte packed mark is unpacked as a
    // queue; anything else is read as the points of a single outline. On failure the queue may be
    // partly filled, so the caller frees it in either case.
    unsigned long size = 0;
    const unsigned char* data = item.GetData(size);
    if (data == nullptr || size == 0) {
        error = "the item holds no path selections";
        return false;
    }
    if (size >= 4 && std::memcmp(data, Content::kPackedSelectionMark, 4) == 0)
        return unpack_frisket_queue(&paths, data, size, true, nullptr, &error);
    // The bare form: the points of one outline, 8 bytes each.
    if (size % sizeof(frisket_point) != 0 || size / sizeof(frisket_point) < 2 ||
        size / sizeof(frisket_point) > 32767) {
        // Refused are sizes that are no multiple of a point, such as 20 bytes, a lone point of 8
        // bytes, and more than 32767 points, which keeps the count within int16_t.
        error = "the item's outline is damaged";
        return false;
    }
    auto* outline = new frisket();
    outline->flags = FRI_SELECTED | FRI_RENDERED;
    outline->points = new_frisket_handle((long long)size, 0);
    if (outline->points == nullptr) {
        // The outline is in no queue yet, so the caller's clean-up would not reach it and it is
        // freed here.
        freefrisket(outline);
        error = "there was no memory for the item's outline";
        return false;
    }
    std::memcpy(*outline->points, data, size);
    // The count is one less than the number of stored points: 40 bytes hold 5 points and give a
    // count of 4.
    outline->point_count = int16_t(size / sizeof(frisket_point) - 1);
    (void)frisket_bounds(outline);
    append_frisket(&paths, outline);
    return true;
}

} // namespace

bool LoadPortfolioSelection(PortfolioSelection& item, Picture::canvas* document, const int32_t offset[2], std::string& error) {
    if (document == nullptr) {
        error = "there is no document";
        return false;
    }
    Utility::queue paths;
    initqueue(&paths);
    const bool read = PortfolioSelectionPaths(item, paths, error);
    // The paths now live in the local queue, so the item's bytes can go, whether reading succeeded
    // or not. A later load asks the item for them again.
    item.ReleaseData();
    if (!read || emptyqueue(&paths)) {
        free_frisket_queue(&paths);
        if (read) error = "the item holds no path selections";
        return false;
    }
    PortfolioRecordingPause quiet;
    // The undo step is opened before the old selection is touched, so that it saves the state to
    // return to. It may fail to open; loading goes on, and the step is closed at the end only if
    // it was opened.
    const bool undoOpen = save_frisket_only_undo(document, Masks::kPlaceUndoCode);
    Registered<Picture::ISelections>::get().do_selection_none(document);
    (void)Selection::clear_selection(document);
    Masks::derender_all_friskets(document);
    // A document whose path queue was never set up has a null link, and appending needs an
    // initialised queue.
    if (document->frisket_queue.next == nullptr) initqueue(&document->frisket_queue);
    // The offset is in 16.16 fixed point, horizontal first: 65536 moves the paths by one pixel.
    const int32_t delta[2] = {offset[0], offset[1]};
    Masks::translate_frisket_queue(&paths, delta);
    for_each_frisket(&paths, [&](frisket* f) {
        // Each path leaves the local queue before it joins the document's, as its links can serve
        // one queue at a time. Afterwards the document owns the paths, which is why nothing is
        // freed on this way out.
        remqueue(f);
        append_frisket(&document->frisket_queue, f);
    });
    // The point data is reached through handles, so the queue is locked while it is rendered and
    // unlocked right after.
    lock_frisket_queue(&document->frisket_queue);
    Rect out{};
    Masks::render_frisket_queue(document, &document->frisket_queue, out);
    unlock_frisket_queue(&document->frisket_queue);
    // The rectangle filled by the rendering serves as both the bounds and the selection rectangle.
    // LoadPortfolioSelectionCentred reads these bounds after its first load to work out the move.
    document->selection_bounds = out;
    document->selection_rect = out;
    document->has_path_selection = true;
    document->has_mask_selection = false;
    document->changes = true;
    Selection::activate(document);
    // Four pixels more on each side are redrawn than the selection covers: left 10 and right 50
    // become 6 and 54.
    Rect shown{int16_t(out.top - 4), int16_t(out.left - 4), int16_t(out.bottom + 4), int16_t(out.right + 4)};
    document->Invalidate(shown);
    if (undoOpen) Picture::done_with_undo();
    Registered<Picture::IMasks>::get().fri_reset(true);
    return true;
}

bool LoadPortfolioSelectionCentred(PortfolioSelection& item, std::string& error) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) {
        error = "there is no document";
        return false;
    }
    // The first load leaves the paths where they were stored, because their bounds are known only
    // after they have been rendered.
    int32_t offset[2] = {0, 0};
    if (!LoadPortfolioSelection(item, document, offset, error)) return false;
    // The view's centre (the document's without a view), as pasting takes it.
    const bool viewed = Document::EditArea::GetCurrent() != nullptr;
    // The view's centre is in 16.16 fixed point, and adding 0x8000 rounds it to the nearest pixel:
    // 100.5 becomes 101.
    const int h = viewed ? (document->picture_centre[0] + 0x8000) >> 16 : document->width / 2;
    const int v = viewed ? (document->picture_centre[1] + 0x8000) >> 16 : document->height / 2;
    const Rect& b = document->selection_bounds;
    // The move runs from the middle of the bounds to the wanted centre: with h 300 and bounds from
    // 100 to 200, dh is 300 - 150 = 150.
    const int16_t dh = int16_t(h - (b.left + b.right) / 2), dv = int16_t(v - (b.top + b.bottom) / 2);
    // Paths that are already centred need no second load, which leaves a single undo step.
    if (dh == 0 && dv == 0) return true;
    // The first load is taken back by the second, which is its own undo step.
    offset[0] = int32_t(dh) * 65536;
    offset[1] = int32_t(dv) * 65536;
    return LoadPortfolioSelection(item, document, offset, error);
}

// ---- the program's services

namespace {

// The key comes from the startup default, or from the given name when that is empty. A library
// already open under the key is returned as it is; otherwise one is opened at the default write
// path.
template <class Traits> Content::Library* OpenDefaultOf(const wchar_t* otherwise) {
    using L = Content::TypedLibrary<Traits>;
    std::wstring key = Content::StartupDefaultKey<Traits>();
    if (key.empty()) key = otherwise;
    if (Content::Library* open = L::Collection().GetLibraryByKey(key)) return open;
    try {
        return L::Open(L().GetDefaultWritePath(), key, true, true);
    } catch (const std::exception& failure) {
        // An exception from opening ends here as a report and a null result, so callers need to
        // test for null but not to catch.
        Registered<IShellReporter>::get().report("the portfolio \"" + w_to_utf8(key) +
                                                 "\" could not be made: " + failure.what());
        return nullptr;
    }
}

} // namespace

Content::Library* OpenDefaultPortfolio(bool images) {
    return images ? OpenDefaultOf<Content::PortfolioImageLibraryTraits>(L"Orvella Portfolio")
                  : OpenDefaultOf<Content::PortfolioSelectionLibraryTraits>(L"Orvella Selections");
}

namespace {

constexpr const wchar_t* kPortfolioNameDialog = L"Libraries/Save Portfolio Image";

class ProgramImagePortfolio final : public LayerOps::IImagePortfolio {
public:
    // The proposed name is put in the data source before the dialog runs and read back afterwards.
    // Any answer other than 1 returns false and leaves *name untouched.
    bool AskName(const std::string& proposed, std::string* name) override {
        DataBinding::DataSource<std::wstring> source("save-portfolio-image-name", utf8_to_w(proposed), false);
        if (Content::LibraryDialogs().runDialog(kPortfolioNameDialog) != 1) return false;
        *name = w_to_utf8(source.getValue());
        return true;
    }
    void WarnNameTooLong() override { (void)Content::LibraryDialogs().ask("PortfolioNameTooLong", 1); }
    // Without a current portfolio the answer is false, so no name counts as taken.
    bool Contains(const std::string& name) override {
        PortfolioImageLibrary* library = PortfolioImageLibrary::Current();
        return library && library->GetItem(utf8_to_w(name)) != nullptr;
    }
    bool ConfirmReplace(const std::string&) override {
        return Content::LibraryDialogs().ask("ReplacePortfolioItem", 2) == 1;
    }
    bool Store(const std::string& name, Picture::cruiser* layer) override {
        PortfolioImageLibrary* library = PortfolioImageLibrary::Current();
        // Without any image portfolio the first layer kept makes the default one.
        if (library == nullptr) library = DefaultLibrary();
        if (library == nullptr) {
            Registered<IShellReporter>::get().report(
                "the layer was not stored: no image portfolio could be opened");
            return false;
        }
        const std::wstring key = utf8_to_w(name);
        // The item is filled while it is still outside the library. If storing the layer fails,
        // the library and an older item of the same name are unchanged, and the unique_ptr deletes
        // the new one.
        auto made = std::make_unique<PortfolioImage>(key);
        std::string error;
        if (!StoreLayerInPortfolio(*made, layer, error)) {
            Registered<IShellReporter>::get().report("the layer was not stored: " + error);
            return false;
        }
        // A stored item of that name is replaced (the user agreed).
        if (Content::LibraryItem* old = library->GetItem(key)) (void)library->DropItem(old);
        made->SetFileName(L"AddedItems." + library->getDefaultExt());
        // The pointer lets go before the library gets the item, so the item is not deleted when
        // this method returns.
        PortfolioImage* added = made.release();
        library->Add(added, false);
        library->UpdateList();
        added->Save();
        // A default portfolio opened just above may not be current yet. Making it current lets the
        // next Contains and Store work on the same library.
        if (PortfolioImageLibrary::Current() != library) (void)library->MakeCurrentWithoutSelect();
        return true;
    }

private:
    static PortfolioImageLibrary* DefaultLibrary() {
        // The cast gives null both when no library could be opened and when it is of another type;
        // Store reports either case.
        return dynamic_cast<PortfolioImageLibrary*>(OpenDefaultPortfolio(true));
    }
};

class ProgramPortfolioPlacement final : public Content::IPortfolioPlacement {
public:
    void placeImage(PortfolioImage& item, int16_t v, int16_t h) override {
        (void)PlacePortfolioImage(item, Point{v, h});
    }
    void loadSelection(PortfolioSelection& item) override {
        std::string error;
        if (!LoadPortfolioSelectionCentred(item, error))
            Registered<IShellReporter>::get().report("the path selections of \"" +
                                                     w_to_utf8(item.GetKey()) +
                                                     "\" were not loaded: " + error);
    }
};

// Packed path selections measured and drawn for the converter of old
// selection portfolios.
class ProgramPackedSelections final : public Content::IPackedSelections {
public:
    // Unpacks the paths into a local queue, measures them and draws them if an icon is wanted.
    // Paths without bounds still return true, but width, height and icon are then left as the
    // caller set them.
    bool measure(const unsigned char* bytes, std::size_t size, int16_t& width, int16_t& height,
                 Platform::ImageBuffer* icon) override {
        Utility::queue paths;
        initqueue(&paths);
        if (!unpack_frisket_queue(&paths, bytes, size, true, nullptr)) {
            free_frisket_queue(&paths);
            return false;
        }
        int32_t bounds[4] = {0, 0, 0, 0};
        if (Masks::compute_frisket_queue_bounds(&paths, bounds)) {
            // Left and top are rounded down, right and bottom up, so that partly covered pixels
            // count: 10.25 to 50.5 becomes 10 to 51, a width of 41.
            const int left = bounds[0] >> 16, top = bounds[1] >> 16;
            const int right = (bounds[2] + 0xFFFF) >> 16, bottom = (bounds[3] + 0xFFFF) >> 16;
            width = int16_t(std::clamp(right - left, 0, 32767));
            height = int16_t(std::clamp(bottom - top, 0, 32767));
            if (icon) DrawPaths(paths, left, top, width, height, *icon);
        }
        // DrawPaths may have moved the paths to its own sheet by now; what is still in the local
        // queue is freed here.
        free_frisket_queue(&paths);
        return true;
    }

private:
    // Black outlines' areas on white, at most 128 pixels across.
    static void DrawPaths(Utility::queue& paths, int left, int top, int16_t width, int16_t height,
                          Platform::ImageBuffer& icon) {
        if (width <= 0 || height <= 0) return;
        // The longer side decides, and small selections are not enlarged: 512 by 200 gives a scale
        // of 0.25 and an icon of 128 by 50.
        const double scale = std::min(1.0, double(kPortfolioIconSide) / double(std::max(width, height)));
        // At least one pixel is kept each way. A selection of 1000 by 3 scales by 0.128, and its
        // height of 0.384 would otherwise become 0.
        const int w = std::max(1, int(width * scale)), h = std::max(1, int(height * scale));
        Picture::canvas* sheet = Picture::make_picture(int16_t(h), int16_t(w), TKvoStringUTF8(), 0xFFFFFFFFu, false, false);
        if (sheet == nullptr) return;
        const int32_t toOrigin[2] = {-left * 65536, -top * 65536};
        // The paths go to the origin first, since the scaling below is about 0, 0; scaled in their
        // old place they would end up off the sheet's corner.
        Masks::translate_frisket_queue(&paths, toOrigin);
        if (scale < 1.0) {
            const int32_t centre[2] = {0, 0};
            Masks::scale_frisket_queue(&paths, centre, int32_t(scale * 65536), int32_t(scale * 65536), centre);
        }
        initqueue(&sheet->frisket_queue);
        for_each_frisket(&paths, [&](frisket* f) {
            // The sheet takes over the paths, so they go with it when it is disposed of at the
            // end.
            remqueue(f);
            append_frisket(&sheet->frisket_queue, f);
        });
        Rect out{};
        lock_frisket_queue(&sheet->frisket_queue);
        Masks::render_frisket_queue(sheet, &sheet->frisket_queue, out);
        unlock_frisket_queue(&sheet->frisket_queue);
        // The picture starts as opaque white, and each pixel whose top byte in the sheet is not
        // zero turns black. Partly covered edge pixels therefore become fully black.
        std::vector<unsigned int> pixels(std::size_t(w) * std::size_t(h), 0xFFFFFFFFu);
        std::vector<unsigned int> row(static_cast<std::size_t>(w));
        for (int y = 0; y < h; ++y)
            if (tile_store_row(sheet, y, row))
                for (int x = 0; x < w; ++x)
                    if ((row[std::size_t(x)] >> 24) != 0) pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 0xFF000000u;
        icon.fromRawPixels(unsigned(w), unsigned(h), pixels.data(), 0xFF000000u);
        FileIO::dispose_document(sheet);
    }
    static bool tile_store_row(Picture::canvas* sheet, int y, std::vector<unsigned int>& row) {
        // The length of the row sets how many pixels are read, so it must be sized to the sheet's
        // width before the call.
        return tile_store::get_row(sheet->pixel_db.get(), y, 0, int(row.size()), row.data());
    }
};

class ProgramLegacySelectionPortfolios final : public Content::ILegacySelectionPortfolioConverter {
public:
    explicit ProgramLegacySelectionPortfolios(Content::IPackedSelections& packed) : mPacked(packed) {}
    bool Convert(const std::wstring& path, const std::wstring& key) override {
        Content::LegacyPortfolioSelectionConverter converter(path, mPacked);
        // A file that cannot be opened as an old portfolio is reported with its path, and no
        // conversion is tried.
        if (!converter.IsOpen()) {
            Content::ContentReporter().alert("The file " + w_to_utf8(path) +
                                             " is no selection portfolio that can be read.");
            return false;
        }
        return converter.Convert(key);
    }

private:
    // Held by reference, so the packed-selection service must live as long as this converter.
    Content::IPackedSelections& mPacked;
};

ProgramImagePortfolio& ImagePortfolioOfProgram() {
    return TheShellParts().held<ProgramImagePortfolio>();
}
ProgramPortfolioPlacement& PlacementOfProgram() {
    return TheShellParts().held<ProgramPortfolioPlacement>();
}
ProgramLegacySelectionPortfolios& LegacySelectionPortfoliosOfProgram() {
    ProgramPackedSelections& packed = TheShellParts().held<ProgramPackedSelections>();
    // Built on the first call with the service held by the shell parts; later calls return the
    // same converter, still bound to that service.
    static ProgramLegacySelectionPortfolios converter(packed);
    return converter;
}

} // namespace

// Portfolio commands and scripts reach the program through these registered objects. Each is
// registered by address, so it has to stay alive while it is registered; the scripts are attached
// after the services are in place.
void AttachPortfolios() {
    LayerOps::ImagePortfolio::set(&ImagePortfolioOfProgram());
    Registered<Content::IPortfolioPlacement>::set(&PlacementOfProgram());
    Registered<Content::ILegacySelectionPortfolioConverter>::set(&LegacySelectionPortfoliosOfProgram());
    AttachPortfolioScripts();
}

} // namespace Zantiq::Orvella::App
