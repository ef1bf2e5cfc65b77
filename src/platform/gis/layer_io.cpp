#include "platform/gis/layer_io.h"

#include "platform/archive/file_set.h"
#include "platform/archive/temporary_files.h"
#include "platform/archive/zip_archive.h"
#include "platform/gdal_init.h"
#include "platform/gis/field_definition.h"
#include "platform/gis/geometry_util.h"
#include "platform/gis/topology.h"

#include <QFile>

#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <limits>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace gis {

namespace {

struct QuietErrors {
    QuietErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); CPLErrorReset(); }
    ~QuietErrors() { CPLPopErrorHandler(); }
};

std::string LastError()
{
    const char* message = CPLGetLastErrorMsg();
    return message ? std::string(message) : std::string();
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct DatasetCloser {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// Splits "file.e00?ARC" into the file and the feature class when the whole does not exist.
std::pair<std::string, std::string> SplitClass(const std::string& path)
{
    std::error_code ec;
    const auto mark = path.rfind('?');
    if (mark == std::string::npos || fs::exists(path, ec))
        return {path, {}};
    return {path.substr(0, mark), path.substr(mark + 1)};
}

FieldInfo FieldFrom(const OGRFieldDefn& f)
{
    FieldInfo info;
    info.name = f.GetNameRef();
    info.width = f.GetWidth();
    switch (f.GetType()) {
    case OFTInteger:
        info.type = f.GetSubType() == OFSTBoolean ? FieldType::Boolean : FieldType::Number;
        if (info.type == FieldType::Number)
            info.stored = FieldInfo::Stored::Integer;
        break;
    case OFTInteger64:
        info.type = FieldType::Number;
        info.stored = FieldInfo::Stored::Integer64;
        break;
    case OFTDateTime:
        info.type = FieldType::String;
        info.stored = FieldInfo::Stored::DateTime;
        break;
    case OFTTime:
        info.type = FieldType::String;
        info.stored = FieldInfo::Stored::Time;
        break;
    case OFTReal:
        info.type = FieldType::Float;
        info.decimals = f.GetPrecision();
        break;
    case OFTDate:
        info.type = FieldType::Date;
        break;
    default:
        info.type = FieldType::String;
        break;
    }
    return info;
}

std::set<ShapeType> SupportedBy(OGRwkbGeometryType type)
{
    switch (wkbFlatten(type)) {
    case wkbPoint: return {ShapeType::Point};
    case wkbMultiPoint: return {ShapeType::MultiPoint};
    case wkbLineString: case wkbMultiLineString: return {ShapeType::Arc};
    case wkbPolygon: case wkbMultiPolygon: return {ShapeType::Polygon};
    default: return {ShapeType::Point, ShapeType::MultiPoint, ShapeType::Arc, ShapeType::Polygon};
    }
}

// The layer's system, or null for none: GeoPackage stands for "none" with
// named placeholder systems that no other system converts to or from.
const OGRSpatialReference* KnownSystem(const OGRSpatialReference* srs)
{
    if (!srs || !srs->GetName())
        return srs;
    const std::string name = Lower(srs->GetName());
    return name == "undefined geographic srs" || name == "undefined cartesian srs" ? nullptr : srs;
}

std::unique_ptr<LayerVector> ReadVector(GDALDataset& dataset, const std::string& path, const std::string& className)
{
    OGRLayer* source = nullptr;
    if (!className.empty()) {
        source = dataset.GetLayerByName(className.c_str());
        if (!source)
            throw GisError("The file has no feature class \"" + className + "\"");
    } else {
        // The first layer with shapes; a table without geometry (a GeoPackage's
        // attribute table) only when nothing else is there.
        for (OGRLayer* candidate : dataset.GetLayers()) {
            const bool shapes = candidate->GetGeomType() != wkbNone;
            if (!source || (shapes && source->GetGeomType() == wkbNone))
                source = candidate;
            if (shapes && candidate->GetFeatureCount() > 0) {
                source = candidate;
                break;
            }
        }
    }
    if (!source)
        throw GisError("The file holds no vector layer");

    auto layer = std::make_unique<LayerVector>(fs::path(path).stem().string());
    // The class stays in the path, so that the layer is found again by it.
    layer->setPath(className.empty() ? path : path + "?" + className);
    layer->setCs(CoordinateSystem::FromOgr(KnownSystem(source->GetSpatialRef())));
    const std::set<ShapeType> supported = SupportedBy(source->GetGeomType());
    layer->setSupportedShapes(supported);

    OGRFeatureDefn* defn = source->GetLayerDefn();
    std::vector<int> map(static_cast<std::size_t>(defn->GetFieldCount()), -1);
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
        const FieldInfo info = FieldFrom(*defn->GetFieldDefn(i));
        if (info.name.empty() || layer->fieldIndex(info.name) >= 0 || Lower(info.name) == "gis_selected")
            continue;  // names the layer cannot hold twice (or reserves) are left out
        layer->addField(info.name, info.type, info.width, info.decimals);
        map[static_cast<std::size_t>(i)] = layer->fieldIndex(info.name);
        layer->setFieldStored(map[static_cast<std::size_t>(i)], info.stored);
    }

    // A file that does not say its encoding (a shapefile without .cpg or
    // code page mark), or says UTF-8 wrongly, hands over its bytes as they
    // are. The layer holds UTF-8: text that is not is taken as the Windows
    // code page such files usually come in, so names show and a rewrite
    // keeps them.
    std::vector<int> textFields;
    for (int i = 0; i < defn->GetFieldCount(); ++i)
        if (map[static_cast<std::size_t>(i)] >= 0 && defn->GetFieldDefn(i)->GetType() == OFTString)
            textFields.push_back(i);

    const ShapeType layerType = *supported.begin();
    const bool single = supported.size() == 1;
    source->ResetReading();
    for (auto& feature : *source) {
        for (const int i : textFields) {
            const char* text = feature->IsFieldSetAndNotNull(i) ? feature->GetFieldAsString(i) : nullptr;
            if (text && !CPLIsUTF8(text, -1)) {
                char* recoded = CPLRecode(text, "CP1252", CPL_ENC_UTF8);
                feature->SetField(i, recoded);
                CPLFree(recoded);
            }
        }
        const OGRGeometry* geometry = feature->GetGeometryRef();
        ShapeType type = geometry ? ShapeTypeOf(*geometry) : ShapeType::Unknown;
        if (type == ShapeType::Unknown && single)
            type = layerType;
        Shape& shape = layer->createShape(type);
        if (geometry)
            shape.setGeometry(*geometry);
        shape.copyFieldsFrom(*feature, map);
    }
    return layer;
}

// The writers by extension: the formats the export offers and GDAL's common
// vector formats. Extensions shared with non-layer files (.txt, .xml) are left out.
const std::map<std::string, std::string>& PreferredWriters()
{
    static const std::map<std::string, std::string> writers = {
        {"shp", "ESRI Shapefile"}, {"mif", "MapInfo File"}, {"tab", "MapInfo File"}, {"dxf", "DXF"},
        {"kml", "KML"}, {"gml", "GML"}, {"gpx", "GPX"}, {"csv", "CSV"}, {"gpkg", "GPKG"},
        {"geojson", "GeoJSON"}, {"json", "GeoJSON"}, {"fgb", "FlatGeobuf"},
        {"gmt", "OGR_GMT"},
    };
    return writers;
}

bool CanWriteVector(GDALDriver* driver)
{
    return driver && driver->GetMetadataItem(GDAL_DCAP_VECTOR) && driver->GetMetadataItem(GDAL_DCAP_CREATE);
}

OGRwkbGeometryType OgrType(ShapeType type, bool multi)
{
    switch (type) {
    case ShapeType::Point: return wkbPoint;
    case ShapeType::MultiPoint: return wkbMultiPoint;
    case ShapeType::Arc: return multi ? wkbMultiLineString : wkbLineString;
    case ShapeType::Polygon: return multi ? wkbMultiPolygon : wkbPolygon;
    case ShapeType::Unknown: break;
    }
    return wkbUnknown;
}

// Keeps the members of a clipped geometry that are of the shape's kind.
std::unique_ptr<OGRGeometry> OfKind(std::unique_ptr<OGRGeometry> geometry, ShapeType type)
{
    if (!geometry || ShapeTypeOf(*geometry) == type || type == ShapeType::Unknown)
        return geometry;
    std::vector<Part> parts;
    if (wkbFlatten(geometry->getGeometryType()) == wkbGeometryCollection)
        for (const OGRGeometry* member : *geometry->toGeometryCollection()) {
            const ShapeType t = ShapeTypeOf(*member);
            if (t == type || (type == ShapeType::MultiPoint && t == ShapeType::Point)) {
                std::vector<Part> more = PartsOf(*member);
                parts.insert(parts.end(), more.begin(), more.end());
            }
        }
    if (parts.empty())
        return nullptr;
    return BuildGeometry(type, parts);
}

// The integer type that holds every value of a number field without
// decimals, or OFTReal. The layer keeps all numbers as doubles; without this a
// file's integer fields would come back as reals after a rewrite.
OGRFieldType NumberFieldType(const FieldInfo& info, int field,
                             const std::vector<std::pair<const Shape*, std::unique_ptr<OGRGeometry>>>& shapes)
{
    if (info.type != FieldType::Number || info.decimals > 0)
        return OFTReal;
    constexpr double kExactInteger = 9007199254740992.0;  // 2^53: doubles are whole numbers exactly up to here
    bool wide = info.width >= 10 || info.stored == FieldInfo::Stored::Integer64;
    for (const auto& [shape, geometry] : shapes) {
        const OGRFeature& feature = shape->feature();
        if (!feature.IsFieldSetAndNotNull(field))
            continue;
        const double value = feature.GetFieldAsDouble(field);
        if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > kExactInteger)
            return OFTReal;
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            wide = true;
    }
    return wide ? OFTInteger64 : OFTInteger;
}

