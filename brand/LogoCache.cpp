/*
 * Finds or builds a reference-counted logo texture and frees it on the last release. Acquiring
 * searches the list under the mutex; a miss reads, decodes and uploads with the mutex free, then
 * locks again to add the entry. The mutex guards the list and the reference counts, while GL work
 * on a new or dying entry happens outside it. Both acquiring and releasing need the entry's GL
 * context current.
 */
#include "brand/LogoCache.h"

#include "brand/LogoPath.h"
#include "brand/LogoPicture.h"
#include "ffgl/gl/ScopedBindings.h"
#include "framework/MainPassUnits.h"
#include "platform/Files.h"
#include "platform/Platform.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace {

struct LogoCache {
    std::mutex mutex;
    std::vector<LogoEntry*> entries;
};

LogoCache& Cache() {
    static LogoCache* cache = new LogoCache;  // never destroyed: entries may outlive static teardown
    return *cache;
}

// Makes a mipmapped, edge-clamped RGBA8 texture on the logo unit; the active unit, its binding
// and the unpack state are put back.
GLuint MakeTexture(int width, int height, const uint8_t* rgba) {
    GLint active = GL_TEXTURE0;
    // Bindings belong to a unit, so the active unit is saved before switching and the logo unit's
    // binding after it; restoring runs in reverse.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + fx::kUnitBrandLogo);
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture != 0) {
        // With an unpack buffer bound, GL would read the rgba pointer as an offset into that
        // buffer.
        ffgl::ScopedPixelUnpackBufferBinding noUnpackBuffer(0);
        ffgl::ScopedPixelStore tight(ffgl::ScopedPixelStore::Direction::kUnpack, 1);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // The minifying filter below needs the full mipmap chain; without it the texture would be
        // incomplete.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding));
    glActiveTexture(static_cast<GLenum>(active));
    return texture;
}

void Log(const std::string& path, const std::string& reason) {
    platform::DebugOutput("NX7 logo: \"" + LoggablePath(path) + "\" not shown: " + reason + "\n");
}

// Fills the entry from its file, or leaves it without a picture.
void LoadPicture(LogoEntry& entry) {
    // An empty path means there is no logo to report, so only a named file that is absent is
    // logged.
    if (entry.signature == 0) {
        if (!entry.path.empty()) Log(entry.path, "no such file (or not a regular file)");
        return;
    }
    const std::optional<std::vector<uint8_t>> bytes = platform::ReadRegularFile(entry.path, kLogoMaxFileBytes);
    if (!bytes) {
        Log(entry.path, "cannot be read, is empty or is 64 MiB or larger");
        return;
    }
    std::string error;
    const std::optional<LogoPicture> picture = DecodeLogoPicture(bytes->data(), bytes->size(), error);
    if (!picture) {
        Log(entry.path, error);
        return;
    }
    entry.texture = MakeTexture(picture->width, picture->height, picture->rgba.data());
    // The entry keeps its default height, aspect and loaded = false, and AcquireLogoEntry supplies
    // the transparent texture.
    if (entry.texture == 0) return;
    entry.height = picture->height;
    entry.aspect = picture->aspect;
    entry.loaded = true;
}

}  // namespace

LogoEntry* AcquireLogoEntry(const std::string& path, int64_t signature) {
    void* const context = platform::CurrentGLContext();
    LogoCache& cache = Cache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        for (LogoEntry* entry : cache.entries) {
            // The context is compared first, so glIsTexture asks about a name from the current
            // context. An entry whose texture has gone is passed over but stays listed until its
            // holders release it.
            if (entry->context == context && entry->path == path && entry->signature == signature &&
                entry->texture != 0 && glIsTexture(entry->texture)) {
                ++entry->references;
                return entry;
            }
        }
    }
    // The count starts at 1 for this caller. Two threads that miss together each add an entry for
    // the same key, and each entry is counted and freed separately.
    auto* entry = new LogoEntry{context, path, signature};
    LoadPicture(*entry);
    if (entry->texture == 0) {
        static const uint8_t kTransparent[4] = {0, 0, 0, 0};
        entry->texture = MakeTexture(1, 1, kTransparent);
    }
    std::lock_guard<std::mutex> lock(Cache().mutex);
    cache.entries.push_back(entry);
    return entry;
}

void ReleaseLogoEntry(LogoEntry*& handle) {
    if (!handle) return;
    LogoEntry* const entry = handle;
    // Cleared even when other references remain, so releasing the same handle twice drops only
    // one.
    handle = nullptr;
    LogoCache& cache = Cache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        // The count falls and the entry leaves the list under one lock, so no lookup can revive an
        // entry about to be deleted.
        if (--entry->references > 0) return;
        cache.entries.erase(std::remove(cache.entries.begin(), cache.entries.end(), entry), cache.entries.end());
    }
    if (entry->texture != 0) glDeleteTextures(1, &entry->texture);
    delete entry;
}

int LogoCacheEntries() {
    LogoCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return static_cast<int>(cache.entries.size());
}
