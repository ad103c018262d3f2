// Runs one chain file through the C++ run of tavrix-chain, on this worker's
// thread so that the page never waits: the file is read in the blocks the
// run asks for, the output goes out in pieces into a Blob (which the
// browser may keep on disk), and only the first rows are kept for the
// table and the picture.
'use strict';

importScripts('tavrix.js');
const ready = createTavrix();
const kPreviewBytes = 1 << 20;
const kPreviewRows = 2000;
const kShownMessages = 200;
const kBlobPiece = 8 << 20;
const kReadAhead = 4 << 20;

onmessage = async (event) => {
  const { file, args } = event.data;
  const tavrix = await ready;
  if (event.data.type === 'help') {
    postMessage({ type: 'help', text: tavrix.chainHelp() });
    return;
  }
  const reader = new FileReaderSync();
  let position = 0;
  let ahead = null;
  let aheadAt = 0;
  let shownAt = 0;
  const progress = () => {
    const now = performance.now();
    if (now - shownAt < 100) return;
    shownAt = now;
    postMessage({ type: 'progress', done: position, total: file.size });
  };
  const pieces = [];
  const piece = new Uint8Array(kBlobPiece);
  let pendingBytes = 0;
  let outputBytes = 0;
  const preview = new Uint8Array(kPreviewBytes);
  let previewBytes = 0;
  const messages = [];
  let messageLines = 0;
  const io = {
    input: {
      size: file.size,
      // The run asks for its blocks' bytes; the file is read a few MiB at
      // a time, which costs the browser far less than a read a block.
      read(pointer, size) {
        if (ahead === null || aheadAt >= ahead.length) {
          const n = Math.min(kReadAhead, file.size - position);
          if (n <= 0) return 0;
          ahead = new Uint8Array(reader.readAsArrayBuffer(file.slice(position, position + n)));
          aheadAt = 0;
          if (ahead.length === 0) return 0;
        }
        const n = Math.min(size, ahead.length - aheadAt);
        tavrix.HEAPU8.set(ahead.subarray(aheadAt, aheadAt + n), pointer);
        aheadAt += n;
        position += n;
        progress();
        return n;
      },
    },
    output: {
      // Gathered into pieces of a few MiB, each handed to a Blob, which the
      // browser may keep on disk.
      write(pointer, size) {
        const bytes = tavrix.HEAPU8.subarray(pointer, pointer + size);
        if (previewBytes < kPreviewBytes) {
          const n = Math.min(size, kPreviewBytes - previewBytes);
          preview.set(bytes.subarray(0, n), previewBytes);
          previewBytes += n;
        }
        outputBytes += size;
        if (pendingBytes + size > piece.length) {
          pieces.push(new Blob([piece.slice(0, pendingBytes)]));
          pendingBytes = 0;
        }
        if (size > piece.length) {
          pieces.push(new Blob([bytes.slice()]));
          return;
        }
        piece.set(bytes, pendingBytes);
        pendingBytes += size;
      },
    },
    error(text) {
      for (const line of text.split('\n')) {
        if (line === '') continue;
        messageLines += 1;
        if (messages.length < kShownMessages) messages.push(line);
      }
    },
  };
  let status;
  try {
    status = tavrix.runChain(args, file.name, io);
  } catch (error) {
    postMessage({ type: 'failed', message: `${file.name} could not be read: ${error && error.message ? error.message : error}` });
    return;
  }
  pieces.push(new Blob([piece.slice(0, pendingBytes)]));
  const blob = new Blob(pieces, { type: 'text/csv' });
  const previewText = new TextDecoder().decode(preview.subarray(0, previewBytes));
  const table = status === 0 ? tavrix.previewRows(previewText, args, kPreviewRows) : { rows: [] };
  postMessage({
    type: 'done', status, blob, table, messages, messageLines,
    bytesIn: position, bytesOut: outputBytes, complete: previewBytes === outputBytes,
  });
};
