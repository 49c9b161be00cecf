#include "room_client/room_connection.h"

#include <uriparser/Uri.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/error.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "room_client/host_room_copy.h"
#include "room_client/room_stream.h"
#include "rooms/room_code.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// A connection refused: nothing listens on the server's port.
constexpr std::string_view NothingListens = "nothing listens there";

// Where the server's rooms are.
constexpr std::string_view RoomsTarget = "/rooms";
// How long a close may take before the connection is simply dropped.
constexpr std::chrono::seconds CloseWait{2};
// The pause before the first try to take the place again; each next one is twice as long, up
// to the last, so a server back after a while is found soon.
constexpr std::chrono::milliseconds FirstRejoinPause{100};
constexpr std::chrono::milliseconds LongestRejoinPause{1000};

std::string Text(const UriTextRangeA& range) {
  if (!range.first || !range.afterLast) return {};
  return std::string(range.first, range.afterLast);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The values of ?room= and &key= in `uri`'s query; false when the query does not parse.
bool RoomInQuery(const UriUriA& uri, std::string& room, std::string& key) {
  if (!uri.query.first || uri.query.first == uri.query.afterLast) return true;
  UriQueryListA* items = nullptr;
  int count = 0;
  if (uriDissectQueryMallocA(&items, &count, uri.query.first, uri.query.afterLast) != URI_SUCCESS) {
    return false;
  }
  for (UriQueryListA* item = items; item; item = item->next) {
    const std::string_view name = item->key ? item->key : "";
    const char* value = item->value ? item->value : "";
    if (name == "room") room = value;
    if (name == "key") key = value;
  }
  uriFreeQueryListA(items);
  return true;
}

}  // namespace

std::string InviteLink(const RoomAddress& address, const RoomNotice& welcome) {
  return std::string(address.Secure ? "https://" : "http://") + address.Host + ":" + address.Port +
         "/" + InviteQuery(welcome);
}

RoomRequest JoinRequest(const RoomAddress& address, bool watch) {
  return {watch ? RoomOp::Watch : RoomOp::Join, address.Room, {}, address.Key};
}

std::optional<RoomAddress> ParseRoomAddress(std::string_view url, std::string& problem) {
  std::string text(url);
  UriUriA uri;
  const char* errorAt = nullptr;
  if (uriParseSingleUriA(&uri, text.c_str(), &errorAt) != URI_SUCCESS) {
    problem = "not a web address";
    return std::nullopt;
  }
  RoomAddress address{Text(uri.hostText), Text(uri.portText), {}};
  std::string scheme = Lower(Text(uri.scheme));
  std::string room;
  std::string key;
  bool queryRead = RoomInQuery(uri, room, key);
  uriFreeUriMembersA(&uri);
  address.Secure = scheme == "https" || scheme == "wss";
  if (!address.Secure && scheme != "http" && scheme != "ws") {
    problem = "the server's address starts with http://, https://, ws:// or wss://";
    return std::nullopt;
  }
  if (address.Host.empty()) {
    problem = "the server's address names no host";
    return std::nullopt;
  }
  if (address.Port.empty()) address.Port = address.Secure ? "443" : "80";
  if (!queryRead) {
    problem = "the address's query does not read";
    return std::nullopt;
  }
  if (!room.empty()) {
    auto code = NormalRoomCode(room);
    if (!code) {
      problem = "its room is not a room code";
      return std::nullopt;
    }
    address.Room = *code;
  }
  if (!key.empty() && (room.empty() || !IsRoomKey(key))) {
    problem = "its key is not a room's key";
    return std::nullopt;
  }
  address.Key = key;
  return address;
}

// The network side: one io_context on a thread of its own; everything the game calls hands
// over to it through the queue of events or a post. Once welcomed, a connection that breaks
// (neither end closed it) is made again, a seat rejoining with its token and a watcher watching
// again, until tryFor has passed since the loss. The host asks to open its room again with the
// copy it keeps: the server takes it as a rejoin where it still holds the room.
struct RoomConnection::Link {
  // One try's WebSocket and what it reads into: a handler of a try given up finds it replaced.
  struct Try {
    Try(asio::io_context& io, const RoomAddress& to)
        : Socket(RoomStream::Make(io, to.Secure, to.Host)) {}
    std::unique_ptr<RoomStream> Socket;
    beast::flat_buffer Buffer;
  };

  asio::io_context io{1};
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  asio::ip::tcp::resolver resolver{io};
  asio::steady_timer pause{io};   // until the next try
  asio::steady_timer giveUp{io};  // the end of the tries
  RoomAddress address;
  // The network thread's own:
  std::shared_ptr<Try> socket;       // none between tries
  std::deque<std::string> outgoing;  // the first of each try is its request, in text
  bool open = false;                 // the handshake is done
  bool writing = false;
  bool closing = false;
  bool over = false;                 // closed for good
  std::optional<RoomRequest> again;  // from the welcome on: what takes the place again
  bool away = false;                 // broken, and trying again
  std::chrono::steady_clock::time_point lostAt;
  std::chrono::milliseconds nextPause{};
  std::chrono::milliseconds tryFor = RejoinWithin;
  HostRoomCopy copy;
  std::atomic<bool> broke{false};  // ever since the first break

  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<RoomEvent> events;
  bool closed = false;
  std::thread thread;

