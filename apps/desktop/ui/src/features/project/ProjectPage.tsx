// One project in place of the results: its heading, its sections and what is known about it.
import { useEffect, useRef, useState } from "react";
import { isDesktopShell, openUrl, type Version } from "../../bridge";
import { Button } from "../../components/Button";
import { CollapsibleSection } from "../../components/CollapsibleSection";
import { EmptyState } from "../../components/EmptyState";
import { SelectControl } from "../../components/forms/SelectControl";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { AssetIcon } from "../../components/icons/AssetIcon";
import { ProviderBadge } from "../../components/icons/ProviderIcon";
import { LoaderIcon } from "../../components/icons/LoaderIcon";
import { Tooltip } from "../../components/Tooltip";
import { useAnswer } from "../../components/useAnswer";
import { compactNumber, formatCatalogueName } from "../../lib/format";
import { LOADER_NAMES } from "../../lib/loaderLabel";
import { isKeyboardNavigating } from "../../lib/motion";
import { relativeTime } from "../../lib/relativeTime";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { alternatesOf, MOD_LOADERS, providerName, type Hit, type Provider } from "../../stores/catalogue";
import { ProjectIcon } from "../discover/ProjectIcon";
import { InstallButton, type InstallState } from "../discover/ResultRow";
import type { InstallTarget } from "../install/InstallDialog";
import { downloadCounts, websitePage } from "./downloadCounts";
import {
  catalogueAddress,
  projectBody,
  projectInformation,
  projectVersions,
  type Creator,
  type ProjectBody,
} from "./projectData";
import { Changelog } from "./Changelog";
import { ProjectDescription } from "./ProjectDescription";
import "./project.css";

const SECTIONS = ["Description", "Gallery", "Changelog", "Versions"] as const;
const VERSIONS_PER_PAGE = 25;

type Section = (typeof SECTIONS)[number];

interface ProjectPageProps {
  hit?: Hit;
  searching: boolean;
  installState: InstallState;
  onInstall: (target: InstallTarget) => void;
}

const mediumDate = (time: string) => {
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? "—" : date.toLocaleDateString(undefined, { dateStyle: "medium" });
};

/** In the desktop program, opens links in the player's browser, and tells whether the last attempt failed. */
function useLinkOpener() {
  const [failed, setFailed] = useState(false);
  const open = (event: React.MouseEvent<HTMLAnchorElement>) => {
    if (!isDesktopShell()) return;
    event.preventDefault();
    openUrl(event.currentTarget.href).then(
      () => setFailed(false),
      () => setFailed(true),
    );
  };
  return { open, failed };
}

function CreatorAvatar({ creator }: { creator: Creator }) {
  const [loaded, setLoaded] = useState<string>();
  const shown = creator.avatarUrl !== null && loaded === creator.avatarUrl;
  return (
    <span className="creator-avatar" data-loaded={shown || undefined} aria-hidden>
      {creator.name.slice(0, 1).toUpperCase()}
      {creator.avatarUrl && (
        <img
          src={creator.avatarUrl}
          alt=""
          referrerPolicy="no-referrer"
          draggable={false}
          onLoad={() => setLoaded(creator.avatarUrl ?? undefined)}
        />
      )}
    </span>
  );
}

function GalleryImage({ url, alt }: { url: string; alt: string }) {
  const [failed, setFailed] = useState(false);
  if (failed) {
    return (
      <span className="gallery-unavailable" role="img" aria-label="Image unavailable">
        <AssetIcon asset="image" size={22} />
      </span>
    );
  }
  return <img src={url} alt={alt} loading="lazy" referrerPolicy="no-referrer" onError={() => setFailed(true)} />;
}

function Gallery({ body }: { body: ProjectBody }) {
  if (body.gallery.length === 0) return <EmptyState icon="grid" title="No gallery images" />;
  return (
    <ul className="project-gallery plain-list">
      {body.gallery.map((image, index) => {
        const caption = image.title || image.description || `Image ${index + 1}`;
        const alt = image.description && image.description !== caption ? image.description : "";
        return (
          <li key={image.url} className="card gallery-card">
            <GalleryImage url={image.url} alt={alt} />
            <span>{caption}</span>
          </li>
        );
      })}
    </ul>
  );
}