// The type a text field read as a date with time, or a time, goes back as,
// when the driver writes that type; else OFTString.
OGRFieldType TextFieldType(const FieldInfo& info, GDALDriver& driver)
{
    const OGRFieldType type = info.stored == FieldInfo::Stored::DateTime ? OFTDateTime
                              : info.stored == FieldInfo::Stored::Time   ? OFTTime
                                                                         : OFTString;
    if (type == OFTString)
        return type;
    const char* types = driver.GetMetadataItem(GDAL_DMD_CREATIONFIELDDATATYPES);
    const CPLStringList list(CSLTokenizeString2(types ? types : "", " ", 0));
    return list.FindString(OGRFieldDefn::GetFieldTypeName(type)) >= 0 ? type : OFTString;
}

fs::path TemporaryFolderBeside(const fs::path& target)
{
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The program's temporary name, so that a killed run's folder is found later.
        const fs::path candidate = QFile::encodeName(archive::TemporaryPathFor(
                                                         QFile::decodeName((folder / target.filename()).c_str())))
                                       .toStdString();
        std::error_code ec;
        if (fs::create_directory(candidate, ec))
            return candidate;
        if (ec && ec != std::errc::file_exists)
            throw GisError("Cannot write in " + folder.string() + ": " + ec.message());
    }
    throw GisError("Cannot make a temporary folder in " + folder.string());
}

