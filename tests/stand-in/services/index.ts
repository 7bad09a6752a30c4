// Every service, one line each: export { Name } from "./name";
export {};
export { Paste } from "./paste";
export { Backend, GameServices, Microsoft, Players, Xbox } from "./accounts";
export { Adoptium } from "./adoptium";
export { Fabric } from "./fabric";
export { Forge, NeoForge } from "./forge";
export { GameFiles } from "./game-files";
