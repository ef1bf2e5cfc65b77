#pragma once
// A temporary program folder for assembling the main window, with the user's
// settings store moved into it and the error messages collected.

#include "app/app_context.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class ProgramFolder {
public:
    explicit ProgramFolder(bool withCatchment = true)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("user"));
        QDir(m_dir.path()).mkpath(QStringLiteral("program/Database"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userFolder());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userFolder());
        if (withCatchment)
            write(QStringLiteral("Database/[QUAT].shp"), QByteArray());
    }

    QString path() const { return m_dir.path() + QStringLiteral("/program"); }
    QString userFolder() const { return m_dir.path() + QStringLiteral("/user"); }
    QString file(const QString& name) const { return path() + QLatin1Char('/') + name; }

    void write(const QString& name, const QByteArray& content) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
    }

    AppContext context()
    {
        AppContext c;
        c.programFolder = path();
        c.executableName = QStringLiteral("karvelin");
        c.userSettingsFolder = userFolder() + QStringLiteral("/config");
        c.showError = [messages = m_messages](const QString& text) { messages->append(text); };
        return c;
    }

    QStringList& messages() { return *m_messages; }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<QStringList> m_messages = std::make_shared<QStringList>();
};
