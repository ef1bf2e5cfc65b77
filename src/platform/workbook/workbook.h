#pragma once
// Excel workbooks through GDAL's XLSX and XLS drivers. The first row of a
// sheet holds the column names (the drivers' HEADERS=FORCE, set only while a
// workbook is open). Cells arrive as null, double, qlonglong, QString or a
// QDateTime (UTC, no time zone arithmetic).

#include "platform/db/error.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class GDALDataset;
class OGRLayer;

namespace workbook {

class Error : public db::Error {
public:
    using db::Error::Error;
};

class Reader {
public:
    // Throws workbook::Error when no driver can open the file as a workbook.
    explicit Reader(const QString& path);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    QStringList sheetNames() const;
    // The sheet of that name: exactly, or ignoring letter case; -1 when none.
    int findSheet(const QString& name, Qt::CaseSensitivity cs) const;

    // Column names of a sheet. A header cell left empty reads as an empty name.
    QStringList columns(int sheet) const;
    // Walks a sheet's rows from the first under the header.
    void rewind(int sheet);
    bool nextRow(int sheet, QVariantList& row);

private:
    OGRLayer* layer(int sheet) const;
    struct Options;
    std::unique_ptr<Options> options_;
    GDALDataset* dataset_ = nullptr;
};

struct SheetColumn {
    QString name;
    enum class Kind { Text, Number, DateTime } kind = Kind::Text;
};

// Writes a new .xlsx workbook sheet by sheet; the file appears only when
// close() succeeds (written under a temporary name, then renamed).
class Writer {
public:
    explicit Writer(const QString& path);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void addSheet(const QString& name, const std::vector<SheetColumn>& columns);
    // Values for the sheet added last; QDateTime, numbers or text per column.
    void addRow(const QVariantList& values);
    void close();

private:
    QString path_;
    QString tempPath_;
    GDALDataset* dataset_ = nullptr;
    OGRLayer* layer_ = nullptr;
};

} // namespace workbook
