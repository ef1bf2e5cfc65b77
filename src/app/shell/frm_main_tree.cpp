// The object tree of the main window: captions and pictures, ticks, the
// context menu and its add and delete commands, the tree stream, and the
// dispatch by kind code from a clicked node to the inspector and from an
// edited inspector row to the method's recalculation.
#include "app/shell/frm_main.h"

#include "app/shell/busy_cursor.h"
#include "app/shell/ribbon_table.h"
#include "app/shell/tree_images.h"
#include "model/kinds.h"
#include "model/method_kinds.h"
#include "model/object_kinds.h"
#include "model/object_unit.h"
#include "platform/dialogs/dialogs.h"
#include "platform/inspector/inspector_widget.h"
#include "platform/ribbon/ribbon.h"
#include "platform/tree/object_tree.h"
#include "platform/tree/tree_stream.h"

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTreeView>

#include <functional>
#include <memory>
#include <string_view>

namespace {

// The node's object when it is of the kind, else null.
template <class T> T* objectOf(const tree::Node* node, std::int32_t kind)
{
    return node && node->object && node->object->ObjType == kind ? static_cast<T*>(node->object.get()) : nullptr;
}

// The unit's averages take only children ticked plainly (check state 2).
bool plainlyTicked(const tree::Node& node) { return node.checkState == tree::CheckState::Ticked; }


// The fourteen context-menu items that follow the current node's kind.
const char* const kKindItems[] = {
    "dx_btnTreeScenario",          "dx_btnTreeWellField",       "dx_btnTreeDelineateQuat",
    "dx_btnTreeDelineateUnit",     "dx_btnTreeDelineateBorehole", "dx_btnTreeDelineateNoflow",
    "dx_btnTreeDelineateRiver",    "dx_btnTreeDelineateWetland", "dx_btnTreeRecharge",
    "dx_btnTreeBaseflow",          "dx_btnTreeZoneRadius",      "dx_btnTreeZoneFracture",
    "dx_btnTreeZoneRiver",         "dx_btnTreeZoneWetland",
};

std::vector<const char*> itemsForKind(std::int32_t kind)
{
    switch (kind) {
    case okStudyArea:
        return {"dx_btnTreeScenario"};
    case okScenario:
        return {"dx_btnTreeDelineateQuat", "dx_btnTreeDelineateUnit"};
    case okWellfield:
        return {"dx_btnTreeDelineateBorehole", "dx_btnTreeDelineateNoflow", "dx_btnTreeDelineateRiver",
                "dx_btnTreeDelineateWetland", "dx_btnTreeZoneRadius", "dx_btnTreeZoneFracture",
                "dx_btnTreeZoneRiver", "dx_btnTreeZoneWetland"};
    case okUnit:
        return {"dx_btnTreeWellField", "dx_btnTreeRecharge", "dx_btnTreeBaseflow"};
    default:
        return {};
    }
}

// True when the command's workflow exists: it has a handler, or (a sub-menu)
// one of its items has. Items of workflows not built stay disabled.
bool commandBuilt(const QString& key)
{
    for (const RibbonRow& row : RibbonTable()) {
        if (row.handler && (row.spec.key() == key || row.spec.parent == key))
            return true;
    }
    return false;
}

// A method draws its graph on the chart page.
bool hasGraph(const TObjectBase& object)
{
    const MethodOperations* method = MethodOf(object);
    return method && method->hasGraph;
}

// A right click below the nodes opens the menu and nothing more: the view
// would otherwise drop its selection, and Delete Selected would then find no
// node to delete.
class KeepSelectionOnRightClickOutsideNodes : public QObject {
public:
    explicit KeepSelectionOnRightClickOutsideNodes(QTreeView* view) : QObject(view), view_(view) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton && !view_->indexAt(mouse->position().toPoint()).isValid())
                return true;
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView* view_;
};

} // namespace

// ------------------------------------------------------------------ wiring

