#include "platform/workbook/xlsx_book.h"

#include "base/day_count.h"
#include "platform/db/convert.h"
#include "platform/workbook/number_format.h"
#include "platform/workbook/sheet_scanner.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QXmlStreamReader>

#include <zip.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace workbook {

namespace {

// The rows a sheet can have.
constexpr int kMaxRows = 1048576;
const char* const kBadBytes = "bytes that are not UTF-8 text, or characters XML does not allow";

// Why a file that starts as a ZIP archive does not open as one.
QString ArchiveRefusal(const QString& path, int code)
{
    const QString again = QStringLiteral(" Save it again from the spreadsheet program and connect it again.");
    switch (code) {
    case ZIP_ER_NOZIP:
        // Its first part is there, the list of parts at its end is not.
        return QStringLiteral("The workbook %1 is cut short: the end of its ZIP archive, where its parts are listed "
                              "(the central directory), is missing.")
                   .arg(path) +
               again;
    case ZIP_ER_INCONS:
        return QStringLiteral("The workbook %1 is damaged: the list of parts at the end of its ZIP archive (the "
                              "central directory) does not agree with the parts.")
                   .arg(path) +
               again;
    default: {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return QStringLiteral("The workbook %1 cannot be read as a ZIP archive: %2").arg(path, why);
    }
    }
}

// "_x000D_" and the like: characters a workbook escapes in its text.
QString Unescape(QString text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                result.append(QChar(code));
                i += 6;
                continue;
            }
        }
        result.append(text[i]);
    }
    return result;
}

// The zero-based column of a reference such as "AB12"; -1 when it has none.
int ColumnOf(std::string_view reference)
{
    int column = 0;
    size_t i = 0;
    for (; i < reference.size(); ++i) {
        const char c = reference[i];
        if (c >= 'A' && c <= 'Z')
            column = column * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            column = column * 26 + (c - 'a' + 1);
        else
            break;
        if (column > 16384)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

// "B12": its row (from 1) and column (from 0).
bool CellOf(std::string_view reference, int& row, int& column)
{
    column = ColumnOf(reference);
    size_t digits = 0;
    while (digits < reference.size() && ((reference[digits] >= 'A' && reference[digits] <= 'Z') ||
                                         (reference[digits] >= 'a' && reference[digits] <= 'z')))
        ++digits;
    const std::string_view number = reference.substr(digits);
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), row);
    return column >= 0 && !number.empty() && ec == std::errc() && end == number.data() + number.size() && row >= 1 &&
           row <= kMaxRows;
}

// "14:30" or "14:30:05.5": the seconds of a time of day; -1 when it is none.
double IsoSeconds(QStringView text)
{
    while (!text.isEmpty() && text.back() == u'Z')
        text.chop(1);
    if (text.size() < 5 || text[2] != u':')
        return -1;
    bool ok1 = false, ok2 = false, ok3 = true;
    const int hour = text.mid(0, 2).toInt(&ok1);
    const int minute = text.mid(3, 2).toInt(&ok2);
    double second = 0;
    if (text.size() > 5) {
        if (text[5] != u':')
            return -1;
        second = text.mid(6).toDouble(&ok3);
    }
    if (!ok1 || !ok2 || !ok3 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second >= 60)
        return -1;
    return hour * 3600.0 + minute * 60.0 + second;
}

// "2010-11-16", "2010-11-16T14:30:00" or a time alone ("10:10:10", the day
// count's fraction): the cells a workbook stores as ISO dates.
bool IsoDayCount(QStringView text, double& dayCount)
{
    if (!text.isEmpty() && text.front() == u'T')
        text = text.mid(1);
    if (const double seconds = IsoSeconds(text); seconds >= 0) {
        dayCount = seconds / 86400.0;
        return true;
    }
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int year = text.mid(0, 4).toInt(&ok1);
    const int month = text.mid(5, 2).toInt(&ok2);
    const int day = text.mid(8, 2).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || !IsValidDate(year, month, day))
        return false;
    double seconds = 0;
    if (text.size() > 10) {
        if (text[10] != u'T')
            return false;
        seconds = IsoSeconds(text.mid(11));
        if (seconds < 0)
            return false;
    }
    dayCount = EncodeDate(year, month, day) + seconds / 86400.0;
    return true;
}

