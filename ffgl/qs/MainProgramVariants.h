// The main program and its variants: the full program, built when GL is set up, and programs
// built from the same text with #define lines in front that leave out what the parameters
// have switched off.
#pragma once

#include "ffgl/gl/ShaderProgram.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ffglqs {

class MainProgramVariants {
public:
    // The fragment text of the variant with these #define lines ("" for the full program).
    using FragmentOf = std::function<std::string(const std::string& defines)>;

    // Builds the full program, waiting for it; false leaves nothing built.
    bool BuildFull(const std::string& vertexSource, FragmentOf fragmentOf);

    // The program to draw with for these #define lines. A variant is built only where the
    // driver builds programs in the background, and is handed out once it is ready; until
    // then, after a failed build and on other drivers the full program draws, which gives the
    // same picture, so a parameter change never waits for a build.
    ffgl::ShaderProgram& Select(const std::string& defines);

    ffgl::ShaderProgram& Full() { return full_; }
    bool IsReady() const { return full_.IsReady(); }
    void Release();

private:
    // Variants kept at most; the oldest goes first.
    static constexpr size_t kMaxVariants = 8;

    struct Variant {
        std::string defines;
        ffgl::ShaderProgram program;
        bool failed = false;
    };

    Variant& Find(const std::string& defines);

    std::string vertexSource_;
    FragmentOf fragmentOf_;
    ffgl::ShaderProgram full_;
    std::vector<std::unique_ptr<Variant>> variants_;
};

}  // namespace ffglqs
