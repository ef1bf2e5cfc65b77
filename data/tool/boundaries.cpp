// The sample boundary layer: the river and the no-flow line beside the
// sample well field, as lines a user selects for the well field's
// boundaries. Read from boundaries.csv (name, kind, well-known text).
#include "program_folder.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <stdexcept>

namespace datagen {

// Builds a WGS84 line-string layer under BoundaryLayerName() with NAME and KIND text fields and
// writes one feature per CSV row, in row order. Any failure throws std::runtime_error, and the
// dataset is closed as the unique_ptr unwinds.
void WriteBoundaryLayer(const CsvTable& boundaries, const std::string& shpPath)
{
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    if (!driver)
        throw std::runtime_error("GDAL has no shapefile driver");
    std::unique_ptr<GDALDataset> ds(driver->Create(shpPath.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds)
        throw std::runtime_error("cannot create " + shpPath + ": " + CPLGetLastErrorMsg());
    OGRSpatialReference srs;
    srs.SetWellKnownGeogCS("WGS84");
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    char** options = CSLSetNameValue(nullptr, "ENCODING", "UTF-8");
    options = CSLSetNameValue(options, "DBF_DATE_LAST_UPDATE", "2026-01-01");  // the same bytes every build
    OGRLayer* layer = ds->CreateLayer(BoundaryLayerName(), &srs, wkbLineString, options);
    CSLDestroy(options);
    if (!layer)
        throw std::runtime_error("cannot create the boundary layer: " + std::string(CPLGetLastErrorMsg()));
    for (const char* name : {"NAME", "KIND"}) {
        OGRFieldDefn field(name, OFTString);
        field.SetWidth(40);
        if (layer->CreateField(&field) != OGRERR_NONE)
            throw std::runtime_error(std::string("cannot add field ") + name);
    }
    for (size_t r = 0; r < boundaries.RowCount(); ++r) {
        const std::string& name = boundaries.Text(r, "NAME");
        OGRGeometry* geometry = nullptr;
        // A row passes only if its WKT parses and flattens to a plain LineString. wkbFlatten drops
        // Z and M, so a 3D line is accepted, while a polygon, point or multi-line is rejected. A
        // geometry built before the type check failed is deleted before throwing.
        if (OGRGeometryFactory::createFromWkt(boundaries.Text(r, "WKT").c_str(), &srs, &geometry) != OGRERR_NONE ||
            !geometry || wkbFlatten(geometry->getGeometryType()) != wkbLineString) {
            delete geometry;
            throw std::runtime_error("boundaries.csv: the boundary " + name + " is not a line");
        }
        // OGRFeature::SetGeometry stores a copy, so this pointer still owns the parsed line and
        // frees it at the end of each row.
        std::unique_ptr<OGRGeometry> owned(geometry);
        OGRFeature feature(layer->GetLayerDefn());
        feature.SetField("NAME", name.c_str());
        feature.SetField("KIND", boundaries.Text(r, "KIND").c_str());
        feature.SetGeometry(owned.get());
        if (layer->CreateFeature(&feature) != OGRERR_NONE)
            throw std::runtime_error("cannot write the boundary " + name);
    }
    // Clearing the error state first means the check after GDALClose sees only errors raised while
    // flushing and closing the files. release() hands the dataset to GDALClose so the unique_ptr
    // does not close it a second time.
    CPLErrorReset();
    GDALClose(ds.release());
    if (CPLGetLastErrorType() >= CE_Failure)
        throw std::runtime_error("cannot finish " + shpPath + ": " + CPLGetLastErrorMsg());
}

} // namespace datagen
