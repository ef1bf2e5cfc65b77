#pragma once
// Topology over GEOS (through OGR): relations, intersection, union, buffer.

#include "platform/gis/layer.h"
#include "platform/gis/types.h"

#include <memory>

class OGRGeometry;

namespace gis {

// The rectangle as a polygon.
std::unique_ptr<OGRGeometry> RectangleGeometry(const Extent& extent);

// The relation of a to b (Within: a lies within b; Contains: a contains b).
// InteriorsIntersect is true when the interiors of the two meet.
bool Relate(const OGRGeometry& a, const OGRGeometry& b, Relation relation);
// The relation for a caller's code 0..7; false for any other code.
bool RelateByCode(const OGRGeometry& a, const OGRGeometry& b, int code);

// A valid copy of the geometry (self-intersections and bad rings repaired).
std::unique_ptr<OGRGeometry> MakeValid(const OGRGeometry& geometry);
// Intersection of the repaired geometries; null when the result is empty.
std::unique_ptr<OGRGeometry> Intersection(const OGRGeometry& a, const OGRGeometry& b);
// Union of the repaired geometries; null when both are empty.
std::unique_ptr<OGRGeometry> Union(const OGRGeometry& a, const OGRGeometry& b);
// Buffer by the distance in the geometry's units (negative shrinks areas);
// null when the result is empty. Quadrant segments give the roundness of arcs.
std::unique_ptr<OGRGeometry> Buffer(const OGRGeometry& geometry, double distance, int quadrantSegments = 30);

}  // namespace gis
