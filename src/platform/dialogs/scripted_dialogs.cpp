/*
 * ScriptedDialogs answers every Dialogs call from a queue of expectations filled by the expect
 * methods, which chain by returning *this. Each call funnels through take with a kind and a text,
 * which logs the prompt to shown_, checks it against the queue's front, and either pops it or
 * reports the mismatch and returns null. Callers turn null into their cancel answer: No, nullopt,
 * an empty name or list, or SaveChoice::Cancel. Anything still queued when the object is destroyed
 * is reported as never shown.
 */
#include "platform/dialogs/scripted_dialogs.h"

#include <utility>

namespace platform {

QString MessageIconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None: return QStringLiteral("message");
    case MessageIcon::Information: return QStringLiteral("information");
    case MessageIcon::Warning: return QStringLiteral("warning");
    case MessageIcon::Error: return QStringLiteral("error");
    }
    // Reached only for a value outside the enumerators; it falls back to the plain message's name.
    return QStringLiteral("message");
}

ScriptedDialogs::ScriptedDialogs(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    // The handler is called once per leftover, in queue order, so a test sees each missing prompt.
    for (const Expected& e : expected_)
        onFailure_("expected prompt never shown: " + (e.kind + ": " + e.text).toStdString());
}

ScriptedDialogs& ScriptedDialogs::expectMessage(MessageIcon icon, const QString& text)
{
    // The answer slot holds an empty text that showMessage never reads.
    expected_.push_back({MessageIconName(icon), text, QString(), {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectYesNo(const QString& text, bool answer)
{
    expected_.push_back({QStringLiteral("confirmation"), text,
                         answer ? QStringLiteral("Yes") : QStringLiteral("No"), {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectText(const QString& prompt, std::optional<QString> answer)
{
    expected_.push_back({QStringLiteral("input"), prompt, std::move(answer), {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFile(const QString& caption, const QString& answer,
                                                 const QString& selectedFilter)
{
    expected_.push_back({QStringLiteral("open file"), caption, answer, selectedFilter});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(const QString& caption, const QString& answer,
                                                 const QString& selectedFilter)
{
    expected_.push_back({QStringLiteral("save file"), caption, answer, selectedFilter});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFiles(const QString& caption, const QStringList& answer,
                                                  const QString& selectedFilter)
{
    // The answer travels as one text: the names cannot hold a line break.
    expected_.push_back({QStringLiteral("open files"), caption, answer.join(QLatin1Char('\n')), selectedFilter});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveDiscardCancel(const QString& text, SaveChoice answer)
{
    const QString name = answer == SaveChoice::Save      ? QStringLiteral("Save")
                         : answer == SaveChoice::Discard ? QStringLiteral("Discard")
                                                         : QStringLiteral("Cancel");
    expected_.push_back({QStringLiteral("save, discard or cancel"), text, name, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectCoordinateSystem(const QString& caption, std::optional<QString> answer)
{
    expected_.push_back({QStringLiteral("coordinate system"), caption, std::move(answer), {}});
    return *this;
}

const ScriptedDialogs::Expected* ScriptedDialogs::take(const QString& kind, const QString& text)
{
    // Logged before any check, so shown_ also lists prompts that failed.
    shown_.append(kind + ": " + text);
    if (expected_.empty()) {
        onFailure_("unexpected prompt: " + (kind + ": " + text).toStdString());
        return nullptr;
    }
    const Expected& next = expected_.front();
    // Kind and text must both match exactly, case included.
    if (next.kind != kind || next.text != text) {
        onFailure_("prompt " + (kind + ": " + text).toStdString() + " where " +
                   (next.kind + ": " + next.text).toStdString() + " was expected");
        return nullptr;
    }
    // Copied out before pop_front destroys the front element; the returned pointer stays valid
    // until the next take overwrites current_.
    current_ = next;
    expected_.pop_front();
    return &current_;
}

void ScriptedDialogs::showMessage(MessageIcon icon, const QString& text)
{
    take(MessageIconName(icon), text);
}

bool ScriptedDialogs::askYesNo(const QString& text)
{
    const Expected* e = take(QStringLiteral("confirmation"), text);
    // A failed match gives null and so No.
    return e && e->answer == QStringLiteral("Yes");
}

// Matches on the prompt alone; the caption and initial text are ignored.
std::optional<QString> ScriptedDialogs::askText(const QString&, const QString& prompt, const QString&)
{
    const Expected* e = take(QStringLiteral("input"), prompt);
    if (!e)
        return std::nullopt;
    return e->answer;
}

QString ScriptedDialogs::openFileName(const QString& caption, const QString&, QString* selectedFilter,
                                     const QString& startAt)
{
    // Recorded before matching, so the start path is logged even when the prompt fails.
    openStartPaths_.append(startAt);
    const Expected* e = take(QStringLiteral("open file"), caption);
    if (!e)
        return QString();
    if (selectedFilter)
        *selectedFilter = e->selectedFilter;
    // An answer of empty text returns an empty name, which callers treat as cancel.
    return e->answer.value_or(QString());
}

QString ScriptedDialogs::saveFileName(const QString& caption, const QString&, QString* selectedFilter)
{
    const Expected* e = take(QStringLiteral("save file"), caption);
    if (!e)
        return QString();
    if (selectedFilter)
        *selectedFilter = e->selectedFilter;
    return e->answer.value_or(QString());
}

QStringList ScriptedDialogs::openFileNames(const QString& caption, const QString&, QString* selectedFilter)
{
    const Expected* e = take(QStringLiteral("open files"), caption);
    // An empty joined answer means the test scripted an empty list, which cancels.
    if (!e || e->answer.value_or(QString()).isEmpty())
        return {};
    if (selectedFilter)
        *selectedFilter = e->selectedFilter;
    // Splits the text built in expectOpenFiles back into names.
    return e->answer->split(QLatin1Char('\n'));
}

SaveChoice ScriptedDialogs::askSaveDiscardCancel(const QString& text)
{
    const Expected* e = take(QStringLiteral("save, discard or cancel"), text);
    if (e && e->answer == QStringLiteral("Save"))
        return SaveChoice::Save;
    if (e && e->answer == QStringLiteral("Discard"))
        return SaveChoice::Discard;
    // No match, or any other answer, cancels.
    return SaveChoice::Cancel;
}

std::optional<QString> ScriptedDialogs::askCoordinateSystem(const QString& caption, const QString&)
{
    // Matched on the caption; the opening definition is ignored.
    const Expected* e = take(QStringLiteral("coordinate system"), caption);
    if (!e)
        return std::nullopt;
    return e->answer;
}

} // namespace platform
