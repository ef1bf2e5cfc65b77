// Layer files: round trips through OGR drivers, export filters, pixel values, refusals.
#include "platform/gis/geometry_util.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_io.h"
#include "fixtures/file_size_limit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace gis;
namespace fs = std::filesystem;

// Two catchment polygons with text and number attributes, on WGS 84.
std::unique_ptr<LayerVector> Catchments()
{
    // The bracketed name does not survive a save: layers opened from files are named after the
    // file stem, as the round trip checks.
    auto layer = std::make_unique<LayerVector>("[QUAT]");
    layer->setCs(CoordinateSystem::FromEpsg(4326));
    layer->addField("NAME", FieldType::String, 100);
    layer->addField("AREA_KM2", FieldType::Float, 0, 2);
    // The parentheses in this field name are not allowed as-is by every format. Later tests check
    // that it comes back and can be queried.
    layer->addField("Z(mamsl)", FieldType::Float, 0, 2);
    // The first name holds bytes outside ASCII, and the second holds an apostrophe that queries
    // must double. The second polygon has an inner ring, so it has two parts.
    const struct { const char* wkt; const char* name; const char* area; } rows[] = {
        {"POLYGON ((28 -26,28.5 -26,28.5 -25.5,28 -25.5,28 -26))", "A21A \xe5\x8c\x97\xe4\xba\xac \xce\xa9", "3021.5"},
        {"POLYGON ((28.5 -26,29 -26,29 -25.5,28.5 -25.5,28.5 -26),(28.6 -25.9,28.6 -25.8,28.7 -25.8,28.7 -25.9,28.6 -25.9))",
         "O'Hare", "2000"},
    };
    for (const auto& row : rows) {
        Shape& s = layer->createShape(ShapeType::Polygon);
        s.importWkt(row.wkt);
        s.setField("NAME", row.name);
        s.setField("AREA_KM2", row.area);
        // Every shape gets the same value, stored as text. It must read back as "1234.25" with the
        // field's two decimals.
        s.setField("Z(mamsl)", "1234.25");
    }
    return layer;
}

// Joining through std::filesystem gives the same spelling as the paths layers report, so path()
// can be compared with ==.
std::string Path(const QTemporaryDir& dir, const char* name)
{
    return (fs::path(dir.path().toStdString()) / name).string();
}

TEST(GisLayerFiles, RoundTripsKeepShapesAttributesAndSystem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto source = Catchments();
    // SaveLayer returns the number of shapes written, 2 for both catchments. Each of the three
    // formats must give back the shapes, the fields and the system.
    for (const char* name : {"quat.shp", "quat.gpkg", "quat.geojson"}) {
        const std::string path = Path(dir, name);
        ASSERT_EQ(SaveLayer(*source, path), 2) << name;
        std::unique_ptr<Layer> opened = OpenLayer(path);
        ASSERT_EQ(opened->kind(), LayerKind::Vector) << name;
        const LayerVector& back = *opened->asVector();
        // The name comes from the file stem "quat", not from the layer's "[QUAT]".
        EXPECT_EQ(back.name(), "quat");
        EXPECT_EQ(back.path(), path);
        EXPECT_EQ(back.cs().name(), "WGS_84") << name;
        ASSERT_EQ(back.shapeCount(), 2) << name;
        EXPECT_EQ(back.shapeAt(1).fieldText("NAME"), "O'Hare") << name;
        // Names in any script come back: a shapefile is written in UTF-8.
        EXPECT_EQ(back.shapeAt(0).fieldText("NAME"), source->shapeAt(0).fieldText("NAME")) << name;
        EXPECT_EQ(back.shapeAt(0).fieldText("AREA_KM2"), "3021.5") << name;
        EXPECT_EQ(back.shapeAt(1).fieldText("Z(mamsl)"), "1234.25") << name;
        EXPECT_EQ(back.shapeAt(1).partCount(), 2) << name;
        // A 1e-12 tolerance means the coordinates return essentially unchanged, with the hole
        // subtracted both before and after.
        EXPECT_NEAR(back.shapeAt(1).area(), source->shapeAt(1).area(), 1e-12) << name;
        // The field name with parentheses is quoted in double quotes. The apostrophe in O'Hare is
        // doubled inside the single-quoted string, and exactly one shape matches.
        EXPECT_EQ(back.query("\"Z(mamsl)\"='1234.25' AND NAME='O''Hare'").size(), 1u) << name;
    }
    // The shapefile save leaves its companions beside quat.shp: .prj for the system and .dbf for
    // the attributes.
    EXPECT_TRUE(fs::exists(Path(dir, "quat.prj")));
    EXPECT_TRUE(fs::exists(Path(dir, "quat.dbf")));

    // KML holds WGS 84 geometry and the names.
    const std::string kml = Path(dir, "quat.kml");
    ASSERT_EQ(SaveLayer(*source, kml), 2);
    const auto back = OpenVectorLayer(kml);
    ASSERT_EQ(back->shapeCount(), 2);
    EXPECT_EQ(back->shapeAt(0).type(), ShapeType::Polygon);
    // The first polygon spans 0.5 by 0.5 degrees, so its area in coordinate units is 0.25.
    EXPECT_NEAR(back->shapeAt(0).area(), 0.25, 1e-9);
    EXPECT_TRUE(back->cs().isGeographic());
}