QString ResolvePart(const QString& folder, const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

QString FolderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

QString RelationsOf(const QString& part)
{
    const QString folder = FolderOf(part);
    const QString name = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") + name + QStringLiteral(".rels");
}

} // namespace

// ------------------------------------------------------------------ one sheet

class XlsxBook::Sheet final : public SheetRows {
public:
    Sheet(const XlsxBook& book, zip_file_t* file, const QString& name, const QString& part)
        : book_(book), file_(file, &zip_fclose), scanner_(file), name_(name), part_(part)
    {
    }

    bool next(Row& row, int width) override
    {
        row.clear();
        if (width >= 0 && static_cast<int>(row.cells.size()) != width)
            row.cells.resize(static_cast<size_t>(width));
        try {
            for (;;) {
                if (!readRow(row, width)) {
                    readTail();
                    if (scanner_.badBytesRead())
                        throw Error(QStringLiteral("after its last row it holds %1").arg(kBadBytes));
                    return false;
                }
                if (!row.isEmpty() || row.ignoredCells > 0)
                    return true;
                row.clear();
            }
        } catch (const ScanError& failure) {
            // Where the reading stood: a cell, a row, or outside the rows.
            QString where;
            if (cellColumn_ >= 0)
                where = QStringLiteral("the cell %1%2: ").arg(ColumnLetters(cellColumn_)).arg(row_);
            else if (row_ > 0)
                where = QStringLiteral("row %1: ").arg(row_);
            throw Error(QStringLiteral("The sheet \"%1\" of the workbook %2 cannot be read: %3%4")
                            .arg(name_, book_.path(), where, failure.message()));
        } catch (const InflateError& failure) {
            throw Error(QStringLiteral("The sheet \"%1\" of the workbook %2 cannot be read: its part %3 in the ZIP "
                                       "archive is damaged (%4). Save it again from the spreadsheet program and "
                                       "connect it again.")
                            .arg(name_, book_.path(), part_, failure.message()));
        } catch (const Error& failure) {
            throw Error(QStringLiteral("The sheet \"%1\" of the workbook %2 cannot be read: %3")
                            .arg(name_, book_.path(), failure.message()));
        }
    }

    qint64 position() const override { return scanner_.consumed(); }
    std::vector<CellRange> mergedRanges() const override { return merged_; }

private:
    // What follows the rows: the merged ranges.
    void readTail()
    {
        if (tailRead_)
            return;
        tailRead_ = true;
        for (;;) {
            switch (scanner_.next()) {
            case SheetScanner::Kind::End:
                return;
            case SheetScanner::Kind::EndTag:
                break;
            case SheetScanner::Kind::StartTag:
                if (scanner_.name() == "mergeCell")
                    merged_.push_back(RangeOf(scanner_.attribute("ref")));
                else if (scanner_.name() != "mergeCells" && scanner_.name() != "worksheet")
                    scanner_.skipElement();
                break;
            }
        }
    }

    CellRange RangeOf(std::string_view ref) const
    {
        CellRange range;
        const size_t colon = ref.find(':');
        const std::string_view first = ref.substr(0, colon);
        const std::string_view last = colon == std::string_view::npos ? first : ref.substr(colon + 1);
        if (!CellOf(first, range.firstRow, range.firstColumn) || !CellOf(last, range.lastRow, range.lastColumn) ||
            range.lastRow < range.firstRow || range.lastColumn < range.firstColumn)
            throw Error(QStringLiteral("the merged range \"%1\" is not a range of cells")
                            .arg(QString::fromUtf8(ref.data(), static_cast<qsizetype>(ref.size())).left(80)));
        return range;
    }

    bool readRow(Row& row, int width)
    {
        for (;;) {
            switch (scanner_.next()) {
            case SheetScanner::Kind::End:
                return false;
            case SheetScanner::Kind::EndTag:
                if (scanner_.name() == "sheetData")
                    return false;
                break;
            case SheetScanner::Kind::StartTag:
                if (scanner_.name() == "row") {
                    if (scanner_.badBytesRead())
                        throw Error(lastRow_ == 0 ? QStringLiteral("before its first row it holds %1").arg(kBadBytes)
                                                  : QStringLiteral("row %1 holds %2").arg(lastRow_).arg(kBadBytes));
                    row.number = lastRow_ = rowNumber(scanner_.attribute("r"));
                    column_ = -1;
                    row_ = row.number;
                    if (!scanner_.selfClosing())
                        readCells(row, width);
                    if (scanner_.badBytesRead())
                        throw Error(QStringLiteral("row %1 holds %2").arg(row.number).arg(kBadBytes));
                    row_ = 0;
                    return true;
                }
                break;
            }
        }
    }

