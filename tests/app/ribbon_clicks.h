#pragma once
// Pressing the window's commands as a user does: a real mouse click on the
// command's button on its ribbon tab (the tab chosen by a click on the tab bar
// first), on its entry in the application menu or a context menu, or on its
// page toolbar button; lists chosen with the keyboard. A disabled command or a
// widget that drops the click leaves the state unchanged, and the test fails.

#include "app/shell/frm_main.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QTreeView>

#include <gtest/gtest.h>

namespace clicks {

// The widget the user clicks for a command on a ribbon tab or page toolbar;
// null for menu entries.
inline QWidget* CommandWidget(const ribbon::Ribbon& ribbon, const QString& key)
{
    const ribbon::ItemSpec* spec = ribbon.item(key);
    if (!spec)
        return nullptr;
    if (spec->place == ribbon::Place::Toolbar) {
        QToolBar* bar = ribbon.toolbar(spec->container);
        return bar ? bar->widgetForAction(ribbon.action(key)) : nullptr;
    }
    if (spec->place != ribbon::Place::Tab)
        return nullptr;
    if (spec->kind == ribbon::Kind::CheckBox)
        return ribbon.findChild<QCheckBox*>(key);
    return ribbon.findChild<QToolButton*>(key);
}

// Brings a ribbon tab to the front by clicking its caption on the tab bar.
inline void ClickTab(ribbon::Ribbon& ribbon, const QString& caption)
{
    auto* bar = ribbon.findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == caption) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            ASSERT_EQ(ribbon.activeTab(), caption) << "the tab did not come to the front";
            return;
        }
    FAIL() << "no tab " << caption.toStdString();
}

// Clicks an entry of a menu: the menu is opened (a sub-menu's parents are
// not: the sub-menu itself opens where the user would see it).
inline void ClickMenuEntry(QMenu& menu, QAction& action)
{
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QRect place = menu.actionGeometry(&action);
    ASSERT_TRUE(place.isValid()) << action.text().toStdString() << " is not in its menu";
    QTest::mouseMove(&menu, place.center());
    QTest::mouseClick(&menu, Qt::LeftButton, {}, place.center());
    menu.hide();
}

// The menu that holds a command of the application menu or a context menu.
inline QMenu* MenuOf(const ribbon::Ribbon& ribbon, const ribbon::ItemSpec& spec)
{
    if (!spec.parent.isEmpty()) {
        QAction* sub = ribbon.action(spec.parent);
        return sub ? sub->menu() : nullptr;
    }
    return spec.place == ribbon::Place::ApplicationMenu ? ribbon.applicationMenu() : ribbon.popup(spec.container);
}

// Presses a command as the user does.
inline void Click(ribbon::Ribbon& ribbon, const QString& key)
{
    const ribbon::ItemSpec* spec = ribbon.item(key);
    ASSERT_NE(spec, nullptr) << "no command " << key.toStdString();
    if (spec->place == ribbon::Place::Tab)
        ClickTab(ribbon, spec->container);
    if (QWidget* widget = CommandWidget(ribbon, key)) {
        // QTest clicks a hidden widget too: a button behind a toolbar's
        // overflow arrow, which the user cannot see, must fail the click.
        if (widget->window()->isVisible()) {
            ASSERT_TRUE(widget->isVisible()) << key.toStdString() << " is not on the screen";
        }
        const QPoint at = qobject_cast<QCheckBox*>(widget) ? QPoint(6, widget->height() / 2) : widget->rect().center();
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        return;
    }
    QMenu* menu = MenuOf(ribbon, *spec);
    ASSERT_NE(menu, nullptr) << key.toStdString() << " has no button and no menu entry";
    ClickMenuEntry(*menu, *ribbon.action(key));
}
inline void Click(ribbon::Ribbon& ribbon, const char* key) { Click(ribbon, QString::fromLatin1(key)); }

// Puts a toggle or check box down (true) or up by clicking it when it is not so.
inline void SetDown(ribbon::Ribbon& ribbon, const char* key, bool down)
{
    QAction* action = ribbon.action(QString::fromLatin1(key));
    ASSERT_NE(action, nullptr) << key;
    if (action->isChecked() != down)
        Click(ribbon, key);
    ASSERT_EQ(action->isChecked(), down) << key << " did not answer the click";
}

