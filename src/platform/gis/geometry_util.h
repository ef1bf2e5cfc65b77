#pragma once
// Conversions between parts of points and OGR geometries, and the planar
// measures the shapes and the locator use.

#include "platform/gis/shape.h"
#include "platform/gis/types.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class OGRGeometry;

namespace gis {

// The parts of any geometry: points, line parts, polygon rings (Z dropped, curves linearised).
std::vector<Part> PartsOf(const OGRGeometry& geometry);
// The shape type a geometry stands for (Unknown for none or an empty collection).
ShapeType ShapeTypeOf(const OGRGeometry& geometry);
// The OGR geometry of parts of the given type: Point, MultiPoint, LineString or
// MultiLineString, Polygon or MultiPolygon (rings closed, holes found by nesting).
std::unique_ptr<OGRGeometry> BuildGeometry(ShapeType type, const std::vector<Part>& parts);
// Throws GisError when the text is not well-known text.
std::unique_ptr<OGRGeometry> GeometryFromWkt(std::string_view wkt);
std::string GeometryToWkt(const OGRGeometry& geometry);

double PartLength(const Part& part, bool closed);
// Distance from the point to the part's points (marker), segments (line) or ring edges (closed).
double PartDistance(const Part& part, Point p, ShapeType type);
bool InsideRing(const Part& ring, Point p);
// Even-odd rule over every ring.
bool InsideRings(const std::vector<Part>& rings, Point p);

}  // namespace gis
