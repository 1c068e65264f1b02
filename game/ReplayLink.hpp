#pragma once
// A play as a replay record, and the record as a compact link text that plays it again.
//
// A play is decided by its stage, its stroke and the random seed, so the record holds just that:
// the stroke's accepted points (exact float bits) with the frame each was taken on, counted from
// the frame the stage was ready, the frame of the lift, the seed, the result and its frame, and
// the program's version and platform that played it.
//
// The link (plain C++, no engine: the desktop, the web page's address fragment and the fuzz
// target all use it):
//
//   wallbreak://replay/1/STAGE/SEED/RESULT/RESULTFRAME/LIFT/STEP/VERSION/PLATFORM/POINTS/CHECK
//
// RESULT is win, lose or none; LIFT is the lift's frame or x (no lift); STEP is the physics
// step's phase when the stage was ready (Record::stepPhase); POINTS is
// "F.X.Y.Z" per point joined by "_", F the frames since the point before (the first: since the
// stage was ready), X Y Z a float's 32 bits in hexadecimal without trailing zeros; CHECK is eight
// hexadecimal digits of the FNV-1a hash of everything before "/CHECK". Every character is one that
// an address keeps as it is. Decoding refuses anything over the bounds below, with a message that
// names the field and what is wrong.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

enum class Result { None = 0, Win = 1, Lose = 2 };
const char* ResultName(Result r); // "win", "lose", "none"

struct Point {
  uint32_t frame = 0; // frames since the stage was ready
  float x = 0, y = 0, z = 0;
  bool operator==(const Point& o) const;
};

struct Record {
  int stage = 1;
  uint32_t seed = 0;
  Result result = Result::None;
  uint32_t resultFrame = 0; // frames since the stage was ready; 0 with no result
  int64_t liftFrame = -1;   // -1: the finger never lifted
  // Frames since the last frame that ran no physics step, when the stage was ready (the fixed
  // step and the frame time make a pattern; a replay starts at the same place in it).
  uint32_t stepPhase = 0;
  std::string version;      // the program's version that played it
  std::string platform;     // where it was played ("linux-x86_64", "web", ...)
  std::vector<Point> points;
  bool operator==(const Record& o) const = default;
};

// The bounds a link is held to: the points of the longest wall the wall manager lays (4096
// capsules half a unit apart, points a unit apart), each at its longest.
inline constexpr size_t kMaxPoints = 2048;
inline constexpr size_t kMaxLinkChars = 70000; // 2048 points of 34 characters and the fields
inline constexpr uint32_t kMaxFrame = 60 * 60 * 30; // half an hour at 60 frames a second
inline constexpr int kMaxStage = 9999;
inline constexpr float kMaxCoordinate = 10000;
inline constexpr size_t kMaxNameChars = 40; // version, platform
inline constexpr uint32_t kMaxStepPhase = 255;

inline constexpr std::string_view kScheme = "wallbreak://replay/";

// What is wrong with a link, as one sentence that names the part ("replay link: point 3: ...").
class LinkError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The part after the scheme ("1/3/12345/lose/..."), for an address fragment; and the full link.
// A record outside the bounds raises LinkError (a link is never made that cannot be read back).
std::string EncodePayload(const Record& r);
std::string EncodeLink(const Record& r);

// A payload, or a link with the scheme in front; raises LinkError.
Record DecodePayload(std::string_view payload);
Record DecodeLink(std::string_view link);
// The eight hexadecimal digits of the check of a payload's `body` (everything before "/CHECK").
std::string CheckOf(std::string_view body);
// The first "wallbreak://replay/..." in a text (a share text, a file), up to the first space,
// tab or line end; empty when there is none.
std::string_view FindLink(std::string_view text);

// The web page's form: the page's own address with the payload in its fragment
// ("https://host/path/index.html#replay=1/3/..."), which the page plays when it opens.
inline constexpr std::string_view kFragment = "#replay=";
// `page` without any fragment it has, then kFragment and the payload; raises LinkError as
// EncodePayload does.
std::string EncodePageAddress(std::string_view page, const Record& r);
// The payload in an address's "#replay=" fragment (the whole fragment after it); none when the
// address has no fragment or another one. Nothing is decoded: DecodePageAddress does that.
std::optional<std::string_view> PayloadOfAddress(std::string_view address);
// The record in an address's fragment; none without a "#replay=" fragment; raises LinkError
// naming what is wrong with a damaged one, as DecodePayload does.
std::optional<Record> DecodePageAddress(std::string_view address);

} // namespace replay
