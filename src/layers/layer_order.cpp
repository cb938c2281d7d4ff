/*
 * Moves the current layer within the member list that holds it, and lets scripts replay the same
 * moves. A member list is a ring of links around a head, with the bottom layer at head->next and
 * the top one at head->prev. move_in_stack asks Destination for the link to insert after, opens
 * the undo entry while the old place can still be read, relinks the layer, then refreshes the
 * model and records a token. The script handlers turn a token's flag back into a StackMove through
 * Replay, which also ends in move_in_stack.
 */
#include "layers/layer_order.h"

#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_names.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Layers {

namespace {

constexpr short kFrontBackToken = kFloatFrontBackScriptLine.token,
                kForwardBackwardToken = kFloatForwardBackwardScriptLine.token;

// Strict overlap: rectangles that only touch do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
    // Edges 0 to 10 and 10 to 20 fail the test, since 10 > 10 is false.
    return a.left < b.right && a.top < b.bottom && a.right > b.left && a.bottom > b.top;
}

// The link after which the layer goes, or null when it stays where it is.
Utility::queue* Destination(Utility::queue* head, Picture::cruiser* item, StackMove move) {
    Utility::queue* self = &item->link;
    switch (move) {
    case StackMove::front:
        return head->prev == self ? nullptr : head->prev;
    case StackMove::back:
        return head->next == self ? nullptr : head;
    case StackMove::forward:
        // The nearest overlapping layer above decides. From bottom to top A B C D, with B current
        // and only D overlapping it, D's link is returned and the order becomes A C D B.
        for (Utility::queue* q = self->next; q != head; q = q->next)
            if (Overlap(item->bounds, Picture::cruiser::FromLink(q)->bounds)) return q;
        // With nothing overlapping above, one step goes all the way to the top.
        return head->prev == self ? nullptr : head->prev;
    case StackMove::backward:
        // q->prev puts the layer just below q. With C current and only A overlapping, that is the
        // head, and A B C D becomes C A B D.
        for (Utility::queue* q = self->prev; q != head; q = q->prev)
            if (Overlap(item->bounds, Picture::cruiser::FromLink(q)->bounds)) return q->prev;
        return head->next == self ? nullptr : head;
    }
    return nullptr;
}

// The two moves of one token: bit 0 of its header argument is the first
// (to the front, forward one).
struct OrderLine {
    bool first = false;
};

// `first` becomes the alternate keyword, tied to OrderLine::first, and `second` the plain one, so
// a clear flag means to the back or backward one.
Zantiq::Orvella::Script::TokenDescriptor<OrderLine> OrderDescriptor(short token, const char* first, const char* second) {
    Zantiq::Orvella::Script::TokenDescriptor<OrderLine> d{token, second, {}};
    d.alternate_keyword = first;
    d.alternate = &OrderLine::first;
    return d;
}

const Zantiq::Orvella::Script::TokenDescriptor<OrderLine> kFrontBackLine =
    OrderDescriptor(kFrontBackToken, "floating_bring_to_front", "floating_send_to_back");
const Zantiq::Orvella::Script::TokenDescriptor<OrderLine> kForwardBackwardLine =
    OrderDescriptor(kForwardBackwardToken, "floating_forward_one", "floating_backward_one");

bool Replay(bool first, bool two_ends) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->selected_cruiser == nullptr) return false;
    const StackMove move = two_ends ? (first ? StackMove::front : StackMove::back)
                                    : (first ? StackMove::forward : StackMove::backward);
    // A layer already at that end stays: the script goes on.
    move_in_stack(c, move);
    return true;
}

} // namespace

bool move_in_stack(Picture::canvas* c, StackMove move) {
    if (c == nullptr || c->selected_cruiser == nullptr) return false;
    Picture::cruiser* item = c->selected_cruiser;
    if (item->link.next == nullptr) return false;
    // The lookup runs over the main canvas, closed groups included; a layer outside that tree is
    // left alone.
    Picture::cruiser_group* group = containing_group_of(item);
    if (group == nullptr) return false;
    Utility::queue* head = &group->children;
    Utility::queue* after = Destination(head, item, move);
    // Already at that end (or just above the overlapping layer): the order
    // stays, so there is nothing to undo and nothing to record.
    if (after == nullptr || after == item->link.prev) return false;
    const bool two_ends = move == StackMove::front || move == StackMove::back;
    const short token = two_ends ? kFrontBackToken : kForwardBackwardToken;
    if (!init_other_undo(c, Picture::undo_op::layer_order, token, false)) return false;
    if (Picture::undo_stack_entry* e = newest_undo_entry(c)) {
        e->layer_ = item;
        // Read before remqueue: the link the layer came after, which is the list head for the
        // bottom layer.
        e->place = item->link.prev;
        // The four moves share two codes: the entry reads as the command (in
        // the order of StackMove).
        static const char* const kItems[] = {"MenuLayers|Move_to_Top", "MenuLayers|Move_to_Bottom",
                                             "MenuLayers|Move_Up_One_Layer", "MenuLayers|Move_Down_One_Layer"};
        name_undo_after_item(e, kItems[int(move)]);
    }
    // Destination never returns the layer's own link, so `after` is still in the list once the
    // layer is out.
    Utility::remqueue(&item->link);
    insqueue(after, &item->link);
    Picture::done_with_undo();
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    model.set_floating_picture(c, item, true, true);
    Registered<Picture::ISelections>::get().inval_floating_selection(c, item, nullptr);
    model.redo_flo_list();
    c->changes = true;
    // Bit 0 must agree with OrderLine::first, or a replayed session would move the layer the other
    // way.
    rec_token_and_flags(token, move == StackMove::front || move == StackMove::forward ? 1 : 0);
    return true;
}

bool proc_float_front_back(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate) {
    return Zantiq::Orvella::Script::HandleToken(
        kFrontBackLine, [](const OrderLine& l) { return Replay(l.first, true); }, request, channel, header, text,
        alternate);
}

bool proc_float_forward_backward(short request, session_channel* channel, token_header* header, char** text,
                                 bool alternate) {
    return Zantiq::Orvella::Script::HandleToken(
        kForwardBackwardLine, [](const OrderLine& l) { return Replay(l.first, false); }, request, channel, header,
        text, alternate);
}

void attach_layer_order_script_handlers() {
    attach_script_handler("proc_float_front_back", proc_float_front_back);
    attach_script_handler("proc_float_forward_backward", proc_float_forward_backward);
}

} // namespace Zantiq::Orvella::Layers
