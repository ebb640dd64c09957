#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Component;

// The components with work in each phase of the frame, kept up to date as
// components are enabled, disabled, started, put to sleep and destroyed, so a
// frame visits them alone and never walks the tree. A pass runs in tree order
// (the active scene first, then depth first, an object's own components
// before its children's), as a walk of the tree would.
class FrameLists {
 public:
  enum Phase : std::uint8_t { Start, FixedUpdate, Update, LateUpdate, Reap, PhaseCount };
  static constexpr std::uint32_t NoSlot = ~std::uint32_t{0};

  static FrameLists& Instance();

  // Brings the component's places in the lists in line with its state.
  void Sync(Component& c);
  void RemoveAll(Component& c);
  bool Contains(const Component& c, Phase phase) const;
  // The component's step for the phase turned out to be the empty default:
  // neither it nor any other component of its type is called for it again.
  void NoteIdle(Component& c, Phase phase);
  // The members at the beginning of a pass, in tree order; they stay valid
  // for the pass even as members come and go.
  const std::vector<Component*>& Snapshot(Phase phase);
  std::size_t Size(Phase phase) const;
  // Objects were moved within the tree: the lists are put in order again
  // before their next pass.
  void OrderChanged() { ++orderEpoch_; }

 private:
  struct List {
    std::vector<Component*> items;  // nullptr where a member left
    std::vector<Component*> snapshot;
    std::size_t holes = 0;
    bool inOrder = true;
    std::uint64_t orderEpoch = 0;
  };

  FrameLists() = default;
  static bool TreeOrderLess(const Component* a, const Component* b);
  void Set(Component& c, Phase phase, bool member);
  void Add(Component& c, Phase phase);
  void Remove(Component& c, Phase phase);
  void Prepare(Phase phase);

  List lists_[PhaseCount];
  std::uint64_t orderEpoch_ = 0;
};

}  // namespace engine