// The declared field as written: a text field as wide as its longest value
// (a narrower one fails some writers and cuts values in others), and for GPX a
// name XML takes, as GML's writer makes it ("Z(mamsl)" becomes "Z_mamsl_").
FieldInfo WrittenField(FieldInfo info, int field, const std::string& driverName,
                       const std::vector<std::pair<const Shape*, std::unique_ptr<OGRGeometry>>>& shapes)
{
    if (info.type == FieldType::String && info.width > 0)
        for (const auto& [shape, geometry] : shapes) {
            const OGRFeature& feature = shape->feature();
            if (feature.IsFieldSetAndNotNull(field))
                info.width = std::max(info.width, static_cast<int>(CPLStrlenUTF8(feature.GetFieldAsString(field))));
        }
    if (driverName == "GPX")
        for (std::size_t i = 0; i < info.name.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(info.name[i]);
            const bool fits = std::isalpha(c) || c == '_' || c >= 0x80 ||
                              (i > 0 && (std::isdigit(c) || c == '-' || c == '.'));
            if (!fits)
                info.name[i] = '_';
        }
    return info;
}

// The system's reason why the folder takes no more data ("No space left on
// device"), found by writing a little into it; empty when it still takes data.
// A driver failing on a full disk names a symptom (an "unreadable" index, a
// failed seek) rather than the disk.
std::string DiskReason(const fs::path& folder)
{
    const fs::path probe = folder / ".space-probe";
    std::FILE* file = std::fopen(probe.string().c_str(), "wb");
    if (!file)
        return std::strerror(errno);
    static const std::vector<char> block(64 * 1024, '\0');
    int error = 0;
    if (std::fwrite(block.data(), 1, block.size(), file) != block.size() || std::fflush(file) != 0)
        error = errno;
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    std::error_code ec;
    fs::remove(probe, ec);
    return error ? std::strerror(error) : std::string();
}

