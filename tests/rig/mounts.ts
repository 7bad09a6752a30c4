/** A program run in a mount namespace of its own, where folders are bound over others or kept read-only. */
import { chmodSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { builtProgram } from "./paths";
import type { Sandbox } from "./sandbox";

/** A bind, as `bwrap` takes it: `["--ro-bind", folder, folder]` or `["--bind", source, target]`. */
export type Bind = [option: "--bind" | "--ro-bind", source: string, target: string];

/** A script in the sandbox that starts `program` (the launcher by default) with the binds; give it to `newDrive`. */
export function mountedProgram(sandbox: Sandbox, binds: Bind[], program = builtProgram("velmor-drive")): string {
  const script = join(sandbox.root, `mounted-${binds.length}-${Date.now()}`);
  const words = binds.flat().map((word) => `'${word}'`);
  writeFileSync(script, `#!/bin/sh\nexec bwrap --dev-bind / / ${words.join(" ")} -- '${program}' "$@"\n`);
  chmodSync(script, 0o755);
  return script;
}