    // A row's number: the one after the last when it has none; it must go
    // down the sheet and stay inside the rows a sheet has.
    int rowNumber(std::string_view r) const
    {
        long long number = lastRow_ + 1LL;
        if (!r.empty()) {
            const auto [end, ec] = std::from_chars(r.data(), r.data() + r.size(), number);
            if (ec == std::errc::result_out_of_range)
                number = kMaxRows + 1LL;
            else if (ec != std::errc() || end != r.data() + r.size())
                throw Error(QStringLiteral("after row %1 comes a row numbered \"%2\", which is not a row number")
                                .arg(lastRow_)
                                .arg(QString::fromUtf8(r.data(), static_cast<qsizetype>(r.size())).left(40)));
        }
        if (number < 1 || number > kMaxRows)
            throw Error(QStringLiteral("after row %1 comes a row numbered %2; a sheet's rows are numbered 1 to "
                                       "1,048,576")
                            .arg(lastRow_)
                            .arg(r.empty() ? QString::number(number)
                                           : QString::fromUtf8(r.data(), static_cast<qsizetype>(r.size())).left(40)));
        if (number <= lastRow_)
            throw Error(QStringLiteral("after row %1 comes row %2; a sheet's rows go down the sheet, each once")
                            .arg(lastRow_)
                            .arg(number));
        return static_cast<int>(number);
    }

    void readCells(Row& row, int width)
    {
        for (;;) {
            switch (scanner_.next()) {
            case SheetScanner::Kind::End:
                throw Error(QStringLiteral("the row %1 is not closed").arg(row.number));
            case SheetScanner::Kind::EndTag:
                if (scanner_.name() == "row")
                    return;
                break;
            case SheetScanner::Kind::StartTag:
                if (scanner_.name() == "c")
                    readCell(row, width);
                else
                    scanner_.skipElement();
                break;
            }
        }
    }

    void readCell(Row& row, int width)
    {
        // The attributes are views into the scanner's buffer: take them first.
        const std::string_view reference = scanner_.attribute("r");
        const int column = reference.empty() ? column_ + 1 : ColumnOf(reference);
        if (column < 0)
            throw Error(QStringLiteral("row %1 has a cell without a column (\"%2\")")
                            .arg(row.number)
                            .arg(QString::fromUtf8(reference.data(), static_cast<qsizetype>(reference.size()))));
        column_ = column;
        const std::string type(scanner_.attribute("t"));
        int styleIndex = 0;
        if (const std::string_view style = scanner_.attribute("s"); !style.empty())
            std::from_chars(style.data(), style.data() + style.size(), styleIndex);
        if (scanner_.selfClosing())
            return;

        cellColumn_ = column;
        std::string value;
        std::string inlineText;
        std::string formula;
        bool hasValue = false;
        bool hasInline = false;
        bool hasFormula = false;
        for (bool open = true; open;) {
            switch (scanner_.next()) {
            case SheetScanner::Kind::End:
                throw Error(QStringLiteral("the cell %1%2 is not closed").arg(ColumnLetters(column)).arg(row.number));
            case SheetScanner::Kind::EndTag:
                open = scanner_.name() != "c";
                break;
            case SheetScanner::Kind::StartTag:
                if (scanner_.name() == "v") {
                    hasValue = true; // <v/> too: a value, empty
                    if (!scanner_.selfClosing())
                        value = scanner_.text();
                } else if (scanner_.name() == "is" && !scanner_.selfClosing()) {
                    inlineText = InlineText();
                    hasInline = true;
                } else if (scanner_.name() == "f") {
                    hasFormula = true;
                    if (!scanner_.selfClosing())
                        formula = scanner_.text();
                } else {
                    scanner_.skipElement(); // extensions
                }
                break;
            }
        }
        cellColumn_ = -1;
        const bool inTable = width < 0 || column < width;
        // A formula's text result may be empty (Excel writes t="str" and an
        // empty value); any other empty result was never computed.
        const bool emptyValue = !hasInline && Trimmed(value).empty();
        const bool emptyText = emptyValue && hasValue && (type == "str" || type == "inlineStr");
        if (hasFormula && inTable && (book_.formulasUncomputed() || (emptyValue && !emptyText)))
            throw Error(QStringLiteral("the cell %1%2 holds %3, but the program that wrote the workbook did not "
                                       "compute its formulas: open the workbook once in a spreadsheet program and "
                                       "save it, so that the values are stored")
                            .arg(ColumnLetters(column))
                            .arg(row.number)
                            .arg(formula.empty() ? QStringLiteral("a formula")
                                                 : QStringLiteral("the formula ") +
                                                       db::QuoteShort(QStringLiteral("=") + Utf8(formula))));
        if ((!hasValue && !hasInline) || (emptyValue && type != "str" && type != "inlineStr") || emptyText)
            return; // an empty cell: <v/>, <v></v>, an empty text result
        if (!inTable) {
            ++row.ignoredCells;
            row.lastIgnoredColumn = std::max(row.lastIgnoredColumn, column);
            return;
        }
        if (column >= static_cast<int>(row.cells.size()))
            row.cells.resize(static_cast<size_t>(column) + 1);
        setCell(row.cells[static_cast<size_t>(column)], type, styleIndex, value, inlineText, hasInline, row.number,
                column);
    }

