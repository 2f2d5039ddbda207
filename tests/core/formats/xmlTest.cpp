/*
 * Tests the ClsXml node tree: linking nodes by append, insert, remove and replace, refusing links
 * that would break the tree, deep cloning, copy and move semantics, equality, type names, debug
 * output and very deep trees. Most tests start from a fresh SmallTree and check the result as text
 * through DescribeXml, where E, T, C and D mark element, text, comment and document nodes. Nodes
 * are made on the heap and handed to a parent, and a test deletes a node itself only after taking
 * it out of its tree again.
 */
#include "core/formats/xml.h"
#include "tests/support/core/assertions.h"
#include "tests/support/core/describeXml.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Allocates with new so the node can be handed to a parent; a node that is never appended must be
// deleted by the test.
ClsXml* NewNode(ClsXml::Type type, char const* value)
{
    return new ClsXml(type, value);
}

// a(b(c) d): an element a whose children are an element b holding the text c, and an element d.
struct SmallTree {
    // Members are initialised before this body runs, so b, c and d already exist when they are
    // linked; appending b before d makes b the first child.
    SmallTree()
    {
        root.AppendChild(b);
        root.AppendChild(d);
        b->AppendChild(c);
    }
    ClsXml root { ClsXml::Element, "a" };
    ClsXml* b = NewNode(ClsXml::Element, "b");
    ClsXml* c = NewNode(ClsXml::Text, "c");
    ClsXml* d = NewNode(ClsXml::Element, "d");
};

TEST(XmlTest, AppendInsertRemoveAndReplaceKeepTheLinksConsistent)
{
    SmallTree tree;
    EXPECT_EQ(DescribeXml(tree.root), "E'a'(E'b'(T'c') E'd')");

    ClsXml* first = NewNode(ClsXml::Comment, "first");
    // Inserting before the first child must also move the parent's first-child link, checked on
    // the next line.
    ASSERT_TRUE(tree.root.InsertBefore(first, tree.b));
    EXPECT_EQ(tree.root.GetFirstChild(), first);
    ClsXml* middle = NewNode(ClsXml::Comment, "middle");
    ASSERT_TRUE(tree.root.InsertBefore(middle, tree.d));
    ClsXml* last = NewNode(ClsXml::Comment, "last");
    // A null reference node appends at the end, so the last-child link must follow.
    ASSERT_TRUE(tree.root.InsertBefore(last, nullptr));
    EXPECT_EQ(tree.root.GetLastChild(), last);
    EXPECT_EQ(DescribeXml(tree.root), "E'a'(C'first' E'b'(T'c') C'middle' E'd' C'last')");

    ClsXml* replacement = NewNode(ClsXml::Text, "new");
    // The replaced node comes back fully unlinked, which is why deleting it below cannot touch the
    // tree.
    ASSERT_TRUE(tree.root.ReplaceChild(replacement, middle));
    EXPECT_EQ(middle->GetParent(), nullptr);
    EXPECT_EQ(middle->GetNextSibling(), nullptr);
    EXPECT_EQ(middle->GetPrevSibling(), nullptr);
    EXPECT_EQ(DescribeXml(tree.root), "E'a'(C'first' E'b'(T'c') T'new' E'd' C'last')");
    delete middle;

    // Removes the first child, the last child and one from the middle, so both end links and the
    // inner sibling links are updated.
    for (ClsXml* node : { first, last, tree.d }) {
        ASSERT_TRUE(tree.root.RemoveChild(node));
        delete node;
    }
    EXPECT_EQ(DescribeXml(tree.root), "E'a'(E'b'(T'c') T'new')");
    EXPECT_EQ(tree.root.GetFirstChild(), tree.b);
    EXPECT_EQ(tree.root.GetLastChild(), replacement);
    EXPECT_EQ(tree.b->GetPrevSibling(), nullptr);
    EXPECT_EQ(replacement->GetNextSibling(), nullptr);
}

