// Hooks of the minimap and the 3D view that the map's mouse and wheel call.
// The map has neither yet: the minimap has nothing to redraw and the map is
// always shown in 2D.
#include "map/pel_tatuk_gis_plugin.h"

void TpelTatukGISPlugin::MiniRefresh()
{
}

bool TpelTatukGISPlugin::MapIn3D() const
{
    return false;
}

void TpelTatukGISPlugin::Camera3DZoom(double factor)
{
    (void)factor;
}
