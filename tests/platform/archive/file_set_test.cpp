// A set of files spanning two folders is put in place by one journal: a save
// stopped once the set is decided is completed by a reader of either folder,
// one stopped before leaves the old files, and a journal someone else wrote
// moves or deletes nothing.
#include "platform/archive/file_set.h"
#include "platform/archive/temporary_files.h"
#include "platform/archive/zip_archive.h"
#include "fixtures/kill_child.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A project folder and a layer folder beside it, each with its old files.
struct TwoFolders {
    QTemporaryDir root;
    QString project = root.filePath(QStringLiteral("project"));
    QString layers = root.filePath(QStringLiteral("layers"));
    QString kvn = project + QStringLiteral("/p.kvn");
    QString twin = project + QStringLiteral("/p.ttkgp");
    QString shp = layers + QStringLiteral("/wells.shp");
    QString dbf = layers + QStringLiteral("/wells.dbf");

    TwoFolders()
    {
        QDir().mkpath(project);
        QDir().mkpath(layers);
        for (const QString& file : {kvn, twin, shp, dbf})
            Write(file, "old");
    }
    // The new files staged: the project's beside it, the layer's in a folder of their own.
    archive::FileSet Stage()
    {
        archive::FileSet set = archive::StageFilesWhole({{kvn, "new"}, {twin, "new"}});
        const QString stage = archive::TemporaryPathFor(shp);
        QDir().mkpath(stage);
        Write(stage + QStringLiteral("/wells.shp"), "new");
        Write(stage + QStringLiteral("/wells.dbf"), "new");
        set.renames.emplace_back(stage + QStringLiteral("/wells.shp"), shp);
        set.renames.emplace_back(stage + QStringLiteral("/wells.dbf"), dbf);
        set.stages << stage;
        return set;
    }
    // A save whose process ends once its journal is in place, left as a
    // later start finds it.
    void StopOnceDecided()
    {
        ASSERT_EQ(kill_child::InNewProcess([&] {
                      archive::SetDecidedHook([] { ::_exit(7); });
                      archive::ReplaceTogether(project, Stage());
                      return 0;
                  }),
                  7);
        kill_child::AgeEntries(project);
        kill_child::AgeEntries(layers);
    }
    QList<QByteArray> Contents() const { return {Read(kvn), Read(twin), Read(shp), Read(dbf)}; }
    QStringList Entries() const
    {
        return kill_child::Entries(project) + QStringList{QStringLiteral("|")} + kill_child::Entries(layers);
    }
};

const QList<QByteArray> kOld{"old", "old", "old", "old"};
const QList<QByteArray> kNew{"new", "new", "new", "new"};
const QStringList kFiles{"p.kvn", "p.ttkgp", "|", "wells.dbf", "wells.shp"};

}  // namespace

TEST(FileSet, ASetAcrossTwoFoldersIsPutInPlaceByOneJournalThatGoesAfter)
{
    TwoFolders f;
    archive::ReplaceTogether(f.project, f.Stage());
    EXPECT_EQ(f.Contents(), kNew);
    EXPECT_EQ(f.Entries(), kFiles);

    // Nothing staged is left when the set is given up before it is decided.
    const archive::FileSet set = f.Stage();
    archive::DiscardStaged(set);
    EXPECT_EQ(f.Entries(), kFiles);
}

TEST(FileSet, ASetStoppedOnceDecidedIsCompletedByAReaderOfEitherFolder)
{
    for (bool fromLayers : {false, true}) {
        SCOPED_TRACE(fromLayers ? "read from the layers' folder" : "read from the project's folder");
        TwoFolders f;
        ASSERT_NO_FATAL_FAILURE(f.StopOnceDecided());
        ASSERT_EQ(f.Contents(), kOld) << "stopped before the first rename";
        // A reader of one folder only (a layer opened by another project,
        // or the project opened) completes the set in both, then clears up.
        EXPECT_EQ(kill_child::InNewProcess([&] {
                      archive::RemoveLeftovers(fromLayers ? f.layers : f.project);
                      return 0;
                  }),
                  0);
        EXPECT_EQ(f.Contents(), kNew);
        EXPECT_EQ(kill_child::InNewProcess([&] {
                      archive::RemoveLeftovers(f.project);
                      archive::RemoveLeftovers(f.layers);
                      return 0;
                  }),
                  0);
        EXPECT_EQ(f.Entries(), kFiles);
    }
}

TEST(FileSet, AFileWrittenAloneAfterAStoppedSetIsNotReplacedByThatSetLater)
{
    TwoFolders f;
    ASSERT_NO_FATAL_FAILURE(f.StopOnceDecided());
    // The next program writes the project file alone, then a reader comes.
    EXPECT_EQ(kill_child::InNewProcess([&] {
                  archive::WriteFilesWhole({{f.kvn, "newest"}});
                  return 0;
              }),
              0);
    EXPECT_EQ(kill_child::InNewProcess([&] {
                  archive::RemoveLeftovers(f.project);
                  archive::RemoveLeftovers(f.layers);
                  return 0;
              }),
              0);
    EXPECT_EQ(f.Contents(), (QList<QByteArray>{"newest", "new", "new", "new"}));
    EXPECT_EQ(f.Entries(), kFiles);
}

TEST(FileSet, AJournalNeverMovesOrDeletesFilesThatAreNotItsOwn)
{
    TwoFolders f;
    Write(f.layers + QStringLiteral("/notes.txt"), "mine");
    Write(f.root.filePath(QStringLiteral("other.txt")), "mine");
    // Journals as a killed save would leave them, each naming one thing a
    // save never does.
    const struct {
        const char* what;
        QByteArray lines;
    } cases[] = {
        {"a user's file put over a target", "R ../layers/notes.txt ../layers/wells.shp\n"},
        {"a staged file put into another folder", "R .p.kvn.karvelin-1-1.tmp ../layers/wells.shp\n"},
        {"a file deleted outside the set's folders", "R .p.kvn.karvelin-1-1.tmp p.kvn\nD ../other.txt\n"},
        {"a user's folder removed as a stage", "R .p.kvn.karvelin-1-1.tmp p.kvn\nS ../layers\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(f.project + QStringLiteral("/.p.kvn.karvelin-1-1.tmp"), "staged");
        const QString journal = f.project + QStringLiteral("/.p.kvn.karvelin-1-2.renames");
        Write(journal, "karvelin file set 1\n" + c.lines + "end\n");
        EXPECT_TRUE(archive::CompleteJournals(f.project).isEmpty());
        EXPECT_EQ(f.Contents(), kOld);
        EXPECT_EQ(Read(f.layers + QStringLiteral("/notes.txt")), "mine");
        EXPECT_EQ(Read(f.root.filePath(QStringLiteral("other.txt"))), "mine");
        QFile::remove(journal);
    }
}
