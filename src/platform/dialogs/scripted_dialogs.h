#pragma once
// Dialogs for tests: the prompts a test expects, in order, each with its
// answer. A prompt that differs from the next expected one, or comes when
// none is expected, is reported to the failure handler (a test hands in one
// that fails the test) and answered with "cancel". Expectations left over
// when the object goes are reported too.

#include "platform/dialogs/dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <string>

namespace platform {

class ScriptedDialogs final : public Dialogs {
public:
    using FailureHandler = std::function<void(const std::string&)>;

    explicit ScriptedDialogs(FailureHandler onFailure);
    ~ScriptedDialogs() override;

    ScriptedDialogs& expectMessage(MessageIcon icon, const QString& text);
    ScriptedDialogs& expectYesNo(const QString& text, bool answer);
    ScriptedDialogs& expectText(const QString& prompt, std::optional<QString> answer);
    // An empty answer cancels; selectedFilter is handed back as the active entry.
    ScriptedDialogs& expectOpenFile(const QString& caption, const QString& answer,
                                    const QString& selectedFilter = {});
    ScriptedDialogs& expectSaveFile(const QString& caption, const QString& answer,
                                    const QString& selectedFilter = {});
    // An empty list cancels.
    ScriptedDialogs& expectOpenFiles(const QString& caption, const QStringList& answer,
                                     const QString& selectedFilter = {});
    ScriptedDialogs& expectSaveDiscardCancel(const QString& text, SaveChoice answer);
    // The coordinate system chooser of that caption; nullopt cancels.
    ScriptedDialogs& expectCoordinateSystem(const QString& caption, std::optional<QString> answer);

    // Every prompt shown so far, as "kind: text" lines.
    const QStringList& shown() const { return shown_; }
    bool allAnswered() const { return expected_.empty(); }
    // Where each open chooser was told to start, in order (empty: nowhere given).
    const QStringList& openStartPaths() const { return openStartPaths_; }

    void showMessage(MessageIcon icon, const QString& text) override;
    bool askYesNo(const QString& text) override;
    std::optional<QString> askText(const QString& caption, const QString& prompt,
                                   const QString& initial) override;
    QString openFileName(const QString& caption, const QString& filter,
                         QString* selectedFilter, const QString& startAt = {}) override;
    QString saveFileName(const QString& caption, const QString& filter,
                         QString* selectedFilter) override;
    QStringList openFileNames(const QString& caption, const QString& filter,
                              QString* selectedFilter) override;
    SaveChoice askSaveDiscardCancel(const QString& text) override;
    std::optional<QString> askCoordinateSystem(const QString& caption, const QString& current) override;

private:
    struct Expected {
        QString kind;
        QString text;
        std::optional<QString> answer;
        QString selectedFilter;
    };
    // Takes the next expectation if it matches, else reports and returns null.
    const Expected* take(const QString& kind, const QString& text);

    FailureHandler onFailure_;
    std::deque<Expected> expected_;
    Expected current_;
    QStringList shown_;
    QStringList openStartPaths_;
};

QString MessageIconName(MessageIcon icon);

} // namespace platform
