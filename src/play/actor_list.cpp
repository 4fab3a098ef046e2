// actor_list.cpp -- AddActor and UpdateActors.
#include "play/actor_list.h"

#include <cstddef>
#include <cstring>

// Keeps one heap-allocated list whose nodes each hold a behaviour pointer and, from kStateOffset
// on, the raw bytes of its state. While the list is null, adding and updating do nothing.
BlobList* actorList = nullptr;

namespace {

// The state block starts after the behaviour, aligned for any state field.
constexpr size_t kStateOffset = alignof(std::max_align_t) > sizeof(ActorBehaviour) ? alignof(std::max_align_t)
                                                                                    : sizeof(ActorBehaviour);

}  // namespace

void CreateActorList() {
    DestroyActorList();
    actorList = new BlobList{};
}

void DestroyActorList() {
    if (!actorList) return;
    Clear(*actorList);
    delete actorList;
    actorList = nullptr;
}

void AddActor(ActorBehaviour behaviour, const void* state, int32_t size) {
    if (!actorList) return;
    // Built in a small stack buffer: the node copies it.
    alignas(std::max_align_t) uint8_t record[kStateOffset + 256];
    // A block over 256 bytes is dropped silently.
    if (size < 0 || static_cast<size_t>(size) > sizeof record - kStateOffset) return;
    std::memcpy(record, &behaviour, sizeof behaviour);
    std::memcpy(record + kStateOffset, state, static_cast<size_t>(size));
    // The node must end with the state's last byte: the autopilot's StateOf counts back from the
    // end. With an offset of 16, a 28-byte StarState makes 44 bytes.
    Append(*actorList, record, static_cast<int32_t>(kStateOffset) + size);
}

void UpdateActors() {
    if (!actorList) return;
    // Held for the whole pass, so no behaviour may destroy or recreate the list.
    BlobList& list = *actorList;
    Rewind(list);
    while (list.cursor) {
        ActorBehaviour behaviour;
        std::memcpy(&behaviour, list.cursor->data, sizeof behaviour);
        // Step runs only for an actor that stays; after a removal the loop relies on the cursor
        // RemoveCurrent leaves.
        if (behaviour(list.cursor->data + kStateOffset)) RemoveCurrent(list);
        else Step(list);
    }
}
