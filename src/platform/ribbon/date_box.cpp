#include "platform/ribbon/date_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>

namespace ribbon {

namespace {

// A format that writes the year with two digits ("yy", not "yyyy").
bool HasTwoDigitYear(const QString& format)
{
    return format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyy"));
}

} // namespace

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {}

QDate DateBox::parse(const QString& text) const
{
    const QString typed = text.simplified();
    const QLocale here = locale();
    const QString formats[] = {displayFormat(),
                               here.dateFormat(QLocale::ShortFormat),
                               here.dateFormat(QLocale::LongFormat),
                               QStringLiteral("yyyy-MM-dd"),
                               QStringLiteral("d MMM yyyy"),
                               QStringLiteral("d MMMM yyyy")};
    for (const QString& format : formats) {
        // Month names in English whatever the user's language.
        for (const QLocale& language : {here, QLocale::c()}) {
            const QDate date = language.toDate(typed, format);
            if (date.isValid())
                return HasTwoDigitYear(format) ? withCentury(date) : date;
        }
    }
    return {};
}

QDate DateBox::withCentury(QDate parsed) const
{
    // The date shown, unless the box shows none yet.
    const QDate near = date() > minimumDate() ? date() : QDate::currentDate();
    const auto inSpan = [this](QDate d) { return d >= minimumDate() && d <= maximumDate(); };
    QDate best;
    for (int century = near.year() / 100 - 1; century <= near.year() / 100 + 1; ++century) {
        const QDate candidate(century * 100 + parsed.year() % 100, parsed.month(), parsed.day());
        if (!candidate.isValid())
            continue;
        if (!best.isValid() || inSpan(candidate) > inSpan(best) ||
            (inSpan(candidate) == inSpan(best) && std::abs(candidate.daysTo(near)) < std::abs(best.daysTo(near))))
            best = candidate;
    }
    return best.isValid() ? best : parsed;
}

bool DateBox::isSpecialText(const QString& text) const
{
    return !specialValueText().isEmpty() && text == specialValueText();
}

QValidator::State DateBox::validate(QString& text, int&) const
{
    // Any text may stand while it is typed; only a whole date is taken.
    return isSpecialText(text) || parse(text).isValid() ? QValidator::Acceptable : QValidator::Intermediate;
}

QDateTime DateBox::dateTimeFromText(const QString& text) const
{
    if (isSpecialText(text))
        return minimumDateTime();
    const QDate date = parse(text);
    if (!date.isValid())
        return dateTime();
    return QDateTime(std::clamp(date, minimumDate(), maximumDate()), QTime(0, 0));
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    QLineEdit* edit = lineEdit();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const QString text = event->text();
    // Typed characters edit the text only; the date edit's own section
    // handling would read each one against the others and the span.
    if (plain && !text.isEmpty() && text.at(0).isPrint()) {
        setTyping(true);
        edit->insert(text);
        event->accept();
        return;
    }
    if (m_typing && event->matches(QKeySequence::SelectAll)) {
        edit->selectAll();
        event->accept();
        return;
    }
    if (m_typing) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            edit->backspace();
            event->accept();
            return;
        case Qt::Key_Delete:
            edit->del();
            event->accept();
            return;
        case Qt::Key_Left:
            edit->cursorBackward(shift);
            event->accept();
            return;
        case Qt::Key_Right:
            edit->cursorForward(shift);
            event->accept();
            return;
        case Qt::Key_Home:
            edit->home(shift);
            event->accept();
            return;
        case Qt::Key_End:
            edit->end(shift);
            event->accept();
            return;
        case Qt::Key_Escape:
            revertTypedText();
            event->accept();
            return;
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
            // A modifier alone, pressed before the key it goes with.
            event->accept();
            return;
        default:
            // Enter and every other key take the typed text first.
            normaliseTypedText();
            break;
        }
    }
    QDateEdit::keyPressEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    // The date edit itself never saw the typing, so the date is set here.
    if (m_typing) {
        setTyping(false);
        const QDate date = parse(lineEdit()->text());
        if (date.isValid())
            setDate(std::clamp(date, minimumDate(), maximumDate()));
        revertTypedText();
    }
    QDateEdit::focusOutEvent(event);
}

void DateBox::setTyping(bool typing)
{
    // While the user types, the date edit hears nothing of the text, its
    // cursor or its selection: it would read a half-typed date (moving to
    // another section commits one) and set it or throw the typing away.
    m_typing = typing;
    lineEdit()->blockSignals(typing);
}

void DateBox::normaliseTypedText()
{
    setTyping(false);
    const QDate date = parse(lineEdit()->text());
    if (!date.isValid())
        return;  // the date edit's confirmation finds no date and keeps the one before
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(textFromDateTime(QDateTime(std::clamp(date, minimumDate(), maximumDate()), QTime(0, 0))));
}

void DateBox::revertTypedText()
{
    setTyping(false);
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(textFromDateTime(dateTime()));
}

} // namespace ribbon
