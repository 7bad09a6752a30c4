// Discover, on its own or bound to one instance. The address holds the whole search, so history and links restore it.
import { Link, useNavigate, useParams, useSearch } from "@tanstack/react-router";
import { useEffect, useRef, useState } from "react";
import { RouteInstance } from "../../app/RouteInstance";
import type { DiscoverSearch } from "../../app/routeSearch";
import { chooseFiles, failureMessage, isDesktopShell, type Instance, type ProjectType } from "../../bridge";
import { Button } from "../../components/Button";
import { DialogFrame } from "../../components/dialogs/DialogFrame";
import { EmptyState } from "../../components/EmptyState";
import { SelectControl } from "../../components/forms/SelectControl";
import { ScrollArea } from "../../components/ScrollArea";
import { SearchField } from "../../components/SearchField";
import { useLauncher, useMembership } from "../../stores";
import {
  activeProviders,
  alternatesOf,
  cleanSearch,
  limitChoices,
  peekMergedCategories,
  prefetchSearch,
  PROJECT_TYPE_LABELS,
  PROJECT_TYPES,
  SORT_LABELS,
  sortChoices,
  type Hit,
  type SearchRequest,
} from "../../stores/catalogue";
import { InstallDialog, type InstallTarget } from "../install/InstallDialog";
import { ProjectPage } from "../project/ProjectPage";
import { DiscoverFilters } from "./DiscoverFilters";
import { canInstall, isInstalled, rowTags } from "./discoverRows";
import { ResultRow, type InstallState } from "./ResultRow";
import { useDiscoverResults } from "./useDiscoverResults";
import "./discover.css";

const QUERY_DELAY = 300;
const CONTENT_TYPES: readonly ProjectType[] = PROJECT_TYPES.filter((type) => type !== "modpack");

/** The bound route searches only what fits its instance. */
export function boundSearch(search: DiscoverSearch, instance: Instance | undefined): DiscoverSearch {
  if (!instance) return search;
  const type = CONTENT_TYPES.includes(search.type) ? search.type : "mod";
  const modded = instance.loader.kind !== "vanilla" && type === "mod";
  return { ...search, type, game: instance.game_version, loaders: modded ? [instance.loader.kind as "fabric"] : [] };
}

function typeNoun(type: ProjectType): string {
  return PROJECT_TYPE_LABELS[type].toLowerCase();
}

function QueryField({ search, onQuery }: { search: SearchRequest; onQuery: (q: string, now: boolean) => void }) {
  const [text, setText] = useState(search.q);
  const timer = useRef<number>(undefined);
  useEffect(() => setText(search.q), [search.q]);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const label = `Search ${typeNoun(search.type)}`;
  return (
    <form
      role="search"
      className="discover-query"
      onSubmit={(event) => {
        event.preventDefault();
        window.clearTimeout(timer.current);
        onQuery(text, true);
      }}
    >
      <SearchField
        size="large"
        aria-label={label}
        placeholder={`${label}…`}
        value={text}
        onValueChange={(value) => {
          setText(value);
          window.clearTimeout(timer.current);
          timer.current = window.setTimeout(() => onQuery(value, false), QUERY_DELAY);
        }}
      />
    </form>
  );
}

function ImportPacks({ onError }: { onError: (text: string) => void }) {
  const [files, setFiles] = useState<string[]>([]);
  const packs = useLauncher(({ packInstalls }) => packInstalls);
  const navigate = useNavigate();

  async function choose() {
    try {
      const chosen = await chooseFiles({ filters: [{ name: "Minecraft modpack", extensions: ["mrpack", "zip"] }] });
      onError("");
      if (chosen.length > 0) setFiles(chosen);
    } catch (failure) {
      onError(failureMessage(failure));
    }
  }

  async function importAll() {
    const chosen = files;
    setFiles([]);
    const ids = chosen.map((path) =>
      packs.start({ source: { local: path }, title: path.split(/[\\/]/).pop() || "Local pack" }),
    );
    const [first] = ids;
    if (first) void navigate({ to: "/instances/$instanceId", params: { instanceId: first } });
  }

  return (
    <>
      <Button onClick={choose}>Import</Button>
      <DialogFrame open={files.length > 0} title="Import modpacks" onClose={() => setFiles([])}>
        <ul className="import-list plain-list">
          {files.map((path) => (
            <li key={path}>{path.split(/[\\/]/).pop()}</li>
          ))}
        </ul>
        <div className="dialog-actions">
          <Button onClick={() => setFiles([])}>Cancel</Button>
          <Button variant="primary" onClick={importAll}>
            Import modpacks
          </Button>
        </div>
      </DialogFrame>
    </>
  );
}

