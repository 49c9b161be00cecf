/*
 * Turns signals into a stop of the io_context, at once or after a wait for the open rooms to end.
 * The signal wait is renewed only when draining begins, and the next signal then finds Draining
 * set and stops the loop. Meanwhile a timer looks at the room count every 100 ms. The callbacks
 * hold a bare this, so the object must outlive the loop's run.
 */
#include "drain.h"

#include <csignal>
#include <iostream>

namespace {

// How often a draining server looks whether its rooms have ended.
constexpr std::chrono::milliseconds DrainCheck{100};

}  // namespace

Drain::Drain(boost::asio::io_context& io, ServerState& state, std::chrono::seconds limit)
    : io_(io), state_(state), limit_(limit), signals_(io, SIGINT, SIGTERM), check_(io) {}

void Drain::Run() {
  signals_.async_wait([this](boost::system::error_code error, int signal) {
    if (error) return;
    if (signal == SIGINT || state_.Draining || limit_.count() == 0) {
      if (state_.Draining) std::cerr << "orvan-server: stopped at once, draining\n";
      io_.stop();
      return;
    }
    Begin();
    // One async_wait delivers one signal, so without this the second would go unheard.
    Run();
  });
}

void Drain::Begin() {
  state_.Draining = true;
  state_.Open.StopOpening();
  deadline_ = std::chrono::steady_clock::now() + limit_;
  std::cerr << "orvan-server: draining: no new rooms; " << state_.Open.Count()
            << " open play on for at most " << limit_.count()
            << " s (SIGTERM again or SIGINT stops at once)\n";
  // The first look comes at once, so a server without rooms stops without waiting for the timer.
  Watch();
}

void Drain::Watch() {
  if (state_.Open.Count() == 0) {
    std::cerr << "orvan-server: drained: every room ended\n";
    io_.stop();
    return;
  }
  if (std::chrono::steady_clock::now() >= deadline_) {
    std::cerr << "orvan-server: drain limit of " << limit_.count() << " s reached, "
              << state_.Open.Count() << " rooms ended\n";
    io_.stop();
    return;
  }
  check_.expires_after(DrainCheck);
  check_.async_wait([this](boost::system::error_code error) {
    if (!error) Watch();
  });
}
