/*
 * Reads an Access database through a child reader process that sends framed messages. The
 * constructor starts the child and expects a Catalog frame listing the tables. open returns a
 * TableRows that gives the column names as a header row, then requests its table and pulls Row
 * frames until TableEnd. Only one table streams at a time, and a new request first drains an
 * unfinished table. Failures reset the child and are thrown as db::Error, or as ImportCancelled
 * when the read was cancelled.
 */
#include "database/access_book.h"

#include "database/workbook_import.h"
#include "platform/db/error.h"

namespace {

using access_wire::Message;

class TableRows final : public workbook::SheetRows {
public:
    TableRows(AccessBook& book, int table, const access_wire::Table& description)
        : book_(book), table_(table), description_(description)
    {
    }

    // A negative width keeps every column. With width 3 and 5 columns, cells 0–2 are filled, and
    // non-null values in columns 3–4 count as ignored cells.
    bool next(workbook::Row& row, int width) override
    {
        const int columns = static_cast<int>(description_.columns.size());
        const int kept = width < 0 ? columns : std::min(width, columns);
        if (!headerGiven_) {
            // The column names stand where a sheet's first row would.
            headerGiven_ = true;
            row.number = 0;
            row.cells.assign(static_cast<size_t>(kept), workbook::Cell{});
            for (int c = 0; c < kept; ++c) {
                workbook::Cell& cell = row.cells[static_cast<size_t>(c)];
                cell.kind = workbook::CellKind::Text;
                cell.text = QString::fromStdString(description_.columns[static_cast<size_t>(c)].name);
            }
            row.ignoredCells = 0;
            row.lastIgnoredColumn = -1;
            // A table with no columns gives no header row and ends at once.
            return columns > 0;
        }
        // The table is requested only at the first data row, so reading the header alone starts no
        // stream.
        if (!requested_) {
            requested_ = true;
            book_.requestTable(table_);
        }
        for (;;) {
            if (!book_.nextRow(values_))
                return false;
            ++rows_;
            if (static_cast<int>(values_.size()) != columns)
                throw db::Error(QStringLiteral("The Access database %1 could not be read: its table \"%2\" gave a "
                                               "row of %3 values for %4 columns")
                                    .arg(book_.path(), QString::fromStdString(description_.name))
                                    .arg(values_.size())
                                    .arg(columns));
            // rows_ counts every row read, including empty ones passed over, and row numbers stop
            // at INT_MAX.
            row.number = static_cast<int>(std::min<qint64>(rows_, INT_MAX));
            row.cells.resize(static_cast<size_t>(kept));
            row.ignoredCells = 0;
            row.lastIgnoredColumn = -1;
            bool any = false;
            for (int c = 0; c < kept; ++c)
                any |= ToCell(values_[static_cast<size_t>(c)], row.cells[static_cast<size_t>(c)]);
            for (int c = kept; c < columns; ++c)
                if (values_[static_cast<size_t>(c)].kind != access_wire::ValueKind::Null) {
                    ++row.ignoredCells;
                    row.lastIgnoredColumn = c;
                }
            // Rows without a value are passed over, as a sheet's empty rows are.
            if (any || row.ignoredCells > 0)
                return true;
        }
    }

    qint64 position() const override { return rows_; }

private:
    // Returns whether the cell holds a value. The number is copied for every kind, and text that
    // is empty counts as an empty cell.
    static bool ToCell(const access_wire::Value& value, workbook::Cell& cell)
    {
        using access_wire::ValueKind;
        using workbook::CellKind;
        cell.text.clear();
        cell.number = value.number;
        switch (value.kind) {
        case ValueKind::Null: cell.kind = CellKind::Empty; return false;
        case ValueKind::Number: cell.kind = CellKind::Number; return true;
        case ValueKind::Date: cell.kind = CellKind::Date; return true;
        case ValueKind::Boolean: cell.kind = CellKind::Boolean; return true;
        case ValueKind::Text:
            cell.text = QString::fromUtf8(value.text.data(), static_cast<qsizetype>(value.text.size()));
            cell.kind = cell.text.isEmpty() ? CellKind::Empty : CellKind::Text;
            return cell.kind != CellKind::Empty;
        case ValueKind::Unsupported:
            cell.kind = CellKind::Unsupported;
            cell.text = QString::fromStdString(value.text);
            return true;
        }
        // Reached only for a kind the switch does not list; the cell's kind is then left
        // unchanged.
        return false;
    }

    AccessBook& book_;
    int table_;
    const access_wire::Table& description_;
    bool headerGiven_ = false;
    bool requested_ = false;
    qint64 rows_ = 0;
    std::vector<access_wire::Value> values_;
};

} // namespace

