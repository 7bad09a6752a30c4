// Every service, one line each: export { Name } from "./name";
export {};
export { Paste } from "./paste";
