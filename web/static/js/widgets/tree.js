// A virtualised tree (WAI-ARIA treeview with aria-activedescendant): only the rows in view plus a
// margin exist in the DOM, rows are positioned absolutely inside a spacer of the full height, and
// a row's content is rebuilt only when its signature changed. Scrolling therefore adds the few
// rows that come into view and removes those that leave; the others are not touched.
//
// Rows are plain objects; options: keyOf(row), level(row) (1 or 2), expandable(row),
// signature(row) (text that changes when the row must be redrawn), renderRow(el, row),
// onSelect(row), onToggle(row, open), onActivate(row), onRename(row), onDelete(row), and
// onViewport(rows) (the rows in view after each draw).
import { h } from './dom.js';

const OVERSCAN = 8;

export class Tree {
  constructor(opts) {
    this.o = opts;
    this.rowHeight = opts.rowHeight || 34;
    this.rows = [];
    this.index = new Map(); // key -> row index
    this.focusKey = null;
    this.selectedKey = null;
    this.live = new Map(); // key -> element
    this.created = 0; // row elements made so far (for the scrolling figure)
    this.spacer = h('div.tree-spacer', { role: 'presentation' });
    this.el = h('div.tree', { role: 'tree', tabindex: '0', 'aria-label': opts.label || 'Tree' }, this.spacer);
    // Scroll position and height are kept from their events, so drawing never forces a layout.
    this.scrollY = 0;
    this.viewH = 0;
    this.el.addEventListener('scroll', () => {
      this.scrollY = this.el.scrollTop;
      this._schedule();
    });
    this.el.addEventListener('keydown', (ev) => this._onKey(ev));
    this.el.addEventListener('click', (ev) => this._onClick(ev));
    this.el.addEventListener('dblclick', (ev) => this._onDblClick(ev));
    this.el.addEventListener('focus', () => {
      if (!this.focusKey && this.rows.length) this._focus(this.selectedKey ?? this.o.keyOf(this.rows[0]));
    });
    new ResizeObserver((entries) => {
      this.viewH = entries[entries.length - 1].contentRect.height;
      this._schedule();
    }).observe(this.el);
    this._pending = false;
  }

  setRows(rows, { selectedKey = this.selectedKey } = {}) {
    this.rows = rows;
    this.index = new Map(rows.map((r, i) => [this.o.keyOf(r), i]));
    this.selectedKey = selectedKey;
    if (this.focusKey && !this.index.has(this.focusKey)) this.focusKey = this.index.has(selectedKey) ? selectedKey : null;
    if (!this.focusKey && this.index.has(selectedKey)) this.focusKey = selectedKey;
    this.spacer.style.height = `${rows.length * this.rowHeight}px`;
    this.render();
  }

  // Draws the rows in view; rows whose signature is unchanged keep their element as it is.
  render() {
    this._pending = false;
    const n = this.rows.length;
    const height = this.viewH || 600;
    const top = Math.max(0, Math.min(this.scrollY, n * this.rowHeight - height));
    const first = Math.max(0, Math.floor(top / this.rowHeight) - OVERSCAN);
    const last = Math.min(n, Math.ceil((top + height) / this.rowHeight) + OVERSCAN);
    const keep = new Set();
    for (let i = first; i < last; i++) {
      const row = this.rows[i];
      const key = this.o.keyOf(row);
      keep.add(key);
      let el = this.live.get(key);
      const sig = `${this.o.signature(row)}|${key === this.selectedKey}|${key === this.focusKey}|${this._setInfo(i)}`;
      if (!el) {
        el = h('div.tree-row', { role: 'treeitem', id: this._id(key) });
        el.dataset.key = key;
        this.live.set(key, el);
        this.spacer.appendChild(el);
        this.created++;
      }
      if (el._top !== i) {
        el.style.transform = `translateY(${i * this.rowHeight}px)`;
        el._top = i;
      }
      if (el._sig !== sig) {
        el._sig = sig;
        this._decorate(el, row, i, key);
        this.o.renderRow(el, row);
      }
    }
    for (const [key, el] of this.live) {
      if (!keep.has(key)) {
        el.remove();
        this.live.delete(key);
      }
    }
    if (this.o.onViewport) {
      const a = Math.max(0, Math.floor(top / this.rowHeight));
      const b = Math.min(n, Math.ceil((top + height) / this.rowHeight));
      this.o.onViewport(this.rows.slice(a, b));
    }
    const active = this.focusKey && this.live.has(this.focusKey) ? this._id(this.focusKey) : null;
    if (active) this.el.setAttribute('aria-activedescendant', active);
    else this.el.removeAttribute('aria-activedescendant');
  }

  rowCount() { return this.live.size; }

  focus() { this.el.focus({ preventScroll: true }); }

  reveal(key) {
    const i = this.index.get(key);
    if (i === undefined) return;
    const y = i * this.rowHeight;
    const h = this.viewH || this.el.clientHeight;
    if (y < this.scrollY) this.scrollY = this.el.scrollTop = y;
    else if (y + this.rowHeight > this.scrollY + h) this.scrollY = this.el.scrollTop = y + this.rowHeight - h;
  }

