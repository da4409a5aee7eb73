#pragma once
// Pictures and buttons of the menu screens, made from frames of the sprite sheets. A frame that
// is missing (a sheet that could not be read) gives an empty picture in its place, so a screen
// is still built and its buttons still work; the sprite-frame cache has logged the name.

#include "nodes/menu_item.h"

#include <string>

namespace kit {
class Scene;
class Sprite;
}

/// A sprite of the frame name, or an empty sprite when there is no such frame (autoreleased).
kit::Sprite* menuFrameSprite(const std::string& name);
/// A button of two frames: normal, and selected while pressed (autoreleased).
kit::MenuItemSprite* menuFrameItem(const std::string& normal, const std::string& selected,
                                   const kit::MenuCallback& callback);
/// Replaces the running scene with next through the game's cross-fade and marks the screen as
/// changing (transitioning), so later taps change nothing; a null next (a scene that could not be
/// built) changes nothing.
void changeMenuScene(kit::Scene* next, bool& transitioning);