    static std::string_view Trimmed(std::string_view v)
    {
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
            v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r'))
            v.remove_suffix(1);
        return v;
    }

    // The <t> texts of an <is> element, phonetic runs left out.
    std::string InlineText()
    {
        std::string text;
        for (int depth = 1; depth > 0;) {
            switch (scanner_.next()) {
            case SheetScanner::Kind::End:
                throw Error(QStringLiteral("an inline text is not closed"));
            case SheetScanner::Kind::EndTag:
                --depth;
                break;
            case SheetScanner::Kind::StartTag: {
                // Decided before reading on: the name is a view the reading moves.
                const bool phonetic = scanner_.name() == "rPh";
                const bool opens = !scanner_.selfClosing();
                const bool isText = scanner_.name() == "t";
                if (phonetic) {
                    scanner_.skipElement();
                    break;
                }
                if (opens)
                    ++depth; // its end tag comes and closes it
                if (isText && opens)
                    text += scanner_.text();
                break;
            }
            }
        }
        return text;
    }

    static QString Utf8(const std::string& text)
    {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }

    void setCell(Cell& cell, const std::string& type, int styleIndex, const std::string& value,
                 const std::string& inlineText, bool hasInline, int rowNumber, int column) const
    {
        const auto badValue = [&] {
            throw Error(QStringLiteral("the cell %1%2 holds \"%3\", which its type \"%4\" cannot be")
                            .arg(ColumnLetters(column))
                            .arg(rowNumber)
                            .arg(Utf8(value).left(80), QString::fromStdString(type)));
        };
        const auto trimmed = [&] { return Trimmed(value); };
        if (type == "s") {
            const std::string_view v = trimmed();
            qlonglong index = -1;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), index);
            if (ec != std::errc() || end != v.data() + v.size() || !book_.sharedString(index, cell.text))
                badValue();
            cell.kind = CellKind::Text;
        } else if (type == "inlineStr" || hasInline) {
            cell.kind = CellKind::Text;
            cell.text = Unescape(Utf8(hasInline ? inlineText : value));
        } else if (type == "str") {
            cell.kind = CellKind::Text;
            cell.text = Unescape(Utf8(value));
        } else if (type == "b") {
            const std::string_view v = trimmed();
            cell.kind = CellKind::Boolean;
            cell.number = v == "1" || v == "true" || v == "TRUE";
        } else if (type == "e") {
            cell.kind = CellKind::Error;
            cell.text = Utf8(value);
        } else if (type == "d") {
            if (!IsoDayCount(Utf8(std::string(trimmed())), cell.number))
                badValue();
            cell.kind = CellKind::Date;
        } else {
            std::string_view v = trimmed();
            if (!v.empty() && v.front() == '+')
                v.remove_prefix(1);
            double number = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), number);
            if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(number))
                badValue();
            SetNumberCell(cell, number, book_.style(styleIndex), book_.date1904());
        }
    }

    const XlsxBook& book_;
    // Declared before the scanner: closed only after its inflating thread has stopped.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file_;
    SheetScanner scanner_;
    QString name_;
    QString part_;
    int lastRow_ = 0;
    int column_ = -1;
    int row_ = 0;         // the row being read, 0 outside the rows
    int cellColumn_ = -1; // the cell being read, -1 outside a cell
    bool tailRead_ = false;
    std::vector<CellRange> merged_;
};