void TfrmMain::TreeConnect()
{
    FTree->setImages(TreeImageList());
    connect(FTree, &tree::ObjectTreeModel::nodeRemoved, this, [this](tree::Node* node) {
        // Nothing may reach a removed node or its object afterwards.
        if (FNode == node)
            FNode = nullptr;
        if (FGraphNode == node)
            ChartBlank();  // its graph would read as another object's
        if (node->object && nxtInspector->object() == node->object.get())
            nxtInspector->Clear();
    });
    connect(FTree, &tree::ObjectTreeModel::nodeChecked, this, &TfrmMain::vstTreeChecked);
    connect(vstTree, &QTreeView::clicked, this, [this] { vstTreeNodeClick(); });
    connect(vstTree, &QWidget::customContextMenuRequested, this, &TfrmMain::vstTreeMouseDown);
    vstTree->viewport()->installEventFilter(new KeepSelectionOnRightClickOutsideNodes(vstTree));
    connect(nxtInspector, &platform::InspectorWidget::edited, this, &TfrmMain::nxtInspectorEdit);
    // A refusal stays in the status bar until the inspector next writes a value.
    auto refusal = std::make_shared<QString>();
    connect(nxtInspector, &platform::InspectorWidget::refused, this, [this, refusal](const QString& why) {
        *refusal = why;
        SetStatusMessage(why);
    });
    connect(nxtInspector, &platform::InspectorWidget::edited, this, [this, refusal] {
        if (!refusal->isEmpty() && StatusMessage() == *refusal)
            SetStatusMessage(QString());
        refusal->clear();
    });
    connect(vstTree->selectionModel(), &QItemSelectionModel::currentChanged, vstTree->viewport(),
            qOverload<>(&QWidget::update));
    ObjectLayersConnect();
}

// ------------------------------------------------------------------ node click

std::string TfrmMain::ReserveUnitText() const
{
    const QString key = QStringLiteral("dx_cmbConfigUnit");
    const ribbon::ItemSpec* spec = FRibbon->item(key);
    const int index = FRibbon->value(key).toInt();
    if (!spec || index < 0 || index >= spec->entries.size())
        return {};
    return spec->entries[index].toStdString();
}

void TfrmMain::vstTreeNodeClick()
{
    RunCommand([this] {
        BusyCursor busy(*this);
        nxtInspector->Clear();
        FNode = FTree->nodeFromIndex(vstTree->currentIndex());
        if (!FNode || !FNode->object)
            return;
        tree::Node* const node = FNode;
        TObjectBase& object = *node->object;
        PageContext page;
        switch (object.ObjType) {
        case okUnit:
            UpdateUnitAverages(node);
            TreeSelectLayerClear(QStringLiteral("[UNIT]"));
            page.reserveUnit = ReserveUnitText();
            break;
        case okBorehole:
            TreeSelectLayerClear(QStringLiteral("[BOREHOLE]"));
            break;
        case okNoflow:
            TreeSelectLayerClear(QStringLiteral("[NOFLOW]"));
            break;
        case okRiver:
            TreeSelectLayerClear(QStringLiteral("[RIVER]"));
            break;
        case okWetland:
            TreeSelectLayerClear(QStringLiteral("[WETLAND]"));
            break;
        default:
            if (MethodOf(object)) {
                TakeFromParentUnit(*node);
                if (hasGraph(object))
                    TreeShowChartPage();
                else
                    ChartBlank();
            }
            break;
        }
        // The page switches let paint events through; the node must still be there.
        if (FNode != node)
            return;
        {
            platform::InspectorWidget::Filling filling(*nxtInspector);
            ProcessObject(object, *nxtInspector, page);
        }
        if (hasGraph(object))
            MethodGraph(object, true);
    });
}

void TfrmMain::FocusedObjectShowAgain()
{
    if (!FNode || !FNode->object || nxtInspector->object() != FNode->object.get())
        return;
    PageContext page;
    if (FNode->object->ObjType == okUnit)
        page.reserveUnit = ReserveUnitText();
    platform::InspectorWidget::Filling filling(*nxtInspector);
    nxtInspector->Clear();
    ProcessObject(*FNode->object, *nxtInspector, page);
}

