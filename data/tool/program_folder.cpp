#include "program_folder.h"

#include "platform/gdal_init.h"

#include <cpl_error.h>

#include <filesystem>
#include <stdexcept>

namespace datagen {

namespace fs = std::filesystem;

void BuildProgramFolder(const std::string& dataDir, const std::string& binDir)
{
    platform::EnsureGdalRegistered();
    const CsvTable attributes = CsvTable::Load(dataDir + "/catchments.csv");
    const std::vector<Catchment> catchments = BuildCatchments(attributes);
    const std::vector<MonthlyRecord> rain = SynthesiseRainShares(CsvTable::Load(dataDir + "/rain_zones.csv"));
    const std::vector<MonthlyRecord> flow = SynthesiseNaturalFlow(catchments, attributes, rain);

    fs::create_directories(binDir);
    WriteReferenceDatabase(dataDir, rain, flow, binDir + "/Karvelin.sqlite");

    // The layer goes into a scratch folder first, then its files move into
    // place, so a failure never leaves a half-written layer behind.
    const fs::path database = fs::path(binDir) / "Database";
    const fs::path scratch = database / ".quat.tmp";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    WriteCatchmentLayer(catchments, attributes, (scratch / "[QUAT].shp").string());
    for (const char* extension : {".shp", ".shx", ".dbf", ".prj", ".cpg"}) {
        const fs::path target = database / (std::string("[QUAT]") + extension);
        fs::remove(target);
        const fs::path source = scratch / (std::string("[QUAT]") + extension);
        if (fs::exists(source))
            fs::rename(source, target);
    }
    fs::remove_all(scratch);

    const fs::path samples = fs::path(binDir) / "Samples";
    fs::create_directories(samples);
    WriteMonitoringWorkbook(dataDir, catchments, attributes, (samples / "Monitoring.xlsx").string());
}

} // namespace datagen
