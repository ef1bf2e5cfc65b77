#pragma once
// Runs a workbook import on a thread of its own while the window repaints:
// the status bar's progress bar follows the rows read, a Cancel button
// beside it stops the import, and the window's other controls are disabled
// meanwhile so no second command starts.

#include "database/workbook_import.h"

#include <QPointer>
#include <QPushButton>

#include <atomic>

class QMainWindow;
class QProgressBar;

class WindowImportRunner final : public ImportControl {
public:
    WindowImportRunner(QMainWindow& window, QProgressBar& progressBar);

    void progress(qint64 done, qint64 total) override;
    bool cancelled() const override { return cancel_.load(); }
    void run(const std::function<void()>& work) override;

    // The button shown while the import runs (null otherwise).
    QPushButton* cancelButton() const { return button_; }
    void cancel() { cancel_.store(true); }

private:
    QMainWindow& window_;
    QProgressBar& progressBar_;
    QPointer<QPushButton> button_;
    std::atomic<bool> cancel_{false};
    std::atomic<qint64> done_{0};
    std::atomic<qint64> total_{0};
};
