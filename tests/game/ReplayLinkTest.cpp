// The replay link: a record's exact round trip, and refusals of damaged, cut, oversized and
// hostile links, each naming what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "game/ReplayLink.hpp"

using replay::Record;

namespace {

// Every field is set, several at an edge: the seed is the largest 32-bit value, two points share
// frame 21, the lift falls on the last point's frame, and the coordinates include a negative zero,
// a denormal and 10000.
Record Sample() {
  Record r;
  r.stage = 12;
  r.seed = 4294967295u;
  r.result = replay::Result::Lose;
  r.resultFrame = 842;
  r.liftFrame = 61;
  r.stepPhase = 4;
  r.version = "0.9.1";
  r.platform = "linux-x86_64";
  r.points = {{19, -5.0f, 0.0f, 1.02f}, {21, -3.98f, -0.0f, 1.5e-40f}, {21, 4.25f, 0.001f, -9999.5f},
              {61, 0.1f, 0.0f, 10000.0f}};
  return r;
}

// A link with a correct check over `body` ("1/3/..."), so a test reaches the field checks.
std::string Signed(const std::string& body) {
  // 32-bit FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^32. It
  // must match the check the decoder computes, or the cases below would stop at the check and not
  // reach their own field.
  uint32_t h = 2166136261u;
  // Unsigned, so a byte above 127 is not sign-extended into the upper bits of the hash.
  for (unsigned char c : body) {
    h ^= c;
    h *= 16777619u;
  }
  char check[9];
  // Padded to eight digits, so a small hash keeps its leading zeros; the ninth char is the
  // terminator. The scheme is not part of the hashed text.
  std::snprintf(check, sizeof check, "%08x", h);
  return std::string(replay::kScheme) + body + "/" + check;
}

// Gives the message of a refusal, or a text no case expects if the link was accepted. Exceptions
// of other types pass through and fail the test.
std::string Refusal(const std::string& link) {
  try {
    replay::DecodeLink(link);
  } catch (const replay::LinkError& e) {
    return e.what();
  }
  return "(accepted)";
}

} // namespace

TEST(ReplayLink, RoundTripKeepsEveryBit) {
  const Record r = Sample();
  const std::string link = replay::EncodeLink(r);
  // rfind with position 0 tests for a prefix. The fields in order are format, stage, seed, result,
  // result frame, lift frame, step phase, version and platform; the points and the check follow.
  EXPECT_EQ(link.rfind("wallbreak://replay/1/12/4294967295/lose/842/61/4/0.9.1/linux-x86_64/", 0), 0u) << link;
  for (char c : link) // characters an address keeps as they are
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::string(":/._-+~").find(c) != std::string::npos)
        << c;
  const Record back = replay::DecodeLink(link);
  EXPECT_EQ(back, r);
  // Float comparison treats -0 and 0 as equal, so the sign needs a check of its own.
  EXPECT_TRUE(std::signbit(back.points[1].y)); // -0 stays -0
  EXPECT_EQ(back.points[1].z, 1.5e-40f);       // a denormal stays itself
  EXPECT_EQ(replay::DecodePayload(replay::EncodePayload(r)), r);

  Record bare; // no stroke, no lift, no result
  // An empty version is refused when read, so even the barest record needs one.
  bare.version = "dev";
  bare.platform = "web";
  EXPECT_EQ(replay::DecodeLink(replay::EncodeLink(bare)), bare);
}

TEST(ReplayLink, FoundInAShareText) {
  const std::string link = replay::EncodeLink(Sample());
  // The link is found between a tab and a newline, and neither ends up in the result.
  EXPECT_EQ(replay::FindLink("My play of stage 12: lost.\t" + link + "\nmore"), link);
  EXPECT_EQ(replay::FindLink(link), link);
  EXPECT_TRUE(replay::FindLink("no link here").empty());
}

TEST(ReplayLink, EncodingRefusesWhatCouldNotBeReadBack) {
  Record r = Sample();
  r.points[2].x = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THROW(replay::EncodeLink(r), replay::LinkError);
  r = Sample();
  // The slash separates fields, so in a version it would shift the ones after it; the space is
  // refused as well.
  r.version = "1.0 beta/2";
  EXPECT_THROW(replay::EncodeLink(r), replay::LinkError);
  r = Sample();
  // One point over the limit.
  r.points.resize(replay::kMaxPoints + 1);
  EXPECT_THROW(replay::EncodeLink(r), replay::LinkError);
}

