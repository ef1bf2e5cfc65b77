#include "platform/workbook/xls_book.h"

#include "platform/workbook/biff_records.h"
#include "platform/workbook/compound_file.h"

#include <algorithm>
#include <cmath>

namespace workbook {

namespace {

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kBiff5 = 0x0500;
constexpr std::uint16_t kGlobals = 0x0005;
constexpr std::uint16_t kChartSheet = 0x0020;
constexpr int kVisualBasicModule = 6;
// The build and year of Excel 97 in a workbook's first record. LibreOffice
// (and other writers that compute no formulas) stamp their workbooks so, and
// store the result of a formula that gives a text as the number 0, without
// the text.
constexpr std::uint16_t kExcel97Build = 0x0DBB;
constexpr std::uint16_t kExcel97Year = 0x07CC;

// Fixed bounds, so that no workbook can take the reader past them. The
// shared texts of a real workbook are a few megabytes.
constexpr size_t kMaxSharedTexts = size_t(1) << 24;          // texts
constexpr size_t kMaxSharedCharacters = size_t(1) << 26;     // characters in all (128 MB)
constexpr size_t kMaxSheets = 32767;
constexpr size_t kMaxMergedRanges = size_t(1) << 20;         // in one sheet
constexpr size_t kMaxStyles = 65536;                          // a cell's style index has 16 bits

// Passes a record's check that it is long enough for what is read from it.
void Need(const BiffRecords& records, size_t bytes, const char* what)
{
    if (records.size() < bytes)
        throw ReadFailure(QStringLiteral("a %1 record is cut short").arg(QLatin1String(what)));
}

} // namespace

// ------------------------------------------------------------------ one sheet

class XlsBook::Sheet final : public SheetRows {
public:
    Sheet(XlsBook& book, std::unique_ptr<CompoundStream> stream, const SheetEntry& entry)
        : book_(book), stream_(std::move(stream)), records_(*stream_), entry_(entry)
    {
        records_.seek(entry.offset);
        if (!records_.next() || records_.type() != biff::kBof || records_.size() < 4)
            throw ReadFailure(QStringLiteral("it does not start where the workbook says"));
        // A chart sheet's records are its chart's (the charted values among them): no rows.
        ended_ = records_.u16(2) == kChartSheet;
    }

    bool next(Row& row, int width) override
    {
        row.clear();
        if (width >= 0 && static_cast<int>(row.cells.size()) != width)
            row.cells.resize(static_cast<size_t>(width));
        if (ended_)
            return false;
        try {
            return readRow(row, width);
        } catch (const ReadFailure& failure) {
            throw Error(QStringLiteral("The sheet \"%1\" of the workbook %2 cannot be read: %3%4")
                            .arg(entry_.name, book_.path(),
                                 recordRow_ > 0 ? QStringLiteral("row %1: ").arg(recordRow_) : QString(),
                                 failure.message()));
        }
    }

    qint64 position() const override { return records_.offset() - entry_.offset; }

    std::vector<CellRange> mergedRanges() const override { return merged_; }
    int recordRow() const { return recordRow_; }

    // The merged ranges, from a pass over the sheet's records of its own.
    void findMergedRanges()
    {
        if (ended_)
            return;
        const std::unique_ptr<CompoundStream> stream = book_.file_->openStream(book_.streamName_);
        BiffRecords records(*stream);
        records.seek(entry_.offset);
        records.next(); // the sheet's start, checked already
        int nested = 0;
        while (records.next()) {
            const std::uint16_t type = records.type();
            if (type == biff::kBof)
                ++nested;
            else if (type == biff::kEof && nested-- == 0) {
                recordRow_ = 0; // the rows are read from the top again
                return;
            }
            else if (IsCell(type) && records.size() >= 2)
                recordRow_ = records.u16(0) + 1;
            else if (type == biff::kMergeCells && nested == 0)
                addMergedRanges(records);
        }
        throw ReadFailure(QStringLiteral("the file is cut short before the sheet's end"));
    }

private:
    void addMergedRanges(const BiffRecords& records)
    {
        Need(records, 2, "merged cells");
        const size_t count = std::min<size_t>(records.u16(0), (records.size() - 2) / 8);
        for (size_t i = 0; i < count; ++i) {
            if (merged_.size() >= kMaxMergedRanges)
                throw ReadFailure(QStringLiteral("it has more than %1 merged ranges").arg(kMaxMergedRanges));
            const size_t at = 2 + 8 * i;
            CellRange range;
            range.firstRow = records.u16(at) + 1;
            range.lastRow = records.u16(at + 2) + 1;
            range.firstColumn = records.u16(at + 4);
            range.lastColumn = records.u16(at + 6);
            merged_.push_back(range);
        }
    }

