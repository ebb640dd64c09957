/*
 * Builds a voice card and fills it from a voice record. Create makes the widgets and gives the
 * card its colours; InitVoiceObject then stores a voice, writes its name and picks the face. The
 * face goes from imageType through FaceIndexOf to a position in Faces, whose colour tints the
 * avatar. Template wraps the same card for repeated instantiation, so both ways give the same
 * layout.
 */
#include "app/listening/voice_block.h"

#include <array>
#include <string>
#include <utility>

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {
namespace {

// In a card 64 high this leaves 10 above and below the face, the same as its left margin.
constexpr float FaceSize = 44;

}  // namespace

// Compares exactly, case included, and returns the first match. Several voices may share a face:
// "allison" and "dasha" both get 4. The highest index is 20, so Faces needs 21 entries for every
// name to have a colour.
int VoiceBlock::FaceIndexOf(std::string_view imageType) {
  // Keep the array size equal to the number of entries: too small does not compile, and too large
  // leaves entries with empty names at the end.
  static constexpr std::array<std::pair<std::string_view, int>, 25> Table{{
      {"ermil", 0},  {"alena", 1},    {"filipp", 2},    {"michael", 3}, {"allison", 4},
      {"dasha", 4},  {"lisa", 5},     {"julia", 5},     {"kevin", 6},   {"vladimir", 6},
      {"dmitri", 7}, {"mikhail", 7},  {"margarita", 9}, {"laura", 9},   {"svetlana", 10},
      {"roman", 11}, {"aaryahi", 12}, {"akarsh", 13},   {"aayush", 14}, {"ahana", 15},
      {"myOwn", 16}, {"beatriz", 17}, {"eduardo", 18},  {"afonso", 19}, {"clara", 20},
  }};
  for (const auto& [name, index] : Table) {
    if (name == imageType) return index;
  }
  return 0;
}

// The order matters, since the position is the face index: "myOwn" has 16 and so gets the
// seventeenth colour. No name maps to the grey at 8, but removing it would shift every face after
// it.
std::vector<engine::Color> VoiceBlock::DefaultFaces() {
  // Soft hues of the night palette, one per face.
  return {
      engine::Color::Rgb(120, 134, 196), engine::Color::Rgb(214, 150, 180), engine::Color::Rgb(112, 170, 190),
      engine::Color::Rgb(146, 128, 210), engine::Color::Rgb(236, 178, 120), engine::Color::Rgb(200, 136, 200),
      engine::Color::Rgb(110, 180, 150), engine::Color::Rgb(150, 150, 220), engine::Color::Rgb(170, 170, 170),
      engine::Color::Rgb(230, 140, 140), engine::Color::Rgb(190, 160, 230), engine::Color::Rgb(130, 190, 220),
      engine::Color::Rgb(240, 190, 150), engine::Color::Rgb(140, 200, 180), engine::Color::Rgb(170, 150, 120),
      engine::Color::Rgb(220, 170, 210), engine::Color::Rgb(247, 196, 104), engine::Color::Rgb(230, 160, 120),
      engine::Color::Rgb(120, 160, 230), engine::Color::Rgb(160, 200, 140), engine::Color::Rgb(220, 200, 140),
  };
}

void VoiceBlock::InitVoiceObject(const Voice& voice) {
  VoiceObject = voice;
  if (VoiceName) VoiceName->text = voice.name;
  SetVoiceFace();
}

void VoiceBlock::SetVoiceFace() {
  const int k = FaceIndexOf(VoiceObject.imageType);
  // An index beyond the colours changes nothing, so the card keeps its earlier face, or -1 if it
  // never had one.
  if (k >= static_cast<int>(Faces.size())) return;
  shownFace = k;
  if (FaceImage) FaceImage->color = Faces[k];
}

VoiceBlock* VoiceBlock::Create(engine::GameObject* parent, engine::RectTransform rect) {
  auto* background = PanelFrame::AddImage(parent, "VoiceBlock", rect, theme::SurfaceRaised, Height / 2);
  auto* object = background->gameObject();
  auto* card = object->AddComponent<VoiceBlock>();
  card->Button = object->AddComponent<engine::Button>();
  card->Faces = DefaultFaces();

  card->FaceImage = PanelFrame::AddImage(
      object, "FaceImage", {{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {10, -FaceSize / 2}, {10 + FaceSize, FaceSize / 2}},
      card->Faces[0], FaceSize / 2);
  // The button sits on the card's own object, so the face and the name are taken out of hit
  // testing and do not catch its clicks.
  card->FaceImage->raycastTarget = false;
  // A person in the avatar's shadow colour.
  engine::Color shade = theme::Surface;
  // Partly transparent, so the face colour shows through the figure.
  shade.a = 0.55f;
  PanelFrame::AddShape(card->FaceImage->gameObject(), "Head", {16, 16}, {0, 6}, shade, 8);
  PanelFrame::AddShape(card->FaceImage->gameObject(), "Shoulders", {24, 12}, {0, -11}, shade, 6);

  // The text starts at 10 + 44 + 14 = 68 from the left edge and ends 16 before the right one.
  card->VoiceName =
      PanelFrame::AddText(object, "VoiceName", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {10 + FaceSize + 14, 6}, {-16, -6}},
                          theme::BodySize, theme::TextPrimary);
  card->VoiceName->alignment = engine::TextAlignment::Left;
  card->VoiceName->wrap = false;
  card->VoiceName->raycastTarget = false;
  return card;
}

engine::ObjectTemplate VoiceBlock::Template() {
  return engine::ObjectTemplate([] {
    auto holder = engine::GameObject::Create("VoiceCard");
    holder->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -Height}, {0, 0}};
    // Create needs a parent, so a temporary holder provides one and the card is detached from it
    // afterwards.
    Create(holder.get(), engine::RectTransform::Stretch());
    // The card itself is the template's root.
    auto detached = holder->DetachChild(holder->Children().front().get());
    // The card was stretched to fill the holder. Taking over the holder's rectangle gives it a
    // height of its own, 64 at the top edge of whatever parent it gets.
    detached->rect = holder->rect;
    return detached;
  });
}

}  // namespace app
