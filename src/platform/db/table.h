#pragma once
// A table of a connection, walked in row order (rowid), with the operations
// the program uses: open with declared ("persistent") fields, record count,
// first/next, fields by index or name, an equality filter, edit/insert/post.
// Every value written goes through the conversion by declared type.

#include "platform/db/connection.h"
#include "platform/db/error.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace db {

// Thrown by Table::post() when the row being edited no longer holds the
// values it was read with: another connection (another copy of the program,
// a rebuild, an import) changed or deleted it since. Nothing was written.
class RowChanged : public Error {
public:
    RowChanged(const QString& message, bool gone) : Error(message), gone_(gone) {}
    // The row is no longer in the table (under the number it was read with).
    bool gone() const { return gone_; }

private:
    bool gone_;
};

struct FieldDef {
    QString name;
    ColumnType type;
};

struct Field {
    QString name;
    ColumnType type;
    int displayWidth = 10;
};

class Table final : public Dataset {
public:
    // tableName may be plain or in brackets. With declared fields the table
    // offers exactly those, and opening fails when the database table lacks one.
    Table(Connection& connection, const QString& tableName, std::vector<FieldDef> declaredFields = {});
    ~Table() override;

    QString tableName() const { return tableName_; }
    // A new, closed table over the same connection, table and declared
    // fields, for a view that filters without touching this one.
    std::unique_ptr<Table> sibling() const;
    void setTableName(const QString& tableName);

    void open();
    void close() override;
    bool active() const { return active_; }
    // Reloads the rows (after statements that changed the table).
    void refresh();

    int recordCount() const;
    int recNo() const { return position_; } // 0-based; -1 when empty
    bool eof() const;
    bool bof() const;
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int index);

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const Field& field(int index) const;
    Field& field(int index);
    // Index of the field of that name ignoring letter case, -1 when none.
    int fieldIndex(const QString& name) const;
    const std::vector<Field>& fields() const { return fields_; }

    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    // The current row's values, read from the file when not read since the
    // last move; empty when the row is no longer in the table.
    QVariantList values() const;
    // A value of that field as the program shows it (dates as dates).
    static QString Text(const QVariant& value, const Field& field);
    QString asString(int index) const;
    QString asString(const QString& name) const;
    double asFloat(int index) const;
    double asFloat(const QString& name) const;

    // "Name = 3", "[Name] >= 2.5" or "Name LIKE 'B%'": a column (in brackets
    // when it holds blanks), a comparison (=, <>, <, <=, >, >= or LIKE) and a
    // number or a text in quotes (inner quotation marks doubled). Applied as
    // a bound WHERE while filtered.
    void setFilter(const QString& filter);
    // What setFilter takes, in words for the user.
    static QString FilterHint();
    QString filter() const { return filter_; }
    void setFiltered(bool filtered);
    bool filtered() const { return filtered_; }

    // Edits the current row. post() writes into it only while it still holds
    // the values it was read with, or `seen` (one per field), the values a
    // view showed of it (none: the row was not there when shown); otherwise
    // it throws RowChanged and writes nothing.
    void edit();
    void edit(const QVariantList& seen);
    void insert();
    // Converted by the field's type at once: a value it cannot take throws.
    void setValue(int index, const QVariant& value);
    void setValue(const QString& name, const QVariant& value);
    void post();
    void cancel();
    bool editing() const { return state_ != State::Browse; }

private:
    enum class State { Browse, Edit, Insert };
    void requireActive() const;
    void loadRows();
    void loadCurrent() const;
    int requireField(const QString& name) const;
    QString selectList() const;

    QString tableName_;
    QString realName_;
    std::vector<FieldDef> declaredFields_;
    std::vector<Field> fields_;
    bool active_ = false;
    QString filter_;
    bool filtered_ = false;
    QString filterColumn_;
    QString filterOperator_;
    QVariant filterValue_;
    std::vector<qlonglong> rowIds_;
    int position_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    mutable bool currentLoaded_ = false;
    mutable QVariantList current_;
    State state_ = State::Browse;
    QVariantList buffer_;
    QVariantList expected_;
    std::vector<bool> assigned_;
    // The row of that rowid as the file holds it now, empty when gone.
    QVariantList readRow(qlonglong rowId) const;
    void postEdit();
    std::unique_ptr<QSqlQuery> selectRow_;
    // Inserts run on SQLite directly: rows are posted one by one in imports.
    sqlite3_stmt* insertRow_ = nullptr;
    void finalizeInsert();
};

} // namespace db