TEST(ReplayLink, EveryCutAndEveryChangedCharacterIsRefused) {
  const std::string link = replay::EncodeLink(Sample());
  // Runs from the empty string up to the link without its last character.
  for (size_t n = 0; n < link.size(); ++n)
    EXPECT_THROW(replay::DecodeLink(link.substr(0, n)), replay::LinkError) << "cut at " << n;
  for (size_t i = replay::kScheme.size(); i < link.size(); ++i) {
    std::string bad = link;
    // Picks a character that differs from the old one: '1' becomes '2', anything else becomes '1'.
    // Separators and the check digits are changed too.
    bad[i] = bad[i] == '1' ? '2' : '1';
    EXPECT_THROW(replay::DecodeLink(bad), replay::LinkError) << "changed at " << i << ": " << bad;
  }
  // Three characters fewer leave five of the eight check digits.
  EXPECT_NE(Refusal(link.substr(0, link.size() - 3)).find("damaged or cut short"), std::string::npos);
}

TEST(ReplayLink, HostileLinksAreRefusedNamingWhatIsWrong) {
  // Step phase, version and platform, shared by the cases that test other fields.
  const std::string tail = "/3/0.9/linux";
  // Each link breaks one rule, and says is the part of the message that names it. Coordinates are
  // the hexadecimal bits of a float without trailing zeros: 4f8 stands for 4f800000, which is
  // 4294967296, while 7fc and ff8 are NaN and minus infinity. A point's frame counts from the
  // point before: 1 then 5 puts the second at frame 6, after a lift at 2.
  struct Case {
    std::string link, says;
  } cases[] = {
      {std::string(replay::kMaxLinkChars + 1, 'a'), "more than 70000"},
      {Signed("1/3/7/lose/90/20" + tail + "/" + std::string(replay::kMaxLinkChars, '0')), "more than 70000"},
      {"https://example.com/replay/1", "does not begin with wallbreak://replay/"},
      {Signed("2/3/7/lose/90/20" + tail + "/1.0.0.0"), "format '2'"},
      {Signed("1/0/7/lose/90/20" + tail + "/1.0.0.0"), "stage 0"},
      {Signed("1/10000/7/lose/90/20" + tail + "/1.0.0.0"), "the stage is '10000'"},
      {Signed("1/03/7/lose/90/20" + tail + "/1.0.0.0"), "the stage is '03'"},
      {Signed("1/3/4294967296/lose/90/20" + tail + "/1.0.0.0"), "the seed"},
      {Signed("1/3/-1/lose/90/20" + tail + "/1.0.0.0"), "the seed is '-1'"},
      {Signed("1/3/7/draw/90/20" + tail + "/1.0.0.0"), "the result 'draw'"},
      {Signed("1/3/7/lose/108001/20" + tail + "/1.0.0.0"), "the result's frame"},
      {Signed("1/3/7/none/90/20" + tail + "/1.0.0.0"), "without a result has a result frame"},
      {Signed("1/3/7/lose/90/y" + tail + "/1.0.0.0"), "the lift's frame"},
      {Signed("1/3/7/lose/90/2" + tail + "/1.0.0.0_5.0.0.0"), "comes before the last point"},
      {Signed("1/3/7/lose/90/20/3/0 9/linux/1.0.0.0"), "the version '0 9'"},
      {Signed("1/3/7/lose/90/20/3//linux/1.0.0.0"), "the version has 0 characters"},
      {Signed("1/3/7/lose/90/20/3/0.9/" + std::string(41, 'a') + "/1.0.0.0"), "the platform has 41"},
      {Signed("1/3/7/lose/90/20" + tail + "/1.0.0"), "point 1 '1.0.0' is not frames.x.y.z"},
      {Signed("1/3/7/lose/90/20" + tail + "/1.7fc.0.0"), "point 1's x is not a finite number"},
      {Signed("1/3/7/lose/90/20" + tail + "/1.0.ff8.0"), "point 1's y is not a finite number"},
      {Signed("1/3/7/lose/90/20" + tail + "/1.0.0.4f8"), "point 1's z is 4294967296"},
      {Signed("1/3/7/lose/90/20" + tail + "/1.0.0.40"), "without trailing zeros"},
      {Signed("1/3/7/lose/90/20" + tail + "/1.0.0.123456789"), "up to 8 hexadecimal"},
      {Signed("1/3/7/lose/90/20" + tail + "/1.0.0.G"), "up to 8 hexadecimal"},
      {Signed("1/3/7/lose/90/20" + tail + "/1.0.0.0_108000.0.0.0"), "point 2 is past frame 108000"},
      {Signed("1/3/7/lose/90/20" + tail + "/1.0.0.0__1.0.0.0"), "point 2 '' is not frames.x.y.z"},
      {Signed("1/3/7/lose/90/20/256/0.9/linux/1.0.0.0"), "the step phase is '256'"},
      {Signed("1/3/7/lose/90/20" + tail), "fields where a replay link has 11"},
      {Signed("1/3/7/lose/90/20" + tail + "/1.0.0.0/extra"), "fields where a replay link has 11"},
  };
  for (const Case& c : cases) {
    const std::string said = Refusal(c.link);
    EXPECT_EQ(said.rfind("replay link: ", 0), 0u) << said;
    // Links are cut to 120 characters in the failure text, since some exceed 70000.
    EXPECT_NE(said.find(c.says), std::string::npos) << c.link.substr(0, 120) << "\n  said: " << said;
  }
  std::string many = "1/3/7/lose/90/700" + tail + "/";
  // The <= makes 2049 points, one too many. They would end at frame 2049, past the lift at 700,
  // yet the refusal names the number of points, so that check comes first.
  for (size_t i = 0; i <= replay::kMaxPoints; ++i) many += (i ? "_1" : "1") + std::string(".0.0.0");
  EXPECT_NE(Refusal(Signed(many)).find("2049 points, more than 2048"), std::string::npos) << Refusal(Signed(many));
  // The most points there may be, each at its longest, fit in a link.
  Record longest = Sample();
  longest.points.assign(replay::kMaxPoints, {replay::kMaxFrame, -9999.123f, -0.000123f, 1234.5677f});
  // The lift may not come before the last point, so it has to move to the highest frame along with
  // the points.
  longest.resultFrame = longest.liftFrame = replay::kMaxFrame;
  EXPECT_EQ(replay::DecodeLink(replay::EncodeLink(longest)), longest);
}

