/** One catalogue at a time: through the program, or in a plain browser straight from the public Modrinth API. */
import { invokeCommand, isDesktopShell, type Category, type ProjectType, type Search } from "../../bridge";
import { ExpiringCache } from "../../lib/expiringCache";
import { HOSTS } from "../../lib/hosts";
import { HOUR, MINUTE, SECOND } from "../../lib/time";
import { offsetOf, type CatalogueRequest } from "./searchRequest";
import { CURSEFORGE_NOT_CONFIGURED, type Provider, type ResultPage } from "./vocabulary";

const availability = new ExpiringCache<boolean>(MINUTE);
const results = new ExpiringCache<ResultPage>();
const categories = new ExpiringCache<Category[]>(HOUR);

async function fetchFromModrinth<Answer>(path: string): Promise<Answer> {
  const signal = AbortSignal.timeout(20 * SECOND);
  const response = await fetch(`https://${HOSTS.modrinth_api}/v2/${path}`, { signal });
  if (response.status === 429) throw new Error("Modrinth is busy. Please try again shortly.");
  if (!response.ok) throw new Error(`Modrinth request failed (${response.status}).`);
  return (await response.json()) as Answer;
}

function searchFromBrowser(request: CatalogueRequest): Promise<Search> {
  // Every group must match, and one entry of a group is enough.
  const facets = [
    [`project_type:${request.type}`],
    request.loaders.map((loader) => `categories:${loader}`),
    request.game ? [`versions:${request.game}`] : [],
    ...request.categories.map((category) => [`categories:${category}`]),
  ];
  const parameters = new URLSearchParams({
    query: request.q,
    facets: JSON.stringify(facets.filter((group) => group.length > 0)),
    index: request.sort,
    limit: String(request.limit),
    offset: String(offsetOf(request)),
  });
  return fetchFromModrinth(`search?${parameters}`);
}

function searchThroughProgram(request: CatalogueRequest): Promise<Search> {
  const { provider, q, type, game, loaders, categories, sort, limit } = request;
  return invokeCommand(`${provider}_search`, {
    query: q,
    kind: type,
    id: null,
    offset: offsetOf(request),
    options: { game: game || null, loaders, categories, index: sort, limit },
  });
}

async function curseforgeAvailable(): Promise<boolean> {
  return isDesktopShell() && availability.get("curseforge", () => invokeCommand("curseforge_available"));
}

export function searchCatalogue(request: CatalogueRequest): Promise<ResultPage> {
  const { provider } = request;
  return results.get(JSON.stringify(request), async () => {
    if (provider === "curseforge" && !(await curseforgeAvailable())) throw new Error(CURSEFORGE_NOT_CONFIGURED);
    const { hits, total_hits, offset } = await (isDesktopShell() ? searchThroughProgram : searchFromBrowser)(request);
    return { hits: hits.map((hit) => ({ ...hit, provider })), total_hits, offset, providerErrors: {} };
  });
}

async function curseforgeCategories(type: ProjectType): Promise<Category[]> {
  return (await curseforgeAvailable()) ? invokeCommand("curseforge_categories", { kind: type }) : [];
}

async function modrinthCategories(type: ProjectType): Promise<Category[]> {
  // Modrinth has one list for all types, and files data packs under the categories of mods.
  const all = await categories.get("modrinth", () =>
    isDesktopShell() ? invokeCommand("modrinth_categories") : fetchFromModrinth<Category[]>("tag/category"),
  );
  const listedAs = type === "datapack" ? "mod" : type;
  return all
    .filter((category) => category.project_type === listedAs)
    .map((category) => ({ ...category, project_type: type }));
}

export function catalogueCategories(
  provider: Provider = "modrinth",
  type: ProjectType = "modpack",
): Promise<Category[]> {
  const load = provider === "modrinth" ? modrinthCategories : curseforgeCategories;
  return categories.get(`${provider}:${type}`, () => load(type));
}
