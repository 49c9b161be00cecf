/*
 * Keeps a member's WebSocket connection to a room server. An address is parsed first; Open then
 * resolves, connects, shakes hands, sends the request and waits for the server's first answer,
 * which must be a welcome. From then on the network thread reads messages into a locked queue that
 * Poll and Wait empty, while Send posts messages to that thread to be written one at a time. Every
 * ending, wanted or not, arrives as one Closed event.
 */
#include "backends/shared/room_connection.h"

#include <uriparser/Uri.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "backends/shared/room_code.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// Where the server's rooms are.
constexpr std::string_view RoomsTarget = "/rooms";
// How long a close may take before the connection is simply dropped.
constexpr std::chrono::seconds CloseWait{2};

// A part the address lacks has null ends, so it reads as empty, just like a part that is present
// but blank.
std::string Text(const UriTextRangeA& range) {
  if (!range.first || !range.afterLast) return {};
  return std::string(range.first, range.afterLast);
}

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// can hold.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The value of ?room= in `uri`'s query; false when the query does not parse.
bool RoomInQuery(const UriUriA& uri, std::string& room) {
  // No query is not an error: the room stays empty and the address just names a server.
  if (!uri.query.first || uri.query.first == uri.query.afterLast) return true;
  UriQueryListA* items = nullptr;
  int count = 0;
  if (uriDissectQueryMallocA(&items, &count, uri.query.first, uri.query.afterLast) != URI_SUCCESS) {
    return false;
  }
  for (UriQueryListA* item = items; item; item = item->next) {
    // A bare "room" without "=" has a null value and counts as empty; if the key is repeated, the
    // last one wins.
    if (item->key && std::string_view(item->key) == "room") room = item->value ? item->value : "";
  }
  uriFreeQueryListA(items);
  return true;
}

}  // namespace

std::string InviteLink(const RoomAddress& address, const std::string& room) {
  return "http://" + address.Host + ":" + address.Port + "/?room=" + room;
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
  // Read before the URI is freed, but judged further down, so that a wrong scheme or a missing
  // host is reported first.
  bool queryRead = RoomInQuery(uri, room);
  uriFreeUriMembersA(&uri);
  if (scheme != "http" && scheme != "ws") {
    problem = "the server's address starts with http:// or ws://";
    return std::nullopt;
  }
  if (address.Host.empty()) {
    problem = "the server's address names no host";
    return std::nullopt;
  }
  if (address.Port.empty()) address.Port = "80";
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
  return address;
}

// The network side: one io_context on a thread of its own; everything the game calls hands
// over to it through the queue of events or a post.
struct RoomConnection::Link {
  asio::io_context io{1};
  // Keeps io.run() from returning whenever no operation is pending; Fail lets go of it so the
  // thread can end.
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  asio::ip::tcp::resolver resolver{io};
  websocket::stream<beast::tcp_stream> socket{io};
  beast::flat_buffer buffer;
  std::deque<std::string> outgoing;  // the network thread's own
  // This flag and the two below are used in the network thread's handlers only, so they need no
  // lock.
  bool open = false;                 // the handshake is done
  bool writing = false;
  bool closing = false;

  // Guards the events and the closed flag, which both threads use.
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<RoomEvent> events;
  bool closed = false;
  std::thread thread;

  void Push(RoomEvent event) {
    {
      std::lock_guard lock(mutex);
      // Nothing is queued after Closed, so it is the last event and comes once, even when a read
      // and a write both fail.
      if (closed) return;
      closed = event.What == RoomEvent::Kind::Closed;
      events.push_back(std::move(event));
    }
    arrived.notify_all();
  }

  // The end of the connection for errors and for a finished close alike; without an error the text
  // is "closed". Calling it again does no harm.
  void Fail(const beast::error_code& error) {
    work.reset();
    Push({RoomEvent::Kind::Closed, error ? error.message() : "closed", {}});
  }

  void Start(const RoomAddress& address, std::string request, std::chrono::milliseconds timeout) {
    std::string host = address.Host + ":" + address.Port;
    resolver.async_resolve(
        address.Host, address.Port,
        [this, host, request, timeout](beast::error_code error,
                                       asio::ip::tcp::resolver::results_type found) {
          if (error) return Fail(error);
          beast::get_lowest_layer(socket).expires_after(timeout);
          beast::get_lowest_layer(socket).async_connect(
              found, [this, host, request, timeout](beast::error_code error,
                                                    const asio::ip::tcp::endpoint&) {
                if (error) return Fail(error);
                // A tick's message goes at once, never held to fill a packet.
                beast::error_code ignored;
                beast::get_lowest_layer(socket).socket().set_option(asio::ip::tcp::no_delay(true),
                                                                    ignored);
                // The TCP stream's own timer is turned off once connected, because the WebSocket
                // stream keeps its own timeouts: one for the handshake, none for a quiet
                // connection afterwards.
                beast::get_lowest_layer(socket).expires_never();
                socket.set_option(websocket::stream_base::timeout{
                    timeout, websocket::stream_base::none(), false});
                socket.async_handshake(host, std::string(RoomsTarget),
                                       [this, request](beast::error_code error) {
                                         if (error) return Fail(error);
                                         open = true;
                                         socket.text(true);
                                         // At the front, so that the request is the first message
                                         // out whatever is queued.
                                         outgoing.push_front(request);
                                         Write();
                                         Read();
                                       });
              });
        });
  }

