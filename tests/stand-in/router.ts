/** Finds the answer to a request. Files are looked up by address, because one test may serve thousands. */
import { bytes, type Headers, type Reply } from "./reply";
import { addressOf, compilePattern, type Request } from "./request";

/** The `:name` parts of a pattern, and `rest` for its `*`. */
type Params<Pattern extends string> = Record<ParamNames<Pattern> | "rest", string>;
type ParamNames<Pattern extends string> = Pattern extends `${string}:${infer Tail}`
  ? LeadingWord<Tail> | ParamNames<Tail>
  : never;
type LeadingWord<Text extends string> = Text extends `${infer Head}${"/" | "." | "-"}${string}`
  ? LeadingWord<Head>
  : Text;

/** Answering `undefined` leaves the request to the other routes. */
export type Handler<Pattern extends string = string> = (
  request: Request,
  params: Params<Pattern>,
) => Reply | undefined | Promise<Reply | undefined>;

interface Route {
  method: string;
  answer: (request: Request) => ReturnType<Handler>;
}

export class Router {
  private readonly routes: Route[] = [];
  private readonly files = new Map<string, Reply>();

  /** Routes are tried in the order they were added. */
  on<Path extends string>(method: string, host: string, path: Path, handler: Handler<Path>): void {
    const pattern = compilePattern(host + path);
    const answer = (request: Request) => {
      const found = pattern.exec(request.address);
      return found ? handler(request, { rest: found.at(-1), ...found.groups } as Params<Path>) : undefined;
    };
    this.routes.push({ method, answer });
  }

  get<Path extends string>(host: string, path: Path, handler: Handler<Path>): void {
    this.on("GET", host, path, handler);
  }

  post<Path extends string>(host: string, path: Path, handler: Handler<Path>): void {
    this.on("POST", host, path, handler);
  }

  /** Serves `content` at `url`, in place of what was there, and returns `url`. */
  file(url: string, content: Uint8Array | string, headers: Headers = {}): string {
    this.files.set(addressOf(url), bytes(content, headers));
    return url;
  }

  async answer(request: Request): Promise<Reply | undefined> {
    const method = request.method === "HEAD" ? "GET" : request.method;
    const file = method === "GET" ? this.files.get(request.address) : undefined;
    if (file) return file;
    for (const route of this.routes) {
      const reply = route.method === method ? await route.answer(request) : undefined;
      if (reply) return reply;
    }
    return undefined;
  }
}
