#include "host/render/Interruption.h"

#include <csignal>
#include <initializer_list>

namespace render {

namespace {

volatile std::sig_atomic_t gSignal = 0;

void Note(int signal) { gSignal = signal; }

}  // namespace

void Interruption::Watch() {
    struct sigaction action = {};
    action.sa_handler = &Note;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored on entry (Ctrl-C for a background job) stays ignored, as shells expect.
        struct sigaction previous = {};
        sigaction(signal, &action, &previous);
        if (previous.sa_handler == SIG_IGN) sigaction(signal, &previous, nullptr);
    }
}

bool Interruption::Requested() { return gSignal != 0; }

int Interruption::ExitStatus() { return 128 + int(gSignal); }

}  // namespace render
