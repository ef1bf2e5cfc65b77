#pragma once
// The start-up window: the program's picture with its version and legal notice.

#include "app/shell/file_version.h"

#include <QWidget>

class QLabel;

class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    // Reads the running program's version block into the two labels.
    void FormShow();

    QLabel* imgSplash = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCopyright = nullptr;
    TFileVersion verFile;

protected:
    void showEvent(QShowEvent* event) override;
};
