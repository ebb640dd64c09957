/*
 * Collects the host's input in file-level state shared by all callers: the host appends events,
 * readers get references to the same lists, and EndFrame empties them. Events must therefore be
 * fed before the frame that should see them, and a reader that needs them longer must copy them.
 */
#include "engine/core/input.h"

#include <utility>

namespace engine {
namespace {
bool backKeyUp = false;
bool wantsTextInput = false;
std::vector<PointerSample> pointerSamples;
std::vector<ScrollSample> scrollSamples;
std::vector<TextEdit> textEdits;
}  // namespace

bool Input::BackKeyUp() { return backKeyUp; }
void Input::PressBack() { backKeyUp = true; }

void Input::PointerDown(Vec2 p) { pointerSamples.push_back({PointerSample::Phase::Down, p}); }

void Input::PointerMove(Vec2 p) { pointerSamples.push_back({PointerSample::Phase::Move, p}); }

void Input::PointerUp(Vec2 p) { pointerSamples.push_back({PointerSample::Phase::Up, p}); }

const std::vector<PointerSample>& Input::PointerSamples() { return pointerSamples; }

void Input::Scroll(Vec2 p, Vec2 notches) { scrollSamples.push_back({p, notches}); }
const std::vector<ScrollSample>& Input::ScrollSamples() { return scrollSamples; }

void Input::TextEntered(std::string utf8) {
  // Empty text adds no edit, so an Insert always carries at least one byte.
  if (!utf8.empty()) textEdits.push_back({TextEdit::Kind::Insert, std::move(utf8)});
}
void Input::KeyBackspace() { textEdits.push_back({TextEdit::Kind::Backspace, {}}); }
void Input::KeyEnter() { textEdits.push_back({TextEdit::Kind::Enter, {}}); }
const std::vector<TextEdit>& Input::TextEdits() { return textEdits; }

bool Input::WantsTextInput() { return wantsTextInput; }
void Input::SetWantsTextInput(bool wanted) { wantsTextInput = wanted; }

// The wish for text input is left standing, since it describes a lasting focus rather than an
// event of one frame.
void Input::EndFrame() {
  backKeyUp = false;
  pointerSamples.clear();
  scrollSamples.clear();
  textEdits.clear();
}

}  // namespace engine