TEST(GisLayerFiles, EveryOfferedWriterReadsBackItsPoints)
{
    QTemporaryDir dir;
    LayerVector sites("sites");
    sites.setCs(CoordinateSystem::FromEpsg(4326));
    sites.addField("SiteName", FieldType::String, 100);
    // Eight decimals let the X field hold the point's x exactly, for instance 28.75.
    sites.addField("X", FieldType::Float, 0, 8);
    // A value longer than its field's declared width, and a name that is no XML name.
    sites.addField("Type", FieldType::String, 4);
    sites.addField("Z(mamsl)", FieldType::Float, 0, 2);
    for (Point p : {Point{28.25, -25.5}, Point{28.75, -26.125}}) {
        Shape& s = sites.createShape(ShapeType::Point);
        s.addPoint(p);
        s.setField("SiteName", "S");
        s.setFieldNumber("X", p.x);
        s.setField("Type", "Pumping Hole");
        s.setFieldNumber("Z(mamsl)", 1342.6);
    }
    // The point must come back within 1e-6 from each of the ten writers, whatever the writer does
    // with the attributes.
    for (const char* name : {"s.shp", "s.mif", "s.tab", "s.dxf", "s.kml", "s.gml", "s.gpx", "s.csv", "s.gpkg", "s.geojson"}) {
        const std::string path = Path(dir, name);
        ASSERT_EQ(SaveLayer(sites, path), 2) << name;
        const auto back = OpenVectorLayer(path);
        ASSERT_EQ(back->shapeCount(), 2) << name;
        ASSERT_EQ(back->shapeAt(1).type(), ShapeType::Point) << name;
        EXPECT_NEAR(back->shapeAt(1).parts()[0][0].x, 28.75, 1e-6) << name;
        EXPECT_NEAR(back->shapeAt(1).parts()[0][0].y, -26.125, 1e-6) << name;
        if (std::string(name) == "s.dxf")
            continue;  // DXF keeps the geometry only
        // The GPX reader returns the field as ogr_Type; every other format here keeps Type.
        // Everywhere the whole twelve-character value comes back despite the declared width of 4.
        const std::string type = std::string(name) == "s.gpx" ? "ogr_Type" : "Type";
        EXPECT_EQ(back->shapeAt(1).fieldText(type), "Pumping Hole") << name;
    }
    // Without fields called X and Y the comma-separated points carry X and Y columns.
    LayerVector plain("plain");
    // This layer has no fields and no coordinate system; SaveLayer still writes its one point.
    plain.createShape(ShapeType::Point).addPoint({28.75, -26.125});
    const std::string csv = Path(dir, "p.csv");
    ASSERT_EQ(SaveLayer(plain, csv), 1);
    const auto back = OpenVectorLayer(csv);
    ASSERT_EQ(back->shapeCount(), 1);
    EXPECT_EQ(back->shapeAt(0).parts()[0][0], (Point{28.75, -26.125}));
    // The X column holds the point's x as text, although the layer itself had no X field.
    EXPECT_EQ(back->shapeAt(0).fieldText("X"), "28.75");
}

