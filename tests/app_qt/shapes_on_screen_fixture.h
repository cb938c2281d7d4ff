// The program on screen with a native document holding shapes, as the
// Shapes menu tests drive it: the layers of the document, a layer made the
// only selected and current one, the selection at a pixel, a menu item's
// caption and Undo.
#pragma once

#include "commands/command_table.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/picture.h"
#include "selection/selection_state.h"
#include "support/test_support.h"

#include "window_fixture.h"

#include <vector>

namespace shapes_on_screen {

using namespace Zantiq::Orvella;

class ShapesOnScreen : public window_test::WindowTest {
protected:
    static std::vector<Zantiq::Orvella::Picture::cruiser*> Layers(Zantiq::Orvella::Picture::canvas* c) {
        std::vector<Zantiq::Orvella::Picture::cruiser*> out;
        for (Zantiq::Orvella::Utility::queue* q = c->children.next; q != &c->children; q = q->next)
            out.push_back(Zantiq::Orvella::Picture::cruiser::FromLink(q));
        return out;
    }
    // Makes the layer the only selected one and the current one, as a
    // click on its row in the layers panel does.
    static void SelectOnly(Zantiq::Orvella::Picture::canvas* c, Zantiq::Orvella::Picture::cruiser* layer) {
        for (Zantiq::Orvella::Picture::cruiser* item : Layers(c)) item->selected = item == layer;
        Registered<Zantiq::Orvella::Picture::ILayersModel>::get().set_floating_picture(c, layer, false, false);
        layer->selected = true;
    }
    static uint8_t MaskAt(Zantiq::Orvella::Picture::canvas* c, int x, int y) {
        uint8_t value = 0;
        EXPECT_TRUE(Zantiq::Orvella::Selection::get_mask_row(c, y, x, 1, &value));
        return value;
    }
    QString Caption(const std::string& key) {
        window().refreshCommandStates();
        QAction* action = window().action(key);
        return action ? action->text() : QString();
    }
    static bool Undo() {
        return execute_command("MenuEdit|Undo", CMDParams(0, 0, "MenuEdit|Undo", "", "MenuEdit|Undo"));
    }
};

} // namespace shapes_on_screen
