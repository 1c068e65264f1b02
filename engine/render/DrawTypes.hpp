#pragma once
// Registration of the drawing side's component types and asset schemes: Light, SpriteRenderer,
// "sprite:<texture path>" (a sprite over a whole texture) and "gen:<name>" (generated textures).
// Called once at start-up (app::RegisterAllTypes) and by tests.

namespace eng {

void RegisterDrawTypes();

} // namespace eng
