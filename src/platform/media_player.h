#pragma once
// The player of WAV and MIDI files that the background music uses beside the
// MPEG player. A back end implements it over its audio facility; the music
// reaches it only through this interface.
//
// Threads. Every member is used on the main thread, and OnNotify is called
// there too: a back end whose audio runs elsewhere posts the notification to
// the main loop.
#include <functional>
#include <memory>
#include <string>

namespace orvel {

class TMediaPlayer {
  public:
    virtual ~TMediaPlayer() = default;

    // The file Open opens.
    std::string FileName;
    // Called when playback that Play started completes, once per Play.
    std::function<void(TMediaPlayer& Sender)> OnNotify;

    // Opens FileName; false when the file cannot be opened.
    virtual bool Open() = 0;
    // Closes the file; playing stops without a notification.
    virtual void Close() = 0;
    // Starts playing the open file from its start; false when it cannot start,
    // and then no notification follows.
    virtual bool Play() = 0;
    // Stops playing without a notification.
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
};

// Makes the platform's media player; a null factory means no WAV or MIDI sound.
using TMediaPlayerFactory = std::function<std::unique_ptr<TMediaPlayer>()>;

} // namespace orvel
