// The Access operations of the data module: an Access monitoring database
// becomes a new database beside it, as a workbook does.
#include "database/dm_main.h"

#include "database/access_book.h"
#include "platform/workbook/workbook.h"

QString TdmMain::ImportAccessDatabase(const QString& accessFile, ImportControl* control)
{
    const AccessReaderSettings settings = FAccessReader;
    return ImportSource(
        accessFile, QStringLiteral("Access database"),
        // Listing an Access file's tables is quick: no progress of its own.
        [&](const workbook::Reader::OpenProgress&) {
            auto reader = std::make_unique<workbook::Reader>(std::make_unique<AccessBook>(
                accessFile, settings, [control] { return control && control->cancelled(); }));
            const QString missing = MissingMonitoringTablesText(accessFile, reader->sheetNames());
            if (!missing.isEmpty())
                throw MissingMonitoringTables(missing);
            return reader;
        },
        control);
}
