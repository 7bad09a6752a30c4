/** The only way from the page to the program. */
export * from "./commands";
export * from "./desktop";
export * from "./events";
export * from "./failure";
export { installShellGestures } from "./gestures";
export { isDesktopShell, shellPlatform } from "./shell";
export { Channel } from "./transport";

export type * from "./types/accounts";
export type * from "./types/builtIn";
export type * from "./types/catalogue";
export type * from "./types/content";
export type * from "./types/game";
export type * from "./types/instances";
export type * from "./types/launcher";
export type * from "./types/packs";
export type * from "./types/social";
export type * from "./types/updates";
