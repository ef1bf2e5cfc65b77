// Small services of the main window: the external tools and the help file,
// the two logs and their toolbar, and the selection list's drag and drop.
#include "app/shell/frm_main.h"

#include "app/shell/busy_cursor.h"
#include "platform/archive/zip_archive.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/save_file_name.h"
#include "platform/process/document_opener.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// A log file's text: UTF-8 as the logs are saved, else the Windows code page
// that a colleague's editor on Windows writes, so accented names survive a
// load and a save.
QString LogText(const QByteArray& bytes)
{
    // The bytes are decoded as one whole, so any invalid UTF-8 sequence sets hasError, and the
    // bytes are then read again under another encoding rather than kept with replacement
    // characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder windows("windows-1252", QStringDecoder::Flag::Stateless);
    // A decoder named by a string can be unavailable in a given Qt build; isValid is false then,
    // and Latin-1, which maps each byte to one character, takes over.
    if (windows.isValid())
        return windows.decode(bytes);
    return QString::fromLatin1(bytes);
}

// Adds the extension only to a name without a suffix: "notes" with "txt" gives "notes.txt", while
// "run.csv" and an empty name come back unchanged.
QString withExtension(const QString& name, const QString& extension)
{
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + QLatin1Char('.') + extension;
}

// Hands the selection list's mouse and drag events to the window's handlers.
class SelectionListEvents : public QObject {
public:
    // The filter is a child of the list, so it is destroyed with it.
    SelectionListEvents(TfrmMain& window, QObject* parent) : QObject(parent), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Returns false so that the list still handles the press itself; only the point is
            // recorded for the drop that may follow.
            window_.lbxResultMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Only drags that start in this list are accepted. Returning true keeps the list's own
            // drag handling from seeing the event.
            if (window_.lbxResultDragOver(drag->source()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (window_.lbxResultDragOver(drop->source())) {
                // The window reorders the list itself. A copy action keeps the view that started
                // the drag from also removing the source row once the drag ends.
                window_.lbxResultDragDrop(drop->position().toPoint());
                drop->setDropAction(Qt::CopyAction);  // the list moved the item itself
                drop->accept();
            }
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    TfrmMain& window_;
};

}  // namespace

// ------------------------------------------------------------------ tools and help

void TfrmMain::UtilityStart(const QString& folder, const QString& fileName, bool document)
{
    // FAppPath is joined directly to the folder, so it has to end with a separator.
    const QString path = FAppPath + folder + QLatin1Char('/') + fileName;
    // A folder with that name also fails this test.
    if (!QFileInfo(path).isFile()) {
        ShowError(fileName + QStringLiteral(" does not exist in ") + FAppPath + folder + QLatin1Char('/'));
        return;
    }
    // Started without a shell and without touching the program's current folder.
    if (!document) {
        // Only a failure to launch is reported; the tool's own exit is not watched.
        if (!QProcess::startDetached(path, QStringList()))
            ShowError(QStringLiteral("Unable to start ") + path);
        return;
    }
    // The desktop's opener may find only later that nothing opens the file.
    process::OpenDocument(path, this, [this, path](const QString& reason) {
        // The carriage return puts the reason on a line of its own.
        ShowError(QStringLiteral("Unable to open ") + path + QChar(13) + reason);
    });
}

// The three tools start as programs, while the help file is handed to whatever the desktop opens
// it with.
void TfrmMain::dx_btnUtilityChartClick() { UtilityStart(QStringLiteral("Utilities"), QStringLiteral("TeeChartOffice.exe"), false); }
void TfrmMain::dx_btnUtilityQueryClick() { UtilityStart(QStringLiteral("Utilities"), QStringLiteral("DbqQuery.exe"), false); }
void TfrmMain::dx_btnUtilityConvertClick() { UtilityStart(QStringLiteral("Utilities"), QStringLiteral("Convert.exe"), false); }
void TfrmMain::dx_btnHelpFileClick() { UtilityStart(QStringLiteral("Help"), QStringLiteral("Karvelin.chm"), true); }

// ------------------------------------------------------------------ logs

void TfrmMain::LogSave(QPlainTextEdit* log, const QString& filter)
{
    // The busy cursor stays for the whole call, including the time the dialog is open.
    BusyCursor busy(*this);
    const QString name = platform::AskSaveFileName(*FContext.dialogs, QStringLiteral("Save Output..."), filter);
    if (name.isEmpty())
        return;
    // A final newline is added only to non-empty text. LogOpen removes one again, so saving a log
    // and opening it gives back the same text.
    QString text = log->toPlainText();
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    try {
        // The text is always written as UTF-8, whichever filter was chosen.
        archive::WriteFileWhole(name, text.toUtf8());
    } catch (const archive::ArchiveError& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TfrmMain::LogOpen(QPlainTextEdit* log)
{
    BusyCursor busy(*this);
    const QString name =
        FContext.dialogs->openFileName(QStringLiteral("Open File..."), QStringLiteral("Text File (*.txt)"));
    if (name.isEmpty())
        return;
    QString text;
    try {
        // The extension is added only when the chosen name has none.
        text = LogText(archive::ReadFileWhole(withExtension(name, QStringLiteral("txt"))));
    } catch (const archive::ArchiveError& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    // Windows line ends become plain ones, then one trailing newline is dropped: "a\r\nb\r\n"
    // becomes "a\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    log->setPlainText(text);
}

void TfrmMain::dx_btnLogPriClearClick() { memLogPri->clear(); }
void TfrmMain::dx_btnLogPriSaveClick() { LogSave(memLogPri, QStringLiteral("Text File (*.txt)")); }
void TfrmMain::dx_btnLogPriOpenClick() { LogOpen(memLogPri); }
void TfrmMain::dx_btnLogSecClearClick() { memLogSec->clear(); }
void TfrmMain::dx_btnLogSecSaveClick()
{
    // The second log also offers a comma-separated filter, but the text written is the same either
    // way.
    LogSave(memLogSec, QStringLiteral("Text File (*.txt);;Comma Separated File (*.csv)"));
}
void TfrmMain::dx_btnLogSecOpenClick() { LogOpen(memLogSec); }

// ------------------------------------------------------------------ selection list

void TfrmMain::SelectionListConnect()
{
    lbxResult->setDragEnabled(true);
    lbxResult->setAcceptDrops(true);
    lbxResult->setDragDropMode(QAbstractItemView::DragDrop);
    // The filter sits on the viewport because that is where the list's mouse and drag events
    // arrive.
    lbxResult->viewport()->installEventFilter(new SelectionListEvents(*this, lbxResult));
}

// Recorded on every press; the drop uses it to find the dragged item again.
void TfrmMain::lbxResultMouseDown(const QPoint& position) { FStartPnt = position; }

bool TfrmMain::lbxResultDragOver(const QObject* source) const { return source && source == lbxResult; }

void TfrmMain::lbxResultDragDrop(const QPoint& position)
{
    const QListWidgetItem* dragged = lbxResult->itemAt(FStartPnt);
    if (!dragged)
        return;
    const int from = lbxResult->row(dragged);
    const QListWidgetItem* target = lbxResult->itemAt(position);
    // A drop below the last item moves the item to the end: with 5 rows, dropping row 1 on empty
    // space gives 4.
    const int to = target ? lbxResult->row(target) : lbxResult->count() - 1;
    if (from == to)
        return;
    // Rows after the taken one move up by one. From row 1 to row 3 in A,B,C,D,E: taking B leaves
    // A,C,D,E, and inserting at 3 gives A,C,D,B,E.
    QListWidgetItem* item = lbxResult->takeItem(from);
    lbxResult->insertItem(to, item);
}
