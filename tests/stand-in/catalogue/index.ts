/** What tests need of the catalogues; see "The catalogues" in the tests' README. */
export { curseforgeManifest, modrinthIndex, type PackContents } from "./archives";
export { Catalogue } from "./catalogue";
export type { Project, ProjectOptions, ProjectType } from "./project";
export { providers, type Provider, type PublishedFile, type Release, type ReleaseOptions } from "./release";
