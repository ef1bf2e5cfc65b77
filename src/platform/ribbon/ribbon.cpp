/*
 * Builds the ribbon from a table of entries. build walks the table in order and makes a QAction
 * for commands, check boxes and sub-menus, or an editor widget for anything else. It records each
 * by key, places it on a tab group, a menu or a toolbar, and then wires the entry's handler. A tab
 * group, and likewise a popup section, is reused only while consecutive entries share it, so table
 * order decides the layout. value and setValue read and write editors by key. m_programChange
 * marks date changes made by the program, so that date handlers skip them.
 */
#include "platform/ribbon/ribbon.h"

#include "platform/ribbon/colour_combo.h"
#include "platform/ribbon/date_box.h"
#include "platform/ribbon/file_picker.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QScopedValueRollback>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace ribbon {

// ---------------------------------------------------------------- ExtraPane

ExtraPane::ExtraPane(QMenu* menu, QObject* parent) : QObject(parent), m_menu(menu)
{
    // The pane is made at the end of build, so this section and its entries follow every built
    // application-menu item.
    m_section = m_menu->addSection(tr("Recent Files"));
}

void ExtraPane::clear()
{
    // Each action leaves the menu and is deleted later, taking its connection with it; the next
    // addItem starts again at index 0.
    for (QAction* a : m_actions) {
        m_menu->removeAction(a);
        a->deleteLater();
    }
    m_actions.clear();
}

void ExtraPane::addItem(const QString& text)
{
    auto* a = new QAction(text, m_menu);
    // The index is the count before the push: the first item reports 0 and the third reports 2;
    // the lambda keeps that number.
    const int index = count();
    connect(a, &QAction::triggered, this, [this, index] { emit itemClicked(index); });
    m_menu->addAction(a);
    m_actions.push_back(a);
}

QString ExtraPane::itemText(int index) const
{
    // An out-of-range index, negatives included, gives an empty string instead of failing.
    return index >= 0 && index < count() ? m_actions[static_cast<size_t>(index)]->text() : QString();
}

QAction* ExtraPane::itemAction(int index) const
{
    // Out-of-range indexes give null.
    return index >= 0 && index < count() ? m_actions[static_cast<size_t>(index)] : nullptr;
}

// ---------------------------------------------------------------- Ribbon

namespace {
// The earliest date a date editor offers stands for "no date".
const QDate kNoDate(1899, 12, 30);
// Small items stack this many to a column before a new column starts; a large button spans all of
// them.
constexpr int kRowsPerColumn = 3;
} // namespace

// One captioned frame on a tab page; row and column are the next free cell for addTabItem's place,
// where each logical column takes two grid columns.
struct Ribbon::GroupBox {
    QString tab;
    QString caption;
    QString name;
    QFrame* frame = nullptr;
    QGridLayout* grid = nullptr;
    QLabel* captionLabel = nullptr;
    int row = 0;
    int column = 0;
};

// A tab's index equals its page's index in the stack, because groupFor always adds a new tab and
// its page together; the currentChanged connection relies on that.
Ribbon::Ribbon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dx_barManager"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QHBoxLayout;
    m_appButton = new QToolButton(this);
    m_appButton->setText(tr("Menu"));
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appMenu = new QMenu(m_appButton);
    m_appMenu->setObjectName(QStringLiteral("dx_barMenu"));
    m_appButton->setMenu(m_appMenu);
    top->addWidget(m_appButton);
    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    top->addWidget(m_tabs, 1);
    layout->addLayout(top);

    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

Ribbon::~Ribbon() = default;