function VersionsTable({
  side,
  installable,
  onInstall,
  page,
  onPage,
}: {
  side: Hit;
  installable: boolean;
  onInstall: (version: Version) => void;
  page: number;
  onPage: (page: number) => void;
}) {
  const answer = useAnswer(
    () => projectVersions(side.provider, side.project_id),
    `${side.provider}:${side.project_id}`,
  );
  const table = useRef<HTMLDivElement>(null);
  const [counts, setCounts] = useState<Map<string, number>>(new Map());
  const versions = answer.value ?? [];
  const pages = Math.max(1, Math.ceil(versions.length / VERSIONS_PER_PAGE));
  const current = Math.min(Math.max(page, 1), pages);
  useLiveEffect(
    (live) => {
      if (side.provider !== "curseforge" || versions.length === 0) return;
      const first = (current - 1) * VERSIONS_PER_PAGE;
      const shown = versions.slice(first, first + VERSIONS_PER_PAGE);
      void downloadCounts(shown, first, websitePage(side.project_id)).then((found) => live() && setCounts(found));
    },
    [side.provider, side.project_id, versions, current],
  );
  if (answer.loading) return <div className="skeleton versions-skeleton" aria-label="Loading versions" />;
  if (answer.error)
    return (
      <EmptyState
        icon="warning"
        title="Couldn’t load versions"
        description={answer.error}
        action={<Button onClick={answer.retry}>Try again</Button>}
      />
    );
  if (versions.length === 0) return <EmptyState icon="cube" title="No versions available" />;
  const shown = versions.slice((current - 1) * VERSIONS_PER_PAGE, current * VERSIONS_PER_PAGE);
  const turn = (next: number) => {
    onPage(next);
    table.current?.scrollTo({ top: 0 });
  };
  return (
    <div className="versions" ref={table}>
      <table
        className="data-table versions-table"
        aria-label={`${side.title} versions on ${providerName(side.provider)}`}
      >
        <thead>
          <tr>
            <th>Version</th>
            <th>Type</th>
            <th>Minecraft</th>
            <th>Loader</th>
            <th>Published</th>
            <th>Downloads</th>
            {installable && (
              <th>
                <span className="sr-only">Install</span>
              </th>
            )}
          </tr>
        </thead>
        <tbody>
          {shown.map((version) => {
            const games =
              side.provider === "curseforge"
                ? version.game_versions.filter((entry) => /\d/.test(entry))
                : version.game_versions;
            const loaders = [...new Set(version.loaders.map((loader) => loader.toLowerCase()))];
            const downloads = counts.get(version.id) ?? version.downloads;
            return (
              <tr key={version.id}>
                <td className="version-name">{version.name}</td>
                <td>
                  <span className="version-type" data-type={version.version_type}>
                    {formatCatalogueName(version.version_type)}
                  </span>
                </td>
                <td>
                  {games.length > 1 ? (
                    <Tooltip content={games.join(", ")}>
                      <span tabIndex={0}>
                        {games[0]} +{games.length - 1}
                      </span>
                    </Tooltip>
                  ) : (
                    (games[0] ?? "—")
                  )}
                </td>
                <td>
                  <span className="version-loaders">
                    {loaders.map((loader) => {
                      const kind = MOD_LOADERS.find((each) => each === loader);
                      return kind ? (
                        <span key={loader} className="version-loader">
                          <LoaderIcon loader={kind} />
                          <span className="version-loader-name">{LOADER_NAMES[kind]}</span>
                        </span>
                      ) : (
                        <span key={loader}>{formatCatalogueName(loader)}</span>
                      );
                    })}
                  </span>
                </td>
                <td>{mediumDate(version.date_published)}</td>
                <td>
                  {downloads === null ? (
                    "—"
                  ) : (
                    <Tooltip content={downloads.toLocaleString()}>
                      <span tabIndex={0}>{compactNumber(downloads)}</span>
                    </Tooltip>
                  )}
                </td>
                {installable && (
                  <td>
                    <Button aria-label={`Install ${version.name}`} onClick={() => onInstall(version)}>
                      Install this version
                    </Button>
                  </td>
                )}
              </tr>
            );
          })}
        </tbody>
      </table>
      <footer className="versions-footer">
        <span>
          {versions.length} {versions.length === 1 ? "version" : "versions"}
        </span>
        <nav className="pagination" aria-label="Version pages">
          <Button aria-label="Previous page" disabled={current <= 1} onClick={() => turn(current - 1)}>
            ‹
          </Button>
          <span>
            Page {current} of {pages}
          </span>
          <Button aria-label="Next page" disabled={current >= pages} onClick={() => turn(current + 1)}>
            ›
          </Button>
        </nav>
      </footer>
    </div>
  );
}

