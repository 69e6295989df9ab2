// The optional-pass test effect (tests/fixtures/passes_effect.cpp) as the headless host drives
// it: the plugin loaded from its own library, one instance with a host clock stepping 0.03 s a
// frame, and a uniform grey picture per frame.
#pragma once

#include "host/EglContext.h"
#include "host/LoadedPlugin.h"
#include "host/PluginInstance.h"

#include <cstdint>
#include <string>

// The context the pass tests render in, made current.
host::EglContext& PassesContext();

// A w x h opaque picture of one grey byte.
host::Picture GreyPicture(uint32_t w, uint32_t h, uint8_t grey);

class PassesEffect {
public:
    static constexpr double kFrameStep = 0.03;

    PassesEffect(host::LoadedPlugin& plugin, uint32_t width, uint32_t height) : instance_(plugin, width, height) {}

    host::PluginInstance& Instance() { return instance_; }
    void Show(const std::string& what) { instance_.SetOption("Show", what); }
    // The host time of the next frame; later frames step on from it.
    void SetTime(double seconds) { time_ = seconds; }
    double Time() const { return time_; }
    // The next frame comes at the same host time as the last one.
    void Repeat() { time_ = lastTime_; }

    // One frame of a grey picture at the current host time; the clock then steps on.
    host::Picture Frame(uint8_t grey) {
        instance_.SetTime(time_);
        lastTime_ = time_;
        time_ += kFrameStep;
        return instance_.Process(GreyPicture(16, 9, grey));
    }

private:
    host::PluginInstance instance_;
    double time_ = 1.0;
    double lastTime_ = 1.0;
};