TEST(GisLayerFiles, ExportWithExtentClippingShapeTypeQueryAndTargetSystem)
{
    QTemporaryDir dir;
    auto layer = Catchments();
    // The arc gives shapeType something to drop: three shapes go in and two polygons come out.
    Shape& river = layer->createShape(ShapeType::Arc);
    river.importWkt("LINESTRING (28 -25.75,29 -25.75)");
    river.setField("NAME", "river");

    ExportOptions options;
    // The x range 28.25 to 28.75 cuts both catchments in half. The first spans x 28 to 28.5 and
    // the second 28.5 to 29.
    options.extent = Extent(28.25, -26, 28.75, -25.5);
    options.clip = true;
    options.shapeType = ShapeType::Polygon;
    // The output is reprojected to EPSG 32735, so coordinates are in metres, as the envelope check
    // below relies on.
    options.target = CoordinateSystem::FromEpsg(32735);
    const std::string path = Path(dir, "cut.shp");
    ASSERT_EQ(SaveLayer(*layer, path, options), 2);

    // Read back through OGR itself.
    GDALDatasetUniquePtr dataset(GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR));
    ASSERT_TRUE(dataset);
    OGRLayer* out = dataset->GetLayer(0);
    EXPECT_EQ(wkbFlatten(out->GetGeomType()), wkbPolygon);
    ASSERT_TRUE(out->GetSpatialRef());
    EXPECT_TRUE(out->GetSpatialRef()->IsProjected());
    EXPECT_EQ(out->GetFeatureCount(), 2);
    double total = 0;
    for (auto& feature : *out) {
        const OGRGeometry* g = feature->GetGeometryRef();
        OGREnvelope e;
        g->getEnvelope(&e);
        EXPECT_GT(e.MinX, 100000);  // metres of UTM 35S, not degrees
        total += g->toPolygon()->get_Area();
    }
    // The cut halves: 0.25 x 0.5 degrees each near 26 S, less the hole; in m2 roughly 25 km x 55 km each.
    EXPECT_GT(total, 2 * 24e3 * 53e3);
    EXPECT_LT(total, 2 * 26e3 * 57e3);

    // A query and "touched" (not clipped) extent: the whole shape is written.
    ExportOptions touched;
    // This extent reaches x 28.9 to 29.5 at y -25.8 to -25.7. It touches only the second
    // catchment, which runs to 29, and the river, which runs to 29 at y -25.75. The query removes
    // the river, leaving one shape.
    touched.extent = Extent(28.9, -25.8, 29.5, -25.7);
    touched.query = "NAME<>'river'";
    const std::string gpkg = Path(dir, "touched.gpkg");
    ASSERT_EQ(SaveLayer(*layer, gpkg, touched), 1);
    const auto back = OpenVectorLayer(gpkg);
    ASSERT_EQ(back->shapeCount(), 1);
    EXPECT_EQ(back->shapeAt(0).fieldText("NAME"), "O'Hare");
    // The area equals the source shape's, hole included, so the shape was written whole and not
    // cut to the extent.
    EXPECT_NEAR(back->shapeAt(0).area(), layer->shapeAt(1).area(), 1e-12);
}

