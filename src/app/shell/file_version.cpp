/*
 * Points a version reader at a file and answers key lookups from the build's compiled-in table,
 * which is attached only when the file is the running executable.
 */
#include "app/shell/file_version.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QString canonicalOrAbsolute(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a missing file; the absolute path still lets the paths be
    // compared.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace

void TFileVersion::SetFileName(const QString& fileName)
{
    const QString self = QCoreApplication::applicationFilePath();
    FFileName = fileName.isEmpty() ? self : fileName;
    FVerData = nullptr;
    if (FFileName == self || canonicalOrAbsolute(FFileName) == canonicalOrAbsolute(self))
        FVerData = &ProgramVersionBlock();
}

QString TFileVersion::VersionValue(const QString& key) const
{
    if (!FVerData)
        return {};
    for (const VersionEntry& entry : *FVerData)
        if (key == QLatin1String(entry.key))
            return QString::fromUtf8(entry.value);
    return {};
}