// Companion files of one data set, so that stale ones of an earlier file go with it.
std::vector<std::string> Companions(const std::string& extension)
{
    if (extension == "shp")
        return {"shp", "shx", "dbf", "prj", "cpg", "qix", "sbn", "sbx"};
    if (extension == "mif")
        return {"mif", "mid"};
    if (extension == "tab")
        return {"tab", "dat", "map", "id", "ind"};
    return {};
}

// Whether the file of that extension (either letter case) lies beside it.
bool HasCompanion(const fs::path& file, const std::string& extension)
{
    std::error_code ec;
    const std::string stem = file.stem().string();
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().stem().string() == stem && Lower(entry.path().extension().string()) == "." + extension)
            return true;
    return false;
}

DatasetPtr OpenVector(const std::string& file)
{
    // Comma-separated points carry their position in X/Y (or lon/lat) columns.
    CPLStringList options;
    if (Lower(fs::path(file).extension().string()) == ".csv") {
        options.SetNameValue("X_POSSIBLE_NAMES", "X,Lon*,Long*,Easting");
        options.SetNameValue("Y_POSSIBLE_NAMES", "Y,Lat*,Northing");
        options.SetNameValue("KEEP_GEOM_COLUMNS", "YES");
        options.SetNameValue("AUTODETECT_TYPE", "YES");
    }
    return DatasetPtr(static_cast<GDALDataset*>(
        GDALOpenEx(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, options.List(), nullptr)));
}

// A layer's files may be one set of a save that was killed half-way: the
// folder's journal is completed (and leftovers removed) before reading.
void CompleteSaves(const std::string& file)
{
    const fs::path folder = fs::path(file).parent_path();
    archive::RemoveLeftovers(QFile::decodeName((folder.empty() ? fs::path(".") : folder).string().c_str()));
}

}  // namespace

std::unique_ptr<LayerVector> OpenVectorLayer(const std::string& path)
{
    platform::EnsureGdalRegistered();
    const auto [file, className] = SplitClass(path);
    CompleteSaves(file);
    QuietErrors quiet;
    DatasetPtr dataset = OpenVector(file);
    if (!dataset) {
        const std::string reason = LastError();
        throw GisError(reason.empty() ? "No driver reads the file " + file : reason);
    }
    auto layer = ReadVector(*dataset, file, className);
    return layer;
}

std::string MissingAttributeFile(const std::string& path)
{
    const fs::path file(path);
    std::error_code ec;
    if (Lower(file.extension().string()) != ".shp" || !fs::is_regular_file(file, ec) || HasCompanion(file, "dbf"))
        return {};
    return file.stem().string() + ".dbf";
}

std::vector<std::string> VectorLayerNames(const std::string& path)
{
    platform::EnsureGdalRegistered();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return {};
    QuietErrors quiet;
    DatasetPtr dataset = OpenVector(path);
    if (!dataset || dataset->GetLayerCount() < 2)
        return {};
    std::vector<std::string> names;
    for (OGRLayer* layer : dataset->GetLayers())
        if (layer->GetGeomType() != wkbNone)
            names.emplace_back(layer->GetName());
    if (names.size() < 2)
        return {};
    return names;
}

