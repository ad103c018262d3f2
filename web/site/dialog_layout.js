// Builds a dialog's controls from its layout (the same table the desktop
// windows are built from): positions in dialog units, turned into pixels
// through the font's average character width and height, so the window
// keeps its proportions at any font size. Template order is tab order.
'use strict';

const DialogLayout = (() => {
  // The dialog font's base units, as the desktop measures them.
  function baseUnits(element) {
    const style = getComputedStyle(element);
    const canvas = document.createElement('canvas');
    const context = canvas.getContext('2d');
    context.font = `${style.fontSize} ${style.fontFamily}`;
    const letters = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz';
    const metrics = context.measureText(letters);
    const x = Math.round((metrics.width + 26) / 52);
    const height = metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent;
    const y = Math.round(height || parseFloat(style.fontSize) * 1.2);
    return { x, y };
  }

  // "&Calculate" → the text with its access letter marked, and the letter.
  function mnemonic(text) {
    const at = text.search(/&[^&]/);
    const plain = text.replace(/&&/g, '&');
    if (at < 0) return { plain, letter: null, at: -1 };
    const before = text.slice(0, at).replace(/&&/g, '&');
    const letter = text[at + 1];
    return { plain: before + text.slice(at + 1).replace(/&&/g, '&'), letter: letter.toLowerCase(), at: before.length };
  }

  function setMnemonicText(element, text, noPrefix) {
    if (noPrefix) {
      element.textContent = text;
      return null;
    }
    const m = mnemonic(text);
    element.textContent = '';
    if (m.letter === null) {
      element.textContent = m.plain;
      return null;
    }
    element.append(m.plain.slice(0, m.at));
    const u = document.createElement('u');
    u.textContent = m.plain[m.at];
    element.append(u, m.plain.slice(m.at + 1));
    return m.letter;
  }

  // Builds the controls into client; returns them by id and the buttons'
  // access letters.
  function build(client, layout, prefix) {
    const units = baseUnits(client);
    const px = (dlu, base, per) => `${Math.round((dlu * base) / per)}px`;
    const place = (element, c, height) => {
      element.style.left = px(c.x, units.x, 4);
      element.style.top = px(c.y, units.y, 8);
      element.style.width = px(c.cx, units.x, 4);
      element.style.height = px(height === undefined ? c.cy : height, units.y, 8);
    };
    client.style.width = px(layout.cx, units.x, 4);
    client.style.height = px(layout.cy, units.y, 8);
    const byId = new Map();
    const letters = new Map();
    let pendingLabel = null;
    for (const c of layout.controls) {
      let element;
      switch (c.kind) {
        case 'groupbox': {
          element = document.createElement('div');
          element.className = 'group-box';
          const title = document.createElement('span');
          title.className = 'group-title';
          title.textContent = c.text;
          element.append(title);
          element.setAttribute('role', 'group');
          element.setAttribute('aria-label', c.text.trim());
          break;
        }
        case 'static':
          element = document.createElement('label');
          element.className = 'static';
          setMnemonicText(element, c.text, c.noPrefix);
          break;
        case 'combobox':
          element = document.createElement('select');
          element.className = 'combo';
          break;
        case 'edit':
          element = document.createElement('input');
          element.type = 'text';
          element.className = 'edit';
          element.autocomplete = 'off';
          element.spellcheck = false;
          element.setAttribute('autocapitalize', 'off');
          break;
        case 'button': {
          element = document.createElement('button');
          element.type = c.defaultButton ? 'submit' : 'button';
          element.className = 'push-button';
          const letter = setMnemonicText(element, c.text, c.noPrefix);
          if (letter) {
            letters.set(letter, element);
            element.setAttribute('aria-keyshortcuts', `Alt+${letter.toUpperCase()}`);
          }
          if (c.defaultButton) element.value = String(c.id);
          break;
        }
        default:
          continue;
      }
      // A combo box's height in the table is that of its open list.
      place(element, c, c.kind === 'combobox' ? 14 : undefined);
      if (c.kind === 'combobox' || c.kind === 'edit' || c.kind === 'button') {
        element.tabIndex = c.tabStop ? 0 : -1;
        if (c.id >= 0) {
          element.id = `${prefix}-${c.id}`;
          element.dataset.controlId = String(c.id);
          byId.set(c.id, element);
        }
        // A label names the box that follows it, as on the desktop.
        if (pendingLabel && c.kind !== 'button') {
          pendingLabel.htmlFor = element.id;
        }
        pendingLabel = null;
      } else if (c.kind === 'static') {
        pendingLabel = element;
        if (!element.id && c.id < 0) element.id = `${prefix}-label-${byId.size}-${client.children.length}`;
      }
      client.append(element);
    }
    return { byId, letters };
  }

  return { build, mnemonic };
})();