// Chooses an entry of a ribbon list with the arrow keys, as a user does with
// the list focused.
inline void Choose(ribbon::Ribbon& ribbon, const char* key, int index)
{
    auto* combo = qobject_cast<QComboBox*>(ribbon.editor(QString::fromLatin1(key)));
    ASSERT_NE(combo, nullptr) << key;
    const ribbon::ItemSpec* spec = ribbon.item(QString::fromLatin1(key));
    if (spec && spec->place == ribbon::Place::Tab)
        ClickTab(ribbon, spec->container);
    ASSERT_TRUE(combo->isEnabled()) << key;
    while (combo->currentIndex() < index) {
        const int before = combo->currentIndex();
        QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_NE(combo->currentIndex(), before) << key;
    }
    while (combo->currentIndex() > index) {
        const int before = combo->currentIndex();
        QTest::keyClick(combo, Qt::Key_Up);
        ASSERT_NE(combo->currentIndex(), before) << key;
    }
}

// The tree's menu opened by a right click at a point of the tree's viewport
// (where no node lies the current node stays); null when it did not open.
inline QMenu* OpenTreeMenuAt(TfrmMain& window, QPoint at)
{
    if (!window.isVisible()) {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget* viewport = window.vstTree->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    QMenu* popup = window.Ribbon()->popup(QStringLiteral("dx_popTree"));
    if (!popup || !popup->isVisible()) {
        ADD_FAILURE() << "the tree's menu did not open";
        return nullptr;
    }
    return popup;
}

// A click on a node, then the tree's menu opened on it.
inline QMenu* OpenTreeMenu(TfrmMain& window, tree::Node* node)
{
    if (!window.isVisible()) {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    window.vstTree->expandAll();
    const QPoint at = window.vstTree->visualRect(window.FTree->indexFromNode(node)).center();
    QTest::mouseClick(window.vstTree->viewport(), Qt::LeftButton, {}, at);
    return OpenTreeMenuAt(window, at);
}

// Whether the user can reach a command of the open tree menu: its entry and
// the sub-menu entry that leads to it are enabled.
inline bool TreeMenuEntryEnabled(TfrmMain& window, const char* key)
{
    QAction* action = window.Ribbon()->action(QString::fromLatin1(key));
    const ribbon::ItemSpec* spec = window.Ribbon()->item(QString::fromLatin1(key));
    if (!action || !spec)
        return false;
    QAction* sub = spec->parent.isEmpty() ? nullptr : window.Ribbon()->action(spec->parent);
    return action->isEnabled() && (!sub || sub->isEnabled());
}

// Clicks a command's entry in the open tree menu; an entry of a sub-menu is
// reached by a click on the sub-menu's entry first, which opens it.
inline void ClickTreeMenuEntry(TfrmMain& window, QMenu& popup, const char* key)
{
    QAction* action = window.Ribbon()->action(QString::fromLatin1(key));
    const ribbon::ItemSpec* spec = window.Ribbon()->item(QString::fromLatin1(key));
    ASSERT_TRUE(action && spec) << key;
    ASSERT_TRUE(TreeMenuEntryEnabled(window, key)) << key << " is disabled";
    QMenu* menu = &popup;
    if (!spec->parent.isEmpty()) {
        QAction* sub = window.Ribbon()->action(spec->parent);
        const QRect place = popup.actionGeometry(sub);
        ASSERT_TRUE(place.isValid()) << spec->parent.toStdString() << " is not in the tree's menu";
        QTest::mouseMove(&popup, place.center());
        QTest::mouseClick(&popup, Qt::LeftButton, {}, place.center());
        menu = sub->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); })) << "the sub-menu did not open";
    }
    const QRect place = menu->actionGeometry(action);
    ASSERT_TRUE(place.isValid()) << key << " is not in its menu";
    QTest::mouseMove(menu, place.center());
    QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
    menu->hide();
    popup.hide();
}

// The user's way to a tree command: a click on the node, a right click that
// opens the tree's menu, a click on the menu's entry (which must be enabled).
inline void TreeMenuCommand(TfrmMain& window, tree::Node* node, const char* key)
{
    QMenu* popup = OpenTreeMenu(window, node);
    ASSERT_NE(popup, nullptr);
    ClickTreeMenuEntry(window, *popup, key);
}