Ribbon::GroupBox& Ribbon::groupFor(const ItemSpec& spec)
{
    // Only the most recent group is reused, so entries for one tab and group must be consecutive;
    // otherwise a second frame with the same caption is made.
    if (!m_groups.empty() && m_groups.back()->tab == spec.container && m_groups.back()->caption == spec.group)
        return *m_groups.back();

    // Tabs are found by caption; m_tabCaptions, the tab bar and the page stack are appended in
    // step and share indexes.
    int tab = static_cast<int>(m_tabCaptions.indexOf(spec.container));
    if (tab < 0) {
        auto* page = new QWidget(m_pages);
        auto* row = new QHBoxLayout(page);
        row->setContentsMargins(2, 2, 2, 2);
        // The trailing stretch keeps groups packed to the left.
        row->addStretch(1);
        m_pages->addWidget(page);
        tab = m_tabs->addTab(spec.container);
        m_tabCaptions << spec.container;
    }
    auto* page = m_pages->widget(tab);
    auto* row = static_cast<QHBoxLayout*>(page->layout());

    auto group = std::make_unique<GroupBox>();
    group->tab = spec.container;
    group->caption = spec.group;
    group->name = spec.groupName;
    group->frame = new QFrame(page);
    group->frame->setFrameShape(QFrame::StyledPanel);
    // Unnamed groups keep an empty object name and are matched by caption in setGroupCaption and
    // groupCaption.
    if (!spec.groupName.isEmpty())
        group->frame->setObjectName(spec.groupName);
    auto* column = new QVBoxLayout(group->frame);
    column->setContentsMargins(3, 3, 3, 1);
    group->grid = new QGridLayout;
    group->grid->setHorizontalSpacing(6);
    group->grid->setVerticalSpacing(1);
    column->addLayout(group->grid);
    column->addStretch(1);
    group->captionLabel = new QLabel(spec.group, group->frame);
    group->captionLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(group->captionLabel);
    // Inserting at count() - 1 puts the frame just before the stretch, so groups appear in table
    // order.
    row->insertWidget(row->count() - 1, group->frame);
    m_groups.push_back(std::move(group));
    // The reference stays valid while m_groups grows, because the vector holds unique_ptrs and
    // only the pointers move.
    return *m_groups.back();
}

// Creates an unparented editor for the kind, named after its key and connected to valueChanged;
// action kinds give null. addTabItem or a toolbar gives the editor its parent.
QWidget* Ribbon::makeEditor(const ItemSpec& spec)
{
    QWidget* w = nullptr;
    switch (spec.kind) {
    case Kind::Label:
        w = new QLabel(spec.caption);
        break;
    case Kind::List: {
        auto* combo = new QComboBox;
        combo->addItems(spec.entries);
        // An invalid default leaves nothing selected (index -1); any other default is read as an
        // index.
        combo->setCurrentIndex(spec.defaultValue.isValid() ? spec.defaultValue.toInt() : -1);
        // The key is copied into the lambda, so the connection does not depend on spec outliving
        // this call.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, key = spec.key()] { emit valueChanged(key); });
        w = combo;
        break;
    }
    case Kind::TextEdit: {
        auto* edit = new QLineEdit;
        connect(edit, &QLineEdit::textChanged, this, [this, key = spec.key()] { emit valueChanged(key); });
        w = edit;
        break;
    }
    case Kind::FilePicker: {
        auto* picker = new FilePicker;
        connect(picker, &FilePicker::textChanged, this, [this, key = spec.key()] { emit valueChanged(key); });
        w = picker;
        break;
    }
    case Kind::SpinEdit: {
        auto* spin = new QSpinBox;
        // A typed number counts once, when it is complete (Enter or leaving
        // the box): "10" must not pass through 1 on its way. Arrow steps
        // count at once.
        spin->setKeyboardTracking(false);
        spin->setRange(spec.minimum, spec.maximum);
        spin->setValue(spec.defaultValue.toInt());
        connect(spin, &QSpinBox::valueChanged, this, [this, key = spec.key()] { emit valueChanged(key); });
        w = spin;
        break;
    }
    case Kind::DateCombo: {
        auto* date = new DateBox;
        date->setCalendarPopup(true);
        // A typed date counts once, when it is complete (Enter or leaving the
        // box); a calendar pick or an arrow step counts at once.
        date->setKeyboardTracking(false);
        date->setMinimumDate(kNoDate);
        // The special text shows in place of the date whenever the date equals the minimum, so
        // kNoDate appears as a blank box.
        date->setSpecialValueText(QStringLiteral(" "));
        // No handler is connected yet, so this first date reaches no one.
        date->setDate(kNoDate);
        connect(date, &QDateEdit::dateChanged, this, [this, key = spec.key()] { emit valueChanged(key); });
        w = date;
        break;
    }
    case Kind::ColourCombo: {
        auto* colour = new ColourCombo;
        colour->setColour(spec.defaultValue.value<QColor>());
        connect(colour, &ColourCombo::colourChanged, this, [this, key = spec.key()] { emit valueChanged(key); });
        w = colour;
        break;
    }
    default:
        return nullptr;
    }
    // The object name equals the key, so the widget can be found by name.
    w->setObjectName(spec.key());
    return w;
}

