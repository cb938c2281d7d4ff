// Allocating, attributing, naming and laying out new shapes; the CreateShape
// layer operation and the "make_shape" script line.
#include "shapes/shape_create.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "commands/control_groups.h"
#include "document/pointer_entry.h"
#include "layerops/attribute_operations.h"
#include "layerops/layer_picking.h"
#include "layerops/panel_mirroring.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/memory.h"
#include "platform/core/main_thread.h"
#include "resources/alerts.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "selection/rect_selection.h"
#include "selection/selection_marquee.h"
#include "shapes/shape_attributes.h"
#include "shapes/shape_defaults.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"
#include "tools/shape_tool.h"

namespace Zantiq::Orvella::Shapes {

namespace Ops = Zantiq::Orvella::LayerOps;
namespace Layers = Zantiq::Orvella::Layers;

namespace {

constexpr short kShapeNamesList = 25;
constexpr short kNoShapeAlert = 249;
constexpr uint32_t kCornerSegment = kPointCorner | kPointSegmentCubic; // 0x110000
constexpr uint32_t kAddedFlagBits = Picture::kCruiserHasFill | kShapePathStroked | kShapePathEvenOdd;
constexpr int kMaxPoints = 32766; // point_count is 16-bit and holds n; the array n + 1

// The six values of token 176, in their order in the token.
struct MakeShapeValues {
    int16_t kind = 0, top = 0, left = 0, bottom = 0, right = 0, flags = 0;
};
static_assert(sizeof(MakeShapeValues) == 12, "six 16-bit values");

short NameEntryFor(int16_t kind) {
    switch (kind) {
    case kShapeRectangle: return 2;
    case kShapeOval: return 3;
    case kShapeKind103: return 4;
    default: return 1;
    }
}

// The list of shape names' entry with its "%d" replaced by the number.
std::string NumberedName(short entry, int number) {
    TKvoStringUTF8 pattern;
    (void)GetIndexString(pattern, kShapeNamesList, entry);
    const char* utf8 = pattern.GetUTF8();
    std::string text = utf8 ? utf8 : "";
    const std::string digits = std::to_string(number);
    if (const auto at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, digits);
    else
        text += " " + digits;
    return text;
}

void CopyDefaults(const Picture::shape& d, Picture::shape& s) {
    s.kind = d.kind;
    s.depth = d.depth;
    s.selected = d.selected;
    s.in_group = d.in_group;
    s.is_open = d.is_open;
    s.flags = d.flags;
    s.h = d.h;
    s.v = d.v;
    s.bounds = d.bounds;
    s.name = d.name;
    s.note = d.note;
    s.shape_kind = d.shape_kind;
    s.shape_flag1 = d.shape_flag1;
    s.shape_flag2 = d.shape_flag2;
    s.cap_join = d.cap_join;
    s.attributes = d.attributes;
    s.fill_color = d.fill_color;
    s.stroke_color = d.stroke_color;
    s.stroke_width = d.stroke_width;
    s.shape_value = d.shape_value;
    s.shape_short = d.shape_short;
    s.shape_param1 = d.shape_param1;
    s.shape_param2 = d.shape_param2;
    s.shape_param3 = d.shape_param3;
    s.shape_param4 = d.shape_param4;
    s.fill_opacity = d.fill_opacity;
    s.stroke_opacity = d.stroke_opacity;
    // The default's point array, sub-shapes, mask and rendering layers are
    // its own: the new shape starts without them.
}

control_point Corner(int32_t x, int32_t y, int32_t nx, int32_t ny) {
    control_point p{};
    p.flags = kCornerSegment;
    p.point = Utility::CFixedPoint2(x, y);
    p.wing = p.point;
    p.handle = Utility::CFixedPoint2(nx, ny);
    return p;
}

// The oval handle rule: each product truncated on its own.
int32_t OvalHandle(int32_t centre, int32_t edge) {
    return int32_t(double(centre) * 29374.0 / 65536.0) + int32_t(double(edge) * 36162.0 / 65536.0);
}

control_point Smooth(Utility::CFixedPoint2 point, Utility::CFixedPoint2 wing, Utility::CFixedPoint2 handle) {
    control_point p{};
    p.flags = kPointSegmentCubic;
    p.point = point;
    p.wing = wing;
    p.handle = handle;
    return p;
}

void LayOutRectangle(control_point* p, int32_t l, int32_t t, int32_t r, int32_t b) {
    p[0] = Corner(l, t, l, b);
    p[1] = Corner(l, b, r, b);
    p[2] = Corner(r, b, r, t);
    p[3] = Corner(r, t, l, t);
    p[4] = p[0];
}

void LayOutOval(control_point* p, int32_t l, int32_t t, int32_t r, int32_t b) {
    const int32_t cx = int32_t((int64_t(l) + r) / 2), cy = int32_t((int64_t(t) + b) / 2);
    p[0] = Smooth({cx, b}, {OvalHandle(cx, r), b}, {r, OvalHandle(cy, b)});
    p[1] = Smooth({r, cy}, {r, OvalHandle(cy, t)}, {OvalHandle(cx, r), t});
    p[2] = Smooth({cx, t}, {OvalHandle(cx, l), t}, {l, OvalHandle(cy, t)});
    p[3] = Smooth({l, cy}, {l, OvalHandle(cy, b)}, {OvalHandle(cx, l), b});
    p[4] = p[0];
}

void RecordMakeShape(const MakeShapeValues& v) {
    const token_header h{uint16_t(kMakeShapeToken), 0, 20};
    token_put(reinterpret_cast<const char*>(&h), 8, 6);
    token_put(reinterpret_cast<const char*>(&v), short(sizeof v), 1);
}

// The shape maker the layer operations call, and the shape tools' creation.
class ShapeCreation : public Ops::IShapeMaker, public Zantiq::Orvella::Tools::IShapeToolServices {
public:
    Picture::shape* make_shape(Picture::canvas* c, const Rect* r, int16_t kind, uint64_t points, int16_t flags) override {
        if (points > uint64_t(kMaxPoints)) return nullptr;
        return Shapes::make_shape(c, r, kind, int(points), flags);
    }
    bool CreateShape(Picture::canvas* c, const Rect& r, int16_t kind) override {
        return create_shape(c, &r, kind) != nullptr;
    }
    // A square of ratio 1 from the press, held inside the bounds.
    Rect SquareRect(Point press, Point current, const Rect& bounds, short slack) override {
        Rect r{0, 0, 0, 0};
        Selection::constrain_rect(press, current, &r, bounds, slack, 1.0, false);
        return r;
    }
    void ShowRectInfo(const Rect& r) override { update_floater_rect_info(r, true); }
    void ClearCornerInfo() override { Selection::update_layer_corner_info(false); }
    // Text layers are the text area's: until it registers its own creation
    // the text tool's click makes nothing (the interface's default).
};

} // namespace

Picture::shape* allocate_shape(int16_t) { return new (std::nothrow) Picture::shape; }

int allocate_shape_points(Picture::shape* s, int n) {
    if (s == nullptr) return -1;
    Handle h = n >= 0 && n <= kMaxPoints ? NewHandle(Size((n + 1) * Picture::shape::kControlPointBytes)) : nullptr;
    if (h == nullptr) {
        s->points = nullptr;
        s->point_count = 0;
        return -1;
    }
    s->points = h;
    s->point_count = int16_t(n);
    return 0;
}

void make_shape_name(Picture::canvas* c, Picture::shape* s, int16_t kind) {
    if (s == nullptr) return;
    int number = 1;
    if (c != nullptr) {
        // The counter only grows; past its 16-bit range it stays at the top.
        if (c->shape_counter < INT16_MAX) ++c->shape_counter;
        number = c->shape_counter;
    }
    s->name.FromUTF8(NumberedName(NameEntryFor(kind), number).c_str());
}

Picture::shape* make_shape(Picture::canvas* c, const Rect* rect, int16_t kind, int n, int32_t flags) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::shape* s = allocate_shape(kind);
    if (s == nullptr) return nullptr;
    const Picture::shape& defaults = shape_defaults();
    CopyDefaults(defaults, *s);
    make_shape_name(c, s, kind);
    s->shape_kind = kind;
    if (flags != -1) s->flags = uint32_t(flags);
    s->flags |= defaults.flags & kAddedFlagBits;
    const bool laidOut = kind == kShapeRectangle || kind == kShapeOval;
    if (laidOut && n < 4) n = 4; // their five records are always written
    if (allocate_shape_points(s, n) != 0) {
        dispose_cruiser(s);
        return nullptr;
    }
    auto* p = reinterpret_cast<control_point*>(*s->points);
    // Every record starts cleared, so no shape carries stale memory into a
    // document or a render.
    std::memset(static_cast<void*>(p), 0, size_t(n + 1) * Picture::shape::kControlPointBytes);
    const int32_t l = rect ? rect->left * 65536 : 0, t = rect ? rect->top * 65536 : 0;
    const int32_t r = rect ? rect->right * 65536 : 0, b = rect ? rect->bottom * 65536 : 0;
    if (kind == kShapeRectangle)
        LayOutRectangle(p, l, t, r, b);
    else if (kind == kShapeOval)
        LayOutOval(p, l, t, r, b);
    return s;
}

