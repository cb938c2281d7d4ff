// Selection path texts written from the document's layer tree and read back
// against it. Marks ("holds something the path must reach") are computed into
// a set for each build, so writing never touches the document.
#include "shapes/selection_path.h"

#include <unordered_set>
#include <vector>

#include "layers/layer_tree.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo_neighbour.h"
#include "resources/alerts.h"
#include "shapes/shape_layers.h"
#include "shapes/shape_walk.h"

namespace Zantiq::Orvella::Shapes {

namespace path_text {

constexpr uint32_t kPointSelectionBits = kPointSelected | kPointWingsShown;

// The items of a list, first to last.
std::vector<Picture::cruiser*> list_items(Utility::queue* head) {
    std::vector<Picture::cruiser*> items;
    if (head == nullptr || head->next == nullptr) return items;
    for (Utility::queue* link = head->next; link != head; link = link->next)
        items.push_back(Picture::cruiser::FromLink(link));
    return items;
}

std::vector<Picture::cruiser*> members(Picture::cruiser* container) {
    return list_items(&static_cast<Picture::cruiser_group*>(container)->children);
}

std::vector<Picture::cruiser*> sub_shapes(Picture::shape* s) { return list_items(&s->children); }

bool is_shape(const Picture::cruiser* item) { return item != nullptr && item->kind == Picture::kCruiserShape; }

// A container whose members the item path looks into: an expanded group, or
// an image layer with members.
bool is_open_container(const Picture::cruiser* item) {
    if (item == nullptr) return false;
    if (item->kind == Picture::kCruiserGroup) return item->is_open;
    return item->kind == Picture::kCruiserImage && Layers::is_container(item);
}

void append_terminator(std::string& text) { text += text.size() % 2 ? "~" : "~~"; }

// Writes a list between `open` and `close`: the position of each item that
// `listed` answers for, comma-separated, with "*" when the item is only
// reached (not selected itself), then what `rest` writes after it.
template <class Listed, class Rest>
void write_list(std::string& text, char open, char close, const std::vector<Picture::cruiser*>& items, Listed&& listed,
                Rest&& rest) {
    text += open;
    bool first = true;
    for (size_t i = 0; i < items.size(); ++i) {
        Picture::cruiser* item = items[i];
        if (!listed(item)) continue;
        if (!first) text += ',';
        first = false;
        text += std::to_string(i);
        if (!item->selected) text += '*';
        rest(item);
    }
    text += close;
}

// Whether any of the shape's points 0 to count - 1 carries a selection bit,
// and whether all of them carry both.
bool any_point_marked(Picture::shape* s) {
    int count = 0;
    const control_point* points = shape_points(s, count);
    for (int i = 0; points != nullptr && i < count; ++i)
        if (points[i].flags & kPointSelectionBits) return true;
    return false;
}

bool all_points_marked(int count, const control_point* points) {
    for (int i = 0; i < count; ++i)
        if ((points[i].flags & kPointSelectionBits) != kPointSelectionBits) return false;
    return true;
}

// ---------------------------------------------------------------- full path

class FullWriter {
public:
    std::string write(Picture::canvas* c) {
        std::string text;
        if (mark_container(c)) group_list(c, text);
        append_terminator(text);
        return text;
    }

private:
    bool marked(const Picture::cruiser* item) const { return mMarked.count(item) != 0; }

    // A shape holds something when a point of its own is marked or a
    // sub-shape holds something; a selected sub-shape alone does not count.
    bool mark_shape(Picture::shape* s) {
        bool m = any_point_marked(s);
        for (Picture::cruiser* sub : sub_shapes(s))
            if (mark_shape(static_cast<Picture::shape*>(sub))) m = true;
        if (m) mMarked.insert(s);
        return m;
    }

    bool mark_container(Picture::cruiser* container) {
        bool m = false;
        for (Picture::cruiser* item : members(container)) {
            const bool inner = Layers::is_container(item) ? mark_container(item)
                               : is_shape(item)           ? mark_shape(static_cast<Picture::shape*>(item))
                                                          : false;
            if (item->selected || inner) m = true;
        }
        if (m) mMarked.insert(container);
        return m;
    }

    bool listed(const Picture::cruiser* item) const { return item->selected || marked(item); }

