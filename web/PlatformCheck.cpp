// A page that runs the engine's browser calls the game itself seldom reaches, for the browser
// test: two web requests to the server that serves it (a file that is there, one that is not),
// then the share sheet with a PNG file. Each result is one line of the page's log; the last line
// is "platform check done".
#include <emscripten/emscripten.h>
#include <stb_image_write.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineTypes.hpp"
#include "engine/core/Engine.hpp"
#include "engine/platform/Device.hpp"
#include "engine/platform/WebRequest.hpp"

namespace {
struct Check {
  std::unique_ptr<eng::Engine> engine;
  std::shared_ptr<eng::WebRequest> found, missing;
  int frames = 0;
};

const char* ResultName(eng::WebRequest::Result r) {
  switch (r) {
  case eng::WebRequest::Result::InProgress: return "InProgress";
  case eng::WebRequest::Result::Success: return "Success";
  case eng::WebRequest::Result::ConnectionError: return "ConnectionError";
  case eng::WebRequest::Result::ProtocolError: return "ProtocolError";
  case eng::WebRequest::Result::Aborted: return "Aborted";
  }
  return "?";
}

void Report(const char* what, const eng::WebRequest& r) {
  std::printf("%s: %s %ld, %zu bytes%s%s\n", what, ResultName(r.result()), r.responseCode(), r.data().size(),
              r.error().empty() ? "" : ", ", r.error().c_str());
}

void Frame(void* arg) {
  auto* c = static_cast<Check*>(arg);
  c->engine->Step(1.0f / 60.0f);
  const bool done = c->found->isDone() && c->missing->isDone();
  if (!done && ++c->frames < 600) return;
  emscripten_cancel_main_loop();
  Report("fetch index.html", *c->found);
  Report("fetch no-such-file", *c->missing);
  // A 2 x 2 picture, as the share button writes its screenshot.
  const unsigned char px[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const char* path = "/tmp/share.png";
  const bool written = stbi_write_png(path, 2, 2, 4, px, 8) != 0;
  const bool offered = written && eng::ShareSheet::Offer("Text", path);
  std::printf("share %s: %s\n", path, offered ? "offered" : "not offered");
  std::printf("platform check done\n");
}
} // namespace

int main() {
  eng::RegisterEngineTypes(); // the engine's systems, web requests among them
  eng::EngineConfig config;
  config.headless = false;
  auto* c = new Check(); // lives as long as the page
  c->engine = std::make_unique<eng::Engine>(config);
  const std::string base = emscripten_run_script_string("location.origin + '/'");
  c->found = eng::WebRequest::Get(base + "index.html");
  c->missing = eng::WebRequest::Get(base + "no-such-file");
  c->found->SendWebRequest();
  c->missing->SendWebRequest();
  emscripten_set_main_loop_arg(&Frame, c, 0, false);
  return 0;
}
