// ZIP archives and whole-file writes: entries deflated in order, and a
// failure leaves the old file as it was.
#include "platform/archive/zip_archive.h"
#include "fixtures/file_size_limit.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>



namespace {

using test_files::fileBytes;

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
        EXPECT_EQ(read[i].unixMode, 0644) << "unpacked files writable by their owner only";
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

// A write the system refuses names the system's reason, and the old file stays.
TEST(WholeFile, FailuresCarryTheSystemsReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.kvn"));
    archive::WriteFileWhole(path, "old");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    const QFileDevice::Permissions permissions = QFile::permissions(path);

    // A file size limit stands in for a full disk: the write fails part way.
    QString message;
    try {
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.set());
        archive::WriteFileWhole(path, QByteArray(4096, 'x'));
    } catch (const archive::ArchiveError& e) {
        message = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(message, QStringLiteral("Cannot write file \"%1\". File too large").arg(path));
    EXPECT_EQ(fileBytes(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.kvn")});

    // A replacement keeps the permissions of the file it replaces.
    archive::WriteFileWhole(path, "new");
    EXPECT_EQ(QFile::permissions(path), permissions);
}

// An entry that declares far more than it holds is refused without reserving
// what it declares.
TEST(ZipArchive, ReadingTrustsNoDeclaredSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    archive::WriteZip(path, {{QStringLiteral("entry"), QByteArray(100, 'a')}});
    QByteArray bytes = fileBytes(path);
    // The uncompressed size: offset 22 of the local header, 24 of the central one.
    const auto patch = [&](const QByteArray& signature, int offset) {
        const qsizetype at = bytes.indexOf(signature);
        ASSERT_GE(at, 0);
        bytes.replace(at + offset, 4, QByteArray("\xF0\xFF\xFF\x7F", 4));
    };
    patch(QByteArray("PK\x03\x04", 4), 22);
    patch(QByteArray("PK\x01\x02", 4), 24);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    EXPECT_THROW(archive::ReadZip(path), archive::ArchiveError);
}
