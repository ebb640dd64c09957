#include "engine/core/frame_lists.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {
namespace {

constexpr std::uint8_t Bit(FrameLists::Phase phase) { return static_cast<std::uint8_t>(1u << phase); }

int SceneRank(const GameObject& root) { return root.GetScene() == SceneManager::ActiveScene() ? 0 : 1; }

// The object and its ancestors, root first; the buffer is reused so sorting allocates nothing once warm.
void ChainOf(const GameObject* o, std::vector<const GameObject*>& chain) {
  chain.clear();
  for (; o; o = o->Parent()) chain.push_back(o);
  std::reverse(chain.begin(), chain.end());
}

}  // namespace

// Tree order: the scene, then depth first with an object's own components
// (in the order they were added) before its children's.
bool FrameLists::TreeOrderLess(const Component* a, const Component* b) {
  const GameObject* oa = a->gameObject();
  const GameObject* ob = b->gameObject();
  if (oa == ob) return a->index_ < b->index_;
  // Siblings, by far the most common neighbours: no walk up the tree.
  if (oa->Parent() && oa->Parent() == ob->Parent()) return oa->OrderAmongSiblings() < ob->OrderAmongSiblings();
  static std::vector<const GameObject*> ca, cb;
  ChainOf(oa, ca);
  ChainOf(ob, cb);
  if (ca.front() != cb.front()) {
    const int ra = SceneRank(*ca.front());
    const int rb = SceneRank(*cb.front());
    if (ra != rb) return ra < rb;
    return ca.front()->OrderAmongSiblings() < cb.front()->OrderAmongSiblings();
  }
  std::size_t i = 1;
  while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
  // An ancestor's components come before its descendants'.
  if (i == ca.size()) return true;
  if (i == cb.size()) return false;
  return ca[i]->OrderAmongSiblings() < cb[i]->OrderAmongSiblings();
}

FrameLists& FrameLists::Instance() {
  // Never destroyed: components left at exit still unlist themselves safely.
  static FrameLists* lists = new FrameLists;
  return *lists;
}

void FrameLists::Sync(Component& c) {
  const GameObject* go = c.gameObject_;
  const bool live = c.onEnableCalled_ && !c.destroyed_ && go && go->live && !go->destroyed;
  Set(c, Start, live && !c.started_);
  const bool stepping = live && c.started_ && !c.asleep_;
  const std::uint8_t idle = c.idleSteps_ | (c.typeIdleSteps_ ? *c.typeIdleSteps_ : 0);
  for (Phase phase : {FixedUpdate, Update, LateUpdate}) Set(c, phase, stepping && !(idle & Bit(phase)));
  Set(c, Reap, !c.destroyed_ && !c.routines_.empty());
}

void FrameLists::RemoveAll(Component& c) {
  for (int p = 0; p < PhaseCount; ++p) {
    if (c.frameSlots_[p] != NoSlot) Remove(c, static_cast<Phase>(p));
  }
}

bool FrameLists::Contains(const Component& c, Phase phase) const { return c.frameSlots_[phase] != NoSlot; }

void FrameLists::NoteIdle(Component& c, Phase phase) {
  if (c.typeIdleSteps_) *c.typeIdleSteps_ |= Bit(phase);
  Remove(c, phase);
}

std::size_t FrameLists::Size(Phase phase) const { return lists_[phase].items.size() - lists_[phase].holes; }

void FrameLists::Set(Component& c, Phase phase, bool member) {
  if (member) {
    Add(c, phase);
  } else {
    Remove(c, phase);
  }
}

void FrameLists::Add(Component& c, Phase phase) {
  if (c.frameSlots_[phase] != NoSlot) return;
  List& list = lists_[phase];
  // Components mostly arrive in tree order (a scene or a copied template
  // refreshes depth first), so the list seldom needs sorting.
  if (list.inOrder && !list.items.empty() && phase != Reap && TreeOrderLess(&c, list.items.back())) {
    list.inOrder = false;
  }
  c.frameSlots_[phase] = static_cast<std::uint32_t>(list.items.size());
  list.items.push_back(&c);
}

void FrameLists::Remove(Component& c, Phase phase) {
  std::uint32_t& slot = c.frameSlots_[phase];
  if (slot == NoSlot) return;
  List& list = lists_[phase];
  list.items[slot] = nullptr;
  slot = NoSlot;
  ++list.holes;
  // The last item is never a hole, so an arrival compares with a member.
  while (!list.items.empty() && !list.items.back()) {
    list.items.pop_back();
    --list.holes;
  }
}

void FrameLists::Prepare(Phase phase) {
  List& list = lists_[phase];
  if (list.holes > 0) {
    std::erase(list.items, nullptr);
    list.holes = 0;
    for (std::size_t i = 0; i < list.items.size(); ++i)
      list.items[i]->frameSlots_[phase] = static_cast<std::uint32_t>(i);
  }
  if (phase == Reap) return;
  if (list.orderEpoch != orderEpoch_) {
    list.orderEpoch = orderEpoch_;
    list.inOrder = std::is_sorted(list.items.begin(), list.items.end(), TreeOrderLess);
  }
  if (list.inOrder) return;
  std::sort(list.items.begin(), list.items.end(), TreeOrderLess);
  for (std::size_t i = 0; i < list.items.size(); ++i) list.items[i]->frameSlots_[phase] = static_cast<std::uint32_t>(i);
  list.inOrder = true;
}

const std::vector<Component*>& FrameLists::Snapshot(Phase phase) {
  Prepare(phase);
  List& list = lists_[phase];
  list.snapshot.assign(list.items.begin(), list.items.end());
  return list.snapshot;
}

}  // namespace engine
