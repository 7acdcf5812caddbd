// Category "Transition", second eleven: added here as they are built.
#include "effects/fx_cat_transition.h"

void RegisterTransitionFiltersII() {}
