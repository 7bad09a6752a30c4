/**
 * The loopback proxy. It ends every tunnel itself, so nothing ever leaves the machine. Plain http is served too:
 * a test can only show that the launcher refuses http if asking would have worked.
 */
import { once } from "node:events";
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo, Socket } from "node:net";
import { buffer } from "node:stream/consumers";
import { TLSSocket, type SecureContext } from "node:tls";

import { Request } from "./request";

export interface ProxyHooks {
  /** The certificate for a new tunnel, or `undefined` to refuse it. */
  connect(host: string): Promise<SecureContext | undefined>;
  serve(request: Request, response: ServerResponse): Promise<void>;
  failed(error: unknown): void;
}

export class Proxy {
  private readonly sockets = new Set<Socket>();
  private readonly server = createServer({ keepAliveTimeout: 0, requestTimeout: 0, maxHeaderSize: 1 << 20 });

  constructor(private readonly hooks: ProxyHooks) {
    this.server.on("connection", (socket) => {
      this.sockets.add(socket);
      socket.on("close", () => this.sockets.delete(socket));
      socket.on("error", () => socket.destroy());
    });
    this.server.on("connect", (message, socket) => this.tunnel(message, socket as Socket).catch(hooks.failed));
    this.server.on("request", (message, response) => this.receive(message, response).catch(hooks.failed));
  }

  get url(): string {
    return `http://127.0.0.1:${(this.server.address() as AddressInfo).port}`;
  }

  async listen(): Promise<void> {
    await once(this.server.listen(0, "127.0.0.1"), "listening");
  }

  hangUp(): void {
    for (const socket of this.sockets) socket.destroy();
  }

  close(): void {
    this.server.close();
    this.hangUp();
  }

  private async tunnel(message: IncomingMessage, socket: Socket): Promise<void> {
    const host = /^([\w.-]+):\d+$/.exec(message.url ?? "")?.[1];
    const secureContext = host && (await this.hooks.connect(host.toLowerCase()));
    if (socket.destroyed) return;
    if (!secureContext) return void socket.end("HTTP/1.1 502 Bad Gateway\r\n\r\n");
    socket.write("HTTP/1.1 200 Connection Established\r\n\r\n");
    this.server.emit("connection", new TLSSocket(socket, { isServer: true, secureContext }));
  }

  private async receive(message: IncomingMessage, response: ServerResponse): Promise<void> {
    const { method = "GET", url = "/", headers, socket } = message;
    const hasBody = "content-length" in headers || "transfer-encoding" in headers;
    const body = hasBody ? await buffer(message).catch(() => undefined) : Buffer.alloc(0);
    if (!body) return;
    const origin = `${socket instanceof TLSSocket ? "https" : "http"}://${headers.host}`;
    const target = url.replace(/^http:\/\/[^/]*/, "");
    await this.hooks.serve(new Request(method, origin, target, headers, body), response);
  }
}