void Ribbon::addTabItem(const ItemSpec& spec, QAction* action, QWidget* editor)
{
    GroupBox& group = groupFor(spec);
    // Example: two small items fill rows 0 and 1 of column 0. A large button closes that column,
    // takes all three rows of column 1 (grid columns 2–3), and moves on. The next small item lands
    // at row 0 of column 2. A fourth small item in a full column also starts a new column.
    auto place = [&group](QWidget* w, bool large) {
        if (large || group.row >= kRowsPerColumn) {
            if (group.row > 0)
                ++group.column;
            group.row = 0;
        }
        group.grid->addWidget(w, group.row, group.column * 2, large ? kRowsPerColumn : 1, 2);
        if (large) {
            ++group.column;
            group.row = 0;
        } else {
            ++group.row;
        }
    };

    if (spec.kind == Kind::CheckBox) {
        auto* box = new QCheckBox(spec.caption, group.frame);
        box->setObjectName(spec.key());
        // The box starts from the action's state; from then on each mirrors the other. setChecked
        // emits toggled only on a real change, which ends the round trip.
        box->setChecked(action->isChecked());
        box->setEnabled(action->isEnabled());
        connect(box, &QCheckBox::toggled, action, &QAction::setChecked);
        connect(action, &QAction::toggled, box, &QCheckBox::setChecked);
        connect(action, &QAction::changed, box, [box, action] { box->setEnabled(action->isEnabled()); });
        place(box, false);
        return;
    }
    // Any other action becomes a tool button that shares the action's text, state and trigger;
    // only LargeButton gets text under icon and a whole column.
    if (action) {
        auto* button = new QToolButton(group.frame);
        button->setDefaultAction(action);
        button->setObjectName(spec.key());
        if (spec.kind == Kind::LargeButton)
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        place(button, spec.kind == Kind::LargeButton);
        return;
    }
    // A label carries its caption as its own text, so no caption label is put in front of it.
    if (spec.kind == Kind::Label) {
        editor->setParent(group.frame);
        place(editor, false);
        return;
    }
    // An editor with its caption in front.
    auto* line = new QWidget(group.frame);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(spec.caption, line));
    editor->setParent(line);
    // Stretch factor 1 gives the editor the width the caption leaves.
    h->addWidget(editor, 1);
    place(line, false);
}

// Gives the menu that an application-menu or popup entry goes into, adding a section when its
// group starts; other places give null.
QMenu* Ribbon::menuFor(const ItemSpec& spec)
{
    switch (spec.place) {
    case Place::ApplicationMenu: {
        // m_appGroups only marks group captions that already have a section; a group seen earlier
        // gets no second section, even when its entries are apart.
        if (!m_appGroups.contains(spec.group)) {
            m_appMenu->addSection(spec.group);
            m_appGroups.insert(spec.group, m_appMenu);
        }
        return m_appMenu;
    }
    case Place::Popup: {
        // Sub-menu children are found by their parent's key; the parent's entry must come earlier
        // in the table, or a logic_error is thrown.
        if (!spec.parent.isEmpty()) {
            QMenu* sub = m_subMenus.value(spec.parent);
            if (!sub)
                throw std::logic_error("ribbon table: sub-menu item before its sub-menu");
            return sub;
        }
        QMenu* menu = m_popups.value(spec.container);
        if (!menu) {
            menu = new QMenu(this);
            menu->setObjectName(spec.container);
            m_popups.insert(spec.container, menu);
            m_lastPopupGroup = QString();
        }
        // The key joins container and group, and one last key is kept across all popups, so only a
        // change from the previous popup entry opens a section. Groups A, B, A in one popup give
        // three sections.
        const QString sectionKey = spec.container + QLatin1Char('|') + spec.group;
        if (!spec.group.isEmpty() && m_lastPopupGroup != sectionKey) {
            menu->addSection(spec.group);
            m_lastPopupGroup = sectionKey;
        }
        return menu;
    }
    default:
        return nullptr;
    }
}

// Connects the handler to the signal that stands for use of each kind; an empty handler connects
// nothing. Lists answer activated, which fires only on user interaction, so setValue's
// setCurrentIndex does not reach the handler.
void Ribbon::connectHandler(const ItemSpec& spec, QAction* action, QWidget* editor,
                            const std::function<void()>& handler)
{
    if (!handler)
        return;
    // The wrapper drops signal arguments, so one void handler fits every signal.
    auto call = [handler] { handler(); };
    switch (spec.kind) {
    case Kind::Button:
    case Kind::LargeButton:
    case Kind::CheckButton:
        connect(action, &QAction::triggered, this, call);
        break;
    case Kind::CheckBox:
        // toggled fires on any change of checked state, including one made through the mirrored
        // QCheckBox.
        connect(action, &QAction::toggled, this, call);
        break;
    case Kind::List:
        connect(static_cast<QComboBox*>(editor), &QComboBox::activated, this, call);
        break;
    case Kind::FilePicker:
        connect(static_cast<FilePicker*>(editor), &FilePicker::chosen, this, call);
        break;
    case Kind::ColourCombo:
        connect(static_cast<ColourCombo*>(editor), &ColourCombo::colourChanged, this, call);
        break;
    case Kind::SpinEdit:
        connect(static_cast<QSpinBox*>(editor), &QSpinBox::valueChanged, this, call);
        break;
    case Kind::DateCombo:
        // Every new date the user sets, however set; not the program's own.
        connect(static_cast<QDateEdit*>(editor), &QDateEdit::dateChanged, this, [this, handler] {
            // setValue and setDateRange raise m_programChange around their changes, so those dates
            // reach valueChanged but not the handler.
            if (!m_programChange)
                handler();
        });
        break;
    case Kind::TextEdit:
        // Text handlers run on editingFinished, once per Enter or focus loss, not per keystroke.
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            connect(edit, &QLineEdit::editingFinished, this, call);
        break;
    default:
        break;
    }
}

