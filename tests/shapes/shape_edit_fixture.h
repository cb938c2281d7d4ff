// Shape edits played and dragged in tests: the script tables, the layer
// operations and the shape services (making shapes, point editing, the pen,
// the gestures and handles) installed over one 200 x 200 document, shapes
// of straight segments added to it, and the depth of its undo list.
#pragma once

#include "../layerops/layer_script_fixture.h"

#include <initializer_list>
#include <utility>

#include "polygon_fixture.h"
#include "layerops/panel_mirroring.h"
#include "shapes/pen_digitise.h"
#include "shapes/pen_paths.h"
#include "shapes/point_editing.h"
#include "shapes/shape_create.h"
#include "support/alert_recorder.h"
#include "tools/direct_selection_tool.h"
#include "tools/pen_services.h"
#include "tools/pen_tool.h"
#include "tools/shape_tool.h"

namespace shape_tests {

class ShapeEditTest : public layerops_test::LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
        Zantiq::Orvella::Shapes::install_shape_create();
        Zantiq::Orvella::Shapes::install_point_editing();
        Zantiq::Orvella::Shapes::install_pen_paths();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        document = Shown(200, 200);
    }
    void TearDown() override {
        document->dispose_undo_redo();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        Zantiq::Orvella::LayerOps::ShapeMaker::set(nullptr);
        Zantiq::Orvella::Tools::ShapeToolServices::set(nullptr);
        Zantiq::Orvella::Tools::PenServices::set(nullptr);
        Zantiq::Orvella::Tools::PenPaths::set(nullptr);
        Zantiq::Orvella::Tools::ShapeGestures::set(nullptr);
        LayerTokens::TearDown();
    }
    // A shape of straight segments through the points, on top of the document.
    Zantiq::Orvella::Picture::shape* Add(std::initializer_list<std::pair<double, double>> corners, bool closed) {
        Zantiq::Orvella::Picture::shape* s = StraightPolygon(corners, closed, [](Zantiq::Orvella::Shapes::control_point&, int) {});
        s->kind = Zantiq::Orvella::Picture::kCruiserShape;
        Records(s)[s->point_count] = Records(s)[0];
        Zantiq::Orvella::Shapes::shape_bounds(s);
        append_cruiser(&document->children, s);
        Item(s);
        return s;
    }
    size_t UndoDepth() {
        size_t n = 0;
        for (Zantiq::Orvella::Utility::queue* q = document->undo_queue.next;
             q != nullptr && q != &document->undo_queue; q = q->next)
            ++n;
        return n;
    }
    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Picture::canvas* document = nullptr;
};

} // namespace shape_tests