std::unique_ptr<Layer> OpenLayer(const std::string& path)
{
    platform::EnsureGdalRegistered();
    const auto [file, className] = SplitClass(path);
    CompleteSaves(file);
    std::error_code ec;
    if (!fs::exists(file, ec))
        throw GisError("The file " + file + " does not exist");
    // A shapefile cannot be read without its index; the driver's own words
    // point at one of its settings instead of the missing file.
    const fs::path asPath(file);
    if (Lower(asPath.extension().string()) == ".shp" && !HasCompanion(asPath, "shx"))
        throw GisError("The file " + asPath.stem().string() + ".shx, which belongs to the shapefile " + file +
                       ", is missing beside it");
    std::string vectorReason;
    {
        QuietErrors quiet;
        DatasetPtr dataset = OpenVector(file);
        if (dataset && dataset->GetLayerCount() > 0)
            return ReadVector(*dataset, file, className);
        vectorReason = LastError();
    }
    QuietErrors quiet;
    DatasetPtr raster(static_cast<GDALDataset*>(
        GDALOpenEx(file.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
    if (raster) {
        raster.reset();
        return LayerPixel::Open(file);
    }
    // The vector driver's reason is kept: the pixel attempt knows less about a layer file.
    const std::string reason = vectorReason.empty() ? LastError() : vectorReason;
    throw GisError(reason.empty() ? "No driver reads the file " + file : reason);
}

std::vector<FileType> ReadableFileTypes()
{
    platform::EnsureGdalRegistered();
    std::vector<FileType> out;
    GDALDriverManager* manager = GetGDALDriverManager();
    const std::vector<std::string> first = {"ESRI Shapefile", "GTiff", "GPKG", "GeoJSON", "KML", "MapInfo File",
                                            "DXF", "GML", "GPX", "CSV"};
    std::vector<GDALDriver*> drivers;
    for (const std::string& name : first)
        if (GDALDriver* d = manager->GetDriverByName(name.c_str()))
            drivers.push_back(d);
    for (int i = 0; i < manager->GetDriverCount(); ++i) {
        GDALDriver* d = manager->GetDriver(i);
        if (std::find(drivers.begin(), drivers.end(), d) == drivers.end())
            drivers.push_back(d);
    }
    for (GDALDriver* d : drivers) {
        if (!d->GetMetadataItem(GDAL_DCAP_OPEN))
            continue;
        const char* extensions = d->GetMetadataItem(GDAL_DMD_EXTENSIONS);
        if (!extensions || !*extensions)
            continue;
        FileType type;
        const char* longName = d->GetMetadataItem(GDAL_DMD_LONGNAME);
        type.description = longName ? longName : d->GetDescription();
        const CPLStringList list(CSLTokenizeString2(extensions, " ", 0));
        for (int k = 0; k < list.size(); ++k)
            type.patterns.push_back(std::string("*.") + list[k]);
        out.push_back(std::move(type));
    }
    return out;
}

std::string WriterForPath(const std::string& path)
{
    platform::EnsureGdalRegistered();
    std::string extension = Lower(fs::path(path).extension().string());
    if (extension.size() < 2)
        return {};
    extension.erase(0, 1);
    GDALDriverManager* manager = GetGDALDriverManager();
    if (auto it = PreferredWriters().find(extension); it != PreferredWriters().end()) {
        if (CanWriteVector(manager->GetDriverByName(it->second.c_str())))
            return it->second;
        if (extension == "kml" && CanWriteVector(manager->GetDriverByName("LIBKML")))
            return "LIBKML";
    }
    return {};
}

namespace {

// What the map would drop of a layer of this geometry type: shapes keep x and y only.
std::string GeometryWouldLose(OGRwkbGeometryType type)
{
    if (OGR_GT_HasZ(type) && OGR_GT_HasM(type))
        return "heights (Z) and measures (M)";
    if (OGR_GT_HasZ(type))
        return "heights (Z)";
    if (OGR_GT_HasM(type))
        return "measures (M)";
    return {};
}

}  // namespace

std::string RewriteWouldLose(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec))
        return {};
    platform::EnsureGdalRegistered();
    QuietErrors quiet;
    DatasetPtr dataset = OpenVector(path);
    if (!dataset || dataset->GetLayerCount() != 1)
        return {};
    return GeometryWouldLose(dataset->GetLayer(0)->GetGeomType());
}

bool CanRewriteInPlace(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec) || WriterForPath(path).empty())
        return false;
    QuietErrors quiet;
    DatasetPtr dataset = OpenVector(path);
    return dataset && dataset->GetLayerCount() == 1 && dataset->GetRasterCount() == 0 &&
           GeometryWouldLose(dataset->GetLayer(0)->GetGeomType()).empty();
}

