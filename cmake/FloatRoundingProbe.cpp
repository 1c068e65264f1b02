// Does a float stored from a double and widened again right away hold a float's value? g++ 12's
// basic-block vectoriser at -O2 can turn the two conversions below into one packed conversion and
// then hand the widening the unrounded doubles still in the register. The build compiles this file
// with the options of its exact units; the test around it fails when the rounding is lost.
#include <array>
#include <cstdio>
#include <vector>

namespace {

struct Pair {
  float x, y;
};

// Out of line, so the compiler cannot see what it is given: true when *d is a float's value.
__attribute__((noinline)) bool HoldsAFloat(const double* d) {
  volatile float f = static_cast<float>(*d);
  return static_cast<double>(f) == *d;
}

} // namespace

int main(int argc, char**) {
  // The input depends on argc, so it is not known when compiling.
  std::vector<std::array<double, 2>> in{{1.0 / 3 + 1e-9 * argc, 2.0 / 3}};
  std::vector<Pair> out(1);
  std::vector<std::array<double, 2>> wide(1);
  out[0] = {static_cast<float>(in[0][0]), static_cast<float>(in[0][1])};
  wide[0] = {out[0].x, out[0].y};
  const bool kept = HoldsAFloat(wide[0].data());
  std::printf("%a stored as a float reads back as %a: %s\n", in[0][0], wide[0][0],
              kept ? "the rounding is kept" : "the float rounding is lost");
  return kept ? 0 : 1;
}
