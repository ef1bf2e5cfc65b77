#pragma once
// A layer's look as the user sets it in the layer properties dialog: drawn or
// not, transparency and, for vector layers, the layer's own drawing
// parameters (area, line, marker, labels). It travels as "Key=Value" lines:
// in the layer's configuration file beside the layer and in the project's
// GIS twin, so a layer looks the same when it is opened again.
//
//   Active=1            Transparency=25
//   Area.Color=#c0c0c0  Area.OutlineColor=#000000  Area.OutlineWidth=1
//   Line.Color=#000000  Line.Width=1
//   Marker.Style=1      Marker.Size=8  Marker.Color=#808080  Marker.OutlineColor=#000000
//   Labels.Field=Name   Labels.FontSize=9  Labels.Color=#000000
//   Labels.Halo=#ffffff Labels.HaloWidth=2   (Labels.Halo empty: no halo)
//
// Widths and sizes are screen pixels. Unknown keys and unreadable values are
// passed over, so a file from a later version still opens.

#include "platform/gis/draw_params.h"

#include <QString>
#include <QStringList>

namespace gis {

class Layer;

struct LayerLook {
    bool active = true;
    int transparency = 0;
    // Vector layers only (a pixel layer keeps the defaults).
    DrawParams params;

    static LayerLook Of(const Layer& layer);
    void applyTo(Layer& layer) const;

    // "Active" and "Transparency" always, the other keys where they differ
    // from a new layer's.
    QStringList toLines() const;
    // Starts from `base` and takes every known key of the lines.
    static LayerLook FromLines(const QStringList& lines, const LayerLook& base);
    bool operator==(const LayerLook&) const = default;
};

// The configuration file of a layer file: the file's path followed by ".cfg".
QString LayerConfigPath(const QString& layerPath);
// Reads the layer's configuration when its file has one; true when read.
// Throws archive::ArchiveError when the file exists but cannot be read.
bool ReadLayerConfig(Layer& layer);
// Writes the layer's look beside its file (temporary file and rename).
// Nothing for a layer made in memory. Throws archive::ArchiveError.
void WriteLayerConfig(const Layer& layer);

}  // namespace gis