  void Push(RoomEvent event) {
    {
      std::lock_guard lock(mutex);
      if (closed) return;
      closed = event.What == RoomEvent::Kind::Closed;
      events.push_back(std::move(event));
    }
    arrived.notify_all();
  }

  // Lets the try under way go: its handlers, when they come, find it replaced.
  void Drop() {
    if (socket) socket->Socket->Tcp().close();
    socket.reset();
    open = false;
    writing = false;
  }

  void Fail(std::string why) {
    over = true;
    Drop();
    pause.cancel();
    giveUp.cancel();
    work.reset();
    Push({RoomEvent::Kind::Closed, std::move(why), {}});
  }
  void Fail(const beast::error_code& error) {
    if (error == asio::error::connection_refused) return Fail(std::string(NothingListens));
    Fail(error ? error.message() : "closed");
  }

  void Start(const RoomAddress& to, const RoomRequest& request, std::chrono::milliseconds timeout) {
    address = to;
    Connect(request, timeout);
  }

  void Connect(const RoomRequest& request, std::chrono::milliseconds timeout) {
    auto at = std::make_shared<Try>(io, address);
    socket = at;
    // What was not sent over the connection that broke is lost with it.
    outgoing.clear();
    outgoing.push_back(PrintRoomRequest(request));
    if (request.Op == RoomOp::Reopen) {
      outgoing.insert(outgoing.end(), copy.Log().begin(), copy.Log().end());
    }
    std::string host = address.Host + ":" + address.Port;
    // The code in the address too, so a balancer in front of several servers routes by it.
    std::string target(RoomsTarget);
    if (!request.Room.empty()) target += "?room=" + request.Room;
    resolver.async_resolve(
        address.Host, address.Port,
        [this, at, host, target, timeout](beast::error_code error,
                                          asio::ip::tcp::resolver::results_type found) {
          if (at != socket) return;
          if (error) return Broke(error);
          at->Socket->Tcp().expires_after(timeout);
          at->Socket->Tcp().async_connect(
              found, [this, at, host, target, timeout](beast::error_code error,
                                                       const asio::ip::tcp::endpoint&) {
                if (at != socket) return;
                if (error) return Broke(error);
                // A tick's message goes at once, never held to fill a packet.
                beast::error_code ignored;
                at->Socket->Tcp().socket().set_option(asio::ip::tcp::no_delay(true), ignored);
                at->Socket->Tcp().expires_never();
                at->Socket->Handshake(host, target, timeout, [this, at](beast::error_code error) {
                  if (at != socket) return;
                  if (error) return Broke(error);
                  open = true;
                  at->Socket->Text(true);
                  Write();
                  Read();
                });
              });
        });
  }

  // The connection ended without a close: tried again after a pause, each twice the last,
  // until tryFor is up. Anything else ends it: a close of ours or the server's, a
  // WebSocket's error, or a break before the welcome, which Open reports.
  void Broke(const beast::error_code& error) {
    if (over) return;
    // An upgrade declined while away is a balancer's answer for a process not back yet.
    const bool mendable =
        !closing && again &&
        (error.category() != make_error_code(websocket::error::closed).category() ||
         (away && error == websocket::error::upgrade_declined));
    Drop();
    if (!mendable) return Fail(error);
    const auto now = std::chrono::steady_clock::now();
    if (!away) {
      away = true;
      broke = true;
      lostAt = now;
      nextPause = FirstRejoinPause;
      Push({RoomEvent::Kind::Interrupted, error.message(), {}});
      giveUp.expires_at(lostAt + tryFor);
      giveUp.async_wait([this](beast::error_code error) {
        if (!error && away && !over) Fail("the server's connection broke and was not made again");
      });
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(lostAt + tryFor - now);
    if (left <= std::chrono::milliseconds(0)) return;  // the give-up is due
    pause.expires_after(std::min(nextPause, left));
    nextPause = std::min(2 * nextPause, LongestRejoinPause);
    pause.async_wait([this](beast::error_code error) {
      if (error || over || closing) return;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          lostAt + tryFor - std::chrono::steady_clock::now());
      Connect(copy.Whole() ? copy.Reopen() : *again, std::max(left, std::chrono::milliseconds(1)));
    });
  }

  void Read() {
    auto at = socket;
    at->Socket->Read(at->Buffer, [this, at](beast::error_code error, std::size_t) {
      if (at != socket) return;
      if (error) return Broke(error);
      std::string message = beast::buffers_to_string(at->Buffer.data());
      at->Buffer.consume(at->Buffer.size());
      if (!at->Socket->GotText()) {
        copy.Received(message);
        Push({RoomEvent::Kind::Binary, std::move(message), {}});
      } else if (auto notice = ParseRoomNotice(message)) {
        if (!Heard(*notice)) return;
      }
      Read();
    });
  }

