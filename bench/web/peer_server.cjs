// The peer of the bridge benchmark: the npm Socket.IO server in Node doing what our bridge does
// for one command, on namespace "/client": each "publish" comes back to its sender as "data",
// stamped with its socket id (the reflection), followed by an "ok" result carrying the content
// given on the command line. Prints "listening PORT" when ready.
// Usage: node peer_server.cjs CONTENT_JSON   (NODE_MODULES: folder holding socket.io)
'use strict';
const http = require('http');
const path = require('path');
const { Server } = require(path.join(process.env.NODE_MODULES, 'socket.io'));

const content = JSON.parse(process.argv[2] || 'null');
const server = http.createServer();
const io = new Server(server, { maxHttpBufferSize: 10000000 });
io.of('/client').on('connection', (socket) => {
  socket.on('publish', (d) => {
    if (!d || typeof d !== 'object') return;
    socket.emit('data', { ...d, client_id: socket.id });
    for (const [topic, v] of Object.entries(d)) {
      const c = v && v.cmd;
      if (!c || typeof c !== 'object') continue;
      socket.emit('data', { [topic]: { result: { result: 'ok', cmd: c.cmd, rqst_id: c.rqst_id, content } },
        client_id: socket.id });
    }
  });
});
server.listen(0, '127.0.0.1', () => console.log(`listening ${server.address().port}`));
process.on('SIGTERM', () => process.exit(0));
