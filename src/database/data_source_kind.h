#pragma once
// What kind of monitoring data a file holds, told by its first bytes rather
// than by its name or the filter it was chosen under.

#include <QString>

enum class DataSourceKind {
    Workbook,      // .xlsx (a zip archive) or .xls (a compound file)
    Access,        // .mdb, .accdb
    Database,      // a SQLite database: this program's own
    Unknown,
};

// Unknown also for a file that cannot be read or is empty; reason then
// says why, naming the file.
DataSourceKind DataSourceKindOf(const QString& path, QString* reason = nullptr);
