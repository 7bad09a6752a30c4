/** Answers are plain values, so that a fault can reshape one before it is sent. */

export type Headers = Record<string, string>;

export interface Reply {
  status: number;
  headers: Headers;
  /** Pieces from a generator are sent chunked, without a length, for as long as the client reads. */
  body: Uint8Array | AsyncIterable<Uint8Array>;
}

export function bytes(body: Reply["body"] | string, headers: Headers = {}): Reply {
  return {
    status: 200,
    headers: { "content-type": "application/octet-stream", ...headers },
    body: typeof body === "string" ? Buffer.from(body) : body,
  };
}

export function text(body: string, code = 200, headers: Headers = {}): Reply {
  return { ...bytes(body, { "content-type": "text/plain; charset=utf-8", ...headers }), status: code };
}

export function html(body: string): Reply {
  return text(body, 200, { "content-type": "text/html; charset=utf-8" });
}

/** Of a PNG file, which pages of any origin may read. */
export const IMAGE_HEADERS = { "content-type": "image/png", "access-control-allow-origin": "*" };

export function image(file: Uint8Array): Reply {
  return bytes(file, IMAGE_HEADERS);
}

export function json(value: unknown, code = 200, headers: Headers = {}): Reply {
  return text(JSON.stringify(value), code, { "content-type": "application/json", ...headers });
}

export function status(code: number, headers: Headers = {}): Reply {
  return { status: code, headers, body: new Uint8Array() };
}

export function redirect(location: string, code = 302): Reply {
  return status(code, { location });
}

export class Refusal extends Error {
  constructor(readonly reply: Reply) {
    super(`Refused with status ${reply.status}`);
  }
}

/** Ends a handler with `reply` from any depth. Any other exception is a fault of the stand-in and fails the test. */
export function refuse(reply: Reply): never {
  throw new Refusal(reply);
}
