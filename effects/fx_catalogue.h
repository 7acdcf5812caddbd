// The effect catalogue: every category registers its filters in order.
#pragma once

void RegisterBlurFilters();         // "Blur"
void RegisterGeometryFilters();     // "Geometry"
void RegisterTransitionFilters();   // "Transition"
void RegisterColorFilters();        // "Color"
void RegisterColorAdjustFilters();  // "Color Adjust"
void RegisterCompositeFilters();    // "Composite"
void RegisterGeneratorFilters();    // "Generator"
void RegisterStyleFilters();        // "Style"
void RegisterTilesFilters();        // "Tiles"
void RegisterDistortionFilters();   // "Distortion"

// All ten categories in the registry's order.
void RegisterCatalogue();