std::string InPlaceRefusal(const std::string& path)
{
    const auto [file, className] = SplitClass(path);
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(file, ec) || CanRewriteInPlace(path))
        return {};
    const std::string lead = "its file " + file;
    if (const std::string lost = RewriteWouldLose(file); !lost.empty())
        return lead + " holds " + lost + ", which the map does not keep: writing the edits over it would lose them";
    if (WriterForPath(file).empty())
        return lead + " is in a format that can be read but not written";
    std::vector<std::string> others;
    {
        QuietErrors quiet;
        DatasetPtr dataset = OpenVector(file);
        if (dataset)
            for (OGRLayer* layer : dataset->GetLayers())
                if (layer->GetName() != className)
                    others.emplace_back(layer->GetName());
    }
    if (others.empty())
        return {};
    std::string names;
    for (const std::string& name : others)
        names += (names.empty() ? "" : ", ") + name;
    return lead + " holds other layers or tables too (" + names +
           "), which are not written with it: writing the edits over it would lose them";
}

namespace {

// Whether the written file reads back whole. Some writers (KML, GPX) do not
// report a write the disk refused, so a cut file would pass as written.
bool ReadsBackWhole(const fs::path& file, const std::string& driverName, std::size_t shapes)
{
    QuietErrors quiet;
    CPLErrorReset();
    DatasetPtr dataset = OpenVector(file.string());
    if (!dataset || CPLGetLastErrorType() >= CE_Failure)
        return false;
    GIntBig features = 0;
    for (OGRLayer* layer : dataset->GetLayers()) {
        for (auto& feature : *layer) {
            (void)feature;
            ++features;
        }
        if (CPLGetLastErrorType() >= CE_Failure)
            return false;
    }
    // DXF keeps geometry only, and GPX spreads shapes over several layers.
    if (driverName == "DXF" || driverName == "GPX" || dataset->GetLayerCount() != 1)
        return true;
    return features == static_cast<GIntBig>(shapes);
}

}  // namespace

