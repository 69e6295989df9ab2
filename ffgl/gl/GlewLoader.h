// One-time loading of the OpenGL entry points for the whole process.
#pragma once

namespace ffgl {

// Loads the GL entry points the first time it is called (a GL context must be current);
// every later call answers the outcome of that first attempt, so a failed load keeps
// failing instead of retrying against a half-initialised loader.
bool InitGlewOnce();

}  // namespace ffgl