    static bool IsCell(std::uint16_t type)
    {
        switch (type) {
        case biff::kNumber:
        case biff::kRk:
        case biff::kMulRk:
        case biff::kLabel:
        case biff::kRichString:
        case biff::kLabelSst:
        case biff::kBoolErr:
        case biff::kFormula:
            return true;
        default:
            return false;
        }
    }

    // Charts drawn on the sheet are sheets of their own inside it, with
    // number and text records of their own (the charted values): passed over.
    bool skipNested()
    {
        if (records_.type() == biff::kBof) {
            ++nested_;
            return true;
        }
        if (nested_ > 0) {
            if (records_.type() == biff::kEof)
                --nested_;
            return true;
        }
        return false;
    }

    bool readRow(Row& row, int width)
    {
        row.number = 0;
        while (records_.next()) {
            if (skipNested())
                continue;
            const std::uint16_t type = records_.type();
            if (type == biff::kString) {
                if (pendingColumn_ >= 0)
                    setFormulaText(row);
                continue;
            }
            if (type == biff::kEof) {
                noStoredText(row);
                ended_ = true;
                return !row.isEmpty() || row.ignoredCells > 0;
            }
            if (!IsCell(type))
                continue;
            noStoredText(row);
            Need(records_, 6, "cell");
            const int number = records_.u16(0) + 1;
            recordRow_ = number;
            if (number != row.number) {
                if (number < lastRow_)
                    throw ReadFailure(QStringLiteral("its cells come after those of row %1; open the workbook in a "
                                                     "spreadsheet program and save it again")
                                          .arg(lastRow_));
                if (row.number != 0 && (!row.isEmpty() || row.ignoredCells > 0)) {
                    records_.pushBack();
                    return true;
                }
                row.clear();
                row.number = lastRow_ = number;
            }
            readCell(row, width);
        }
        throw ReadFailure(QStringLiteral("the file is cut short before the sheet's end"));
    }

    Cell* place(Row& row, int width, int column) const
    {
        if (width >= 0 && column >= width) {
            ++row.ignoredCells;
            row.lastIgnoredColumn = std::max(row.lastIgnoredColumn, column);
            return nullptr;
        }
        if (column >= static_cast<int>(row.cells.size()))
            row.cells.resize(static_cast<size_t>(column) + 1);
        return &row.cells[static_cast<size_t>(column)];
    }

    void setNumber(Row& row, int width, int column, int style, double value) const
    {
        if (!std::isfinite(value))
            throw ReadFailure(QStringLiteral("the cell %1%2 holds a number that is not finite")
                                  .arg(ColumnLetters(column))
                                  .arg(row.number));
        if (Cell* cell = place(row, width, column))
            SetNumberCell(*cell, value, book_.styleKind(style), book_.date1904());
    }

    void setText(Row& row, int width, int column, QString text) const
    {
        if (Cell* cell = place(row, width, column)) {
            cell->kind = CellKind::Text;
            cell->text = std::move(text);
        }
    }

    void readCell(Row& row, int width)
    {
        const int column = records_.u16(2);
        const int style = records_.u16(4);
        switch (records_.type()) {
        case biff::kNumber:
            Need(records_, 14, "number");
            setNumber(row, width, column, style, records_.f64(6));
            break;
        case biff::kRk:
            Need(records_, 10, "number");
            setNumber(row, width, column, style, biff::RkNumber(records_.u32(6)));
            break;
        case biff::kMulRk: {
            const size_t count = records_.size() >= 6 ? (records_.size() - 6) / 6 : 0;
            for (size_t i = 0; i < count; ++i)
                setNumber(row, width, column + static_cast<int>(i), records_.u16(4 + 6 * i),
                          biff::RkNumber(records_.u32(6 + 6 * i)));
            break;
        }
        case biff::kLabel:
        case biff::kRichString: {
            RecordCursor cursor(records_, 6);
            QString text = ReadText(cursor, book_.biff8_, 2, *book_.codePage_);
            setText(row, width, column, std::move(text));
            break;
        }
        case biff::kLabelSst: {
            Need(records_, 10, "text");
            QString text;
            if (!book_.sharedText(records_.u32(6), text))
                throw ReadFailure(QStringLiteral("the cell %1%2 refers to shared text number %3, which the "
                                                 "workbook does not have")
                                      .arg(ColumnLetters(column))
                                      .arg(row.number)
                                      .arg(records_.u32(6)));
            setText(row, width, column, std::move(text));
            break;
        }
        case biff::kBoolErr: {
            Need(records_, 8, "boolean");
            if (Cell* cell = place(row, width, column))
                setBoolOrError(*cell, records_.data()[6], records_.data()[7] != 0);
            break;
        }
        case biff::kFormula: {
            Need(records_, 14, "formula");
            if (records_.u16(12) != 0xFFFF) {
                const double value = records_.f64(6);
                setNumber(row, width, column, style, value);
                if (value == 0 && book_.textResultsAsZero_ && (width < 0 || column < width))
                    row.cells[static_cast<size_t>(column)].doubtfulResult = true;
                break;
            }
            switch (records_.data()[6]) {
            case 0: // a text, in the STRING record that follows
                if (place(row, width, column))
                    pendingColumn_ = column;
                break;
            case 1:
            case 2:
                if (Cell* cell = place(row, width, column))
                    setBoolOrError(*cell, records_.data()[8], records_.data()[6] == 2);
                break;
            default: // an empty text: an empty cell
                break;
            }
            break;
        }
        default:
            break;
        }
    }