void TfrmMain::TreeShowChartPage()
{
    cx_pctMain->setCurrentWidget(cx_tshChart);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmMain::UpdateUnitAverages(tree::Node* node)
{
    auto* unit = objectOf<TObjectUnit>(node, okUnit);
    if (!unit)
        return;
    // The unit's averages take only children ticked plainly.
    std::vector<const TObjectBase*> ticked;
    for (const auto& child : node->children) {
        if (child->object && plainlyTicked(*child))
            ticked.push_back(child->object.get());
    }
    AverageMethodsIntoUnit(*unit, ticked, !node->children.empty());
}

// A method takes over its unit's values only from a parent that is a unit.
void TfrmMain::TakeFromParentUnit(tree::Node& node)
{
    const auto* unit = objectOf<TObjectUnit>(node.parent, okUnit);
    if (node.object && unit)
        TakeFromUnit(*node.object, *unit);
}

// ------------------------------------------------------------------ inspector edit

void TfrmMain::nxtInspectorEdit(const QString& property)
{
    RunCommand([this, &property] {
        if (!FNode || !FNode->object)
            return;
        TObjectBase& object = *FNode->object;
        // The node's caption is the object's name, shown as it is typed.
        FTree->nodeChanged(FNode);
        const std::string name = property.toStdString();
        const auto resync = [this](const char* caption) { nxtInspector->refresh(QString::fromUtf8(caption)); };
        if (const MethodEditRule* rule = FindEditRule(object, name)) {
            rule->calc(object);
            resync(rule->caption);
        }
        if (const MethodOperations* method = MethodOf(object); method && method->refreshAfterEveryEdit)
            resync(method->refreshAfterEveryEdit);
        if (hasGraph(object))
            MethodGraph(object, false);
    });
}

// ------------------------------------------------------------------ ticks

std::optional<bool> TfrmMain::ShapeVisibleAfterTick(const tree::Node& node)
{
    if (!node.object)
        return std::nullopt;
    switch (node.object->ObjType) {
    case okUnit:
    case okBorehole:
    case okNoflow:
    case okRiver:
    case okWetland:
        break;
    default:
        return std::nullopt;
    }
    const std::optional<PropertyValue> shape = GetProperty(*node.object, "Shape");
    const auto* ref = shape ? std::get_if<ShapeRef>(&*shape) : nullptr;
    if (!ref || ref->empty())
        return std::nullopt;
    return node.checkState == tree::CheckState::Ticked || node.checkState == tree::CheckState::TickedPressed;
}

void TfrmMain::vstTreeChecked(tree::Node* node)
{
    RunCommand([this, node] {
        if (node) {
            if (const std::optional<bool> visible = ShapeVisibleAfterTick(*node))
                MapShapeShow(*node->object, *visible);
        }
        MapControlRefresh();
    });
}

// ------------------------------------------------------------------ context menu

void TfrmMain::TreePopupEnable()
{
    if (!FNode || !FNode->object)
        return;
    for (const char* key : kKindItems) {
        if (QAction* action = FRibbon->action(QString::fromLatin1(key)))
            action->setEnabled(false);
    }
    for (const char* key : itemsForKind(FNode->object->ObjType)) {
        const QString name = QString::fromLatin1(key);
        if (QAction* action = FRibbon->action(name))
            action->setEnabled(commandBuilt(name));
    }
}

void TfrmMain::vstTreeMouseDown(const QPoint& position)
{
    RunCommand([this, position] {
        // The node under the mouse becomes the current one, as a left click
        // makes it: the menu's commands then act on the node the user pointed
        // at, not on one clicked before.
        const QModelIndex pointed = vstTree->indexAt(position);
        if (pointed.isValid() && FTree->nodeFromIndex(pointed) != FNode) {
            vstTree->setCurrentIndex(pointed);
            vstTreeNodeClick();
        }
        TreePopupEnable();
        if (QMenu* menu = FRibbon->popup(QStringLiteral("dx_popTree")))
            menu->popup(vstTree->viewport()->mapToGlobal(position));
    });
}

// ------------------------------------------------------------------ add and delete

void TfrmMain::dx_btnTreeScenarioClick()
{
    // The item may have been enabled for a node that has changed since.
    if (FNode && !objectOf<TObjectBase>(FNode, okStudyArea))
        return;
    const std::optional<QString> answer = FContext.dialogs->askText(
        QStringLiteral("New Scenario"), QStringLiteral("Please enter scenario name..."), QString());
    if (!answer || answer->isEmpty() || FTree->topLevel().empty())
        return;
    tree::Node* root = FTree->topLevel().front().get();
    if (FNode) {
        vstTree->expandRecursively(FTree->indexFromNode(FNode));
    } else {
        vstTree->expandAll();
    }
    std::unique_ptr<TObjectBase> scenario = CreateObject(okScenario);
    scenario->ObjType = okScenario;
    scenario->ObjImage = okScenario;
    scenario->ObjName = answer->toStdString();
    FTree->addChild(root, std::move(scenario), tree::CheckType::CheckBox, tree::CheckState::Ticked);
    vstTree->viewport()->update();
}

void TfrmMain::dx_btnTreeWellFieldClick()
{
    // The item may have been enabled for a node that is gone or has changed.
    if (!objectOf<TObjectUnit>(FNode, okUnit))
        return;
    const std::optional<QString> answer = FContext.dialogs->askText(
        QStringLiteral("New Well Field"), QStringLiteral("Please enter well field name..."), QString());
    if (!answer || answer->isEmpty() || FTree->topLevel().empty() || !FNode)
        return;
    vstTree->expandRecursively(FTree->indexFromNode(FNode));
    std::unique_ptr<TObjectBase> wellfield = CreateObject(okWellfield);
    wellfield->ObjType = okWellfield;
    wellfield->ObjImage = okWellfield;
    wellfield->ObjName = answer->toStdString();
    FTree->addChild(FNode, std::move(wellfield), tree::CheckType::CheckBox, tree::CheckState::Ticked);
    vstTree->expand(FTree->indexFromNode(FNode));
    vstTree->viewport()->update();
}

void TfrmMain::dx_btnTreeDeleteSelectedClick()
{
    if (!FContext.dialogs->askYesNo(QStringLiteral("Are you sure you want to delete the node?")))
        return;
    BusyCursor busy(*this);
    tree::Node* root = FTree->topLevel().empty() ? nullptr : FTree->topLevel().front().get();
    tree::Node* focused = FTree->nodeFromIndex(vstTree->currentIndex());
    const QModelIndexList selection = vstTree->selectionModel()->selectedIndexes();
    tree::Node* selected = selection.isEmpty() ? nullptr : FTree->nodeFromIndex(selection.front());
    if (root && (focused == root || selected == root))
        return;
    // Removal lets go of the branch's objects; the inspector is cleared first
    // when it shows one of them.
    if (selected)
        FTree->removeNode(selected);
    ObjectLayersRebuild();
    // The study area becomes the current node, and it is the one highlighted
    // with its page shown, as a click on it shows it: the tree moves its
    // highlight to a neighbour of the deleted node, which the next command
    // would not act on.
    if (root) {
        vstTree->selectionModel()->setCurrentIndex(FTree->indexFromNode(root), QItemSelectionModel::ClearAndSelect);
        vstTreeNodeClick();
    }
    FNode = root;
}

void TfrmMain::dx_btnTreeDeleteAllClick()
{
    if (!FContext.dialogs->askYesNo(QStringLiteral("Are you sure you want to delete all nodes?")))
        return;
    BusyCursor busy(*this);
    nxtInspector->Clear();
    FTree->clear();
    TreeRootCreate();
    ObjectLayersRebuild();
    FNode = nullptr;
}

// ------------------------------------------------------------------ tree stream

std::vector<std::uint8_t> TfrmMain::vstTreeSaveNode(const tree::Node& node)
{
    if (!node.object)
        return {};
    StreamWriter stream;
    WriteObject(*node.object, stream);
    return stream.take();
}

void TfrmMain::vstTreeLoadNode(tree::Node& node, StreamReader& stream)
{
    std::int32_t code = 0;
    try {
        code = TObjectBase::GetObjectType(stream);
    } catch (const StreamError&) {
        return;
    }
    const KindOperations* kind = FindKind(code);
    if (!kind)
        return;
    std::unique_ptr<TObjectBase> object = kind->create();
    object->ObjType = code;
    try {
        kind->read(*object, stream);
    } catch (const StreamError&) {
        // A record cut short keeps what it had; the fields not read keep the
        // kind's initial values. The next node is read after this chunk.
    }
    node.object = std::move(object);
}

std::vector<std::uint8_t> TfrmMain::TreeSaveToBytes() const
{
    tree::NodeStreamHandlers handlers;
    handlers.saveNode = &TfrmMain::vstTreeSaveNode;
    handlers.viewStates = [this](const tree::Node& node) {
        const QModelIndex index = FTree->indexFromNode(&node);
        std::uint32_t states = 0;
        if (vstTree->isExpanded(index))
            states |= tree::kStateExpanded;
        if (vstTree->selectionModel()->isSelected(index))
            states |= tree::kStateSelected;
        return states;
    };
    return tree::SaveTreeStream(FTree->topLevel(), handlers);
}

void TfrmMain::TreeLoadFromBytes(const std::vector<std::uint8_t>& bytes)
{
    tree::NodeStreamHandlers handlers;
    handlers.loadNode = &TfrmMain::vstTreeLoadNode;
    // Read in full before anything of the current tree is touched.
    std::vector<std::unique_ptr<tree::Node>> roots = tree::LoadTreeStream(bytes.data(), bytes.size(), handlers);
    nxtInspector->Clear();
    FTree->replaceAll(std::move(roots));
    FNode = nullptr;
    std::function<void(const tree::Node&)> expand = [&](const tree::Node& node) {
        if (node.states & tree::kStateExpanded)
            vstTree->expand(FTree->indexFromNode(&node));
        for (const auto& child : node.children)
            expand(*child);
    };
    for (const auto& root : FTree->topLevel())
        expand(*root);
    vstTree->viewport()->update();
}
