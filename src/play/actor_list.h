// actor_list.h -- the actors of the running game and the per-frame actor pass.
//
// An actor is a behaviour function followed by a by-value copy of its plain
// state block, stored together in one node of the ActorList. Each frame the
// pass runs every actor's behaviour in creation order; a behaviour moves,
// collides, spawns and draws its actor and returns true to be removed. Actors
// spawned during the pass run in the same pass.
#pragma once
#include <cstdint>
#include <type_traits>

#include "play/blob_list.h"

// Takes the actor's own state block; true removes the actor.
using ActorBehaviour = bool (*)(void* state);

extern BlobList* actorList;  // the running game's actors; null outside a game

void CreateActorList();
void DestroyActorList();
// Appends an actor with its behaviour and a copy of the state block.
void AddActor(ActorBehaviour behaviour, const void* state, int32_t size);
// Runs every actor once, oldest first.
void UpdateActors();

// The untyped behaviour that runs a typed one on its state block.
template <typename State, bool (*Behaviour)(State&)>
bool RunBehaviour(void* state) {
    return Behaviour(*static_cast<State*>(state));
}

// Adds an actor of a kind: its behaviour and a plain state block.
template <auto Behaviour, typename State>
void AddActorOf(const State& state) {
    static_assert(std::is_trivially_copyable_v<State>, "actor state blocks are copied as raw bytes");
    AddActor(&RunBehaviour<State, Behaviour>, &state, static_cast<int32_t>(sizeof(State)));
}
