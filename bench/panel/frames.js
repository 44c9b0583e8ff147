// Counts the station's panel frames as they arrive, for bench/panel/browsers.py: installed before
// the page's own script, it listens on each WebSocket the page opens and reads the head of each
// binary message (u32 sequence, u16 tile count, then per tile u16 x, y, w, h, u8 format, u32 length
// and the encoded bytes, little-endian) into window.__panelFrames.
(() => {
    const frames = { messages: 0, bytes: 0, tiles: 0, pixels: 0, formats: {} };
    window.__panelFrames = frames;
    const Native = window.WebSocket;
    window.WebSocket = class extends Native {
        constructor(...args) {
            super(...args);
            this.addEventListener("message", (event) => {
                if (!(event.data instanceof ArrayBuffer))
                    return;
                const d = new DataView(event.data);
                frames.messages++;
                frames.bytes += d.byteLength;
                let at = 6;
                for (let n = d.getUint16(4, true); n > 0 && at + 13 <= d.byteLength; n--) {
                    const format = d.getUint8(at + 8), length = d.getUint32(at + 9, true);
                    frames.tiles++;
                    frames.pixels += d.getUint16(at + 4, true) * d.getUint16(at + 6, true);
                    frames.formats[format] = (frames.formats[format] || 0) + length;
                    at += 13 + length;
                }
            });
        }
    };
})();