// ------------------------------------------------------------------ the book

XlsxBook::XlsxBook(const QString& path, const Progress& progress) : path_(path), progress_(progress)
{
    int code = 0;
    archive_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive_)
        throw Error(ArchiveRefusal(path, code));
    try {
        QString workbookPart = QStringLiteral("xl/workbook.xml");
        QStringList ids, targets, types;
        readRelations(QString(), ids, targets, types);
        for (qsizetype i = 0; i < types.size(); ++i)
            if (types[i].endsWith(QLatin1String("/officeDocument")))
                workbookPart = ResolvePart(QString(), targets[i]);
        if (zip_name_locate(archive_, workbookPart.toUtf8().constData(), 0) < 0)
            throw Error(QStringLiteral("%1 is not a workbook (.xlsx or .xls): it has no workbook part").arg(path));
        readWorkbook(workbookPart);
    } catch (...) {
        zip_discard(archive_);
        throw;
    }
}

XlsxBook::~XlsxBook()
{
    if (archive_)
        zip_discard(archive_);
}

qint64 XlsxBook::sheetSize(int sheet) const
{
    return sheet >= 0 && sheet < static_cast<int>(sizes_.size()) ? sizes_[static_cast<size_t>(sheet)] : 0;
}

std::unique_ptr<SheetRows> XlsxBook::open(int sheet)
{
    if (sheet < 0 || sheet >= parts_.size())
        throw Error(QStringLiteral("No sheet number %1").arg(sheet));
    const zip_int64_t entry = zip_name_locate(archive_, parts_[sheet].toUtf8().constData(), 0);
    if (entry < 0)
        throw Error(QStringLiteral("The sheet \"%1\" is missing from the workbook %2").arg(names_[sheet], path_));
    zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(entry), 0);
    if (!file)
        throw Error(QStringLiteral("The sheet \"%1\" of the workbook %2 cannot be read: %3")
                        .arg(names_[sheet], path_, QString::fromUtf8(zip_strerror(archive_))));
    return std::make_unique<Sheet>(*this, file, names_[sheet], parts_[sheet]);
}

// A part read as XML, every element at most kMaxDepth deep, and refused
// naming the workbook and the part when it is damaged or over its limits.
class XlsxBook::PartReader {
public:
    PartReader(const XlsxBook& book, const QString& part, qint64 limit)
        : book_(book), part_(part), device_(book.archive_, part, limit), xml_(&device_)
    {
    }
    bool exists() const { return device_.exists(); }
    QXmlStreamReader& xml() { return xml_; }
    qint64 read() const { return device_.read(); }
    qint64 size() const { return device_.size(); }

    // The next token, its depth followed.
    QXmlStreamReader::TokenType next()
    {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth_ > kMaxDepth)
            fail(QStringLiteral("its elements are nested more than %1 deep").arg(kMaxDepth));
        if (token == QXmlStreamReader::EndElement)
            --depth_;
        if (token == QXmlStreamReader::StartDocument) {
            const QString encoding = xml_.documentEncoding().toString().toUpper();
            if (!encoding.isEmpty() && encoding != u"UTF-8" && encoding != u"UTF8" && !encoding.startsWith(u"UTF-16"))
                fail(QStringLiteral("it is written in the encoding \"%1\"; only UTF-8 and UTF-16 are read")
                         .arg(xml_.documentEncoding().toString().left(40)));
        }
        return token;
    }
    int depth() const { return depth_; }
    // After readElementText(), which reads the element's end itself.
    void elementRead() { --depth_; }
    bool atEnd() const { return xml_.atEnd(); }
    // At the end: a fault of the device or the XML, if any, refused.
    void finish()
    {
        if (xml_.hasError() || !device_.fault().isEmpty())
            fail(device_.fault().isEmpty() ? xml_.errorString() : device_.fault());
    }
    [[noreturn]] void fail(const QString& why) const
    {
        throw Error(QStringLiteral("The workbook %1 cannot be read: its part %2 is damaged or not one a spreadsheet "
                                   "program writes (%3)")
                        .arg(book_.path_, part_, why));
    }

