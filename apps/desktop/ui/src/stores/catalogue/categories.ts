/** One category list for both catalogues, which name the same category differently: its slug is its identity. */
import type { Category, ProjectType } from "../../bridge";
import { ExpiringCache } from "../../lib/expiringCache";
import { formatCatalogueName } from "../../lib/format";
import { HOUR, SECOND } from "../../lib/time";
import { catalogueCategories } from "./sources";
import type { Provider } from "./vocabulary";

/** Its `name` is the slug. */
export interface MergedCategory extends Category {
  title: string;
  /** Each catalogue's own name for it. */
  sources: Partial<Record<Provider, string>>;
}

interface MergedList {
  categories: MergedCategory[];
  /** A catalogue failed, so the list is soon asked for again. */
  partial: boolean;
}

const lists = new ExpiringCache<MergedList>(({ partial }) => (partial ? 30 * SECOND : HOUR));

const listKey = (providers: readonly Provider[], type: ProjectType) => `${providers.join()}:${type}`;

function categorySlug({ title, name }: Pick<Category, "title" | "name">): string {
  return (title || name)
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-|-$/g, "");
}

async function loadMerged(providers: readonly Provider[], type: ProjectType): Promise<MergedList> {
  const outcomes = await Promise.allSettled(
    providers.map(async (provider) => ({ provider, categories: await catalogueCategories(provider, type) })),
  );
  const loaded = outcomes.filter((outcome) => outcome.status === "fulfilled").map(({ value }) => value);
  const failure = outcomes.find((outcome) => outcome.status === "rejected");
  if (failure && loaded.length === 0) throw failure.reason;

  const bySlug = new Map<string, MergedCategory>();
  for (const { provider, categories } of loaded) {
    for (const category of categories) {
      const slug = categorySlug(category);
      const title = category.title || formatCatalogueName(category.name);
      const merged = bySlug.get(slug) ?? { ...category, name: slug, title, sources: {} };
      merged.sources[provider] ??= category.name;
      bySlug.set(slug, merged);
    }
  }
  return { categories: [...bySlug.values()], partial: failure !== undefined };
}

export async function mergedCategories(providers: readonly Provider[], type: ProjectType): Promise<MergedCategory[]> {
  const { categories } = await lists.get(listKey(providers, type), () => loadMerged(providers, type));
  return categories;
}

export function peekMergedCategories(providers: readonly Provider[], type: ProjectType): MergedCategory[] | undefined {
  return lists.peek(listKey(providers, type))?.categories;
}

/** The provider's own names for the slugs, or undefined when it lacks one and so cannot satisfy the filter. */
export async function translateCategories(
  provider: Provider,
  type: ProjectType,
  slugs: string[],
): Promise<string[] | undefined> {
  if (slugs.length === 0) return [];
  const own = await catalogueCategories(provider, type);
  const names = slugs.map(
    (slug) => own.find((category) => [categorySlug(category), category.name].includes(slug))?.name,
  );
  return names.every((name) => name !== undefined) ? names : undefined;
}
