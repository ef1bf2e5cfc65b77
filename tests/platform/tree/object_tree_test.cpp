// The object tree model: ticks of their own, removal announced, stable ids.
#include "platform/tree/object_tree.h"

#include <QIcon>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {
// Returns a fresh base object with only ObjName set, and the model takes ownership of it through
// addChild.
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
    // Counts nodeChecked signals, and exactly one is expected for the single node whose tick
    // changes.
    QObject::connect(&model, &tree::ObjectTreeModel::nodeChecked, [&checked](tree::Node*) { ++checked; });
    EXPECT_TRUE(model.setData(model.indexFromNode(a), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(a->checkState, tree::CheckState::Unticked);
    EXPECT_EQ(b->checkState, tree::CheckState::Ticked);  // no tick passes to children
    EXPECT_EQ(checked, 1);

    // The id is kept by value so the lookup after removal does not go through b.
    const auto bId = b->id;
    EXPECT_EQ(model.findById(bId), b);
    std::vector<tree::Node*> removed;
    QObject::connect(&model, &tree::ObjectTreeModel::nodeRemoved, [&removed](tree::Node* n) { removed.push_back(n); });
    // Removing a takes its subtree with it and announces children before their parent, b then a.
    // The node count falls from 3 to 1.
    model.removeNode(a);
    EXPECT_EQ(removed, (std::vector<tree::Node*>{b, a}));
    EXPECT_EQ(model.findById(bId), nullptr);
    EXPECT_EQ(model.nodeCount(), 1);
    // A top-level node's parent is the invalid QModelIndex.
    EXPECT_EQ(model.parent(model.indexFromNode(root)), QModelIndex());
}

TEST(ObjectTree, ReplaceAllAnnouncesTheOldNodesAndPicturesFollowObjImage)
{
    tree::ObjectTreeModel model;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QPixmap blue(16, 16);
    blue.fill(Qt::blue);
    model.setImages({QIcon(red), QIcon(blue)});
    tree::Node* old = model.addChild(nullptr, object("Old"));
    std::vector<tree::Node*> removed;
    QObject::connect(&model, &tree::ObjectTreeModel::nodeRemoved, [&removed](tree::Node* n) { removed.push_back(n); });

    std::vector<std::unique_ptr<tree::Node>> roots;
    roots.push_back(std::make_unique<tree::Node>());
    roots[0]->object = object("New");
    roots[0]->object->ObjImage = 1;
    auto child = std::make_unique<tree::Node>();
    child->parent = roots[0].get();  // a node without an object
    roots[0]->children.push_back(std::move(child));
    auto far = std::make_unique<tree::Node>();
    far->object = object("Far");
    far->object->ObjImage = 2;  // beyond the list
    roots.push_back(std::move(far));
    // replaceAll takes the new roots, announces only the old node as removed, and gives the new
    // nodes distinct ids that findById resolves.
    model.replaceAll(std::move(roots));

    EXPECT_EQ(removed, (std::vector<tree::Node*>{old}));
    ASSERT_EQ(model.topLevel().size(), 2u);
    const tree::Node* root = model.topLevel()[0].get();
    const tree::Node* leaf = root->children[0].get();
    EXPECT_NE(root->id, leaf->id);
    EXPECT_EQ(model.findById(leaf->id), leaf);
    EXPECT_EQ(model.parent(model.indexFromNode(leaf)), model.indexFromNode(root));

    const QIcon icon = model.data(model.indexFromNode(root), Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    // A node without an object has no picture and an empty caption. An ObjImage past the end of
    // the list, 2 here, also gives no picture.
    EXPECT_FALSE(model.data(model.indexFromNode(leaf), Qt::DecorationRole).isValid());
    EXPECT_EQ(model.data(model.indexFromNode(leaf)).toString(), QString());
    EXPECT_FALSE(model.data(model.indexFromNode(model.topLevel()[1].get()), Qt::DecorationRole).isValid());
}
