// The filter column of Discover. Every choice is a change of the address; nothing here holds a filter of its own.
import { useMemo, useState } from "react";
import type { ModLoaderKind, ProjectType } from "../../bridge";
import { Button } from "../../components/Button";
import { CollapsibleSection } from "../../components/CollapsibleSection";
import { LoaderIcon } from "../../components/icons/LoaderIcon";
import { ProviderIcon } from "../../components/icons/ProviderIcon";
import { ScrollArea } from "../../components/ScrollArea";
import { SearchField } from "../../components/SearchField";
import { formatCatalogueName } from "../../lib/format";
import { LOADER_NAMES } from "../../lib/loaderLabel";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { useLauncher } from "../../stores";
import {
  activeProviders,
  CURSEFORGE_NOT_CONFIGURED,
  hasLoaders,
  maxCategories,
  mergedCategories,
  MOD_LOADERS,
  peekMergedCategories,
  PROVIDERS,
  providerName,
  type MergedCategory,
  type Provider,
  type ProviderErrors,
  type SearchRequest,
} from "../../stores/catalogue";
import { CategoryIcon } from "./ResultRow";

const EMPTY_GROUPS: Partial<Record<ProjectType, string[]>> = {
  resourcepack: ["resolutions", "features", "categories"],
  shader: ["features", "categories", "performance impact"],
};

interface FiltersProps {
  search: SearchRequest;
  /** The bound route's instance fixes the game version and the loader. */
  fixed: boolean;
  providerErrors: ProviderErrors;
  onChange: (change: Partial<SearchRequest>) => void;
}

function toggled<T>(list: readonly T[], value: T): T[] {
  return list.includes(value) ? list.filter((item) => item !== value) : [...list, value];
}

function providerWarning(text: string | undefined): string | undefined {
  if (!text) return undefined;
  return text === CURSEFORGE_NOT_CONFIGURED
    ? "CurseForge isn’t configured in this build."
    : `${text} Retrying automatically.`;
}

function ProviderFilter({ search, providerErrors, onChange }: Omit<FiltersProps, "fixed">) {
  return (
    <CollapsibleSection title="Provider" group>
      <ul className="filter-options plain-list">
        {PROVIDERS.map((provider) => {
          const chosen = search.providers.includes(provider);
          const excluded = search.excludedProviders.includes(provider);
          const warning = providerWarning(providerErrors[provider]);
          const name = providerName(provider);
          return (
            <li key={provider} className="provider-option" data-excluded={excluded || undefined}>
              <label className="filter-check">
                <input
                  type="checkbox"
                  checked={chosen}
                  disabled={Boolean(warning) && !chosen}
                  onChange={() =>
                    onChange({
                      providers: chosen
                        ? search.providers.filter((each) => each !== provider)
                        : [...search.providers, provider],
                      excludedProviders: search.excludedProviders.filter((each) => each !== provider),
                    })
                  }
                />
                <ProviderIcon provider={provider} />
                {name}
              </label>
              <Button
                variant="text"
                className="exclude-button"
                aria-label={excluded ? `Remove exclusion of ${name}` : `Exclude ${name}`}
                onClick={() =>
                  onChange({
                    excludedProviders: toggled(search.excludedProviders, provider),
                    providers: search.providers.filter((each) => each !== provider),
                  })
                }
              >
                {excluded ? "Remove exclusion" : "Exclude"}
              </Button>
              {warning && <p className="filter-warning">{warning}</p>}
            </li>
          );
        })}
      </ul>
    </CollapsibleSection>
  );
}

function GameVersionFilter({ search, fixed, onChange }: Omit<FiltersProps, "providerErrors">) {
  const { versions, loading, error, native } = useLauncher(({ catalog, native }) => ({ ...catalog, native }));
  const [text, setText] = useState("");
  const [all, setAll] = useState(false);
  const shown = useMemo(() => {
    const listed = versions.filter((version) => all || version.kind === "release").map(({ id }) => id);
    const matching = listed.filter((id) => id.includes(text.trim()));
    return search.game && !matching.includes(search.game) ? [search.game, ...matching] : matching;
  }, [versions, all, text, search.game]);

  if (fixed)
    return (
      <CollapsibleSection title="Game version" group>
        <p className="filter-fixed">{search.game}</p>
      </CollapsibleSection>
    );

  let status = "";
  if (!native) status = "Versions are available in the desktop app.";
  else if (loading) status = "Loading versions…";
  else if (error && versions.length === 0) status = "Versions unavailable. Retrying automatically.";
  else if (shown.length === 0) status = "No matching versions.";

  return (
    <CollapsibleSection title="Game version" group>
      <SearchField aria-label="Search Minecraft versions" placeholder="Search…" value={text} onValueChange={setText} />
      {status ? (
        <p className="filter-status">{status}</p>
      ) : (
        <ScrollArea className="game-versions" contained faded>
          <ul className="filter-options plain-list" aria-label="Minecraft version">
            {shown.map((id) => (
              <li key={id}>
                <label className="filter-check">
                  <input
                    type="checkbox"
                    checked={search.game === id}
                    onChange={() => onChange({ game: search.game === id ? "" : id })}
                  />
                  {id}
                </label>
              </li>
            ))}
          </ul>
        </ScrollArea>
      )}
      <label className="filter-check filter-all">
        <input type="checkbox" checked={all} onChange={() => setAll(!all)} />
        Show all versions
      </label>
    </CollapsibleSection>
  );
}

