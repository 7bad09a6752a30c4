/**
 * Carries connections into a launcher that has a network of its own, and so none: run beside it with a socket file,
 * a host and a port, it passes what arrives at the file on to that address.
 */
import { rmSync } from "node:fs";
import { connect, createServer, type Server, type Socket } from "node:net";
import { fileURLToPath } from "node:url";

const PATIENCE = 600;
const PAUSE_MS = 50;

/** The connection waits until what `reach` connects to accepts. */
function relay(client: Socket, reach: () => Socket): void {
  client.pause();
  client.on("error", () => {});
  const join = (attempts: number) => {
    const far = reach();
    let joined = false;
    far.once("connect", () => {
      joined = true;
      client.pipe(far).pipe(client);
      client.resume();
    });
    far.on("error", () => {
      far.destroy();
      if (joined || attempts === 0) client.destroy();
      else setTimeout(() => join(attempts - 1), PAUSE_MS);
    });
  };
  join(PATIENCE);
}

export function relayTo(reach: () => Socket): Server {
  return createServer((client) => relay(client, reach));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [file = "", host, port] = process.argv.slice(2);
  rmSync(file, { force: true });
  relayTo(() => connect(Number(port), host)).listen(file);
}