TEST(GisLayerFiles, RefusalsLeaveExistingFilesAlone)
{
    QTemporaryDir dir;
    auto layer = Catchments();
    // The three names cover an unknown extension, another unknown extension and no extension at
    // all. Each is refused with the same message, and no file is created.
    for (const char* name : {"quat.txt", "quat.ttkls", "quat"}) {
        try {
            SaveLayer(*layer, Path(dir, name));
            ADD_FAILURE() << name;
        } catch (const GisError& e) {
            EXPECT_STREQ(e.what(), "Unrecognized file extension!");
        }
        EXPECT_FALSE(fs::exists(Path(dir, name)));
    }
    // The extension is matched regardless of case, and the OGR driver name is returned.
    EXPECT_EQ(WriterForPath("x.SHP"), "ESRI Shapefile");
    EXPECT_EQ(WriterForPath("x.Gpkg"), "GPKG");

    // A shapefile takes one kind of shape: the mixed layer is refused and the
    // earlier file stays whole.
    const std::string path = Path(dir, "quat.shp");
    ASSERT_EQ(SaveLayer(*layer, path), 2);
    // Adding a point to a layer of polygons makes its shapes mixed, which the shapefile writer
    // refuses.
    layer->createShape(ShapeType::Point).addPoint({28, -26});
    EXPECT_THROW(SaveLayer(*layer, path), GisError);
    // The file from the earlier save still reads with its two polygons.
    EXPECT_EQ(OpenVectorLayer(path)->shapeCount(), 2);

    // A writer failing half-way (GPX takes no polygons) leaves the earlier file whole.
    LayerVector wells("wells");
    wells.setCs(CoordinateSystem::FromEpsg(4326));
    wells.createShape(ShapeType::Point).addPoint({28, -26});
    const std::string gpx = Path(dir, "wells.gpx");
    ASSERT_EQ(SaveLayer(wells, gpx), 1);
    const auto before = fs::file_size(gpx);
    // The polygons make the GPX write fail. The existing file keeps its byte size and its one
    // point.
    EXPECT_THROW(SaveLayer(*Catchments(), gpx), GisError);
    EXPECT_EQ(fs::file_size(gpx), before);
    EXPECT_EQ(OpenVectorLayer(gpx)->shapeCount(), 1);
    // After the failed writes, no name starting with a dot is left in the folder.
    for (const auto& entry : fs::directory_iterator(dir.path().toStdString()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "left over " << entry.path();

    // Files no driver reads give the reason.
    const std::string junk = Path(dir, "junk.shp");
    std::ofstream(junk) << "not a shapefile";
    EXPECT_THROW(OpenLayer(junk), GisError);
    EXPECT_THROW(OpenLayer(Path(dir, "missing.shp")), GisError);
    // A shapefile without its index says which file is missing.
    for (const char* companion : {".shp", ".dbf", ".prj"})
        fs::copy_file(path.substr(0, path.size() - 4) + companion, Path(dir, "noindex") + std::string(companion));
    try {
        OpenLayer(Path(dir, "noindex.shp"));
        ADD_FAILURE() << "opened without its .shx";
    } catch (const GisError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The file noindex.shx, which belongs to the shapefile " + Path(dir, "noindex.shp") +
                      ", is missing beside it");
    }
    // The text after ? names a layer; a shapefile holds no layer by that name, so opening throws.
    EXPECT_THROW(OpenLayer(path + "?NOCLASS"), GisError);
}

// A file written with the given geometry type and one point, through OGR.
void WriteOgrPoint(const std::string& path, const char* driver, OGRwkbGeometryType type, const char* wkt,
                   int layers = 1)
{
    // GDALAllRegister must run first: GetDriverByName finds only registered drivers.
    GDALAllRegister();
    GDALDataset* dataset =
        GetGDALDriverManager()->GetDriverByName(driver)->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(dataset, nullptr) << path;
    // Layers are named l0, l1 and so on, and each gets one feature with the same geometry. Two
    // layers make the two.gpkg case below.
    for (int i = 0; i < layers; ++i) {
        const std::string name = std::string("l").append(std::to_string(i));
        OGRLayer* layer = dataset->CreateLayer(name.c_str(), nullptr, type, nullptr);
        ASSERT_NE(layer, nullptr) << path;
        OGRFeature feature(layer->GetLayerDefn());
        OGRGeometry* geometry = nullptr;
        ASSERT_EQ(OGRGeometryFactory::createFromWkt(wkt, nullptr, &geometry), OGRERR_NONE);
        // SetGeometryDirectly takes ownership of geometry, so it is not freed here.
        feature.SetGeometryDirectly(geometry);
        ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
    }
    // GDALClose writes the data set out before the tests read the file.
    GDALClose(dataset);
}

TEST(GisLayerFiles, AFileOfOneLayerOfShapesOpensThatLayerWhateverTablesLieBesideIt)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "survey.gpkg");
    {
        GDALAllRegister();
        GDALDataset* dataset =
            GetGDALDriverManager()->GetDriverByName("GPKG")->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(dataset, nullptr);
        // A table of notes with rows, and a layer of points not yet drawn.
        OGRLayer* notes = dataset->CreateLayer("notes", nullptr, wkbNone, nullptr);
        OGRFieldDefn text("TEXT", OFTString);
        ASSERT_EQ(notes->CreateField(&text), OGRERR_NONE);
        OGRFeature note(notes->GetLayerDefn());
        note.SetField("TEXT", "visited");
        ASSERT_EQ(notes->CreateFeature(&note), OGRERR_NONE);
        ASSERT_NE(dataset->CreateLayer("wells", nullptr, wkbPoint, nullptr), nullptr);
        GDALClose(dataset);
    }
    // No names are listed for this file, though it holds both a table and a layer of points.
    // OpenVectorLayer still opens the points layer, which is empty.
    EXPECT_TRUE(VectorLayerNames(path).empty());
    const auto layer = OpenVectorLayer(path);
    EXPECT_EQ(layer->shapeCount(), 0);
    // The allowed shapes come from the layer's declared type, wkbPoint, even with no features.
    EXPECT_EQ(layer->supportedShapes(), std::set<ShapeType>{ShapeType::Point});
}