TEST(XmlTest, RefusalsChangeNeitherTree)
{
    SmallTree tree;
    SmallTree other;
    // Each refusal covers one case: a null child, a node already in another tree, a reference node
    // that belongs elsewhere, and c, which is a grandchild of root rather than a child.
    EXPECT_FALSE(tree.root.AppendChild(nullptr));
    EXPECT_FALSE(tree.root.AppendChild(other.d));
    EXPECT_FALSE(tree.root.InsertBefore(other.d, tree.b));
    ClsXml* loose = NewNode(ClsXml::Text, "loose");
    EXPECT_FALSE(tree.root.InsertBefore(loose, other.b));
    EXPECT_FALSE(tree.root.RemoveChild(other.b));
    EXPECT_FALSE(tree.root.RemoveChild(tree.c));
    EXPECT_FALSE(tree.root.ReplaceChild(loose, other.b));
    EXPECT_EQ(DescribeXml(tree.root), "E'a'(E'b'(T'c') E'd')");
    EXPECT_EQ(DescribeXml(other.root), "E'a'(E'b'(T'c') E'd')");
    EXPECT_EQ(loose->GetParent(), nullptr);
    delete loose;
}

TEST(XmlTest, RemovedOnlyChildCanMoveToAnotherParent)
{
    SmallTree tree;
    // After its only child is removed, b must report no children and no last child, and c must be
    // free to take a new parent.
    ASSERT_TRUE(tree.b->RemoveChild(tree.c));
    EXPECT_FALSE(tree.b->HasChildNodes());
    EXPECT_EQ(tree.b->GetLastChild(), nullptr);
    ASSERT_TRUE(tree.d->AppendChild(tree.c));
    EXPECT_EQ(DescribeXml(tree.root), "E'a'(E'b' E'd'(T'c'))");
}

TEST(XmlTest, DeleteChildrenThenAppendLeavesOnlyTheNewChild)
{
    SmallTree tree;
    // The append afterwards shows the child list was reset, not left pointing at freed nodes.
    tree.root.DeleteChildren();
    EXPECT_FALSE(tree.root.HasChildNodes());
    ASSERT_TRUE(tree.root.AppendChild(NewNode(ClsXml::Text, "x")));
    EXPECT_EQ(DescribeXml(tree.root), "E'a'(T'x')");
}

TEST(XmlTest, ClonesAndCopiesAreDeepAndDetached)
{
    SmallTree tree;
    // false copies only the node itself; true also copies the children, which must point at the
    // clone as their parent.
    ClsXml* shallow = tree.b->CloneNode(false);
    EXPECT_EQ(DescribeXml(*shallow), "E'b'");
    EXPECT_EQ(shallow->GetParent(), nullptr);
    delete shallow;

    ClsXml* deep = tree.b->CloneNode(true);
    EXPECT_EQ(DescribeXml(*deep), "E'b'(T'c')");
    EXPECT_EQ(deep->GetParent(), nullptr);
    EXPECT_EQ(deep->GetFirstChild()->GetParent(), deep);
    delete deep;

    ClsXml copy(tree.root);
    EXPECT_EQ(copy, tree.root);
    // Changing the original after copying shows that the copy constructor copied the whole
    // subtree.
    tree.c->SetNodeValue("changed");
    EXPECT_EQ(DescribeXml(copy), "E'a'(E'b'(T'c') E'd')");
}

TEST(XmlTest, CopyAssignmentKeepsTheNodesOwnPlace)
{
    SmallTree tree;
    SmallTree source;
    *tree.d = *source.b;
    EXPECT_EQ(DescribeXml(tree.root), "E'a'(E'b'(T'c') E'b'(T'c'))");
    EXPECT_EQ(tree.d->GetParent(), &tree.root);
    EXPECT_EQ(tree.d->GetPrevSibling(), tree.b);

    // The source may sit below the node it is copied into.
    tree.root = *tree.b;
    EXPECT_EQ(DescribeXml(tree.root), "E'b'(T'c')");
    // Self-assignment must leave the tree as it was.
    tree.root = tree.root;
    EXPECT_EQ(DescribeXml(tree.root), "E'b'(T'c')");
}

TEST(XmlTest, MovingTakesTheChildrenAndReparentsThem)
{
    SmallTree tree;
    // The children move to the new node and are reparented to it, while the node moved from stays
    // linked in its tree.
    ClsXml moved(std::move(*tree.b));
    EXPECT_EQ(DescribeXml(moved), "E'b'(T'c')");
    EXPECT_EQ(moved.GetParent(), nullptr);
    EXPECT_EQ(tree.c->GetParent(), &moved);
    // The source stays in its tree, an empty Document node.
    EXPECT_EQ(DescribeXml(tree.root), "E'a'(D'' E'd')");
    EXPECT_EQ(tree.b->GetParent(), &tree.root);
    EXPECT_EQ(tree.b->GetNextSibling(), tree.d);
}

