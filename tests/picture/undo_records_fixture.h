// The change-record tests' neighbours (text layers, shapes, reference layers,
// plug-ins and a grouping layers model that record what undo asks) and their
// fixture, shared by the picture model's record tests and the layers model's.
#pragma once

#include <cstring>
#include <map>
#include <string>

#include "picture/layers_neighbour.h"
#include "picture/undo_records.h"
#include "platform/classic/memory.h"
#include "undo_fixture.h"

namespace {

// Text layers as a string per layer, edited the way the text editor does.
class RecordsTextLayers : public Zantiq::Orvella::Picture::ITextLayers {
public:
    // One record type serves both the size and the curve parameters. The save methods allocate it,
    // the swap methods exchange its value with the layer's, and the free methods delete it.
    struct Params {
        int value;
    };
    void SetSelection(Zantiq::Orvella::Picture::text_cruiser* t, short first, short last) override {
        selection[t] = {first, last};
    }
    // The selection is half-open and the caret ends where the text was removed, ready for a
    // replacement. With "abcdef" and a selection of 2 to 4, "cd" goes, "abef" stays and the caret
    // is 2.
    void DeleteSelection(Zantiq::Orvella::Picture::text_cruiser* t) override {
        auto [first, last] = selection[t];
        text[t].erase(size_t(first), size_t(last - first));
        caret[t] = first;
    }
    void SetCaretPos(Zantiq::Orvella::Picture::text_cruiser* t, short position) override { caret[t] = position; }
    // The caret advances past each character, so successive calls spell the text in order: x then
    // y at caret 2 of "abef" give "abxyef" and caret 4. Record must be false, as replaying a
    // change must not record another one.
    void InsertCharacter(Zantiq::Orvella::Picture::text_cruiser* t, unsigned short ch, bool record) override {
        EXPECT_FALSE(record);
        text[t].insert(size_t(caret[t]++), 1, char16_t(ch));
    }
    void TotalUpdate(Zantiq::Orvella::Picture::text_cruiser*) override { ++updates; }
    void update_text_layer_name(Zantiq::Orvella::Picture::text_cruiser*) override { ++renames; }
    void* save_text_parameters(Zantiq::Orvella::Picture::text_cruiser* t) override { return new Params{size[t]}; }
    // Exchanging rather than copying lets one record serve both directions. If the layer has 12
    // and the record 10, the first swap gives the layer 10 and keeps 12 for the next.
    void swap_text_parameters(Zantiq::Orvella::Picture::text_cruiser* t, void* r) override {
        std::swap(size[t], static_cast<Params*>(r)->value);
    }
    // The cast back to Params is needed because deleting through a void pointer is undefined. The
    // count lets a test check that each record is freed exactly once.
    void free_text_parameters(void* r) override {
        ++freed_parameters;
        delete static_cast<Params*>(r);
    }
    // Curves use their own map and free counter, so a curve record handled as a size record would
    // show up in the wrong place.
    void* save_text_curve_parameters(Zantiq::Orvella::Picture::text_cruiser* t) override { return new Params{curve[t]}; }
    void swap_text_curve_parameters(Zantiq::Orvella::Picture::text_cruiser* t, void* r) override {
        std::swap(curve[t], static_cast<Params*>(r)->value);
    }
    void free_text_curve_parameters(void* r) override {
        ++freed_curves;
        delete static_cast<Params*>(r);
    }

