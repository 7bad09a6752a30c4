export { Backend } from "./backend";
export { GameServices } from "./game-services";
export { Microsoft } from "./microsoft";
export { Players } from "./players";
export { Xbox } from "./xbox";