private:
    // The inflated bytes of an entry, refused past the part's limit, and past
    // kMaxItemBytes without a tag's start or end (one text, tag or comment).
    class Device final : public QIODevice {
    public:
        Device(zip_t* archive, const QString& part, qint64 limit) : limit_(limit)
        {
            const zip_int64_t entry = zip_name_locate(archive, part.toUtf8().constData(), 0);
            if (entry < 0)
                return;
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(archive, static_cast<zip_uint64_t>(entry), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
                size_ = static_cast<qint64>(stat.size);
            file_ = zip_fopen_index(archive, static_cast<zip_uint64_t>(entry), 0);
            if (!file_)
                fault_ = QString::fromUtf8(zip_strerror(archive));
            QIODevice::open(QIODevice::ReadOnly);
        }
        ~Device() override
        {
            if (file_)
                zip_fclose(file_);
        }
        bool isSequential() const override { return true; }
        bool exists() const { return file_ || !fault_.isEmpty(); }
        qint64 read() const { return read_; }
        qint64 size() const { return size_; }
        const QString& fault() const { return fault_; }

    protected:
        qint64 readData(char* data, qint64 maxSize) override
        {
            if (!file_ || !fault_.isEmpty())
                return -1;
            const zip_int64_t got = zip_fread(file_, data, static_cast<zip_uint64_t>(maxSize));
            if (got < 0) {
                fault_ = QString::fromUtf8(zip_file_strerror(file_));
                return -1;
            }
            read_ += got;
            if (read_ > limit_) {
                fault_ = QStringLiteral("it is larger than the %1 MB such a part may take").arg(limit_ >> 20);
                return -1;
            }
            for (zip_int64_t i = 0; i < got; ++i) {
                if (data[i] == '<' || data[i] == '>')
                    run_ = 0;
                else if (++run_ > static_cast<qint64>(SheetScanner::kMaxItemBytes)) {
                    fault_ = QStringLiteral("a text, tag or comment in it is longer than the %1 bytes it may take")
                                 .arg(SheetScanner::kMaxItemBytes);
                    return -1;
                }
            }
            return got;
        }
        qint64 writeData(const char*, qint64) override { return -1; }

    private:
        zip_file_t* file_ = nullptr;
        qint64 limit_;
        qint64 read_ = 0;
        qint64 size_ = 0;
        qint64 run_ = 0;
        QString fault_;
    };

    static constexpr int kMaxDepth = 64;
    const XlsxBook& book_;
    QString part_;
    Device device_;
    QXmlStreamReader xml_;
    int depth_ = 0;
};

void XlsxBook::readRelations(const QString& part, QStringList& ids, QStringList& targets, QStringList& types) const
{
    PartReader reader(*this, part.isEmpty() ? QStringLiteral("_rels/.rels") : RelationsOf(part), kMaxSmallPart);
    if (!reader.exists())
        return;
    QXmlStreamReader& xml = reader.xml();
    while (!reader.atEnd()) {
        if (reader.next() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
            ids.append(xml.attributes().value(QLatin1String("Id")).toString());
            targets.append(xml.attributes().value(QLatin1String("Target")).toString());
            types.append(xml.attributes().value(QLatin1String("Type")).toString());
        }
    }
    reader.finish();
}

