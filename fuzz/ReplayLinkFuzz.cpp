// Replay links as hostile input: any bytes, as a link and as the payload of one with a correct
// check (so the fields are reached, not just the check). A link is either refused with a
// LinkError or read into a record within the bounds that encodes back to the same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/ReplayLink.hpp"

namespace {

void Try(const std::string& text) {
  replay::Record r;
  try {
    r = replay::DecodeLink(text);
  } catch (const replay::LinkError&) {
    return;
  }
  // Read: within the bounds, and one record has one link.
  if (r.stage < 1 || r.stage > replay::kMaxStage || r.points.size() > replay::kMaxPoints) std::abort();
  for (const replay::Point& p : r.points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || p.frame > replay::kMaxFrame) std::abort();
  if (replay::EncodeLink(r) != text) std::abort();
  if (!(replay::DecodeLink(replay::EncodeLink(r)) == r)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Try(bytes);
  (void)replay::FindLink(bytes);
  // The same bytes as a payload whose check is right.
  const std::string link = std::string(replay::kScheme) + bytes;
  Try(link);
  const size_t cut = bytes.rfind('/');
  const std::string body = cut == std::string::npos ? bytes : bytes.substr(0, cut);
  Try(std::string(replay::kScheme) + body + "/" + replay::CheckOf(body));
  return 0;
}
