#pragma once
// Keeps a scaled object's texture from stretching: the object's renderer gets a private copy of
// its material, whose main-texture tiling follows the object's size (mesh bounds times local
// scale) and the texture's pixel size, so texels stay square along the chosen axes. The tiling is
// recomputed whenever the transform reports a change.
#include <cstdint>

#include "engine/core/Component.hpp"
#include "engine/mesh/MeshComponents.hpp"

class AutoTiling : public eng::Component {
public:
  enum class RepeatAxis : int32_t { X = 0, Y = 1, Z = 2, XZ_RepeatedX = 3, XZ_RepeatedZ = 4 };

  RepeatAxis repeatAxis = RepeatAxis::X;
  float repeatCount = 1; // repeats along the fixed axis for XZ_RepeatedX / XZ_RepeatedZ

  // Makes `material` the renderer's shared material and tiles it.
  void UpdateMaterial(const eng::Ref<eng::Material>& material);

  // For tests and tools: the copy this component owns (empty or dead when it has none).
  const eng::Ref<eng::Material>& createdMaterial() const { return _material; }
  bool isInitialized() const { return _isInitialized; }

protected:
  void OnStart() override;
  void OnFrame() override;
  void OnDestroyed() override;

private:
  eng::Ref<eng::MeshRenderer> renderer();
  eng::Ref<eng::MeshFilter> meshHolder();
  void Initialize();
  void TileTexture();
  void DeleteCreatedMaterial();

  eng::Ref<eng::MeshRenderer> _renderer;
  eng::Ref<eng::MeshFilter> _meshHolder;
  eng::Ref<eng::Material> _material;
  eng::Ref<eng::Material> _originalMaterial;
  bool _isInitialized = false;
  bool _isTemplateMode = false;
};

// Registers AutoTiling for scene files (fields "repeatAxis", "repeatCount").
void RegisterAutoTilingType();
