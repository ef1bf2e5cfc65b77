#pragma once
// Layer files through GDAL/OGR: opening any vector or raster file a driver
// reads, and writing a vector layer through the driver its extension names.

#include "platform/archive/file_set.h"
#include "platform/gis/coordinate_system.h"
#include "platform/gis/layer.h"
#include "platform/gis/types.h"

#include <memory>
#include <string>
#include <vector>

namespace gis {

// Opens the file as a vector layer, else as a pixel layer; the layer is named
// after the file without folder and extension. A "?NAME" suffix on a path that
// does not exist as such chooses the feature class NAME of a multi-class file.
// Throws GisError with the reason when no driver reads it.
std::unique_ptr<Layer> OpenLayer(const std::string& path);
std::unique_ptr<LayerVector> OpenVectorLayer(const std::string& path);

// The attribute file a shapefile opens without (its .dbf), when it is
// missing beside it; empty otherwise.
std::string MissingAttributeFile(const std::string& path);

// The vector layers with geometry in a file that holds more than one (a
// GeoPackage of wells and zones), in the file's order; empty for a file of
// one layer, a path that already names a class, or a file no driver reads.
std::vector<std::string> VectorLayerNames(const std::string& path);

// One entry of the open dialog's list: a description and its patterns ("*.shp *.SHP").
struct FileType {
    std::string description;
    std::vector<std::string> patterns;
};
// Every file type the drivers read (vector and raster), most common first.
std::vector<FileType> ReadableFileTypes();

struct ExportOptions {
    // Shapes whose geometry meets this extent are written (whole world: all).
    Extent extent = Extent::WholeWorld();
    // Cut the shapes at the extent's edges.
    bool clip = false;
    // Only shapes of this type (Unknown: any).
    ShapeType shapeType = ShapeType::Unknown;
    // Attribute filter (where-clause as for LayerVector::query; empty: all).
    std::string query;
    // System of the written file (unknown: the layer's own). Shapes are converted
    // when both the layer's and this system are known.
    CoordinateSystem target;
    // Further files written beside the layer's in the same set (file name
    // and bytes), such as its drawing configuration.
    std::vector<std::pair<std::string, std::string>> alongside;
};

// The OGR driver that writes files of the path's extension (letter case
// ignored), or empty when none does.
std::string WriterForPath(const std::string& path);

// Whether a layer read from this file can be written back over it: a driver
// writes its format and the file holds one vector layer and nothing else, so
// rewriting it drops nothing; shapes with heights or measures are not
// rewritten, since the layer keeps x and y only.
bool CanRewriteInPlace(const std::string& path);

// What writing the layer back over its one-layer file would drop: "heights
// (Z)", "measures (M)" or both, which the layer does not keep; empty when
// nothing of that kind.
std::string RewriteWouldLose(const std::string& path);

// Why the layer read from this path ("file" or "file?layer") cannot be
// written back over its file, as said to the user ("its file … holds heights
// (Z), which the map does not keep: …"); empty when it can, or when there is
// no file.
std::string InPlaceRefusal(const std::string& path);

// Writes the layer's shapes to the file. The file (and its companions) is
// written beside the target under a temporary name, and the files replace the
// old ones as one set (a kill half-way is completed by the next reader), so a
// failure leaves any existing file as it was. Answers the number of shapes
// written. Throws GisError: "Unrecognized file extension!" when no driver takes
// the extension, otherwise the driver's reason.
int SaveLayer(const LayerVector& layer, const std::string& path, const ExportOptions& options = {});

// The first half of SaveLayer: the files written whole beside the target
// under temporary names, as a set that the caller puts in place, alone or
// with other files as one (archive::ReplaceTogether), or discards.
struct StagedLayer {
    archive::FileSet files;
    int shapes = 0;
};
StagedLayer StageLayer(const LayerVector& layer, const std::string& path, const ExportOptions& options = {});

}  // namespace gis
