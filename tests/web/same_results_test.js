// The WebAssembly module the pages use gives the native build's results:
// the calculator's searches and texts on the generated inputs the Windows
// build is compared on, number text read as the native reader reads it,
// and whole chain files run to tavrix-chain's bytes, messages and exit
// status.
//
//   node same_results_test.js <site folder> <print_search_results> <tavrix-chain> <count>
'use strict';

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [site, printSearchResults, tavrixChain, countText] = process.argv.slice(2).map((a, i) => (i < 3 ? path.resolve(a) : a));
for (const program of [printSearchResults, tavrixChain]) {
  if (!fs.existsSync(program)) {
    console.log(`No native build to compare with at ${program}: build it first.`);
    process.exit(77);
  }
}
const count = Number(countText);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tavrix-web-'));
process.on('exit', () => fs.rmSync(work, { recursive: true, force: true }));

const bits = new DataView(new ArrayBuffer(8));
function fromHex(hex) {
  // Inputs the generator makes NaN are written "nan", whichever NaN.
  if (hex === "nan") return NaN;
  bits.setBigUint64(0, BigInt(`0x${hex}`));
  return bits.getFloat64(0);
}
function toHex(x) {
  if (Number.isNaN(x)) return '             nan';
  bits.setFloat64(0, x);
  return bits.getBigUint64(0).toString(16).padStart(16, '0');
}

let failures = 0;
function check(name, fn) {
  try {
    fn();
    console.log(`ok   ${name}`);
  } catch (error) {
    failures += 1;
    console.log(`FAIL ${name}\n${error.message}`);
  }
}

function searchesMatch(tavrix) {
  const file = path.join(work, 'linux.txt');
  const run = spawnSync(printSearchResults, [String(count), file]);
  assert.equal(run.status, 0, String(run.stderr));
  const lines = fs.readFileSync(file, 'utf8').split('\n').filter((l) => l !== '');
  let differ = 0;
  let first = '';
  for (const line of lines) {
    // call|put, strike, spot, days, price, rate, volatility[, dividend], text
    const words = line.split(' ').filter((w) => w !== '');
    const put = words[0] === 'put';
    const [strike, spot, days, price, rate] = words.slice(1, 6).map(fromHex);
    const expected = words[6];
    const dividend = words.length === 9 ? fromHex(words[7]) : 0;
    const volatility = tavrix.searchVolatility(put, strike, spot, days, price, rate, dividend);
    const text = tavrix.writePercent(volatility);
    const got = toHex(volatility).trim();
    if (got !== expected.trim() || text !== words[words.length - 1]) {
      differ += 1;
      if (!first) first = `${line}\n  gave ${got} ${text}`;
    }
  }
  assert.ok(lines.length >= count, `only ${lines.length} lines`);
  assert.equal(differ, 0, `${differ} of ${lines.length} searches differ; the first:\n${first}`);
  return lines.length;
}

// Texts at the edges of reading: halfway cases, the most digits, the
// ends of the double range, subnormals. JavaScript's own Number() rounds
// correctly, so it is the oracle for the digits; the calculator's grammar
// (what is a number at all) is its own.
function numbersMatch(tavrix) {
  const texts = [
    '263.95', '250', '0.34', '17.54', '0.00001', '1e-5', '1E3', '.5', '5.', '-0', '+7',
    '9007199254740993', '9007199254740992.5', '2.2250738585072011e-308', '2.2250738585072014e-308',
    '4.9406564584124654e-324', '2.4703282292062327e-324', '2.4703282292062328e-324', '1e-320',
    '1.7976931348623157e308', '1.7976931348623158e308', '179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792',
    '0.1000000000000000055511151231257827021181583404541015625',
    '0.10000000000000000555111512312578270211815834045410156250000001',
    '3.14159265358979323846264338327950288419716939937510', '123456789012345678901234567890',
    '7.2057594037927933e16', '1.00000000000000011102230246251565404236316680908203125',
  ];
  // Random decimals of every length, around every power of ten.
  let seed = 12345;
  const next = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed; };
  for (let i = 0; i < 20000; ++i) {
    const digits = String(next()) + String(next()) + String(next());
    const n = 1 + (next() % 25);
    const point = next() % (n + 1);
    const mantissa = `${digits.slice(0, point) || '0'}.${digits.slice(point, n)}`;
    texts.push(`${mantissa}e${(next() % 640) - 330}`);
  }
  let differ = [];
  for (const text of texts) {
    const got = tavrix.readNumber(text);
    let expected = Number(text);
    // The calculator reads a number beyond the double range as infinity
    // and one below it as zero, as Number() does.
    if (toHex(got) !== toHex(expected)) differ.push(`${text}: ${got} (${toHex(got)}), Number() ${expected}`);
  }
  assert.deepEqual(differ.slice(0, 5), []);
  // Not numbers, and numbers cut short, as the calculator reads them.
  const grammar = [['', null], [' ', null], ['-', null], ['.', null], ['inf', null], ['nan', null], ['abc', null],
    ['12abc', 12], ['1,5', 1], ['3.5%', 3.5], ['0x1A', 0], ['  42', 42], ['1e', 1], ['1e+', 1], ['263.95abc', 263.95]];
  for (const [text, value] of grammar) assert.equal(tavrix.readNumber(text), value, JSON.stringify(text));
  // Written as %.15g with three exponent digits.
  const written = [[263.95, '263.95'], [250, '250'], [17, '17'], [0.34, '0.34'], [0.00001, '1e-005'], [1e15, '1e+015'],
    [1e14, '100000000000000'], [0.0001, '0.0001'], [-2.5, '-2.5'], [1 / 3, '0.333333333333333'], [1e-300, '1e-300'],
    [123456789012345680, '1.23456789012346e+017'], [5e-324, '4.94065645841247e-324']];
  for (const [value, text] of written) assert.equal(tavrix.writeNumber(value), text, String(value));
  return texts.length;
}