/** Discover on its own, or bound to the instance that the address names once the library holds it: never, for an
 * instance that it does not hold yet, unbound and offering the others. */
export function DiscoverPage() {
  const { instanceId } = useParams({ strict: false });
  if (!instanceId) return <Discover />;
  return <RouteInstance>{(instance) => <Discover instance={instance} />}</RouteInstance>;
}

function Discover({ instance }: { instance?: Instance }) {
  const raw = useSearch({ strict: false }) as DiscoverSearch;
  const { native, jobs } = useLauncher(({ native, jobs }) => ({ native, jobs }));
  const navigate = useNavigate();
  const search = boundSearch(raw, instance);
  const bound = Boolean(instance);
  const results = useDiscoverResults(search);
  const membership = useMembership(instance?.id, native, search.type);
  const [installing, setInstalling] = useState<InstallTarget>();
  const [dialogError, setDialogError] = useState("");
  const [lastOpened, setLastOpened] = useState<Hit>();
  const opener = useRef<string>(undefined);
  const list = useRef<HTMLDivElement>(null);
  const providers = activeProviders(search);
  const onlyCurseForge = providers.length === 1 && providers[0] === "curseforge";
  const categories = peekMergedCategories(providers, search.type) ?? [];
  const [pageCount, setPageCount] = useState<number>();

  function go(change: Partial<DiscoverSearch>, { replace = false } = {}) {
    const next = { ...raw, page: 1, ...change };
    void navigate({ to: ".", search: cleanSearch(next) as never, replace });
    if ("page" in change || "type" in change || "providers" in change) list.current?.scrollTo({ top: 0 });
  }

  /** The search that choosing `type` opens: the catalogue choices stay, every other key starts afresh. */
  function typeSearch(type: ProjectType): DiscoverSearch {
    return cleanSearch({ type, providers: search.providers, excludedProviders: search.excludedProviders });
  }

  function chooseType(type: ProjectType) {
    setInstalling(undefined);
    go(typeSearch(type));
  }

  function warmType(type: ProjectType) {
    if (type !== search.type) prefetchSearch(boundSearch(typeSearch(type), instance));
  }

  const total = results.result?.total_hits;
  // While loading the last count stays; a search that settled without a result has one page.
  const pages = results.result
    ? Math.max(1, Math.ceil(results.result.total_hits / search.limit))
    : results.loading
      ? pageCount
      : 1;
  useEffect(() => {
    if (total !== undefined) setPageCount(Math.max(1, Math.ceil(total / search.limit)));
  }, [total, search.limit]);

  const hits = results.result?.hits ?? [];
  const openHit =
    raw.project &&
    (hits.find((hit) => alternatesOf(hit).some((side) => side.project_id === raw.project)) ??
      (lastOpened && alternatesOf(lastOpened).some((side) => side.project_id === raw.project)
        ? lastOpened
        : undefined));

  useEffect(() => {
    if (raw.project || !opener.current) return;
    const title = [...document.querySelectorAll<HTMLElement>(".result-title")].find(
      (element) => element.dataset.project === opener.current,
    );
    title?.focus();
    opener.current = undefined;
  }, [raw.project]);

  function open(hit: Hit) {
    setLastOpened(hit);
    opener.current = hit.project_id;
    void navigate({
      to: ".",
      search: { ...search, ...raw, project: hit.project_id } as never,
      state: { discoverProjectTitle: hit.title },
    });
  }

  function installState(hit: Hit): InstallState {
    const installable = search.type !== "modpack" && bound;
    if (installable && isInstalled(hit, membership.projects)) return "installed";
    if (!canInstall(search.type, instance)) return "none";
    if (installable && membership.loading) return "checking";
    const working = jobs.some(
      (job) => job.state === "working" && job.title === hit.title && (!bound || job.instanceId === instance?.id),
    );
    return working ? "working" : "installable";
  }

  const typeTabs = bound ? CONTENT_TYPES : PROJECT_TYPES;
  // A search that settled without a result has no count to give, rather than a count of none.
  const totalText = total === undefined ? "" : `${total.toLocaleString()} ${typeNoun(search.type)}`;
  const footerText =
    results.error || dialogError || membership.error || (results.loading ? "Loading projects…" : totalText);

  return (
    <div className="panel page discover-page">
      <h1 className="sr-only">{instance ? `Browse content for ${instance.name}` : "Discover"}</h1>
      <div className="discover-top">
        <div className="tabs discover-types" role="tablist" aria-label="Project type">
          {typeTabs.map((type) => (
            <button
              key={type}
              type="button"
              role="tab"
              aria-selected={type === search.type}
              onPointerEnter={() => warmType(type)}
              onFocus={() => warmType(type)}
              onClick={() => chooseType(type)}
            >
              {PROJECT_TYPE_LABELS[type]}
            </button>
          ))}
          {search.type === "modpack" && isDesktopShell() && (
            <span className="discover-import">
              <ImportPacks onError={setDialogError} />
            </span>
          )}
        </div>
      </div>
      {raw.project ? (
        <ProjectPage
          hit={openHit || undefined}
          searching={results.searching}
          installState={openHit ? installState(openHit) : "none"}
          onInstall={(target) => setInstalling(target)}
        />
      ) : (
        <div className="discover-layout">
          <div className="discover-results">
            <div className="discover-toolbar">
              <QueryField search={search} onQuery={(q, now) => go({ q }, { replace: !now })} />
              <SelectControl
                label="Sort by"
                value={search.sort}
                options={sortChoices(providers).map((sort) => ({
                  value: sort,
                  label: sort === "relevance" && onlyCurseForge ? "Popularity" : SORT_LABELS[sort],
                }))}
                onChange={(sort) => go({ sort })}
              />
              <SelectControl
                label="Results per page"
                value={String(search.limit)}
                options={limitChoices(providers).map((limit) => ({ value: String(limit), label: `${limit} per page` }))}
                onChange={(limit) => go({ limit: Number(limit) })}
              />
            </div>
            {bound && instance?.loader.kind === "vanilla" && search.type === "mod" && (
              <p className="notice discover-hint">
                Select a mod loader in{" "}
                <Link to="/instances/$instanceId" params={{ instanceId: instance.id }} search={{ tab: "settings" }}>
                  instance settings
                </Link>{" "}
                to install mods.
              </p>
            )}
            <ScrollArea className="results-scroller" viewportRef={list}>
              <h2 className="sr-only">Projects</h2>
              {results.loading ? (
                <ul className="result-list plain-list" aria-busy>
                  {Array.from({ length: 4 }, (_, index) => (
                    <li key={index} className="result-row result-skeleton" aria-hidden>
                      <span className="skeleton project-icon" />
                      <span className="skeleton-lines">
                        <span className="skeleton" />
                        <span className="skeleton" />
                      </span>
                    </li>
                  ))}
                </ul>
              ) : hits.length > 0 ? (
                <ul className="result-list plain-list" aria-label="Projects">
                  {hits.map((hit) => (
                    <ResultRow
                      key={`${hit.provider}:${hit.project_id}`}
                      hit={hit}
                      tags={rowTags(hit, categories)}
                      install={installState(hit)}
                      onOpen={open}
                      onInstall={(chosen) => setInstalling({ hit: chosen })}
                    />
                  ))}
                </ul>
              ) : results.result ? (
                <EmptyState
                  icon="search"
                  title={`No ${typeNoun(search.type)} found`}
                  description="Try another search or adjust your filters."
                  action={
                    <Button onClick={() => go(cleanSearch({ type: search.type }))}>Clear search and filters</Button>
                  }
                />
              ) : (
                <EmptyState
                  icon="warning"
                  title="Projects unavailable"
                  description="Check the provider filters and try again."
                  action={<Button onClick={results.retry}>Try again</Button>}
                />
              )}
            </ScrollArea>
            <footer className="discover-footer">
              <span className="discover-total" role="status">
                {footerText}
              </span>
              <nav className="pagination" aria-label="Search results pages">
                <Button
                  aria-label="Previous page"
                  disabled={search.page <= 1}
                  onClick={() => go({ page: search.page - 1 })}
                >
                  ‹
                </Button>
                <span>
                  Page {search.page} of {pages ?? "—"}
                </span>
                <Button
                  aria-label="Next page"
                  disabled={pages === undefined || search.page >= pages}
                  onClick={() => go({ page: search.page + 1 })}
                >
                  ›
                </Button>
              </nav>
            </footer>
          </div>
          <DiscoverFilters
            search={search}
            fixed={bound}
            providerErrors={results.providerErrors}
            onChange={(change) => go(change)}
          />
        </div>
      )}
      {installing && (
        <InstallDialog
          target={installing}
          search={search}
          boundInstance={instance?.id}
          onClose={() => setInstalling(undefined)}
        />
      )}
    </div>
  );
}
