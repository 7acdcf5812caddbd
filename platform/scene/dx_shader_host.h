// Start-up of the effect engine's shader device for a scene application.
// The OpenGL device runs on a context of its own in the scene's share group
// (on an offscreen surface), made current by the device's hook before each
// device operation; the scene makes its own context current again when it
// draws. Where no OpenGL 3.3 core context can be made, the CPU device serves.
#pragma once

#include <string>

#include "shader/fx_devices.h"

// Call before the QApplication is created: shares OpenGL contexts between
// the scene and the device and asks for OpenGL 3.3 core surfaces.
void PrepareSceneApplication();

// The device's own context in the scene's share group, for MakeShaderDevice
// and TfxEngine (needs the QApplication).
TfxGLHost SceneGLHost();

// Creates the single shader device (needs the QApplication). `preferred` is
// "" (OpenGL when possible, else CPU), "gl" (OpenGL or none) or "cpu".
// Returns the device's name ("gl", "cpu"), or "" when none was made.
std::string CreateSceneShaderDevice(int width = 512, int height = 512,
                                    const std::string& preferred = "");
// Destroys the device and its context (before the QApplication goes).
void DestroySceneShaderDevice();