TEST(GisLayerFiles, OnlyFilesThatComeBackWholeAreRewrittenInPlace)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* driver;
        OGRwkbGeometryType type;
        const char* wkt;
        int layers;
        bool inPlace;
        const char* lost;
    } cases[] = {
        {"flat.shp", "ESRI Shapefile", wkbPoint, "POINT (28 -26)", 1, true, ""},
        {"flat.geojson", "GeoJSON", wkbPoint, "POINT (28 -26)", 1, true, ""},
        // The shapes keep x and y only: heights and measures would be lost.
        {"heights.shp", "ESRI Shapefile", wkbPoint25D, "POINT Z (28 -26 1500)", 1, false, "heights (Z)"},
        {"measures.shp", "ESRI Shapefile", wkbPointZM, "POINT ZM (28 -26 1500 7)", 1, false,
         "heights (Z) and measures (M)"},
        {"measured.gpkg", "GPKG", wkbPointM, "POINT M (28 -26 7)", 1, false, "measures (M)"},
        {"heights.geojson", "GeoJSON", wkbPoint25D, "POINT Z (28 -26 1500)", 1, false, "heights (Z)"},
        {"heights.gpkg", "GPKG", wkbPoint25D, "POINT Z (28 -26 1500)", 1, false, "heights (Z)"},
        {"two.gpkg", "GPKG", wkbPoint, "POINT (28 -26)", 2, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(dir, c.name);
        WriteOgrPoint(path, c.driver, c.type, c.wkt, c.layers);
        EXPECT_EQ(CanRewriteInPlace(path), c.inPlace);
        EXPECT_EQ(RewriteWouldLose(path), c.lost);
    }
    // For a missing file, writing in place is refused, yet nothing is reported as lost.
    EXPECT_FALSE(CanRewriteInPlace(Path(dir, "missing.shp")));
    EXPECT_EQ(RewriteWouldLose(Path(dir, "missing.shp")), "");

    // The reason the user is given when the edits must go to another file.
    const std::string vrt = Path(dir, "flat.vrt");
    // The VRT only points at flat.shp: it can be read, but not written back.
    std::ofstream(vrt) << "<OGRVRTDataSource><OGRVRTLayer name=\"flat\"><SrcDataSource>" << Path(dir, "flat.shp")
                       << "</SrcDataSource></OGRVRTLayer></OGRVRTDataSource>";
    // The tail ends only the refusals about data that would be lost; the VRT refusal goes without
    // it.
    const std::string tail = ": writing the edits over it would lose them";
    const struct {
        std::string path;
        std::string refusal;
    } refusals[] = {
        {Path(dir, "flat.shp"), ""},
        {Path(dir, "heights.shp"),
         "its file " + Path(dir, "heights.shp") + " holds heights (Z), which the map does not keep" + tail},
        {Path(dir, "two.gpkg") + "?l0",
         "its file " + Path(dir, "two.gpkg") + " holds other layers or tables too (l1), which are not written with it" +
             tail},
        {vrt, "its file " + vrt + " is in a format that can be read but not written"},
        {Path(dir, "missing.shp"), ""},
    };
    // An empty refusal means nothing stands against writing in place. missing.shp also gives an
    // empty refusal, though CanRewriteInPlace was false for it.
    for (const auto& r : refusals)
        EXPECT_EQ(InPlaceRefusal(r.path), r.refusal) << r.path;
}

