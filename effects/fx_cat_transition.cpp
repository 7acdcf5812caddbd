#include "effects/fx_cat_transition.h"

#include "effects/fx_catalogue.h"

TfxFilterRec TransitionAttr(const std::string& name, std::vector<TfxValueRec> own) {
  std::vector<TfxValueRec> values;
  values.push_back(FloatValue(
      "Progress", "The amount(%) of the transition from first texture to the second texture.", 30,
      0, 100));
  for (TfxValueRec& v : own) values.push_back(std::move(v));
  values.push_back(TargetValue());
  return MakeFilterRec(name, "A transition effect.", std::move(values));
}

TfxValueRec RandomSeedValue(double def, double min, double max) {
  return FloatValue("RandomSeed", "The seed value that determines dripiness.", def, min, max);
}

// The first eleven transitions are registered here, then the other eleven.
void RegisterTransitionFilters() { RegisterTransitionFiltersII(); }