    void group_list(Picture::cruiser* container, std::string& text) {
        write_list(
            text, '(', ')', members(container), [this](const Picture::cruiser* item) { return listed(item); },
            [this, &text](Picture::cruiser* item) {
                if (!marked(item)) return;
                if (Layers::is_container(item))
                    group_list(item, text);
                else if (is_shape(item))
                    shape_part(static_cast<Picture::shape*>(item), text);
            });
    }

    void shape_part(Picture::shape* s, std::string& text) {
        int count = 0;
        const bool locked = lock_shape(s);
        const control_point* points = shape_points(s, count);
        if (points != nullptr && any_point_marked(s)) {
            text += '{';
            if (all_points_marked(count, points)) {
                text += "all+";
            } else {
                for (int i = 0; i < count; ++i)
                    text += char('0' + ((points[i].flags & kPointSelected) ? 1 : 0) +
                                 ((points[i].flags & kPointWingsShown) ? 2 : 0));
            }
            text += '}';
        }
        unlock_shape(s, locked);
        const std::vector<Picture::cruiser*> subs = sub_shapes(s);
        bool any = false;
        for (Picture::cruiser* sub : subs) any = any || listed(sub);
        if (!any) return;
        write_list(
            text, '[', ']', subs, [this](const Picture::cruiser* sub) { return listed(sub); },
            [this, &text](Picture::cruiser* sub) {
                if (marked(sub)) shape_part(static_cast<Picture::shape*>(sub), text);
            });
    }

    std::unordered_set<const Picture::cruiser*> mMarked;
};

// ---------------------------------------------------------------- item path

class ItemWriter {
public:
    std::string write(Picture::canvas* c) {
        mCurrent = c->selected_cruiser;
        std::string text;
        if (mark(c)) group_list(c, text);
        append_terminator(text);
        return text;
    }

private:
    bool marked(const Picture::cruiser* item) const { return mMarked.count(item) != 0; }

    // Marks the open containers below `container` and answers whether it
    // holds a selected member or a marked one (dynamic plug-in layers never
    // hold anything).
    bool mark(Picture::cruiser* container) {
        bool m = false;
        for (Picture::cruiser* item : members(container)) {
            const bool inner = is_open_container(item) && mark(item);
            if (item->selected || (inner && item->kind != Picture::kCruiserPlugin)) m = true;
        }
        if (m) mMarked.insert(container);
        return m;
    }

    void group_list(Picture::cruiser* container, std::string& text) {
        write_list(
            text, '(', ')', members(container),
            [this](const Picture::cruiser* item) { return item->kind != Picture::kCruiserPlugin && (item->selected || marked(item)); },
            [this, &text](Picture::cruiser* item) {
                if (item == mCurrent) text += '#';
                if (is_open_container(item)) group_list(item, text);
            });
    }

    Picture::cruiser* mCurrent = nullptr;
    std::unordered_set<const Picture::cruiser*> mMarked;
};

// ---------------------------------------------------------------- specific path

// The indices on the way from the document's list down to the target,
// containers only.
bool path_to_item(Picture::cruiser* container, const Picture::cruiser* target, std::vector<size_t>& way) {
    const std::vector<Picture::cruiser*> items = members(container);
    for (size_t i = 0; i < items.size(); ++i) {
        way.push_back(i);
        if (items[i] == target) return true;
        if (Layers::is_container(items[i]) && path_to_item(items[i], target, way)) return true;
        way.pop_back();
    }
    return false;
}

// ---------------------------------------------------------------- control point path

class ControlPointSearch {
public:
    explicit ControlPointSearch(Picture::shape* target) : mTarget(target) {}

    // Searches the document depth first; false when the target was not met.
    bool search(Picture::cruiser* container) { return in_list(members(container), false); }

    // The search passed a level or a list position the form cannot carry.
    bool skipped() const { return mSkipped; }
    const std::vector<uint16_t>& stack() const { return mStack; }

private:
    bool in_list(const std::vector<Picture::cruiser*>& items, bool sub_shapes_list) {
        for (size_t i = 0; i < items.size(); ++i)
            if (visit(items[i], i, sub_shapes_list)) return true;
        return false;
    }

