// The object tree model: ticks of their own, removal announced, stable ids.
#include "platform/tree/object_tree.h"


#include <gtest/gtest.h>

namespace {
std::unique_ptr<TObjectBase> object(const char* name)
{
    auto o = std::make_unique<TObjectBase>();
    o->ObjName = name;
    return o;
}
} // namespace

TEST(ObjectTree, TicksCaptionsAndRemoval)
{
    tree::ObjectTreeModel model;
    tree::Node* root = model.addChild(nullptr, object("Study Area"));
    tree::Node* a = model.addChild(root, object("A"), tree::CheckType::CheckBox, tree::CheckState::Ticked);
    tree::Node* b = model.addChild(a, object("B"), tree::CheckType::CheckBox, tree::CheckState::Ticked);
    EXPECT_EQ(model.nodeCount(), 3);
    EXPECT_EQ(model.data(model.indexFromNode(a)).toString(), QStringLiteral("A"));
    EXPECT_FALSE(model.flags(model.indexFromNode(root)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.setData(model.indexFromNode(root), Qt::Unchecked, Qt::CheckStateRole));

    int checked = 0;
    QObject::connect(&model, &tree::ObjectTreeModel::nodeChecked, [&checked](tree::Node*) { ++checked; });
    EXPECT_TRUE(model.setData(model.indexFromNode(a), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(a->checkState, tree::CheckState::Unticked);
    EXPECT_EQ(b->checkState, tree::CheckState::Ticked);  // no tick passes to children
    EXPECT_EQ(checked, 1);

    const auto bId = b->id;
    EXPECT_EQ(model.findById(bId), b);
    std::vector<tree::Node*> removed;
    QObject::connect(&model, &tree::ObjectTreeModel::nodeRemoved, [&removed](tree::Node* n) { removed.push_back(n); });
    model.removeNode(a);
    EXPECT_EQ(removed, (std::vector<tree::Node*>{b, a}));
    EXPECT_EQ(model.findById(bId), nullptr);
    EXPECT_EQ(model.nodeCount(), 1);
    EXPECT_EQ(model.parent(model.indexFromNode(root)), QModelIndex());
}
