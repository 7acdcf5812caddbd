// Category "Blur": its filters are added here as they are built.
#include "effects/fx_catalogue.h"

void RegisterBlurFilters() {}
