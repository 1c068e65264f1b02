#pragma once
// What the toolkit's user-interface tests share: an engine with an empty active scene, the input
// and toolkit types registered and the phone of the examples as the screen, and helpers that make
// a scaled canvas and elements under it.
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Screen.hpp"
#include "engine/input/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "tests/common/EngineFixture.hpp"
#include "toolkit/Register.hpp"

namespace toolkit_tests {

class ToolkitUiTest : public testing_support::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    LoadScene("empty", R"({"objects": []})"); // objects made in code join this active scene
    eng::RegisterInputTypes();
    toolkit_module::RegisterTypes();
    // The phone of the examples: 1000 x 2000 pixels, 50 px gesture bar, 75 px notch.
    eng::Screen::SetSize(1000, 2000);
    eng::Screen::SetSafeArea({0, 50, 1000, 1875});
  }

  // An overlay canvas scaled to 500 x 1000 canvas units.
  eng::Ref<eng::Canvas> MakeCanvas(const std::string& name = "Canvas") {
    auto go = eng::GameObject::Create(name);
    auto canvas = go->AddComponent<eng::Canvas>();
    auto scaler = go->AddComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {500, 1000};
    canvas->UpdatePlacement();
    return canvas;
  }
  static eng::Ref<eng::GameObject> AddElement(eng::GameObject& parent, const std::string& name) {
    auto go = eng::GameObject::Create(name);
    go->transform().SetParent(&parent.transform(), false);
    go->AddComponent<eng::RectTransform>();
    return go;
  }
  static eng::RectTransform& RT(eng::GameObject& g) { return dynamic_cast<eng::RectTransform&>(g.transform()); }
};

} // namespace toolkit_tests
