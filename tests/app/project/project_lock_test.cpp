// Two copies of the program on one project: the first holds it, the second
// is told who has it and may only read it; nothing either saves is lost.
#include "app/shell/frm_main.h"
#include "fixtures/kill_child.h"
#include "platform/archive/file_lock.h"
#include "platform/archive/zip_archive.h"
#include "platform/tree/object_tree.h"
#include "app/program_folder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A byte from one process to another, to take turns.
struct Signal {
    int ends[2] = {-1, -1};
    Signal() { EXPECT_EQ(::pipe(ends), 0); }
    ~Signal()
    {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    void give() { EXPECT_EQ(::write(ends[1], "x", 1), 1); }
    void await()
    {
        char c = 0;
        EXPECT_EQ(::read(ends[0], &c, 1), 1);
    }
};

std::string RootName(TfrmMain& window) { return window.FTree->topLevel().front()->object->ObjName; }

}  // namespace

TEST(ProjectLock, ASecondCopyIsToldWhoHasTheProjectAndSavesNothingOverIt)
{
    ProgramFolder folder;
    TfrmMain window(folder.context());
    window.FormShow();
    QTemporaryDir work;
    const QString project = work.filePath(QStringLiteral("p.kvn"));
    Signal firstHasIt;
    Signal secondIsDone;

    // The first copy saves the project, waits while the second tries, then saves again.
    const pid_t first = ::fork();
    if (first == 0) {
        window.FTree->topLevel().front()->object->ObjName = "First";
        folder.dialogs->expectSaveFile(QStringLiteral("Save Project File As..."), project);
        window.ProjectSaveAs();
        firstHasIt.give();
        secondIsDone.await();
        window.FTree->topLevel().front()->object->ObjName = "First again";
        window.ProjectSave();
        ::_exit(folder.dialogs->allAnswered() ? 0 : 1);
    }
    firstHasIt.await();

    // The second copy: Save As over it is refused, Open offers read-only, and
    // Save then refuses too. Each step's prompt is the exact one expected
    // (exit code 0), naming the first copy's process.
    const int second = kill_child::InNewProcess([&] {
        archive::FileLock probe;
        if (probe.take(project) != archive::FileLock::Outcome::HeldElsewhere || probe.holder().pid != first)
            return 5;
        const QString holder = probe.holder().describe();
        window.FTree->topLevel().front()->object->ObjName = "Second";
        folder.dialogs->expectSaveFile(QStringLiteral("Save Project File As..."), project);
        folder.dialogs->expectMessage(
            platform::MessageIcon::Error,
            QStringLiteral("The project %1 is open in another copy of the program: %2. It was not saved.")
                .arg(project, holder));
        window.ProjectSaveAs();
        folder.dialogs->expectSaveDiscardCancel(QStringLiteral("The new project has changes that are not saved:\r"
                                                               "the object tree and its values\rSave them?"),
                                                platform::SaveChoice::Discard);
        folder.dialogs->expectOpenFile(QStringLiteral("Open Project File..."), project);
        folder.dialogs->expectYesNo(QStringLiteral("The project %1 is open in another copy of the program: %2.\r"
                                                   "Open it read-only? (No leaves it closed.)")
                                        .arg(project, holder),
                                    true);
        folder.dialogs->expectYesNo(QStringLiteral("Connect data source?"), false);
        window.ProjectOpen();
        if (RootName(window) != "First")
            return 6;
        window.FTree->topLevel().front()->object->ObjName = "Second";
        folder.dialogs->expectMessage(platform::MessageIcon::Error,
                                      QStringLiteral("The project %1 is open read-only: another copy of the program "
                                                     "has it (%2). It was not saved; use Save As... to save it under "
                                                     "another name.")
                                          .arg(project, holder));
        window.ProjectSave();
        // No: the project is not opened at all, and what was open stays.
        folder.dialogs->expectSaveDiscardCancel(
            project + QStringLiteral(" has changes that are not saved:\rthe object tree and its values\rSave them?"),
            platform::SaveChoice::Discard);
        folder.dialogs->expectOpenFile(QStringLiteral("Open Project File..."), project);
        folder.dialogs->expectYesNo(QStringLiteral("The project %1 is open in another copy of the program: %2.\r"
                                                   "Open it read-only? (No leaves it closed.)")
                                        .arg(project, holder),
                                    false);
        window.ProjectOpen();
        if (RootName(window) != "Second")
            return 7;
        return folder.dialogs->allAnswered() ? 0 : 1;
    });
    secondIsDone.give();
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The first copy's last save is what the project holds; it let go of the lock.
    folder.dialogs->expectOpenFile(QStringLiteral("Open Project File..."), project);
    folder.dialogs->expectYesNo(QStringLiteral("Connect data source?"), false);
    window.ProjectOpen();
    EXPECT_EQ(RootName(window), "First again");
    EXPECT_TRUE(folder.dialogs->allAnswered());
}
