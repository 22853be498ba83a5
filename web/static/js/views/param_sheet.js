// Process parameters of one log or of every log of a day, in a side sheet: vehicle, mounting
// angles (with an axis sketch), sensor calibration and the comment. Only values the user
// changed are sent; "Save & reprocess" processes the affected logs afterwards.
import { h } from '../widgets/dom.js';
import { logName } from '../state/format.js';

const VEHICLE_NAMES = ['Honda_NC700S', 'Honda_NC700X', 'Honda_CBR600RR', 'Yamaha_FZ1', 'BMW_GS', 'BMW_K1000R',
  'Triumph_Speed_Triple', 'eMerl', 'Other'];
const VEHICLE_TYPES = [['free', 'Free (no vehicle model)'], ['car', 'Car'], ['motorcycle', 'Motorcycle']];

const DEFAULTS = {
  imu_mount_set: false, imu_mount_roll: 0, imu_mount_pitch: 0, imu_mount_yaw: 0,
  calib_gyro_set: false, calib_accel_set: false, calib_mag_set: false, comment: '',
  calib_accel_x_scale: 1, calib_accel_y_scale: 1, calib_accel_z_scale: 1,
  calib_mag_x_scale: 1, calib_mag_y_scale: 1, calib_mag_z_scale: 1,
  calib_mag_declination: null, // empty: taken from the log's position
};
const value = (pp, key) => {
  if (pp && pp[key] !== undefined && pp[key] !== null) return pp[key];
  if (key in DEFAULTS) return DEFAULTS[key];
  return key.startsWith('calib_') || key.startsWith('imu_') ? 0 : null;
};

// Calibration blocks: [flag, title, [[key, label]...]].
const CALIB = [
  ['calib_gyro_set', 'Gyroscope', [
    ['calib_gyro_x_bias', 'Bias x'], ['calib_gyro_y_bias', 'Bias y'], ['calib_gyro_z_bias', 'Bias z'],
    ['calib_gyro_x_temp_bias', 'Temp. bias x'], ['calib_gyro_y_temp_bias', 'Temp. bias y'], ['calib_gyro_z_temp_bias', 'Temp. bias z']]],
  ['calib_accel_set', 'Accelerometer', [
    ['calib_accel_x_offset', 'Offset x'], ['calib_accel_y_offset', 'Offset y'], ['calib_accel_z_offset', 'Offset z'],
    ['calib_accel_x_scale', 'Scale x'], ['calib_accel_y_scale', 'Scale y'], ['calib_accel_z_scale', 'Scale z']]],
  ['calib_mag_set', 'Magnetometer', [
    ['calib_mag_x_offset', 'Offset x'], ['calib_mag_y_offset', 'Offset y'], ['calib_mag_z_offset', 'Offset z'],
    ['calib_mag_x_scale', 'Scale x'], ['calib_mag_y_scale', 'Scale y'], ['calib_mag_z_scale', 'Scale z'],
    ['calib_mag_declination', 'Declination °']]],
];

const AXES_SVG = `<svg viewBox="0 0 160 120" class="axes" role="img" aria-label="Logger axes: x forward, y left, z up; roll about x, pitch about y, yaw about z">
  <rect x="52" y="50" width="56" height="34" rx="5" class="axes-box"/>
  <path d="M80 67 L146 67" class="axes-x"/><path d="M146 67 l-8 -4 v8z" class="axes-x-head"/>
  <path d="M80 67 L38 95" class="axes-y"/><path d="M38 95 l9 -1 -4 -7z" class="axes-y-head"/>
  <path d="M80 67 L80 12" class="axes-z"/><path d="M80 12 l-4 8 h8z" class="axes-z-head"/>
  <text x="148" y="60">x</text><text x="26" y="104">y</text><text x="86" y="14">z</text>
  <text x="118" y="82" class="axes-note">roll</text><text x="36" y="80" class="axes-note">pitch</text><text x="90" y="34" class="axes-note">yaw</text>
</svg>`;

