// Bars elapsed in the host's transport as one growing number (`beatClock`): the host's bar
// phase plus a counter of the wraps seen so far.
#pragma once

namespace fx {

class BeatClock {
public:
    // Counts a bar when the phase wrapped (dropped by more than half) and returns bars + phase.
    float Advance(float phase);
    // bars + phase without counting: for passes that run before the main pass's advance.
    float Peek(float phase) const { return static_cast<float>(bars_) + phase; }

private:
    int bars_ = 0;
    float lastPhase_ = 0.0f;
};

}  // namespace fx
