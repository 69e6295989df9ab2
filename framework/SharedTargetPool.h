// Process-wide offscreen pictures shared by instances that render at the same size in the
// same GL context, so several instances at a reduced render scale hold one extra picture, not
// one each. Entries are reference-counted; each instance holds at most one per purpose.
// No lock: all instances of a process are driven from the host's one render thread.
#pragma once

#include "ffgl/gl/OffscreenTarget.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace fx {

struct SharedTarget {
    void* context = nullptr;
    int width = 0;
    int height = 0;
    GLenum internalFormat = 0;
    int references = 0;
    ffgl::OffscreenTarget target;
};

class SharedTargetPool {
public:
    static SharedTargetPool& Instance();

    // Makes `slot` hold an RGBA8 entry of w x h in the current context; false (slot empty)
    // when no target can be created.
    bool Acquire(SharedTarget*& slot, int width, int height);
    // Empties the slot; the entry's target is released with its last reference.
    void Release(SharedTarget*& slot);

    size_t EntryCount() const { return entries_.size(); }

private:
    SharedTarget* FindMatching(void* context, int width, int height) const;

    std::vector<std::unique_ptr<SharedTarget>> entries_;
};

}  // namespace fx