// ---- chains ---------------------------------------------------------------

function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function priceText(r, x) {
  const forms = [x.toFixed(2), x.toFixed(4), String(x), x.toExponential(3)];
  return forms[Math.floor(r() * forms.length)];
}

// Options around one spot with prices near their value, some out of
// range, some unreadable.
function generatedChain(seed, rows, shape) {
  const r = random(seed);
  const spot = 50 + r() * 400;
  const header = shape.header;
  const lines = [header.join(shape.delimiter || ',')];
  for (let i = 0; i < rows; ++i) {
    const put = r() < 0.5;
    const strike = Math.round(spot * (0.6 + r() * 0.8) * 2) / 2;
    const days = Math.floor(r() * 400);
    const intrinsic = Math.max(0, put ? strike - spot : spot - strike);
    const price = intrinsic + r() * spot * 0.1 * Math.sqrt(days / 365 + 0.01);
    const spread = price * r() * 0.1;
    const fields = shape.row({ r, put, strike, days, spot, price, bid: Math.max(0, price - spread), ask: price + spread, i });
    if (r() < 0.03) fields[Math.floor(r() * fields.length)] = ['', 'x', '-1', '1e999', '"quoted, field"'][Math.floor(r() * 5)];
    if (r() < 0.01) fields.push('extra');
    lines.push(fields.join(shape.delimiter || ','));
  }
  return lines.join(shape.lineEnd || '\n') + (shape.lineEnd || '\n');
}

function osi(expiry, put, strike) {
  const ymd = expiry.replace(/-/g, '').slice(2);
  return `BRNX${ymd}${put ? 'P' : 'C'}${String(Math.round(strike * 1000)).padStart(8, '0')}`;
}
function dayAfter(start, days) {
  const d = new Date(`${start}T00:00:00Z`);
  d.setUTCDate(d.getUTCDate() + days);
  return d.toISOString().slice(0, 10);
}

const kChains = [
  {
    name: 'prices.csv', args: [], rows: 3000,
    header: ['type', 'strike', 'spot', 'days', 'rate', 'price'],
    row: (o) => [o.put ? 'put' : 'call', o.strike, o.spot.toFixed(2), o.days, (o.r() * 5).toFixed(2), priceText(o.r, o.price)],
  },
  {
    name: 'quotes greeks.csv', args: ['--quote', 'bid,mid,ask', '--greeks', '--rate', '4.1', '--dividend', '0.6'], rows: 2000,
    header: ['Type', 'Strike', 'Spot', 'Days', 'Bid', 'Ask'],
    row: (o) => [o.put ? 'P' : 'C', o.strike, o.spot.toFixed(2), o.days, o.bid.toFixed(2), o.ask.toFixed(2)],
  },
  {
    name: 'broker.csv', rows: 2500,
    args: ['--column', 'type=Call/Put', '--column', 'expiry=Expiration', '--quote', 'bid,mid,ask', '--spot', '263.95',
      '--rate', '4.1', '--as-of', '2026-12-18'],
    header: ['Contract', 'Expiration', 'Call/Put', 'Strike', 'Bid', 'Ask', 'Last'],
    lineEnd: '\r\n',
    row: (o) => {
      const expiry = dayAfter('2026-12-18', o.days);
      return [osi(expiry, o.put, o.strike), expiry, o.put ? 'Put' : 'Call', o.strike.toFixed(2), o.bid.toFixed(2),
        o.ask.toFixed(2), ''];
    },
  },
  {
    name: 'symbols.csv', rows: 1500, args: ['--as-of', '2026-12-18', '--spot', '263.95', '--rate', '0.34', '-d', ';', '--date-order', 'dmy'],
    delimiter: ';',
    header: ['symbol', 'as_of', 'dividend', 'price'],
    row: (o) => [osi(dayAfter('2026-12-18', o.days), o.put, o.strike), '', (o.r() * 2).toFixed(1), priceText(o.r, o.price)],
  },
];