  // A notice from the server; false when it ends the connection.
  bool Heard(const RoomNotice& notice) {
    if (notice.Op == NoticeOp::Refused && away) {
      Fail("the server refused: " + notice.Reason);
      return false;
    }
    if (notice.Op == NoticeOp::Welcome) {
      copy.Welcomed(notice);
      away = false;
      giveUp.cancel();
      again = notice.Seat == WatcherSeat ? RoomRequest{RoomOp::Watch, notice.Room, {}, address.Key}
                                         : RoomRequest{RoomOp::Rejoin, notice.Room, notice.Token};
    }
    if (notice.Op != NoticeOp::Welcome) copy.Heard(notice);
    Push({RoomEvent::Kind::Notice, {}, notice});
    return true;
  }

  // While away, a message is lost as those the break took: the game knows the link unreliable.
  void Queue(std::string message) {
    if (away || over) return;
    copy.Sent(message);
    outgoing.push_back(std::move(message));
    Write();
  }

  // The first message out is the request, in text; every later one is binary. Each write holds
  // its own message, so a try given up may drop what is still to go.
  void Write() {
    if (!open || writing || closing || outgoing.empty()) return;
    writing = true;
    auto at = socket;
    auto message = std::make_shared<std::string>(std::move(outgoing.front()));
    outgoing.pop_front();
    at->Socket->Write(asio::buffer(*message),
                      [this, at, message](beast::error_code error, std::size_t) {
                        if (at != socket) return;
                        writing = false;
                        if (error) return Broke(error);
                        at->Socket->Text(false);
                        if (closing) return Shut();
                        Write();
                      });
  }

  // A close waits for the write under way; before the handshake, or between tries, there is
  // only a socket to drop.
  void Shut() {
    closing = true;
    if (over) return;
    if (!open) return Fail(beast::error_code{});
    if (writing) return;
    socket->Socket->Close([this](beast::error_code error) { Fail(error); });
  }

  std::optional<RoomEvent> Take(std::unique_lock<std::mutex>&) {
    if (events.empty()) return std::nullopt;
    RoomEvent event = std::move(events.front());
    events.pop_front();
    return event;
  }

  std::optional<RoomEvent> Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, timeout, [this] { return !events.empty(); });
    return Take(lock);
  }
};

RoomConnection::RoomConnection(std::unique_ptr<Link> link) : link_(std::move(link)) {}

std::unique_ptr<RoomConnection> RoomConnection::Open(const RoomAddress& address,
                                                     const RoomRequest& request,
                                                     std::chrono::milliseconds timeout,
                                                     std::string& problem) {
  auto link = std::make_unique<Link>();
  link->Start(address, request, timeout);
  link->thread = std::thread([raw = link.get()] { raw->io.run(); });
  std::unique_ptr<RoomConnection> connection(new RoomConnection(std::move(link)));
  auto first = connection->link_->Wait(timeout);
  if (first && first->What == RoomEvent::Kind::Notice && first->Notice.Op == NoticeOp::Welcome) {
    connection->welcome_ = first->Notice;
    return connection;
  }
  if (!first) {
    problem = "no answer from the server at " + address.Host + ":" + address.Port;
  } else if (first->What == RoomEvent::Kind::Notice && first->Notice.Op == NoticeOp::Refused) {
    problem = "the server refused: " + first->Notice.Reason;
  } else if (first->What == RoomEvent::Kind::Closed && first->Bytes == NothingListens) {
    problem = std::string(NoServerProblem) + address.Host + ":" + address.Port;
  } else if (first->What == RoomEvent::Kind::Closed) {
    problem = "no room at " + address.Host + ":" + address.Port + ": " + first->Bytes;
  } else {
    problem = "the server did not answer as a room server does";
  }
  return nullptr;
}

RoomConnection::~RoomConnection() {
  Close();
}

void RoomConnection::Send(std::string message) {
  asio::post(link_->io, [link = link_.get(), message = std::move(message)]() mutable {
    link->Queue(std::move(message));
  });
}

std::optional<RoomEvent> RoomConnection::Poll() {
  std::unique_lock lock(link_->mutex);
  return link_->Take(lock);
}

std::optional<RoomEvent> RoomConnection::Wait(std::chrono::milliseconds timeout) {
  return link_->Wait(timeout);
}

bool RoomConnection::Broke() const {
  return link_->broke;
}

void RoomConnection::TryAgainFor(std::chrono::milliseconds bound) {
  asio::post(link_->io, [link = link_.get(), bound] { link->tryFor = bound; });
}

void RoomConnection::Close() {
  if (!link_->thread.joinable()) return;
  asio::post(link_->io, [link = link_.get()] {
    if (!link->closing) link->Shut();
  });
  {
    std::unique_lock lock(link_->mutex);
    link_->arrived.wait_for(lock, CloseWait, [this] { return link_->closed; });
  }
  link_->io.stop();
  link_->thread.join();
}
