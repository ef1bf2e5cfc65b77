// Changes to the tree and the inspector's values are asked about, together
// with the map's edits and once, before closing the window, New, Open or a
// recent project drops them; Cancel keeps everything as it was.
#include "app/shell/frm_main.h"
#include "platform/archive/zip_archive.h"
#include "platform/inspector/inspector_widget.h"
#include "platform/tree/object_tree.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

using platform::SaveChoice;

const QString kQuestion = QStringLiteral("The new project has changes that are not saved:\r"
                                         "the object tree and its values\rSave them?");

struct Window {
    ProgramFolder folder;
    TfrmMain window{folder.context()};

    Window()
    {
        window.resize(1200, 800);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    platform::ScriptedDialogs& dialogs() { return *folder.dialogs; }
    tree::Node* root() { return window.FTree->topLevel().front().get(); }

    // The study area clicked in the tree and a new name typed into the inspector.
    void renameInInspector(const QString& name)
    {
        const QRect place = window.vstTree->visualRect(window.FTree->indexFromNode(root()));
        QTest::mouseClick(window.vstTree->viewport(), Qt::LeftButton, {}, place.center());
        platform::InspectorWidget& inspector = *window.nxtInspector;
        const int row = inspector.findRow(QStringLiteral("Name"));
        ASSERT_GE(row, 0);
        QWidget* editor = inspector.editor(row);
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line && editor)
            line = editor->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        QTest::mouseClick(line, Qt::LeftButton, {}, line->rect().center());
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(line, name);
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_EQ(QString::fromStdString(root()->object->ObjName), name);
    }
    // An entry of the application menu clicked.
    void menu(const char* caption)
    {
        QMenu* applicationMenu = window.Ribbon()->applicationMenu();
        for (QAction* action : applicationMenu->actions())
            if (action->text() == QLatin1String(caption)) {
                clicks::ClickMenuEntry(*applicationMenu, *action);
                return;
            }
        FAIL() << "no entry " << caption;
    }
};

}  // namespace

TEST(UnsavedChanges, QuitNewAndOpenAskAndCancelKeepsTheChange)
{
    Window w;
    w.renameInInspector(QStringLiteral("Karoo"));
    const struct {
        const char* command;
        std::function<void(Window&)> run;
    } commands[] = {
        {"New", [](Window& x) { x.menu("New"); }},
        {"Open", [](Window& x) { x.menu("Open"); }},
        {"closing the window", [](Window& x) { x.window.close(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        w.dialogs().expectSaveDiscardCancel(kQuestion, SaveChoice::Cancel);
        c.run(w);
        EXPECT_TRUE(w.dialogs().allAnswered());
        EXPECT_TRUE(w.window.isVisible());
        EXPECT_EQ(w.root()->object->ObjName, "Karoo");
        EXPECT_EQ(w.window.StatusPanel(1), QStringLiteral("None"));
    }

    // Save: the project is saved first (under a name asked for), then Open goes on.
    const QString project = w.folder.userFolder() + QStringLiteral("/karoo.kvn");
    w.dialogs().expectSaveDiscardCancel(kQuestion, SaveChoice::Save);
    w.dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), project);
    w.dialogs().expectOpenFile(QStringLiteral("Open Project File..."), QString());
    w.menu("Open");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_EQ(w.window.StatusPanel(1), project);

    // Saved, nothing is asked; a new change is asked about by the project's name, and Discard drops it.
    w.dialogs().expectOpenFile(QStringLiteral("Open Project File..."), QString());
    w.menu("Open");
    w.renameInInspector(QStringLiteral("Karoo East"));
    w.dialogs().expectSaveDiscardCancel(
        project + QStringLiteral(" has changes that are not saved:\rthe object tree and its values\rSave them?"),
        SaveChoice::Discard);
    w.menu("New");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_EQ(w.root()->object->ObjName, "Study Area");
    EXPECT_EQ(w.window.StatusPanel(1), QStringLiteral("None"));
}

// The archive is made from the saved files: with changes not saved, Export
// asks to save them first; No makes no archive and keeps the changes, Yes
// saves and packs what the user sees.
TEST(UnsavedChanges, ExportAsksToSaveTheChangesFirst)
{
    Window w;
    const QString project = w.folder.userFolder() + QStringLiteral("/karoo.kvn");
    const QString archive = w.folder.userFolder() + QStringLiteral("/karoo.zip");
    w.renameInInspector(QStringLiteral("Karoo"));
    w.dialogs().expectSaveFile(QStringLiteral("Save Project File As..."), project);
    w.menu("Save As...");
    ASSERT_EQ(w.window.StatusPanel(1), project);
    w.renameInInspector(QStringLiteral("Karoo East"));
    const auto readProject = [&] {
        QFile f(project);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray saved = readProject();
    const QString question = project + QStringLiteral(" has changes that are not saved:\r"
                                                      "the object tree and its values\r"
                                                      "The archive holds the project as last saved. "
                                                      "Save the changes first? (No exports nothing.)");

    w.dialogs().expectYesNo(question, false);
    w.menu("Export");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_EQ(readProject(), saved);
    EXPECT_EQ(w.root()->object->ObjName, "Karoo East");

    w.dialogs().expectYesNo(question, true).expectSaveFile(QStringLiteral("Export Project File..."), archive);
    w.menu("Export");
    EXPECT_TRUE(w.dialogs().allAnswered());
    const QByteArray now = readProject();
    EXPECT_NE(now, saved);
    const auto entries = archive::ReadZip(archive);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().name, QStringLiteral("karoo.kvn"));
    EXPECT_EQ(entries.front().data, now);

    // Saved: Export asks nothing.
    QFile::remove(archive);
    w.dialogs().expectSaveFile(QStringLiteral("Export Project File..."), archive);
    w.menu("Export");
    EXPECT_TRUE(w.dialogs().allAnswered());
    EXPECT_TRUE(QFileInfo::exists(archive));
}