function runPage(tavrix, args, name, bytes) {
  let position = 0;
  const out = [];
  let errors = '';
  const io = {
    input: {
      size: bytes.length,
      read(pointer, size) {
        const n = Math.min(size, bytes.length - position);
        tavrix.HEAPU8.set(bytes.subarray(position, position + n), pointer);
        position += n;
        return n;
      },
    },
    output: { write(pointer, size) { out.push(Buffer.from(tavrix.HEAPU8.slice(pointer, pointer + size))); } },
    error(text) { errors += text; },
  };
  const status = tavrix.runChain(args, name, io);
  return { status, output: Buffer.concat(out), errors };
}

function chainsMatch(tavrix) {
  const cases = kChains.map((c, i) => ({ name: c.name, args: c.args, bytes: Buffer.from(generatedChain(1000 + i, c.rows, c)) }));
  // The inputs that are not chains at all, as people drop them.
  const utf16 = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('type,strike,spot,days,rate,price\n', 'utf16le')]);
  const longRow = `type,strike,spot,days,rate,price\ncall,250,263.95,17,0.34,17.54\ncall,250,263.95,17,0.34,${'1'.repeat(2 << 20)}\nput,250,263.95,17,0.34,17.54\n`;
  cases.push(
    { name: 'utf16.csv', args: [], bytes: utf16 },
    { name: 'empty.csv', args: [], bytes: Buffer.alloc(0) },
    { name: 'picture.png', args: [], bytes: fs.readFileSync(path.join(site, 'tavrix-48.png')) },
    { name: 'long row.csv', args: [], bytes: Buffer.from(longRow) },
    { name: 'bom.csv', args: ['--quote', 'price'], bytes: Buffer.from('\ufefftype,strike,spot,days,rate,price\r\nc,250,263.95,17,0.34,17.54\r\n') },
    { name: 'bad option.csv', args: ['--days', '5001'], bytes: Buffer.from('type,strike,spot,rate,price\nc,250,263.95,0.34,17.54\n') },
    { name: 'strict.csv', args: ['--strict'], bytes: Buffer.from('type,strike,spot,days,rate,price\nc,250,263.95,17,0.34,17.54\nc,250,263.95,17,0.34,x\nc,1,1,1,1,1\n') },
  );
  for (const c of cases) {
    fs.writeFileSync(path.join(work, c.name), c.bytes);
    const native = spawnSync(tavrixChain, [...c.args, c.name], { cwd: work, maxBuffer: 1 << 30 });
    const page = runPage(tavrix, c.args, c.name, c.bytes);
    assert.equal(page.status, native.status, `${c.name}: exit status`);
    assert.ok(page.output.equals(native.stdout), `${c.name}: the output differs from tavrix-chain's`);
    const nativeErrors = String(native.stderr).replace(/^tavrix-chain: /gm, '');
    assert.equal(page.errors, nativeErrors, `${c.name}: messages`);
  }
  return cases.length;
}

(async () => {
  const createTavrix = require(path.join(site, 'tavrix.js'));
  const tavrix = await createTavrix({ wasmBinary: fs.readFileSync(path.join(site, 'tavrix.wasm')) });
  check('the searches and their texts are the native build\'s, bit for bit', () => {
    console.log(`     ${searchesMatch(tavrix)} searches`);
  });
  check('number text reads and writes as in the native build', () => {
    console.log(`     ${numbersMatch(tavrix)} texts`);
  });
  check('chain files give tavrix-chain\'s bytes, messages and exit status', () => {
    console.log(`     ${chainsMatch(tavrix)} files`);
  });
  process.exitCode = failures === 0 ? 0 : 1;
})();
