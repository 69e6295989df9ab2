// One of GLEW's shared function pointers swapped for a scope: code under test that calls the
// entry point reaches the replacement, which can pass the call on through Original().
#pragma once

template <class Function>
class GlewHook {
public:
    GlewHook(Function& slot, Function replacement) : slot_(slot), original_(slot) { slot_ = replacement; }
    ~GlewHook() { slot_ = original_; }
    GlewHook(const GlewHook&) = delete;
    GlewHook& operator=(const GlewHook&) = delete;

    Function Original() const { return original_; }

private:
    Function& slot_;
    Function original_;
};
