// The logo of one instance: which file the "Logo" text names (or the documents folders hold),
// looked at again at most every two seconds while the text stays the same, and the shared
// cache entry that holds its texture.
#pragma once

#include "brand/BrandUniforms.h"
#include "brand/LogoCache.h"

#include <cstdint>
#include <string>
#include <string_view>

class BrandLogo {
public:
    // Seconds between two looks at the file system while the text is unchanged.
    static constexpr double kRecheckSeconds = 2.0;

    BrandLogo() = default;
    BrandLogo(const BrandLogo&) = delete;
    BrandLogo& operator=(const BrandLogo&) = delete;

    // Once per frame with the instance's GL context current; `logoText` is the "Logo"
    // parameter's text (empty when there is none).
    void Update(std::string_view logoText);
    // Lets go of the entry and forgets what was resolved, so that the next frame resolves and
    // loads again (GL context required).
    void Release();

    // The texture to bind; 0 before the first update.
    GLuint Texture() const { return handle_ ? handle_->texture : 0; }
    const BrandLogoState& State() const { return state_; }

private:
    LogoEntry* handle_ = nullptr;
    std::string requested_;
    std::string resolved_;
    int64_t signature_ = -1;
    double nextCheck_ = 0.0;
    BrandLogoState state_;
};