// Clicks the button, radio button or check box of that text among a dialog's
// or panel's widgets; one in a scrolled list is scrolled into view first.
inline void ClickButton(QWidget& parent, const QString& text)
{
    QAbstractButton* button = nullptr;
    for (QAbstractButton* candidate : parent.findChildren<QAbstractButton*>())
        if (candidate->text() == text) {
            button = candidate;
            break;
        }
    ASSERT_NE(button, nullptr) << "no button " << text.toStdString();
    for (QWidget* w = button->parentWidget(); w && w != &parent; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            scroll->ensureWidgetVisible(button);
            break;
        }
    ASSERT_TRUE(button->isVisible()) << text.toStdString() << " is not shown";
    ASSERT_TRUE(button->isEnabled()) << text.toStdString() << " is disabled";
    const bool box = qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, box ? QPoint(6, button->height() / 2) : button->rect().center());
}

// Typing and choosing where the keys go as they do for a user: to the widget
// with the keyboard focus, which must be the widget meant or a part of it (a
// grid's cell editor). A widget that takes no focus or drops a key fails.

// The focused widget when it is owner or inside it, else null.
inline QWidget* FocusWithin(QWidget& owner)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == &owner || owner.isAncestorOf(focus)) ? focus : nullptr;
}

// A click into a window that is not the active one makes it active: the
// window manager's part, which the test's clicks do not reach (a dialog
// closed leaves no window active here).
inline void ActivateWindowOf(QWidget& widget)
{
    QWidget* window = widget.window();
    if (QApplication::activeWindow() == window)
        return;
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        << "the window did not become active";
}

// Brings a page of a tab widget forward by clicking its tab.
inline void ClickPage(QTabWidget& pages, QWidget* page)
{
    QTabBar* bar = pages.tabBar();
    const int index = pages.indexOf(page);
    ASSERT_GE(index, 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_EQ(pages.currentWidget(), page) << "the page did not come forward";
}

// Types into a cell of a grid: a click on the cell, the text typed (the keys
// go where the focus is: the grid, or the cell editor the click or the first
// key opens), then Enter, which hands the value over once the events run;
// with confirm false the editor stays open for the next gesture.
inline void TypeIntoCell(QAbstractItemView& grid, const QModelIndex& cell, const QString& text, bool confirm = true)
{
    grid.scrollTo(cell);
    const QPoint at = grid.visualRect(cell).center();
    ASSERT_TRUE(grid.viewport()->rect().contains(at)) << "the cell is not on the screen";
    ActivateWindowOf(grid);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(grid.currentIndex(), cell) << "the click did not reach the cell";
    for (const QChar key : text) {
        QWidget* focus = FocusWithin(grid);
        ASSERT_NE(focus, nullptr) << "the grid lost the keyboard focus";
        QTest::keyClicks(focus, QString(key));
    }
    QWidget* editor = grid.indexWidget(cell);
    ASSERT_TRUE(editor && FocusWithin(*editor)) << "the typed keys opened no editor in the cell";
    if (!confirm)
        return;
    QTest::keyClick(FocusWithin(*editor), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&grid, cell] { return grid.indexWidget(cell) == nullptr; }))
        << "Enter did not close the cell editor";
}

// Picks an entry of a combo box's list: a click opens the list, the arrow
// keys move to the entry, Enter closes the list on it.
inline void PickFromList(QComboBox& combo, const QString& entry)
{
    const int target = combo.findText(entry);
    ASSERT_GE(target, 0) << entry.toStdString() << " is not in the list";
    ActivateWindowOf(combo);
    QTest::mouseClick(&combo, Qt::LeftButton);
    QAbstractItemView* list = combo.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window())) << "the list did not open";
    const auto row = [list] { return list->currentIndex().isValid() ? list->currentIndex().row() : -1; };
    while (row() != target) {
        const int before = row();
        QTest::keyClick(list, row() < target ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_NE(row(), before) << "the list dropped the key";
    }
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_FALSE(list->isVisible()) << "the list stayed open";
    ASSERT_EQ(combo.currentIndex(), target);
}

// Types a text over the whole content of an editor (a click into it, all
// selected, the keys or Delete for no text, Enter unless `enter` is false:
// then the editor keeps the focus), as a user replaces a value; the keys go
// where the click put the keyboard focus, which must be the editor.
inline void TypeOver(QWidget& editor, const QString& text, bool enter = true)
{
    ASSERT_TRUE(editor.isVisible() && editor.isEnabled()) << editor.objectName().toStdString();
    ActivateWindowOf(editor);
    QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(8, editor.height() / 2));
    QWidget* focus = FocusWithin(editor);
    ASSERT_NE(focus, nullptr) << "the click gave " << editor.objectName().toStdString() << " no keyboard focus";
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(focus, Qt::Key_Delete);
    else
        QTest::keyClicks(focus, text);
    if (enter)
        QTest::keyClick(focus, Qt::Key_Return);
}

}  // namespace clicks

