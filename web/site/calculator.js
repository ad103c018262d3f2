// The calculator page: the window's controls built from its layout, and
// every rule (defaults, reading, messages, write-back, commands) left to
// the C++ form through the controls interface below.
'use strict';

(async () => {
  const windowElement = document.getElementById('calculator');
  const client = document.getElementById('calculator-client');
  const messageBox = document.getElementById('message-box');
  const messageText = document.getElementById('message-text');
  const aboutBox = document.getElementById('about-box');
  const menu = document.getElementById('system-menu');
  const menuButton = document.getElementById('system-menu-button');

  const tavrix = await createTavrix();
  const layout = tavrix.calculatorTemplate();
  document.title = layout.caption;
  document.getElementById('calculator-caption').textContent = layout.caption;
  const { byId, letters } = DialogLayout.build(client, layout, 'control');
  const control = (id) => byId.get(id);

  // A focus asked for while a message is up waits until it is dismissed,
  // as it does after a desktop message box.
  let focusAfterMessage = null;
  const messages = [];
  function showNextMessage() {
    if (messageBox.open || messages.length === 0) return;
    messageText.textContent = messages.shift();
    messageBox.showModal();
  }
  // Dismissed with its OK button, Enter or Esc; the focus moves at once,
  // before anything else can read it.
  function dismissMessage() {
    messageBox.close();
    if (messages.length > 0) {
      showNextMessage();
      return;
    }
    if (focusAfterMessage !== null) {
      const element = control(focusAfterMessage);
      focusAfterMessage = null;
      element.focus();
      if (element.select) element.select();
    } else if (lastFocus) {
      lastFocus.focus();
    }
  }
  messageBox.querySelector('form').addEventListener('submit', (event) => {
    event.preventDefault();
    dismissMessage();
  });
  messageBox.addEventListener('cancel', (event) => {
    event.preventDefault();
    dismissMessage();
  });
  let lastFocus = null;
  client.addEventListener('focusin', (event) => { lastFocus = event.target; });

  // The controls interface of the C++ form.
  const page = {
    controlText: (id) => control(id).value,
    setControlText: (id, text) => { control(id).value = text; },
    addListString: (id, text) => {
      // A sorted list: the entry goes in its alphabetical place.
      const list = control(id);
      const option = new Option(text, text);
      const after = [...list.options].find((o) => o.text.localeCompare(text, 'en') > 0);
      list.add(option, after || null);
    },
    selectedIndex: (id) => control(id).selectedIndex,
    setSelectedIndex: (id, index) => { control(id).selectedIndex = index; },
    showMessage: (text) => {
      messages.push(text);
      showNextMessage();
    },
    focusAndSelectAll: (id) => {
      if (messageBox.open) {
        focusAfterMessage = id;
        return;
      }
      const element = control(id);
      element.focus();
      if (element.select) element.select();
    },
    // The window's commands.
    onCalculate: () => form.calculate(page),
    onHomePage: () => window.open(tavrix.homePage(), '_blank', 'noopener,noreferrer'),
    onFeeds: () => window.open(tavrix.feedsPage(), '_blank', 'noopener,noreferrer'),
    onAboutBox: () => showAbout(),
  };

  const form = new tavrix.CalculatorForm();
  form.initControls(page);

  for (const [id, element] of byId) {
    if (element.tagName === 'BUTTON') {
      element.addEventListener('click', () => tavrix.pressButton(id, page));
    }
  }

  // The About box, built from its own layout.
  const aboutLayout = tavrix.aboutTemplate();
  document.getElementById('about-caption').textContent = aboutLayout.caption;
  DialogLayout.build(document.getElementById('about-client'), aboutLayout, 'about');
  function showAbout() {
    closeMenu();
    aboutBox.showModal();
  }
  aboutBox.addEventListener('close', () => { if (lastFocus) lastFocus.focus(); });

  // The window menu: the calculator's entries, each after a separator.
  for (const entry of tavrix.windowMenu()) {
    const separator = document.createElement('li');
    separator.setAttribute('role', 'separator');
    const item = document.createElement('li');
    item.setAttribute('role', 'menuitem');
    item.tabIndex = -1;
    item.dataset.command = String(entry.id);
    const letter = (() => {
      const m = DialogLayout.mnemonic(entry.text);
      const span = document.createElement('span');
      if (m.letter === null) {
        span.textContent = m.plain;
      } else {
        const u = document.createElement('u');
        u.textContent = m.plain[m.at];
        span.append(m.plain.slice(0, m.at), u, m.plain.slice(m.at + 1));
      }
      item.append(span);
      return m.letter;
    })();
    if (letter) item.dataset.letter = letter;
    item.addEventListener('click', () => {
      closeMenu();
      tavrix.runWindowMenuCommand(entry.id, page);
    });
    menu.append(separator, item);
  }
  function openMenu() {
    menu.hidden = false;
    menuButton.setAttribute('aria-expanded', 'true');
    const first = menu.querySelector('[role=menuitem]');
    if (first) first.focus();
  }
  function closeMenu() {
    if (menu.hidden) return;
    menu.hidden = true;
    menuButton.setAttribute('aria-expanded', 'false');
    if (lastFocus) lastFocus.focus();
  }
  menuButton.addEventListener('click', () => (menu.hidden ? openMenu() : closeMenu()));
  menu.addEventListener('keydown', (event) => {
    const items = [...menu.querySelectorAll('[role=menuitem]')];
    const at = items.indexOf(document.activeElement);
    if (event.key === 'Escape') {
      closeMenu();
    } else if (event.key === 'Enter' || event.key === ' ') {
      if (at >= 0) items[at].click();
    } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      const next = (at + (event.key === 'ArrowDown' ? 1 : items.length - 1)) % items.length;
      items[next].focus();
    } else {
      const item = items.find((i) => i.dataset.letter === event.key.toLowerCase());
      if (item) item.click();
    }
    event.preventDefault();
    event.stopPropagation();
  });
  document.addEventListener('mousedown', (event) => {
    if (!menu.hidden && !menu.contains(event.target) && event.target !== menuButton) closeMenu();
  });

  // The keyboard of a dialog box: Enter is OK unless a button has the
  // focus, Alt and a letter presses the button it marks, F1 asks for help
  // the program does not have.
  windowElement.addEventListener('keydown', (event) => {
    if (messageBox.open || aboutBox.open) return;
    if ((event.key === ' ' && event.altKey) || (event.key === 'F10' && event.shiftKey)) {
      event.preventDefault();
      openMenu();
      return;
    }
    if (event.key === 'F1') {
      event.preventDefault();
      page.showMessage(tavrix.noHelpMessage());
      return;
    }
    if (event.altKey && !event.ctrlKey && !event.metaKey && event.key.length === 1) {
      const button = letters.get(event.key.toLowerCase());
      if (button) {
        event.preventDefault();
        button.focus();
        button.click();
      }
      return;
    }
    if (event.key === 'Enter' && !event.altKey && !event.ctrlKey) {
      if (event.target.tagName === 'BUTTON') return;
      event.preventDefault();
      // OK reads the form; the message and the selection of a bad box are
      // the window's. A page cannot end itself, so a clean read ends
      // nothing: the calculator stays as it is.
      form.updateData(page, true);
    }
  });

  // As the window opens, the focus is on the first control in tab order.
  const first = [...client.querySelectorAll('[tabindex="0"]')][0];
  if (first) first.focus();
  windowElement.setAttribute('aria-busy', 'false');
  document.body.dataset.ready = 'true';
  performance.mark('tavrix-calculator-ready');

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
