#pragma once
// The shared open dialog: a caption, a filter and options that stay set
// between commands (callers overwrite them before showing it), shown through
// the injectable dialogs. The chosen files and the chosen filter entry
// (counted from 1) are kept after it closes.

#include <QString>
#include <QStringList>

namespace platform {
class Dialogs;
}

namespace gismap {

class OpenDialog {
public:
    enum Option { HideReadOnly = 1, AllowMultiSelect = 2, EnableSizing = 4 };

    QString Title;
    QString Filter;  // Qt's form: "Name (*.a *.b);;Other (*.c)"
    int Options = 0;
    int FilterIndex = 1;
    QStringList Files;

    // True when the user chose a file. The dialogs interface answers one file,
    // so Files holds one path even when multiple selection is allowed.
    // startAt, when given, is the file the chooser opens at (selected in its folder).
    bool Execute(platform::Dialogs& dialogs, const QString& startAt = {});
    // The same with several files chosen at once, all kept in Files in the chooser's order.
    bool ExecuteMany(platform::Dialogs& dialogs);

private:
    bool Finish(const QStringList& entries, const QString& selected, const QStringList& files);
};

}  // namespace gismap
