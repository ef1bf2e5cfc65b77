#pragma once
// A temporary program folder for assembling the main window: copies of the
// bundled catchment layer and reference database in it, the user's settings
// store moved into it, scripted dialogs that fail the test on any unexpected
// prompt, and a data module over them.

#include "app/shell/app_context.h"
#include "database/database_fixtures.h"
#include "database/dm_main.h"
#include "platform/dialogs/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

class ProgramFolder {
public:
    struct Contents {
        bool catchment = true;
        bool reference = true;
    };

    ProgramFolder() : ProgramFolder(Contents{}) {}
    explicit ProgramFolder(Contents contents)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("user"));
        QDir(m_dir.path()).mkpath(QStringLiteral("program/Database"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userFolder());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userFolder());
        if (contents.catchment)
            for (const char* ext : {"shp", "shx", "dbf", "prj"})
                copyBundled(QStringLiteral("Database/[QUAT].") + QLatin1String(ext));
        if (contents.reference)
            copyBundled(QStringLiteral("Karvelin.sqlite"));
        // Access files are read by the reader program the build puts beside the executable.
        AccessReaderSettings reader;
        reader.program = bundledFolder() + QStringLiteral("/karvelin-access-reader");
        dm.SetAccessReader(reader);
    }

    // The program folder the build assembles.
    static QString bundledFolder() { return qEnvironmentVariable("KARVELIN_BIN_DIR"); }

    QString path() const { return m_dir.path() + QStringLiteral("/program"); }
    QString userFolder() const { return m_dir.path() + QStringLiteral("/user"); }
    QString file(const QString& name) const { return path() + QLatin1Char('/') + name; }

    void write(const QString& name, const QByteArray& content) const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    AppContext context()
    {
        AppContext c;
        c.programFolder = path();
        c.executableName = QStringLiteral("karvelin");
        c.userSettingsFolder = userFolder() + QStringLiteral("/config");
        c.dialogs = dialogs.get();
        c.dm = &dm;
        return c;
    }

    std::unique_ptr<platform::ScriptedDialogs> dialogs = MakeScriptedDialogs();
    TdmMain dm{*dialogs};

private:
    void copyBundled(const QString& name) const
    {
        const QString source = bundledFolder() + QLatin1Char('/') + name;
        ASSERT_TRUE(QFile::copy(source, file(name))) << source.toStdString();
        QFile::setPermissions(file(name), QFile::permissions(file(name)) | QFileDevice::WriteOwner);
    }

    QTemporaryDir m_dir;
};
