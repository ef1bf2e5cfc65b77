#pragma once
// The object tree: our own nodes, each owning at most one assessment object,
// with a tick box of its own (no tick passes to parents or children), shown
// through a Qt item model. Node ids are stable for the life of the node.

#include "model/object_base.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>

#include <cstdint>
#include <memory>
#include <vector>

namespace tree {

enum class CheckType { None = 0, CheckBox = 2 };
// A tree stream may also hold the other states of its tick boxes (pressed,
// mixed, disabled: 1 and 3 to 8); they are kept as read.
enum class CheckState { Unticked = 0, Ticked = 2, TickedPressed = 3 };

struct Node {
    std::uint64_t id = 0;
    Node* parent = nullptr;
    std::unique_ptr<TObjectBase> object;
    CheckType checkType = CheckType::None;
    CheckState checkState = CheckState::Unticked;
    // State flags as a tree stream gave them (expanded and so on); 0 otherwise.
    std::uint32_t states = 0;
    std::vector<std::unique_ptr<Node>> children;
};

class ObjectTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit ObjectTreeModel(QObject* parent = nullptr);
    ~ObjectTreeModel() override;

    // Appends a node as the last child of parent (null: top level).
    Node* addChild(Node* parent, std::unique_ptr<TObjectBase> object, CheckType checkType = CheckType::None,
                   CheckState checkState = CheckState::Unticked);
    // Removes the node with its subtree; nodeRemoved is emitted for each, deepest first.
    void removeNode(Node* node);
    void clear();
    // Replaces every node by the given detached ones (a tree read in full);
    // the old nodes are announced as removed first. Ids are given afresh.
    void replaceAll(std::vector<std::unique_ptr<Node>> roots);

    // The pictures, by the objects' ObjImage; a node without an object, or
    // with an index outside the list, shows none.
    void setImages(QList<QIcon> images);

    const std::vector<std::unique_ptr<Node>>& topLevel() const { return m_roots; }
    int nodeCount() const;
    Node* nodeFromIndex(const QModelIndex& index) const;
    QModelIndex indexFromNode(const Node* node) const;
    Node* findById(std::uint64_t id) const;

    void setCheckState(Node* node, CheckState state);
    // Tells views that the node's caption or picture may have changed.
    void nodeChanged(const Node* node);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A node's tick changed (by the user or by setCheckState).
    void nodeChecked(tree::Node* node);
    // A node is about to be destroyed; holders of it must let go.
    void nodeRemoved(tree::Node* node);

private:
    std::vector<std::unique_ptr<Node>>& siblingsOf(Node* parent);
    void announceRemoval(Node* node);
    void adopt(Node* node, Node* parent);
    std::vector<std::unique_ptr<Node>> m_roots;
    std::uint64_t m_nextId = 1;
    QList<QIcon> m_images;
};

} // namespace tree
