#pragma once
// Excel 97-2003 (.xls) workbooks, and Excel 5/95 ones: the workbook stream
// of the compound file read as BIFF records. Opening reads the workbook's
// globals (sheet names and places, shared texts, number formats, the date
// system); each sheet is then streamed row by row, never held in memory.
// A sheet lists its merged ranges after its cells: they are found by a quick
// pass over its records before its rows are read, so they fill the rows at
// the first reading.

#include "platform/workbook/cells.h"
#include "platform/workbook/number_format.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace workbook {

class BiffRecords;
class CodePage;
class CompoundFile;

class XlsBook final : public Book {
public:
    // Progress of the opening (bytes of the workbook's globals read, of all);
    // it may throw to stop the opening.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // Throws workbook::Error naming the file when it is no .xls workbook, is
    // protected by a password or is damaged.
    explicit XlsBook(const QString& path, const Progress& progress = {});
    ~XlsBook() override;
    XlsBook(const XlsBook&) = delete;
    XlsBook& operator=(const XlsBook&) = delete;

    QStringList sheetNames() const override;
    std::unique_ptr<SheetRows> open(int sheet) override;
    qint64 sheetSize(int sheet) const override;

    bool date1904() const { return date1904_; }
    const QString& path() const { return path_; }

private:
    class Sheet;
    struct SheetEntry {
        QString name;
        qint64 offset = 0; // of its BOF record in the workbook stream
        qint64 size = 0;
    };
    void readGlobals(BiffRecords& records);
    void readSharedTexts(BiffRecords& records);
    void reportProgress(const BiffRecords& records) const;
    NumberKind styleKind(int xf) const
    {
        return xf >= 0 && xf < static_cast<int>(styles_.size()) ? styles_[static_cast<size_t>(xf)] : NumberKind::Number;
    }
    // A shared text, or false when the index is past the table.
    bool sharedText(std::uint32_t index, QString& text) const;

    QString path_;
    QString streamName_;
    std::unique_ptr<CompoundFile> file_;
    std::unique_ptr<CodePage> codePage_;
    bool biff8_ = true;
    bool textResultsAsZero_ = false; // its writer stores a formula's text result as the number 0
    bool date1904_ = false;
    Progress progress_;
    qint64 globalsEnd_ = 0; // where the first sheet starts
    std::vector<SheetEntry> sheets_;
    std::vector<NumberKind> styles_; // by XF index
    // The shared texts one after another, and where each starts.
    std::u16string texts_;
    std::vector<std::uint32_t> textStarts_;
};

} // namespace workbook
