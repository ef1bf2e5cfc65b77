/*
 * Drives chart export and the chart editor through scripted dialogs, checking the file each export
 * leaves, or the error it reports, against a save-file answer and filter. Each case builds a fresh
 * ScriptedDialogs that expects a save dialog and, for refused cases, one error message. The
 * write-failure test sets a file size limit around the export, then reads the earlier file back
 * and counts the folder's entries. The editor test opens ChartEditor on a view, changes widgets
 * found by object name, and checks the view's look after reject and then after accept.
 */
#include "platform/chart/chart_editor.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/chart_view.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "fixtures/file_size_limit.h"

#include <QCheckBox>
#include <QDir>
#include <QChart>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QValueAxis>
#include <gtest/gtest.h>



namespace {

using platform::MessageIcon;
using platform::ScriptedDialogs;

ScriptedDialogs Scripted()
{
    // Every mismatch between what the code asks and what the script expects becomes a non-fatal
    // gtest failure, so one test can report several.
    return ScriptedDialogs([](const std::string& m) { ADD_FAILURE() << m; });
}

TEST(ChartExport, SavesThePictureInTheChosenFormatOrSaysWhyNot)
{
    QTemporaryDir dir;
    chart::ChartView view;
    view.resize(320, 200);
    view.create<chart::LineSeries>()->addXY(1, 1);
    view.refresh();

    // An answer without a suffix takes the first pattern of the chosen filter: "a" with the PNG
    // filter writes a.png, and "b" with the JPEG filter writes b.jpg. An unknown suffix is refused
    // with no reason added, and a missing folder adds the system's reason.
    const struct {
        QString answer;
        QString filter;
        QString written;  // empty: refused
        QString reason;   // the system's, after the message
    } cases[] = {
        {dir.filePath("a"), "PNG image (*.png)", dir.filePath("a.png"), ""},
        {dir.filePath("b"), "JPEG image (*.jpg *.jpeg)", dir.filePath("b.jpg"), ""},
        {dir.filePath("c.svg"), "", dir.filePath("c.svg"), ""},
        {dir.filePath("d.pdf"), "", dir.filePath("d.pdf"), ""},
        {dir.filePath("e.xyz"), "", "", ""},
        {dir.filePath("missing/f.png"), "", "",
         "\nCannot create file \"" + dir.filePath("missing/f.png") + "\". No such file or directory"},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs = Scripted();
        dialogs.expectSaveFile("Export Chart", c.answer, c.filter);
        // Only refused cases expect the error, so a message shown after a good write fails through
        // the script.
        if (c.written.isEmpty())
            dialogs.expectMessage(MessageIcon::Error, "Unable to save the chart to " + c.answer + c.reason);
        // ExportChart returns true exactly when a file was written.
        EXPECT_EQ(chart::ExportChart(view, dialogs), !c.written.isEmpty()) << c.answer.toStdString();
        if (!c.written.isEmpty()) {
            EXPECT_GT(QFile(c.written).size(), 0) << c.written.toStdString();
        }
    }
    // The PNG has the view's pixel size of 320 x 200.
    EXPECT_EQ(QImage(dir.filePath("a.png")).size(), QSize(320, 200));

    ScriptedDialogs cancelled = Scripted();
    // An empty answer counts as a cancel: no file, no message, and a false result.
    cancelled.expectSaveFile("Export Chart", "");
    EXPECT_FALSE(chart::ExportChart(view, cancelled));
}

// A file size limit stands in for a full disk: every format's write fails
// part way, is reported, and leaves the earlier file as it was and no cut one.
TEST(ChartExport, AFailedWriteKeepsTheEarlierFileAndLeavesNothingBehind)
{
    QTemporaryDir dir;
    chart::ChartView view;
    view.resize(640, 400);
    view.create<chart::LineSeries>()->addXY(1, 1);
    view.look.title = "Firm Yield";
    view.refresh();

    // Raster and vector formats alike must go through the same failure path.
    for (const char* ext : {"png", "bmp", "svg", "pdf"}) {
        const QString path = dir.filePath(QStringLiteral("chart.") + QLatin1String(ext));
        {
            QFile earlier(path);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("old");
        }
        ScriptedDialogs dialogs = Scripted();
        dialogs.expectSaveFile("Export Chart", path)
            .expectMessage(MessageIcon::Error, "Unable to save the chart to " + path +
                                                   "\nCannot write file \"" + path + "\". File too large");
        bool saved = true;
        {
            // The test relies on each format's output at 640 x 400 exceeding 200 bytes, so the
            // write fails part way; the scope lifts the limit before the file is read back.
            const FileSizeLimit limit(200);
            ASSERT_TRUE(limit.set());
            saved = chart::ExportChart(view, dialogs);
        }
        EXPECT_FALSE(saved) << ext;
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll().toStdString(), "old") << ext;
        // Hidden files count too, so a leftover temporary beside the earlier file would fail here.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << ext;
        // Removing the file keeps the next format's count of one about its own file.
        earlier.remove();
    }
}

TEST(ChartEditor, WritesTheLookBackOnlyWhenAccepted)
{
    chart::ChartView view;
    view.create<chart::LineSeries>()->addXY(1, 1);
    view.look.title = "EARTH Method";
    view.refresh();
    {
        chart::ChartEditor editor(view);
        EXPECT_EQ(editor.findChild<QLineEdit*>("title")->text(), "EARTH Method");
        editor.findChild<QCheckBox*>("titleVisible")->setChecked(true);
        // The change to the checkbox goes no further than the editor, so the view's look keeps
        // titleVisible false.
        editor.reject();
        EXPECT_FALSE(view.look.titleVisible);
    }
    chart::ChartEditor editor(view);
    editor.findChild<QCheckBox*>("titleVisible")->setChecked(true);
    editor.findChild<QLineEdit*>("leftTitle")->setText("Rainfall (mm/month)");
    editor.findChild<QCheckBox*>("leftInverted")->setChecked(true);
    // Accepting writes the look back and applies it: the title shows and the single vertical axis
    // takes the new title and inversion.
    editor.accept();
    EXPECT_EQ(view.chart()->title(), "EARTH Method");
    const auto axes = view.chart()->axes(Qt::Vertical);
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(axes[0]->titleText(), "Rainfall (mm/month)");
    EXPECT_TRUE(axes[0]->isReverse());
}

}  // namespace
