#include "framework/fields/InputStabilisation.h"

#include "framework/TemporalRates.h"

namespace fx {

void InputStabilisation::Release() {
    stabilisation_.Release();
    revealPass_.Release();
    stabilised_.Release();
    reveal_.Release();
    size_ = GridSize{};
    stabilisationActive_ = false;
    revealActive_ = false;
}

GLuint InputStabilisation::Run(const ffgl::ScreenQuad& quad, GLuint hostInput, const Request& request) {
    if (!(request.personScope && request.edgeSmooth > kEdgeSmoothOff) && !request.reveal) {
        stabilisationActive_ = false;
        revealActive_ = false;
        return hostInput;
    }
    Restart(request.reveal);
    if (!EnsureStabilisedTargets(request.size)) return hostInput;
    const bool revealRuns = request.reveal && revealPass_.EnsureCompiled() && EnsureRevealTargets();

    stabilisation_.Draw(quad, hostInput, stabilised_, request.amin, request.resample);
    if (revealRuns) {
        const bool warm = reveal_.WarmUp().Warm() && stabilised_.WarmUp().Warm();
        revealPass_.Draw(quad, stabilised_, reveal_, request.revealThr, request.revealDecay, warm);
    }
    return stabilised_.Newest().Texture();
}

// A history that starts running again must not blend with what it held when it stopped.
void InputStabilisation::Restart(bool revealWanted) {
    if (!stabilisationActive_) {
        stabilised_.WarmUp().Restart();
        reveal_.WarmUp().Restart();
    }
    if (revealWanted && !revealActive_) reveal_.WarmUp().Restart();
    stabilisationActive_ = true;
    revealActive_ = revealWanted;
}

// A set that cannot be created whole is left released, so element 0 is missing and the next
// frame tries again. New targets are cleared: the first frames read them as history.
bool InputStabilisation::EnsureStabilisedTargets(GridSize size) {
    if (size == size_ && stabilised_.Exists()) return true;
    reveal_.Release();
    stabilised_.WarmUp().Restart();
    reveal_.WarmUp().Restart();
    if (!stabilised_.Create(size.width, size.height, kFormat)) {
        stabilised_.Release();
        size_ = GridSize{};
        return false;
    }
    stabilised_.Clear();
    size_ = size;
    return true;
}

bool InputStabilisation::EnsureRevealTargets() {
    if (reveal_.Exists()) return true;
    if (!reveal_.Create(size_.width, size_.height, kFormat)) {
        reveal_.Release();
        return false;
    }
    reveal_.Clear();
    reveal_.WarmUp().Restart();
    return true;
}

}  // namespace fx