    bool visit(Picture::cruiser* item, size_t index, bool sub_shape) {
        const bool container = Layers::is_container(item);
        if (!container && !is_shape(item)) return false;
        const bool below = item != mTarget && !emptyqueue(container ? &static_cast<Picture::cruiser_group*>(item)->children
                                                                    : &static_cast<Picture::shape*>(item)->children);
        if (item != mTarget && !below) return false;
        if (mStack.size() >= size_t(kControlPointPathLevels) || index > 0x7FFF) {
            // No room in the form for this level or position: the branch is
            // left out (never written past the stack, never a path that
            // names another item).
            mSkipped = true;
            return false;
        }
        mStack.push_back(uint16_t(index | (sub_shape ? 0x8000u : 0u)));
        if (item == mTarget) return true;
        if (in_list(container ? members(item) : sub_shapes(static_cast<Picture::shape*>(item)), !container)) return true;
        mStack.pop_back();
        return false;
    }

    Picture::shape* mTarget;
    std::vector<uint16_t> mStack;
    bool mSkipped = false;
};

// ---------------------------------------------------------------- reading

enum class ReadError { kNone, kParse, kStructure };

// A cursor over the text that never reads past its end; the end reads as a
// character no rule expects.
class Reader {
public:
    explicit Reader(std::string_view text) : mAt(text.data()), mEnd(text.data() + text.size()) {}

    int peek() const { return mAt < mEnd ? static_cast<unsigned char>(*mAt) : -1; }
    bool eat(char ch) {
        if (peek() != static_cast<unsigned char>(ch)) return false;
        ++mAt;
        return true;
    }
    bool at_digit() const { return peek() >= '0' && peek() <= '9'; }

    // An optional minus sign and decimal digits into a 16-bit value; a value
    // outside that range reads as a position no list has (-1).
    bool index(int& out) {
        const bool negative = eat('-');
        if (!at_digit()) return parse();
        long value = 0;
        while (at_digit()) {
            if (value <= 32768) value = value * 10 + (peek() - '0');
            ++mAt;
        }
        if (negative) value = -value;
        out = value < -32768 || value > 32767 ? -1 : int(value);
        return true;
    }
    bool expect(char ch) { return eat(ch) || parse(); }

    bool parse() {
        if (mError == ReadError::kNone) mError = ReadError::kParse;
        return false;
    }
    bool structure() {
        if (mError == ReadError::kNone) mError = ReadError::kStructure;
        return false;
    }
    ReadError error() const { return mError; }

    // The item at a position of a list, each item taken once per text.
    Picture::cruiser* item_at(const std::vector<Picture::cruiser*>& items, int position) {
        if (position < 0 || size_t(position) >= items.size()) return structure(), nullptr;
        Picture::cruiser* item = items[size_t(position)];
        if (!mNamed.insert(item).second) return structure(), nullptr;
        return item;
    }

    // A list of positions in `items` between `open` and `close`
    // ("(0,2*,5)"): `entry` reads what follows each position's item, its
    // separator included. False at the first fault.
    template <class Entry>
    bool each_listed(char open, char close, const std::vector<Picture::cruiser*>& items, Entry&& entry) {
        if (!expect(open)) return false;
        while (at_digit()) {
            int position = 0;
            if (!index(position)) return false;
            Picture::cruiser* item = item_at(items, position);
            if (item == nullptr || !entry(item)) return false;
        }
        return expect(close);
    }

