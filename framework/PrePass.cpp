/*
 * Holds the pre-pass program and target, and builds the target anew only when size or format
 * changes.
 */
#include "framework/PrePass.h"

namespace fx {

void PrePass::Release() {
    program_.Release();
    target_.Release();
    size_ = GridSize{};
}

bool PrePass::EnsureTarget(GridSize size, GLenum format) {
    if (size == size_ && target_.Exists() && target_.InternalFormat() == format) return true;
    target_.Release();
    // After a failure Size() must not report a target that is missing.
    size_ = target_.Create(size.width, size.height, format) ? size : GridSize{};
    return target_.Exists();
}

}  // namespace fx
