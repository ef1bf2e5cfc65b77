/*
 * Keeps the object tree as owned Node values in nested vectors of unique_ptr and serves them to Qt
 * views, each QModelIndex carrying its Node pointer as internal pointer and its row found by
 * searching the parent's children. Changes go through addChild, removeNode, clear and replaceAll,
 * which wrap the vector edits in the model's insert, remove or reset notifications and, for
 * removals, emit nodeRemoved for each node before it is freed. Ids come from one counter that only
 * grows, so this model does not hand out an id twice. Ticks set through setData or setCheckState
 * emit nodeChecked only on a real change.
 */
#include "platform/tree/object_tree.h"

#include <QString>

#include <algorithm>
#include <functional>

namespace tree {

namespace {
// Linear search by pointer identity; -1 means the node is not among these siblings, which callers
// treat as "not in the tree".
int rowIn(const std::vector<std::unique_ptr<Node>>& siblings, const Node* node)
{
    const auto it = std::find_if(siblings.begin(), siblings.end(), [node](const auto& n) { return n.get() == node; });
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}
} // namespace

ObjectTreeModel::ObjectTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

ObjectTreeModel::~ObjectTreeModel() = default;

// A null parent stands for the top level, so every helper that edits siblings handles roots and
// children alike.
std::vector<std::unique_ptr<Node>>& ObjectTreeModel::siblingsOf(Node* parent)
{
    return parent ? parent->children : m_roots;
}

Node* ObjectTreeModel::addChild(Node* parent, std::unique_ptr<TObjectBase> object, CheckType checkType,
                                CheckState checkState)
{
    auto& siblings = siblingsOf(parent);
    // The new node always goes last, so its row is the current sibling count, e.g. 3 children
    // already means row 3.
    const int row = static_cast<int>(siblings.size());
    // Views must be told before the vector grows; the parent index is computed now, while the tree
    // is still in its old shape.
    beginInsertRows(indexFromNode(parent), row, row);
    auto node = std::make_unique<Node>();
    node->id = m_nextId++;
    node->parent = parent;
    node->object = std::move(object);
    node->checkType = checkType;
    node->checkState = checkState;
    siblings.push_back(std::move(node));
    endInsertRows();
    return siblings.back().get();
}

// Children are announced before their parent, so listeners see the deepest nodes first and can
// drop them before anything above them.
void ObjectTreeModel::announceRemoval(Node* node)
{
    for (auto& child : node->children)
        announceRemoval(child.get());
    emit nodeRemoved(node);
}

void ObjectTreeModel::removeNode(Node* node)
{
    if (!node)
        return;
    auto& siblings = siblingsOf(node->parent);
    const int row = rowIn(siblings, node);
    // A node already removed or never added here is ignored rather than erased from the wrong
    // vector.
    if (row < 0)
        return;
    // Announcing precedes beginRemoveRows so holders let go while every node is still alive and
    // reachable through indexFromNode.
    announceRemoval(node);
    beginRemoveRows(indexFromNode(node->parent), row, row);
    siblings.erase(siblings.begin() + row);
    endRemoveRows();
}

void ObjectTreeModel::clear()
{
    // Each node is announced before the reset frees the whole tree.
    for (auto& root : m_roots)
        announceRemoval(root.get());
    beginResetModel();
    m_roots.clear();
    endResetModel();
}

// Loaded nodes arrive with id 0; this walks the subtree giving each node a fresh id and pointing
// it at its new parent.
void ObjectTreeModel::adopt(Node* node, Node* parent)
{
    node->id = m_nextId++;
    node->parent = parent;
    for (auto& child : node->children)
        adopt(child.get(), node);
}

void ObjectTreeModel::replaceAll(std::vector<std::unique_ptr<Node>> roots)
{
    for (auto& root : m_roots)
        announceRemoval(root.get());
    beginResetModel();
    // The old nodes are freed by this assignment, after their removal was announced above.
    m_roots = std::move(roots);
    for (auto& root : m_roots)
        adopt(root.get(), nullptr);
    endResetModel();
}

void ObjectTreeModel::setImages(QList<QIcon> images)
{
    m_images = std::move(images);
    if (!m_roots.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

// Counts every node at every depth, e.g. one root with two children gives 3.
int ObjectTreeModel::nodeCount() const
{
    std::function<int(const std::vector<std::unique_ptr<Node>>&)> count = [&](const auto& nodes) {
        int n = 0;
        for (const auto& node : nodes)
            n += 1 + count(node->children);
        return n;
    };
    return count(m_roots);
}

Node* ObjectTreeModel::nodeFromIndex(const QModelIndex& index) const
{
    // An index from another model is rejected, so its internal pointer is never read as a Node.
    return index.isValid() && index.model() == this ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex ObjectTreeModel::indexFromNode(const Node* node) const
{
    if (!node)
        return {};
    const auto& siblings = node->parent ? node->parent->children : m_roots;
    const int row = rowIn(siblings, node);
    // createIndex takes a non-const pointer, hence the cast; the model itself never changes the
    // node through it.
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<Node*>(node));
}

Node* ObjectTreeModel::findById(std::uint64_t id) const
{
    // Depth-first search in pre-order, so a parent is checked before its children; null when no
    // node has the id.
    std::function<Node*(const std::vector<std::unique_ptr<Node>>&)> find = [&](const auto& nodes) -> Node* {
        for (const auto& node : nodes) {
            if (node->id == id)
                return node.get();
            if (Node* found = find(node->children))
                return found;
        }
        return nullptr;
    };
    return find(m_roots);
}

void ObjectTreeModel::setCheckState(Node* node, CheckState state)
{
    // No change and no signals for nodes without a tick box or when the state is already the asked
    // one.
    if (!node || node->checkType == CheckType::None || node->checkState == state)
        return;
    node->checkState = state;
    const QModelIndex index = indexFromNode(node);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit nodeChecked(node);
}

void ObjectTreeModel::nodeChanged(const Node* node)
{
    const QModelIndex index = indexFromNode(node);
    if (index.isValid())
        emit dataChanged(index, index);
}

QModelIndex ObjectTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 exists; a negative row or other column gives an invalid index.
    if (column != 0 || row < 0)
        return {};
    const Node* parentNode = nodeFromIndex(parent);
    const auto& siblings = parentNode ? parentNode->children : m_roots;
    if (row >= static_cast<int>(siblings.size()))
        return {};
    return createIndex(row, 0, siblings[static_cast<size_t>(row)].get());
}

QModelIndex ObjectTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = nodeFromIndex(child);
    return node ? indexFromNode(node->parent) : QModelIndex();
}

int ObjectTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt convention only column-0 items have children.
    if (parent.column() > 0)
        return 0;
    const Node* node = nodeFromIndex(parent);
    return static_cast<int>(node ? node->children.size() : m_roots.size());
}

int ObjectTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ObjectTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = nodeFromIndex(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->object ? QString::fromStdString(node->object->ObjName) : QString();
    case Qt::DecorationRole:
        // ObjImage counts as an index into the list set by setImages; out of range shows no
        // picture.
        if (node->object && node->object->ObjImage >= 0 && node->object->ObjImage < m_images.size())
            return m_images[node->object->ObjImage];
        return {};
    case Qt::CheckStateRole:
        if (node->checkType == CheckType::None)
            return {};
        // Both ticked states show as Checked; any other stored value, including ones kept from a
        // stream, shows as Unchecked.
        return node->checkState == CheckState::Ticked || node->checkState == CheckState::TickedPressed
                   ? Qt::Checked
                   : Qt::Unchecked;
    default:
        return {};
    }
}

bool ObjectTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Node* node = nodeFromIndex(index);
    if (!node || role != Qt::CheckStateRole || node->checkType == CheckType::None)
        return false;
    // Anything other than Qt::Unchecked, partial included, becomes Ticked.
    const auto state = static_cast<Qt::CheckState>(value.toInt());
    setCheckState(node, state == Qt::Unchecked ? CheckState::Unticked : CheckState::Ticked);
    return true;
}

Qt::ItemFlags ObjectTreeModel::flags(const QModelIndex& index) const
{
    const Node* node = nodeFromIndex(index);
    if (!node)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only nodes with a tick box let views toggle it, which setData also requires.
    if (node->checkType != CheckType::None)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace tree
