/*
 * Picks the Czech line to show the player for an online event by its kind, adding the seat, colour
 * or number of players where the sentence needs them. The sentence about computer players is built
 * apart, as it may be absent.
 */
#include "backends/shared/online_lines.h"

#include "backends/shared/colour_names.h"

namespace {

// " Pocitac hraje za hrace 2 a 3." for the seats of `seats` (bit n: seat n); "" for none.
std::string ComputerSeatsLine(int seats) {
  // Seat 1 is bit 1, and bit 0 is not looked at: 12 has bits 2 and 3 set and gives "2 a 3". An
  // empty list means no sentence at all.
  std::string named;
  for (int seat = 1; seat < 8; ++seat) {
    if ((seats >> seat) & 1) named += (named.empty() ? "" : " a ") + std::to_string(seat);
  }
  return named.empty() ? "" : " Pocitac hraje za hrace " + named + ".";
}

}  // namespace

std::string OnlineLine(const OnlineEvent& event) {
  const std::string seat = std::to_string(event.Seat);
  switch (event.What) {
    case OnlineEvent::Kind::Holding:
      return "Cekam na ostatni hrace ...";
    case OnlineEvent::Kind::SeatLeft:
      return "Hrac " + seat + " odpojen.";
    case OnlineEvent::Kind::HostLeaving:
      return "Hostitel odesel: hra dobehne bez nej.";
    case OnlineEvent::Kind::HostLeft:
      return "Hostitel odesel: hra skoncila.";
    case OnlineEvent::Kind::RoomLost:
      return "Spojeni se serverem ztraceno: hra skoncila.";
    case OnlineEvent::Kind::Interrupted:
      return "Spojeni se serverem preruseno: pripojuji znovu ...";
    case OnlineEvent::Kind::Restored:
      return "Spojeni se serverem obnoveno.";
    case OnlineEvent::Kind::Desync:
      return "Hra se na tomto pocitaci rozesla s ostatnimi: zaznam zustava, zalozte novou "
             "mistnost.";
    case OnlineEvent::Kind::PlaysAs:
      // The computer players' sentence brings its own leading space, so nothing trails when there
      // are none.
      return "Hrajes jako hrac " + seat + ", barva: " + ColourName(event.Colour) + "." +
             ComputerSeatsLine(event.ComputerSeats);
    case OnlineEvent::Kind::SeatNotPlaying:
      return "Hrac " + seat + " v teto hre nehraje: hraji jen " + std::to_string(event.Players) +
             ".";
    case OnlineEvent::Kind::HostChooses:
      return "Tady voli hostitel: hra pokracuje jeho klavesou.";
  }
  return "";
}
