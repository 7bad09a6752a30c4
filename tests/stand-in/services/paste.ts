/** The public log-paste service. */
import { hosts, json, type Router } from "..";

const MAX_BYTES = 10 << 20;
const MAX_LINES = 25_000;

export class Paste {
  static hosts = [hosts.log_paste_api];
  readonly logs: { content: string; source?: string }[] = [];

  constructor(routes: Router) {
    routes.post(hosts.log_paste_api, "/1/log", (request) => {
      const refusal = (error: string) => json({ success: false, error }, 400);
      if (request.header("content-type") !== "application/json") return refusal("Unsupported content type.");
      const { content, source } = request.json<{ content?: string; source?: string }>();
      if (!content) return refusal("Required field 'content' is empty.");
      if (Buffer.byteLength(content) > MAX_BYTES || content.split("\n").length > MAX_LINES) return refusal("Too long.");

      const id = `Log${this.logs.push({ content, source })}`;
      return json({ success: true, id, url: `https://${hosts.log_paste_pages}/${id}` });
    });
  }
}
