#pragma once
// The rating document as a table and several documents merged in one.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace app {

// The stages of several rating documents in one (a later entry for a stage replaces an earlier).
nlohmann::json MergeRatings(const std::vector<nlohmann::json>& docs);

// The table of a rating document: one row per stage, then the curve rules each stage breaks.
std::string FormatRatingTable(const nlohmann::json& doc);

} // namespace app