  void Read() {
    socket.async_read(buffer, [this](beast::error_code error, std::size_t) {
      if (error) return Fail(error);
      std::string message = beast::buffers_to_string(buffer.data());
      // The buffer must be emptied before the next read, which would otherwise append to this
      // message.
      buffer.consume(buffer.size());
      if (!socket.got_text()) {
        Push({RoomEvent::Kind::Binary, std::move(message), {}});
      } else if (auto notice = ParseRoomNotice(message)) {
        Push({RoomEvent::Kind::Notice, {}, *notice});
      }
      Read();
    });
  }

  // The first message out is the request, in text; every later one is binary.
  void Write() {
    // The stream allows one write at a time, so a message queued during a write waits for that
    // write's handler to call Write again.
    if (!open || writing || closing || outgoing.empty()) return;
    writing = true;
    // The buffer only points at the queued string, which therefore stays at the front until the
    // handler runs; appending to a deque does not move it.
    socket.async_write(asio::buffer(outgoing.front()),
                       [this](beast::error_code error, std::size_t) {
                         writing = false;
                         outgoing.pop_front();
                         if (error) return Fail(error);
                         socket.binary(true);
                         // A close asked for during this write was put off until now; messages
                         // still queued are not sent.
                         if (closing) return Shut();
                         Write();
                       });
  }

  // A close waits for the write under way; before the handshake there is only a socket to drop.
  void Shut() {
    closing = true;
    if (!open) {
      beast::get_lowest_layer(socket).close();
      // No closing handshake will report the end here, so the Closed event is pushed directly and
      // Close need not wait out its limit.
      return Fail({});
    }
    if (writing) return;
    socket.async_close(websocket::close_code::normal,
                       [this](beast::error_code error) { Fail(error); });
  }

  // Does not lock by itself: the parameter makes the caller show that it holds the mutex.
  std::optional<RoomEvent> Take(std::unique_lock<std::mutex>&) {
    if (events.empty()) return std::nullopt;
    RoomEvent event = std::move(events.front());
    events.pop_front();
    return event;
  }

  std::optional<RoomEvent> Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    // The condition is checked again on each waking, so a stray one does not end the wait early.
    // Once Closed has been taken no event can follow, and a further Wait lasts its full timeout.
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
  // The first operation is started before the thread exists, so the two cannot touch the link at
  // the same time.
  link->Start(address, PrintRoomRequest(request), timeout);
  link->thread = std::thread([raw = link.get()] { raw->io.run(); });
  std::unique_ptr<RoomConnection> connection(new RoomConnection(std::move(link)));
  // Only the first event decides. On every failure below, the connection goes out of scope and its
  // destructor closes the link and joins the thread.
  auto first = connection->link_->Wait(timeout);
  if (first && first->What == RoomEvent::Kind::Notice && first->Notice.Op == NoticeOp::Welcome) {
    connection->welcome_ = first->Notice;
    return connection;
  }
  if (!first) {
    problem = "no answer from the server at " + address.Host + ":" + address.Port;
  } else if (first->What == RoomEvent::Kind::Notice && first->Notice.Op == NoticeOp::Refused) {
    problem = "the server refused: " + first->Notice.Reason;
  } else if (first->What == RoomEvent::Kind::Closed) {
    // For a Closed event, Bytes holds the error text given by Fail.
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
  // The raw pointer stays valid because the destructor joins the network thread before the link is
  // destroyed.
  asio::post(link_->io, [link = link_.get(), message = std::move(message)]() mutable {
    link->outgoing.push_back(std::move(message));
    link->Write();
  });
}

std::optional<RoomEvent> RoomConnection::Poll() {
  std::unique_lock lock(link_->mutex);
  return link_->Take(lock);
}

std::optional<RoomEvent> RoomConnection::Wait(std::chrono::milliseconds timeout) {
  return link_->Wait(timeout);
}

void RoomConnection::Close() {
  // A second call, such as the destructor's after an explicit Close, finds the thread already
  // joined and does nothing.
  if (!link_->thread.joinable()) return;
  asio::post(link_->io, [link = link_.get()] {
    if (!link->closing) link->Shut();
  });
  {
    std::unique_lock lock(link_->mutex);
    // Waits for the flag and not for the event, so events not yet taken stay in the queue and Poll
    // can still return them.
    link_->arrived.wait_for(lock, CloseWait, [this] { return link_->closed; });
  }
  // Makes run() return even if the server never answered the close; without it the join could
  // hang.
  link_->io.stop();
  link_->thread.join();
}