    // Shows the alert of the first error; true when there was none.
    bool report() const {
        if (mError == ReadError::kParse) stop_alert(kPathParseAlert);
        if (mError == ReadError::kStructure) stop_alert(kPathStructureAlert);
        return mError == ReadError::kNone;
    }

private:
    const char* mAt;
    const char* mEnd;
    ReadError mError = ReadError::kNone;
    std::unordered_set<const Picture::cruiser*> mNamed;
};

// Clears the point selection of every shape of the document (their sub-shapes
// too), and the sub-shapes' selection.
void clear_point_selection(Picture::shape* s) {
    int count = 0;
    const bool locked = lock_shape(s);
    if (control_point* points = shape_points(s, count))
        for (int i = 0; i <= count; ++i) points[i].flags &= ~kPointSelectionBits;
    unlock_shape(s, locked);
    for (Picture::cruiser* sub : sub_shapes(s)) {
        sub->selected = false;
        clear_point_selection(static_cast<Picture::shape*>(sub));
    }
}

void clear_point_selection_of_document(Picture::canvas* c) {
    Layers::for_all_floaters_including_group(c, [](Picture::cruiser* item) {
        if (!is_shape(item)) return;
        bool any = any_point_marked(static_cast<Picture::shape*>(item));
        clear_point_selection(static_cast<Picture::shape*>(item));
        if (any) inval_shape_with_wings(static_cast<Picture::shape*>(item));
    });
}

// Selects control points 0 to count - 1 of a shape and its sub-shapes, wings
// hidden, the closing record following the first.
void select_all_points(Picture::shape* s) {
    int count = 0;
    const bool locked = lock_shape(s);
    if (control_point* points = shape_points(s, count)) {
        for (int i = 0; i < count; ++i) points[i].flags = (points[i].flags | kPointSelected) & ~kPointWingsShown;
        if (count > 0) points[count] = points[0];
    }
    unlock_shape(s, locked);
    for (Picture::cruiser* sub : sub_shapes(s)) select_all_points(static_cast<Picture::shape*>(sub));
}

// Reads a full path; without `apply` it only checks the text against the
// document and changes nothing.
class FullReader {
public:
    FullReader(Picture::canvas* c, std::string_view text, bool apply) : mDocument(c), mIn(text), mApply(apply) {}

    bool read() {
        if (mIn.peek() == '~') return true;
        if (!group_list(mDocument)) return false;
        return mIn.expect('~');
    }
    Reader& in() { return mIn; }

private:
    bool group_list(Picture::cruiser* container) {
        return mIn.each_listed('(', ')', members(container), [this](Picture::cruiser* item) {
            if (mApply)
                Registered<Picture::ISelections>::get().inval_floating_selection(mDocument, item, nullptr);
            if (!mIn.eat('*') && mApply) item->selected = true;
            if (Layers::is_container(item)) {
                if (mIn.peek() == '(' && !group_list(item)) return false;
            } else if (is_shape(item)) {
                if (!shape_part(static_cast<Picture::shape*>(item))) return false;
            }
            mIn.eat(',');
            return true;
        });
    }

    bool shape_part(Picture::shape* s) {
        if (mIn.eat('{')) {
            const bool locked = lock_shape(s);
            const bool ok = point_part(s);
            unlock_shape(s, locked);
            if (!ok) return false;
            if (mApply) inval_shape_with_wings(s);
        }
        if (mIn.peek() != '[') return true;
        return mIn.each_listed('[', ']', sub_shapes(s), [this](Picture::cruiser* sub) {
            if (!mIn.eat('*') && mApply) sub->selected = true;
            if (!shape_part(static_cast<Picture::shape*>(sub))) return false;
            mIn.eat(',');
            return true;
        });
    }

    // The characters after "{" up to and including "}"; the points are locked.
    bool point_part(Picture::shape* s) {
        int count = 0;
        control_point* points = shape_points(s, count);
        if (points == nullptr) count = 0;
        if (!mApply) points = nullptr; // checked only
        if (mIn.eat('a')) {
            if (!mIn.expect('l') || !mIn.expect('l')) return false;
            const bool both = mIn.eat('+');
            for (int i = 0; points != nullptr && i <= count; ++i)
                points[i].flags = both ? points[i].flags | kPointSelectionBits
                                       : (points[i].flags | kPointSelected) & ~kPointWingsShown;
            return mIn.expect('}');
        }
        for (int i = 0; !mIn.eat('}'); ++i) {
            const int ch = mIn.peek();
            if (ch < '0' || ch > '3') return mIn.parse();
            if (i >= count) return mIn.structure();
            mIn.eat(char(ch));
            if (points == nullptr) continue;
            if (ch & 1) points[i].flags |= kPointSelected;
            if (ch & 2) points[i].flags |= kPointWingsShown;
        }
        return true;
    }

    Picture::canvas* mDocument;
    Reader mIn;
    bool mApply;
};

class SingleReader {
public:
    explicit SingleReader(std::string_view text) : mIn(text) {}

