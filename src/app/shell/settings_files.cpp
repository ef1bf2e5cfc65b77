/*
 * Chooses between the program folder and a per-user config folder for settings files. It also
 * reads the tab flags that decide which optional ribbon tabs show. Writability of the program
 * folder decides both the read path and the write path, so reads and writes stay on the same side.
 */
#include "app/shell/settings_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <unistd.h>

SettingsFiles::SettingsFiles(QString programFolder, QString userFolder)
    : programFolder_(std::move(programFolder)), userFolder_(std::move(userFolder))
{
}

QString SettingsFiles::DefaultUserFolder()
{
    // A fixed subfolder of the generic config location; the folder is not created here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Karvelin");
}

bool SettingsFiles::ProgramFolderWritable() const
{
    const QByteArray path = QFile::encodeName(programFolder_);
    // access() checks the folder itself with W_OK, not any file inside it.
    return ::access(path.constData(), W_OK) == 0;
}

QString SettingsFiles::WritePath(const QString& fileName) const
{
    if (ProgramFolderWritable())
        return QDir(programFolder_).filePath(fileName);
    // The user folder is created on demand. If that fails, the caller's write fails and Save
    // reports it through the QSettings status.
    QDir().mkpath(userFolder_);
    return QDir(userFolder_).filePath(fileName);
}

QString SettingsFiles::ReadPath(const QString& fileName) const
{
    // A read-only install reads the user's copy once one has been written, and falls back to the
    // program folder's file before that. When the folder is writable, only the program folder is
    // read.
    if (!ProgramFolderWritable()) {
        const QString user = QDir(userFolder_).filePath(fileName);
        if (QFileInfo::exists(user))
            return user;
    }
    return QDir(programFolder_).filePath(fileName);
}

bool TabFlagShows(const QString& value, bool present)
{
    if (!present)
        return true;
    const QString text = value.trimmed();
    bool ok = false;
    long long number = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = text.mid(2).toLongLong(&ok, 16);
    else
        number = text.toLongLong(&ok, 10);
    // For example, "0x0" hides the tab, "0x1F" shows it, and "abc", "0x" or a number too large for
    // long long fails to parse and shows.
    return !ok || number != 0;
}

TabVisibility ReadTabVisibility(const QString& iniPath)
{
    TabVisibility tabs;
    // A missing file leaves all four tabs shown.
    if (!QFileInfo::exists(iniPath))
        return tabs;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Tabs"));
    auto flag = [&ini](const char* key) {
        const QString name = QString::fromLatin1(key);
        const QVariant v = ini.value(name);
        // A value with commas reads as a list: not an integer, so shown.
        const QString text = v.typeId() == QMetaType::QStringList ? QStringLiteral("list") : v.toString();
        return TabFlagShows(text, ini.contains(name));
    };
    tabs.Monitoring = flag("Monitoring");
    tabs.Aquifer = flag("Aquifer");
    tabs.WellField = flag("WellField");
    tabs.Options = flag("Options");
    return tabs;
}
