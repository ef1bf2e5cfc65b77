// The external tools and help file, the two logs' save and load, and the
// selection list's reordering by drag and drop.
#include "app/shell/frm_main.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

using platform::MessageIcon;

// Members are built in declaration order: folder must exist before window, which takes
// folder.context(), and work holds the files each test writes.
struct UtilityWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};
    QTemporaryDir work;

    UtilityWindow()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The queued expectations held by the folder answer the window's messages and file dialogs in
    // order.
    platform::ScriptedDialogs& dialogs() { return *folder.dialogs; }
    // A command of the application menu, clicked in the menu.
    void menu(const char* key) { clicks::Click(*window.Ribbon(), key); }
    // A button of the "Log" page's toolbar, clicked with the page in front.
    void log(const char* key)
    {
        // The Log tab is clicked at its tab rectangle and asserted current before the ribbon key
        // is clicked.
        QTabBar* pages = window.cx_pctMain->tabBar();
        QTest::mouseClick(pages, Qt::LeftButton, {}, pages->tabRect(window.cx_pctMain->indexOf(window.cx_tshLog)).center());
        ASSERT_EQ(window.cx_pctMain->currentWidget(), window.cx_tshLog);
        clicks::Click(*window.Ribbon(), key);
    }
};

// Gathers the texts in row order, so a whole ordering can be compared at once.
QStringList items(const QListWidget& list)
{
    QStringList result;
    for (int i = 0; i < list.count(); ++i)
        result << list.item(i)->text();
    return result;
}

}  // namespace

// The expected text joins FAppPath directly to the folder name. For example, the convert command
// expects "Convert.exe does not exist in " + app + "Utilities/".
TEST(Utilities, MissingFileGivesItsMessageAndAFailedStartIsReported)
{
    UtilityWindow w;
    const QString app = w.window.FAppPath;
    const struct {
        const char* command;
        const char* folder;
        const char* file;
    } commands[] = {
        {"dx_btnUtilityChartClick", "Utilities", "TeeChartOffice.exe"},
        {"dx_btnUtilityQueryClick", "Utilities", "DbqQuery.exe"},
        {"dx_btnUtilityConvertClick", "Utilities", "Convert.exe"},
        {"dx_btnHelpFileClick", "Help", "Karvelin.chm"},
    };
    // Recorded so the end of the test can check that starting a tool leaves the process's current
    // folder unchanged.
    const QString current = QDir::currentPath();
    for (const auto& c : commands) {
        SCOPED_TRACE(c.file);
        const QString folder = QString::fromLatin1(c.folder);
        w.dialogs().expectMessage(MessageIcon::Error, QString::fromLatin1(c.file) + QStringLiteral(" does not exist in ") +
                                                          app + folder + QLatin1Char('/'));
        w.menu(c.command);
        // Each queued message must have been consumed, so the error was really shown.
        EXPECT_TRUE(w.dialogs().allAnswered());
    }

    // A program that cannot run (not executable) is reported, not passed over.
    QDir(app).mkpath(QStringLiteral("Utilities"));
    QFile exe(app + QStringLiteral("Utilities/Convert.exe"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.write("MZ");
    exe.close();
    // Owner read and write only, with no execute bit, so starting the file fails and must produce
    // the "Unable to start" message.
    exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    w.dialogs().expectMessage(MessageIcon::Error, QStringLiteral("Unable to start ") + app +
                                                      QStringLiteral("Utilities/Convert.exe"));
    w.menu("dx_btnUtilityConvertClick");
    EXPECT_EQ(QDir::currentPath(), current) << "the current folder never changes";
}

// The desktop's opener answers late: it starts, then finds that nothing on
// the machine opens the help file. That is reported, naming the file; an
// opener that opens it says nothing.
TEST(Utilities, HelpFileThatNothingOpensIsReported)
{
    UtilityWindow w;
    const QString help = w.window.FAppPath + QStringLiteral("Help/Karvelin.chm");
    QDir(w.window.FAppPath).mkpath(QStringLiteral("Help"));
    QFile file(help);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ITSF");
    file.close();

    // A stand-in for the desktop's opener, first in the search path: it notes
    // the file it was given, then answers as told.
    const QString bin = w.work.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString opened = w.work.filePath(QStringLiteral("opened"));
    // Rewrites the xdg-open script on each call. The script writes its first argument into the
    // file opened and then runs answer. opened is deleted first, so the wait below sees only this
    // call's write.
    const auto opener = [&](const QByteArray& answer) {
        QFile::remove(opened);
        QFile script(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.toUtf8() + "'\n" + answer + "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    };
    const QByteArray path = qgetenv("PATH");
    // bin goes first in PATH, so this xdg-open is found before any other; the old PATH is put back
    // at the end.
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);

    opener("exit 0");
    w.menu("dx_btnHelpFileClick");
    // The opener runs as a separate process, so the test polls with events processed until the
    // note appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opened); }));
    QFile given(opened);
    ASSERT_TRUE(given.open(QIODevice::ReadOnly));
    // The opener receives the help file's full path as its only argument.
    EXPECT_EQ(QString::fromLocal8Bit(given.readAll()), help);

    opener("echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3");
    // Expected: "Unable to open <path>", then \r, then the opener's stderr line. Both %1 markers
    // are filled with the help path.
    w.dialogs().expectMessage(MessageIcon::Error, QStringLiteral("Unable to open %1\rxdg-open: no method available "
                                                                 "for opening '%1'")
                                                      .arg(help));
    w.menu("dx_btnHelpFileClick");
    // The report comes only after the process ends, so the test waits rather than checking at
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.dialogs().allAnswered(); }));
    qputenv("PATH", path);
}