    // Keyed by layer pointer; looking up a layer not seen before creates an empty string or a
    // zero, so tests set only what they need.
    std::map<Zantiq::Orvella::Picture::text_cruiser*, std::u16string> text;
    std::map<Zantiq::Orvella::Picture::text_cruiser*, std::pair<short, short>> selection;
    std::map<Zantiq::Orvella::Picture::text_cruiser*, short> caret;
    std::map<Zantiq::Orvella::Picture::text_cruiser*, int> size, curve;
    int updates = 0, renames = 0, freed_parameters = 0, freed_curves = 0;
};

// Shapes move by their 16.16 offset; bounds recomputations are counted.
class RecordsShapes : public Zantiq::Orvella::Picture::IShapes {
public:
    // The offsets add up, so a move is reversed by passing the negated deltas: 65536, one whole
    // unit in 16.16, followed by -65536 leaves the shape where it was.
    void shape_trans_fixed(Zantiq::Orvella::Picture::shape* s, int dh, int dv) override {
        s->shape_param1 += dh;
        s->shape_param2 += dv;
    }
    void shape_bounds(Zantiq::Orvella::Picture::shape*) override { ++bounds; }
    int bounds = 0;
};

class RecordsReferenceLayers : public Zantiq::Orvella::Picture::IReferenceLayers {
public:
    // Reports success every time and keeps the layers in call order, repeats included.
    bool redo_reference(Zantiq::Orvella::Picture::layer* l) override {
        redone.push_back(l);
        return true;
    }
    std::vector<Zantiq::Orvella::Picture::layer*> redone;
};

class RecordsPluginHost : public Zantiq::Orvella::Picture::IPluginHost {
public:
    void pf_private_undo(Zantiq::Orvella::Picture::plugin_undo_operation* r, bool redo) override {
        // Keeps the object and the direction instead of the record pointer, so the log can be read
        // without the record still existing.
        calls.push_back({r->object, redo});
    }
    std::vector<std::pair<Zantiq::Orvella::Picture::cruiser*, bool>> calls;
};

// A layers model that knows groups and selection.
class RecordsGroupingLayers : public RecordingLayers {
public:
    // An item missing from the parent map counts as a direct child of the root, so a test enters
    // only the nested ones.
    Zantiq::Orvella::Picture::cruiser_group* find_tightest_enclosing_group(Zantiq::Orvella::Picture::cruiser_group* root, Zantiq::Orvella::Picture::cruiser* item) override {
        auto it = parent.find(item);
        return it == parent.end() ? root : it->second;
    }
    void deselect_all_items() override { ++deselected; }
    // The canvas may be null, in which case only the floating item is noted. Both flags are
    // ignored.
    void set_floating_picture(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::cruiser* item, bool, bool) override {
        floating = item;
        if (c) c->selected_cruiser = item;
    }
    std::map<Zantiq::Orvella::Picture::cruiser*, Zantiq::Orvella::Picture::cruiser_group*> parent;
    int deselected = 0;
};

// Logs its own destruction.
struct RecordsLoggedLayer : Zantiq::Orvella::Picture::layer {
    // The log is held by reference and written from the destructor, so the vector must outlive the
    // layer.
    RecordsLoggedLayer(std::vector<int>& log, int id) : log(log), id(id) {}
    ~RecordsLoggedLayer() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

class UndoRecordsTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        Registered<Zantiq::Orvella::Picture::ITextLayers>::set(&text);
        Registered<Zantiq::Orvella::Picture::IShapes>::set(&shapes);
        Registered<Zantiq::Orvella::Picture::IReferenceLayers>::set(&reference);
        Registered<Zantiq::Orvella::Picture::IPluginHost>::set(&host);
        // Set after the base SetUp, so this grouping model is the one in place when the test body
        // runs.
        Registered<Zantiq::Orvella::Picture::ILayersModel>::set(&grouping);
    }
    void TearDown() override {
        Registered<Zantiq::Orvella::Picture::ITextLayers>::set(nullptr);
        Registered<Zantiq::Orvella::Picture::IShapes>::set(nullptr);
        Registered<Zantiq::Orvella::Picture::IReferenceLayers>::set(nullptr);
        Registered<Zantiq::Orvella::Picture::IPluginHost>::set(nullptr);
        UndoTest::TearDown();
    }

    // The change records of an entry, oldest first, as their types.
    static std::vector<int> Types(Zantiq::Orvella::Picture::undo_stack_entry* e) {
        std::vector<int> types;
        // The list is circular and its head is no record, so the walk stops on reaching the head
        // again and an empty list gives an empty vector. The cast below relies on the link being
        // the first member of the change.
        for (Zantiq::Orvella::Utility::queue* q = e->changes.next; q != &e->changes; q = q->next)
            types.push_back(undo_change_code(reinterpret_cast<Zantiq::Orvella::Picture::undo_change*>(q)->type));
        return types;
    }

    static std::vector<Zantiq::Orvella::Picture::cruiser*> Order(Zantiq::Orvella::Picture::picture* p) {
        std::vector<Zantiq::Orvella::Picture::cruiser*> v;
        // Follows the children from the head's next link. FromLink recovers the cruiser from its
        // embedded link, so no layout is assumed here.
        for (Zantiq::Orvella::Utility::queue* q = p->children.next; q != &p->children; q = q->next)
            v.push_back(Zantiq::Orvella::Picture::cruiser::FromLink(q));
        return v;
    }

    // The test framework builds a new fixture for each test, so these logs, maps and counters
    // start out empty.
    RecordsTextLayers text;
    RecordsShapes shapes;
    RecordsReferenceLayers reference;
    RecordsPluginHost host;
    RecordsGroupingLayers grouping;
};

} // namespace
