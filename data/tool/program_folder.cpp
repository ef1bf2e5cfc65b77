/*
 * Drives the whole build in a fixed order. It loads the catchment attributes, builds the catchment
 * rings, and synthesises the rain shares and then the natural flow from them. It then writes the
 * reference database, the catchment layer under Database, and the monitoring workbook and boundary
 * layer under Samples. The catchments, attributes and rain computed at the start are shared by the
 * later writers. Any exception stops the build, and files already written by earlier steps stay in
 * place.
 */
#include "program_folder.h"

#include "platform/gdal_init.h"

#include <cpl_error.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace datagen {

namespace fs = std::filesystem;

namespace {

// A layer goes into a scratch folder first, then its files move into place,
// so a failure never leaves a half-written layer behind.
void WriteLayerFiles(const fs::path& folder, const std::string& name,
                     const std::function<void(const std::string& shpPath)>& write)
{
    // Each destination folder has one fixed scratch name, so layers bound for the same folder must
    // be written one after another. remove_all first clears whatever a failed run left there.
    const fs::path scratch = folder / ".layer.tmp";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    write((scratch / (name + ".shp")).string());
    // The writer need not produce every sidecar, so a file is moved only if it exists. The old
    // target is removed regardless, so no file from an earlier build survives beside the new
    // layer.
    for (const char* extension : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
        const fs::path target = folder / (name + extension);
        fs::remove(target);
        const fs::path source = scratch / (name + extension);
        if (fs::exists(source))
            fs::rename(source, target);
    }
    fs::remove_all(scratch);
}

} // namespace

const char* BoundaryLayerName() { return "Boundaries"; }

void BuildProgramFolder(const std::string& dataDir, const std::string& binDir)
{
    // The layer and workbook writers look up GDAL drivers by name, so registration has to come
    // before any of them.
    platform::EnsureGdalRegistered();
    const CsvTable attributes = CsvTable::Load(dataDir + "/catchments.csv");
    const std::vector<Catchment> catchments = BuildCatchments(attributes);
    const std::vector<MonthlyRecord> rain = SynthesiseRainShares(CsvTable::Load(dataDir + "/rain_zones.csv"));
    const std::vector<MonthlyRecord> flow = SynthesiseNaturalFlow(catchments, attributes, rain);

    fs::create_directories(binDir);
    WriteReferenceDatabase(dataDir, rain, flow, binDir + "/Karvelin.sqlite");

    WriteLayerFiles(fs::path(binDir) / "Database", "[QUAT]",
                    [&](const std::string& shp) { WriteCatchmentLayer(catchments, attributes, shp); });
    const fs::path samples = fs::path(binDir) / "Samples";
    fs::create_directories(samples);
    WriteMonitoringWorkbook(dataDir, catchments, attributes, (samples / "Monitoring.xlsx").string());
    const CsvTable boundaries = CsvTable::Load(dataDir + "/boundaries.csv");
    WriteLayerFiles(samples, BoundaryLayerName(),
                    [&](const std::string& shp) { WriteBoundaryLayer(boundaries, shp); });
}

} // namespace datagen