// A db::Error is passed through unchanged, while any other exception is turned into a db::Error or
// ImportCancelled by fail. The table names are gathered only after the catalog has been parsed.
AccessBook::AccessBook(const QString& path, const AccessReaderSettings& settings, std::function<bool()> cancelled)
    : path_(path), cancelled_(std::move(cancelled))
{
    try {
        child_ = std::make_unique<process::LimitedChild>(settings.program, QStringList{path}, settings.limits);
        if (readFrame(payload_) != Message::Catalog)
            throw access_wire::ProtocolError("rows before the list of tables");
        tables_ = access_wire::ParseCatalog(payload_);
    } catch (const db::Error&) {
        throw;
    } catch (const std::exception& failure) {
        fail(failure);
    }
    for (const access_wire::Table& table : tables_)
        names_.append(QString::fromStdString(table.name));
}

AccessBook::~AccessBook() = default;

// Always throws. The child is released first, so any later requestTable reports that the database
// is no longer being read.
void AccessBook::fail(const std::exception& failure)
{
    child_.reset();
    if (const auto* childFailure = dynamic_cast<const process::ChildFailure*>(&failure)) {
        if (childFailure->reason() == process::ChildFailure::Reason::Cancelled)
            throw ImportCancelled();
        throw db::Error(QStringLiteral("The Access database %1 could not be read: the reader of Access files %2. "
                                       "The file may be damaged; open it in Access, use \"Compact and Repair\" "
                                       "and connect it again.")
                            .arg(path_, QString::fromStdString(childFailure->what())));
    }
    throw db::Error(QStringLiteral("The Access database %1 could not be read: its reader sent %2")
                        .arg(path_, QString::fromStdString(failure.what())));
}

// Reads the fixed header, then a payload of the length the header gives. A Failure frame of a
// listed kind releases the child and throws a message by kind.
Message AccessBook::readFrame(std::string& payload)
{
    char header[access_wire::kFrameHeader];
    child_->read(header, sizeof header, cancelled_);
    const access_wire::FrameHeader frame = access_wire::ParseFrameHeader(std::string_view(header, sizeof header));
    payload.resize(frame.length);
    if (frame.length > 0)
        child_->read(payload.data(), frame.length, cancelled_);
    if (frame.type == Message::Failure) {
        const access_wire::Failure failure = access_wire::ParseFailure(payload);
        const QString why = QString::fromStdString(failure.text);
        child_.reset();
        switch (failure.kind) {
        case access_wire::FailureKind::NotAccess:
            throw db::Error(QStringLiteral("%1 is not an Access database (.mdb, .accdb)").arg(path_));
        case access_wire::FailureKind::Password:
            throw db::Error(QStringLiteral("The Access database %1 is protected by a password; remove the password "
                                           "in Access and connect it again")
                                .arg(path_));
        case access_wire::FailureKind::Damaged:
            throw db::Error(QStringLiteral("The Access database %1 is damaged: %2. Open it in Access, use "
                                           "\"Compact and Repair\" and connect it again.")
                                .arg(path_, why));
        }
    }
    return frame.type;
}

// Rows of a table still streaming are read and dropped until TableEnd, then the new request is
// written and streaming starts.
void AccessBook::requestTable(int table)
{
    try {
        if (!child_)
            throw db::Error(QStringLiteral("The Access database %1 is no longer being read").arg(path_));
        // A table left unfinished is read to its end first.
        std::vector<access_wire::Value> skipped;
        while (streaming_ && nextRow(skipped)) {
        }
        child_->write(access_wire::TableRequest(static_cast<std::uint32_t>(table)));
        streaming_ = true;
    } catch (const db::Error&) {
        throw;
    } catch (const std::exception& failure) {
        fail(failure);
    }
}

// Returns false when nothing is streaming, and clears streaming at TableEnd. Any message other
// than Row or TableEnd is a protocol error.
bool AccessBook::nextRow(std::vector<access_wire::Value>& values)
{
    if (!streaming_)
        return false;
    try {
        switch (readFrame(payload_)) {
        case Message::Row:
            access_wire::ParseRow(payload_, values);
            return true;
        case Message::TableEnd:
            streaming_ = false;
            return false;
        default:
            throw access_wire::ProtocolError("a message out of place");
        }
    } catch (const db::Error&) {
        throw;
    } catch (const std::exception& failure) {
        fail(failure);
    }
}

// The returned rows keep references to this book and its table description, so the book must
// outlive them.
std::unique_ptr<workbook::SheetRows> AccessBook::open(int sheet)
{
    if (sheet < 0 || sheet >= static_cast<int>(tables_.size()))
        throw db::Error(QStringLiteral("The Access database %1 has no table %2").arg(path_).arg(sheet));
    return std::make_unique<TableRows>(*this, sheet, tables_[static_cast<size_t>(sheet)]);
}

// The row count comes from the catalog; an index out of range gives 0.
qint64 AccessBook::sheetSize(int sheet) const
{
    return sheet >= 0 && sheet < static_cast<int>(tables_.size()) ? tables_[static_cast<size_t>(sheet)].rows : 0;
}
