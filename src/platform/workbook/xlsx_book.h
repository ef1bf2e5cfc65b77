#pragma once
// .xlsx workbooks read straight from the archive: the shared strings, the
// styles' number formats and the date system are read at open; each sheet is
// then streamed row by row and never held in memory.

#include "platform/workbook/cells.h"
#include "platform/workbook/number_format.h"
#include "platform/workbook/shared_texts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

struct zip;

namespace workbook {

class XlsxBook final : public Book {
public:
    // Throws workbook::Error naming the file when it is no .xlsx workbook.
    // One sheet is read at a time: open() the next only after the last is gone.
    // Progress of the opening (bytes of the shared texts read, of all); it
    // may throw to stop it.
    using Progress = std::function<void(qint64 done, qint64 total)>;
    explicit XlsxBook(const QString& path, const Progress& progress = {});
    ~XlsxBook() override;
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    QStringList sheetNames() const override { return names_; }
    std::unique_ptr<SheetRows> open(int sheet) override;
    qint64 sheetSize(int sheet) const override;
    bool date1904() const { return date1904_; }
    // Whether the workbook asks to compute every formula when opened, as
    // programs that write formulas without their values do.
    bool formulasUncomputed() const { return formulasUncomputed_; }

    // What a cell's style makes of its number; an index past the styles is a plain number.
    NumberKind style(int index) const
    {
        return index >= 0 && index < static_cast<int>(styles_.size()) ? styles_[static_cast<size_t>(index)]
                                                                        : NumberKind::Number;
    }
    // The shared text at index into `text`; false when there is none.
    bool sharedString(qlonglong index, QString& text) const { return strings_.get(index, text); }
    const QString& path() const { return path_; }

private:
    class Sheet;
    class PartReader;
    // Limits of the parts read whole: a workbook's own parts are small, its
    // styles a few MB at most, its shared texts held within a fixed memory.
    static constexpr qint64 kMaxSmallPart = qint64(16) << 20;
    static constexpr qint64 kMaxStylesPart = qint64(64) << 20;
    static constexpr qint64 kMaxSharedStrings = qint64(384) << 20;
    static QString RichText(PartReader& reader);
    void readRelations(const QString& part, QStringList& ids, QStringList& targets, QStringList& types) const;
    void readWorkbook(const QString& part);
    void readSharedStrings(const QString& part);
    void readStyles(const QString& part);

    QString path_;
    zip* archive_ = nullptr;
    QStringList names_;
    QStringList parts_; // each sheet's entry in the archive
    Progress progress_;
    bool date1904_ = false;
    bool formulasUncomputed_ = false;
    SharedTexts strings_;
    std::vector<NumberKind> styles_;
    std::vector<qint64> sizes_; // each sheet's inflated size
};

} // namespace workbook