TEST(GisLayerFiles, PixelLayerReportsTheValueUnderAPoint)
{
    QTemporaryDir dir;
    const std::string path = Path(dir, "dem.tif");
    {
        GDALAllRegister();
        GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
        GDALDatasetUniquePtr dataset(driver->Create(path.c_str(), 3, 2, 1, GDT_Float32, nullptr));
        // The origin is x 28, y -25, with pixels 0.1 wide and 0.1 high going down. Three columns
        // and two rows cover x 28 to 28.3 and y -25.2 to -25.
        double gt[6] = {28.0, 0.1, 0, -25.0, 0, -0.1};
        dataset->SetGeoTransform(gt);
        OGRSpatialReference wgs;
        wgs.importFromEPSG(4326);
        dataset->SetSpatialRef(&wgs);
        // Values run row by row: row 0 holds 100.5, 101 and 102; row 1 holds 103, the nodata value
        // and 105.
        float values[6] = {100.5f, 101, 102, 103, -9999, 105};
        GDALRasterBand* band = dataset->GetRasterBand(1);
        band->SetNoDataValue(-9999);
        ASSERT_EQ(band->RasterIO(GF_Write, 0, 0, 3, 2, values, 3, 2, GDT_Float32, 0, 0, nullptr), CE_None);
    }
    std::unique_ptr<Layer> layer = OpenLayer(path);
    ASSERT_EQ(layer->kind(), LayerKind::Pixel);
    const LayerPixel& dem = *layer->asPixel();
    EXPECT_EQ(dem.name(), "dem");
    EXPECT_EQ(dem.cs().name(), "WGS_84");
    EXPECT_NEAR(dem.extent().xmax, 28.3, 1e-12);
    EXPECT_NEAR(dem.extent().ymin, -25.2, 1e-12);
    // (28.05, -25.05) falls in column 0, row 0, giving 100.5. (28.25, -25.15) falls in column 2,
    // row 1, giving 105.
    EXPECT_EQ(dem.valueAt({28.05, -25.05}), 100.5);
    EXPECT_EQ(dem.valueAt({28.25, -25.15}), 105);
    // (28.15, -25.15) falls in column 1, row 1, which holds -9999, the nodata value, so no value
    // is returned.
    EXPECT_FALSE(dem.valueAt({28.15, -25.15}));  // nodata
    EXPECT_FALSE(dem.valueAt({27.95, -25.05}));  // outside
}

}  // namespace

