// Fuzz target: the selection path readers against a document with groups,
// a plug-in layer, an image layer holding a shape and shapes with nested
// sub-shapes. The first byte chooses the reader (full, item, item with every
// control point, single item, control point), the rest is the text. A
// refused text must leave the document as it was; an accepted one must come
// back from the writers as a text that reads to the same result.
#include "shapes/selection_path.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "platform/classic/memory.h"
#include "resources/alerts.h"
#include "shapes/shape_walk.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace {

// Answers both kinds of alert with 1 straight away, so a reader that raises an alert gets a reply
// and the run never waits for a person.
struct QuietAlerts : Zantiq::Orvella::Resources::IAlertPresenter {
    signed char showMessage(const std::wstring&, int) override { return 1; }
    signed char showKeyedMessage(const std::string&, int, const std::string&, const std::string&,
                                 const std::string&) override {
        return 1;
    }
};

// Passes the item straight to the canvas as its selected cruiser and ignores both flags. Snapshot
// and the item path round trip both depend on that field.
struct CurrentLayerModel : Picture::ILayersModel {
    void set_floating_picture(Picture::canvas* c, Picture::cruiser* item, bool, bool) override { c->set_selected_cruiser(item); }
};

// The point count is the index of the last point, not the number of points, hence the extra slot:
// NewShape(4) holds five control points, 0 to 4. The cleared handle starts every point with no
// flags set.
Picture::shape* NewShape(int points) {
    auto* s = new Picture::shape;
    s->point_count = int16_t(points);
    s->points = NewHandleClear(Size((points + 1) * sizeof(Shapes::control_point)));
    return s;
}

// Returns the item with its own type, so the constructor can link it first and set its fields
// afterwards. The order of calls fixes the order of siblings.
template <class T>
T* Put(Picture::cruiser_group* parent, T* item) {
    append_cruiser(&parent->children, item);
    return item;
}

// Sub-shapes hang from the shape's own child queue, so they nest to any depth, as b1a does under
// b1 under b.
Picture::shape* PutSub(Picture::shape* parent, Picture::shape* sub) {
    append_cruiser(&parent->children, sub);
    return sub;
}

// Empties a queue from the front, children before their parent. Each item is unlinked before it is
// disposed, so head->next moves on and never points at a freed item. Shapes are not descended
// into; their sub-shapes are left to dispose_cruiser.
void DisposeMembers(Utility::queue* head) {
    while (!emptyqueue(head)) {
        Picture::cruiser* item = Picture::cruiser::FromLink(head->next);
        if (item->kind != Picture::kCruiserShape) DisposeMembers(&static_cast<Picture::cruiser_group*>(item)->children);
        remqueue(&item->link);
        dispose_cruiser(item);
    }
}