// ---- dialogs a command opens, answered through their own widgets
#include <QTimer>

#include <functional>

namespace clicks {

// Answers the modal dialogs of type D that the commands pressed meanwhile
// show: `answer` clicks and types in each one once it is up, and must close
// it. Lives for as long as the commands it answers; answered() counts them.
template <class D>
class WhenModal {
public:
    explicit WhenModal(std::function<void(D&)> answer) : answer_(std::move(answer))
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { poll(); });
        timer_.start(5);
    }
    int answered() const { return answered_; }

private:
    void poll()
    {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (answering_ || !dialog || !dialog->isVisible())
            return;
        answering_ = true;
        ++answered_;
        answer_(*dialog);
        answering_ = false;
        // A failed check inside the answer must not leave the command waiting.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the answer left the dialog open";
            dialog->reject();
        }
    }

    std::function<void(D&)> answer_;
    QTimer timer_;
    int answered_ = 0;
    bool answering_ = false;
};

}  // namespace clicks

// ---- Dialog buttons, lists, the tree and the inspector, as a user works them.
#include "platform/inspector/inspector_widget.h"

#include <QListWidget>

namespace clicks {

// A button of a dialog (push, tool, radio or check button, a picture button
// without a text among them) clicked where a user clicks it; a hidden or
// disabled one fails the test.
inline void ClickButton(QAbstractButton& button)
{
    ASSERT_TRUE(button.isVisible()) << button.text().toStdString() << " is not shown";
    ASSERT_TRUE(button.isEnabled()) << button.text().toStdString() << " is disabled";
    const bool box = qobject_cast<QRadioButton*>(&button) || qobject_cast<QCheckBox*>(&button);
    QTest::mouseClick(&button, Qt::LeftButton, {}, box ? QPoint(6, button.height() / 2) : button.rect().center());
}

// A click on a button delivered as the window system delivers it, to the
// window under the pointer: an open popup (a completion list) sees it first,
// as it does for a user.
inline void ClickThroughWindow(QAbstractButton& button)
{
    ASSERT_TRUE(button.isVisible()) << button.text().toStdString() << " is not shown";
    ASSERT_TRUE(button.isEnabled()) << button.text().toStdString() << " is disabled";
    QWindow* window = button.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, button.mapTo(button.window(), button.rect().center()));
}

// The item of this caption clicked in a list (scrolled into view): it
// becomes the one marked item.
inline void ClickListItem(QListWidget& list, const QString& caption)
{
    const QList<QListWidgetItem*> found = list.findItems(caption, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << "no item " << caption.toStdString();
    list.scrollToItem(found.front());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found.front()).center());
    ASSERT_TRUE(found.front()->isSelected()) << caption.toStdString() << " did not answer the click";
}

// A left click on a node of the tree, in the tree's viewport; the node's
// parents are opened first and the node scrolled into view.
inline void ClickTreeNode(TfrmMain& window, tree::Node* node)
{
    window.vstTree->expandAll();
    window.vstTree->scrollTo(window.FTree->indexFromNode(node));
    const QRect place = window.vstTree->visualRect(window.FTree->indexFromNode(node));
    ASSERT_TRUE(place.isValid()) << "the node is not in the tree";
    QTest::mouseClick(window.vstTree->viewport(), Qt::LeftButton, {}, place.center());
    ASSERT_EQ(window.FNode, node) << "the click did not reach the node";
}

// A value typed over a row of the inspector and confirmed with Enter.
inline void TypeIntoInspector(TfrmMain& window, const QString& caption, const QString& text)
{
    platform::InspectorWidget& inspector = *window.nxtInspector;
    const int row = inspector.findRow(caption);
    ASSERT_GE(row, 0) << caption.toStdString();
    QWidget* editor = inspector.editor(row);
    ASSERT_NE(editor, nullptr) << caption.toStdString();
    // The editor itself (a spin box's own line edit is not where its focus goes).
    TypeOver(*editor, text);
    ASSERT_EQ(inspector.valueText(row), text) << caption.toStdString();
}

}  // namespace clicks