    static void setBoolOrError(Cell& cell, std::uint8_t value, bool isError)
    {
        if (isError) {
            cell.kind = CellKind::Error;
            cell.text = biff::ErrorText(value);
        } else {
            cell.kind = CellKind::Boolean;
            cell.number = value != 0;
        }
    }

    // A formula said its result is a text, and no text followed it.
    void noStoredText(Row& row)
    {
        if (pendingColumn_ >= 0)
            row.cells[static_cast<size_t>(pendingColumn_)].doubtfulResult = true;
        pendingColumn_ = -1;
    }

    void setFormulaText(Row& row)
    {
        RecordCursor cursor(records_, 0);
        QString text = ReadText(cursor, book_.biff8_, 2, *book_.codePage_);
        Cell& cell = row.cells[static_cast<size_t>(pendingColumn_)];
        pendingColumn_ = -1;
        if (!text.isEmpty()) {
            cell.kind = CellKind::Text;
            cell.text = std::move(text);
        }
    }

    XlsBook& book_;
    std::unique_ptr<CompoundStream> stream_;
    BiffRecords records_;
    SheetEntry entry_;
    std::vector<CellRange> merged_;
    int nested_ = 0;
    int lastRow_ = 0;
    int recordRow_ = 0;
    int pendingColumn_ = -1; // a formula's cell waiting for its text
    bool ended_ = false;
};

// ------------------------------------------------------------------ the book

XlsBook::XlsBook(const QString& path, const Progress& progress)
    : path_(path), codePage_(std::make_unique<CodePage>()), progress_(progress)
{
    try {
        file_ = std::make_unique<CompoundFile>(path);
        streamName_ = QStringLiteral("Workbook");
        std::unique_ptr<CompoundStream> stream = file_->openStream(streamName_);
        if (!stream) {
            streamName_ = QStringLiteral("Book"); // Excel 5 and 95
            stream = file_->openStream(streamName_);
        }
        if (!stream)
            throw Error(QStringLiteral("%1 is not a workbook (.xlsx or .xls): the file holds no workbook").arg(path));
        BiffRecords records(*stream);
        readGlobals(records);
    } catch (const ReadFailure& failure) {
        throw Error(QStringLiteral("The workbook %1 cannot be read: %2").arg(path, failure.message()));
    }
}

XlsBook::~XlsBook() = default;

void XlsBook::readGlobals(BiffRecords& records)
{
    if (!records.next() || records.type() != biff::kBof || records.size() < 4 || records.u16(2) != kGlobals)
        throw Error(QStringLiteral("%1 is not a workbook that can be read: it is older than Excel 5; open it in a "
                                   "spreadsheet program and save it as .xlsx")
                        .arg(path_));
    const std::uint16_t version = records.u16(0);
    if (version != kBiff8 && version != kBiff5)
        throw Error(QStringLiteral("%1 is not a workbook that can be read: its version (%2) is not that of Excel "
                                   "5 to 2003; open it in a spreadsheet program and save it as .xlsx")
                        .arg(path_)
                        .arg(version, 4, 16, QLatin1Char('0')));
    biff8_ = version == kBiff8;
    textResultsAsZero_ = records.size() >= 8 && records.u16(4) == kExcel97Build && records.u16(6) == kExcel97Year;
    NumberFormats formats;
    std::vector<std::uint16_t> styleFormats;
    std::vector<std::pair<qint64, QString>> places; // every sheet's place, VB modules too
    for (;;) {
        if (!records.next())
            throw ReadFailure(QStringLiteral("the file is cut short before its list of sheets ends"));
        switch (records.type()) {
        case biff::kFilePass:
            throw Error(QStringLiteral("%1 is protected by a password; save it without one and connect it again")
                            .arg(path_));
        case biff::kCodePage:
            Need(records, 2, "code page");
            codePage_->set(records.u16(0));
            break;
        case biff::kDateMode:
            Need(records, 2, "date system");
            date1904_ = records.u16(0) == 1;
            break;
        case biff::kFormat: {
            Need(records, 3, "number format");
            RecordCursor cursor(records, 2);
            formats.declare(records.u16(0), ReadText(cursor, biff8_, biff8_ ? 2 : 1, *codePage_));
            break;
        }
        case biff::kXf:
            Need(records, 4, "cell style");
            if (styleFormats.size() < kMaxStyles)
                styleFormats.push_back(records.u16(2));
            break;
        case biff::kBoundSheet: {
            Need(records, 7, "sheet");
            if (places.size() >= kMaxSheets)
                throw ReadFailure(QStringLiteral("it lists more than %1 sheets").arg(kMaxSheets));
            const qint64 offset = records.u32(0);
            const int kind = records.data()[5];
            RecordCursor cursor(records, 6);
            const QString name = ReadText(cursor, biff8_, 1, *codePage_);
            places.emplace_back(offset, name);
            globalsEnd_ = globalsEnd_ == 0 ? offset : std::min(globalsEnd_, offset);
            if (kind != kVisualBasicModule)
                sheets_.push_back({name, offset, 0});
            break;
        }
        case biff::kSst:
            readSharedTexts(records);
            break;
        case biff::kEof: {
            for (std::uint16_t id : styleFormats)
                styles_.push_back(formats.kind(id));
            // A sheet reaches to the next sheet's start, or to the stream's end.
            std::vector<qint64> starts;
            for (const auto& place : places)
                starts.push_back(place.first);
            starts.push_back(records.streamSize());
            std::sort(starts.begin(), starts.end());
            for (SheetEntry& sheet : sheets_) {
                if (sheet.offset >= records.streamSize())
                    throw ReadFailure(QStringLiteral("the sheet \"%1\" lies beyond the end of the workbook").arg(sheet.name));
                sheet.size = *std::upper_bound(starts.begin(), starts.end(), sheet.offset) - sheet.offset;
            }
            return;
        }
        default:
            break;
        }
    }
}

void XlsBook::readSharedTexts(BiffRecords& records)
{
    if (!biff8_)
        return; // Excel 5 kept its texts in the cells
    Need(records, 8, "shared texts");
    const std::uint32_t declared = records.u32(4);
    RecordCursor cursor(records, 8);
    textStarts_.reserve(std::min<size_t>(declared, records.size()) + 1);
    for (std::uint32_t i = 0; i < declared && cursor.more(); ++i) {
        if (i % 65536 == 0)
            reportProgress(records);
        if (textStarts_.size() >= kMaxSharedTexts)
            throw ReadFailure(QStringLiteral("it has more than %1 shared texts").arg(kMaxSharedTexts));
        textStarts_.push_back(static_cast<std::uint32_t>(texts_.size()));
        try {
            if (biff8_)
                cursor.unicodeText(2, texts_);
        } catch (const ReadFailure& failure) {
            throw ReadFailure(QStringLiteral("shared text number %1: %2").arg(i).arg(failure.message()));
        }
        if (texts_.size() > kMaxSharedCharacters)
            throw ReadFailure(QStringLiteral("its shared texts hold more than %1 characters").arg(kMaxSharedCharacters));
    }
    textStarts_.push_back(static_cast<std::uint32_t>(texts_.size()));
}

void XlsBook::reportProgress(const BiffRecords& records) const
{
    if (progress_) {
        const qint64 total = globalsEnd_ > 0 ? globalsEnd_ : records.streamSize();
        progress_(std::min(records.offset(), total), total);
    }
}

bool XlsBook::sharedText(std::uint32_t index, QString& text) const
{
    if (size_t(index) + 1 >= textStarts_.size())
        return false;
    const std::uint32_t start = textStarts_[index];
    text = QString::fromUtf16(texts_.data() + start, static_cast<qsizetype>(textStarts_[index + 1] - start));
    return true;
}

QStringList XlsBook::sheetNames() const
{
    QStringList names;
    for (const SheetEntry& sheet : sheets_)
        names.append(sheet.name);
    return names;
}

qint64 XlsBook::sheetSize(int sheet) const
{
    return sheet >= 0 && sheet < static_cast<int>(sheets_.size()) ? sheets_[static_cast<size_t>(sheet)].size : 0;
}

std::unique_ptr<SheetRows> XlsBook::open(int sheet)
{
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size()))
        throw Error(QStringLiteral("No sheet number %1").arg(sheet));
    const SheetEntry& entry = sheets_[static_cast<size_t>(sheet)];
    std::unique_ptr<Sheet> rows;
    try {
        rows = std::make_unique<Sheet>(*this, file_->openStream(streamName_), entry);
        rows->findMergedRanges();
    } catch (const ReadFailure& failure) {
        throw Error(QStringLiteral("The sheet \"%1\" of the workbook %2 cannot be read: %3%4")
                        .arg(entry.name, path_, rows && rows->recordRow() > 0
                                                    ? QStringLiteral("row %1: ").arg(rows->recordRow())
                                                    : QString(),
                             failure.message()));
    }
    return rows;
}

} // namespace workbook