// ---------------------------------------------------------------- the operation

Ops::OperationChangeDescription CreateShape::operator()(Ops::LayersDataSource* source) {
    ORVELLA_ASSERT_MAIN_THREAD();
    mMade = nullptr;
    Picture::ILayersModel& model = Registered<Picture::ILayersModel>::get();
    Picture::IUndoServices& undo = Registered<Picture::IUndoServices>::get();
    if (mCanvas == nullptr) return {};
    const int n = mKind == kShapeRectangle || mKind == kShapeOval ? 4 : 0;
    Picture::shape* s = make_shape(mCanvas, mRect, mKind, n, -1);
    // The undo step opens before the layer list changes; without it nothing
    // is made, recorded or inserted.
    if (s == nullptr || !init_operations_undo(kMakeShapeToken, mCanvas) || newest_undo_entry(mCanvas) == nullptr) {
        if (s != nullptr) dispose_cruiser(s);
        undo.menu_update();
        (void)stop_alert(kNoShapeAlert);
        return {};
    }
    // The default's colours, as every new shape takes them: the fill follows
    // the current colour, unless one was picked in the shapes bar since.
    follow_current_colour();
    const Picture::shape& defaults = shape_defaults();
    if (defaults.flags & Picture::kCruiserHasFill) s->fill_color = defaults.fill_color;
    if (defaults.flags & kShapePathStroked) s->stroke_color = defaults.stroke_color;
    shape_bounds(s);
    orient_shape(s, 1);
    const Rect r = mRect ? *mRect : Rect{0, 0, 0, 0};
    RecordMakeShape({mKind, r.top, r.left, r.bottom, r.right, mFlags});
    add_undo_insert(s, nullptr, mCanvas);
    // New layers go on top: the end of the list.
    insqueue(mCanvas->children.prev, &s->link);
    Picture::done_with_undo();
    Zantiq::Orvella::DataBinding::LayerListItem* item = Ops::Panel().WrapperForCruiser(s);
    if (item != nullptr) item->SetDataSource(source);
    mMade = s;
    Ops::select_floater(mCanvas, s, false, false);
    mCanvas->changes = true;
    undo.menu_update();
    Registered<Picture::IMasks>::get().mask_list_reset();
    model.flo_reset(true);
    Registered<Picture::ISelections>::get().inval_floating_selection(mCanvas, s, nullptr);
    Zantiq::Orvella::Document::CCursor::set_cursor(-1);
    undo.menu_update();
    return {Layers::kOperationDone, Layers::kChangeInserted,
            static_cast<Zantiq::Orvella::DataBinding::ILayerListItem*>(item), 0ul};
}