TEST(GisLayerFiles, RewritingKeepsFieldTypes)
{
    QTemporaryDir dir;
    GDALAllRegister();
    // Each driver gets integer, 64-bit integer, real and date-time fields. The layer is read and
    // saved back over the same path, and the field types are then checked through OGR.
    for (const auto& [name, driver] : {std::pair{"wells.shp", "ESRI Shapefile"}, std::pair{"wells.gpkg", "GPKG"},
                                       std::pair{"wells.geojson", "GeoJSON"}}) {
        SCOPED_TRACE(name);
        const std::string path = Path(dir, name);
        {
            GDALDataset* dataset =
                GetGDALDriverManager()->GetDriverByName(driver)->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
            ASSERT_NE(dataset, nullptr);
            OGRLayer* layer = dataset->CreateLayer("wells", nullptr, wkbPoint, nullptr);
            OGRFieldDefn count("COUNT", OFTInteger);
            OGRFieldDefn big("BIG", OFTInteger64);
            OGRFieldDefn level("LEVEL", OFTReal);
            OGRFieldDefn measured("MEASURED", OFTDateTime);
            for (OGRFieldDefn* f : {&count, &big, &level, &measured})
                ASSERT_EQ(layer->CreateField(f), OGRERR_NONE);
            OGRFeature feature(layer->GetLayerDefn());
            feature.SetField("COUNT", -7);
            feature.SetField("BIG", static_cast<GIntBig>(12345678901LL));
            feature.SetField("LEVEL", 12.0);
            feature.SetField("MEASURED", "2010/11/16 08:30:00");
            feature.SetGeometryDirectly(new OGRPoint(28, -26));
            ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
            GDALClose(dataset);
        }
        ASSERT_TRUE(CanRewriteInPlace(path));
        // The save returns 1 for the single feature.
        ASSERT_EQ(SaveLayer(*OpenVectorLayer(path), path), 1);

        GDALDataset* back = static_cast<GDALDataset*>(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr));
        ASSERT_NE(back, nullptr);
        OGRFeatureDefn* defn = back->GetLayer(0)->GetLayerDefn();
        const int count = defn->GetFieldIndex("COUNT"), big = defn->GetFieldIndex("BIG"),
                  level = defn->GetFieldIndex("LEVEL");
        ASSERT_GE(count, 0);
        ASSERT_GE(big, 0);
        ASSERT_GE(level, 0);
        // COUNT may widen to 64 bits on the way back, but it must stay an integer.
        EXPECT_TRUE(defn->GetFieldDefn(count)->GetType() == OFTInteger ||
                    defn->GetFieldDefn(count)->GetType() == OFTInteger64);
        EXPECT_EQ(defn->GetFieldDefn(big)->GetType(), OFTInteger64);
        EXPECT_EQ(defn->GetFieldDefn(level)->GetType(), OFTReal);
        // A shapefile holds dates without a time of day: its driver made the field a date from the start.
        const int measured = defn->GetFieldIndex("MEASURED");
        ASSERT_GE(measured, 0);
        EXPECT_EQ(defn->GetFieldDefn(measured)->GetType(),
                  std::string(driver) == "ESRI Shapefile" ? OFTDate : OFTDateTime);
        std::unique_ptr<OGRFeature> feature(back->GetLayer(0)->GetNextFeature());
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->GetFieldAsInteger64(count), -7);
        EXPECT_EQ(feature->GetFieldAsInteger64(big), 12345678901LL);
        EXPECT_EQ(feature->GetFieldAsDouble(level), 12.0);
        // In the shapefile only the date part of the value remains.
        EXPECT_STREQ(feature->GetFieldAsString(measured),
                     std::string(driver) == "ESRI Shapefile" ? "2010/11/16" : "2010/11/16 08:30:00");
        GDALClose(back);
    }

    // A number field holding a fraction stays real, whatever its file type was.
    LayerVector layer("mixed");
    layer.setCs(CoordinateSystem::FromEpsg(4326));
    // The field is of the Number type; 3 would fit an integer, but 2.5 does not.
    layer.addField("COUNT", FieldType::Number, 9);
    for (const char* value : {"3", "2.5"}) {
        Shape& s = layer.createShape(ShapeType::Point);
        s.addPoint({28, -26});
        s.setField("COUNT", value);
    }
    const std::string mixed = Path(dir, "mixed.shp");
    ASSERT_EQ(SaveLayer(layer, mixed), 2);
    const auto back = OpenVectorLayer(mixed);
    // The fraction comes back as "2.5", not cut to an integer.
    EXPECT_EQ(back->shapeAt(1).fieldText("COUNT"), "2.5");
}

TEST(GisLayerFiles, AWriteTheDiskRefusesGivesTheSystemsReasonAndLeavesNothing)
{
    QTemporaryDir dir;
    LayerVector wells("wells");
    wells.setCs(CoordinateSystem::FromEpsg(4326));
    wells.addField("NAME", FieldType::String, 200);
    // 400 records with a 200-wide text field take far more than the largest limit of 4000 bytes,
    // so every format hits the limit.
    for (int i = 0; i < 400; ++i) {
        Shape& s = wells.createShape(ShapeType::Point);
        s.addPoint({28 + i * 1e-3, -26});
        s.setField("NAME", "Rietvlei borehole");
    }
    // Files may grow only so far: the writer stops at different steps (the
    // headers, a record, the closing), as on a full disk.
    const std::string reason = std::strerror(EFBIG);
    for (const char* name : {"wells.shp", "wells.gpkg", "wells.kml", "wells.gpx"})
        for (rlim_t bytes : {rlim_t{50}, rlim_t{120}, rlim_t{4000}}) {
            SCOPED_TRACE(std::string(name) + " limited to " + std::to_string(bytes));
            const std::string path = Path(dir, name);
            std::string message;
            {
                // The limit is held only inside this block, so the checks below run after it ends.
                const FileSizeLimit limit(bytes);
                ASSERT_TRUE(limit.set());
                try {
                    SaveLayer(wells, path);
                } catch (const GisError& e) {
                    message = e.what();
                }
            }
            // The message names the target path followed by ": " and ends with the system's text.
            EXPECT_NE(message.find(path + ": "), std::string::npos) << message;
            // std::min keeps substr in range if the message is shorter than the reason. In that
            // case the whole message is compared and the check fails without throwing.
            EXPECT_EQ(message.substr(message.size() - std::min(message.size(), reason.size())), reason) << message;
            // After each failed write the folder is empty: neither the target nor any companion or
            // other file remains.
            EXPECT_TRUE(fs::is_empty(dir.path().toStdString()));
        }
}

