// The process-wide logo cache: one texture per (GL context, path, file signature), shared by
// the instances that show the same logo in the same context and freed when the last lets go.
#pragma once

#include "ffgl/gl/Gl.h"

#include <cstdint>
#include <string>

struct LogoEntry {
    void* context = nullptr;  // the GL context the texture lives in
    std::string path;         // empty when no file was found
    int64_t signature = 0;    // 0: no file
    GLuint texture = 0;       // a 1 × 1 transparent texture when there is no picture
    int height = 1;           // texels
    float aspect = 1.0f;      // width / height of the decoded picture
    bool loaded = false;      // the texture holds a decoded picture
    int references = 1;
};

// The entry for the file in the current GL context, with one more reference: a cached one, or
// a new one whose picture is read and decoded (outside the cache's lock). A file that cannot
// be shown gets a transparent entry, cached too, so it is not read again until its signature
// changes; the reason is logged once, when the entry is made.
LogoEntry* AcquireLogoEntry(const std::string& path, int64_t signature);

// Drops the handle's reference and sets it to null; the last reference deletes the texture
// (with the entry's GL context current).
void ReleaseLogoEntry(LogoEntry*& handle);

// Entries alive in the cache, for tests.
int LogoCacheEntries();
