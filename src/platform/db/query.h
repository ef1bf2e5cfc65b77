#pragma once
// A statement with named parameters (":Name") on a connection, built line by
// line; open() runs it and leaves it on the first row of its result. A closed
// query keeps its prepared statement, so opening it again with new
// parameter values does not prepare it again.

#include "platform/db/connection.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace db {

class Query final : public Dataset {
public:
    explicit Query(Connection* connection = nullptr);
    ~Query() override;

    void setConnection(Connection* connection);
    void clearSql();
    void addLine(const QString& line);
    QString sql() const { return lines_.join(QLatin1Char('\n')); }
    void setParameter(const QString& name, const QVariant& value);

    // Runs the statement; for a SELECT the query is then on its first row.
    void open();
    // Runs a statement without result.
    void execSql();
    void close() override;
    bool active() const { return active_; }

    bool eof() const { return eof_; }
    void next();
    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldIndex(const QString& name) const;
    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    // Null reads as 0; text that is not a number throws db::Error.
    double asFloat(int index) const;
    double asFloat(const QString& name) const;

protected:
    void release() override;

private:
    void run(bool select);

    QStringList lines_;
    std::vector<std::pair<QString, QVariant>> parameters_;
    std::unique_ptr<QSqlQuery> query_;
    QString preparedSql_;
    // The open statement's columns, taken once: asking the driver builds
    // them afresh on every call, which a read of every value would repeat.
    QSqlRecord record_;
    bool active_ = false;
    bool eof_ = true;
};

} // namespace db
