#pragma once
// The ribbon: an application-menu button and a tab bar over pages of captioned
// groups, built from one table of ItemSpec. Every command, check box and
// sub-menu is a QAction named after its component, so menus, buttons and tests
// share it; editors (lists, spins, colours, dates, texts) are widgets of the
// same name with their values read and written by key. The table's popup
// menus and page toolbars are built here too, from the same actions.

#include "platform/ribbon/ribbon_item.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
class QLabel;

namespace ribbon {

// The application menu's extra pane (the recent files): plain entries whose
// click reports the entry's index.
class ExtraPane : public QObject {
    Q_OBJECT
public:
    explicit ExtraPane(QMenu* menu, QObject* parent = nullptr);
    void clear();
    void addItem(const QString& text);
    int count() const { return static_cast<int>(m_actions.size()); }
    QString itemText(int index) const;
    QAction* itemAction(int index) const;

signals:
    void itemClicked(int index);

private:
    QMenu* m_menu;
    QAction* m_section;
    std::vector<QAction*> m_actions;
};

class Ribbon : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        ItemSpec spec;
        std::function<void()> handler;  // empty: present but disabled, unless another command reads it
    };

    explicit Ribbon(QWidget* parent = nullptr);
    ~Ribbon() override;

    // Builds every tab, group, menu and toolbar once, in table order.
    void build(const std::vector<Entry>& entries);

    const std::vector<ItemSpec>& items() const { return m_items; }
    const ItemSpec* item(const QString& key) const;

    // Commands, check boxes and sub-menus; null for other keys.
    QAction* action(const QString& key) const;
    // Editors and labels; null for other keys.
    QWidget* editor(const QString& key) const;

    // Bool for check boxes and check buttons, int for spins and list indexes,
    // QColor for colours, QDate (null when empty) for dates, text for texts.
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    // Limits a date editor to the span and leaves its empty state, so the
    // first day of the span shows as a date like any other.
    void setDateRange(const QString& key, const QDate& first, const QDate& last);

    QMenu* applicationMenu() const { return m_appMenu; }
    ExtraPane* extraPane() const { return m_extraPane; }
    QMenu* popup(const QString& name) const { return m_popups.value(name); }
    QToolBar* toolbar(const QString& caption) const { return m_toolbars.value(caption); }

    QStringList tabCaptions() const;
    void setTabVisible(const QString& caption, bool visible);
    bool isTabVisible(const QString& caption) const;
    void setActiveTab(const QString& caption);
    QString activeTab() const;

    // Group captions by the group's component name (or caption when unnamed).
    void setGroupCaption(const QString& group, const QString& caption);
    QString groupCaption(const QString& group) const;

signals:
    // Any editor, check box or check button changed its value.
    void valueChanged(const QString& key);

private:
    struct GroupBox;
    GroupBox& groupFor(const ItemSpec& spec);
    QMenu* menuFor(const ItemSpec& spec);
    void addTabItem(const ItemSpec& spec, QAction* action, QWidget* editor);
    QWidget* makeEditor(const ItemSpec& spec);
    void connectHandler(const ItemSpec& spec, QAction* action, QWidget* editor, const std::function<void()>& handler);

    std::vector<ItemSpec> m_items;
    QHash<QString, int> m_index;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QWidget*> m_editors;
    QHash<QString, QMenu*> m_popups;
    QHash<QString, QMenu*> m_subMenus;
    QHash<QString, QToolBar*> m_toolbars;
    QHash<QString, QMenu*> m_appGroups;
    QHash<int, QObject*> m_exclusive;
    std::vector<std::unique_ptr<GroupBox>> m_groups;
    QToolButton* m_appButton = nullptr;
    QMenu* m_appMenu = nullptr;
    ExtraPane* m_extraPane = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QStringList m_tabCaptions;
    QString m_lastPopupGroup;
    // Set while the program itself changes an editor: handlers answer the user only.
    bool m_programChange = false;
};

} // namespace ribbon
