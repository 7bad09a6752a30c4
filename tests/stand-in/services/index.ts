// Every service, one line each: export { Name } from "./name";
export {};
export { Paste } from "./paste";
export { Backend, GameServices, Microsoft, Players, Xbox } from "./accounts";
