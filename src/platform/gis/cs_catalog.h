#pragma once
// The coordinate systems a user can pick from a list: the horizontal systems
// (geographic 2D and projected, not deprecated) of PROJ's database, and the
// search over them by code or name.

#include <QString>

#include <vector>

namespace gis {

struct CatalogSystem {
    QString code;  // "EPSG:4326": what the chooser hands on
    QString name;  // "WGS 84"
    bool projected = false;
};

// Read from PROJ's database on first use, EPSG first, each authority's codes
// in numeric order. Empty when the database cannot be read.
const std::vector<CatalogSystem>& CoordinateSystemCatalog();

// The positions in `systems` of those whose code or name holds every blank-
// separated word of the query, letter case ignored; the systems whose code
// (with or without its authority) is the whole query come first. An empty
// query gives every position.
std::vector<int> SearchCatalog(const std::vector<CatalogSystem>& systems, const QString& query);

}  // namespace gis
