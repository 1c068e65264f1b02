#pragma once
// The difficulty curve the stages must follow, checked on a rating document (app/Rating.hpp):
//   every stage:   the stored solution wins ("solution-wins"), and still wins drawn 0.5 off along
//                  x or z ("solution-shifted-wins", when the rating played it); a tap loses ("tap-loses");
//   from stage 4:  no straight line wins ("no-line");
//   from stage 8:  no circle around a single target wins ("no-single-circle") and no board-paving
//                  zig-zag wins ("no-zigzag"); no stroke of any family wins ("no-family"), except on
//                  a breather stage ("breather": true in its info file);
//   from stage 15: fewer than 1 % of the random strokes win ("random-under-1%").
// Across the stages: at most one breather in any five stages in a row ("breathers-one-in-five");
// from stage 15 on (breathers aside), the search's plays to its first win rise: in blocks of five
// stages in a row, no block's median below the block before ("search-rises").
// Stages 1 to 3 teach drawing: only the first rules hold there.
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
// The rules across the stages of a rating document (breathers, the search's rise).
std::vector<CurveBreak> CheckCurveAcrossStages(const nlohmann::json& ratingDoc);
// Every stage of a rating document, then the rules across them.
std::vector<CurveBreak> CheckCurve(const nlohmann::json& ratingDoc);

} // namespace app
