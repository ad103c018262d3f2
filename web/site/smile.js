// The smile: implied volatility against strike, one curve per expiry (the
// nearest few) through the options out of the money (puts below the spot,
// calls above), with the band between the bid's and the ask's volatility
// where both were solved. Drawn as SVG by the page itself.
'use strict';

const Smile = (() => {
  const kNs = 'http://www.w3.org/2000/svg';
  const kColours = ['#1c71d8', '#c01c28', '#26a269', '#e66100', '#813d9c', '#865e3c', '#1a5fb4', '#63452c'];
  const kMaxExpiries = 8;

  function element(name, attributes, parent) {
    const e = document.createElementNS(kNs, name);
    for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
    if (parent) parent.append(e);
    return e;
  }

  // Round steps for an axis: 1, 2 or 5 times a power of ten.
  function ticks(low, high, count) {
    const span = high - low || 1;
    const raw = span / count;
    const power = 10 ** Math.floor(Math.log10(raw));
    const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= raw);
    const out = [];
    for (let t = Math.ceil(low / step) * step; t <= high + step * 1e-9; t += step) out.push(+t.toPrecision(12));
    return out;
  }

  // points: strike, days, put (0/1), spot, then one volatility per quote
  // (NaN where it is not ok), a row after another.
  function draw(container, quotes, points) {
    container.textContent = '';
    const width = 760;
    const height = 360;
    const margin = { left: 56, right: 150, top: 12, bottom: 40 };
    const stride = 4 + quotes.length;
    const bid = quotes.indexOf('bid');
    const ask = quotes.indexOf('ask');
    const main = ['mid', 'price'].map((q) => quotes.indexOf(q)).find((i) => i >= 0) ?? (bid >= 0 ? bid : 0);

    // series by expiry and type
    const byExpiry = new Map();
    for (let i = 0; i + stride <= points.length; i += stride) {
      const strike = points[i];
      const days = points[i + 1];
      const put = points[i + 2] === 1;
      const spot = points[i + 3];
      const iv = (k) => (k >= 0 ? points[i + 4 + k] : NaN);
      const point = { strike, main: iv(main), bid: iv(bid), ask: iv(ask) };
      if (!Number.isFinite(strike) || !Number.isFinite(days)) continue;
      if (put ? strike >= spot : strike < spot) continue;
      if (!byExpiry.has(days)) byExpiry.set(days, []);
      byExpiry.get(days).push(point);
    }
    const expiries = [...byExpiry.keys()].sort((a, b) => a - b).slice(0, kMaxExpiries);
    const shown = [];
    for (const days of expiries) {
      for (const p of byExpiry.get(days)) {
        for (const v of [p.main, p.bid, p.ask]) if (Number.isFinite(v)) shown.push({ x: p.strike, y: v });
      }
    }
    const svg = element('svg', {
      viewBox: `0 0 ${width} ${height}`, width, height, class: 'smile', role: 'img',
      'aria-label': `Implied volatility against strike for ${expiries.length} expiries`,
    }, container);
    if (shown.length === 0) {
      element('text', { x: width / 2, y: height / 2, 'text-anchor': 'middle' }, svg).textContent =
        'No volatility to draw: no quote was solved.';
      return;
    }
    const xs = shown.map((p) => p.x);
    const ys = shown.map((p) => p.y);
    let [x0, x1] = [Math.min(...xs), Math.max(...xs)];
    let [y0, y1] = [Math.min(...ys), Math.max(...ys)];
    if (x0 === x1) { x0 -= 1; x1 += 1; }
    if (y0 === y1) { y0 -= 1; y1 += 1; }
    const padY = (y1 - y0) * 0.05;
    y0 = Math.max(0, y0 - padY);
    y1 += padY;
    const plotW = width - margin.left - margin.right;
    const plotH = height - margin.top - margin.bottom;
    const X = (x) => margin.left + ((x - x0) / (x1 - x0)) * plotW;
    const Y = (y) => margin.top + plotH - ((y - y0) / (y1 - y0)) * plotH;

    const axes = element('g', { class: 'axes', 'font-size': 11, fill: '#333' }, svg);
    for (const t of ticks(x0, x1, 8)) {
      element('line', { x1: X(t), x2: X(t), y1: margin.top, y2: margin.top + plotH, stroke: '#eee' }, axes);
      element('text', { x: X(t), y: margin.top + plotH + 14, 'text-anchor': 'middle' }, axes).textContent = String(t);
    }
    for (const t of ticks(y0, y1, 6)) {
      element('line', { x1: margin.left, x2: margin.left + plotW, y1: Y(t), y2: Y(t), stroke: '#eee' }, axes);
      element('text', { x: margin.left - 6, y: Y(t) + 4, 'text-anchor': 'end' }, axes).textContent = `${t} %`;
    }
    element('rect', { x: margin.left, y: margin.top, width: plotW, height: plotH, fill: 'none', stroke: '#999' }, axes);
    element('text', { x: margin.left + plotW / 2, y: height - 6, 'text-anchor': 'middle' }, axes).textContent = 'strike';

    const path = (pts) => pts.map((p, i) => `${i ? 'L' : 'M'}${X(p.x).toFixed(1)},${Y(p.y).toFixed(1)}`).join('');
    expiries.forEach((days, n) => {
      const colour = kColours[n % kColours.length];
      const group = element('g', { class: 'expiry', 'data-days': days }, svg);
      {
        const series = byExpiry.get(days).slice().sort((a, b) => a.strike - b.strike);
        const band = series.filter((p) => Number.isFinite(p.bid) && Number.isFinite(p.ask));
        if (band.length > 1) {
          const outline = band.map((p) => ({ x: p.strike, y: p.ask }))
            .concat(band.slice().reverse().map((p) => ({ x: p.strike, y: p.bid })));
          element('path', { d: `${path(outline)}Z`, fill: colour, 'fill-opacity': 0.15, stroke: 'none', class: 'band' }, group);
        }
        const line = series.filter((p) => Number.isFinite(p.main)).map((p) => ({ x: p.strike, y: p.main }));
        if (line.length > 1) {
          element('path', {
            d: path(line), fill: 'none', stroke: colour, 'stroke-width': 1.5,
            class: 'curve',
          }, group);
        }
        for (const p of line) element('circle', { cx: X(p.x), cy: Y(p.y), r: 2, fill: colour }, group);
      }
      const ly = margin.top + 14 + n * 16;
      element('line', { x1: width - margin.right + 12, x2: width - margin.right + 32, y1: ly - 4, y2: ly - 4, stroke: colour, 'stroke-width': 2 }, svg);
      element('text', { x: width - margin.right + 38, y: ly, 'font-size': 11 }, svg).textContent = `${+days.toFixed(4)} days`;
    });
    const note = element('text', { x: width - margin.right + 12, y: margin.top + 18 + expiries.length * 16, 'font-size': 10, fill: '#555' }, svg);
    note.textContent = quotes.length > 1 ? 'band: bid to ask' : '';
  }

  return { draw };
})();
