#pragma once
// The GIS project: the viewer's file layers as a small text file of
// "key=value" lines, one section per layer in drawing order:
//
//   [Layer1]
//   Name=<the layer's name>
//   Path=<its file, relative to the project's folder>
//   Active=1
//   Transparency=0
//   Area.Color=#c0c0c0 ...   (the rest of the layer's look, layer_look.h)
//
// Layers made in memory (no file) are not written: the program builds them.
// A section whose layer cannot be opened is kept as it stands, so that
// saving the project again writes it back and the layer returns once its
// file is back.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gis {

class Layer;
class Viewer;

// A section that was read but not opened: its lines after the "[LayerN]"
// header, verbatim, how many written layers came before it, and the folder
// its relative path starts from (a project saved elsewhere gets the path
// rewritten, so that it still names the same file).
struct KeptSection {
    QStringList lines;
    int position = 0;
    QString folder;
};

// The program's own layers are found by the program, never through the
// path a project stores. For a layer name: nullopt for a user's layer; an
// empty path for a layer the program builds itself (the section is passed
// over); otherwise the program's file to open in place of the stored path.
using ProgramLayerFile = std::function<std::optional<QString>(const QString& name)>;

struct OpenedProject {
    std::vector<std::unique_ptr<Layer>> layers;  // in drawing order
    std::vector<KeptSection> kept;               // sections whose layer did not open
    QStringList failures;                        // one reason per such section
};

// The project text for a project file at projectPath; kept sections go back
// at their positions among the viewer's file layers.
QByteArray ProjectText(const Viewer& viewer, const QString& projectPath,
                       const std::vector<KeptSection>& kept = {});
// Writes the project text through a temporary file renamed on success;
// throws archive::ArchiveError with the reason.
void SaveProject(const Viewer& viewer, const QString& projectPath, const std::vector<KeptSection>& kept = {});
// Opens every layer the project names, in its order, with relative paths
// taken from the project's folder. A layer that cannot be opened is skipped,
// its section kept and its reason listed. Throws archive::ArchiveError when
// the project file itself cannot be read.
OpenedProject ReadProject(const QString& projectPath, const ProgramLayerFile& programLayerFile = {});

// The files the project's layers are read from (absolute, as the project
// names them), without opening any; empty when the project cannot be read.
QStringList ProjectLayerFiles(const QString& projectPath);

}  // namespace gis
