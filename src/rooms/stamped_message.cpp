/*
 * Puts the seat as one raw byte between the type byte and the rest.
 */
#include "rooms/stamped_message.h"

std::string StampedMessage(std::string_view message, int seat) {
  std::string stamped;
  stamped.reserve(message.size() + 1);
  stamped += message.substr(0, 1);
  stamped += static_cast<char>(seat);
  stamped += message.substr(1);
  return stamped;
}