// 0 image layer; 1 expanded group (0 shape, 1 closed group (0 shape with
// sub-shapes 0 and 1, the second with its own sub-shape), 2 plug-in layer);
// 2 shape; 3 image layer holding a shape.
struct Document {
    Document() {
        doc = new Picture::canvas(false);
        all.push_back(Put(doc, new Picture::layer));
        auto* outer = Put(doc, new Picture::cruiser_group);
        outer->kind = Picture::kCruiserGroup;
        outer->is_open = true;
        all.push_back(outer);
        Picture::shape* a = Put(outer, NewShape(4));
        auto* inner = Put(outer, new Picture::cruiser_group);
        inner->kind = Picture::kCruiserGroup;
        Picture::shape* b = Put(inner, NewShape(3));
        Picture::shape* b0 = PutSub(b, NewShape(3));
        Picture::shape* b1 = PutSub(b, NewShape(3));
        Picture::shape* b1a = PutSub(b1, NewShape(2));
        auto* plugin = Put(outer, new Picture::cruiser_plugin);
        plugin->kind = Picture::kCruiserPlugin;
        Picture::shape* c = Put(doc, NewShape(4));
        auto* holder = Put(doc, new Picture::layer);
        Picture::shape* d = Put(holder, NewShape(3));
        for (Picture::cruiser* item : std::vector<Picture::cruiser*>{a, inner, b, b0, b1, b1a, plugin, c, holder, d}) all.push_back(item);
        shapes_list = {a, b, b0, b1, b1a, c, d};
    }
    // The members go first, because their queue head lives inside the canvas.
    ~Document() {
        DisposeMembers(&doc->children);
        doc->Dispose();
    }
    // Turns the selection state into text, so that two states can be compared with one string
    // test. With nothing selected or locked and no current layer it is 41 zeros: 12 items, then 29
    // control points over the seven shapes.
    std::string Snapshot() const {
        std::string s;
        for (Picture::cruiser* item : all) s += item->selected ? (item == doc->selected_cruiser ? 'c' : '1') : '0';
        for (Picture::shape* sh : shapes_list) {
            const auto* r = reinterpret_cast<const Shapes::control_point*>(*sh->points);
            // Bit 21 adds 1 and bit 23, shifted down to bit 1, adds 2, so each point gives a digit
            // from 0 to 3. A point with only bit 23 set gives 2, and one with both gives 3.
            for (int i = 0; i <= sh->point_count; ++i)
                s += char('0' + ((r[i].flags >> 21) & 1) + ((r[i].flags >> 22) & 2));
            if (sh->flags & Shapes::kShapePointsLocked) s += 'L';
        }
        s += doc->selected_cruiser ? "current" : "";
        return s;
    }
    Picture::canvas* doc = nullptr;
    // Both lists keep a fixed order, so a position in the snapshot always means the same item.
    // They own nothing; the items belong to the canvas tree.
    std::vector<Picture::cruiser*> all;
    std::vector<Picture::shape*> shapes_list;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static QuietAlerts alerts;
    static CurrentLayerModel model;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    Registered<Picture::ILayersModel>::set(&model);
    {
        // A fresh document for each input keeps selections from carrying over. The inner block
        // ends its life while the alert presenter and layer model are still registered.
        Document d;
        Picture::canvas::SetCanvasMainBuffer(d.doc);
        // Built with an explicit length, so zero bytes inside the input reach the readers too.
        const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
        const std::string before = d.Snapshot();
        // A first byte of 7 gives 2, the item reader with every control point.
        switch (data[0] % 5) {
        case 0:
        case 1:
        case 2: {
            const bool full = data[0] % 5 == 0;
            const bool all_cpts = data[0] % 5 == 2;
            const bool ok = full ? Shapes::interpret_full_selection_path(d.doc, text)
                                 : Shapes::interpret_item_selection_path(d.doc, text, all_cpts);
            if (!ok) {
                if (d.Snapshot() != before) std::abort();
                break;
            }
            // Read back, the writer's text names what it names: the full path
            // at once, the item path once its current layer is written too.
            auto write = [&] {
                return full ? Shapes::create_full_selection_path(d.doc)
                            : Shapes::create_item_selection_path(d.doc).value_or("");
            };
            // The flag for every control point is not passed again, even in mode 2: the writer's
            // text is read as a plain item path.
            auto read = [&](const std::string& path) {
                return full ? Shapes::interpret_full_selection_path(d.doc, path)
                            : Shapes::interpret_item_selection_path(d.doc, path, false);
            };
            std::string written = write();
            if (written.empty() || written.size() % 2 != 0 || !read(written)) std::abort();
            if (!full) {
                // The first read may have changed the current layer, so the text is written afresh
                // and that second text is the one that has to stay stable.
                written = write();
                if (!read(written)) std::abort();
            }
            if (write() != written) std::abort();
            break;
        }
        case 3: {
            const Shapes::SelectionPathTarget t = Shapes::interpret_single_selection_path(d.doc, text);
            // This reader only reports a target, so the document must be unchanged whether the
            // text was accepted or refused.
            if (d.Snapshot() != before) std::abort();
            if (t.kind == Shapes::SelectionPathTarget::kNothing) break;
            const std::string written = Shapes::create_specific_selection_path(d.doc, t);
            const Shapes::SelectionPathTarget back = Shapes::interpret_single_selection_path(d.doc, written);
            if (back.kind != t.kind || back.item != t.item) std::abort();
            break;
        }
        default: {
            Picture::shape* s = nullptr;
            // The start value 0 differs from the -1 expected after a refusal, so a reader that
            // returns without setting index and code is caught.
            int16_t index = 0, code = 0;
            const bool ok = Shapes::interpret_control_point_path(d.doc, text, &s, &index, &code);
            if (d.Snapshot() != before) std::abort();
            if (!ok) {
                if (s != nullptr || index != -1 || code != -1) std::abort();
                break;
            }
            const std::optional<std::string> written = Shapes::control_point_path(d.doc, s, index, code);
            Picture::shape* back = nullptr;
            int16_t back_index = 0, back_code = 0;
            // The test for a missing text comes first, since the optional is dereferenced right
            // after it.
            if (!written || !Shapes::interpret_control_point_path(d.doc, *written, &back, &back_index, &back_code) ||
                back != s || back_index != index || back_code != code)
                std::abort();
            break;
        }
        }
        // Cleared before the block ends, so the main buffer never points at a disposed canvas.
        Picture::canvas::SetCanvasMainBuffer(nullptr);
    }
    Registered<Picture::ILayersModel>::set(nullptr);
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
    return 0;
}