void XlsxBook::readWorkbook(const QString& part)
{
    QStringList ids, targets, types;
    readRelations(part, ids, targets, types);
    const QString folder = FolderOf(part);
    QString stringsPart = ResolvePart(folder, QStringLiteral("sharedStrings.xml"));
    QString stylesPart = ResolvePart(folder, QStringLiteral("styles.xml"));
    for (qsizetype i = 0; i < types.size(); ++i) {
        if (types[i].endsWith(QLatin1String("/sharedStrings")))
            stringsPart = ResolvePart(folder, targets[i]);
        else if (types[i].endsWith(QLatin1String("/styles")))
            stylesPart = ResolvePart(folder, targets[i]);
    }

    PartReader reader(*this, part, kMaxSmallPart);
    QXmlStreamReader& xml = reader.xml();
    while (!reader.atEnd()) {
        if (reader.next() != QXmlStreamReader::StartElement)
            continue;
        // Only the workbook's own properties: Excel for Mac writes a second
        // workbookPr of another namespace inside extLst, without the 1904 flag.
        if (xml.name() == u"workbookPr" && reader.depth() == 2) {
            const QStringView flag = xml.attributes().value(QLatin1String("date1904"));
            date1904_ = flag == u"1" || flag.compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (xml.name() == u"calcPr" && reader.depth() == 2) {
            // Set by programs that write formulas without computing them.
            const QStringView flag = xml.attributes().value(QLatin1String("fullCalcOnLoad"));
            formulasUncomputed_ = flag == u"1" || flag.compare(u"true", Qt::CaseInsensitive) == 0;
        } else if (xml.name() == u"sheet") {
            const QXmlStreamAttributes attributes = xml.attributes();
            QString id;
            for (const QXmlStreamAttribute& attribute : attributes)
                if (attribute.name() == u"id")
                    id = attribute.value().toString();
            const QString name = attributes.value(QLatin1String("name")).toString();
            const qsizetype at = ids.indexOf(id);
            if (at < 0)
                reader.fail(QStringLiteral("the sheet \"%1\" has no part").arg(name));
            if (!types[at].endsWith(QLatin1String("/worksheet")))
                continue; // a chart or dialog sheet has no rows
            names_.append(name);
            parts_.append(ResolvePart(folder, targets[at]));
        }
    }
    reader.finish();
    readSharedStrings(stringsPart);
    readStyles(stylesPart);
    // Taken now: while a sheet is read, its entry is inflated on another
    // thread, and the archive is then asked nothing else.
    for (const QString& sheetPart : parts_) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        const bool known = zip_stat(archive_, sheetPart.toUtf8().constData(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
        sizes_.push_back(known ? static_cast<qint64>(stat.size) : 0);
    }
}

// The text of an <si> element: its <t> parts, phonetic runs left out.
QString XlsxBook::RichText(PartReader& reader)
{
    QXmlStreamReader& xml = reader.xml();
    QString text;
    const int depth = reader.depth(); // the <si> element's
    bool phonetic = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.next();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh") {
                phonetic = true;
            } else if (xml.name() == u"t") {
                const QString part = xml.readElementText();
                reader.elementRead();
                if (!phonetic)
                    text += part;
                if (text.size() > SheetScanner::kMaxCellCharacters)
                    return text; // refused by the caller
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (reader.depth() < depth)
                break;
            if (xml.name() == u"rPh")
                phonetic = false;
        }
    }
    return Unescape(text);
}

void XlsxBook::readSharedStrings(const QString& part)
{
    PartReader reader(*this, part, std::numeric_limits<qint64>::max());
    if (!reader.exists())
        return;
    QXmlStreamReader& xml = reader.xml();
    while (!reader.atEnd()) {
        if (reader.next() == QXmlStreamReader::StartElement && xml.name() == u"si") {
            const QString text = RichText(reader);
            if (text.size() > SheetScanner::kMaxCellCharacters)
                reader.fail(QStringLiteral("its text number %1 is longer than the %2 characters a cell can hold")
                                .arg(strings_.size() + 1)
                                .arg(SheetScanner::kMaxCellCharacters));
            strings_.add(text);
            if (strings_.memory() > kMaxSharedStrings)
                reader.fail(QStringLiteral("its texts take more than the %1 MB the reading may hold")
                                .arg(kMaxSharedStrings >> 20));
            if (progress_ && strings_.size() % 65536 == 0)
                progress_(reader.read(), reader.size());
        }
    }
    reader.finish();
}

void XlsxBook::readStyles(const QString& part)
{
    PartReader reader(*this, part, kMaxStylesPart);
    if (!reader.exists())
        return;
    QXmlStreamReader& xml = reader.xml();
    NumberFormats formats;
    bool inCellFormats = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.next();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellFormats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"numFmt") {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            formats.declare(id, xml.attributes().value(QLatin1String("formatCode")));
        } else if (xml.name() == u"cellXfs") {
            inCellFormats = true;
        } else if (xml.name() == u"xf" && inCellFormats) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            styles_.push_back(formats.kind(id));
        }
    }
    reader.finish();
}

} // namespace workbook