TEST(ReplayLink, PageAddressCarriesTheReplayInItsFragment) {
  const Record r = Sample();
  const std::string payload = replay::EncodePayload(r);
  // The page's own address, whatever fragment it had, with the replay's fragment in its place.
  for (const std::string page : {"https://host/path/index.html", "http://127.0.0.1:8000/?stage=3",
                                 "https://host/index.html#replay=1/2/3", "https://host/#"}) {
    const std::string address = replay::EncodePageAddress(page, r);
    EXPECT_EQ(address, page.substr(0, page.find('#')) + "#replay=" + payload);
    EXPECT_EQ(replay::PayloadOfAddress(address), payload);
    // The decoder returns an optional, and an empty one does not equal the record.
    EXPECT_EQ(replay::DecodePageAddress(address), r) << address;
  }
  // No replay fragment: nothing to play, and nothing wrong.
  for (const char* none : {"https://host/index.html", "https://host/index.html#", "https://host/#stage=2",
                           "https://host/?replay=1/2#other", "https://host/#REPLAY=1"})
    EXPECT_FALSE(replay::DecodePageAddress(none).has_value()) << none;

  // A damaged fragment is refused with the link's own reasons; a cut one, a changed one, an
  // encoded one, one with a second fragment after it, an empty one, an oversized one.
  const std::string good = replay::EncodePageAddress("https://host/", r);
  std::string changed = good;
  // Twenty characters from the end lies in the points, ahead of the slash and the eight check
  // digits.
  changed[changed.size() - 20] = changed[changed.size() - 20] == '1' ? '2' : '1';
  std::string encoded = good;
  // Searches from the '#', so the slash replaced is the first one of the payload and not one of
  // the host part. Percent-encoding is not undone by the decoder.
  encoded.replace(encoded.find('/', encoded.find('#')), 1, "%2F");
  struct Case {
    std::string address, says;
  } cases[] = {
      {good.substr(0, good.size() - 5), "damaged or cut short"},
      {changed, "replay link: "},
      {encoded, "replay link: "},
      {good + "#more", "replay link: "},
      {"https://host/#replay=", "fragment is empty"},
      {"https://host/#replay=" + std::string(replay::kMaxLinkChars, '1'), "refused unread"},
      {"https://host/#replay=<script>alert(1)</script>", "replay link: "},
  };
  for (const Case& c : cases) {
    // Stays in place when nothing is thrown, so an accepted address, with or without a replay,
    // fails the comparison below.
    std::string said = "(accepted)";
    try {
      (void)replay::DecodePageAddress(c.address);
    } catch (const replay::LinkError& e) {
      said = e.what();
    }
    EXPECT_NE(said.find(c.says), std::string::npos) << c.address.substr(0, 120) << "\n  said: " << said;
  }
}
