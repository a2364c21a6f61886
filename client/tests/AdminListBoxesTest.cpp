// The list-box routines of the administration cards, and the id lists the
// cards send.

#include "uListBoxesUtils.h"
#include "uReplicators.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>

using namespace qrt::client;

namespace {

QStringList texts(const QListWidget& lb)
{
    QStringList out;
    for (int i = 0; i < lb.count(); ++i)
        out << lb.item(i)->text();
    return out;
}

QStringList selected(const QListWidget& lb)
{
    QStringList out;
    for (int i = 0; i < lb.count(); ++i)
        if (lb.item(i)->isSelected())
            out << lb.item(i)->text();
    return out;
}

void fill(QListWidget& lb, const QStringList& items)
{
    lb.setSelectionMode(QAbstractItemView::ExtendedSelection);
    lb.addItems(items);
}

TEST(AdminListBoxes, MovingEntries)
{
    QListWidget source, destination;
    fill(source, {"A", "B", "C"});
    fill(destination, {"X"});
    MoveAllItems(&source, &destination);
    EXPECT_EQ(texts(destination), QStringList({"X", "C", "B", "A"}));
    EXPECT_EQ(source.count(), 0);

    // Walking from the last entry: each move selects the entry that took its place.
    source.clear();
    destination.clear();
    fill(source, {"A", "B", "C", "D", "E"});
    source.item(1)->setSelected(true);
    source.item(3)->setSelected(true);
    MoveSelectedItems(&source, &destination);
    EXPECT_EQ(texts(destination), QStringList({"D", "B"}));
    EXPECT_EQ(texts(source), QStringList({"A", "C", "E"}));
    EXPECT_EQ(selected(source), QStringList({"C", "E"}));
    EXPECT_TRUE(selected(destination).isEmpty());

    // The last entry moved: nothing takes its place; with none selected the last is.
    source.clearSelection();
    source.item(2)->setSelected(true);
    MoveSelectedItems(&source, &destination);
    EXPECT_EQ(texts(source), QStringList({"A", "C"}));
    EXPECT_TRUE(selected(source).isEmpty());
    MoveSelectedItems(&source, &destination);
    EXPECT_EQ(texts(source), QStringList({"A", "C"}));
    EXPECT_EQ(selected(source), QStringList({"C"}));

    // A drop moves only between two list boxes.
    DropSelectedItems(&source, nullptr);
    DropSelectedItems(&source, &source);
    EXPECT_EQ(texts(source), QStringList({"A", "C"}));
    DropSelectedItems(&destination, &source);
    EXPECT_EQ(texts(source), QStringList({"A"}));
}

TEST(AdminListBoxes, MemoLinesJoinedByLineFeeds)
{
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("Москва\nул. Тверская, 1\nофис 5"));
    EXPECT_EQ(MemoLinesToText(&memo), QStringLiteral("Москва\nул. Тверская, 1\nофис 5"));
}

// The chosen businesses travel as ",12,7," in list order, "," for none; the
// buttons follow what each list holds.
TEST(AdminListBoxes, IdListsOfTheCards)
{
    TReplicatorDetailForm replicator;
    TChoiceLists& lists = *replicator.businesses;
    EXPECT_EQ(lists.chosenIds(), QStringLiteral(","));
    EXPECT_FALSE(lists.btRemove->isEnabled());
    for (int id : {12, 7})
        lists.addEntry(QString::number(id), id, true);
    lists.addEntry(QStringLiteral("3"), 3, false);
    EXPECT_EQ(lists.chosenIds(), QStringLiteral(",12,7,"));
    EXPECT_TRUE(lists.btAdd->isEnabled());
    lists.lbAll->item(0)->setSelected(true);
    lists.btAdd->click();
    EXPECT_EQ(lists.chosenIds(), QStringLiteral(",12,7,3,"));
    EXPECT_FALSE(lists.btAdd->isEnabled()); // "Все бизнесы " is empty
    EXPECT_TRUE(lists.btRemoveAll->isEnabled());
    lists.btRemoveAll->click();
    EXPECT_EQ(lists.chosenIds(), QStringLiteral(","));
    EXPECT_FALSE(lists.btRemove->isEnabled());
}

} // namespace
