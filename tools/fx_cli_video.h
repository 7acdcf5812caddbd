// `apply` with a video: one effect over every frame into a new video file,
// through the video renderer the viewer's export uses.
#pragma once

#include "tools/fx_cli_args.h"

// True when this apply writes a video (the output ends in .mp4 or .webm).
bool AppliesToVideo(const TArgs& a);

// Renders the video; warnings and progress go to stderr. Throws ECliError.
int ApplyVideo(const TArgs& a);