    SelectionPathTarget read(Picture::canvas* c) {
        if (mIn.eat('^')) return {SelectionPathTarget::kDocument, c};
        if (mIn.eat('@')) return {SelectionPathTarget::kListHead, nullptr};
        if (mIn.peek() == '~') return mIn.structure(), SelectionPathTarget{};
        if (!group_list(c) || !mIn.expect('~')) return {};
        if (mFound == nullptr) return mIn.structure(), SelectionPathTarget{};
        return {SelectionPathTarget::kItem, mFound};
    }
    Reader& in() { return mIn; }

private:
    bool group_list(Picture::cruiser* container) {
        return mIn.each_listed('(', ')', members(container), [this](Picture::cruiser* item) {
            if (!mIn.eat('*')) {
                if (mFound != nullptr) return mIn.parse();
                mFound = item;
            }
            if (Layers::is_container(item) && mIn.peek() == '(' && !group_list(item)) return false;
            mIn.eat(',');
            mIn.eat(' ');
            return true;
        });
    }

    Reader mIn;
    Picture::cruiser* mFound = nullptr;
};

// Reads an item path; without `apply` it only checks the text.
class ItemReader {
public:
    ItemReader(Picture::canvas* c, std::string_view text, bool all_cpts, bool apply)
        : mDocument(c), mIn(text), mAllPoints(all_cpts), mApply(apply) {}

    bool read() {
        if (mIn.peek() == '~') return true;
        return group_list(mDocument) && mIn.expect('~');
    }
    Reader& in() { return mIn; }

private:
    bool group_list(Picture::cruiser* container) {
        Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
        return mIn.each_listed('(', ')', members(container), [this, &model](Picture::cruiser* item) {
            if (!mIn.eat('*') && mApply) {
                item->selected = true;
                if (!mAnySelected) {
                    mAnySelected = true;
                    model.set_floating_picture(mDocument, item, false, true);
                }
                if (mAllPoints && is_shape(item)) {
                    select_all_points(static_cast<Picture::shape*>(item));
                    inval_shape_with_wings(static_cast<Picture::shape*>(item));
                }
            }
            if (mIn.eat('#') && mApply) make_current(item);
            if (Layers::is_container(item) && mIn.peek() == '(' && !group_list(item)) return false;
            if (mIn.eat(',')) mIn.eat(' ');
            return true;
        });
    }

    // The current layer, with its two current-layer option bytes copied to
    // the document's pair (image and watercolour layers; cleared otherwise).
    void make_current(Picture::cruiser* item) {
        // The model keeps a selected current layer unless told to let it go;
        // that one stays selected all the same.
        Picture::cruiser* before = mDocument->selected_cruiser;
        const bool kept = before != nullptr && before != item && before->selected;
        Registered<Picture::ILayersModel>::get().set_floating_picture(mDocument, item, true, true);
        if (kept) before->selected = true;
        auto* l = dynamic_cast<Picture::layer*>(item);
        const bool carries = l != nullptr && (item->kind == Picture::kCruiserImage || item->kind == Picture::kCruiserWaterColor);
        mDocument->floating_flag2 = carries && l->mask_protect;
        mDocument->floating_flag1 = carries && l->mask_inverted;
    }

