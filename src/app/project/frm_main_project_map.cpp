// Which GIS project a project opens with, and its map when it has none.
#include "app/shell/frm_main.h"

#include "map/map_component.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gis/viewer.h"

#include <QDir>
#include <QFileInfo>

QString TfrmMain::ProjectMapFile(const QString& fileName)
{
    const QString twin = ProjectTwinName(fileName);
    if (QFileInfo::exists(twin))
        return twin;
    // An export archive holds the twin under the entry name "FileName";
    // unpacked as it comes, that file lies beside the project file.
    const QString unpacked = QFileInfo(fileName).absoluteDir().filePath(QStringLiteral("FileName"));
    return QFileInfo(unpacked).isFile() ? unpacked : QString();
}

void TfrmMain::MapProgramLayersOpen(const QString& missingTwin)
{
    gisMap->clearLayers();
    FTwinKept.clear();
    pelGIS->LayerOpen(FAppPath + QStringLiteral("Database/[QUAT].shp"), true, true);
    FContext.dialogs->showMessage(
        platform::MessageIcon::Warning,
        QStringLiteral("The map file %1 was not found: the map starts from the program's own layers, and "
                       "\"Save...\" writes a new map file.")
            .arg(QFileInfo(missingTwin).absoluteFilePath()));
}
