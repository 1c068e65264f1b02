/*
 * Turns a play record into a text link and back, with one accepted spelling for each value so that
 * a record has one link. Encoding checks the record's bounds, writes the fields between slashes
 * and ends with a checksum over them. Decoding tests length, field count, format and checksum
 * before it reads a field, then applies the same bounds. The link form and the page address form
 * differ only in what stands before this shared payload. Whatever breaks a rule raises LinkError
 * through Fail.
 */
#include "game/ReplayLink.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace replay {
namespace {

// Written as the first field; DecodePayload compares that field with the literal "1", so the two
// must change together.
constexpr int kFormat = 1;

// Copying the bytes is the defined way to see a float's bits; a pointer cast would break the
// aliasing rules.
uint32_t Bits(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float FromBits(uint32_t u) {
  float f = 0;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// The 32-bit FNV-1a hash; the unsigned product is meant to wrap. It shows that a link was damaged
// or cut.
uint32_t Fnv1a(std::string_view s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

// Padded to eight digits, so that a digit's place tells its value even after FloatText drops the
// trailing zeros.
std::string Hex8(uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

// A float's bits in hexadecimal with the trailing zeros left off ("0" for 0).
std::string FloatText(float f) {
  // 1.5 has the bits 3fc00000 and is written "3fc"; Coordinate shifts them back into place.
  std::string s = Hex8(Bits(f));
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  return s;
}

// The slash must stay out, as it parts the fields. A dot or underscore does no harm in a name,
// because only the points field is split at those.
bool NameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '+' || c == '~' || c == '_';
}

// What is shown of a bad piece of a link: its first characters, printable.
std::string Shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 24)) out += (c >= 32 && c < 127) ? c : '?';
  if (s.size() > 24) out += "...";
  return "'" + out + "'";
}

[[noreturn]] void Fail(const std::string& what) { throw LinkError("replay link: " + what); }

uint64_t Whole(std::string_view s, uint64_t max, const std::string& what) {
  uint64_t v = 0;
  // Reading an unsigned number this way takes no sign or blank; stopping before the end refuses
  // trailing characters, and a value too large for 64 bits comes back as an error.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // A leading zero would give one number two spellings: refused, so a record has one link.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || v > max || (s.size() > 1 && s[0] == '0'))
    Fail(what + " is " + Shown(s) + ", not a whole number from 0 to " + std::to_string(max));
  return v;
}

float Coordinate(std::string_view s, const std::string& what) {
  // At least one digit is required, which also keeps the shift below at 28 or less; a shift by 32
  // would be undefined.
  bool hex = !s.empty() && s.size() <= 8;
  for (char c : s) hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  if (!hex || (s.size() > 1 && s.back() == '0'))
    Fail(what + " is " + Shown(s) + ", not up to 8 hexadecimal digits (0-9, a-f) without trailing zeros");
  uint32_t u = 0;
  std::from_chars(s.data(), s.data() + s.size(), u, 16);
  u <<= 4 * (8 - s.size());
  const float f = FromBits(u);
  // Any bits can be spelled in hexadecimal, infinity and NaN among them, so these have to be
  // refused here.
  if (!std::isfinite(f) || std::fabs(f) > kMaxCoordinate)
    Fail(what + " is " + (std::isfinite(f) ? std::to_string(f) : std::string("not a finite number")) +
         ", outside -" + std::to_string(static_cast<int>(kMaxCoordinate)) + " to " +
         std::to_string(static_cast<int>(kMaxCoordinate)));
  return f;
}

std::string Name(std::string_view s, const std::string& what) {
  if (s.empty() || s.size() > kMaxNameChars) Fail(what + " has " + std::to_string(s.size()) +
                                                  " characters, not 1 to " + std::to_string(kMaxNameChars));
  for (char c : s)
    if (!NameChar(c)) Fail(what + " " + Shown(s) + " has a character other than letters, digits and . - + ~ _");
  return std::string(s);
}

// Empty pieces are kept, so "a//b" gives three and an empty text gives one. The pieces point into
// s and are valid only as long as its characters are.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t from = 0;
  for (;;) {
    const size_t at = s.find(sep, from);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(from));
      return out;
    }
    out.push_back(s.substr(from, at - from));
    from = at + 1;
  }
}

