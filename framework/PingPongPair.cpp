/*
 * Keeps two targets of equal size and format and an index that Flip toggles between 0 and 1,
 * counting the warm-up down at each flip.
 */
#include "framework/PingPongPair.h"

#include "framework/PassDraw.h"

namespace fx {

bool PingPongPair::CreateElement(int element, int width, int height, GLenum internalFormat) {
    return targets_[element].Create(width, height, internalFormat);
}

bool PingPongPair::Create(int width, int height, GLenum internalFormat) {
    const bool first = CreateElement(0, width, height, internalFormat);
    const bool second = CreateElement(1, width, height, internalFormat);
    // Both creations have run by now, so after a false result one of the two may still exist.
    return first && second;
}

void PingPongPair::Release() {
    targets_[0].Release();
    targets_[1].Release();
}

void PingPongPair::Clear() {
    for (const ffgl::OffscreenTarget& target : targets_) ClearTarget(target);
}

void PingPongPair::Flip() {
    index_ ^= 1;
    warmUp_.CountDown();
}

}  // namespace fx
