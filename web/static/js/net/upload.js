// One file to the program's "/upload" route with upload progress and cancel.
// Resolves with the stored path relative to the upload folder ("u17/LOG01.qdl"). With
// `subfolder` ("u17") the file joins the folder of an earlier upload (files imported together).
export function uploadFile(file, { onProgress, subfolder = null } = {}) {
  const xhr = new XMLHttpRequest();
  const promise = new Promise((resolve, reject) => {
    const form = new FormData();
    if (subfolder) form.append('subfolder', subfolder);
    form.append('file', file, file.name);
    xhr.open('POST', '/upload');
    xhr.upload.addEventListener('progress', (ev) => {
      if (ev.lengthComputable && onProgress) onProgress(ev.loaded / ev.total, ev.loaded, ev.total);
    });
    xhr.addEventListener('load', () => {
      const body = (xhr.responseText || '').trim();
      if (xhr.status === 200 && /^u\d+\/[^/]+$/.test(body)) resolve(body);
      else if (xhr.status === 400) reject(new Error(`the program refused ${file.name}`));
      else if (xhr.status === 409) reject(new Error(`${file.name} is in this upload twice`));
      else reject(new Error(`upload failed (HTTP ${xhr.status})`));
    });
    xhr.addEventListener('error', () => reject(new Error('upload failed: connection error')));
    xhr.addEventListener('abort', () => {
      const e = new Error('upload cancelled');
      e.cancelled = true;
      reject(e);
    });
    xhr.send(form);
  });
  return { promise, abort: () => xhr.abort() };
}
