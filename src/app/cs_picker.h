#pragma once
// The coordinate system chooser: a system picked from PROJ's list, or given by
// its EPSG code ("EPSG:4326" or just 4326), WKT or PROJ text. Text that
// describes no system is reported and changes nothing.

#include "platform/gis/coordinate_system.h"

#include <QString>

#include <optional>

namespace platform {
class Dialogs;
}

// The chosen system, or nullopt when cancelled or not understood.
std::optional<gis::CoordinateSystem> PickCoordinateSystem(platform::Dialogs& dialogs,
                                                          const gis::CoordinateSystem& current);

// What the chooser offers to edit for a system: "EPSG:n" when it has a code, else its WKT.
QString CoordinateSystemText(const gis::CoordinateSystem& cs);