function SidePanel({ hit }: { hit: Hit }) {
  const sides = alternatesOf(hit);
  const primary = sides[0]!;
  const information = useAnswer(() => projectInformation(hit), sides.map(({ project_id }) => project_id).join());
  const { open: openLink, failed: linkFailed } = useLinkOpener();
  const links = information.value?.links ?? [];
  const listed = information.value?.creators ?? [];
  const creators: Creator[] =
    listed.length > 0 ? listed : [{ name: primary.author, role: "", url: null, avatarUrl: null }];
  const dateRow = (label: string, time: string) => (
    <div>
      <dt>{label}</dt>
      <dd>
        <Tooltip content={new Date(time).toLocaleString()}>
          <span tabIndex={0}>{relativeTime(time, Date.now(), true)}</span>
        </Tooltip>
      </dd>
    </div>
  );
  return (
    <aside className="project-aside" aria-label="Project information">
      {information.error && (
        <Button variant="text" className="project-aside-retry" onClick={information.retry}>
          <ActionIcon name="warning" size={14} />
          Retry project information
        </Button>
      )}
      {linkFailed && (
        <p className="error" role="alert">
          Couldn’t open the link in your browser.
        </p>
      )}
      <CollapsibleSection title="Creators" group>
        <ul className="creators plain-list row-list">
          {creators.map((creator) => (
            <li key={creator.name}>
              <CreatorAvatar creator={creator} />
              <span>
                {creator.url ? (
                  <a href={creator.url} onClick={openLink}>
                    {creator.name}
                  </a>
                ) : (
                  creator.name
                )}
                {creator.role && <small>{creator.role}</small>}
              </span>
            </li>
          ))}
        </ul>
      </CollapsibleSection>
      {links.length > 0 && (
        <CollapsibleSection title="Links" group>
          {[false, true].map((donations) => {
            const listed = links.filter((each) => each.donation === donations);
            return (
              listed.length > 0 && (
                <ul key={String(donations)} className="project-links plain-list">
                  {listed.map((each) => (
                    <li key={each.url}>
                      <a href={each.url} onClick={openLink} rel="noopener noreferrer">
                        {each.name}
                      </a>
                    </li>
                  ))}
                </ul>
              )
            );
          })}
        </CollapsibleSection>
      )}
      <CollapsibleSection title="Project details" group>
        <dl className="project-dates">
          {primary.date_created && dateRow("Published", primary.date_created)}
          {dateRow("Updated", primary.date_modified)}
        </dl>
      </CollapsibleSection>
      {primary.categories.length > 0 && (
        <CollapsibleSection title="Categories" group>
          <ul className="result-tags plain-list">
            {primary.categories.map((category) => (
              <li key={category} className="tag">
                {formatCatalogueName(category)}
              </li>
            ))}
          </ul>
        </CollapsibleSection>
      )}
      <CollapsibleSection title="Available on" group>
        <ul className="project-links plain-list">
          {sides.map((side) => (
            <li key={side.provider}>
              <a href={catalogueAddress(side)} onClick={openLink}>
                <ProviderBadge provider={side.provider} />
              </a>
            </li>
          ))}
        </ul>
      </CollapsibleSection>
    </aside>
  );
}

