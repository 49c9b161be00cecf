#pragma once
// What the server allows one client, one room and the whole process: enough for any honest
// member, and a hostile one meets a limit long before it can trouble another room.
#include <chrono>
#include <cstddef>

#include "rooms/room_messages.h"

namespace limits {
// Rooms open at once; a host beyond them is refused.
inline constexpr std::size_t Rooms = 10'000;
// Connections open at once (pages and rooms together); one beyond them is closed at once.
inline constexpr std::size_t Connections = 16'000;
// Watchers in one room.
inline constexpr std::size_t WatchersPerRoom = 16;
// The bytes of one room's log of key messages; past it the room keeps no more.
inline constexpr std::size_t LogBytes = RoomLogBytes;
// Messages one member may send in a second: a peer sends at most one a tick (33 at the default
// speed) plus one for each key typed and a few notices; beyond this it is closed.
inline constexpr int MessagesPerSecond = 200;
// ... and at once, after a while of fewer: what a member at one a tick sends in 10 s with keys
// typed besides, which a stall of the server that long hands on in one piece; short of twice a
// second's limit, so that no burst passes for two seconds' worth.
inline constexpr int MessageBurst = 350;
// Bytes waiting to be sent to one member (a late member's log among them); a member that reads
// slower than this falls behind is closed, so it holds no memory of the server's.
inline constexpr std::size_t QueuedBytes = 4 << 20;
// The memory the whole process may hold queued for its members (by default; --queued-limit):
// past it the members furthest behind are closed first, until the rest fits.
inline constexpr std::size_t ProcessQueuedBytes = std::size_t{256} << 20;
// The kernel's send buffer of a member's socket: what the system holds for one member beside
// the server's own queue.
inline constexpr int SocketSendBytes = 64 * 1024;
// Failed joins, watches and rejoins, counted in token buckets (so no timing walks around them):
// one address (an IPv6 /64) may fail GuessBurst times at once and one more each GuessRefill;
// with its bucket empty every attempt from it is refused, right codes too.
inline constexpr int GuessBurst = 10;
inline constexpr std::chrono::seconds GuessRefill{60};
// Wrong room codes the whole server takes, from every address together: with that bucket empty
// every join and watch is refused until it fills again, so a thousand addresses guess no faster
// than a few.
inline constexpr int ServerGuessBurst = 20;
inline constexpr std::chrono::seconds ServerGuessRefill{3};
// An HTTP request, a WebSocket handshake and a member's first message each arrive within this.
inline constexpr std::chrono::seconds Handshake{10};
// A member that answers nothing, not even the keep-alive pings, for this long is closed.
inline constexpr std::chrono::seconds Idle{30};
// A seated member sends a message at least every 100 ms (about a tick apart while it has
// something to say), in the menu too; one silent this long (by default; --drop-silent-after) has
// gone (a frozen program, a cut network) and is closed, so its room goes on without it. Its
// leaving comes to every other member after all it had sent, in order: the moment it is dropped
// at is the same on every machine. A seat whose connection broke is kept as long from its last
// message, for its member to take it again.
inline constexpr std::chrono::seconds SeatedSilence{3};
// Once the others were told a silent seat left, its seat and token are kept this long from its
// last message (by default; --keep-seat-for), so a player whose link dropped for seconds (a
// phone, Wi-Fi) comes back to the same game.
inline constexpr std::chrono::seconds SeatKept{30};
// How often a seated member's silence is looked at.
inline constexpr std::chrono::milliseconds SilenceCheck{500};
// UDP paths open at once: ENet walks its table of them on every turn, so it is kept to what a
// core relays (a few hundred rooms of three) with room to spare; a peer beyond them is refused,
// and that member plays over its WebSocket alone.
inline constexpr std::size_t UdpPaths = 3000;
// UDP paths from one address: a machine sits in a seat or two, so one address cannot take them all.
inline constexpr std::size_t UdpPathsPerAddress = 32;
// Bytes of packets ENet may hold for one path before it is read.
inline constexpr std::size_t UdpWaitingBytes = 64 * 1024;
// A UDP path's cookie (what the server answers a hello with, and a CONNECT must carry) is of
// a slot this long, and holds in its slot and the next: 10 to 20 s, well past a member's 2 s
// to attach, and too short to be worth collecting.
inline constexpr std::chrono::seconds UdpCookieSlot{10};
// How often ENet's own timers (its pings, resends and timeouts) are served.
inline constexpr std::chrono::milliseconds UdpTick{10};
// The largest HTTP request header.
inline constexpr std::size_t RequestHeaderBytes = 8 * 1024;
// Connections open at once from one address (an IPv6 /64 counts as one): a household or a
// club behind one address has room, and one machine cannot take the server's connections.
inline constexpr std::size_t ConnectionsPerAddress = 64;
// An HTTP request's header (the first on a connection, or the next on one kept alive) arrives
// whole within this, however slowly its bytes come.
inline constexpr std::chrono::seconds RequestWithin{5};
// A response is written on while each piece of it goes within this: a slow reader gets the
// whole file, one that stops reading is closed.
inline constexpr std::chrono::seconds WriteProgress{10};
// A WebSocket message whose first bytes came is finished within this, or its member is closed:
// a frame left unfinished holds no connection.
inline constexpr std::chrono::seconds MessageWithin{5};
}  // namespace limits
