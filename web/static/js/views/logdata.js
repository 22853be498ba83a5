// The Logdata view: charts, laps and the track of one log. Until a log is chosen it says how to
// get one; the selected log of the Logfiles view is named so the way there is clear.
import { h, fill } from '../widgets/dom.js';
import { logName } from '../state/format.js';

export function createLogdataView(ctx) {
  const { model } = ctx;
  const text = h('p');
  const go = h('button.btn.btn-primary', { type: 'button', onclick: () => ctx.navigate('view_logfiles') }, 'Go to Logfiles');
  const card = h('section.empty-card', h('h2', 'No log open'), text, h('div.card-actions', go));
  const el = h('section', h('h1.view-title', 'Logdata'), card);
  const draw = () => {
    const s = model.selection;
    fill(text, s && s.n !== null
      ? `${logName(s.n)} of ${s.ds} is selected in Logfiles. Charts, laps and the track of a log are shown here once this view is part of the program.`
      : 'Open a log from Logfiles to chart its channels, laps and track.');
  };
  model.subscribe(draw);
  draw();
  return { el };
}