TEST(XmlTest, MoveAssignmentExchangesContentButNotPlace)
{
    SmallTree tree;
    ClsXml other(ClsXml::Element, "x");
    ClsXml* y = NewNode(ClsXml::Text, "y");
    other.AppendChild(y);

    *tree.b = std::move(other);
    EXPECT_EQ(DescribeXml(tree.root), "E'a'(E'x'(T'y') E'd')");
    EXPECT_EQ(y->GetParent(), tree.b);
    EXPECT_EQ(tree.b->GetParent(), &tree.root);
    EXPECT_EQ(tree.b->GetNextSibling(), tree.d);
    EXPECT_EQ(DescribeXml(other), "E'b'(T'c')");
    EXPECT_EQ(tree.c->GetParent(), &other);
    EXPECT_EQ(other.GetParent(), nullptr);

    // Resetting a document this way destroys what it held.
    other = ClsXml();
    EXPECT_EQ(DescribeXml(other), "D''");
}

TEST(XmlTest, EqualityComparesTypesValuesAndChildOrder)
{
    SmallTree tree;
    SmallTree same;
    EXPECT_TRUE(tree.root == same.root);

    SmallTree swapped;
    swapped.root.RemoveChild(swapped.d);
    swapped.root.InsertBefore(swapped.d, swapped.b);
    EXPECT_TRUE(tree.root != swapped.root);

    // Each change is applied to a fresh tree; the captureless lambdas convert to the function
    // pointer.
    struct Change {
        char const* what;
        void (*apply)(SmallTree&);
    };
    Change const changes[] = {
        { "value", [](SmallTree& t) { t.c->SetNodeValue("C"); } },
        { "type", [](SmallTree& t) { *t.c = ClsXml(ClsXml::CDataSection, "c"); } },
        { "extra child", [](SmallTree& t) { t.d->AppendChild(NewNode(ClsXml::Text, "")); } },
        { "missing child", [](SmallTree& t) { t.b->RemoveChild(t.c), delete t.c; } },
        { "child moved a level up", [](SmallTree& t) { t.b->RemoveChild(t.c), t.root.AppendChild(t.c); } },
    };
    for (Change const& change : changes) {
        SmallTree changed;
        change.apply(changed);
        // Both operand orders are checked so that inequality holds whichever tree is on the left.
        EXPECT_NE(tree.root, changed.root) << change.what;
        EXPECT_NE(changed.root, tree.root) << change.what;
    }
}

TEST(XmlTest, TypeTexts)
{
    EXPECT_STREQ(ClsXml().GetNodeTypeText(), "Document");
    EXPECT_STREQ(ClsXml(ClsXml::ProcessingInstruction, "").GetNodeTypeText(), "ProcessingInstruction");
    EXPECT_STREQ(ClsXml(ClsXml::Notation, "").GetNodeTypeText(), "Notation");
    // Two cast values, one of them negative, both give an empty type text.
    EXPECT_STREQ(ClsXml(static_cast<ClsXml::Type>(12), "").GetNodeTypeText(), "");
    EXPECT_STREQ(ClsXml(static_cast<ClsXml::Type>(-1), "").GetNodeTypeText(), "");
}

TEST(XmlTest, DebugTracesOneIndentedLinePerNode)
{
    ClsXml a(ClsXml::Element, "a");
    a.AppendChild(NewNode(ClsXml::Text, "b"));
    // With a start level of 1, each line is indented by two spaces per level, followed by type, a
    // colon and the value.
    EXPECT_EQ(StderrDuring([&] { a.Debug(1); }), "  Element:a\n    Text:b\n");
}

// Trees of any depth are copied, compared and destroyed without running out of stack.
TEST(XmlTest, VeryDeepTreesNeedNoRecursion)
{
    ClsXml root(ClsXml::Element, "root");
    ClsXml* node = &root;
    // Builds a chain 200000 elements deep, with an extra text sibling on every even level.
    for (int i = 0; i < 200000; ++i) {
        ClsXml* child = NewNode(ClsXml::Element, "n");
        node->AppendChild(child);
        if (i % 2 == 0)
            node->AppendChild(NewNode(ClsXml::Text, "t"));
        node = child;
    }
    ClsXml copy(root);
    EXPECT_TRUE(copy == root);
    // node is the deepest element, so changing only its value must make the comparison walk the
    // whole depth to find the difference.
    node->SetNodeValue("m");
    EXPECT_TRUE(copy != root);
    ClsXml* clone = root.CloneNode(true);
    EXPECT_TRUE(*clone == root);
    delete clone;
}

} // namespace
