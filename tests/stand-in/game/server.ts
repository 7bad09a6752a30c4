/** A game server on a loopback port, as far as the server list ping can tell. */
import { once } from "node:events";
import { createServer, type AddressInfo, type Socket } from "node:net";

interface Handshake {
  protocol: number;
  host: string;
  port: number;
}

/** A status to send, or anything else to do with a connection that has asked for one. */
export type Behaviour = object | ((socket: Socket) => void);

export class GameServer {
  readonly pings: Handshake[] = [];
  private readonly sockets = new Set<Socket>();
  private readonly server = createServer((socket) => this.serve(socket));

  private constructor(private readonly behaviour: Behaviour) {}

  static async start(behaviour: Behaviour): Promise<GameServer> {
    const started = new GameServer(behaviour);
    await once(started.server.listen(0, "127.0.0.1").unref(), "listening");
    return started;
  }

  get port(): number {
    return (this.server.address() as AddressInfo).port;
  }

  get address(): string {
    return `127.0.0.1:${this.port}`;
  }

  close(): void {
    this.server.close();
    for (const socket of this.sockets) socket.destroy();
  }

  private serve(socket: Socket): void {
    this.sockets.add(socket);
    socket.on("error", () => socket.destroy());
    let received = Buffer.alloc(0);
    socket.on("data", (bytes) => {
      received = Buffer.concat([received, bytes]);
      const handshake = readStatusRequest(received);
      if (!handshake) return;
      this.pings.push(handshake);
      if (typeof this.behaviour === "function") this.behaviour(socket);
      else socket.write(statusPacket(JSON.stringify(this.behaviour)));
    });
  }
}

export function varInt(value: number): Buffer {
  const bytes: number[] = [];
  for (; value >= 0x80; value >>>= 7) bytes.push((value & 0x7f) | 0x80);
  return Buffer.from([...bytes, value]);
}

export function statusPacket(text: string): Buffer {
  const withLength = (bytes: Buffer) => Buffer.concat([varInt(bytes.length), bytes]);
  return withLength(Buffer.concat([varInt(0), withLength(Buffer.from(text))]));
}

/** A handshake that asks for the status, then the empty request; anything else gets no answer. */
function readStatusRequest(bytes: Buffer): Handshake | undefined {
  let position = 0;
  const take = (size: number) => bytes.subarray(position, (position += size));
  const takeVarInt = (): number => {
    const [byte = 0] = take(1);
    return byte < 0x80 ? byte : (byte & 0x7f) | (takeVarInt() << 7);
  };

  const size = takeVarInt();
  if (bytes.length !== position + size + 2 || takeVarInt() !== 0) return undefined;
  const handshake = { protocol: takeVarInt(), host: take(takeVarInt()).toString(), port: take(2).readUInt16BE() };
  return bytes.subarray(position).equals(Buffer.from([1, 1, 0])) ? handshake : undefined;
}