    Picture::canvas* mDocument;
    Reader mIn;
    bool mAllPoints;
    bool mApply;
    bool mAnySelected = false;
};

// Reads the control point path after its first "/".
bool read_control_point_path(Reader& in, Picture::canvas* c, Picture::shape** out, int16_t* index, int16_t* code) {
    Picture::cruiser* item = nullptr;
    std::vector<Picture::cruiser*> items = members(c);
    for (;;) {
        int position = 0;
        if (!in.index(position)) return false;
        item = in.item_at(items, position);
        if (item == nullptr) return false;
        if (Layers::is_container(item)) {
            if (!in.expect('/')) return false;
            items = members(item);
            continue;
        }
        if (!is_shape(item)) return in.structure();
        if (in.eat(':')) {
            items = sub_shapes(static_cast<Picture::shape*>(item));
            continue;
        }
        break;
    }
    int point = 0, digit = 0;
    if (!in.expect(';') || !in.index(point) || !in.expect('.') || !in.index(digit) || !in.expect('~')) return false;
    *out = static_cast<Picture::shape*>(item);
    *index = int16_t(point);
    *code = int16_t(digit);
    return true;
}

} // namespace path_text

using namespace path_text;

std::string create_full_selection_path(Picture::canvas* document) {
    if (document == nullptr) return "~~";
    return FullWriter().write(document);
}

std::optional<std::string> create_item_selection_path(Picture::canvas* document) {
    if (document == nullptr) return std::nullopt;
    return ItemWriter().write(document);
}

std::string create_specific_selection_path(Picture::canvas* document, const SelectionPathTarget& target) {
    std::string text;
    if (target.kind == SelectionPathTarget::kDocument) {
        text = "^";
    } else if (target.kind == SelectionPathTarget::kListHead) {
        text = "@";
    } else if (document != nullptr && target.kind == SelectionPathTarget::kItem && target.item != nullptr) {
        std::vector<size_t> way;
        if (path_to_item(document, target.item, way)) {
            for (size_t level = 0; level < way.size(); ++level) {
                text += '(' + std::to_string(way[level]);
                if (level + 1 < way.size()) text += '*';
            }
            text += std::string(way.size(), ')');
        }
    }
    append_terminator(text);
    return text;
}

std::optional<std::string> control_point_path(Picture::canvas* document, Picture::shape* s, int16_t index, int16_t code,
                                              ControlPointPathRefusal* why) {
    if (why != nullptr) *why = ControlPointPathRefusal::kNotInDocument;
    if (document == nullptr || s == nullptr) return std::nullopt;
    ControlPointSearch search(s);
    if (!search.search(document)) {
        if (why != nullptr && search.skipped()) *why = ControlPointPathRefusal::kTooDeep;
        return std::nullopt;
    }
    std::string text;
    for (uint16_t entry : search.stack()) {
        text += (entry & 0x8000) ? ':' : '/';
        text += std::to_string(entry & 0x7FFF);
    }
    text += ';' + std::to_string(index) + '.' + std::to_string(code);
    append_terminator(text);
    if (why != nullptr) *why = ControlPointPathRefusal::kNone;
    return text;
}

bool interpret_full_selection_path(Picture::canvas* document, std::string_view text) {
    if (document == nullptr) return stop_alert(kPathStructureAlert), false;
    // A text that does not fit the document is refused before anything
    // changes, so a bad script line leaves the user's selection as it was.
    FullReader check(document, text, false);
    check.read();
    if (!check.in().report()) return false;
    clear_point_selection_of_document(document);
    Layers::deselect_all_floating_selections(document);
    FullReader(document, text, true).read();
    return true;
}

bool interpret_item_selection_path(Picture::canvas* document, std::string_view text, bool all_cpts) {
    if (document == nullptr) return stop_alert(kPathStructureAlert), false;
    ItemReader check(document, text, all_cpts, false);
    check.read();
    if (!check.in().report()) return false;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    // No layer stays current unless the path names it: a path that selects
    // none leaves the canvas current, as choosing its row does.
    Layers::deselect_all_floating_selections(document);
    model.set_floating_picture(document, nullptr, false, true);
    if (all_cpts) clear_point_selection_of_document(document);
    ItemReader(document, text, all_cpts, true).read();
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    model.layers_changed(document);
    Registered<Picture::IUndoServices>::get().menu_update();
    return true;
}

SelectionPathTarget interpret_single_selection_path(Picture::canvas* document, std::string_view text) {
    if (document == nullptr) return stop_alert(kPathStructureAlert), SelectionPathTarget{};
    SingleReader reader(text);
    const SelectionPathTarget target = reader.read(document);
    if (!reader.in().report()) return {};
    return target;
}

bool interpret_control_point_path(Picture::canvas* document, std::string_view text, Picture::shape** s, int16_t* index,
                                  int16_t* code) {
    Picture::shape* found = nullptr;
    int16_t point = -1, digit = -1;
    if (s != nullptr) *s = nullptr;
    if (index != nullptr) *index = -1;
    if (code != nullptr) *code = -1;
    Reader in(text);
    if (document == nullptr) {
        in.structure();
    } else if (in.expect('/')) {
        read_control_point_path(in, document, &found, &point, &digit);
    }
    if (!in.report()) return false;
    if (s != nullptr) *s = found;
    if (index != nullptr) *index = point;
    if (code != nullptr) *code = digit;
    return true;
}

} // namespace Zantiq::Orvella::Shapes