// The record's own bounds, shared by encoding and decoding.
void Check(const Record& r) {
  if (r.stage < 1 || r.stage > kMaxStage) Fail("stage " + std::to_string(r.stage) + " is outside 1 to " +
                                               std::to_string(kMaxStage));
  if (r.resultFrame > kMaxFrame) Fail("the result's frame is past " + std::to_string(kMaxFrame));
  // -1 stands for a play without a lift, written as "x" in the link.
  if (r.liftFrame < -1 || r.liftFrame > static_cast<int64_t>(kMaxFrame))
    Fail("the lift's frame is outside 0 to " + std::to_string(kMaxFrame));
  if (r.points.size() > kMaxPoints)
    Fail(std::to_string(r.points.size()) + " points, more than " + std::to_string(kMaxPoints));
  if (r.stepPhase > kMaxStepPhase) Fail("the step phase is past " + std::to_string(kMaxStepPhase));
  uint32_t last = 0;
  for (size_t i = 0; i < r.points.size(); ++i) {
    const Point& p = r.points[i];
    // Several points may share a frame; only going back is refused. EncodePayload relies on this,
    // as it subtracts unsigned frame numbers.
    if (p.frame < last || p.frame > kMaxFrame)
      Fail("point " + std::to_string(i + 1) + " is on frame " + std::to_string(p.frame) +
           ", before the point before it or past " + std::to_string(kMaxFrame));
    for (float f : {p.x, p.y, p.z})
      if (!std::isfinite(f) || std::fabs(f) > kMaxCoordinate)
        Fail("point " + std::to_string(i + 1) + " has a coordinate that is not a finite number within " +
             std::to_string(static_cast<int>(kMaxCoordinate)));
    last = p.frame;
  }
  // A lift on the very frame of the last point is allowed.
  if (r.liftFrame >= 0 && !r.points.empty() && r.liftFrame < static_cast<int64_t>(r.points.back().frame))
    Fail("the lift (frame " + std::to_string(r.liftFrame) + ") comes before the last point (frame " +
         std::to_string(r.points.back().frame) + ")");
  if (r.result == Result::None && r.resultFrame != 0)
    Fail("a play without a result has a result frame");
}

} // namespace

// These words go into the link, and DecodePayload accepts just these three.
const char* ResultName(Result r) {
  switch (r) {
  case Result::Win:
    return "win";
  case Result::Lose:
    return "lose";
  case Result::None:
    break;
  }
  return "none";
}

// Compares bits rather than values, so equal means the same link text: 0 and -0 differ here,
// though == calls them equal.
bool Point::operator==(const Point& o) const {
  return frame == o.frame && Bits(x) == Bits(o.x) && Bits(y) == Bits(o.y) && Bits(z) == Bits(o.z);
}

std::string EncodePayload(const Record& r) {
  Check(r);
  // Called only to have a bad name refused; the returned copy is not needed.
  Name(r.version, "the version");
  Name(r.platform, "the platform");
  // Stage 3 with seed 42, won on frame 750, lifted on frame 600 and with step phase 0 begins
  // "1/3/42/win/750/600/0/".
  std::string s = std::to_string(kFormat) + "/" + std::to_string(r.stage) + "/" + std::to_string(r.seed) + "/" +
                  ResultName(r.result) + "/" + std::to_string(r.resultFrame) + "/" +
                  (r.liftFrame < 0 ? std::string("x") : std::to_string(r.liftFrame)) + "/" + std::to_string(r.stepPhase) +
                  "/" + r.version + "/" +
                  r.platform + "/";
  uint32_t last = 0;
  for (size_t i = 0; i < r.points.size(); ++i) {
    const Point& p = r.points[i];
    if (i) s += '_';
    // Frames are written as the distance from the point before, which keeps the link short: points
    // on frames 10 and 14 give 10 and 4.
    s += std::to_string(p.frame - last) + "." + FloatText(p.x) + "." + FloatText(p.y) + "." + FloatText(p.z);
    last = p.frame;
  }
  // The hash is taken before the slash is appended, so it covers everything up to but not
  // including that slash.
  s += "/" + Hex8(Fnv1a(s));
  if (s.size() + kScheme.size() > kMaxLinkChars) Fail("the link would be longer than " + std::to_string(kMaxLinkChars));
  return s;
}

std::string EncodeLink(const Record& r) { return std::string(kScheme) + EncodePayload(r); }