// ------------------------------------------------- the shown window, tree nodes, menus and fields by name
namespace clicks {

// Shows the window as the program starts it and waits until it is on screen.
inline void ShowWindow(QWidget& window)
{
    if (window.isVisible())
        return;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

// The place of a node in the tree's viewport, its parents opened and the
// node scrolled into view as the user brings it there.
inline QRect NodePlace(TfrmMain& window, tree::Node* node)
{
    const QModelIndex index = window.FTree->indexFromNode(node);
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        window.vstTree->expand(parent);
    window.vstTree->scrollTo(index);
    return window.vstTree->visualRect(index);
}

// Ticks or unticks a node as the user does with the keyboard: the node
// clicked, then the space bar.
inline void ToggleTick(TfrmMain& window, tree::Node* node)
{
    ShowWindow(window);
    ClickTreeNode(window, node);
    const tree::CheckState before = node->checkState;
    QTest::keyClick(window.vstTree, Qt::Key_Space);
    ASSERT_NE(node->checkState, before) << "the tick did not change";
}

// A point of the tree's viewport below its last node, where no node is.
inline QPoint BelowTheNodes(TfrmMain& window)
{
    ShowWindow(window);
    QWidget* viewport = window.vstTree->viewport();
    const QPoint below(viewport->width() / 2, viewport->height() - 4);
    EXPECT_FALSE(window.vstTree->indexAt(below).isValid()) << "the tree's nodes fill its whole height";
    return below;
}

// An entry of the application menu clicked by its caption.
inline void ClickApplicationMenu(ribbon::Ribbon& ribbon, const char* caption)
{
    QMenu* menu = ribbon.applicationMenu();
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String(caption)) {
            ASSERT_TRUE(action->isEnabled()) << caption;
            ClickMenuEntry(*menu, *action);
            return;
        }
    FAIL() << "no entry " << caption << " in the application menu";
}

// An entry of a ribbon list picked in its open list (its tab brought to the
// front first); picking the entry already shown picks it again.
inline void PickFromList(ribbon::Ribbon& ribbon, const char* key, int index)
{
    auto* combo = qobject_cast<QComboBox*>(ribbon.editor(QString::fromLatin1(key)));
    ASSERT_NE(combo, nullptr) << key;
    const ribbon::ItemSpec* spec = ribbon.item(QString::fromLatin1(key));
    if (spec && spec->place == ribbon::Place::Tab)
        ClickTab(ribbon, spec->container);
    PickFromList(*combo, combo->itemText(index));
}

// Types over a field of the ribbon (its tab brought to the front first; a
// file picker's text field).
inline void TypeOver(ribbon::Ribbon& ribbon, const char* key, const QString& text)
{
    QWidget* editor = ribbon.editor(QString::fromLatin1(key));
    ASSERT_NE(editor, nullptr) << key;
    const ribbon::ItemSpec* spec = ribbon.item(QString::fromLatin1(key));
    if (spec && spec->place == ribbon::Place::Tab)
        ClickTab(ribbon, spec->container);
    if (!qobject_cast<QAbstractSpinBox*>(editor) && !qobject_cast<QLineEdit*>(editor))
        if (auto* field = editor->findChild<QLineEdit*>())
            editor = field;
    TypeOver(*editor, text);
}

}  // namespace clicks

// ---- Typing into the inspector at a person's pace: a click into the row, the
// keys one by one with the window running between them.
namespace clicks {

// A click into a row's value where the user clicks it: on the part of the
// editor under the pointer (a number's text, not its frame); the keyboard
// focus must land in the row.
inline void ClickIntoInspector(TfrmMain& window, const QString& caption)
{
    platform::InspectorWidget& inspector = *window.nxtInspector;
    const int row = inspector.findRow(caption);
    ASSERT_GE(row, 0) << caption.toStdString();
    QWidget* editor = inspector.editor(row);
    ASSERT_TRUE(editor && editor->isVisible() && editor->isEnabled()) << caption.toStdString();
    ActivateWindowOf(*editor);
    const QPoint at(8, editor->height() / 2);
    QWidget* target = editor->childAt(at);
    if (!target)
        target = editor;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(editor, at));
    QTest::qWait(5);
    ASSERT_NE(FocusWithin(*editor), nullptr) << "the click gave " << caption.toStdString() << " no keyboard focus";
}

// Keys typed one at a time where the keyboard focus is, the window's events
// and timers running between them as they do while a person types.
inline void TypeAtPace(const QString& text)
{
    for (const QChar key : text) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "no widget has the keyboard focus";
        QTest::keyClicks(focus, QString(key));
        QTest::qWait(5);
    }
}

// A key pressed where the keyboard focus is, the window running afterwards.
inline void PressKey(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no widget has the keyboard focus";
    QTest::keyClick(focus, key);
    QTest::qWait(5);
}

inline void PressReturn()
{
    PressKey(Qt::Key_Return);
}

}  // namespace clicks
