/** The outside world for one test: every host, the services behind them, and a record of what was asked. */
import { mkdtemp, rm } from "node:fs/promises";
import type { ServerResponse } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { waitFor } from "../rig/wait";
import { Authority } from "./authority";
import { Faults } from "./faults";
import { CURSEFORGE_KEY } from "./hosts";
import { Proxy } from "./proxy";
import { Refusal, text, type Reply } from "./reply";
import { matcher, type Match, type Request } from "./request";
import { Router } from "./router";
import * as registered from "./services";

/** A service is a class that adds its routes when it is built: on first use by a test or by a request to its hosts. */
export interface Service<Instance extends object = object> {
  readonly hosts: readonly string[];
  new (routes: Router, standIn: StandIn): Instance;
}

const services: Service[] = Object.values(registered);
const everything: Match = () => true;

export class StandIn {
  /** A test's own routes and files. They come before those of the services. */
  readonly routes = new Router();
  readonly faults = new Faults();
  /** The host of each connection, in order. */
  readonly connections: string[] = [];
  /** Exceptions that escaped a handler. */
  readonly errors: unknown[] = [];

  private readonly serviceRoutes = new Router();
  private readonly built = new Map<Service, object>();
  private readonly untrusted = new Set<string>();
  private traffic: { request: Request; change: 1 | -1 }[] = [];
  private online = true;
  private readonly proxy = new Proxy({
    connect: (host) => this.connect(host),
    serve: (request, response) => this.serve(request, response),
    failed: (error) => this.errors.push(error),
  });

  private constructor(
    /** Scratch space for the services, removed by `close`. */
    readonly folder: string,
    private readonly authority: Authority,
  ) {}

  static async start(): Promise<StandIn> {
    const folder = await mkdtemp(join(tmpdir(), "velmor-stand-in-"));
    const standIn = new StandIn(folder, await Authority.create(folder));
    await standIn.proxy.listen();
    return standIn;
  }

  /** What makes a program use the stand-in. */
  get env() {
    return {
      https_proxy: this.proxy.url,
      http_proxy: this.proxy.url,
      no_proxy: "localhost,127.0.0.1",
      SSL_CERT_FILE: this.authority.certificateFile,
      VELMOR_CURSEFORGE_API_KEY: CURSEFORGE_KEY,
    };
  }

  service<Instance extends object>(service: Service<Instance>): Instance {
    if (!this.built.has(service)) this.built.set(service, new service(this.serviceRoutes, this));
    return this.built.get(service) as Instance;
  }

  requests(match: Match = everything): Request[] {
    const matches = matcher(match);
    return this.traffic.filter(({ request, change }) => change > 0 && matches(request)).map(({ request }) => request);
  }

  waitForRequest(match: Match): Promise<Request> {
    return waitFor(() => this.requests(match)[0], `a request for ${match}`);
  }

  /** The most matching requests that were open at one time. Stall them to make the number meaningful. */
  peakConcurrency(match: Match = everything): number {
    const matches = matcher(match);
    let open = 0;
    let peak = 0;
    for (const { request, change } of this.traffic) {
      if (matches(request)) open += change;
      peak = Math.max(peak, open);
    }
    return peak;
  }

  /** Forgets the requests and connections so far. */
  clearRecord(): void {
    this.traffic = [];
    this.connections.length = 0;
  }

  /** Offline, open connections are cut and new ones refused. The attempts still show in `connections`. */
  setOnline(online: boolean): void {
    this.online = online;
    if (!online) this.proxy.hangUp();
  }

  /** From now on `host` presents a certificate that no authority signed. */
  distrust(host: string): void {
    this.untrusted.add(host);
    this.proxy.hangUp();
  }

  async close(): Promise<void> {
    this.proxy.close();
    await rm(this.folder, { recursive: true, force: true });
  }

  private async connect(host: string) {
    this.connections.push(host);
    return this.online ? this.authority.identity(host, !this.untrusted.has(host)) : undefined;
  }

  private async serve(request: Request, response: ServerResponse): Promise<void> {
    const traffic = this.traffic;
    traffic.push({ request, change: 1 });
    // A request ends when its last byte is given to the response: the client cannot have read that byte and asked
    // for the next before then. The events that follow may come after its next request, and would count both as
    // open together. One that is cut only closes.
    let open = true;
    const ended = () => open && !(open = false) && traffic.push({ request, change: -1 });
    const end = response.end.bind(response) as (...args: unknown[]) => ServerResponse;
    response.end = ((...args: unknown[]) => (ended(), end(...args))) as ServerResponse["end"];
    response.on("close", ended);
    await this.faults.deliver(request, response, () => this.answer(request));
    if (response.headersSent) request.status = response.statusCode;
  }

  private async answer(request: Request): Promise<Reply> {
    try {
      return (await this.routes.answer(request)) ?? (await this.askServices(request)) ?? text("Not found", 404);
    } catch (error) {
      if (error instanceof Refusal) return error.reply;
      this.errors.push(error);
      return text(`The stand-in failed: ${error}`, 500);
    }
  }

  private askServices(request: Request): Promise<Reply | undefined> {
    for (const service of services) {
      if (service.hosts.includes(request.host)) this.service(service);
    }
    return this.serviceRoutes.answer(request);
  }
}