function LoaderFilter({ search, fixed, onChange }: Omit<FiltersProps, "providerErrors">) {
  const loaders: readonly ModLoaderKind[] = fixed ? search.loaders : MOD_LOADERS;
  if (loaders.length === 0) return null;
  return (
    <CollapsibleSection title="Loader" group>
      <ul className="filter-options plain-list">
        {loaders.map((loader) => (
          <li key={loader}>
            <label className="filter-check">
              <input
                type="checkbox"
                checked={search.loaders.includes(loader)}
                disabled={fixed}
                onChange={() => onChange({ loaders: toggled(search.loaders, loader).sort() })}
              />
              <LoaderIcon loader={loader} />
              {LOADER_NAMES[loader]}
            </label>
          </li>
        ))}
      </ul>
    </CollapsibleSection>
  );
}

function useCategories(providers: readonly Provider[], type: ProjectType) {
  const key = `${providers.join()}:${type}`;
  const [state, setState] = useState<{ key: string; list?: MergedCategory[]; error?: boolean }>();
  const [attempt, setAttempt] = useState(0);
  useLiveEffect(
    (live) => {
      mergedCategories(providers, type).then(
        (list) => live() && setState({ key, list }),
        () => live() && setState({ key, error: true }),
      );
      // The key stands for the providers and the type.
    },
    [key, attempt],
  );
  const list = state?.key === key ? state.list : peekMergedCategories(providers, type);
  return { list, error: state?.key === key && state.error, retry: () => setAttempt((count) => count + 1) };
}

function CategoryFilters({ search, onChange }: Pick<FiltersProps, "search" | "onChange">) {
  const providers = activeProviders(search);
  const { list, error, retry } = useCategories(providers, search.type);
  const limit = maxCategories(providers);
  const atLimit = providers.includes("curseforge") && search.categories.length >= limit;
  const groups = useMemo(() => {
    const headers =
      list && list.length > 0
        ? [...new Set(list.map((category) => category.header))]
        : (EMPTY_GROUPS[search.type] ?? ["categories"]);
    const byHeader = new Map(
      headers.map((header) => [header, (list ?? []).filter((category) => category.header === header)]),
    );
    if (list) {
      const missing = search.categories.filter((slug) => !list.some((category) => category.name === slug));
      const categories = byHeader.get("categories") ?? [];
      const extra = missing.map((slug) => ({
        name: slug,
        title: formatCatalogueName(slug),
        header: "categories",
        icon: "",
        project_type: search.type,
        sources: {},
      }));
      byHeader.set("categories", [...categories, ...extra]);
    }
    return [...byHeader];
  }, [list, search.categories, search.type]);

  return groups.map(([header, categories]) => (
    <CollapsibleSection key={header} title={header === "categories" ? "Category" : formatCatalogueName(header)} group>
      {!list && !error && (
        <ul className="filter-options plain-list" aria-hidden>
          {Array.from({ length: 6 }, (_, index) => (
            <li key={index} className="skeleton filter-placeholder" />
          ))}
        </ul>
      )}
      {error && (
        <p className="filter-status">
          Categories unavailable.{" "}
          <Button variant="text" onClick={retry}>
            Retry
          </Button>
        </p>
      )}
      {list && categories.length === 0 && <p className="filter-status">No categories available.</p>}
      {list && categories.length > 0 && (
        <ul className="filter-options plain-list">
          {categories.map((category) => {
            const checked = search.categories.includes(category.name);
            return (
              <li key={category.name}>
                <label className="filter-check">
                  <input
                    type="checkbox"
                    checked={checked}
                    disabled={!checked && atLimit}
                    onChange={() => onChange({ categories: toggled(search.categories, category.name).sort() })}
                  />
                  {category.icon && <CategoryIcon svg={category.icon} />}
                  {category.title}
                </label>
              </li>
            );
          })}
        </ul>
      )}
    </CollapsibleSection>
  ));
}

export function DiscoverFilters(props: FiltersProps) {
  const { search, fixed, onChange } = props;
  const filtered =
    search.providers.length > 0 ||
    search.excludedProviders.length > 0 ||
    search.categories.length > 0 ||
    (!fixed && (search.game !== "" || search.loaders.length > 0));
  return (
    <aside className="discover-filters" aria-label="Filter projects">
      <ScrollArea className="filter-scroller" faded>
        <ProviderFilter {...props} />
        <GameVersionFilter {...props} />
        {hasLoaders(search.type) && <LoaderFilter {...props} />}
        <CategoryFilters search={search} onChange={onChange} />
        {filtered && (
          <Button
            className="clear-filters"
            onClick={() => onChange({ game: "", loaders: [], categories: [], providers: [], excludedProviders: [] })}
          >
            Clear filters
          </Button>
        )}
      </ScrollArea>
    </aside>
  );
}
