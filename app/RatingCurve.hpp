#pragma once
// The difficulty curve the stages must follow, checked on a rating document (app/Rating.hpp):
//   every stage:   the stored solution wins ("solution-wins") and a tap loses ("tap-loses");
//   from stage 4:  no straight line wins ("no-line");
//   from stage 8:  no circle around a single target wins ("no-single-circle") and no board-paving
//                  zig-zag wins ("no-zigzag");
//   from stage 15: no stroke of any family wins ("no-family") and fewer than 1 % of the random
//                  strokes win ("random-under-1%").
// Stages 1 to 3 teach drawing: only the first two rules hold there.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace app {

struct CurveBreak {
  int stage = 0;
  std::string rule;   // one of the rule names above
  std::string detail; // what broke it ("67 of 230 lines win")
  std::string Key() const { return "stage" + std::to_string(stage) + " " + rule; }
};

// The rules one stage entry of a rating document breaks, in the order above. A missing family
// counts as no tries; a missing solution or tap result breaks its rule.
std::vector<CurveBreak> CheckStageCurve(const nlohmann::json& stageEntry);
// Every stage of a rating document.
std::vector<CurveBreak> CheckCurve(const nlohmann::json& ratingDoc);

} // namespace app