TEST(GisLayerFiles, AShapefileThatDoesNotSayItsEncodingReadsAsTheWindowsCodePage)
{
    QTemporaryDir dir;
    GDALAllRegister();
    const std::string path = Path(dir, "sites.shp");
    {
        // The bytes as a Windows program writes them, without a .cpg.
        GDALDataset* dataset = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")
                                   ->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
        ASSERT_NE(dataset, nullptr);
        // With ENCODING set empty, the driver stores the text bytes unchanged and writes no .cpg.
        const char* options[] = {"ENCODING=", nullptr};
        OGRLayer* layer = dataset->CreateLayer("sites", nullptr, wkbPoint, const_cast<char**>(options));
        OGRFieldDefn name("NAME", OFTString);
        ASSERT_EQ(layer->CreateField(&name), OGRERR_NONE);
        // The first string is not valid UTF-8. "plain" is ASCII, the same in any encoding.
        for (const char* text : {"Kr\xe4henb\xfchl \x80", "plain"}) {
            OGRFeature feature(layer->GetLayerDefn());
            feature.SetField("NAME", text);
            feature.SetGeometryDirectly(new OGRPoint(28, -26));
            ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
        }
        GDALClose(dataset);
    }
    const std::string expected = "Kr\xc3\xa4henb\xc3\xbchl \xe2\x82\xac";
    // A .cpg that claims UTF-8 for such bytes reads the same.
    std::ofstream(Path(dir, "sites.cpg")) << "UTF-8";
    EXPECT_EQ(OpenVectorLayer(path)->shapeAt(0).fieldText("NAME"), expected);
    // With the .cpg gone, the same bytes must still read as expected.
    fs::remove(Path(dir, "sites.cpg"));
    auto layer = OpenVectorLayer(path);
    ASSERT_EQ(layer->shapeCount(), 2);
    EXPECT_EQ(layer->shapeAt(0).fieldText("NAME"), expected);
    EXPECT_EQ(layer->shapeAt(1).fieldText("NAME"), "plain");
    // Queries match the converted text, so exactly one shape is found.
    EXPECT_EQ(layer->query("NAME='" + expected + "'").size(), 1u);
    // Written back, the file says it is UTF-8 and the names stay.
    ASSERT_EQ(SaveLayer(*layer, path), 2);
    EXPECT_EQ(OpenVectorLayer(path)->shapeAt(0).fieldText("NAME"), expected);
}

TEST(GisLayerFiles, ARewriteReplacesTheFilesUnderTheirOwnSpelling)
{
    QTemporaryDir dir;
    // A data set named in capitals, as older Windows programs write them.
    const std::string lower = Path(dir, "wells.shp");
    ASSERT_EQ(SaveLayer(*Catchments(), lower), 2);
    // Each companion written by the save, .cpg included, is renamed to the capital name and
    // extension.
    for (const char* extension : {"shp", "shx", "dbf", "prj", "cpg"}) {
        std::string upper = extension;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        fs::rename(Path(dir, "wells.") + extension, Path(dir, "WELLS.") + upper);
    }
    const std::string path = Path(dir, "WELLS.SHP");
    auto layer = OpenVectorLayer(path);
    layer->shapeAt(1).setField("NAME", "Rietvlei");
    ASSERT_EQ(SaveLayer(*layer, path), 2);

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path().toStdString()))
        names.insert(entry.path().filename().string());
    // Exactly the five capital names remain, with no lowercase copies created beside them.
    EXPECT_EQ(names, (std::set<std::string>{"WELLS.CPG", "WELLS.DBF", "WELLS.PRJ", "WELLS.SHP", "WELLS.SHX"}));
    EXPECT_EQ(OpenVectorLayer(path)->shapeAt(1).fieldText("NAME"), "Rietvlei");

    // A companion the new data set lacks goes, whatever its spelling.
    layer->setCs(CoordinateSystem());
    ASSERT_EQ(SaveLayer(*layer, path), 2);
    // The old WELLS.PRJ is removed despite its capital spelling, while WELLS.DBF, which the new
    // set still has, stays.
    EXPECT_FALSE(fs::exists(Path(dir, "WELLS.PRJ")));
    EXPECT_TRUE(fs::exists(Path(dir, "WELLS.DBF")));
}
