// Shared set-up of the layer-operation tests: the layers model fixture with a
// panel side of its own installed, an open document window (so operations on
// the main canvas notify), and a listener that keeps every change
// description the panel was told of.
#pragma once

#include "../layers/layers_fixture.h"

#include <vector>

#include "databinding/typed_data_source.h"
#include "layerops/layer_operation.h"
#include "layers/undo_layers.h"
#include "picture/document_windows_neighbour.h"
#include "picture/undo_kinds.h"

namespace layerops_test {

namespace Ops = Zantiq::Orvella::LayerOps;
namespace Layers = Zantiq::Orvella::Layers;

// Every document counts as shown in a window.
struct OpenWindows : Zantiq::Orvella::Picture::IDocumentWindows {
    Zantiq::Orvella::Document::EditArea* GetEditArea(Zantiq::Orvella::Document::DocWindow*) override {
        return reinterpret_cast<Zantiq::Orvella::Document::EditArea*>(&marker);
    }
    int marker = 0;
};

// Keeps the description of every notification, as the panel reads it.
struct PanelWatch : Zantiq::Orvella::DataBinding::IDataListener {
    explicit PanelWatch(Ops::LayersDataSource& source) : source(source) {}
    void onSourceChanged(const Zantiq::Orvella::DataBinding::IDataSource*) override {
        seen.push_back(source.GetLastOperationResult());
    }
    std::vector<Layers::ChangeDescription> kinds() const {
        std::vector<Layers::ChangeDescription> out;
        for (const auto& d : seen) out.push_back(d.GetChangeDescription());
        return out;
    }
    Ops::LayersDataSource& source;
    std::vector<Layers::OperationChangeDescription> seen;
};

class LayerOpsTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        register_layer_undo_kinds(Zantiq::Orvella::Picture::undo_kinds(), Zantiq::Orvella::Picture::undo_record_kinds());
        Ops::InstallPanel(&panel);
        Registered<Zantiq::Orvella::Picture::IDocumentWindows>::set(&windows);
        panel.source().registerForChangeNotifications(&watch, false);
    }
    void TearDown() override {
        panel.source().unregisterForChangeNotifications(&watch);
        Registered<Zantiq::Orvella::Picture::IDocumentWindows>::set(nullptr);
        Ops::InstallPanel(nullptr);
        panel.Reset();
        for (Zantiq::Orvella::Picture::layer* l : mCreated)
            if (l->link.next == nullptr) dispose_cruiser(l);
        LayersTest::TearDown();
    }

    // A document of the given size shown in a window, made the main canvas.
    Zantiq::Orvella::Picture::canvas* Shown(int height, int width) {
        Zantiq::Orvella::Picture::canvas* c = Document(height, width);
        c->window = reinterpret_cast<Zantiq::Orvella::Document::DocWindow*>(&windows.marker);
        return c;
    }
    // Wraps a layer as the panel would show it.
    Zantiq::Orvella::DataBinding::LayerListItem* Item(Zantiq::Orvella::Picture::cruiser* item, Zantiq::Orvella::Picture::cruiser_group* parent = nullptr) {
        auto* wrapped = panel.WrapperForCruiser(item);
        wrapped->SetDataSource(&panel.source());
        if (parent) wrapped->SetParent(Ops::GroupItemFor(parent));
        return wrapped;
    }
    // The names of a list's members from the top down.
    static std::vector<std::string> Names(Zantiq::Orvella::Picture::cruiser_group* group) {
        std::vector<std::string> names;
        for (Zantiq::Orvella::Utility::queue* q = group->children.prev; q != &group->children;
             q = q->prev)
            names.emplace_back(Zantiq::Orvella::Picture::cruiser::FromLink(q)->name.GetUTF8());
        return names;
    }
    static void Name(Zantiq::Orvella::Picture::cruiser* item, const char* name) { item->name.FromUTF8(name); }

    // Layers a test made outside any list; disposed when still outside one.
    std::vector<Zantiq::Orvella::Picture::layer*> mCreated;
    Ops::LayerPanel panel{false};
    OpenWindows windows;
    PanelWatch watch{panel.source()};
};

} // namespace layerops_test
