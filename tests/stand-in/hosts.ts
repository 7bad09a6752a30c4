/** The launcher's own table of outside hosts, and the ones that only the test programs are linked with. */
import table from "../../core/net/hosts.json";

export const hosts = { ...table, backend: "backend.velmor.test", updates: "updates.velmor.test" };

/** The only key that the stand-in for CurseForge accepts. */
export const CURSEFORGE_KEY = "key-for-the-stand-in";
