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

} // namespace db
