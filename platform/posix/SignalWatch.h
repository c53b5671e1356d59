#pragma once
// The signals that ask a run to end (SIGINT, SIGTERM, SIGHUP), as a
// descriptor that an event loop watches beside its display connection.
//
// The signals are blocked and read from a signalfd, so nothing runs in a
// signal handler: the loop that finds the descriptor readable ends the run
// as a close does, the text is handed off, and the process then ends by the
// signal (TApplication::EndProcess), as its caller expects of a Ctrl+C, a
// closed terminal or a logout. Blocking must happen before any thread starts (Qt
// starts some): threads inherit the mask, and a signal left unblocked in
// one of them would be delivered there with its default action.
//
// A loop that does not yet run cannot read the descriptor. While a run
// starts its window (loading the toolkit, which may wait on a service or a
// reply that never comes), the signals end the process at once, as they
// would a program that takes no notice of them: nothing has been copied
// yet that a close would hand off. Threads started in that time do not
// block them; once the loop watches again, a signal that reaches one of
// those threads is passed on to the watching thread, where the descriptor
// reads it.

namespace dulmo::posix {

class SignalWatch {
public:
    SignalWatch() = default;
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    // Blocks those of the signals that the process does not ignore (a run
    // under nohup keeps ignoring SIGHUP) and opens the descriptor. False
    // when no descriptor could be opened; the signals then keep their
    // default action.
    bool start();

    // Readable once one of the signals has arrived; -1 before start().
    int descriptor() const { return descriptor_; }

    // Until watch(), the signals end the process at once (see above).
    void endAtOnce();
    // The calling thread's loop watches the descriptor again; returns it.
    int watch();

    // Takes what has arrived, without waiting. The first signal that asked
    // the run to end, or 0 if none has.
    int endingSignal();

private:
    int descriptor_ = -1;
    int first_ = 0;
};

}  // namespace dulmo::posix
