#pragma once
// The player of WAV and MIDI files that the background music uses beside the
// MPEG player. A back end implements it over its audio facility; the music
// reaches it only through this interface.
//
// Threads. Every member is used on the main thread, and OnOpen and OnNotify
// are called there too, always from a message of the loop, never from within
// a member. Opening, loading, freeing and closing may take long (a MIDI sound
// font is large), so a back end does them on a thread of its own: the members
// return at once and the outcome of Open arrives later as OnOpen.
//
// Order of events for one track: Close, FileName, Open; then OnOpen(true) and
// Play, which brings one OnNotify when the playback completes; or OnOpen(false)
// and nothing more. A Close or a new Open before OnOpen cancels it: no OnOpen
// follows for the open it replaced. Stop and Close bring no OnNotify.
#include <functional>
#include <memory>
#include <string>

namespace orvel {

class TMediaPlayer {
  public:
    virtual ~TMediaPlayer() = default;

    // The file Open opens.
    std::string FileName;
    // The outcome of Open: true when the file is open and Play may start it.
    std::function<void(TMediaPlayer& Sender, bool Opened)> OnOpen;
    // Called when playback that Play started completes, once per Play.
    std::function<void(TMediaPlayer& Sender)> OnNotify;

    // Starts opening FileName (closing the file open before); OnOpen follows.
    virtual void Open() = 0;
    // Closes the file, or cancels an open under way; playing stops without a
    // notification.
    virtual void Close() = 0;
    // Starts playing the open file from its start; false when no file is open.
    // A start that fails later brings no notification.
    virtual bool Play() = 0;
    // Stops playing without a notification.
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // True from Open until its OnOpen.
    virtual bool Opening() const = 0;
    // Starts, ahead of the first MIDI file, the loading that MIDI playback
    // needs once per process; the music calls it when its list holds one.
    virtual void PrepareMidi() {}
};

} // namespace orvel
