// The page's direct way to the other pages of its room: a WebRTC data channel to each seated
// page, unordered and without retransmits (a lost message costs nothing: every key not yet
// acknowledged goes again in the next), signalled through the server's relay as messages of
// type 'S' ([S][target seat][offer, answer or candidate as JSON, with the round it belongs to];
// the server stamps the sender's seat after the type, and the window and orvan-headless ignore
// the type). Before it takes any signalling, a seated page asks the server for the ICE servers
// its connections use (GET /ice with its seat's token): a TURN server with time-limited
// credentials where the server has one, so pages that cannot reach each other meet through it;
// none otherwise, or when the answer does not come (host candidates alone).
//
// A channel not open within OpenWithinMs, or closed or failed while both pages are in the room,
// is made again, a new connection each time (the higher seat offers again, a round further), up
// to Retries times, after a pause that doubles from FirstRetryPauseMs; meanwhile, and after the
// last try failed for good, the relay carries that seat's progress. The game never waits for a
// channel.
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
  const Retries = 3;
  const FirstRetryPauseMs = 500;  // then twice as long before each further try
  const RelayEveryMs = 1000;
  const MaxMessageBytes = 1024;  // as the program's packets (MaxPacketBytes)
  const MaxSeat = 3;
  const IceWithinMs = 2000;  // the ICE servers' answer, or the page goes without them

  let ownSeat = 0;
  let seated = new Set();  // the other seats in the room
  // seat -> {seat, state: 'opening' | 'open' | 'retrying' | 'failed', tries (made again so
  // far), taken (the last offer's round answered), link (this round's connection), timer}
  const peers = new Map();
  let toRelay = null;  // sends bytes over the room's socket
  let toProgram = null;  // hands a stamped message [type][seat][rest] to the program
  let relayedAt = -Infinity;
  // The server's notices and signalling are taken in order, each once the ICE servers asked
  // for before it have come; `era` tells a room's socket from the next, which drops what the
  // last one left waiting.
  let ready = Promise.resolve();
  let era = 0;
  let iceServers = [];
  // For the tests: messages taken from the channels, sent over them alone (not relayed), and
  // channels that came open, first or again.
  const counted = {received: 0, channelsOnly: 0, opened: 0};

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

  const offers = (seat) => ownSeat > seat;  // the higher seat of two, so each pair makes one

  function drop(link) {
    link.channel.onopen = link.channel.onclose = link.channel.onerror = null;
    link.channel.onmessage = null;
    link.pc.onicecandidate = null;
    link.pc.close();
  }

  // The peer's connection `link` is lost (closed, failed, refused or not open in time): the
  // relay carries the seat until a new one is open, if any tries are left.
  function lost(peer, link) {
    if (peer.link !== link || peer.state === 'failed') return;
    clearTimeout(peer.timer);
    if (link) drop(link);
    peer.link = null;
    if (peer.tries >= Retries) {
      peer.state = 'failed';
    } else {
      peer.state = 'retrying';
      const pause = FirstRetryPauseMs * 2 ** peer.tries;
      ++peer.tries;
      peer.timer = setTimeout(() => attempt(peer, peer.tries), pause);
    }
    show();
  }

  // Steps of one connection's signalling, one after another; any fault loses it.
  function then(peer, link, step) {
    link.queue = link.queue.then(() => (peer.link === link ? step() : null))
                     .catch(() => lost(peer, link));
  }

  // A new connection to the peer's seat for signalling round `round`; the offering side offers.
  function attempt(peer, round) {
    clearTimeout(peer.timer);
    if (peer.link) drop(peer.link);
    peer.link = null;
    let pc;
    let channel;
    try {
      pc = new RTCPeerConnection({iceServers});
      // Negotiated on both sides alike: no wait for the other side to announce it.
      channel = pc.createDataChannel('orvan', {ordered: false, maxRetransmits: 0,
                                               negotiated: true, id: 0});
    } catch (refused) {
      if (pc) pc.close();
      lost(peer, null);
      return;
    }
    channel.binaryType = 'arraybuffer';
    const link = {pc, channel, round, answered: false, queue: Promise.resolve()};
    const seat = peer.seat;
    peer.link = link;
    peer.state = 'opening';
    peer.timer = setTimeout(() => lost(peer, link), OpenWithinMs);
    channel.onopen = () => {
      clearTimeout(peer.timer);
      peer.state = 'open';
      ++counted.opened;
      show();
    };
    channel.onclose = channel.onerror = () => lost(peer, link);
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
      if (event.candidate) signal(seat, {round: link.round, candidate: event.candidate.toJSON()});
    };
    if (offers(seat)) {
      then(peer, link, async () => {
        await pc.setLocalDescription(await pc.createOffer());
        signal(seat, {round, sdp: pc.localDescription.toJSON()});
      });
    }
    show();
  }

  // A seat to reach: the offering side begins at once, the other once an offer comes (a seat
  // that never offers, a window or orvan-headless, has no peer here).
  function peerOf(seat) {
    if (!peers.has(seat) && typeof RTCPeerConnection === 'function')
      peers.set(seat, {seat, state: 'opening', tries: 0, taken: -1, link: null, timer: 0});
    return peers.get(seat);
  }

  function meet(seat) {
    if (seat === ownSeat || seat < 1 || seat > MaxSeat) return;
    seated.add(seat);
    if (offers(seat) && !peers.has(seat) && peerOf(seat)) attempt(peers.get(seat), 0);
  }

  function forget(seat) {
    seated.delete(seat);
    const peer = peers.get(seat);
    if (peer) {
      clearTimeout(peer.timer);
      if (peer.link) drop(peer.link);
    }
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
    if (what === null || typeof what !== 'object' || !Number.isInteger(what.round)) return;
    const offered = Boolean(what.sdp) && what.sdp.type === 'offer';
    const peer = offered && !offers(from) ? peerOf(from) : peers.get(from);
    if (!peer || peer.state === 'failed') return;
    // An offer of a round not answered yet: the answering side takes it on a connection of its
    // own that has not had one, else on a new one (its pause, if it is in one, cut short).
    if (offered && !offers(from) && what.round > peer.taken) {
      peer.taken = what.round;
      if (!peer.link || peer.link.answered) attempt(peer, what.round);
      if (!peer.link) return;
      peer.link.round = what.round;
      peer.link.answered = true;
      const link = peer.link;
      clearTimeout(peer.timer);
      peer.timer = setTimeout(() => lost(peer, link), OpenWithinMs);
    } else if (!peer.link || what.round !== peer.link.round || offered ||
               (!offers(from) && !peer.link.answered)) {
      return;  // a round gone by, or one not begun here
    }
    const link = peer.link;
    if (what.sdp) {
      then(peer, link, async () => {
        await link.pc.setRemoteDescription(what.sdp);
        if (what.sdp.type !== 'offer') return;
        await link.pc.setLocalDescription(await link.pc.createAnswer());
        signal(from, {round: link.round, sdp: link.pc.localDescription.toJSON()});
      });
    } else if (what.candidate) {
      then(peer, link, () => link.pc.addIceCandidate(what.candidate));
    }
  }

  // `step` once what came before it was taken. A step that fails is told as any fault of the
  // page is, and the next ones still come.
  function inTurn(step) {
    const at = era;
    ready = ready.then(() => (era === at ? step() : null)).catch((fault) => {
      setTimeout(() => { throw fault; });
    });
  }

  async function askIce(room, token) {
    const at = era;
    let servers = [];
    try {
      const answer = await fetch('/ice?room=' + encodeURIComponent(room), {
        headers: {Authorization: 'Bearer ' + token},
        cache: 'no-store',
        signal: AbortSignal.timeout(IceWithinMs),
      });
      const given = answer.ok ? (await answer.json()).iceServers : [];
      if (Array.isArray(given)) servers = given;
    } catch (failed) {
      // none: host candidates alone
    }
    if (era === at) iceServers = servers;
  }

  function noticed(notice) {
    if (notice.op === 'welcome' && Number.isInteger(notice.seat) && notice.seat > 0 &&
        Array.isArray(notice.seats)) {
      ownSeat = notice.seat;
      // The welcome after a lost socket: the seats gone meanwhile are gone here too.
      for (const seat of [...seated]) {
        if (!notice.seats.includes(seat)) forget(seat);
      }
      for (const seat of notice.seats) meet(seat);
    } else if (notice.op === 'arrived' && ownSeat > 0) {
      meet(notice.seat);
    } else if (notice.op === 'left') {
      forget(notice.seat);
    }
  }

  function reset() {
    ++era;
    ready = Promise.resolve();
    iceServers = [];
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
    // For the tests: closes every open channel, as a connection lost on the way would be.
    closeChannels() {
      for (const peer of peers.values()) {
        if (peer.state === 'open') peer.link.channel.close();
      }
    },
    // The server's notices, as JSON objects.
    notice(notice) {
      if (notice.op === 'welcome' && typeof notice.room === 'string' &&
          typeof notice.token === 'string' && notice.token !== '' &&
          typeof RTCPeerConnection === 'function') {
        inTurn(() => askIce(notice.room, notice.token));
      }
      inTurn(() => noticed(notice));
    },
    // True for a relayed message of this module's own; it goes no further.
    signalled(bytes) {
      if (bytes[0] !== Type.signal) return false;
      inTurn(() => take(bytes));
      return true;
    },
    // Sends the program's message over the open channels; true when the relay need not carry
    // it too.
    carry(bytes) {
      let open = 0;
      for (const peer of peers.values()) {
        if (peer.state !== 'open') continue;
        try {
          peer.link.channel.send(bytes);
          ++open;
        } catch (refused) {
          lost(peer, peer.link);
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
