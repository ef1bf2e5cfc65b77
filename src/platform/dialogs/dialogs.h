#pragma once
// Message, confirmation and input boxes and file choosers behind one
// interface, so that every caller can be driven by a script in tests.

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

enum class MessageIcon { None, Information, Warning, Error };
// The answers of the question asked before unsaved work would be dropped.
enum class SaveChoice { Save, Discard, Cancel };

// A message text as a box shows it: a carriage return between two lines
// (the messages' own line break) becomes a line break.
QString BoxText(const QString& text);

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal message with one OK button. MessageIcon::None is the plain box.
    virtual void showMessage(MessageIcon icon, const QString& text) = 0;
    // A confirmation with Yes and No; true for Yes.
    virtual bool askYesNo(const QString& text) = 0;
    // A one-line input box; nullopt when cancelled.
    virtual std::optional<QString> askText(const QString& caption, const QString& prompt,
                                           const QString& initial) = 0;
    // File choosers; an empty path when cancelled. The filter uses Qt's
    // "Name (*.ext);;Other (*.x)" form; selectedFilter receives the active entry.
    // startAt, when given, is a file the open chooser starts at: its folder
    // shown, the file selected.
    virtual QString openFileName(const QString& caption, const QString& filter,
                                 QString* selectedFilter = nullptr, const QString& startAt = {}) = 0;
    virtual QString saveFileName(const QString& caption, const QString& filter,
                                 QString* selectedFilter = nullptr) = 0;
    // Several files at once, in the chooser's order; empty when cancelled.
    virtual QStringList openFileNames(const QString& caption, const QString& filter,
                                      QString* selectedFilter = nullptr)
    {
        const QString one = openFileName(caption, filter, selectedFilter);
        return one.isEmpty() ? QStringList() : QStringList{one};
    }
    // The coordinate system chooser, opened on `current` (a code such as
    // "EPSG:4326", or WKT or PROJ text): the definition chosen or typed, nullopt
    // when cancelled.
    virtual std::optional<QString> askCoordinateSystem(const QString& caption, const QString& current)
    {
        return askText(caption, QStringLiteral("EPSG code, WKT or PROJ text:"), current);
    }
    // A question with Save, Discard and Cancel.
    virtual SaveChoice askSaveDiscardCancel(const QString& text)
    {
        (void)text;
        return SaveChoice::Cancel;
    }
};

} // namespace platform
