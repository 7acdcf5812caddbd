#include "effects/fx_catalogue.h"

void RegisterCatalogue() {
  RegisterBlurFilters();
  RegisterGeometryFilters();
  RegisterTransitionFilters();
  RegisterColorFilters();
  RegisterColorAdjustFilters();
  RegisterCompositeFilters();
  RegisterGeneratorFilters();
  RegisterStyleFilters();
  RegisterTilesFilters();
  RegisterDistortionFilters();
}
