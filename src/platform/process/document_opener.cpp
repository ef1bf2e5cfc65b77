/*
 * Opens a document with the desktop's opener run as a watched child process, or, when no xdg-open
 * is found, through Qt's desktop services. The child's error output collects in a buffer shared by
 * its handlers and trimmed to its last kKeptErrorBytes bytes; a nonzero exit or a crash hands that
 * text, or a sentence made up when it is empty, to failed. Handlers that call failed take context
 * as their receiver, so they stop when it goes, while the handlers that delete the QProcess take
 * the child itself, so it is freed however the context fares.
 */
#include "platform/process/document_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace process {

namespace {

// The opener's error output kept for the message: its last lines, since a
// viewer it started may write much more there.
constexpr qsizetype kKeptErrorBytes = 2000;

}  // namespace

void OpenDocument(const QString& path, QObject* context, std::function<void(const QString& reason)> failed)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            failed(QStringLiteral("No program on this machine opens it (xdg-open is not installed)."));
        return;
    }
    // Not the context's child: the opener waits for the viewer it starts,
    // which must not end with the window.
    auto* child = new QProcess;
    child->setProgram(opener);
    child->setArguments({path});
    child->setStandardInputFile(QProcess::nullDevice());
    child->setStandardOutputFile(QProcess::nullDevice());
    // Shared because both handlers hold the buffer and outlive this call; it lives as long as the
    // connections that copied it.
    auto errors = std::make_shared<QByteArray>();
    QObject::connect(child, &QProcess::readyReadStandardError, child, [child, errors] {
        *errors += child->readAllStandardError();
        // Keeps only the tail: 1500 bytes held plus an 800-byte chunk makes 2300, and the first
        // 300 are dropped.
        if (errors->size() > kKeptErrorBytes)
            errors->remove(0, errors->size() - kKeptErrorBytes);
    });
    QObject::connect(child, &QProcess::finished, context,
                     [child, errors, failed, opener](int code, QProcess::ExitStatus status) {
                         *errors += child->readAllStandardError();
                         if (status == QProcess::NormalExit && code == 0)
                             return;
                         // right() trims again, since the final read above may have pushed the
                         // buffer past the limit.
                         QString reason = QString::fromLocal8Bit(errors->right(kKeptErrorBytes)).trimmed();
                         if (reason.isEmpty())
                             reason = status == QProcess::CrashExit
                                          ? QStringLiteral("%1 stopped before it opened the file.").arg(opener)
                                          : QStringLiteral("%1 ended with the code %2.").arg(opener).arg(code);
                         failed(reason);
                     });
    // Only FailedToStart is reported here: a process that never started emits no finished, while
    // crashes are reported by the finished handler.
    QObject::connect(child, &QProcess::errorOccurred, context, [child, failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed(child->errorString());
    });
    QObject::connect(child, &QProcess::finished, child, &QObject::deleteLater);
    // No finished comes after a failed start, so the process is deleted here instead.
    QObject::connect(child, &QProcess::errorOccurred, child, [child](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            child->deleteLater();
    });
    child->start();
}

}  // namespace process
