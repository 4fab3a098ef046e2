// blob_list_test.cpp -- the list invariants and the actor pass's visiting and removal rules.
#include <gtest/gtest.h>

#include <vector>

#include "play/actor_list.h"
#include "play/blob_list.h"

namespace {

// Walks head to tail and tail to head, checking the links and the count.
std::vector<int> Contents(const BlobList& list) {
    std::vector<int> forward, backward;
    const BlobNode* previous = nullptr;
    for (const BlobNode* n = list.head; n; n = n->next) {
        EXPECT_EQ(n->prev, previous);
        forward.push_back(*reinterpret_cast<const int*>(n->data));
        previous = n;
    }
    EXPECT_EQ(previous, list.tail);
    for (const BlobNode* n = list.tail; n; n = n->prev) backward.insert(backward.begin(), *reinterpret_cast<const int*>(n->data));
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<int>(forward.size()), list.count);
    return forward;
}

void AppendInt(BlobList& list, int value) { Append(list, &value, sizeof value); }

}  // namespace

TEST(BlobList, AppendCopiesAndLinksAtTheTail) {
    BlobList list;
    int value = 7;
    Append(list, &value, sizeof value);
    value = 99;  // the node holds its own copy
    EXPECT_EQ(list.head, list.tail);
    EXPECT_EQ(list.head->prev, nullptr);
    EXPECT_EQ(list.head->next, nullptr);
    EXPECT_EQ(Contents(list), (std::vector<int>{7}));
    AppendInt(list, 8);
    AppendInt(list, 9);
    EXPECT_EQ(Contents(list), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(list.cursor, nullptr);  // Append leaves the cursor alone
    Clear(list);
}

TEST(BlobList, RemoveCurrentAnywhereKeepsTheLinks) {
    const struct {
        int remove;  // index removed during a forward walk
        std::vector<int> left;
        int cursorAfter;  // value under the cursor afterwards, -1 for none
    } cases[] = {{0, {1, 2, 3}, 1}, {1, {0, 2, 3}, 2}, {3, {0, 1, 2}, -1}};
    for (const auto& c : cases) {
        BlobList list;
        for (int i = 0; i < 4; ++i) AppendInt(list, i);
        Rewind(list);
        for (int i = 0; i < c.remove; ++i) Step(list);
        RemoveCurrent(list);
        EXPECT_EQ(Contents(list), c.left);
        EXPECT_EQ(list.cursor ? *reinterpret_cast<int*>(list.cursor->data) : -1, c.cursorAfter);
        Clear(list);
    }
    BlobList single;
    AppendInt(single, 5);
    Rewind(single);
    RemoveCurrent(single);
    EXPECT_EQ(single.head, nullptr);
    EXPECT_EQ(single.tail, nullptr);
    EXPECT_EQ(single.cursor, nullptr);
    EXPECT_EQ(single.count, 0);
}

TEST(BlobList, BackwardWalkAndClearKeepTheDirection) {
    BlobList list;
    for (int i = 0; i < 3; ++i) AppendInt(list, i);
    list.cursor = list.tail;
    list.forward = 0;
    RemoveCurrent(list);  // successor is the previous node when walking backward
    EXPECT_EQ(*reinterpret_cast<int*>(list.cursor->data), 1);
    Step(list);
    EXPECT_EQ(*reinterpret_cast<int*>(list.cursor->data), 0);
    Clear(list);
    EXPECT_EQ(list.forward, 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    Clear(list);  // clearing an empty list is harmless
    EXPECT_EQ(list.count, 0);
}

namespace {

struct TestActor {
    int id;
    int spawnsLeft;  // creates a child with id + 100 while > 0
    int livesFor;    // passes before it asks to be removed; 0 removes on the first
};
std::vector<int> calls;

bool TestBehaviour(TestActor& actor) {
    calls.push_back(actor.id);
    if (actor.spawnsLeft > 0) {
        TestActor child{actor.id + 100, actor.spawnsLeft - 1, 5};
        AddActorOf<TestBehaviour>(child);
        actor.spawnsLeft = 0;
    }
    return actor.livesFor-- <= 0;
}

}  // namespace

TEST(ActorPass, NewActorsRunInTheSamePassAndOnlyTheirOwnTrueRemovesThem) {
    CreateActorList();
    calls.clear();
    UpdateActors();  // an empty pass calls nothing
    EXPECT_TRUE(calls.empty());

    AddActorOf<TestBehaviour>(TestActor{1, 0, 5});
    AddActorOf<TestBehaviour>(TestActor{2, 2, 0});  // spawns and is removed in its first pass
    UpdateActors();
    // 2's child (102) is reached in the same pass, and 102's own child (202) too.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 102, 202}));
    EXPECT_EQ(actorList->count, 3);
    calls.clear();
    UpdateActors();
    EXPECT_EQ(calls, (std::vector<int>{1, 102, 202}));
    DestroyActorList();
    EXPECT_EQ(actorList, nullptr);
}
