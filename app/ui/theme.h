#pragma once

#include "engine/core/geometry.h"

namespace app {

// The one visual design of the application: a night sky with warm glowing
// accents. Screens take their colours and sizes from here.
namespace theme {

inline const engine::Color SkyTop = engine::Color::Rgb(11, 16, 38);
inline const engine::Color SkyBottom = engine::Color::Rgb(36, 23, 66);
inline const engine::Color Surface = engine::Color::Rgb(28, 33, 68, 235);
inline const engine::Color SurfaceRaised = engine::Color::Rgb(43, 49, 94, 245);
inline const engine::Color Scrim = engine::Color::Rgb(5, 7, 20, 190);
inline const engine::Color Accent = engine::Color::Rgb(247, 196, 104);  // warm star gold
inline const engine::Color AccentSoft = engine::Color::Rgb(247, 196, 104, 70);
// The empty part of a slider or progress bar: moonlight, not a muddy shade of the gold fill.
inline const engine::Color Track = engine::Color::Rgb(160, 190, 255, 48);
inline const engine::Color Glow = engine::Color::Rgb(160, 190, 255);  // moonlight blue
inline const engine::Color TextPrimary = engine::Color::Rgb(240, 238, 250);
inline const engine::Color TextSecondary = engine::Color::Rgb(174, 176, 210);
inline const engine::Color TextOnAccent = engine::Color::Rgb(30, 22, 40);
inline const engine::Color Danger = engine::Color::Rgb(178, 0, 7);
inline const engine::Color DangerSoft = engine::Color::Rgb(253, 151, 151);

inline constexpr float CornerRadius = 18;
inline constexpr float ButtonHeight = 56;
inline constexpr float Margin = 24;
// The canvas's width, which a window's or phone's width scales to.
inline constexpr float ScreenWidth = 460;
inline constexpr float TitleSize = 30;
inline constexpr float BodySize = 20;
inline constexpr float CaptionSize = 15;
// The mark on a new category, track or article: a star, which reads the same in every language.
inline constexpr const char* NewMarkText = "\u2726";
// The band at the bottom of the main scene that holds the menu.
inline constexpr float BottomMenuHeight = 88;

}  // namespace theme
}  // namespace app
