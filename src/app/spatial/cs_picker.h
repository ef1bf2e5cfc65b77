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

// What the chooser opens on for a system: its authority and code ("EPSG:4326",
// "ESRI:102022") when it has them, else its WKT.
QString CoordinateSystemText(const gis::CoordinateSystem& cs);