TEST(Logs, SavedAndLoadedWithTheirLines)
{
    UtilityWindow w;
    const QString lines = QStringLiteral("Yield run\nUnit 1: 12.5\n\nend");
    w.window.memLogPri->setPlainText(lines);
    const QString file = w.work.filePath(QStringLiteral("primary"));
    // The save dialog answers with a name without extension; the file is expected at that name
    // plus ".txt".
    w.dialogs().expectSaveFile(QStringLiteral("Save Output..."), file);
    w.log("dx_btnLogPriSaveClick");
    QFile saved(file + QStringLiteral(".txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved bytes are the text plus one final newline.
    EXPECT_EQ(saved.readAll(), (lines + QLatin1Char('\n')).toUtf8());

    w.log("dx_btnLogPriClearClick");
    EXPECT_TRUE(w.window.memLogPri->toPlainText().isEmpty());
    // Opening the file gives back the text without that final newline.
    w.dialogs().expectOpenFile(QStringLiteral("Open File..."), file + QStringLiteral(".txt"));
    w.log("dx_btnLogPriOpenClick");
    EXPECT_EQ(w.window.memLogPri->toPlainText(), lines);

    // The secondary log: the chosen file type gives the extension.
    w.window.memLogSec->setPlainText(QStringLiteral("a,b\n1,2"));
    const QString csv = w.work.filePath(QStringLiteral("report"));
    // The chosen filter, not the typed name, supplies ".csv".
    w.dialogs().expectSaveFile(QStringLiteral("Save Output..."), csv, QStringLiteral("Comma Separated File (*.csv)"));
    w.log("dx_btnLogSecSaveClick");
    EXPECT_TRUE(QFile::exists(csv + QStringLiteral(".csv")));
    w.log("dx_btnLogSecClearClick");
    w.dialogs().expectOpenFile(QStringLiteral("Open File..."), csv + QStringLiteral(".csv"));
    w.log("dx_btnLogSecOpenClick");
    EXPECT_EQ(w.window.memLogSec->toPlainText(), QStringLiteral("a,b\n1,2"));

    // A file written on Windows in its code page reads with its letters,
    // and one of UTF-8 as before.
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } encodings[] = {
        {"windows.txt", QByteArray("Sc\xe9nario Nord \x96 Q1\r\n5 \x80"), QStringLiteral("Sc\u00e9nario Nord \u2013 Q1\n5 \u20ac")},
        {"utf8.txt", QByteArray("Sc\xc3\xa9nario\n"), QStringLiteral("Sc\u00e9nario")},
    };
    for (const auto& e : encodings) {
        const QString path = w.work.filePath(QLatin1String(e.name));
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(e.bytes);
        written.close();
        w.dialogs().expectOpenFile(QStringLiteral("Open File..."), path);
        w.log("dx_btnLogPriOpenClick");
        EXPECT_EQ(w.window.memLogPri->toPlainText().toStdString(), e.text.toStdString()) << e.name;
    }

    // A file that cannot be read leaves the log as it was.
    const QString missing = w.work.filePath(QStringLiteral("missing.txt"));
    // Two answers are queued in order: the open dialog's path, then the error with the reason "No
    // such file or directory".
    w.dialogs()
        .expectOpenFile(QStringLiteral("Open File..."), missing)
        .expectMessage(MessageIcon::Error,
                       QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(missing));
    w.log("dx_btnLogSecOpenClick");
    // The secondary log keeps the text it had before the failed open.
    EXPECT_EQ(w.window.memLogSec->toPlainText(), QStringLiteral("a,b\n1,2"));
}

// Both panes in the monospace log font and their colours; a line longer than
// the pane wraps at its width, so its end is in view without a sideways scroll.
TEST(Logs, LongLinesWrapInsideThePaneInTheLogLook)
{
    UtilityWindow w;
    w.window.resize(1000, 700);
    w.window.show();
    // The Log page is brought to front so both panes are laid out at their real width.
    clicks::ClickPage(*w.window.cx_pctMain, w.window.cx_tshLog);
    const QString path = QStringLiteral("/home/user/projects/monitoring/") + QString(120, QLatin1Char('x')) +
                         QStringLiteral(".sqlite");
    const QString line = QStringLiteral("Import of ") + path + QStringLiteral(" done; sites: 12 of 12 placed");
    const struct {
        QPlainTextEdit* pane;
        QColor background;
        QColor text;
    } panes[] = {{w.window.memLogPri, QColor(211, 228, 246), Qt::black},
                 {w.window.memLogSec, Qt::white, QColor(0, 0, 128)}};
    for (const auto& p : panes) {
        SCOPED_TRACE(p.pane->objectName().toStdString());
        // Both panes use a fixed-pitch 8-point font.
        EXPECT_TRUE(QFontInfo(p.pane->font()).fixedPitch());
        EXPECT_EQ(p.pane->font().pointSize(), 8);
        EXPECT_EQ(p.pane->palette().color(QPalette::Base), p.background);
        EXPECT_EQ(p.pane->palette().color(QPalette::Text), p.text);

        p.pane->setPlainText(QStringLiteral("short\n") + line);
        // Lets the document lay out before the line count and scroll range are read.
        QApplication::processEvents();
        const QTextBlock block = p.pane->document()->findBlockByNumber(1);
        // Block 1 is the long line; more than one layout line means it was wrapped.
        EXPECT_GT(block.layout()->lineCount(), 1) << "a long line is wrapped";
        EXPECT_EQ(p.pane->horizontalScrollBar()->maximum(), 0) << "nothing lies beyond the right edge";
        EXPECT_FALSE(p.pane->horizontalScrollBar()->isVisible());
        QTextCursor end(p.pane->document());
        end.movePosition(QTextCursor::End);
        // The cursor rectangle at the document's end must lie inside the viewport, with no
        // sideways scrolling.
        const QRect last = p.pane->cursorRect(end);
        EXPECT_TRUE(p.pane->viewport()->rect().contains(last)) << "the line's end is in view";
        // Wrapping is only visual: the text still has one break.
        EXPECT_EQ(p.pane->toPlainText(), QStringLiteral("short\n") + line) << "wrapping adds no line breaks";
    }
}

TEST(SelectionList, DragMovesTheItemToTheDropPosition)
{
    UtilityWindow w;
    QListWidget& list = *w.window.lbxResult;
    list.resize(200, 300);
    // The centre of a row's rectangle, as a point in the list's coordinates.
    auto centre = [&](int row) { return list.visualItemRect(list.item(row)).center(); };
    const struct {
        int from;
        int to;  // -1: below the last item
        // The dragged item is taken out and put in at the drop row. For example, from 0 to 2 gives
        // B, C, A, D; from 1 to below the last item gives A, C, D, B; and 3 onto 3 changes
        // nothing.
        QStringList expected;
    } cases[] = {
        {2, 0, {"C", "A", "B", "D"}},
        {0, 2, {"B", "C", "A", "D"}},
        {1, -1, {"A", "C", "D", "B"}},
        {3, 3, {"A", "B", "C", "D"}},
    };
    for (const auto& c : cases) {
        list.clear();
        list.addItems({"A", "B", "C", "D"});
        // The handlers are called directly, with no real drag: the press chooses the item under
        // the point, and the drop moves it.
        w.window.lbxResultMouseDown(centre(c.from));
        // With four rows in a 300 px list, 2 px above the viewport's bottom lies below the last
        // item.
        const QPoint drop = c.to >= 0 ? centre(c.to) : QPoint(5, list.viewport()->height() - 2);
        w.window.lbxResultDragDrop(drop);
        EXPECT_EQ(items(list), c.expected) << c.from << " -> " << c.to;
    }
    // A drag that starts where no item lies moves nothing.
    w.window.lbxResultMouseDown(QPoint(5, list.viewport()->height() - 2));
    w.window.lbxResultDragDrop(centre(0));
    EXPECT_EQ(items(list), (QStringList{"A", "B", "C", "D"}));

    // DragOver accepts only the list itself as the source; another widget or null is refused.
    EXPECT_TRUE(w.window.lbxResultDragOver(&list));
    EXPECT_FALSE(w.window.lbxResultDragOver(w.window.memLogPri));
    EXPECT_FALSE(w.window.lbxResultDragOver(nullptr));
}