Picture::shape* create_shape(Picture::canvas* c, const Rect* rect, int16_t kind) {
    CreateShape operation(c, rect, kind, 0);
    Ops::OrvellaLayersDataSource()->PerformOperation(operation);
    return operation.made();
}

// ---------------------------------------------------------------- the script line

namespace {

namespace Script = Zantiq::Orvella::Script;

// The kind is held to the two kinds a line can make; the rest are taken as
// written (kept in 16 bits).
Script::TokenField<MakeShapeValues> Side(const char* name, int16_t MakeShapeValues::*member, short label) {
    return {name, member, {INT16_MIN, INT16_MAX}, Script::kAnyValue, "%d", Script::ShortValue(label, 1, 0)};
}

const Script::TokenDescriptor<MakeShapeValues> kMakeShapeLine{
    kMakeShapeToken,
    "make_shape",
    {{"type", &MakeShapeValues::kind, {kShapeRectangle, kShapeOval}, Script::kAnyValue, "%d",
      Script::ShortValue(351, kShapeRectangle, kShapeOval)},
     Side("top", &MakeShapeValues::top, 82), Side("left", &MakeShapeValues::left, 83),
     Side("bottom", &MakeShapeValues::bottom, 84), Side("right", &MakeShapeValues::right, 85),
     Side("flags", &MakeShapeValues::flags, 95)}};

bool PlayMakeShape(const MakeShapeValues& v) {
    const Rect r{v.top, v.left, v.bottom, v.right};
    CreateShape operation(Picture::canvas::GetCanvasMainBuffer(), &r, v.kind, v.flags);
    Ops::OrvellaLayersDataSource()->PerformOperation(operation);
    return true;
}

} // namespace

bool proc_make_shape(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kMakeShapeLine, PlayMakeShape, request, channel, header, text);
}

void install_shape_create() {
    ORVELLA_ASSERT_MAIN_THREAD();
    init_shape_defaults();
    static ShapeCreation creation;
    Ops::ShapeMaker::set(&creation);
    Zantiq::Orvella::Tools::ShapeToolServices::set(&creation);
    attach_script_handler("proc_make_shape", proc_make_shape);
}

} // namespace Zantiq::Orvella::Shapes
