// Ctrl-C, a hang-up or a termination request during a render: instead of dying at once (which
// would leave the temporary output file behind), the tool notes the request, the frame loop
// stops at the next frame, and the normal error path removes what was half written.
#pragma once

namespace render {

class Interruption {
public:
    // Installs the handlers for SIGINT, SIGTERM and SIGHUP.
    static void Watch();
    static bool Requested();
    // The exit status of a process ended by the signal received (128 + its number).
    static int ExitStatus();
};

}  // namespace render
