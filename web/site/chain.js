// The chain page: picks the file and the options, hands them to the
// worker, and shows what comes back. The reading, the solving and the
// writing are the C++ run's; the page only turns options into the
// command line tavrix-chain would be given.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const fileInput = $('file-input');
  const dropZone = $('drop-zone');
  const progress = $('progress');
  const status = $('status');
  const problem = $('problem');
  const rowMessages = $('row-messages');
  const download = $('download');
  const runButton = $('run');
  const cancelButton = $('cancel');
  let worker = null;
  let file = null;
  let downloadUrl = null;

  function startWorker() {
    worker = new Worker('chain_worker.js');
    worker.onmessage = onMessage;
    worker.onerror = (event) => {
      event.preventDefault();
      finish();
      problem.textContent = `The solver stopped: ${event.message || 'out of memory?'}`;
      startWorker();
    };
  }

  // "--column strike=Strike --rate 0.34", split as a shell would split it,
  // quotes included, so that a header with spaces can be named.
  function splitWords(text) {
    const words = [];
    let word = null;
    let quote = null;
    for (const c of text) {
      if (quote) {
        if (c === quote) quote = null;
        else word += c;
      } else if (c === '"' || c === "'") {
        quote = c;
        word = word === null ? '' : word;
      } else if (/\s/.test(c)) {
        if (word !== null) words.push(word);
        word = null;
      } else {
        word = (word === null ? '' : word) + c;
      }
    }
    if (word !== null) words.push(word);
    return words;
  }

  function commandLine() {
    const args = [];
    if ($('quotes').value) args.push('--quote', $('quotes').value);
    if ($('as-of').value) args.push('--as-of', $('as-of').value);
    if ($('date-order').value) args.push('--date-order', $('date-order').value);
    if ($('greeks').checked) args.push('--greeks');
    return args.concat(splitWords($('more-options').value));
  }

  function clearResult() {
    problem.textContent = '';
    rowMessages.textContent = '';
    download.hidden = true;
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = null;
    $('table-area').hidden = true;
    $('smile-area').hidden = true;
    $('preview').textContent = '';
    $('smile').textContent = '';
  }

  function run() {
    if (!file) {
      status.textContent = 'Open a file to begin.';
      return;
    }
    clearResult();
    progress.value = 0;
    progress.max = Math.max(file.size, 1);
    status.textContent = `Solving ${file.name} …`;
    started = performance.now();
    runButton.disabled = true;
    cancelButton.disabled = false;
    document.body.dataset.state = 'running';
    worker.postMessage({ type: 'run', file, args: commandLine() });
  }
  let started = 0;

  function finish() {
    runButton.disabled = false;
    cancelButton.disabled = true;
  }

  function onMessage(event) {
    const m = event.data;
    if (m.type === 'help') {
      $('help').textContent = m.text;
    } else if (m.type === 'progress') {
      progress.value = m.done;
      status.textContent = `Solving ${file.name}: ${Math.floor((100 * m.done) / Math.max(m.total, 1))} % read`;
    } else if (m.type === 'failed') {
      finish();
      progress.value = 0;
      document.body.dataset.state = 'failed';
      status.textContent = '';
      problem.textContent = m.message;
    } else if (m.type === 'done') {
      finish();
      showResult(m);
    }
  }

  function showResult(m) {
    const seconds = (performance.now() - started) / 1000;
    progress.value = progress.max;
    document.body.dataset.seconds = String(seconds);
    if (m.status !== 0) {
      progress.value = 0;
      document.body.dataset.state = 'failed';
      status.textContent = '';
      // The run could not be done: its one message says why.
      problem.textContent = m.messages.join('\n') || `${file.name} could not be solved.`;
      return;
    }
    const rows = m.table.rows;
    const dataRows = Math.max(rows.length - 1, 0);
    const isRowLine = (line) => /^\S.*:\d+: /.test(line);
    const summary = m.messages.length > 0 && !isRowLine(m.messages[m.messages.length - 1])
      ? ` ${m.messages[m.messages.length - 1]}.` : '';
    status.textContent = `${file.name}: solved in ${seconds.toFixed(2)} s, ${formatBytes(m.bytesOut)} of output.${summary}`;
    const rowLines = m.messages.filter(isRowLine);
    if (rowLines.length > 0) {
      const more = m.messageLines - m.messages.length;
      rowMessages.textContent = rowLines.join('\n') + (more > 0 ? `\n… and ${more} more` : '');
    }
    downloadUrl = URL.createObjectURL(m.blob);
    download.href = downloadUrl;
    download.download = file.name.replace(/\.[^.]*$/, '') + '-iv.csv';
    download.textContent = `Download the whole output (${download.download}, ${formatBytes(m.bytesOut)})`;
    download.hidden = false;
    if (rows.length > 0) {
      showTable(rows);
      $('table-title').textContent = m.complete && rows.length - 1 === dataRows
        ? `Rows (${dataRows})` : `First ${dataRows} rows`;
    }
    if (m.table.points && m.table.points.length > 0) {
      $('smile-area').hidden = false;
      Smile.draw($('smile'), m.table.quotes, m.table.points);
    }
    document.body.dataset.state = 'done';
  }

  function formatBytes(n) {
    if (n < 1024) return `${n} bytes`;
    if (n < 1 << 20) return `${(n / 1024).toFixed(1)} KiB`;
    return `${(n / (1 << 20)).toFixed(1)} MiB`;
  }

  function showTable(rows) {
    const table = $('preview');
    const head = table.createTHead().insertRow();
    const statusColumns = new Set();
    rows[0].forEach((name, i) => {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = name;
      head.append(th);
      if (/^status(_|$)/.test(name)) statusColumns.add(i);
    });
    const body = table.createTBody();
    for (const row of rows.slice(1, 201)) {
      const tr = body.insertRow();
      row.forEach((cell, i) => {
        const td = tr.insertCell();
        td.textContent = cell;
        if (statusColumns.has(i)) {
          td.className = cell === 'ok' ? 'status-ok' : cell.startsWith('error') ? 'status-bad' : 'status-other';
        }
      });
    }
    $('table-area').hidden = false;
  }

  function open(chosen) {
    if (!chosen) return;
    file = chosen;
    run();
  }

  fileInput.addEventListener('change', () => open(fileInput.files[0]));
  // So that choosing the same file again, changed or not, runs it again.
  fileInput.addEventListener('click', () => { fileInput.value = ''; });
  runButton.addEventListener('click', run);
  cancelButton.addEventListener('click', () => {
    worker.terminate();
    startWorker();
    finish();
    status.textContent = 'Stopped.';
    document.body.dataset.state = 'stopped';
  });
  for (const id of ['quotes', 'as-of', 'date-order', 'greeks']) {
    $(id).addEventListener('change', () => { if (file) run(); });
  }
  $('more-options').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') run();
  });
  dropZone.addEventListener('dragover', (event) => {
    event.preventDefault();
    dropZone.classList.add('over');
  });
  dropZone.addEventListener('dragleave', () => dropZone.classList.remove('over'));
  dropZone.addEventListener('drop', (event) => {
    event.preventDefault();
    dropZone.classList.remove('over');
    open(event.dataTransfer.files[0]);
  });
  // A file dropped anywhere else would make the browser leave the page.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());

  startWorker();
  worker.postMessage({ type: 'help' });
  document.body.dataset.ready = 'true';
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
})();
