#pragma once
// Excel workbooks. Reading: .xlsx and .xls through our own streaming
// readers; the first row holding a value is the header.
// Writing: .xlsx through GDAL's XLSX driver.

#include "platform/workbook/cells.h"
#include "platform/workbook/merged_fill.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class GDALDataset;
class OGRLayer;

namespace workbook {

class Reader {
public:
    // How far the opening (its shared texts, of a large workbook) has come;
    // it may throw to stop the opening.
    using OpenProgress = std::function<void(qint64 done, qint64 total)>;
    // Throws workbook::Error naming the file when it is no workbook.
    explicit Reader(const QString& path, const OpenProgress& progress = {});
    // Reads the sheets (or tables) of a book of another kind.
    explicit Reader(std::unique_ptr<Book> book);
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
    // cell per column; rows without a value are passed over. Every cell of a
    // merged range under the header holds its first cell's value, as the
    // spreadsheet shows it. False at the end.
    bool nextRow(Row& row);

    // The merged ranges of the sheet being read whose value went to their
    // other cells; complete at its end.
    std::vector<CellRange> filledRanges() const { return fill_.filled(); }
    // True at the end of a sheet that listed merged ranges under its header
    // only after its rows, so the rows read were not filled. The reader now
    // knows them: reading the sheet again (columns(), nextRow()) fills them.
    bool mergedRangesCameLate() const { return mergedLate_; }

    // Progress through the workbook: the reading its sheets take, and how far
    // the sheet being read has come, in the same units.
    qint64 sheetSize(int sheet) const;
    qint64 position() const;
    // See Book::isDatabase.
    bool isDatabase() const { return book_->isDatabase(); }

private:
    std::unique_ptr<Book> book_;
    std::unique_ptr<SheetRows> rows_;
    QStringList names_;
    int width_ = 0;
    int sheet_ = -1;
    int headerRow_ = 0;
    bool ended_ = false;
    MergedFill fill_;
    bool mergedLate_ = false;
    std::map<int, std::vector<CellRange>> mergedLearnt_; // by sheet, from reading it to its end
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
