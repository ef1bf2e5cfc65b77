// ZIP archives and whole-file writes: entries deflated in order, and a
// failure leaves the old file as it was.
#include "platform/archive/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(ZipArchive, EntriesKeepTheirOrderAndAreDeflated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.zip"));
    QFile::remove(path);
    archive::WriteFileWhole(path, "not a zip");  // replaced whole
    const std::vector<archive::ZipEntry> entries = {
        {QStringLiteral("b project.kvn"), QByteArray(5000, 'x')},
        {QStringLiteral("a.shp"), QByteArray("\x00\x01\x02", 3)},
        {QStringLiteral("FileName"), QByteArray()},
    };
    archive::WriteZip(path, entries);

    const auto read = archive::ReadZip(path);
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(read[i].name, entries[i].name);
        EXPECT_EQ(read[i].data, entries[i].data);
        EXPECT_TRUE(read[i].deflated) << read[i].name.toStdString();
    }
    EXPECT_LT(QFileInfo(path).size(), 5000);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.zip")}) << "no temporary left";
}

TEST(ZipArchive, FailedWriteLeavesTheOldArchiveWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.zip"));
    archive::WriteZip(path, {{QStringLiteral("old.txt"), "old"}});
    const QByteArray before = fileBytes(path);

    // Two entries of one name cannot go into one archive.
    EXPECT_THROW(archive::WriteZip(path, {{QStringLiteral("a"), "1"}, {QStringLiteral("a"), "2"}}),
                 archive::ArchiveError);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.zip")});

    EXPECT_THROW(archive::ReadZip(dir.filePath(QStringLiteral("missing.zip"))), archive::ArchiveError);
    archive::WriteFileWhole(dir.filePath(QStringLiteral("text.zip")), "plain text");
    EXPECT_THROW(archive::ReadZip(dir.filePath(QStringLiteral("text.zip"))), archive::ArchiveError);
}

TEST(WholeFile, FailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    // A name so long that no temporary file can be made beside it.
    const QString path = dir.filePath(QString(250, QLatin1Char('p')));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    EXPECT_THROW(archive::WriteFileWhole(path, "new"), archive::ArchiveError);
    EXPECT_EQ(fileBytes(path), QByteArray("old contents"));

    const QString other = dir.filePath(QStringLiteral("short.txt"));
    archive::WriteFileWhole(other, "one");
    archive::WriteFileWhole(other, "two");
    EXPECT_EQ(archive::ReadFileWhole(other), QByteArray("two"));
    EXPECT_THROW(archive::ReadFileWhole(dir.filePath(QStringLiteral("none"))), archive::ArchiveError);
}
