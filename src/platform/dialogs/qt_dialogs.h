/*
 * QtDialogs overrides every Dialogs call with a real Qt dialog, all parented to one widget that
 * setParent can change between calls.
 */
#pragma once
// The real dialogs: QMessageBox, QInputDialog and QFileDialog.

#include "platform/dialogs/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace platform {

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr);
    void setParent(QWidget* parent);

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
    // A QPointer becomes null when its widget is deleted, so dialogs opened after the owner window
    // is gone get no parent instead of a dangling one.
    QPointer<QWidget> parent_;
};

} // namespace platform
