#pragma once
// What online play tells a machine's player, as facts; the place that shows them picks the
// words (backends/shared/online_lines.h).
struct OnlineEvent {
  enum class Kind {
    Holding,         // waiting for the others' keys, past the lead allowed
    SeatLeft,        // Seat's player is gone: the computer plays its worm from the host's word
    HostLeaving,     // the host is gone: the game plays on without it
    HostLeft,        // the host is gone where only it could go on: the room has ended
    RoomLost,        // the server is gone for good: the room ended where all were sure of it
    Interrupted,     // the connection to the server broke and is being mended
    Restored,        // mended
    Desync,          // this machine's game and another's came apart
    PlaysAs,         // this machine's seat steers the worm that starts with Colour
    SeatNotPlaying,  // this machine's seat is beyond the game's Players
    HostChooses,     // a guest typed in a wait, where only the host's key goes on
  };
  Kind What = Kind::Holding;
  int Seat = 0;
  int Colour = 0;
  int Players = 0;
  int ComputerSeats = 0;  // PlaysAs: bit n set, the computer plays seat n's worm
  bool operator==(const OnlineEvent&) const = default;
};
