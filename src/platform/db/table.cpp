/*
 * Holds only the rowids of a table, in rowid order and narrowed by a bound filter while filtered,
 * and reads one row at a time through a prepared SELECT by rowid. The row read is cached in
 * current_ until the position moves. open() resolves the database's name for the table and its
 * fields, loads the rowids and goes to the first row. edit() and insert() start a buffer that
 * setValue fills with converted values. post() writes that buffer: an insert through a reused
 * SQLite statement, or an update of just the assigned columns after checking, under an immediate
 * transaction, that the row still holds the values it was read with. Moving while editing posts
 * first.
 */
#include "platform/db/table.h"

#include "base/day_count.h"
#include "base/number_format.h"
#include "platform/db/convert.h"
#include "platform/db/error.h"
#include "platform/db/sql_names.h"

#include <QRegularExpression>
#include <QSqlError>

#include <cmath>

#include <sqlite3.h>

namespace db {

namespace {

// The driver's own text is preferred; the generic text is used when the driver gave none.
QString ErrorText(const QSqlQuery& query)
{
    QString text = query.lastError().databaseText();
    if (text.isEmpty())
        text = query.lastError().text();
    return text.trimmed();
}

QString DateText(double dayCount)
{
    const CalendarDate date = DecodeDate(dayCount);
    QString text = QStringLiteral("%1/%2/%3")
                       .arg(date.year, 4, 10, QLatin1Char('0'))
                       .arg(date.month, 2, 10, QLatin1Char('0'))
                       .arg(date.day, 2, 10, QLatin1Char('0'));
    // The fraction of the day is rounded to whole seconds: 0.5 gives 43200, shown as " 12:00:00".
    // A fraction of zero shows the date alone.
    const long long seconds = std::llround((dayCount - std::floor(dayCount)) * 86400.0);
    if (seconds > 0 && seconds < 86400)
        text += QStringLiteral(" %1:%2:%3")
                    .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                    .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace

Table::Table(Connection& connection, const QString& tableName, std::vector<FieldDef> declaredFields)
    : tableName_(tableName), declaredFields_(std::move(declaredFields))
{
    setConnection(&connection);
}

Table::~Table() { close(); }

std::unique_ptr<Table> Table::sibling() const
{
    // The sibling shares this connection by reference, so there must be one.
    if (!connection())
        throw Error(QStringLiteral("%1: the table has no connection").arg(tableName_));
    return std::make_unique<Table>(*connection(), tableName_, declaredFields_);
}

void Table::setTableName(const QString& tableName)
{
    // Rows and fields belong to the old table, so the table is closed first.
    close();
    tableName_ = tableName;
}

void Table::requireActive() const
{
    if (!active_)
        throw Error(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(tableName_));
}

QString Table::selectList() const
{
    QStringList names;
    // The field order here is the column order of every SELECT and INSERT, so result column i is
    // fields_[i].
    for (const Field& f : fields_)
        names.append(Bracket(f.name));
    return names.join(QLatin1Char(','));
}

void Table::open()
{
    close();
    Connection* c = connection();
    if (!c || !c->connected())
        throw Error(QStringLiteral("%1: The database connection is not open").arg(tableName_));
    // tableName_ may carry brackets. realName_ is whatever findTable returns for the plain name,
    // and an empty result means no such table.
    const QString plain = Unbracket(tableName_);
    realName_ = c->findTable(plain);
    if (realName_.isEmpty() || !IsBracketable(realName_))
        throw Error(QStringLiteral("The table %1 does not exist in the database").arg(Bracket(plain)));
    const std::vector<ColumnInfo> columns = c->columns(realName_);
    std::vector<Field> fields;
    // With declared fields, only those appear, in declared order and with declared types, under
    // the column's own spelling: a declared "siteid" matched to column "SiteID" gives a field
    // named "SiteID".
    if (!declaredFields_.empty()) {
        QStringList names;
        for (const ColumnInfo& column : columns)
            names.append(column.name);
        for (const FieldDef& declared : declaredFields_) {
            const QString real = FindName(names, declared.name);
            if (real.isEmpty())
                throw Error(QStringLiteral("%1: Field '%2' not found").arg(tableName_, declared.name));
            // A TEXT(50) field gets width 50; FLOAT or TEXT without a size gets 10.
            const int width = declared.type.kind == ColumnKind::Text && declared.type.size > 0 ? declared.type.size : 10;
            fields.push_back({real, declared.type, width});
        }
    } else {
        for (const ColumnInfo& column : columns) {
            if (!IsBracketable(column.name))
                throw Error(QStringLiteral("%1: the column name \"%2\" cannot be used").arg(tableName_, column.name));
            const int width = column.type.kind == ColumnKind::Text && column.type.size > 0 ? column.type.size : 10;
            fields.push_back({column.name, column.type, width});
        }
    }
    fields_ = std::move(fields);
    active_ = true;
    // A failed row load closes the table again, so open() ends either active on the first row or
    // closed.
    try {
        loadRows();
    } catch (...) {
        close();
        throw;
    }
    first();
}

void Table::finalizeInsert()
{
    if (insertRow_)
        sqlite3_finalize(insertRow_);
    insertRow_ = nullptr;
}

void Table::close()
{
    // Both prepared statements name realName_ and the field list, which the next open may change.
    selectRow_.reset();
    finalizeInsert();
    active_ = false;
    rowIds_.clear();
    position_ = -1;
    eof_ = bof_ = true;
    currentLoaded_ = false;
    current_.clear();
    state_ = State::Browse;
    buffer_.clear();
    assigned_.clear();
}

void Table::refresh()
{
    requireActive();
    // The position is kept by index, not by rowid. At index 5 of 6 rows, a reload that leaves 3
    // rows lands on index 2, and -1 becomes 0.
    const int position = position_;
    loadRows();
    moveTo(position < 0 ? 0 : position);
}

void Table::loadRows()
{
    // The cached statements are dropped and the cached row is marked stale, so the next read
    // prepares again and reads from the file.
    selectRow_.reset();
    finalizeInsert();
    rowIds_.clear();
    currentLoaded_ = false;
    QSqlQuery query(connection()->database());
    query.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT rowid FROM ") + Bracket(realName_);
    // The filter applies only while filtered and only when a column was parsed, so a blank filter
    // lists every row.
    const bool useFilter = filtered_ && !filterColumn_.isEmpty();
    // The column is bracketed, the operator is one of those setFilter accepts, and the value is
    // the one bound parameter: "[pH] >= 7.5" gives "... WHERE [pH] >= ? ORDER BY rowid" with 7.5
    // bound.
    if (useFilter)
        sql += QStringLiteral(" WHERE ") + Bracket(filterColumn_) + QLatin1Char(' ') + filterOperator_ +
               QStringLiteral(" ?");
    sql += QStringLiteral(" ORDER BY rowid");
    if (!query.prepare(sql))
        throw Error(ErrorText(query));
    if (useFilter)
        query.addBindValue(filterValue_);
    if (!query.exec())
        throw Error(ErrorText(query));
    while (query.next())
        rowIds_.push_back(query.value(0).toLongLong());
}

int Table::recordCount() const
{
    requireActive();
    return static_cast<int>(rowIds_.size());
}

// A closed table reads as both at its end and at its start.
bool Table::eof() const { return !active_ || eof_; }
bool Table::bof() const { return !active_ || bof_; }

void Table::moveTo(int index)
{
    requireActive();
    // A pending edit or insert is posted before the move; if the post throws, the position stays.
    if (state_ != State::Browse)
        post();
    currentLoaded_ = false;
    if (rowIds_.empty()) {
        position_ = -1;
        eof_ = bof_ = true;
        return;
    }
    // Out-of-range indexes are clamped: moveTo(10) on 4 rows goes to index 3 with eof() false.
    if (index < 0)
        index = 0;
    if (index >= static_cast<int>(rowIds_.size()))
        index = static_cast<int>(rowIds_.size()) - 1;
    position_ = index;
    eof_ = bof_ = false;
}

void Table::first()
{
    moveTo(0);
    // bof is set after moveTo, which clears it for a non-empty table.
    bof_ = true;
}

void Table::last()
{
    moveTo(static_cast<int>(rowIds_.size()) - 1);
    eof_ = true;
}

void Table::next()
{
    requireActive();
    if (state_ != State::Browse)
        post();
    // At the last row, next() only sets eof and stays there. The post has already run.
    if (position_ + 1 >= static_cast<int>(rowIds_.size())) {
        eof_ = true;
        return;
    }
    moveTo(position_ + 1);
}

void Table::prior()
{
    requireActive();
    // At the first row, prior() only sets bof and stays there.
    if (position_ <= 0) {
        bof_ = true;
        return;
    }
    moveTo(position_ - 1);
}

QVariantList Table::readRow(qlonglong rowId) const
{
    // The prepared SELECT is cached even from const reads.
    auto* self = const_cast<Table*>(this);
    if (!selectRow_) {
        self->selectRow_ = std::make_unique<QSqlQuery>(connection()->database());
        if (!selectRow_->prepare(QStringLiteral("SELECT ") + selectList() + QStringLiteral(" FROM ") +
                                 Bracket(realName_) + QStringLiteral(" WHERE rowid = ?")))
            throw Error(ErrorText(*selectRow_));
    }
    selectRow_->bindValue(0, rowId);
    if (!selectRow_->exec())
        throw Error(ErrorText(*selectRow_));
    QVariantList row;
    // A rowid with no row, for example one deleted through another connection, gives an empty
    // list.
    if (selectRow_->next()) {
        for (int i = 0; i < fieldCount(); ++i)
            row.append(selectRow_->value(i));
    }
    // Finishing leaves the statement with no open result between reads.
    selectRow_->finish();
    return row;
}

void Table::loadCurrent() const
{
    // The row is read at most once per move, because every move clears currentLoaded_.
    if (currentLoaded_)
        return;
    current_.clear();
    if (position_ >= 0)
        current_ = readRow(rowIds_[static_cast<size_t>(position_)]);
    currentLoaded_ = true;
}

QVariantList Table::values() const
{
    requireActive();
    loadCurrent();
    return current_;
}

const Field& Table::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("%1: field index %2 out of range").arg(tableName_).arg(index));
    return fields_[static_cast<size_t>(index)];
}

Field& Table::field(int index)
{
    // Shares the const overload's range check.
    return const_cast<Field&>(static_cast<const Table*>(this)->field(index));
}

int Table::fieldIndex(const QString& name) const
{
    // Returns the first field whose name matches ignoring case.
    for (int i = 0; i < fieldCount(); ++i)
        if (fields_[static_cast<size_t>(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Table::requireField(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("%1: Field '%2' not found").arg(tableName_, name));
    return index;
}

QVariant Table::value(int index) const
{
    requireActive();
    // Called only for its range check, which throws on a bad index.
    field(index);
    // While editing or inserting, reads come from the buffer, so a value set is seen at once.
    if (state_ != State::Browse)
        return buffer_[index];
    loadCurrent();
    // A row that is gone reads as null in every field.
    if (current_.isEmpty())
        return QVariant();
    return current_[index];
}

QVariant Table::value(const QString& name) const { return value(requireField(name)); }

QString Table::Text(const QVariant& v, const Field& field)
{
    if (v.isNull())
        return QString();
    // Whole day counts come back as integers (the DATE column's numeric affinity).
    const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong;
    // Numbers in a Date column show as yyyy/mm/dd with an optional time. Text stored in a Date
    // column passes through unchanged.
    if (field.type.kind == ColumnKind::Date && number)
        return DateText(v.toDouble());
    // Doubles go through FormatGeneral; integers and text use toString.
    if (v.typeId() == QMetaType::Double)
        return QString::fromStdString(FormatGeneral(v.toDouble()));
    return v.toString();
}

QString Table::asString(int index) const { return Text(value(index), field(index)); }

QString Table::asString(const QString& name) const { return asString(requireField(name)); }

double Table::asFloat(int index) const
{
    return ValueAsFloat(value(index));
}

double Table::asFloat(const QString& name) const { return asFloat(requireField(name)); }

QString Table::FilterHint()
{
    return QStringLiteral("A filter is a column, one of =, <>, <, <=, >, >= or LIKE, and a number or a text in "
                          "single quotes, e.g. [SiteName] LIKE 'BH%' or [pH] >= 7.5");
}

void Table::setFilter(const QString& filter)
{
    filter_ = filter;
    // The parsed parts are cleared first, so a blank filter leaves no column and loadRows lists
    // every row.
    filterColumn_.clear();
    filterOperator_.clear();
    filterValue_ = QVariant();
    if (!filter.trimmed().isEmpty()) {
        // column, comparison, value: the comparison and the value never reach
        // the statement as text (the value is bound, the column checked).
        static const QRegularExpression pattern(
            QStringLiteral(R"(^\s*(?:\[([^\]]+)\]|([^\s=<>\[\]]+))\s*(<>|<=|>=|=|<|>|\sLIKE\s)\s*(.*?)\s*$)"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = pattern.match(filter);
        const auto refuse = [&] {
            return Error(QStringLiteral("%1: unsupported filter %2\n%3").arg(tableName_, filter, FilterHint()));
        };
        if (!m.hasMatch())
            throw refuse();
        const QString column = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        // The LIKE match includes its surrounding blanks, so it is trimmed; uppercasing turns
        // "like" into "LIKE".
        const QString op = m.captured(3).trimmed().toUpper();
        const QString literal = m.captured(4);
        QVariant value;
        // Inside quotes, a quotation mark must be doubled: 'O''Brien' binds O'Brien, while
        // 'O'Brien' is refused.
        if (literal.size() >= 2 && literal.startsWith(QLatin1Char('\'')) && literal.endsWith(QLatin1Char('\''))) {
            QString inner = literal.mid(1, literal.size() - 2);
            if (inner.contains(QRegularExpression(QStringLiteral("(^|[^'])'([^']|$)"))))
                throw refuse();
            value = inner.replace(QStringLiteral("''"), QStringLiteral("'"));
        } else {
            double number = 0;
            // An unquoted value must be a whole number text; LIKE never takes one.
            if (op == QLatin1String("LIKE") || !ParseNumber(literal, number))
                throw refuse();  // LIKE takes a pattern in quotes
            value = number;
        }
        filterColumn_ = column;
        filterOperator_ = op;
        filterValue_ = value;
    }
    // While closed or unfiltered, the parsed filter waits for open() or setFiltered(true).
    // Otherwise the column must be a field or a table column, or this throws with the rows
    // unchanged, and then the rows are reloaded from the first row.
    if (active_ && filtered_) {
        if (!filterColumn_.isEmpty() && fieldIndex(filterColumn_) < 0 &&
            FindName(connection()->fieldNames(realName_), filterColumn_).isEmpty())
            throw Error(QStringLiteral("%1: Field '%2' not found").arg(tableName_, filterColumn_));
        loadRows();
        first();
    }
}

void Table::setFiltered(bool filtered)
{
    // An unchanged setting causes no reload.
    if (filtered_ == filtered)
        return;
    filtered_ = filtered;
    if (active_) {
        // Turning the filter on checks its column the same way setFilter does; turning it off just
        // reloads every row.
        if (filtered_ && !filterColumn_.isEmpty() && fieldIndex(filterColumn_) < 0 &&
            FindName(connection()->fieldNames(realName_), filterColumn_).isEmpty())
            throw Error(QStringLiteral("%1: Field '%2' not found").arg(tableName_, filterColumn_));
        loadRows();
        first();
    }
}

void Table::edit()
{
    requireActive();
    if (state_ != State::Browse)
        return;
    // The row as read becomes the values that post() compares against. On an empty table,
    // edit(seen) throws for position -1.
    if (position_ >= 0)
        loadCurrent();
    edit(current_);
}

void Table::edit(const QVariantList& seen)
{
    requireActive();
    connection()->requireWritable();
    // A second edit during an edit keeps the first buffer and the first expected values.
    if (state_ != State::Browse)
        return;
    if (position_ < 0)
        throw Error(QStringLiteral("%1: Cannot edit an empty dataset").arg(tableName_));
    // An empty seen means the row was shown as absent, and post() then goes ahead only while the
    // row is still absent.
    if (!seen.isEmpty() && seen.size() != fieldCount())
        throw Error(QStringLiteral("%1: the row to edit has %2 values for %3 fields")
                        .arg(tableName_).arg(seen.size()).arg(fieldCount()));
    expected_ = seen;
    buffer_ = seen;
    while (buffer_.size() < fieldCount())
        buffer_.append(QVariant());
    // No field is marked yet; postEdit writes only the fields setValue marks.
    assigned_.assign(fields_.size(), false);
    state_ = State::Edit;
}

void Table::insert()
{
    requireActive();
    connection()->requireWritable();
    // Inserting while editing drops the pending change instead of posting it.
    if (state_ != State::Browse)
        cancel();
    buffer_ = QVariantList();
    buffer_.reserve(fieldCount());
    for (int i = 0; i < fieldCount(); ++i)
        buffer_.append(QVariant());
    assigned_.assign(fields_.size(), false);
    state_ = State::Insert;
}

void Table::setValue(int index, const QVariant& value)
{
    requireActive();
    if (state_ == State::Browse)
        throw Error(QStringLiteral("%1: Dataset not in edit or insert mode").arg(tableName_));
    const Field& f = field(index);
    // The conversion runs here, so a value the type refuses throws before the buffer or the mark
    // changes.
    buffer_[index] = ConvertForColumn(value, f.type, f.name);
    assigned_[static_cast<size_t>(index)] = true;
}

void Table::setValue(const QString& name, const QVariant& value) { setValue(requireField(name), value); }

void Table::post()
{
    requireActive();
    if (state_ == State::Browse)
        return;
    if (state_ == State::Insert) {
        sqlite3* h = connection()->handle();
        // Prepared once, naming every field in field order with one "?" each, and reused by every
        // insert until close or reload.
        if (!insertRow_) {
            QStringList marks;
            for (int i = 0; i < fieldCount(); ++i)
                marks.append(QStringLiteral("?"));
            const QByteArray sql = (QStringLiteral("INSERT INTO ") + Bracket(realName_) + QStringLiteral(" (") +
                                    selectList() + QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) +
                                    QStringLiteral(")")).toUtf8();
            if (sqlite3_prepare_v2(h, sql.constData(), static_cast<int>(sql.size()), &insertRow_, nullptr) != SQLITE_OK) {
                const QString text = QString::fromUtf8(sqlite3_errmsg(h));
                finalizeInsert();
                throw Error(QStringLiteral("%1: %2").arg(tableName_, text));
            }
        }
        for (int i = 0; i < fieldCount(); ++i) {
            const QVariant& v = buffer_[i];
            int rc = SQLITE_OK;
            // Binds by the value's type: null, double, integer or UTF-8 text. SQLITE_TRANSIENT
            // makes SQLite copy the text, because the byte array is local.
            if (v.isNull())
                rc = sqlite3_bind_null(insertRow_, i + 1);
            else if (v.typeId() == QMetaType::Double)
                rc = sqlite3_bind_double(insertRow_, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                rc = sqlite3_bind_int64(insertRow_, i + 1, v.toLongLong());
            else {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text(insertRow_, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                throw Error(QStringLiteral("%1: %2").arg(tableName_, QString::fromUtf8(sqlite3_errmsg(h))));
        }
        const int rc = sqlite3_step(insertRow_);
        // Reset right after the step, whatever its result, so the statement can run again.
        sqlite3_reset(insertRow_);
        if (rc != SQLITE_DONE)
            connection()->fail(rc, tableName_ + QStringLiteral(": "));
        // The new row becomes current at the end of the list, with the buffer as its cached values
        // instead of a fresh read.
        rowIds_.push_back(sqlite3_last_insert_rowid(h));
        position_ = static_cast<int>(rowIds_.size()) - 1;
        eof_ = bof_ = false;
        current_ = std::move(buffer_);
        currentLoaded_ = true;
    } else {
        postEdit();
    }
    // A throw from the insert path leaves the table in Insert state with its buffer, while
    // postEdit cancels on its own failures.
    buffer_.clear();
    expected_.clear();
    assigned_.clear();
    state_ = State::Browse;
}

namespace {

// Two values of a column as read back are the same value: SQLite's IS, but
// text compared exactly (a change of letter case is a change).
bool SameValue(const QVariant& a, const QVariant& b)
{
    // Two nulls are the same; a null and a value differ.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto integer = [](const QVariant& v) {
        return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
    };
    const auto number = [&](const QVariant& v) { return integer(v) || v.typeId() == QMetaType::Double; };
    // A number never equals text: 3 and "3" differ. Two integers compare exactly, and mixed
    // integer and double compare as doubles, so 3 and 3.0 are the same.
    if (number(a) || number(b)) {
        if (!number(a) || !number(b))
            return false;
        if (integer(a) && integer(b))
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    // A blob equals only a blob with the same bytes.
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.typeId() == b.typeId() && a.toByteArray() == b.toByteArray();
    // Text compares exactly, so "abc" and "ABC" differ.
    return a.toString() == b.toString();
}

} // namespace

void Table::postEdit()
{
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        if (!assigned_[static_cast<size_t>(i)])
            continue;
        sets.append(Bracket(fields_[static_cast<size_t>(i)].name) + QStringLiteral(" = ?"));
        values.append(buffer_[i]);
    }
    // With nothing assigned, there is no check and no write.
    if (sets.isEmpty())
        return;
    const qlonglong rowId = rowIds_[static_cast<size_t>(position_)];
    // The row is read and written under one write lock, so nothing changes
    // it between the comparison and the update.
    sqlite3* h = connection()->handle();
    // When a transaction is already open, the caller's transaction is used, and it is neither
    // committed nor rolled back here.
    const bool ownTransaction = sqlite3_get_autocommit(h) != 0;
    if (ownTransaction)
        connection()->exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const QVariantList now = readRow(rowId);
        // The whole row must match, and an empty read (row gone) matches only an empty expected
        // list.
        bool same = now.size() == expected_.size();
        for (int i = 0; same && i < now.size(); ++i)
            same = SameValue(now[i], expected_[i]);
        if (!same) {
            // What the row holds now is what the table shows from here on.
            current_ = now;
            currentLoaded_ = true;
            // Positions are 0-based, so position 4 of table [Sites] reads "Row 5 of \"Sites\"".
            const QString row = QStringLiteral("Row %1 of \"%2\"").arg(position_ + 1).arg(Unbracket(tableName_));
            throw RowChanged(now.isEmpty() ? row + QStringLiteral(" is no longer in the database")
                                           : row + QStringLiteral(" was changed in the database since it was read"),
                             now.isEmpty());
        }
        QSqlQuery update(connection()->database());
        if (!update.prepare(QStringLiteral("UPDATE ") + Bracket(realName_) + QStringLiteral(" SET ") +
                            sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE rowid = ?")))
            throw Error(ErrorText(update));
        for (const QVariant& v : values)
            update.addBindValue(v);
        // The rowid is bound last, to the WHERE placeholder that follows the SET placeholders.
        update.addBindValue(rowId);
        if (!update.exec())
            connection()->fail(update.lastError(), tableName_ + QStringLiteral(": "));
        update.finish();
        if (ownTransaction)
            connection()->exec(QStringLiteral("COMMIT"));
    } catch (...) {
        if (ownTransaction)
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        // After any failure the edit is dropped and the table is back in Browse with nothing
        // written.
        cancel();
        throw;
    }
    // Read back on the next look: the file's affinities decide what was stored.
    currentLoaded_ = false;
}

void Table::cancel()
{
    // Only the pending change is dropped; the cached row and the position stay as they are.
    buffer_.clear();
    expected_.clear();
    assigned_.clear();
    state_ = State::Browse;
}

} // namespace db