// A duplicate key throws before anything is created for it.
void Ribbon::build(const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        const ItemSpec& spec = entry.spec;
        const QString key = spec.key();
        if (m_index.contains(key))
            throw std::logic_error("ribbon table: duplicate item " + key.toStdString());
        // m_items grows during build, so pointers returned by item stay valid only while no more
        // entries are added.
        m_index.insert(key, static_cast<int>(m_items.size()));
        m_items.push_back(spec);

        QAction* action = nullptr;
        QWidget* editor = nullptr;
        // A sub-menu is parented to its menu, or to the ribbon when it has none. It is recorded
        // before later entries name it as their parent. It skips placement and handler wiring.
        if (spec.kind == Kind::SubMenu) {
            QMenu* parentMenu = menuFor(spec);
            auto* sub = new QMenu(spec.caption, parentMenu ? static_cast<QWidget*>(parentMenu) : this);
            sub->setObjectName(key);
            m_subMenus.insert(key, sub);
            action = sub->menuAction();
            action->setObjectName(key);
            action->setEnabled(spec.startEnabled);
            if (parentMenu)
                parentMenu->addAction(action);
            m_actions.insert(key, action);
            continue;
        }
        if (spec.isCommand() || spec.kind == Kind::CheckBox) {
            action = new QAction(spec.caption, this);
            action->setObjectName(key);
            if (spec.kind == Kind::CheckButton || spec.kind == Kind::CheckBox) {
                action->setCheckable(true);
                action->setChecked(spec.checked);
            }
            if (spec.exclusiveGroup > 0) {
                // Exclusive groups are keyed by the table's positive number; 0 or less means none.
                // The group is made on first use and stored as QObject, hence the cast.
                auto* group = static_cast<QActionGroup*>(m_exclusive.value(spec.exclusiveGroup));
                if (!group) {
                    group = new QActionGroup(this);
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
                    m_exclusive.insert(spec.exclusiveGroup, group);
                }
                group->addAction(action);
            }
            // A command with neither a handler nor readByCommand is disabled whatever startEnabled
            // says. A check box that is only stored stays enabled without a handler.
            const bool usable = entry.handler || spec.readByCommand;
            if (spec.isCommand())
                action->setEnabled(usable && spec.startEnabled);
            else
                action->setEnabled(usable || spec.stored);
            // Only checkable actions report valueChanged; plain commands do not.
            if (action->isCheckable())
                connect(action, &QAction::toggled, this, [this, key] { emit valueChanged(key); });
            m_actions.insert(key, action);
        } else {
            editor = makeEditor(spec);
            if (spec.kind != Kind::Label)
                editor->setEnabled(entry.handler || spec.readByCommand || spec.stored);
            m_editors.insert(key, editor);
        }

        switch (spec.place) {
        case Place::Tab:
            addTabItem(spec, action, editor);
            break;
        case Place::ApplicationMenu:
        case Place::Popup:
            if (action)
                menuFor(spec)->addAction(action);
            break;
        case Place::Toolbar: {
            QToolBar* bar = m_toolbars.value(spec.container);
            if (!bar) {
                bar = new QToolBar(spec.container, this);
                bar->setObjectName(spec.groupName.isEmpty() ? spec.container : spec.groupName);
                m_toolbars.insert(spec.container, bar);
            }
            // lastGroup remembers each toolbar's previous group; a separator goes between groups
            // but never before the first item.
            if (bar->property("lastGroup").toString() != spec.group && !bar->actions().isEmpty())
                bar->addSeparator();
            bar->setProperty("lastGroup", spec.group);
            if (action)
                bar->addAction(action);
            else if (editor)
                bar->addWidget(editor);
            break;
        }
        }
        connectHandler(spec, action, editor, entry.handler);
    }
    m_extraPane = new ExtraPane(m_appMenu, this);
}

