#include "platform/widgets/completion_clicks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QChildEvent>
#include <QCompleter>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace platform {

namespace {

// On a completion list: a press outside it closes the list and goes on to the
// window under the pointer as the press it is, so that the release which
// follows completes a click there.
class ClickPasser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto* list = qobject_cast<QWidget*>(watched);
        const auto* press = static_cast<QMouseEvent*>(event);
        if (!list || list->rect().contains(press->position().toPoint()))
            return false;
        const QPoint global = press->globalPosition().toPoint();
        list->hide();
        QWidget* target = QApplication::widgetAt(global);
        QWindow* window = target ? target->window()->windowHandle() : nullptr;
        if (window) {
            const QPointF at = window->mapFromGlobal(global);
            QMouseEvent again(QEvent::MouseButtonPress, at, at, press->globalPosition(), press->button(),
                              press->buttons(), press->modifiers(), press->pointingDevice());
            QCoreApplication::sendEvent(window, &again);
        }
        return true;
    }
};

// On the owner and its dialogs: each dialog made gets the passing of clicks
// when it shows (its fields are all there by then).
class DialogWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && watched == parent()) {
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                child->installEventFilter(this);
        } else if (event->type() == QEvent::Show && watched != parent()) {
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                PassClicksPastCompletions(*dialog);
        }
        return false;
    }
};

}  // namespace

void PassClicksPastCompletions(QWidget& window)
{
    for (QLineEdit* field : window.findChildren<QLineEdit*>()) {
        QCompleter* completer = field->completer();
        if (!completer)
            continue;
        // The list is made (with the completer's own watch on it) before the
        // passer goes on, so that the passer sees a press first.
        QAbstractItemView* list = completer->popup();
        if (list->property("passesClicks").toBool())
            continue;
        list->setProperty("passesClicks", true);
        // Where the window system would repeat the press itself, it must not.
        list->setAttribute(Qt::WA_NoMouseReplay);
        list->installEventFilter(new ClickPasser(list));
    }
}

void PassClicksPastCompletionsOfDialogs(QWidget& owner)
{
    owner.installEventFilter(new DialogWatcher(&owner));
}

}  // namespace platform