  _id(key) {
    return `tree-row-${this.o.idOf ? this.o.idOf(key) : encodeURIComponent(key).replace(/[^A-Za-z0-9_-]/g, '_')}`;
  }

  // Position inside its level, for aria-setsize / aria-posinset (the DOM holds only part of the tree).
  _setInfo(i) {
    const row = this.rows[i];
    const lvl = this.o.level(row);
    if (lvl === 1) return this._topPos(i);
    let pos = 1;
    for (let j = i - 1; j >= 0; j--) {
      const l = this.o.level(this.rows[j]);
      if (l < lvl) break;
      if (l === lvl) pos++;
    }
    let size = pos;
    for (let j = i + 1; j < this.rows.length; j++) {
      const l = this.o.level(this.rows[j]);
      if (l < lvl) break;
      if (l === lvl) size++;
    }
    return `${pos}/${size}`;
  }

  _topPos(i) {
    // Days: position among days, counted once per render pass from a cache.
    if (!this._dayPos || this._dayPosRows !== this.rows) {
      this._dayPosRows = this.rows;
      this._dayPos = new Map();
      let p = 0;
      this.rows.forEach((r, j) => { if (this.o.level(r) === 1) this._dayPos.set(j, ++p); });
      this._dayCount = p;
    }
    return `${this._dayPos.get(i)}/${this._dayCount}`;
  }

  _decorate(el, row, i, key) {
    const lvl = this.o.level(row);
    const [pos, size] = this._setInfo(i).split('/');
    el.setAttribute('aria-level', String(lvl));
    el.setAttribute('aria-posinset', pos);
    el.setAttribute('aria-setsize', size);
    el.setAttribute('aria-selected', key === this.selectedKey ? 'true' : 'false');
    if (this.o.expandable(row)) el.setAttribute('aria-expanded', row.expanded ? 'true' : 'false');
    else el.removeAttribute('aria-expanded');
    el.classList.toggle('selected', key === this.selectedKey);
    el.classList.toggle('focused', key === this.focusKey);
    el.classList.toggle('level-2', lvl === 2);
  }

  _schedule() {
    if (this._pending) return;
    this._pending = true;
    requestAnimationFrame(() => this.render());
  }

  _focus(key, { select = true } = {}) {
    if (key === null || key === undefined || !this.index.has(key)) return;
    this.focusKey = key;
    this.reveal(key);
    const row = this.rows[this.index.get(key)];
    if (select && key !== this.selectedKey) this.o.onSelect(row);
    this.render();
  }

  _rowFromEvent(ev) {
    const el = ev.target.closest('.tree-row');
    if (!el) return null;
    const i = this.index.get(el.dataset.key);
    return i === undefined ? null : this.rows[i];
  }

  _onClick(ev) {
    const row = this._rowFromEvent(ev);
    if (!row) return;
    const key = this.o.keyOf(row);
    if (ev.target.closest('.tree-caret') && this.o.expandable(row)) {
      this.o.onToggle(row, !row.expanded);
    }
    this.focusKey = key;
    if (key !== this.selectedKey) this.o.onSelect(row);
    this.focus();
    this.render();
  }

  _onDblClick(ev) {
    const row = this._rowFromEvent(ev);
    if (!row || ev.target.closest('.tree-caret')) return;
    this.o.onActivate(row);
  }

  _onKey(ev) {
    if (ev.altKey || ev.ctrlKey || ev.metaKey) return;
    const i = this.index.get(this.focusKey);
    const row = i === undefined ? null : this.rows[i];
    const go = (j) => { if (j >= 0 && j < this.rows.length) this._focus(this.o.keyOf(this.rows[j])); };
    const page = Math.max(1, Math.floor((this.viewH || 600) / this.rowHeight) - 1);
    let handled = true;
    switch (ev.key) {
      case 'ArrowDown': row ? go(i + 1) : go(0); break;
      case 'ArrowUp': row ? go(i - 1) : go(0); break;
      case 'PageDown': go(Math.min(this.rows.length - 1, (i ?? 0) + page)); break;
      case 'PageUp': go(Math.max(0, (i ?? 0) - page)); break;
      case 'Home': go(0); break;
      case 'End': go(this.rows.length - 1); break;
      case 'ArrowRight':
        if (row && this.o.expandable(row)) {
          if (!row.expanded) this.o.onToggle(row, true);
          else if (i + 1 < this.rows.length && this.o.level(this.rows[i + 1]) > this.o.level(row)) go(i + 1);
        }
        break;
      case 'ArrowLeft':
        if (row && this.o.expandable(row) && row.expanded) this.o.onToggle(row, false);
        else if (row && this.o.level(row) > 1) {
          for (let j = i - 1; j >= 0; j--) if (this.o.level(this.rows[j]) < this.o.level(row)) { go(j); break; }
        }
        break;
      case 'Enter': if (row) this.o.onActivate(row); break;
      case ' ': if (row && this.o.expandable(row)) this.o.onToggle(row, !row.expanded); break;
      case 'F2': if (row) this.o.onRename(row); break;
      case 'Delete': if (row) this.o.onDelete(row); break;
      default: handled = false;
    }
    if (handled) ev.preventDefault();
  }
}
