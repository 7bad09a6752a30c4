/** What tests need of the catalogues; see "The catalogues" in the tests' README. */
export { modrinthIndex } from "./archives";
export { Catalogue } from "./catalogue";
export type { Project, ProjectType } from "./project";
export type { Provider, PublishedFile, Release, ReleaseOptions } from "./release";
