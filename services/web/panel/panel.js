// The browser's side of a station panel: the login, then the panel's socket. The station draws
// the page for this user and sends the parts that changed; this page draws them on a canvas,
// acknowledges each message once drawn, and sends the user's pointer, wheel and keys in the
// page's coordinates. Two fingers that land together zoom and pan the canvas here only.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const FORMATS = { 1: "image/png", 2: "image/jpeg", 3: "image/webp" };
  const CLOSE_REASONS = {
    1000: "",
    1001: "The station closed the door.",
    1006: "The connection to the station was lost.",
    1007: "The station did not understand this page.",
    1008: "The connection was too slow.",
    4001: "The session ended; log in again.",
    4003: "The token was revoked.",
  };
  // Two touches that land within this time, before the first moved this far, zoom the view.
  const PINCH_WINDOW_MS = 250;
  const PINCH_SLOP_PX = 10;
  const MAX_ZOOM = 6;
  const NOTICE_MS = 4000;
  const SESSION_KEY = "kelonet-session";

  const canvas = $("canvas");
  const context = canvas.getContext("2d", { alpha: false });
  const state = {
    socket: null,
    ending: "",             // the reason the station gave with its end
    view: null,
    drawing: Promise.resolve(),
    outgoing: [],           // input events waiting for the next animation frame
    flushing: false,
    fit: 1,                 // canvas pixels to CSS pixels, fitting the stage
    zoom: { scale: 1, x: 0, y: 0 },
    touches: new Map(),     // touch pointer id -> { startX, startY, x, y, time }
    pinch: null,            // the local gesture: its pointers and where it started
    noticeTimer: 0,
  };

  // ---- Login and logout ----------------------------------------------------------------------

  function showLogin(message) {
    $("panel").hidden = true;
    $("login").hidden = false;
    $("login-message").textContent = message || "";
    $("login-button").disabled = false;
    $("user").focus();
  }

  function showPanel() {
    $("login").hidden = true;
    $("panel").hidden = false;
    canvas.focus();
  }

  async function logIn(event) {
    event.preventDefault();
    $("login-button").disabled = true;
    $("login-message").textContent = "";
    const body = JSON.stringify({ user: $("user").value, password: $("password").value });
    $("password").value = "";
    let answer;
    try {
      answer = await fetch("/api/v1/login", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body,
        credentials: "same-origin",
      });
    } catch (error) {
      return showLogin("The station does not answer.");
    }
    const reply = await answer.json().catch(() => ({}));
    if (!answer.ok) return showLogin(reply.error || `Refused (${answer.status}).`);
    sessionStorage.setItem(SESSION_KEY, reply.session || "");
    openPanel(true);
  }

  async function logOut() {
    const session = sessionStorage.getItem(SESSION_KEY) || "";
    sessionStorage.removeItem(SESSION_KEY);
    const socket = state.socket;
    state.socket = null;
    try {
      await fetch("/api/v1/logout", {
        method: "POST",
        headers: { "X-Kelonet-Session": session },
        credentials: "same-origin",
      });
    } catch (error) {
      // The session ends at the station anyway once it is idle.
    }
    if (socket) socket.close(1000, "logged out");
    showLogin("Logged out.");
  }

  // ---- The panel's socket --------------------------------------------------------------------

  // `fresh`: right after a login, when a refusal is news to the user.
  function openPanel(fresh) {
    const socket = new WebSocket(`wss://${location.host}/api/v1/panel`);
    socket.binaryType = "arraybuffer";
    state.socket = socket;
    state.ending = "";
    state.view = null;
    state.drawing = Promise.resolve();
    let opened = false;
    socket.onopen = () => {
      opened = true;
      if (state.socket === socket) showPanel();
    };
    socket.onmessage = (event) => {
      if (state.socket !== socket) return;
      if (typeof event.data === "string") onText(event.data);
      else onFrame(event.data);
    };
    socket.onclose = (event) => {
      if (state.socket !== socket) return;
      state.socket = null;
      if (!opened) {
        // Refused at the door: no session (any more), or too many panels.
        sessionStorage.removeItem(SESSION_KEY);
        return showLogin(fresh ? "The station refused the panel (too many open?)." : "");
      }
      const reason = state.ending || CLOSE_REASONS[event.code] || event.reason || "The panel closed.";
      showLogin(reason);
    };
  }

  function send(message) {
    if (state.socket && state.socket.readyState === WebSocket.OPEN) state.socket.send(JSON.stringify(message));
  }

  function onText(text) {
    let message;
    try {
      message = JSON.parse(text);
    } catch (error) {
      return;
    }
    if (message.type === "view") setView(message);
    else if (message.type === "notice") showNotice(String(message.text || ""));
    else if (message.type === "end") state.ending = String(message.reason || "The panel ended.");
  }

  function setView(view) {
    const resized = !state.view || state.view.width !== view.width || state.view.height !== view.height;
    state.view = view;
    if (resized) {
      canvas.width = Math.max(1, view.width);
      canvas.height = Math.max(1, view.height);
      state.zoom = { scale: 1, x: 0, y: 0 };
    }
    context.fillStyle = "#fff";
    context.fillRect(0, 0, canvas.width, canvas.height);
    const tabs = $("tabs");
    tabs.replaceChildren();
    for (const tab of view.tabs || []) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = tab.name || `Layer ${tab.layer + 1}`;
      button.dataset.layer = tab.layer;
      if (tab.layer === view.active) button.classList.add("active");
      button.addEventListener("click", () => send({ type: "layer", layer: tab.layer }));
      tabs.append(button);
    }
    layOut();
  }

  // A picture message: u32 sequence, u16 count, then per rectangle u16 x, y, width, height,
  // u8 format, u32 length and the bytes (little-endian). Drawn in order, then acknowledged.
  function onFrame(buffer) {
    state.drawing = state.drawing.then(() => drawFrame(buffer)).catch(() => {});
  }

  async function drawFrame(buffer) {
    const data = new DataView(buffer);
    const sequence = data.getUint32(0, true);
    const count = data.getUint16(4, true);
    const parts = [];
    let at = 6;
    for (let i = 0; i < count; ++i) {
      const x = data.getUint16(at, true);
      const y = data.getUint16(at + 2, true);
      const format = data.getUint8(at + 8);
      const length = data.getUint32(at + 9, true);
      at += 13;
      const bytes = new Uint8Array(buffer, at, length);
      at += length;
      parts.push({ x, y, blob: new Blob([bytes], { type: FORMATS[format] || "image/png" }) });
    }
    const pictures = await Promise.all(parts.map((part) => createImageBitmap(part.blob)));
    pictures.forEach((picture, i) => {
      context.drawImage(picture, parts[i].x, parts[i].y);
      picture.close();
    });
    canvas.dataset.drawn = sequence;
    send({ type: "ack", seq: sequence });
  }

  function showNotice(text) {
    const notice = $("notice");
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(state.noticeTimer);
    state.noticeTimer = setTimeout(() => (notice.hidden = true), NOTICE_MS);
  }

  // ---- Fitting the canvas to the screen ------------------------------------------------------

  function layOut() {
    const stage = $("stage").getBoundingClientRect();
    const width = canvas.width;
    const height = canvas.height;
    state.fit = Math.min(stage.width / width, stage.height / height) || 1;
    canvas.style.width = `${width * state.fit}px`;
    canvas.style.height = `${height * state.fit}px`;
    canvas.style.left = `${Math.max(0, (stage.width - width * state.fit) / 2)}px`;
    canvas.style.top = "0px";
    applyZoom();
  }

  function applyZoom() {
    const { scale, x, y } = state.zoom;
    canvas.style.transform = `translate(${x}px, ${y}px) scale(${scale})`;
  }

  // ---- Input ---------------------------------------------------------------------------------

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
  }

  // The point in the page's coordinates, through the fit and the local zoom.
  function pagePoint(event) {
    const box = canvas.getBoundingClientRect();
    return {
      x: ((event.clientX - box.left) * canvas.width) / box.width,
      y: ((event.clientY - box.top) * canvas.height) / box.height,
    };
  }

  function queue(event) {
    const last = state.outgoing[state.outgoing.length - 1];
    if (event.kind === "move" && last && last.kind === "move" && last.pointer === event.pointer)
      state.outgoing[state.outgoing.length - 1] = event;
    else state.outgoing.push(event);
    if (!state.flushing) {
      state.flushing = true;
      requestAnimationFrame(flush);
    }
  }

  function flush() {
    state.flushing = false;
    if (state.outgoing.length) send({ type: "input", events: state.outgoing.splice(0) });
  }

  function pointerEvent(kind, event) {
    const point = pagePoint(event);
    return {
      kind,
      device: event.pointerType === "touch" ? "touch" : event.pointerType === "pen" ? "pen" : "mouse",
      pointer: event.pointerId,
      x: point.x,
      y: point.y,
      button: Math.max(0, event.button),
      buttons: event.buttons,
      mods: modifiers(event),
    };
  }

  function distance(a, b) {
    return Math.hypot(a.x - b.x, a.y - b.y);
  }

  // A second finger landing right after the first, before it moved: the two zoom and pan here,
  // and the first one's touch is taken back at the station.
  function startsPinch(event) {
    if (event.pointerType !== "touch" || state.touches.size !== 1) return false;
    const [[id, first]] = state.touches;
    const still = Math.hypot(first.x - first.startX, first.y - first.startY) < PINCH_SLOP_PX;
    if (event.timeStamp - first.time > PINCH_WINDOW_MS || !still) return false;
    queue({ ...first.sent, kind: "cancel" });
    state.touches.delete(id);
    const points = new Map([
      [id, { x: first.x, y: first.y }],
      [event.pointerId, { x: event.clientX, y: event.clientY }],
    ]);
    state.pinch = { points };
    restartPinch();
    return true;
  }

  // The gesture's fingers changed: it goes on from where it stands.
  function restartPinch() {
    const pinch = state.pinch;
    pinch.start = pinch.points.size >= 2 ? pinchShape(pinch.points) : null;
    pinch.zoom = { ...state.zoom };
  }

  function pinchShape(points) {
    const [a, b] = [...points.values()];
    return { middle: { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 }, span: Math.max(1, distance(a, b)) };
  }

  function movePinch(event) {
    const pinch = state.pinch;
    pinch.points.set(event.pointerId, { x: event.clientX, y: event.clientY });
    if (!pinch.start || pinch.points.size < 2) return;
    const now = pinchShape(pinch.points);
    const scale = Math.min(MAX_ZOOM, Math.max(1, (pinch.zoom.scale * now.span) / pinch.start.span));
    // The page's point under the gesture's first middle stays under its middle now.
    const stage = canvas.offsetParent.getBoundingClientRect();
    const base = { x: stage.left + canvas.offsetLeft, y: stage.top + canvas.offsetTop };
    const held = {
      x: (pinch.start.middle.x - base.x - pinch.zoom.x) / pinch.zoom.scale,
      y: (pinch.start.middle.y - base.y - pinch.zoom.y) / pinch.zoom.scale,
    };
    state.zoom = scale === 1 ? { scale: 1, x: 0, y: 0 } : {
      scale,
      x: now.middle.x - base.x - held.x * scale,
      y: now.middle.y - base.y - held.y * scale,
    };
    applyZoom();
  }

  function onPointerDown(event) {
    event.preventDefault();
    canvas.focus();
    if (state.pinch && event.pointerType === "touch") {
      state.pinch.points.set(event.pointerId, { x: event.clientX, y: event.clientY });
      restartPinch();
      return;
    }
    if (startsPinch(event)) return;
    canvas.setPointerCapture(event.pointerId);
    const sent = pointerEvent("down", event);
    if (event.pointerType === "touch")
      state.touches.set(event.pointerId, {
        startX: event.clientX, startY: event.clientY, x: event.clientX, y: event.clientY,
        time: event.timeStamp, sent,
      });
    queue(sent);
  }

  function onPointerMove(event) {
    if (state.pinch && state.pinch.points.has(event.pointerId)) return movePinch(event);
    const touch = state.touches.get(event.pointerId);
    if (touch) {
      touch.x = event.clientX;
      touch.y = event.clientY;
    } else if (event.pointerType === "touch") {
      return;
    }
    queue(pointerEvent("move", event));
  }

  function onPointerEnd(kind, event) {
    if (state.pinch && state.pinch.points.delete(event.pointerId)) {
      if (state.pinch.points.size === 0) {
        state.pinch = null;
        if (state.zoom.scale < 1.05) {
          state.zoom = { scale: 1, x: 0, y: 0 };
          applyZoom();
        }
      } else {
        restartPinch();
      }
      return;
    }
    if (event.pointerType === "touch" && !state.touches.delete(event.pointerId)) return;
    queue(pointerEvent(kind, event));
  }

  function onWheel(event) {
    event.preventDefault();
    const unit = event.deltaMode === 1 ? 40 : event.deltaMode === 2 ? canvas.height : 1;
    const point = pagePoint(event);
    queue({
      kind: "wheel", device: "mouse", pointer: 1, x: point.x, y: point.y,
      dx: event.deltaX * unit, dy: event.deltaY * unit, mods: modifiers(event),
    });
  }

  // Keys the browser keeps for itself.
  const BROWSER_KEYS = new Set(["F5", "F11", "F12"]);

  function onKey(kind, event) {
    if (BROWSER_KEYS.has(event.key) || event.isComposing) return;
    event.preventDefault();
    const key = event.key.slice(0, 32);
    const typed = kind === "keydown" && [...event.key].length === 1 ? event.key : "";
    queue({ kind, key, text: typed, mods: modifiers(event) });
  }

  // ---- Start ---------------------------------------------------------------------------------

  $("login-form").addEventListener("submit", logIn);
  $("logout").addEventListener("click", logOut);
  canvas.addEventListener("pointerdown", onPointerDown);
  canvas.addEventListener("pointermove", onPointerMove);
  canvas.addEventListener("pointerup", (event) => onPointerEnd("up", event));
  canvas.addEventListener("pointercancel", (event) => onPointerEnd("cancel", event));
  canvas.addEventListener("wheel", onWheel, { passive: false });
  canvas.addEventListener("keydown", (event) => onKey("keydown", event));
  canvas.addEventListener("keyup", (event) => onKey("keyup", event));
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  window.addEventListener("resize", () => state.view && layOut());

  // A session of this tab that is still open goes on without a new login (the cookie carries it).
  if (sessionStorage.getItem(SESSION_KEY)) openPanel(false);
  else showLogin("");
})();
