// The page's direct way to the other pages of its room: a WebRTC data channel to each seated
// page, unordered and without retransmits (a lost message costs nothing: every key not yet
// acknowledged goes again in the next), signalled through the server's relay as messages of
// type 'S' ([S][target seat][offer, answer or candidate as JSON]; the server stamps the
// sender's seat after the type, and the window and orvan-headless ignore the type). Host
// candidates only: no STUN or TURN server. A channel not open within OpenWithinMs, or closed,
// leaves its seat to the relay for the rest of the run; the game never waits for one.
//
// What travels where (page_room.js asks carry() for every message the program sends): every
// message goes over the open channels; one with keys ('K') goes over the relay too, since the
// server keeps it for late members and windows and headless peers have only the relay; one
// with progress only ('T') goes over the relay unless every other seated member has an open
// channel, and then still once a second, so the server never takes the page for silent.
// Included in orvan.js before page_room.js.
var OrvanRtc = (function () {
  'use strict';
  const Type = {keys: 0x4b, progress: 0x54, signal: 0x53};  // 'K', 'T', 'S'
  const OpenWithinMs = 5000;
  const RelayEveryMs = 1000;
  const MaxMessageBytes = 1024;  // as the program's packets (MaxPacketBytes)
  const MaxSeat = 3;

  let ownSeat = 0;
  let seated = new Set();  // the other seats in the room
  const peers = new Map();  // seat -> {pc, channel, state: 'opening' | 'open' | 'failed', queue}
  let toRelay = null;  // sends bytes over the room's socket
  let toProgram = null;  // hands a stamped message [type][seat][rest] to the program
  let relayedAt = -Infinity;
  // Messages taken from the channels, and sent over them alone (not relayed), for the tests.
  const counted = {received: 0, channelsOnly: 0};

  function show() {
    const canvas = document.getElementById('screen');
    if (!canvas) return;
    let open = 0;
    let failed = 0;
    for (const peer of peers.values()) {
      if (peer.state === 'open') ++open;
      if (peer.state === 'failed') ++failed;
    }
    canvas.dataset.channels = String(open);
    canvas.dataset.channelsFailed = String(failed);
  }

  function signal(seat, what) {
    const text = new TextEncoder().encode(JSON.stringify(what));
    const bytes = new Uint8Array(text.length + 2);
    bytes[0] = Type.signal;
    bytes[1] = seat;
    bytes.set(text, 2);
    if (toRelay) toRelay(bytes);
  }

  // The seat's way falls back to the relay, for good (until that seat leaves).
  function fail(peer) {
    if (peer.state === 'failed') return;
    peer.state = 'failed';
    clearTimeout(peer.timer);
    peer.channel.onopen = peer.channel.onclose = peer.channel.onerror = null;
    peer.channel.onmessage = null;
    peer.pc.onicecandidate = null;
    peer.pc.close();
    show();
  }

  function connect(seat) {
    if (peers.has(seat)) return peers.get(seat);
    if (typeof RTCPeerConnection !== 'function') return null;
    let pc;
    let channel;
    try {
      pc = new RTCPeerConnection({iceServers: []});
      // Negotiated on both sides alike: no wait for the other side to announce it.
      channel = pc.createDataChannel('orvan', {ordered: false, maxRetransmits: 0,
                                               negotiated: true, id: 0});
    } catch (refused) {
      return null;
    }
    channel.binaryType = 'arraybuffer';
    const peer = {pc, channel, state: 'opening', queue: Promise.resolve(), timer: 0};
    peers.set(seat, peer);
    peer.timer = setTimeout(() => fail(peer), OpenWithinMs);
    channel.onopen = () => {
      clearTimeout(peer.timer);
      peer.state = 'open';
      show();
    };
    channel.onclose = channel.onerror = () => fail(peer);
    // Only packets, stamped with the seat this channel was made for: a peer can send nothing
    // else this way, nor speak for another seat.
    channel.onmessage = (event) => {
      if (!(event.data instanceof ArrayBuffer)) return;
      const bytes = new Uint8Array(event.data);
      if (bytes.length < 1 || bytes.length > MaxMessageBytes) return;
      if (bytes[0] !== Type.keys && bytes[0] !== Type.progress) return;
      const stamped = new Uint8Array(bytes.length + 1);
      stamped[0] = bytes[0];
      stamped[1] = seat;
      stamped.set(bytes.subarray(1), 2);
      ++counted.received;
      if (toProgram) toProgram(stamped);
    };
    pc.onicecandidate = (event) => {
      if (event.candidate) signal(seat, {candidate: event.candidate.toJSON()});
    };
    show();
    return peer;
  }

  // Steps of one connection's signalling, one after another; any fault gives it up.
  function then(peer, step) {
    peer.queue = peer.queue.then(() => (peer.state === 'failed' ? null : step()))
                     .catch(() => fail(peer));
  }

  function offer(seat) {
    const peer = connect(seat);
    if (!peer) return;
    then(peer, async () => {
      await peer.pc.setLocalDescription(await peer.pc.createOffer());
      signal(seat, {sdp: peer.pc.localDescription.toJSON()});
    });
  }

  // The higher seat of two offers, so each pair makes one connection.
  function meet(seat) {
    if (seat === ownSeat || seat < 1 || seat > MaxSeat) return;
    seated.add(seat);
    if (ownSeat > seat) offer(seat);
  }

  function forget(seat) {
    seated.delete(seat);
    const peer = peers.get(seat);
    if (peer) fail(peer);
    peers.delete(seat);
    show();
  }

  // A stamped signalling message: [S][sender][target][JSON].
  function take(bytes) {
    const from = bytes[1];
    if (ownSeat === 0 || bytes.length < 3 || bytes[2] !== ownSeat || !seated.has(from)) return;
    let what;
    try {
      what = JSON.parse(new TextDecoder().decode(bytes.subarray(3)));
    } catch (malformed) {
      return;
    }
    if (what === null || typeof what !== 'object') return;
    const offered = Boolean(what.sdp) && what.sdp.type === 'offer';
    const peer = offered && ownSeat < from ? connect(from) : peers.get(from);
    if (!peer) return;
    if (what.sdp) {
      then(peer, async () => {
        await peer.pc.setRemoteDescription(what.sdp);
        if (what.sdp.type !== 'offer') return;
        await peer.pc.setLocalDescription(await peer.pc.createAnswer());
        signal(from, {sdp: peer.pc.localDescription.toJSON()});
      });
    } else if (what.candidate) {
      then(peer, () => peer.pc.addIceCandidate(what.candidate));
    }
  }

  function reset() {
    for (const seat of [...peers.keys()]) forget(seat);
    ownSeat = 0;
    seated = new Set();
    relayedAt = -Infinity;
    const canvas = document.getElementById('screen');
    if (canvas) {
      delete canvas.dataset.channels;
      delete canvas.dataset.channelsFailed;
    }
  }

  return {
    // A room's socket opened: how to reach the relay and the program.
    start(relay, program) {
      reset();
      toRelay = relay;
      toProgram = program;
    },
    reset: reset,
    counts: () => Object.assign({}, counted),
    // The server's notices, as JSON objects.
    notice(notice) {
      if (notice.op === 'welcome' && Number.isInteger(notice.seat) && notice.seat > 0 &&
          Array.isArray(notice.seats)) {
        ownSeat = notice.seat;
        for (const seat of notice.seats) meet(seat);
      } else if (notice.op === 'arrived' && ownSeat > 0) {
        meet(notice.seat);
      } else if (notice.op === 'left') {
        forget(notice.seat);
      }
    },
    // True for a relayed message of this module's own; it goes no further.
    signalled(bytes) {
      if (bytes[0] !== Type.signal) return false;
      take(bytes);
      return true;
    },
    // Sends the program's message over the open channels; true when the relay need not carry
    // it too.
    carry(bytes) {
      let open = 0;
      for (const peer of peers.values()) {
        if (peer.state !== 'open') continue;
        try {
          peer.channel.send(bytes);
          ++open;
        } catch (refused) {
          fail(peer);
        }
      }
      const now = performance.now();
      const everyone = open > 0 && [...seated].every((seat) => peers.has(seat) && peers.get(seat).state === 'open');
      if (bytes[0] === Type.progress && everyone && now - relayedAt < RelayEveryMs) {
        ++counted.channelsOnly;
        return true;
      }
      relayedAt = now;
      return false;
    },
  };
})();
