#pragma once
// The stage gallery: each stage drawn at its start, with its stored solution stroke drawn in
// (the finger still down, so the walkers have not set off), on the offscreen renderer; one PNG
// per stage and a contact sheet of all of them.
#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct GalleryOptions {
  std::string dir;   // written: stageN.png for each stage, and stages.png (the contact sheet)
  int onlyStage = 0; // 0: every stage of the build list
  int width = 540, height = 960;
  int columns = 6;   // of the contact sheet
  int tileScale = 3; // the contact sheet's tiles are the pictures shrunk by this factor
  uint32_t seed = 12345;
};

struct GalleryReport {
  std::vector<std::string> written; // the files, the contact sheet last
  std::vector<std::string> errors;  // a line per stage that could not be drawn
};

// The caller registers the types first.
GalleryReport RunGallery(const GalleryOptions& options);

// `wallbreak --gallery DIR [--stage N] [--columns N]` (read by ParseArguments); exit code 0 when
// every picture was written.
int RunGalleryCommand(const GalleryOptions& options);

} // namespace app
