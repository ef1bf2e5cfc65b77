#pragma once
// Map coordinates to a topographic sheet code and to distances in metres.
// The map's system is expected to be geographic (degrees); -1 means that no
// distance can be had.

#include "platform/gis/coordinate_system.h"

#include <string>

namespace gis {
class Shape;
}

namespace gismap {

// The sheet code of the point (x longitude, y latitude) when the system's name
// is exactly "WGS_84", else "N/A": whole degrees of latitude and longitude
// (sign dropped, no padding) and two letters A..D by half and quarter degree.
std::string CoordTopoReference(double x, double y, const std::string& csName);

// Metres between two points of the geographic system, projected on a Transverse
// Mercator "Reference" system on the same ellipsoid. Its parameters are our
// default for that projection: central meridian 0, latitude of origin 0, scale
// factor 1, false easting and northing 0. -1 for an unknown or a projected system.
double CoordCalcDistance(const gis::CoordinateSystem& cs, double x0, double y0, double x1, double y1);

// The planar map distance (degrees) taken as a stretch of the Reference
// system's equator from the origin, in metres; -1 for an unknown system.
double CoordPointToPoint(const gis::CoordinateSystem& cs, double x0, double y0, double x1, double y1);
// The same for the planar distance from the point to the shape; -1 also for no shape.
double CoordPointToShape(const gis::CoordinateSystem& cs, double x, double y, const gis::Shape* shape);

}  // namespace gismap
