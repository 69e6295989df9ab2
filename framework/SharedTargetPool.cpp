/*
 * Lets users with the same GL context and size share one render target, counted by references.
 * Acquire keeps a slot that still fits, otherwise gives it up and joins a matching entry or
 * creates one; Release drops the reference and frees the target with its last user. The pool owns
 * the entries, and slots are plain pointers into it.
 */
#include "framework/SharedTargetPool.h"

#include "platform/Platform.h"

#include <algorithm>

namespace fx {
namespace {

constexpr GLenum kSharedFormat = GL_RGBA8;

bool Matches(const SharedTarget& entry, void* context, int width, int height) {
    return entry.context == context && entry.width == width && entry.height == height &&
           entry.internalFormat == kSharedFormat && entry.target.Exists();
}

}  // namespace

SharedTargetPool& SharedTargetPool::Instance() {
    static SharedTargetPool pool;
    return pool;
}

SharedTarget* SharedTargetPool::FindMatching(void* context, int width, int height) const {
    for (const auto& entry : entries_) {
        if (Matches(*entry, context, width, height)) return entry.get();
    }
    return nullptr;
}

bool SharedTargetPool::Acquire(SharedTarget*& slot, int width, int height) {
    void* context = platform::CurrentGLContext();
    if (slot && Matches(*slot, context, width, height)) return true;
    // The old target goes first, so its memory can be free before a new one is made. The slot is
    // null from here on and stays so if creation fails.
    Release(slot);
    if (SharedTarget* existing = FindMatching(context, width, height)) {
        ++existing->references;
        slot = existing;
        return true;
    }
    auto entry = std::make_unique<SharedTarget>();
    entry->context = context;
    entry->width = width;
    entry->height = height;
    entry->internalFormat = kSharedFormat;
    entry->references = 1;
    if (!entry->target.Create(width, height, kSharedFormat)) return false;
    slot = entry.get();
    // Moving the unique_ptr leaves the entry at its address, so the slot stays valid, also when
    // the vector grows.
    entries_.push_back(std::move(entry));
    return true;
}

void SharedTargetPool::Release(SharedTarget*& slot) {
    SharedTarget* entry = slot;
    // Clearing the slot first makes a second release of it do nothing, so a user cannot give back
    // its reference twice.
    slot = nullptr;
    if (!entry || --entry->references >= 1) return;
    const auto it = std::find_if(entries_.begin(), entries_.end(), [entry](const auto& e) { return e.get() == entry; });
    if (it == entries_.end()) return;
    (*it)->target.Release();
    entries_.erase(it);
}

}  // namespace fx
