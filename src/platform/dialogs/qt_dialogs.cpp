/*
 * Implements Dialogs with Qt's modal widgets: message boxes for messages and questions,
 * QInputDialog for text, QFileDialog for files, and CoordinateSystemDialog for coordinate systems.
 * Every one is parented to parent_, the message boxes are titled with the application name, and
 * each call blocks until the user answers.
 */
#include "platform/dialogs/qt_dialogs.h"

#include "platform/dialogs/coordinate_system_dialog.h"
#include "platform/dialogs/save_file_name.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace platform {

QString BoxText(const QString& text)
{
    QString shown = text;
    // The pairs go first: replacing lone CRs first would turn "a\r\nb" into "a\n\nb", while this
    // order gives "a\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent) {}

void QtDialogs::setParent(QWidget* parent) { parent_ = parent; }

void QtDialogs::showMessage(MessageIcon icon, const QString& text)
{
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::None: boxIcon = QMessageBox::NoIcon; break;
    case MessageIcon::Information: boxIcon = QMessageBox::Information; break;
    case MessageIcon::Warning: boxIcon = QMessageBox::Warning; break;
    case MessageIcon::Error: boxIcon = QMessageBox::Critical; break;
    }
    QMessageBox box(boxIcon, QApplication::applicationName(), BoxText(text), QMessageBox::Ok, parent_);
    box.exec();
}

bool QtDialogs::askYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), BoxText(text),
                    QMessageBox::Yes | QMessageBox::No, parent_);
    return box.exec() == QMessageBox::Yes;
}

SaveChoice QtDialogs::askSaveDiscardCancel(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), BoxText(text),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent_);
    // Enter takes Save; Escape or closing the box falls to the default branch and means Cancel.
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save: return SaveChoice::Save;
    case QMessageBox::Discard: return SaveChoice::Discard;
    default: return SaveChoice::Cancel;
    }
}

std::optional<QString> QtDialogs::askCoordinateSystem(const QString& caption, const QString& current)
{
    CoordinateSystemDialog dialog(caption, current, gis::CoordinateSystemCatalog(), parent_);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The definition is the dialog's trimmed text; an accepted empty box yields an empty string,
    // not nullopt.
    return dialog.definition();
}

QStringList QtDialogs::openFileNames(const QString& caption, const QString& filter, QString* selectedFilter)
{
    // No start folder is given, so the chooser picks its own.
    return QFileDialog::getOpenFileNames(parent_, caption, QString(), filter, selectedFilter);
}

std::optional<QString> QtDialogs::askText(const QString& caption, const QString& prompt,
                                          const QString& initial)
{
    bool ok = false;
    // ok is false when cancelled, so an accepted empty line comes back as an empty string rather
    // than nullopt.
    const QString text = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::openFileName(const QString& caption, const QString& filter, QString* selectedFilter,
                                const QString& startAt)
{
    // A file name as the folder argument opens its folder with it selected.
    return QFileDialog::getOpenFileName(parent_, caption, startAt, filter, selectedFilter);
}

QString QtDialogs::saveFileName(const QString& caption, const QString& filter, QString* selectedFilter)
{
    // The chooser adds the chosen entry's suffix itself, so its own "replace?"
    // question sees the name that will be written.
    QFileDialog dialog(parent_, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Seeds the suffix from the entry selected at opening, then follows each entry the user picks;
    // the connection dies with the dialog, so the reference capture cannot outlive it.
    dialog.setDefaultSuffix(FilterSuffix(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& entry) { dialog.setDefaultSuffix(FilterSuffix(entry)); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // The active entry is reported only when a file was accepted; on cancel selectedFilter keeps
    // its old value.
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

} // namespace platform
