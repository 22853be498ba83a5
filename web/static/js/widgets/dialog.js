// Modal dialogs on the native <dialog> element (focus stays inside, Esc cancels, focus returns to
// where it was): confirm, a text prompt with validation, and a choice from a list.
import { h } from './dom.js';

function open(build) {
  return new Promise((resolve) => {
    const back = document.activeElement;
    const dlg = h('dialog.dialog');
    let done = false;
    const finish = (value) => {
      if (done) return;
      done = true;
      dlg.close();
      dlg.remove();
      if (back && back.isConnected) back.focus({ preventScroll: true });
      resolve(value);
    };
    dlg.addEventListener('cancel', (ev) => { ev.preventDefault(); finish(null); });
    build(dlg, finish);
    document.body.appendChild(dlg);
    dlg.showModal();
    const first = dlg.querySelector('[autofocus]') || dlg.querySelector('input, select, textarea, button');
    first?.focus();
    // A text to edit starts selected, so typing replaces it.
    if (first && first.matches('input[type="text"]')) first.select();
  });
}

// Resolves true when confirmed.
export function confirmDialog({ title, body, confirmLabel = 'OK', danger = false }) {
  return open((dlg, finish) => {
    const form = h('form.dialog-form', { method: 'dialog' },
      h('h2.dialog-title', title),
      typeof body === 'string' ? h('p', body) : body,
      // A destructive choice starts on Cancel: Enter alone never deletes.
      h('div.dialog-actions',
        h('button.btn', { type: 'button', autofocus: danger, onclick: () => finish(false) }, 'Cancel'),
        h(`button.btn.${danger ? 'btn-danger' : 'btn-primary'}`, { type: 'submit', autofocus: !danger }, confirmLabel)));
    form.addEventListener('submit', (ev) => { ev.preventDefault(); finish(true); });
    dlg.appendChild(form);
  }).then((v) => v === true);
}

// Resolves with the entered text, or null when cancelled. validate(text) returns an error text or ''.
export function promptDialog({ title, label, value = '', hint = '', confirmLabel = 'OK', validate = () => '' }) {
  return open((dlg, finish) => {
    const input = h('input.input', { type: 'text', value, autofocus: true, spellcheck: 'false', 'aria-describedby': 'dlg-msg' });
    const msg = h('p.field-msg', { id: 'dlg-msg', 'aria-live': 'polite' }, hint);
    const form = h('form.dialog-form', { method: 'dialog' },
      h('h2.dialog-title', title),
      h('label.field', h('span.field-label', label), input),
      msg,
      h('div.dialog-actions',
        h('button.btn', { type: 'button', onclick: () => finish(null) }, 'Cancel'),
        h('button.btn.btn-primary', { type: 'submit' }, confirmLabel)));
    input.addEventListener('input', () => {
      const e = validate(input.value);
      msg.textContent = e || hint;
      msg.classList.toggle('bad', !!e);
      input.setAttribute('aria-invalid', e ? 'true' : 'false');
    });
    form.addEventListener('submit', (ev) => {
      ev.preventDefault();
      const e = validate(input.value);
      if (e) {
        msg.textContent = e;
        msg.classList.add('bad');
        input.setAttribute('aria-invalid', 'true');
        input.focus();
        return;
      }
      finish(input.value);
    });
    dlg.appendChild(form);
  });
}

// options: [[value, label]]; resolves with the chosen value or null.
export function chooseDialog({ title, label, options, confirmLabel = 'OK', body = null }) {
  return open((dlg, finish) => {
    const select = h('select.input', { autofocus: true }, options.map(([v, l]) => h('option', { value: v }, l)));
    const form = h('form.dialog-form', { method: 'dialog' },
      h('h2.dialog-title', title),
      body,
      h('label.field', h('span.field-label', label), select),
      h('div.dialog-actions',
        h('button.btn', { type: 'button', onclick: () => finish(null) }, 'Cancel'),
        h('button.btn.btn-primary', { type: 'submit' }, confirmLabel)));
    form.addEventListener('submit', (ev) => { ev.preventDefault(); finish(select.value); });
    // Enter on a list confirms the choice, as it does in a text field.
    select.addEventListener('keydown', (ev) => {
      if (ev.key === 'Enter' && !ev.altKey) { ev.preventDefault(); form.requestSubmit(); }
    });
    dlg.appendChild(form);
  });
}

// A dialog with free content; build(body, finish) fills it. Resolves with what finish was given.
export function customDialog({ title, build, wide = false }) {
  return open((dlg, finish) => {
    if (wide) dlg.classList.add('dialog-wide');
    const body = h('div.dialog-form', h('h2.dialog-title', title));
    dlg.appendChild(body);
    build(body, finish);
  });
}
