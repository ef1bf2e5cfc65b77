/*
 * Lays out a text field beside a "..." button and turns the field's signals into the picker's own.
 * Text changes pass straight through. Enter, a finished browse, or a focus-out with a new name
 * each call close, which stores the text in lastClosed_ and emits chosen. lastClosed_ is what
 * stops Enter from being reported twice.
 */
#include "platform/ribbon/file_picker.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace ribbon {

FilePicker::FilePicker(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("field"));
    row->addWidget(field_, 1);
    browse_ = new QToolButton(this);
    browse_->setObjectName(QStringLiteral("browse"));
    browse_->setText(QStringLiteral("..."));
    browse_->setToolTip(QStringLiteral("Choose a file"));
    row->addWidget(browse_);
    // Focus given to the picker goes to the text field.
    setFocusProxy(field_);

    connect(field_, &QLineEdit::textChanged, this, &FilePicker::textChanged);
    connect(field_, &QLineEdit::returnPressed, this, &FilePicker::close);
    // Focus leaving the field (editingFinished also follows Enter: then the name is unchanged).
    connect(field_, &QLineEdit::editingFinished, this, [this] {
        // A field that was never closed compares against an empty lastClosed_, so leaving it empty
        // emits nothing.
        if (field_->text() != lastClosed_)
            close();
    });
    connect(browse_, &QToolButton::clicked, this, &FilePicker::browse);
}

QString FilePicker::fileName() const
{
    return field_->text();
}

void FilePicker::setFileName(const QString& name)
{
    field_->setText(name);
}

void FilePicker::browse()
{
    const QString current = field_->text();
    // A set chooser takes precedence over QFileDialog; the current name is passed to either as the
    // starting point.
    const QString name = chooser_ ? chooser_(current) : QFileDialog::getOpenFileName(this, QString(), current);
    // An empty answer (cancelled) keeps the field's text, but close still runs, so chosen is
    // emitted either way.
    if (!name.isEmpty())
        field_->setText(name);
    close();
}

void FilePicker::close()
{
    // Recorded before chosen is emitted, so the editingFinished that follows Enter finds the text
    // unchanged.
    lastClosed_ = field_->text();
    emit chosen();
}

}  // namespace ribbon