StagedLayer StageLayer(const LayerVector& layer, const std::string& path, const ExportOptions& options)
{
    const std::string driverName = WriterForPath(path);
    if (driverName.empty())
        throw GisError("Unrecognized file extension!");
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driverName.c_str());
    const fs::path target(path);
    std::error_code ec;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(folder, ec))
        throw GisError("The folder " + folder.string() + " does not exist");
    const std::string extension = Lower(target.extension().string()).substr(1);

    // The shapes to write, converted and cut as asked.
    std::vector<std::pair<const Shape*, std::unique_ptr<OGRGeometry>>> chosen;
    const CoordinateSystem targetCs = options.target.isUnknown() ? layer.cs() : options.target;
    const CoordinateTransform transform(layer.cs(), targetCs);
    std::unique_ptr<OGRGeometry> window;
    if (options.clip && !options.extent.isWholeWorld())
        window = RectangleGeometry(options.extent);
    for (ShapeId id : layer.query(options.query, options.extent)) {
        const Shape& shape = *layer.shape(id);
        if (options.shapeType != ShapeType::Unknown && shape.type() != options.shapeType)
            continue;
        std::unique_ptr<OGRGeometry> geometry(shape.isEmpty() ? nullptr : shape.geometry().clone());
        if (geometry && window && shape.type() != ShapeType::Point) {
            geometry = OfKind(Intersection(*geometry, *window), shape.type());
            if (!geometry)
                continue;
        }
        if (geometry)
            transform.apply(*geometry);
        chosen.emplace_back(&shape, std::move(geometry));
    }

    // One geometry type for the file when the shapes agree on one.
    std::set<ShapeType> types;
    bool multi = false;
    for (const auto& [shape, geometry] : chosen) {
        types.insert(shape->type());
        if (geometry && OGR_GT_IsSubClassOf(wkbFlatten(geometry->getGeometryType()), wkbGeometryCollection) &&
            shape->type() != ShapeType::MultiPoint)
            multi = true;
    }
    ShapeType fileType = options.shapeType;
    if (fileType == ShapeType::Unknown && types.size() == 1)
        fileType = *types.begin();
    if (fileType == ShapeType::Unknown && types.empty() && layer.supportedShapes().size() == 1)
        fileType = *layer.supportedShapes().begin();
    OGRwkbGeometryType geometryType = OgrType(fileType, multi);
    if (extension == "shp" && geometryType == wkbUnknown)
        throw GisError("A shapefile holds one kind of shape: choose points, lines, polygons or multipoints");

    // What killed saves left in this folder goes first (a half-done set completed).
    CompleteSaves(target.string());
    const fs::path temporary = TemporaryFolderBeside(target);
    struct Cleanup {
        fs::path folder;
        ~Cleanup() { std::error_code ec; if (!folder.empty()) fs::remove_all(folder, ec); }
    } cleanup{temporary};
    const fs::path staged = temporary / target.filename();
    // The disk's reason when it is the disk that refused, else the driver's.
    const auto failed = [&](const std::string& what) {
        const std::string driverReason = LastError();
        const std::string diskReason = DiskReason(temporary);
        return GisError(what + path + ": " + (diskReason.empty() ? driverReason : diskReason));
    };

    {
        QuietErrors quiet;
        CPLStringList datasetOptions;
        if (extension == "mif")
            datasetOptions.SetNameValue("FORMAT", "MIF");
        if (driverName == "GPX")
            datasetOptions.SetNameValue("GPX_USE_EXTENSIONS", "YES");
        DatasetPtr dataset(driver->Create(staged.string().c_str(), 0, 0, 0, GDT_Unknown, datasetOptions.List()));
        if (!dataset)
            throw failed("Cannot create ");
        CPLStringList layerOptions;
        // The driver's own default is Latin-1, which turns other scripts into "?".
        if (driverName == "ESRI Shapefile")
            layerOptions.SetNameValue("ENCODING", "UTF-8");
        if (driverName == "CSV") {
            // Points as X and Y columns unless the layer has fields of those names.
            const bool xy = fileType == ShapeType::Point && layer.fieldIndex("X") < 0 && layer.fieldIndex("Y") < 0;
            layerOptions.SetNameValue("GEOMETRY", xy ? "AS_XY" : "AS_WKT");
        }
        std::unique_ptr<OGRSpatialReference> srs(targetCs.ogr() ? targetCs.ogr()->Clone() : nullptr);
        const std::string layerName = target.stem().string();
        OGRLayer* out = dataset->CreateLayer(layerName.c_str(), srs.get(), geometryType, layerOptions.List());
        if (!out)
            throw failed("Cannot create a layer in ");

        // Fields in the layer's order; their written names may be shortened by the
        // format. Formats with fixed fields (DXF) keep only the geometry.
        // How each value goes in: as held, as an integer, or as text the
        // field's own type parses (dates with a time, times).
        enum class Put { Raw, Integer, Text };
        std::vector<int> fieldMap;
        std::vector<Put> put;
        for (const FieldInfo& info : layer.fields()) {
            const int before = out->GetLayerDefn()->GetFieldCount();
            const OGRFieldType numberType = NumberFieldType(info, static_cast<int>(fieldMap.size()), chosen);
            const FieldInfo written = WrittenField(info, static_cast<int>(fieldMap.size()), driverName, chosen);
            const OGRFieldType textType = TextFieldType(written, *driver);
            const bool created =
                out->CreateField(OgrFieldDefinition(written, FieldTarget::File, numberType, textType).get(), TRUE) == OGRERR_NONE;
            fieldMap.push_back(created && out->GetLayerDefn()->GetFieldCount() > before ? before : -1);
            put.push_back(numberType != OFTReal ? Put::Integer : textType != OFTString ? Put::Text : Put::Raw);
        }
        CPLErrorReset();

        for (const auto& [shape, geometry] : chosen) {
            OGRFeature feature(out->GetLayerDefn());
            const OGRFeature& source = shape->feature();
            for (std::size_t i = 0; i < fieldMap.size(); ++i) {
                const int k = static_cast<int>(i);
                if (fieldMap[i] < 0 || !source.IsFieldSetAndNotNull(k))
                    continue;
                if (put[i] == Put::Integer)
                    feature.SetField(fieldMap[i], static_cast<GIntBig>(source.GetFieldAsDouble(k)));
                else if (put[i] == Put::Text)
                    feature.SetField(fieldMap[i], source.GetFieldAsString(k));
                else
                    feature.SetField(fieldMap[i], source.GetRawFieldRef(k));
            }
            if (geometry) {
                std::unique_ptr<OGRGeometry> g(geometry->clone());
                if (multi && (fileType == ShapeType::Arc || fileType == ShapeType::Polygon))
                    g.reset(OGRGeometryFactory::forceTo(g.release(), geometryType));
                feature.SetGeometryDirectly(g.release());
            }
            if (out->CreateFeature(&feature) != OGRERR_NONE)
                throw failed("Cannot write a shape to ");
        }
        if (out->SyncToDisk() != OGRERR_NONE)
            throw failed("Cannot write ");
        dataset.reset();
        if (CPLGetLastErrorType() >= CE_Failure)
            throw failed("Cannot write ");
    }
    // The shapefile writer names its files in lower case.
    fs::path writtenFile = staged;
    for (const auto& entry : fs::directory_iterator(temporary))
        if (Lower(entry.path().filename().string()) == Lower(staged.filename().string()))
            writtenFile = entry.path();
    if (!ReadsBackWhole(writtenFile, driverName, chosen.size()))
        throw failed("Cannot write ");

    // Put the written files in place. The files of an earlier data set are
    // replaced under their own spelling (a driver writes "WELLS.SHP" as
    // "WELLS.shp", which would leave the old "WELLS.SHP" beside the new file
    // and be read instead of it); its companions the new one lacks go.
    const std::string stem = target.stem().string();
    std::set<std::string> kinds;
    for (const std::string& companion : Companions(extension))
        kinds.insert(companion);
    kinds.insert(extension);
    std::map<std::string, fs::path> earlier;  // by lower-case name
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string suffix = Lower(entry.path().extension().string());
        if (entry.path().stem().string() == stem && suffix.size() > 1 && kinds.count(suffix.substr(1)) > 0)
            earlier[Lower(entry.path().filename().string())] = entry.path();
    }
    // Files that go with the layer (its drawing configuration) join the set.
    for (const auto& [name, bytes] : options.alongside) {
        const fs::path file = temporary / fs::path(name).filename();
        std::FILE* out = std::fopen(file.string().c_str(), "wb");
        const bool whole = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
                           std::fflush(out) == 0 && ::fsync(::fileno(out)) == 0;
        if ((out && std::fclose(out) != 0) || !whole)
            throw failed("Cannot write ");
    }
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(temporary))
        written.push_back(entry.path().filename().string());
    // The written files and the removal of stale companions are one set: a
    // kill between two renames is completed by the next reader of the folder.
    archive::FileSet set;
    const auto qt = [](const fs::path& p) { return QFile::decodeName(p.string().c_str()); };
    for (const std::string& name : written) {
        const auto old = earlier.find(Lower(name));
        const fs::path destination = old != earlier.end() ? old->second : folder / name;
        set.renames.emplace_back(qt(temporary / name), qt(destination));
        if (old != earlier.end())
            earlier.erase(old);
    }
    for (const auto& [name, stale] : earlier)
        set.removals << qt(stale);
    set.stages << qt(temporary);
    cleanup.folder.clear();  // the set removes its stage, or leaves it to be completed
    return {set, static_cast<int>(chosen.size())};
}

int SaveLayer(const LayerVector& layer, const std::string& path, const ExportOptions& options)
{
    const StagedLayer staged = StageLayer(layer, path, options);
    const fs::path folder = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
    std::error_code ec;
    try {
        archive::ReplaceTogether(QFile::decodeName(fs::absolute(folder, ec).string().c_str()), staged.files);
    } catch (const archive::ArchiveError& e) {
        throw GisError(e.what());
    }
    return staged.shapes;
}

}  // namespace gis
