#pragma once
// Excel workbooks. Reading: .xlsx and .xls through our own streaming
// readers; the first row holding a value is the header.
// Writing: .xlsx through GDAL's XLSX driver.

#include "platform/workbook/cells.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class GDALDataset;
class OGRLayer;

namespace workbook {

class Reader {
public:
    // Throws workbook::Error naming the file when it is no workbook.
    explicit Reader(const QString& path);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    QStringList sheetNames() const;
    // The sheet of that name: exactly, or ignoring letter case; -1 when none.
    int findSheet(const QString& name, Qt::CaseSensitivity cs) const;

    // Starts reading a sheet from the top and returns its header: the names
    // as written, a header cell left empty as an empty name, up to the last
    // name. An empty sheet has no columns.
    QStringList columns(int sheet);
    // The next row under the header of the sheet columns() started, with one
    // cell per column; rows without a value are passed over. False at the end.
    bool nextRow(Row& row);

    // Progress through the workbook: the reading its sheets take, and how far
    // the sheet being read has come, in the same units.
    qint64 sheetSize(int sheet) const;
    qint64 position() const;

private:
    std::unique_ptr<Book> book_;
    std::unique_ptr<SheetRows> rows_;
    QStringList names_;
    int width_ = 0;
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
