#pragma once
// The one failure type of the database stand-in. className() is the name the
// commands show before " error raised:".

#include <QString>

#include <stdexcept>

namespace db {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
    virtual QString className() const { return QStringLiteral("EDatabaseError"); }
};

// The refusal of a write while another connection (another program, or
// another copy of this one) holds a lock on the database file. Each caller
// says after it what was not done.
inline QString InUseByAnotherConnection(const QString& path)
{
    return QStringLiteral("The database %1 is in use by another connection (another program or another copy of "
                          "this one holds a write lock on it)")
        .arg(path);
}

// A write refused because another connection holds the database's lock;
// message() is InUseByAnotherConnection(path()).
class DatabaseInUse : public Error {
public:
    explicit DatabaseInUse(const QString& path) : Error(InUseByAnotherConnection(path)), path_(path) {}
    QString path() const { return path_; }

private:
    QString path_;
};

} // namespace db
