// A pixel probe, run in a browser page by bench/panel/browsers.py. It finds the marker (a bar of one
// colour above the meter) on the page's largest canvas, then looks at the meter's pixels at each
// animation frame, as the browser shows them:
//   changes   frames in which the meter's pixels differed from the frame before;
//   frames    animation frames looked at;
//   seen      the wall-clock times (ms) of those frames.
// arguments: the marker's colour [r, g, b], how far a channel may stray (lossy encodings), and the
// meter's rectangle [dx, dy, w, h] from the marker's top left corner.
(function (marker, tolerance, meter) {
    const probe = { located: null, changes: 0, frames: 0, seen: [], error: null };
    window.__meterProbe = probe;
    const near = (d, i, c) => Math.abs(d[i] - c[0]) <= tolerance && Math.abs(d[i + 1] - c[1]) <= tolerance &&
        Math.abs(d[i + 2] - c[2]) <= tolerance;
    const largestCanvas = () => {
        let best = null;
        for (const c of document.querySelectorAll("canvas"))
            if (!best || c.width * c.height > best.width * best.height)
                best = c;
        return best;
    };
    // The meter: the bounding box of the marker's pixels, when there are enough of them.
    const locate = (canvas, context) => {
        if (!canvas.width || !canvas.height)
            return null;
        const d = context.getImageData(0, 0, canvas.width, canvas.height).data;
        let left = canvas.width, top = canvas.height, right = -1, bottom = -1, count = 0;
        for (let y = 0; y < canvas.height; y++)
            for (let x = 0; x < canvas.width; x++)
                if (near(d, (y * canvas.width + x) * 4, marker)) {
                    count++;
                    left = Math.min(left, x); right = Math.max(right, x);
                    top = Math.min(top, y); bottom = Math.max(bottom, y);
                }
        if (count < 200)
            return null;
        return { x: left + meter[0], y: top + meter[1], w: meter[2], h: meter[3] };
    };
    let last = null, lastSearch = 0;
    const look = () => {
        try {
            const canvas = largestCanvas();
            const context = canvas && canvas.getContext("2d", { willReadFrequently: true });
            if (context && !probe.located && performance.now() - lastSearch > 250) {
                lastSearch = performance.now();
                probe.located = locate(canvas, context);
            }
            if (context && probe.located) {
                const m = probe.located;
                const d = context.getImageData(m.x, m.y, m.w, m.h).data;
                let hash = 2166136261;
                for (let i = 0; i < d.length; i += 4)
                    hash = Math.imul(hash ^ (d[i] | d[i + 1] << 8 | d[i + 2] << 16), 16777619);
                probe.frames++;
                if (last !== null && hash !== last) {
                    probe.changes++;
                    probe.seen.push(performance.timeOrigin + performance.now());
                }
                last = hash;
            }
        } catch (e) {
            probe.error = String(e);
        }
        requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
})(arguments[0], arguments[1], arguments[2]);
