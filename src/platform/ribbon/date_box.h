#pragma once
// A ribbon date box: a date edit whose typed text is taken whole. Typing
// (anywhere, in any order, a section or the whole text) only edits the text;
// Enter or leaving the box confirms it: the text is read as one date, brought
// into the allowed span and then counts as the user's change. Text that is no
// date gives back the date shown before; Esc does so too. Arrow keys and the
// calendar change the date at once, as a date edit does.

#include <QDate>
#include <QDateEdit>

namespace ribbon {

class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // The date a typed text stands for: the shown format first, then the
    // locale's and a few common ones; null when it is none. A two-digit year
    // is the year of that ending nearest the date shown, inside the allowed
    // span when one is.
    QDate parse(const QString& text) const;

protected:
    QValidator::State validate(QString& text, int& position) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QDate withCentury(QDate parsed) const;
    bool isSpecialText(const QString& text) const;
    void setTyping(bool typing);
    // The typed text rewritten as the date it stands for, within the span,
    // for the date edit's own confirmation to take.
    void normaliseTypedText();
    void revertTypedText();

    bool m_typing = false;
};

} // namespace ribbon
