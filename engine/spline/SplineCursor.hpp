#pragma once
// Cursors that sample a curve or a spline by distance, each search starting from where the
// previous sample was found instead of from the start. Samples taken at nearby or increasing
// distances (the vertices of a mesh laid along a spline) cost a step or two each instead of a
// binary search. Any order of distances works; each sample is exactly the one the curve's or
// the spline's GetSampleAtDistance gives, errors included.
//
// A cursor reads the curve or spline it was made for, which must outlive it; it stays valid
// when their nodes move (it only remembers indices, and re-checks them on every call).
#include <algorithm>
#include <cstddef>

#include "engine/spline/Spline.hpp"

namespace eng {

class CurveCursor {
public:
  explicit CurveCursor(const CubicBezierCurve& curve) : curve_(&curve) {}

  // The same as curve.GetSampleAtDistance(d).
  CurveSample At(float d) {
    if (!(d >= 0 && d <= curve_->length())) return curve_->GetSampleAtDistance(d); // raises
    return AtInCurve(*curve_, d, sample_);
  }

  // The sample of `curve` at distance d in it (0 <= d <= length, unchecked), walking from sample
  // index `j` (the first sample at or beyond d, as last found) and leaving it there.
  static CurveSample AtInCurve(const CubicBezierCurve& curve, float d, size_t& j) {
    const auto& samples = curve.samples();
    j = std::clamp<size_t>(j, 1, samples.size() - 1);
    while (j + 1 < samples.size() && samples[j].distanceInCurve < d) ++j;
    while (j > 1 && samples[j - 1].distanceInCurve >= d) --j;
    const CurveSample& a = samples[j - 1];
    const CurveSample& b = samples[j];
    const float span = b.distanceInCurve - a.distanceInCurve;
    const float t = span > 0 ? (d - a.distanceInCurve) / span : 0;
    CurveSample s = CurveSample::Lerp(a, b, t);
    s.distanceInCurve = d;
    return s;
  }

private:
  const CubicBezierCurve* curve_;
  size_t sample_ = 1;
};

class SplineCursor {
public:
  explicit SplineCursor(const Spline& spline) : spline_(&spline) {}

  // The same as spline.GetSampleAtDistance(d).
  CurveSample At(float d) {
    const Spline& sp = *spline_;
    const auto& curves = sp.curves();
    if (!(d >= 0 && d <= sp.length()) || curves.empty()) return sp.GetSampleAtDistance(d); // raises
    // The last curve starting at or before d; a distance on a node belongs to the curve ending
    // there (as Spline::CurveAtDistance).
    size_t i = std::min(curve_, curves.size() - 1);
    while (i + 1 < curves.size() && sp.CurveStart(i + 1) <= d) ++i;
    while (i > 0 && sp.CurveStart(i) > d) --i;
    float inCurve = std::min(d - sp.CurveStart(i), curves[i]->length());
    if (inCurve == 0 && i > 0 && d == sp.CurveStart(i)) {
      --i;
      inCurve = curves[i]->length();
    }
    if (inCurve < 0) inCurve = 0;
    // On another curve the walk starts from the end it comes in at.
    if (i != curve_) sample_ = i > curve_ ? 1 : CubicBezierCurve::kSteps;
    curve_ = i;
    return CurveCursor::AtInCurve(*curves[i], inCurve, sample_);
  }

private:
  const Spline* spline_;
  size_t curve_ = 0, sample_ = 1;
};

} // namespace eng
