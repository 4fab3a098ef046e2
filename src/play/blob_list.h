// blob_list.h -- the program's one container: a doubly linked list of privately
// owned byte blocks with a built-in cursor.
//
// Holds the actors of a game, the events of a stage script and the replay log.
// A walk starts with Rewind and goes from the oldest node to the newest; the
// node under the cursor may be removed during the walk (RemoveCurrent moves the
// cursor on), and nodes appended during a walk are reached by the same walk.
#pragma once
#include <cstdint>

struct BlobNode {
    uint8_t* data;   // the node's own copy of the appended block
    int32_t size;    // bytes in data
    BlobNode* next;  // toward the tail; null at the tail
    BlobNode* prev;  // toward the head; null at the head
};

struct BlobList {
    BlobNode* head = nullptr;    // oldest node
    BlobNode* tail = nullptr;    // newest node
    BlobNode* cursor = nullptr;  // node of the running walk; null when none or past the end
    uint8_t forward = 1;         // 1: the cursor follows next, 0: prev
    int32_t count = 0;
};

// Copies `size` bytes of `block` into a new node at the tail; the cursor is untouched.
void Append(BlobList& list, const void* block, int32_t size);
// Frees every node; `forward` keeps its value.
void Clear(BlobList& list);
// Cursor on the head, direction forward.
void Rewind(BlobList& list);
// Moves the cursor one node in its direction.
void Step(BlobList& list);
// Frees the cursor node; the cursor moves to its successor in the walk's direction.
void RemoveCurrent(BlobList& list);
