#pragma once
// The requests to end the saver that come as signals: SIGTERM (the session
// ends, a saver daemon is done with the saver) and SIGINT (a terminal's
// interrupt). The saver catches them itself, so that the show or preview
// closes as on any close request (the desktop told, the music stopped, the
// foreground given back) and the process ends with status 0. A handler may do
// next to nothing, so it only makes a descriptor readable; the display's wait
// watches it and turns a request into WM_CLOSE for its main window. The
// system's folder defines the members (posix/).
//
// Threads: the main thread makes, asks and ends it; the signals may arrive on
// any thread.

namespace orvel {

class TerminationSignals {
  public:
    // Catches both signals until destroyed; one the saver was started
    // ignoring (a background job's SIGINT) stays ignored. One catcher at a
    // time in a process: while another catches, this one does nothing.
    TerminationSignals();
    ~TerminationSignals(); // puts back what the signals did before
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Readable while a request is untaken; -1 when nothing is caught here.
    int Descriptor() const;
    // True when a request came since the last call; empties the descriptor.
    bool Take();

  private:
    bool FCatching = false;
};

} // namespace orvel
