// The Socket.IO connection to the program: publishes topic dictionaries and hands received
// ones to listeners; keeps the connection indicator and the lost-connection banner current.
import { io } from '/static/vendor/socket.io.esm.min.js';

export function connect({ sessionToken, onData, onState }) {
  // With the login on, the server accepts the connection only with a valid session token.
  const socket = io('/client', { reconnectionDelayMax: 5000, auth: { token: sessionToken } });
  let nextId = 1;

  const publish = (dict) => socket.emit('publish', dict);

  socket.on('connect', () => {
    onState('connected');
    // Binds the logged-in user to this connection.
    publish({ web: { client: { event: 'client_connected', session_token: sessionToken } } });
  });
  socket.on('disconnect', () => onState('disconnected'));
  socket.io.on('reconnect_attempt', () => onState('connecting'));
  socket.on('connect_error', (err) => {
    onState('disconnected');
    // A refused token (expired, or the program restarted): sign in again.
    if (err && err.message === 'Not authorized') window.location.assign('/');
  });
  socket.on('data', (msg) => {
    if (msg === 'shutdown') onState('shutdown');
    else onData(msg);
  });

  return {
    publish,
    command(topic, cmd, params = {}) {
      const rqst_id = nextId++;
      publish({ [topic]: { cmd: { cmd, rqst_id, ...params } } });
      return rqst_id;
    },
    socket,
  };
}
