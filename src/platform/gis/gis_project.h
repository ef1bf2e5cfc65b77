#pragma once
// The GIS project: the viewer's file layers as a small text file of
// "key=value" lines, one section per layer in drawing order:
//
//   [Layer1]
//   Name=<the layer's name>
//   Path=<its file, relative to the project's folder>
//   Active=1
//   Transparency=0
//
// Layers made in memory (no file) are not written: the program builds them.

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace gis {

class Layer;
class Viewer;

// The project text for a project file at projectPath.
QByteArray ProjectText(const Viewer& viewer, const QString& projectPath);
// Writes the project text through a temporary file renamed on success;
// throws archive::ArchiveError with the reason.
void SaveProject(const Viewer& viewer, const QString& projectPath);
// Opens every layer the project names, in its order, with relative paths
// taken from the project's folder. Throws (GisError or archive::ArchiveError)
// with the reason; nothing is returned then.
std::vector<std::unique_ptr<Layer>> ReadProject(const QString& projectPath);

}  // namespace gis
