#pragma once
// One declared ribbon item: where it sits, its component name, caption and
// kind, its start state and, for editors, what it holds. The window declares
// all of them in one table and the ribbon builds its widgets and actions from it.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace ribbon {

enum class Place {
    Tab,              // a group on a ribbon tab
    ApplicationMenu,  // a group of the application menu
    Popup,            // a context menu (container: its component name)
    Toolbar,          // a page toolbar (container: its caption)
};

enum class Kind {
    Button,       // plain command
    LargeButton,  // plain command shown large
    CheckButton,  // toggle; with a group number, exactly one of the group is down
    CheckBox,     // tick box with a caption
    Label,        // caption only
    List,         // drop-down list of fixed entries
    TextEdit,     // one-line text
    SpinEdit,     // whole number between min and max
    DateCombo,    // date, empty at first
    ColourCombo,  // colour
    FilePicker,   // file name typed or chosen
    SubMenu,      // a sub-menu of a popup; its items name it as parent
};

struct ItemSpec {
    Place place = Place::Tab;
    QString container;   // tab caption, popup component or toolbar caption; empty for the application menu
    QString group;       // group caption (a popup's section caption)
    QString groupName;   // the group's component name, when it has one
    QString name;        // component name; empty when none is given
    QString ownKey;      // our own key for an item without component or handler name
    QString caption;
    Kind kind = Kind::Button;
    QString handlerName; // the handler's name; empty when the item has none
    QString parent;      // a popup's sub-menu that holds this item
    int exclusiveGroup = 0;
    bool checked = false;          // start state of check buttons and boxes
    bool startEnabled = true;      // start state when the command is available
    bool stored = false;           // one of the option values kept between runs
    bool readByCommand = false;    // no handler of its own: another command reads it
    QStringList entries;           // list entries
    int minimum = 0;
    int maximum = 0;
    QVariant defaultValue;         // spin value, list index, colour, text

    // The name tests and code find the item by: the component name, else our
    // own key, else the handler name, else group and caption.
    QString key() const
    {
        if (!name.isEmpty())
            return name;
        if (!ownKey.isEmpty())
            return ownKey;
        if (!handlerName.isEmpty())
            return handlerName;
        return group + QLatin1Char('|') + caption;
    }
    bool isCommand() const
    {
        return kind == Kind::Button || kind == Kind::LargeButton || kind == Kind::CheckButton;
    }
    bool isEditor() const { return !isCommand() && kind != Kind::Label && kind != Kind::SubMenu; }
};

} // namespace ribbon
