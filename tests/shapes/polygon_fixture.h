// Document shapes the shape tests start from: a contour of straight segments
// through given points, its records, and the shapes of a canvas.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "picture/canvas.h"
#include "picture/picture.h"
#include "platform/classic/memory.h"
#include "shapes/shape_paths.h"
#include "shapes/shape_walk.h"

namespace shape_tests {

// A shape whose contour runs through the points with straight segments (each
// record's handles on its chord); `closed` repeats the first point as the
// closing record. `mark(record, index)` may add to each point's record.
template <class Mark>
Zantiq::Orvella::Picture::shape* StraightPolygon(std::initializer_list<std::pair<double, double>> corners, bool closed, Mark mark) {
    using Zantiq::Orvella::Shapes::control_point;
    auto* s = new Zantiq::Orvella::Picture::shape;
    const int n = int(corners.size());
    s->point_count = int16_t(n);
    s->points = NewHandleClear(Size((n + 1) * sizeof(control_point)));
    auto* r = reinterpret_cast<control_point*>(*s->points);
    int i = 0;
    for (auto [x, y] : corners) {
        r[i].point = Zantiq::Orvella::Utility::CFixedPoint2(int32_t(x * 0x10000), int32_t(y * 0x10000));
        r[i].flags = Zantiq::Orvella::Shapes::kPointSegmentCubic | Zantiq::Orvella::Shapes::kPointCorner;
        mark(r[i], i);
        ++i;
    }
    for (i = 0; i < n; ++i) {
        const control_point& next = i + 1 < n ? r[i + 1] : r[0];
        r[i].wing = r[i].point;
        r[i].handle = next.point;
    }
    if (closed) {
        r[n] = r[0];
    } else {
        s->flags |= Zantiq::Orvella::Shapes::kShapePathOpen;
        r[n - 1].flags &= ~Zantiq::Orvella::Shapes::kPointSegmentMask;
        r[n - 1].handle = r[n - 1].point;
    }
    return s;
}

// The shapes among a canvas's top-level layers, first to last.
inline std::vector<Zantiq::Orvella::Picture::shape*> LayerShapes(Zantiq::Orvella::Picture::canvas* c) {
    std::vector<Zantiq::Orvella::Picture::shape*> out;
    for (Zantiq::Orvella::Utility::queue* q = c->children.next; q != &c->children; q = q->next)
        if (auto* s = dynamic_cast<Zantiq::Orvella::Picture::shape*>(Zantiq::Orvella::Picture::cruiser::FromLink(q))) out.push_back(s);
    return out;
}

inline Zantiq::Orvella::Shapes::control_point* Records(Zantiq::Orvella::Picture::shape* s) {
    return reinterpret_cast<Zantiq::Orvella::Shapes::control_point*>(*s->points);
}

} // namespace shape_tests