export function ProjectPage({ hit, searching, installState, onInstall }: ProjectPageProps) {
  const [section, setSection] = useState<Section>("Description");
  const sides = hit ? alternatesOf(hit) : [];
  const primary = sides[0];
  const [provider, setProvider] = useState<Provider>();
  // Each catalogue's lists keep their place while the other catalogue is looked at.
  const [versionPages, setVersionPages] = useState<Partial<Record<Provider, number>>>({});
  const [releaseCounts, setReleaseCounts] = useState<Partial<Record<Provider, number>>>({});
  const versionSide = sides.find((side) => side.provider === provider) ?? primary;
  const body = useAnswer(
    primary && (() => projectBody(primary)),
    primary ? `${primary.provider}:${primary.project_id}` : "",
  );
  const heading = useRef<HTMLElement>(null);

  // Results are re-read while the page is open (a retry, a regrouping); only another project moves the focus.
  const shownProject = primary?.project_id;
  useEffect(() => {
    if (shownProject && isKeyboardNavigating()) heading.current?.focus();
  }, [shownProject]);

  if (!hit || !primary)
    return (
      <div className="project-page project-missing" role="status">
        {searching ? "Loading project…" : "This project is no longer in these results."}
      </div>
    );

  return (
    <article className="project-page" ref={heading} tabIndex={-1} aria-label={primary.title}>
      <header className="project-heading">
        <ProjectIcon hit={primary} size="large" />
        <div className="project-title">
          <h2>{primary.title}</h2>
          <p>{primary.description}</p>
          <p className="project-figures">
            <Tooltip content={`${primary.downloads.toLocaleString()} downloads`}>
              <span tabIndex={0}>{compactNumber(primary.downloads)} downloads</span>
            </Tooltip>
            {primary.provider === "modrinth" && <span>♡ {compactNumber(primary.follows)} followers</span>}
          </p>
        </div>
        <InstallButton state={installState} onInstall={() => onInstall({ hit })} />
      </header>
      <div className="project-body">
        <div className="project-main">
          <div className="tabs" role="tablist" aria-label="Project sections">
            {SECTIONS.map((each) => (
              <button
                key={each}
                type="button"
                role="tab"
                aria-selected={each === section}
                onClick={() => setSection(each)}
              >
                {each}
              </button>
            ))}
            {sides.length > 1 && (section === "Versions" || section === "Changelog") && (
              <span className="version-provider">
                <SelectControl
                  label="Version provider"
                  value={versionSide!.provider}
                  options={sides.map((side) => ({ value: side.provider, label: providerName(side.provider) }))}
                  onChange={setProvider}
                />
              </span>
            )}
          </div>
          <div className="project-section" role="tabpanel" aria-label={section}>
            {section === "Changelog" ? (
              <Changelog
                key={versionSide!.provider}
                side={versionSide!}
                count={releaseCounts[versionSide!.provider]}
                onCount={(count) => setReleaseCounts({ ...releaseCounts, [versionSide!.provider]: count })}
              />
            ) : section === "Versions" ? (
              <VersionsTable
                key={versionSide!.provider}
                side={versionSide!}
                installable={installState === "installable"}
                page={versionPages[versionSide!.provider] ?? 1}
                onPage={(page) => setVersionPages({ ...versionPages, [versionSide!.provider]: page })}
                onInstall={(version) =>
                  onInstall({ hit, release: { provider: versionSide!.provider, version: version.id } })
                }
              />
            ) : body.loading ? (
              <div className="description-skeleton" aria-label="Loading project details">
                {Array.from({ length: 6 }, (_, index) => (
                  <span key={index} className="skeleton" />
                ))}
              </div>
            ) : body.error ? (
              <EmptyState
                icon="warning"
                title="Couldn’t load project details."
                description={body.error}
                action={<Button onClick={body.retry}>Try again</Button>}
              />
            ) : section === "Gallery" ? (
              <Gallery body={body.value!} />
            ) : body.value!.body.trim() ? (
              <ProjectDescription text={body.value!.body} source={primary.provider} />
            ) : (
              <EmptyState icon="book" title="No description provided" />
            )}
          </div>
        </div>
        <SidePanel hit={hit} />
      </div>
    </article>
  );
}
