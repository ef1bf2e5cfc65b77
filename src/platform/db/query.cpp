/*
 * Wraps one QSqlQuery that is built from text lines and ":Name" parameters, and keeps it between
 * runs. run() prepares the statement again only when sql() no longer equals the text it last
 * prepared, then binds every stored parameter and executes. For a SELECT it steps to the first row
 * and caches the column record. close() only finishes the result and keeps the prepared statement;
 * release() drops the statement as well. Reads through value() throw while the query is closed.
 */
#include "platform/db/query.h"

#include "platform/db/convert.h"
#include "platform/db/error.h"

#include <QSqlError>
#include <QSqlRecord>

namespace db {

// Goes to the Dataset setter directly, because at construction there is no prepared statement to
// drop.
Query::Query(Connection* connection) { Dataset::setConnection(connection); }

Query::~Query() { release(); }

void Query::setConnection(Connection* connection)
{
    // The same connection keeps the prepared statement. A QSqlQuery belongs to the database it was
    // made on, so a different connection must drop it.
    if (connection == this->connection())
        return;
    release();
    Dataset::setConnection(connection);
}

void Query::clearSql()
{
    // query_ and preparedSql_ survive this, and the next run sees the new text differ and prepares
    // again.
    close();
    lines_.clear();
    parameters_.clear();
}

void Query::release()
{
    query_.reset();
    preparedSql_.clear();
    record_.clear();
    active_ = false;
    eof_ = true;
}

void Query::addLine(const QString& line) { lines_.append(line); }

void Query::setParameter(const QString& name, const QVariant& value)
{
    // "Name" and ":Name" are one key. Setting it again replaces the value, so each key is bound
    // once, in the order it was first set.
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    for (auto& parameter : parameters_)
        if (parameter.first == key) {
            parameter.second = value;
            return;
        }
    parameters_.emplace_back(key, value);
}

void Query::run(bool select)
{
    close();
    Connection* c = connection();
    if (!c || !c->connected())
        throw Error(QStringLiteral("The database connection is not open"));
    // The error text is read before release(), because release() destroys query_ and its lastError
    // with it.
    const auto fail = [&]() {
        QString text = query_->lastError().databaseText();
        if (text.isEmpty())
            text = query_->lastError().text();
        release();
        throw Error(text.trimmed());
    };
    const QString text = sql();
    // Opening twice with the same lines and new values prepares once; adding a line changes sql()
    // and forces a new prepare.
    if (!query_ || preparedSql_ != text) {
        query_ = std::make_unique<QSqlQuery>(c->database());
        query_->setForwardOnly(true);
        preparedSql_.clear();
        if (!query_->prepare(text))
            fail();
        preparedSql_ = text;
    }
    // Every stored parameter is bound on each run, including values left unchanged since the last
    // run.
    for (const auto& [name, value] : parameters_)
        query_->bindValue(name, value);
    if (!query_->exec())
        fail();
    if (!select) {
        query_->finish();
        return;
    }
    // The first row is fetched at once, so eof() is already true after open() on an empty result.
    eof_ = !query_->next();
    if (query_->lastError().isValid())
        fail();
    record_ = query_->record();
    active_ = true;
}

void Query::open() { run(true); }

void Query::execSql() { run(false); }

void Query::close()
{
    if (query_)
        query_->finish();
    active_ = false;
    eof_ = true;
}

void Query::next()
{
    // On a closed or exhausted query this does nothing.
    if (!active_ || eof_)
        return;
    eof_ = !query_->next();
}

// A closed query reports no fields, no names and index -1.
int Query::fieldCount() const { return active_ ? record_.count() : 0; }

QString Query::fieldName(int index) const { return active_ ? record_.fieldName(index) : QString(); }

int Query::fieldIndex(const QString& name) const { return active_ ? record_.indexOf(name) : -1; }

QVariant Query::value(int index) const
{
    if (!active_)
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Field index %1 out of range").arg(index));
    // Past the last row, a valid index reads as null instead of failing.
    if (eof_)
        return QVariant();
    return query_->value(index);
}

QVariant Query::value(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return value(index);
}

double Query::asFloat(int index) const
{
    return ValueAsFloat(value(index));
}

double Query::asFloat(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return asFloat(index);
}

} // namespace db