Record DecodePayload(std::string_view payload) {
  if (payload.size() + kScheme.size() > kMaxLinkChars)
    Fail(std::to_string(payload.size() + kScheme.size()) + " characters, more than " + std::to_string(kMaxLinkChars) +
         ": refused unread");
  // The check is the last field, so the last slash parts it from what it covers.
  const size_t cut = payload.rfind('/');
  if (cut == std::string_view::npos) Fail("no fields: cut short or not a replay link");
  const std::string_view body = payload.substr(0, cut + 1), check = payload.substr(cut + 1);
  const std::vector<std::string_view> f = Split(payload.substr(0, cut), '/');
  if (f.size() != 10)
    Fail(std::to_string(f.size() + 1) + " fields where a replay link has 11 (format/stage/seed/result/"
         "resultframe/lift/step/version/platform/points/check): cut short or damaged");
  // Tested before the checksum, so that a link of another format is named as such and not called
  // damaged.
  if (f[0] != "1") Fail("format " + Shown(f[0]) + " is not one this version reads (1)");
  if (check.size() != 8 || check != Hex8(Fnv1a(body.substr(0, body.size() - 1))))
    Fail("the check " + Shown(check) + " does not match the rest: the link is damaged or cut short");
  Record r;
  r.stage = static_cast<int>(Whole(f[1], kMaxStage, "the stage"));
  // Whole accepts 0, which is no stage, so it is refused here.
  if (r.stage < 1) Fail("stage 0 is outside 1 to " + std::to_string(kMaxStage));
  r.seed = static_cast<uint32_t>(Whole(f[2], 4294967295u, "the seed"));
  if (f[3] == "win")
    r.result = Result::Win;
  else if (f[3] == "lose")
    r.result = Result::Lose;
  else if (f[3] == "none")
    r.result = Result::None;
  else
    Fail("the result " + Shown(f[3]) + " is not win, lose or none");
  r.resultFrame = static_cast<uint32_t>(Whole(f[4], kMaxFrame, "the result's frame"));
  r.liftFrame = f[5] == "x" ? -1 : static_cast<int64_t>(Whole(f[5], kMaxFrame, "the lift's frame"));
  r.stepPhase = static_cast<uint32_t>(Whole(f[6], kMaxStepPhase, "the step phase"));
  r.version = Name(f[7], "the version");
  r.platform = Name(f[8], "the platform");
  // An empty field means no points; splitting it would give one empty piece and fail.
  if (!f[9].empty()) {
    const std::vector<std::string_view> pts = Split(f[9], '_');
    if (pts.size() > kMaxPoints) Fail(std::to_string(pts.size()) + " points, more than " + std::to_string(kMaxPoints));
    // Sums the distances back to frame numbers. Each is bounded and the sum is tested at every
    // step, so 64 bits cannot wrap.
    uint64_t frame = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
      const std::string what = "point " + std::to_string(i + 1);
      const std::vector<std::string_view> parts = Split(pts[i], '.');
      if (parts.size() != 4) Fail(what + " " + Shown(pts[i]) + " is not frames.x.y.z");
      frame += Whole(parts[0], kMaxFrame, what + "'s frames");
      if (frame > kMaxFrame) Fail(what + " is past frame " + std::to_string(kMaxFrame));
      r.points.push_back({static_cast<uint32_t>(frame), Coordinate(parts[1], what + "'s x"),
                          Coordinate(parts[2], what + "'s y"), Coordinate(parts[3], what + "'s z")});
    }
  }
  // Catches what no single field shows, such as a lift before the last point or a result frame
  // without a result.
  Check(r);
  return r;
}

Record DecodeLink(std::string_view link) {
  if (link.size() > kMaxLinkChars)
    Fail(std::to_string(link.size()) + " characters, more than " + std::to_string(kMaxLinkChars) + ": refused unread");
  // The link must stand at the very start; FindLink cuts one out of a longer text.
  if (link.substr(0, kScheme.size()) != kScheme) Fail(Shown(link) + " does not begin with " + std::string(kScheme));
  return DecodePayload(link.substr(kScheme.size()));
}

// The body is the payload without its last slash and the check.
std::string CheckOf(std::string_view body) { return Hex8(Fnv1a(body)); }

// Returns the first link, up to the next blank, tab or line end, or an empty view if there is
// none. The result points into text, which must outlive it.
std::string_view FindLink(std::string_view text) {
  const size_t at = text.find(kScheme);
  if (at == std::string_view::npos) return {};
  const size_t end = text.find_first_of(" \t\r\n", at);
  return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
}

// A fragment already on the page address is dropped first, so the new one takes its place.
std::string EncodePageAddress(std::string_view page, const Record& r) {
  return std::string(page.substr(0, page.find('#'))) + std::string(kFragment) + EncodePayload(r);
}

// No value means the address carries no replay; an empty view means the fragment is there with
// nothing after it. The view points into address.
std::optional<std::string_view> PayloadOfAddress(std::string_view address) {
  const size_t hash = address.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  const std::string_view fragment = address.substr(hash);
  if (fragment.substr(0, kFragment.size()) != kFragment) return std::nullopt;
  return fragment.substr(kFragment.size());
}

// An ordinary address gives no value, while a replay fragment that is empty or damaged throws, so
// a caller can tell the two apart.
std::optional<Record> DecodePageAddress(std::string_view address) {
  const std::optional<std::string_view> payload = PayloadOfAddress(address);
  if (!payload) return std::nullopt;
  if (payload->empty()) Fail("the address's " + std::string(kFragment) + " fragment is empty");
  return DecodePayload(*payload);
}

} // namespace replay
