/**
 * What Modrinth and CurseForge offer: a stock of invented projects, and whatever a test adds. The two services only
 * put it into their own documents, so one test can run against either: `release[provider].id`.
 */
import { Project, type ProjectOptions } from "./project";
import type { Provider, Release, ReleaseOptions } from "./release";
import { addStock } from "./stock";

export class Catalogue {
  static hosts = [];
  readonly projects: Project[] = [];
  private serial = 0;

  constructor() {
    addStock(this);
  }

  /** A mod in both catalogues unless `options` say otherwise. It has no release yet. */
  addProject(slug: string, options: ProjectOptions = {}): Project {
    const project = new Project(slug, options, () => ++this.serial);
    this.projects.push(project);
    return project;
  }

  /** A new project with one release: by default 1.0.0, for Fabric on 1.21.1. */
  add(slug: string, options: ProjectOptions & ReleaseOptions = {}): Release {
    return this.addProject(slug, options).addRelease(options);
  }

  project(slug: string): Project {
    const found = this.projects.find((project) => project.slug === slug);
    if (!found) throw new Error(`No project ${slug} in the catalogue`);
    return found;
  }

  projectsOf(provider: Provider): Project[] {
    return this.projects.filter((project) => project.providers.includes(provider));
  }

  releasesOf(provider: Provider): Release[] {
    return this.projectsOf(provider).flatMap((project) => project.releases);
  }
}
