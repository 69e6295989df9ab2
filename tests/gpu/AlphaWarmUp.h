// NX7 Alpha in the tests that drive it as a host does: a photograph of a person as a host hands
// it over, whether an output shows anyone matted, and the frames that take an instance past the
// background build of its network to where it mattes.
#pragma once

#include "host/Picture.h"

namespace host {
class PluginInstance;
}

namespace alphatest {

// A photograph of third_party/test-photos (the setup unpacks them), premultiplied as a host
// hands it over.
host::Picture TestPhoto(const char* name);

// astronaut.png (512 x 512) of them.
host::Picture PersonPhoto();

// Whether anyone is matted: in a frame whose network finds nobody, or is not built yet, every
// output choice has no colour anywhere.
bool ShowsSomeone(const host::Picture& output);

// The frames a warm-up may take: about 35 build the network, the rest leaves room for slower
// builds to come.
constexpr int kMaxWarmUpFrames = 400;

// Frames of `photo` until the output shows someone (the network built and running on it): the
// frames it took, or 0 with a test failure when none did within a few hundred.
int ProcessUntilMatting(host::PluginInstance& instance, const host::Picture& photo);

}  // namespace alphatest
