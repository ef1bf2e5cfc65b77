#include "platform/db/query.h"

#include "platform/db/convert.h"
#include "platform/db/error.h"

#include <QSqlError>
#include <QSqlRecord>

namespace db {

Query::Query(Connection* connection) { Dataset::setConnection(connection); }

Query::~Query() { close(); }

void Query::setConnection(Connection* connection)
{
    close();
    Dataset::setConnection(connection);
}

void Query::clearSql()
{
    close();
    lines_.clear();
    parameters_.clear();
}

void Query::addLine(const QString& line) { lines_.append(line); }

void Query::setParameter(const QString& name, const QVariant& value)
{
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
    auto query = std::make_unique<QSqlQuery>(c->database());
    query->setForwardOnly(true);
    const auto fail = [&]() {
        QString text = query->lastError().databaseText();
        if (text.isEmpty())
            text = query->lastError().text();
        throw Error(text.trimmed());
    };
    if (!query->prepare(sql()))
        fail();
    for (const auto& [name, value] : parameters_)
        query->bindValue(name, value);
    if (!query->exec())
        fail();
    if (!select)
        return;
    eof_ = !query->next();
    if (query->lastError().isValid())
        fail();
    query_ = std::move(query);
}

void Query::open() { run(true); }

void Query::execSql() { run(false); }

void Query::close()
{
    query_.reset();
    eof_ = true;
}

void Query::next()
{
    if (!query_ || eof_)
        return;
    eof_ = !query_->next();
}

int Query::fieldCount() const { return query_ ? query_->record().count() : 0; }

QString Query::fieldName(int index) const { return query_ ? query_->record().fieldName(index) : QString(); }

int Query::fieldIndex(const QString& name) const { return query_ ? query_->record().indexOf(name) : -1; }

QVariant Query::value(int index) const
{
    if (!query_)
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Field index %1 out of range").arg(index));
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
    const QVariant v = value(index);
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        double number = 0;
        if (!ParseNumber(v.toString(), number))
            throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return number;
    }
    return v.toDouble();
}

double Query::asFloat(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(QStringLiteral("Field '%1' not found").arg(name));
    return asFloat(index);
}

} // namespace db
