#pragma once
// Registration of the render part's asset loaders and types; called once at start-up
// (app::RegisterAllTypes) and by tests that load textures.

namespace eng {

// Texture loaders for ".png", ".jpg" and ".jpeg".
void RegisterRenderTypes();

} // namespace eng
