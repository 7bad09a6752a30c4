/** Instances for the tests that only need one to be there. */
import type { Instance } from "../../apps/desktop/ui/src/bridge/types/instances";
import type { Drive } from "./drive";

export function createInstance(drive: Drive, name = "Test", gameVersion = "1.21.1"): Promise<Instance> {
  return drive.call<Instance>("create_instance", { name, gameVersion });
}
