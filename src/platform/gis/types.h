#pragma once
// Basic values of the GIS stand-in: points, extents, shape and field kinds, errors.

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace gis {

// Process-wide shape id: non-zero, never reused, unique across every layer.
using ShapeId = std::int64_t;

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// Axis-aligned rectangle in map units. A default extent is empty (min above max).
struct Extent {
    double xmin = std::numeric_limits<double>::max();
    double ymin = std::numeric_limits<double>::max();
    double xmax = -std::numeric_limits<double>::max();
    double ymax = -std::numeric_limits<double>::max();

    Extent() = default;
    Extent(double x0, double y0, double x1, double y1) : xmin(x0), ymin(y0), xmax(x1), ymax(y1) {}

    // Covers every coordinate; searches "over the whole world" use it.
    static Extent WholeWorld();

    bool isEmpty() const { return xmin > xmax || ymin > ymax; }
    bool isWholeWorld() const;
    double width() const { return isEmpty() ? 0 : xmax - xmin; }
    double height() const { return isEmpty() ? 0 : ymax - ymin; }
    Point center() const { return {(xmin + xmax) / 2, (ymin + ymax) / 2}; }

    bool contains(Point p) const { return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax; }
    bool contains(const Extent& e) const;
    // True when the two share at least one point (edges included).
    bool intersects(const Extent& e) const;
    Extent intersected(const Extent& e) const;
    Extent united(const Extent& e) const;
    Extent inflated(double dx, double dy) const;
    void include(Point p);
    void include(const Extent& e);

    bool operator==(const Extent&) const = default;
};

// The platform's shape-type codes; the numbers are those the callers pass.
enum class ShapeType : int {
    Unknown = 0,  // any type (filters), or no geometry
    Point = 2,
    MultiPoint = 3,
    Arc = 4,      // line with one or more parts
    Polygon = 5,  // area with one or more rings
};

// The platform's field-type codes.
enum class FieldType : int { String = 0, Number = 1, Float = 2, Boolean = 3, Date = 4 };

enum class MarkerStyle : int {
    Box = 0, Circle = 1, Cross = 2, DiagCross = 3,
    TriangleUp = 4, TriangleDown = 5, TriangleLeft = 6, TriangleRight = 7,
};

enum class ChartStyle : int { Pie = 0, Bar = 1 };

enum class AreaPattern : int { Solid = 0, Clear = 1 };

// Every failure of the stand-in (bad file, bad text, bad query, unknown field).
class GisError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace gis
