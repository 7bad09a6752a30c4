/** What services and tests build with. `StandIn` is only a type here, as it imports the services in turn. */
export type { Fault } from "./faults";
export { CURSEFORGE_KEY, hosts } from "./hosts";
export * from "./make/bytes";
export * from "./make/png";
export * from "./make/tar";
export * from "./make/zip";
export * from "./reply";
export type { Match, Request } from "./request";
export type { Router } from "./router";
export * from "./samples";
export type { StandIn } from "./stand-in";
