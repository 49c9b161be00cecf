#pragma once
// In front of ENet on the seats' UDP port (its host's `intercept`, which sees every datagram
// before ENet does): a source gets a peer only once it has shown it receives at its address.
// A hello is answered at once with a cookie, an HMAC of the source's address, port and time
// slot under a secret drawn at start, and nothing is kept; a CONNECT (a datagram for no peer
// yet) passes only with that source's cookie in its data, so a forged one makes ENet neither
// keep a peer nor send a byte. Datagrams for a peer ENet already has pass: ENet checks their
// source itself.
#include <enet/enet.h>

// ENet's intercept: 1 (dropped) for a hello, which it answers, and for a CONNECT without a
// valid cookie; 0 (ENet's to take) for the rest.
int UdpGate(ENetHost* host, ENetEvent* event);
