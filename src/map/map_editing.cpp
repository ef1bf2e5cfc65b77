// Hooks of shape editing that the map's mouse and keys call. There is no
// shape editor yet: nothing is ever open in it, so ending, opening and
// deleting change nothing, and no drawing tool can be down.
#include "map/pel_tatuk_gis_plugin.h"
#include "platform/gis/shape.h"

void TpelTatukGISPlugin::EditorEndEdit()
{
}

void TpelTatukGISPlugin::MapEditorChange()
{
}

void TpelTatukGISPlugin::EditShapeAtPoint(const gis::Point& at)
{
    (void)at;
}

void TpelTatukGISPlugin::EditorDeleteShape()
{
}

void TpelTatukGISPlugin::AddEditPoint(const gis::Point& at)
{
    AddPointTo(FEditShape, at);
}

// A right click in edit mode keeps its map point for the part commands and
// toggles them.
void TpelTatukGISPlugin::EditRightClick(const gis::Point& at)
{
    FEditPos = at;
    for (QAction* button : {btnEditPartAdd.data(), btnEditPartDel.data()})
        if (button)
            button->setEnabled(!button->isEnabled());
}