// Opens the sheet; resolves when it is closed. save(changes, reprocess) returns a promise of success.
export function openParamSheet({ ds, nums, params, save }) {
  return new Promise((resolve) => {
    const back = document.activeElement;
    const dlg = h('dialog.sheet', { 'aria-labelledby': 'sheet-title' });
    const inputs = new Map(); // key -> { read(), initial }
    const num = (key, label, unit = '') => {
      const init = value(params, key);
      const el = h('input.input.input-num', { type: 'text', inputmode: 'decimal', value: init === null ? '' : String(init), 'aria-label': label, spellcheck: 'false' });
      const msg = h('span.field-msg');
      inputs.set(key, {
        initial: init,
        read: () => {
          const t = el.value.trim().replace(',', '.');
          if (t === '') return { v: null };
          const v = Number(t);
          if (!Number.isFinite(v)) return { error: `${label}: enter a number` };
          return { v };
        },
        el, msg,
      });
      return h('label.field.field-num', h('span.field-label', label), h('span.input-unit', el, unit ? h('span.unit', unit) : null), msg);
    };
    const check = (key, label) => {
      const init = !!value(params, key);
      const el = h('input', { type: 'checkbox' });
      el.checked = init;
      inputs.set(key, { initial: init, read: () => ({ v: el.checked }), el });
      return h('label.check', el, h('span', label));
    };

    // Vehicle type: three stored flags, one choice.
    const typeNow = value(params, 'vehicle_type_is_motorcycle') ? 'motorcycle' : value(params, 'vehicle_type_is_car') ? 'car'
      : value(params, 'vehicle_type_is_free') ? 'free' : '';
    const radios = VEHICLE_TYPES.map(([v, label]) => {
      const r = h('input', { type: 'radio', name: 'vehicle_type', value: v });
      r.checked = v === typeNow;
      return h('label.check', r, h('span', label));
    });
    const readType = () => radios.map((l) => l.querySelector('input')).find((r) => r.checked)?.value || '';
    const nameSel = h('select.input', { 'aria-label': 'Vehicle' },
      h('option', { value: '' }, '(not set)'), VEHICLE_NAMES.map((v) => h('option', { value: v }, v.replace(/_/g, ' '))));
    nameSel.value = value(params, 'vehicle_name') || '';
    const comment = h('textarea.input', { rows: '3', 'aria-label': 'Comment' });
    comment.value = value(params, 'comment') || '';

    const affected = nums.map(logName).join(', ');
    const err = h('p.field-msg.bad', { role: 'alert', hidden: true });
    const status = h('span.sheet-status', { role: 'status' });
    const btnSave = h('button.btn', { type: 'button' }, 'Save');
    const btnRe = h('button.btn.btn-primary', { type: 'button' }, 'Save & reprocess');
    const form = h('form.sheet-form', { novalidate: true },
      h('header.sheet-head',
        h('div', h('h2#sheet-title', 'Process parameters'), h('p.muted', `${affected} · ${ds}`)),
        h('button.icon-btn', { type: 'button', 'aria-label': 'Close', title: 'Close (Esc)', onclick: () => finish() }, '×')),
      h('div.sheet-body',
        h('fieldset', h('legend', 'Vehicle'),
          h('div.radio-row', { role: 'radiogroup', 'aria-label': 'Vehicle type' }, radios),
          h('label.field', h('span.field-label', 'Vehicle'), nameSel)),
        h('fieldset', h('legend', 'Mounting of the logger'),
          h('div.mount', h('div.mount-fields', check('imu_mount_set', 'Mounting angles are known'),
            num('imu_mount_roll', 'Roll', '°'), num('imu_mount_pitch', 'Pitch', '°'), num('imu_mount_yaw', 'Yaw', '°')),
          h('div.mount-sketch', { html: AXES_SVG }))),
        h('fieldset', h('legend', 'Calibration'),
          CALIB.map(([flag, title, fields]) => h('div.calib', check(flag, `${title} calibration is known`),
            h('div.calib-grid', fields.map(([k, l]) => num(k, l)))))),
        h('fieldset', h('legend', 'Comment'), comment),
        err),
      h('footer.sheet-foot',
        h('p.muted', nums.length > 1
          ? `Applies to ${nums.length} logs: ${affected}. "Save & reprocess" processes them again with these values.`
          : `Applies to ${affected}. "Save & reprocess" processes it again with these values.`),
        h('div.sheet-actions', status, h('button.btn', { type: 'button', onclick: () => finish() }, 'Cancel'), btnSave, btnRe)));
    dlg.appendChild(form);

    function changes() {
      const out = {};
      const errors = [];
      for (const [key, inp] of inputs) {
        const r = inp.read();
        if (inp.msg) inp.msg.textContent = r.error ? 'not a number' : '';
        inp.el.setAttribute('aria-invalid', r.error ? 'true' : 'false');
        if (r.error) errors.push(r.error);
        else if (r.v !== inp.initial) out[key] = r.v;
      }
      const t = readType();
      if (t && t !== typeNow) {
        out.vehicle_type_is_free = t === 'free';
        out.vehicle_type_is_car = t === 'car';
        out.vehicle_type_is_motorcycle = t === 'motorcycle';
      }
      if (nameSel.value !== (value(params, 'vehicle_name') || '')) out.vehicle_name = nameSel.value || null;
      if (comment.value !== (value(params, 'comment') || '')) out.comment = comment.value;
      return { out, errors };
    }

    async function submit(reprocess) {
      const { out, errors } = changes();
      err.hidden = !errors.length;
      err.textContent = errors.join(' · ');
      if (errors.length) return;
      if (!Object.keys(out).length && !reprocess) {
        status.textContent = 'Nothing changed';
        return;
      }
      btnSave.disabled = btnRe.disabled = true;
      status.textContent = 'Saving…';
      const ok = await save(out, reprocess);
      btnSave.disabled = btnRe.disabled = false;
      if (ok) finish();
      else status.textContent = 'Not saved';
    }
    btnSave.addEventListener('click', () => submit(false));
    btnRe.addEventListener('click', () => submit(true));
    form.addEventListener('submit', (ev) => { ev.preventDefault(); submit(false); });

    let closed = false;
    function finish() {
      if (closed) return;
      closed = true;
      dlg.close();
      dlg.remove();
      if (back && back.isConnected) back.focus({ preventScroll: true });
      resolve();
    }
    dlg.addEventListener('cancel', (ev) => { ev.preventDefault(); finish(); });
    document.body.appendChild(dlg);
    dlg.showModal();
    const radioInputs = radios.map((l) => l.querySelector('input'));
    (radioInputs.find((r) => r.checked) || radioInputs[0]).focus();
  });
}
