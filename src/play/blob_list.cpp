// blob_list.cpp -- BlobList operations.
#include "play/blob_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The game has no way to carry on without memory for its lists.
void* Allocate(size_t size) {
    // malloc(0) may return null, which would pass for exhausted memory below, so an empty block
    // still asks for one byte.
    void* p = std::malloc(size ? size : 1);
    if (!p) {
        std::fputs("zorvatto: out of memory\n", stderr);
        std::abort();
    }
    return p;
}

}  // namespace

void Append(BlobList& list, const void* block, int32_t size) {
    auto* node = static_cast<BlobNode*>(Allocate(sizeof(BlobNode)));
    node->data = static_cast<uint8_t*>(Allocate(static_cast<size_t>(size)));
    if (size > 0) std::memcpy(node->data, block, static_cast<size_t>(size));
    node->size = size;
    node->next = nullptr;
    node->prev = list.tail;
    if (!list.head) list.head = node;
    else list.tail->next = node;
    list.tail = node;
    ++list.count;
}

void Clear(BlobList& list) {
    BlobNode* node = list.head;
    while (node) {
        // The link is read before the node that holds it is freed.
        BlobNode* next = node->next;
        std::free(node->data);
        std::free(node);
        node = next;
    }
    list.head = list.tail = list.cursor = nullptr;
    list.count = 0;
}

void Rewind(BlobList& list) {
    list.cursor = list.head;
    list.forward = 1;
}

void Step(BlobList& list) {
    // Past the end the cursor stays null until Rewind; a node appended after that point is not
    // picked up by the finished walk.
    if (list.cursor) list.cursor = list.forward ? list.cursor->next : list.cursor->prev;
}

void RemoveCurrent(BlobList& list) {
    BlobNode* node = list.cursor;
    if (!node) return;
    // The successor is chosen while the links are still intact. The cursor already stands on it
    // afterwards, so a loop that removes a node must not also call Step for it, or one node is
    // skipped. Removing the only node leaves head, tail and cursor null.
    BlobNode* successor = list.forward ? node->next : node->prev;
    if (!node->prev) list.head = node->next;
    else node->prev->next = node->next;
    if (!node->next) list.tail = node->prev;
    else node->next->prev = node->prev;
    std::free(node->data);
    std::free(node);
    --list.count;
    list.cursor = successor;
}
