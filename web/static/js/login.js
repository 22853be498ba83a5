// Login form: the password never leaves the page. The stored form of a password is its SHA-256
// digest; the answer sent is SHA-256(digest + nonce), valid for this one nonce only.
const data = JSON.parse(document.getElementById('page-data').textContent);

async function sha256hex(text) {
  const buf = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text));
  return [...new Uint8Array(buf)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

const form = document.getElementById('login-form');
document.getElementById('nonce').value = String(data.nonce);
form.addEventListener('submit', async (ev) => {
  ev.preventDefault();
  const pw = document.getElementById('password');
  const digest = await sha256hex(pw.value);
  document.getElementById('pass').value = await sha256hex(digest + String(data.nonce));
  pw.value = '';
  form.submit();
});