const ItemSpec* Ribbon::item(const QString& key) const
{
    const auto it = m_index.find(key);
    // An unknown key gives null.
    return it == m_index.end() ? nullptr : &m_items[static_cast<size_t>(*it)];
}

QAction* Ribbon::action(const QString& key) const { return m_actions.value(key); }
QWidget* Ribbon::editor(const QString& key) const { return m_editors.value(key); }

QVariant Ribbon::value(const QString& key) const
{
    // Only checkable actions carry a value; plain commands and sub-menus give an invalid QVariant.
    if (QAction* a = action(key))
        return a->isCheckable() ? QVariant(a->isChecked()) : QVariant();
    QWidget* w = editor(key);
    if (auto* colour = qobject_cast<ColourCombo*>(w))
        return colour->colour();
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return spin->value();
    if (auto* picker = qobject_cast<FilePicker*>(w))
        return picker->fileName();
    if (auto* date = qobject_cast<QDateEdit*>(w))
        return !date->specialValueText().isEmpty() && date->date() == date->minimumDate() ? QDate() : date->date();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->isEditable() ? QVariant(combo->currentText()) : QVariant(combo->currentIndex());
    return {};
}

void Ribbon::setDateRange(const QString& key, const QDate& first, const QDate& last)
{
    auto* date = qobject_cast<QDateEdit*>(editor(key));
    if (!date)
        return;
    // The rollback restores the flag's previous value on return. It covers the dateChanged that
    // follows when narrowing the span moves the shown date into it.
    const QScopedValueRollback<bool> program(m_programChange, true);
    date->setSpecialValueText(QString());
    date->setDateRange(first, last);
}

void Ribbon::setValue(const QString& key, const QVariant& value)
{
    if (QAction* a = action(key)) {
        if (a->isCheckable())
            a->setChecked(value.toBool());
        return;
    }
    QWidget* w = editor(key);
    if (auto* colour = qobject_cast<ColourCombo*>(w))
        colour->setColour(value.value<QColor>());
    else if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->setValue(value.toInt());
    else if (auto* picker = qobject_cast<FilePicker*>(w))
        picker->setFileName(value.toString());
    else if (auto* date = qobject_cast<QDateEdit*>(w)) {
        const QScopedValueRollback<bool> program(m_programChange, true);
        // An invalid date returns to the empty state. The minimum is lowered back to kNoDate
        // before setDate, because a date edit keeps its date inside its range and setDateRange may
        // have raised it.
        if (value.toDate().isValid()) {
            date->setDate(value.toDate());
        } else {
            date->setSpecialValueText(QStringLiteral(" "));
            date->setMinimumDate(kNoDate);
            date->setDate(kNoDate);
        }
    }
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(value.toString());
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // As in value, editable combos take text and others take an index.
        if (combo->isEditable())
            combo->setEditText(value.toString());
        else
            combo->setCurrentIndex(value.toInt());
    }
}

QStringList Ribbon::tabCaptions() const { return m_tabCaptions; }

void Ribbon::setTabVisible(const QString& caption, bool visible)
{
    // Unknown captions are ignored; indexes match the tab bar because tabs are only appended.
    const int index = static_cast<int>(m_tabCaptions.indexOf(caption));
    if (index >= 0)
        m_tabs->setTabVisible(index, visible);
}

bool Ribbon::isTabVisible(const QString& caption) const
{
    const int index = static_cast<int>(m_tabCaptions.indexOf(caption));
    return index >= 0 && m_tabs->isTabVisible(index);
}

void Ribbon::setActiveTab(const QString& caption)
{
    const int index = static_cast<int>(m_tabCaptions.indexOf(caption));
    if (index >= 0)
        m_tabs->setCurrentIndex(index);
}

QString Ribbon::activeTab() const
{
    const int index = m_tabs->currentIndex();
    // The tab bar reports -1 when it has no tabs, giving an empty caption.
    return index >= 0 ? m_tabCaptions.value(index) : QString();
}

void Ribbon::setGroupCaption(const QString& group, const QString& caption)
{
    // Named groups match by name and unnamed ones by caption. Every match is updated, so two
    // unnamed groups with one caption both change.
    for (auto& g : m_groups)
        if (g->name == group || (g->name.isEmpty() && g->caption == group))
            g->captionLabel->setText(caption);
}

QString Ribbon::groupCaption(const QString& group) const
{
    // Answers the first match's current label text, which may already differ from the table's
    // caption.
    for (const auto& g : m_groups)
        if (g->name == group || (g->name.isEmpty() && g->caption == group))
            return g->captionLabel->text();
    return {};
}

} // namespace ribbon
